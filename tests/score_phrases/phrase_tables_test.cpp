// The phrase tables and heading lines: sizes, lengths, repeated and shared
// texts, and the order the set-up leaves them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "phraseTables.h"
#include "shuffle.h"

namespace {

using Table = std::vector<std::string>;
using Groups = std::vector<Table>;

enum Kind { longKind, mediumKind, shortKind };
// The values index the five tables of each kind, so A is 0 and E is 4; reordering them would point
// every rule at another table.
enum Group { A, B, C, D, E };

struct Tables {
    Groups longs, mediums, shorts;
    // at() throws when a group has no table, so a short fill fails the test instead of reading
    // past the end.
    const Table& operator()(Kind kind, int group) const {
        const Groups& g = kind == longKind ? longs : kind == mediumKind ? mediums : shorts;
        return g.at(static_cast<std::size_t>(group));
    }
};

// Starts from leftovers, since the fill must replace whatever was there.
Tables filledAtSetUp() {
    // The three lists start with one, six and no tables, so a fill that only appends or only
    // overwrites cannot end at five of each.
    Tables t{{{"stale"}}, {{"stale"}, {}, {}, {}, {}, {"stale"}}, {}};
    // Without the reset, a second call would carry on from where the last draws stopped and give
    // other orders.
    resetShuffleGeneratorForTests();
    fillPhraseTables(t.longs, t.mediums, t.shorts);
    return t;
}

Tables inListedOrder() {
    Tables t;
    fillPhraseTablesInListedOrder(t.longs, t.mediums, t.shorts);
    return t;
}

struct TableRule {
    const char* name;
    Kind kind;
    int group;
    // Entries counts repeats and differentTexts does not: E short's 18 and 17 mean that one text
    // stands there twice. The two lengths are in characters.
    std::size_t entries, differentTexts, shortest, longest;
    // False means the fill must leave the table in its listed order and spend no draws on it.
    bool shuffledAtSetUp;
};

// In the order the set-up fills them.
const TableRule tableRules[] = {
    {"A long", longKind, A, 10, 5, 57, 147, false},     {"A medium", mediumKind, A, 10, 9, 30, 75, true},
    {"A short", shortKind, A, 20, 20, 6, 31, true},     {"B long", longKind, B, 10, 9, 114, 227, false},
    {"B medium", mediumKind, B, 10, 10, 25, 73, true},  {"B short", shortKind, B, 20, 20, 8, 37, true},
    {"C long", longKind, C, 10, 9, 56, 187, false},     {"C short", shortKind, C, 19, 19, 6, 36, false},
    {"D long", longKind, D, 10, 10, 117, 344, false},   {"D short", shortKind, D, 22, 22, 11, 31, true},
    {"E short", shortKind, E, 18, 17, 11, 29, true},    {"E medium", mediumKind, E, 10, 10, 22, 66, false},
    {"E long", longKind, E, 10, 10, 109, 333, false},
};

// Line breaks fail too, and so do bytes above 0x7e, whether char is signed or not.
bool plainPrintableAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace

TEST(PhraseTables, EveryTableHasItsCountsLengthsAndPlainText) {
    const Tables t = filledAtSetUp();
    ASSERT_EQ(t.longs.size(), 5u);
    ASSERT_EQ(t.mediums.size(), 5u);
    ASSERT_EQ(t.shorts.size(), 5u);
    // These two groups have no row in tableRules, so the loop below never looks at them.
    EXPECT_TRUE(t.mediums[C].empty());
    EXPECT_TRUE(t.mediums[D].empty());
    for (const TableRule& rule : tableRules) {
        SCOPED_TRACE(rule.name);
        const Table& table = t(rule.kind, rule.group);
        // Stops here on a wrong count, because the shortest and longest entries are dereferenced
        // below and an empty table has neither.
        ASSERT_EQ(table.size(), rule.entries);
        EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), rule.differentTexts);
        const auto [shortest, longest] = std::minmax_element(
            table.begin(), table.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        EXPECT_EQ(shortest->size(), rule.shortest) << *shortest;
        EXPECT_EQ(longest->size(), rule.longest) << *longest;
        for (const std::string& text : table) {
            EXPECT_TRUE(plainPrintableAscii(text)) << "not plain one-line ASCII: " << text;
            EXPECT_TRUE(text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string::npos)
                << "stray spaces: '" << text << "'";
        }
    }
}

