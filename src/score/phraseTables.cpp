// The texts of the thirteen phrase tables and the order in which the score
// set-up fills and shuffles them.
#include "phraseTables.h"

#include "shuffle.h"

namespace {

using Table = std::vector<std::string>;

// Texts that stand in more than one table, or twice in one, are named once so
// that the copies cannot drift apart.
constexpr char leavingHome[] = "I always set off from the back door, before anyone is up.";
// Used once in mediumB and once in shortB, so both tables change with this line.
constexpr char sheepfoldApple[] = "an apple at the sheepfold gate";
// Adjacent literals join with nothing between them, so the first part ends in its own space: "a
// heron " and "will lift off" make "a heron will lift off". longB lists the sentence twice, at
// indices 1 and 6.
constexpr char riverHeron[] =
    "The river is slow there, brown and wide, and if you stand still on the bank long enough a heron "
    "will lift off the far side like an old umbrella opening.";
// longC lists this at indices 3 and 8. fill never shuffles that table, so the two stay five
// entries apart.
constexpr char pathClimbs[] = "And then the path climbs up, steep now, roots for steps.";
// It stands near the end of shortC, which keeps its order, and at the head of shortD, where a
// shuffle can move it.
constexpr char treesThinning[] = "the trees thinning out";
constexpr char gullsOverRoofs[] = "gulls over the roofs";
constexpr char harbourSmell[] = "salt and weed and diesel";
// fill holds this back because it is the last entry of shortD, not because of its name. In shortE
// the same text is an ordinary entry and moves with the rest.
constexpr char firstSightOfSea[] = "and there it is, the sea";
// Both copies are in shortE, so this phrase takes two of that table's 18 places.
constexpr char chipShop[] = "the chip shop";
// Shared by shortE and mediumE, like boatsOnMud below. Only the short table is shuffled, so in
// mediumE these two stay at indices 1 and 6.
constexpr char gorse[] = "grabbing hold of the gorse";
constexpr char boatsOnMud[] = "boats lying on the mud";

// Group A: the house, the lane, the churchyard, the first view of the valley.
const char* const longA[] = {
    leavingHome,
    "The lane behind the house is still blue with shadow, and the bakery on the corner has its windows "
    "steamed up, so the whole street smells of bread.",
    "There is a green gate at the bottom that has never shut properly in forty years; you lift it by "
    "the top bar and it swings open with a little groan.",
    "Then the churchyard, with the yews and the old stones leaning every which way, and moss filling in "
    "the names.",
    "Over the stile by the chestnut tree, and the valley opens out below you, grey and silver, with the "
    "mist still lying along the river.",
};
// leavingHome stands at indices 1 and 6 and so takes two of the ten places. The shuffle moves each
// copy on its own, so the two may end up side by side.
const char* const mediumA[] = {
    "the kettle still ticking on the stove",
    leavingHome,
    "lacing up my boots on the step",
    "the cat on the wall, watching me go, not impressed",
    "my breath smoking in the cold air",
    "a blackbird going off like an alarm clock in the hedge",
    leavingHome,
    "every garden smells of wet grass and somebody's woodsmoke",
    "the church clock says six but it has run ten minutes slow since I was a boy",
    "curtains still drawn all along the row",
};
// The entries run along each line from left to right, so index 4 is "warm bread". The spaces
// between the columns lie outside the quotes and are not part of the texts.
const char* const shortA[] = {
    "first light",    "hushed",         "the lane",          "steamed windows",
    "warm bread",     "the green gate", "the top bar",       "a little groan",
    "the churchyard", "dark yews",      "leaning stones",    "moss in the names",
    "the stile",      "the chestnut tree", "mist on the river", "grey and silver",
    "the cold step",  "the back door",  "a blackbird",       "the valley opening out below me",
};

// Group B: the wet meadows, the river, the footbridge and the mill.
const char* const longB[] = {
    "Down through the meadows the grass is soaking, so by the time I reach the bottom field my trousers "
    "are dark to the knee and I have stopped caring.",
    riverHeron,
    "There are cows in the second field, and they all turn to look at you at once, very serious, "
    "chewing, as if you had walked into the middle of a meeting.",
    "The footbridge is just two planks and a rail, and it bounces, and every single time I stop halfway "
    "across to watch the water pulling the weed out long and green.",
    "On the other side the path follows the bank past the old mill, which has no roof anymore, only the "
    "walls and a wheel rusted solid, with nettles growing up through the spokes and swallows darting in "
    "and out of the empty windows.",
    "Sometimes there is a man fishing under the willows who nods but never speaks, and I have passed him "
    "for years without ever learning his name.",
    riverHeron,
    "The hawthorn along the hedges is so white in May that it looks as if snow has fallen on one side of "
    "the path only.",
    "Then the ground starts to rise, the fields get smaller and stonier, and you can see the dark line of "
    "the woods ahead across the last meadow.",
    "I always stop at the gate by the sheepfold and eat an apple there, because after that there is "
    "nowhere flat to sit for a long while.",
};
// Only the comma separates entries. If one between two literals were lost, they would join into a
// single phrase, append would take the smaller count from the array, and the code would still
// compile.
const char* const mediumB[] = {
    "wet right up to the knees",
    "the heron lifting off like an old umbrella",
    "cows all turning round to look at me at once",
    "two planks and a rail, bouncing under my feet",
    "the weed pulled out long and green in the current",
    "swallows in and out of the empty windows of the mill",
    "a man fishing under the willows who never says a word",
    "hawthorn so white it looks like snow on one side of the path",
    sheepfoldApple,
    "the dark line of the woods ahead, coming a little closer with every field",
};
const char* const shortB[] = {
    "the meadows",    "soaking grass",       "the bottom field", "brown water",
    "the slow river", "the far bank",        "a grey heron",     "serious cows",
    "the footbridge", "planks and a rail",   "weed in the current", "the old mill",
    "a rusted wheel", "nettles growing up through the spokes", "swallows", "the willows",
    "white hawthorn", sheepfoldApple,        "stonier fields",   "the dark line of the woods",
};

// Group C: the beech woods and the climb.
const char* const longC[] = {
    "Into the beech woods, and the light goes green and quiet, as if somebody had shut a door behind "
    "you.",
    "Last year's leaves are still lying underfoot, copper and dry, and they hiss around your boots at "
    "every step.",
    "The trunks are smooth and grey like the legs of elephants, and people have cut their initials into "
    "them, some so long ago that the letters have spread into wide black scars.",
    pathClimbs,
    "There is a stream somewhere down on the left; you never see it, but you hear it the whole way up, "
    "talking to itself over the stones.",
    "Halfway up a fallen beech lies right across the path and you have to climb over it, and its roots "
    "stand up out of the ground taller than a man, with earth and stones still caught in them.",
    "A woodpecker, sometimes, knocking away high up, and then stopping dead, as though it had heard me.",
    "I always put my hand on the big beech at the bend, the one with the hollow in it, just for luck.",
    pathClimbs,
    "Near the top the trees get thinner and smaller and bent, the wind starts to come through, and you "
    "can see bright sky between the branches.",
};
// Group C has no medium table, and fill does not shuffle this one, so headingSection1First ends up
// at index 0 of shortPhrases[2]. A text added in front of it would move it.
const char* const shortC[] = {
    headingSection1First, "green light",       "copper leaves",       "dry leaves hissing",
    "smooth grey trunks", "old initials",      "wide black scars",    "uphill",
    "roots for steps",    "breathing hard",    "the hidden stream",   "talking to itself over the stones",
    "the fallen beech",   "roots taller than a man", "a woodpecker",  "knocking, then nothing",
    "my hand on the bark", treesThinning,      "bright sky showing between the trees",
};

// Group D: the open top and the ridge, to the first sight of the sea.
const char* const longD[] = {
    "And out onto the open top, and the wind hits you all at once, a great cold push of it, so that you "
    "have to lean into it like a door and your eyes water and your ears roar.",
    "It is all heather up there, and bilberries in August, and you come down with purple fingers and a "
    "purple mouth like a child, however old you are, because there is no way to walk past them.",
    "The larks go up out of the grass right in front of your feet and hang there singing, so high that "
    "you lose them against the light, and then the song just goes on coming down out of nothing.",
    "There is a cairn at the highest point, and everyone who comes up adds a stone to it, so it has grown "
    "taller than me; I have carried a pebble up from the beach more than once, which I suppose is "
    "cheating.",
    "From the cairn you can see three counties on a clear day, the hills going back and back in paler and "
    "paler blues, the reservoir like a dropped coin, the motorway a thin grey thread with tiny glints "
    "moving along it, and nothing making a sound.",
    "The shadows of the clouds go sliding over the hills, quite fast, and whole fields go dark and then "
    "light again as you watch, as if somebody were turning the pages of a very large book.",
    "A few sheep, thin and filthy, stare at you from behind a rock and then run off in that stiff-legged "
    "way, complaining.",
    "I usually lie down in the heather for a while, out of the wind, with my hands behind my head, and "
    "watch the sky, and think about nothing at all, which is the whole reason for coming, really.",
    "The path runs along the ridge for a mile or so after that, a narrow bare line worn into the peat by "
    "hundreds of years of feet, and it is the easiest walking of the day, with the ground falling away "
    "on both sides.",
    "Then, at the end of the ridge, you come over the last rise and there it is, the sea, flat and "
    "shining from one side of the world to the other, with the town tucked into the bottom of the valley "
    "and the harbour wall curled round it like an arm, and the gulls over the roofs, and you can smell "
    "it, salt and weed and diesel, coming up to meet you.",
};
// The set-up shuffles all but the last of these; the first sight of the sea
// stays at the end.
const char* const shortD[] = {
    treesThinning,        "the open top",      "the wind all at once", "leaning into it",
    "the big sky",        "heather and bilberries", "purple fingers",  "larks going up",
    "singing out of nothing", "stones on the cairn", "a pebble from the beach", "three counties",
    "hills going back in paler blues", "the reservoir like a coin", "cloud shadows sliding",
    "lying in the heather", "thinking about nothing", "along the ridge", "the last rise",
    gullsOverRoofs,       harbourSmell,        firstSightOfSea,
};

// Group E: the way down, the town, the harbour until dark.
const char* const shortE[] = {
    "the way down",      "loose stones",     gorse,              "ice-cream colours",
    "steps for pavements", chipShop,         boatsOnMud,         "slack green ropes",
    harbourSmell,        "the harbour wall", "the little lighthouse", "warm stones",
    "the sea slapping",  "the lamps coming on", chipShop,        gullsOverRoofs,
    firstSightOfSea,     "the tide lifting up the boats",
};
// fill does not shuffle this table, unlike the medium tables of groups A and B, so the order here,
// from the gully to the lamps over the dark water, is the order readers get.
const char* const mediumE[] = {
    "down the gully sideways like a crab",
    gorse,
    "cottages painted ice-cream colours",
    "somebody's radio in a back garden",
    "houses standing on each other's shoulders",
    "the chip shop on the corner of the front",
    boatsOnMud,
    "gulls walking about as if they owned the place",
    "the stones of the wall still warm from the day",
    "the lamps coming on along the front, and all the water going black",
};
// No long table is shuffled, so the listed order itself carries the walk from the descent to the
// incoming tide. A new sentence belongs at its place in the story, not simply at the end.
const char* const longE[] = {
    "The way down is steep and loose, a gully full of stones that roll under your feet, and I go down it "
    "sideways like a crab, grabbing at the gorse and swearing.",
    "The first thing you come to is the lane with the holiday cottages, all painted ice-cream colours, "
    "with their washing out and their doors open and somebody always playing a radio in a back garden.",
    "Then the town folds in around you, narrow streets and steps instead of pavements, so steep that the "
    "houses stand on each other's shoulders to look out at the sea.",
    "The chip shop on the corner of the front has been there since before my grandmother, and I never get "
    "past it.",
    "The tide is usually out when I get there, and the boats are sitting on the mud at all angles like "
    "tired animals, their ropes slack and green, gulls walking about between them as if they owned the "
    "place.",
    "The harbour smells of salt and weed and diesel and frying, and the men mending nets on the quay talk "
    "in a way I still cannot quite follow, though I have been coming for years.",
    "I walk out along the harbour wall to the very end, where the little lighthouse is, and the stones "
    "are still warm from the day, and the sea slaps against the bottom of the wall in no hurry at all.",
    "Then the light starts to go, slowly at first, then all together, and the gulls go quiet, and the "
    "water turns from blue to pewter to black, and the lamps come on along the front one by one, and out "
    "at sea the lights of a ship slide along the rim of the world so slowly you cannot see them move "
    "unless you look away and then look back.",
    "And I sit on the wall with my boots hanging over the water, and my legs ache in the good way, and I "
    "can see the whole day's walk behind me in the dark, the top and the woods and the fields, all the "
    "way back to my own back door.",
    "And the tide comes in under me without a sound and lifts the boats one by one off the mud, until "
    "they are all afloat and swinging together on their ropes.",
};

// Taking the array by reference lets the compiler deduce N, so a table's length need not be
// written by hand. count may be smaller than N to leave out the tail, but a larger one would read
// past the array.
template <std::size_t N>
void append(Table& table, const char* const (&texts)[N], std::size_t count = N) {
    // Each text is copied into a std::string that the table owns. Entries go on the end, so
    // calling this twice for one table doubles it, which group A's long table relies on.
    for (std::size_t i = 0; i < count; ++i) table.emplace_back(texts[i]);
}

// The outer index is the group in all three vectors, from 0 for A to 4 for E. The arguments must
// be three different vectors, since each is emptied and filled separately. Every text goes in
// whether or not shuffle is set; the flag decides only the order.
void fill(std::vector<Table>& longPhrases, std::vector<Table>& mediumPhrases, std::vector<Table>& shortPhrases,
          bool shuffle) {
    // Old contents must go first because append only adds; without this a second call would double
    // every table. References into the old tables are invalid afterwards.
    longPhrases.assign(5, {});
    // Only indices 0, 1 and 4 are filled below. Tables 2 and 3 exist but stay empty, so a reader
    // must check the size before taking a phrase from them.
    mediumPhrases.assign(5, {});
    shortPhrases.assign(5, {});
    // The order of the shuffles below fixes how far the generator has run, so
    // it fixes every set-up order after them too.
    auto shuffled = [shuffle](Table& table) {
        // With the flag off shuffleInPlace is not called at all, so filling in listed order leaves
        // the generator where it was.
        if (shuffle) shuffleInPlace(table);
    };

    // Group A's long table is its five sentences twice over, in the same order.
    append(longPhrases[0], longA);
    // After this, index 5 holds the same sentence as index 0, index 6 the same as index 1, and so
    // on. The table then has ten entries, like the four other long tables.
    append(longPhrases[0], longA);
    append(mediumPhrases[0], mediumA);
    // The first of six shuffles. In order they take tables of 10, 20, 10, 20, 21 and 18 entries;
    // swapping two of them, or shuffling one more table, can change the orders that come after.
    shuffled(mediumPhrases[0]);
    append(shortPhrases[0], shortA);
    shuffled(shortPhrases[0]);

    append(longPhrases[1], longB);
    append(mediumPhrases[1], mediumB);
    shuffled(mediumPhrases[1]);
    append(shortPhrases[1], shortB);
    shuffled(shortPhrases[1]);

    append(longPhrases[2], longC);
    append(shortPhrases[2], shortC);

    append(longPhrases[3], longD);
    // The division works because shortD is an array here, not a pointer. It gives 22 and follows
    // the list when entries are added.
    constexpr std::size_t shortDCount = sizeof shortD / sizeof shortD[0];
    // Entries 0 to 20 go in now; entry 21, the sea, waits until the shuffle is done. Adding it
    // before would let the shuffle move it.
    append(shortPhrases[3], shortD, shortDCount - 1);
    shuffled(shortPhrases[3]);
    // This goes last in both modes, so with the flag off the table still matches shortD exactly. A
    // phrase added to the end of shortD would take over this fixed place.
    shortPhrases[3].emplace_back(shortD[shortDCount - 1]);

    append(shortPhrases[4], shortE);
    // The last shuffle: nothing after this line draws from the generator, so the two tables below
    // can swap places without changing any order.
    shuffled(shortPhrases[4]);
    append(mediumPhrases[4], mediumE);
    append(longPhrases[4], longE);
}

}  // namespace

// Each call shuffles from the listed order, not from the previous result, because fill empties the
// tables first.
void fillPhraseTables(std::vector<std::vector<std::string>>& longPhrases,
                      std::vector<std::vector<std::string>>& mediumPhrases,
                      std::vector<std::vector<std::string>>& shortPhrases) {
    fill(longPhrases, mediumPhrases, shortPhrases, true);
}

// Table sizes, texts and the two empty medium tables are the same as after fillPhraseTables; only
// the order inside the six shuffled tables can differ.
void fillPhraseTablesInListedOrder(std::vector<std::vector<std::string>>& longPhrases,
                                   std::vector<std::vector<std::string>>& mediumPhrases,
                                   std::vector<std::vector<std::string>>& shortPhrases) {
    fill(longPhrases, mediumPhrases, shortPhrases, false);
}