TEST(PhraseTables, OnlyTheListedTablesShareTexts) {
    const Tables t = filledAtSetUp();
    // Each key names the table that comes first in tableRules first. A pair written the other way
    // round would never be found and would count as sharing nothing.
    const std::map<std::pair<std::string, std::string>, std::size_t> shared = {
        {{"A long", "A medium"}, 1}, {{"B medium", "B short"}, 1}, {{"C short", "D short"}, 1},
        {{"D short", "E short"}, 3}, {{"E short", "E medium"}, 2},
    };
    for (const TableRule& a : tableRules) {
        for (const TableRule& b : tableRules) {
            // Both point into the same array, so comparing addresses visits each pair once and
            // skips a table against itself.
            if (&b <= &a) continue;
            const Table& x = t(a.kind, a.group);
            const Table& y = t(b.kind, b.group);
            // A set, because A long holds each of its texts twice: the one it shares with A medium
            // would otherwise count as 2.
            std::set<std::string> common;
            for (const std::string& s : x)
                if (std::find(y.begin(), y.end(), s) != y.end()) common.insert(s);
            const auto it = shared.find({a.name, b.name});
            EXPECT_EQ(common.size(), it == shared.end() ? 0u : it->second) << a.name << " and " << b.name;
        }
    }
}

TEST(PhraseTables, RepeatedTextsStandWhereTheyShould) {
    const Tables t = inListedOrder();
    const Table& longA = t(longKind, A);
    ASSERT_EQ(longA.size(), 10u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(longA[i + 5], longA[i]) << "entry " << i + 5;

    // A medium's one doubled text is also one of A long's.
    const Table& mediumA = t(mediumKind, A);
    // Ten entries with nine different texts leave exactly one doubled, and the loop meets it at
    // both places.
    for (const std::string& text : mediumA) {
        if (std::count(mediumA.begin(), mediumA.end(), text) > 1) {
            EXPECT_NE(std::find(longA.begin(), longA.end(), text), longA.end()) << text;
        }
    }

    const Table& shortC = t(shortKind, C);
    EXPECT_NE(std::find(shortC.begin(), shortC.end(), headingSection1First), shortC.end());
}

TEST(PhraseTables, HeadingLines) {
    struct Heading {
        const char* text;
        std::size_t length;
    };
    // The credit is left out because its line break would fail the printable check; it is compared
    // whole below.
    const Heading oneLine[] = {
        {headingSection1First, 20},        {headingSection1Second, 27},      {headingSection2OpeningFirst, 25},
        {headingSection2OpeningSecond, 15}, {headingSection2ClosingFirst, 11}, {headingSection2ClosingSecond, 38},
    };
    for (const Heading& h : oneLine) {
        EXPECT_EQ(std::string(h.text).size(), h.length) << h.text;
        EXPECT_TRUE(plainPrintableAscii(h.text)) << h.text;
    }
    EXPECT_STREQ(headingTitle, "Velmoor");
    EXPECT_STREQ(headingComposer, "Quendral");
    EXPECT_STREQ(headingCredit, "words from Tobryn's description \nof a favourite walk");
}

// The set-up order is the listed order, shuffled table by table in the fill
// order from a fresh generator, with D short's listed last entry held back.
TEST(PhraseTables, SetUpOrderIsTheSameAtEveryLaunch) {
    const Tables listed = inListedOrder();
    const Tables filled = filledAtSetUp();
    // Drawn straight after the fill, before anything else uses the shared generator, so it marks
    // how far the fill got.
    const std::uint32_t nextAfterFill = shuffleDraw(0xFFFFFFFFu);

    Tables expected = listed;
    resetShuffleGeneratorForTests();
    // Each shuffle starts where the previous one stopped, so the order of the rows in tableRules
    // matters here: swapping two shuffled rows changes the expected orders.
    for (const TableRule& rule : tableRules) {
        if (!rule.shuffledAtSetUp) continue;
        Table& table = rule.kind == longKind ? expected.longs[rule.group]
                       : rule.kind == mediumKind ? expected.mediums[rule.group]
                                                 : expected.shorts[rule.group];
        // Only 21 of the 22 entries are shuffled. Shuffling all of them would also use other draws
        // and upset every table after this one.
        if (rule.kind == shortKind && rule.group == D) {
            const std::string last = table.back();
            table.pop_back();
            shuffleInPlace(table);
            table.push_back(last);
        } else {
            shuffleInPlace(table);
        }
    }
    // An extra draw after the last shuffle would change no table, so only this comparison can show
    // it.
    EXPECT_EQ(shuffleDraw(0xFFFFFFFFu), nextAfterFill) << "the fill drew a different count of numbers";

    for (const TableRule& rule : tableRules) {
        SCOPED_TRACE(rule.name);
        EXPECT_EQ(filled(rule.kind, rule.group), expected(rule.kind, rule.group));
        if (rule.shuffledAtSetUp) {
            // The replay uses the same shuffleInPlace as the fill, so if that did nothing both
            // sides would still agree; this check would catch it.
            EXPECT_NE(filled(rule.kind, rule.group), listed(rule.kind, rule.group)) << "left in listed order";
        }
    }
    EXPECT_EQ(filled(shortKind, D).back(), listed(shortKind, D).back());

    // A second fill from a reset generator must repeat the first, including the tables that have
    // no rule.
    const Tables again = filledAtSetUp();
    EXPECT_EQ(again.longs, filled.longs);
    EXPECT_EQ(again.mediums, filled.mediums);
    EXPECT_EQ(again.shorts, filled.shorts);
}
