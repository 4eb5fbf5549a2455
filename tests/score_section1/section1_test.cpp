// The middle section of the score driven frame by frame on a test clock at
// 60 frames per second, with the real engine and the spy patch: the arming
// and the grid cues, the density stages, the trails, the digit-start branch,
// the grids, curve 7, the word slots' windows, the veil and the headings.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fragtext.h"
#include "fragCloud.h"
#include "phraseTables.h"
#include "scoreTestSupport.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace {

using namespace scoreTest;

// Drives one running score program through section 1, which digit key 2 starts, and checks its
// state after chosen frames. Most tests jump to a section time, force amplitudes, pitches or
// counters, advance by a frame and compare what the update and the draw left behind. The program
// is shared, so each test begins with a run of its own, and those about slots, grids, curves and
// the cloud first go through the arming that fixes the cue times. Many plant marker values
// beforehand, to tell a field that was written from one left alone.
constexpr float W = 1280, H = 720;
// Indexes into the short and long phrase tables; index 0, the remaining group, is not needed here.
constexpr int groupB = 1, groupC = 2, groupD = 3;

// The voices rest at pitch 73 here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ScoreHarnessEnvironment({SCORE_TEST_DATA, SCORE_FRAMES_DIR, 73}));

// Section 1 from its digit key, its grids armed at T = 9000: the grid cues
// are then 25000, 30000, 42000, 52000, 64000, 66000 and 72000.
constexpr float armedAt = 9000;
// Jumps to 9000 and runs one frame, whose update sees exactly that time and takes it as the cue
// base. A failed ASSERT leaves this helper but not the calling test.
void startSection1Armed() {
    startRun('2');
    ASSERT_EQ(app().currentSection, 1);
    setSectionTime(armedAt);
    frame();
    ASSERT_EQ(app().gridsArmed, 1);
    ASSERT_EQ(app().gridCueBase, armedAt);
}

// Copies of a font share its glyph atlas.
bool sameFont(const ofTrueTypeFont& a, const ofTrueTypeFont& b) {
    // Compares the addresses of the textures, not their contents, so it tells fonts apart even
    // where their sizes agree.
    return &a.getFontTexture() == &b.getFontTexture();
}

// Turns a pitch into a window height. The target range runs from H down to 0, so higher pitches
// give smaller y.
float y(float pitch) { return ofMap(pitch, app().lowPitch, app().highPitch, H, 0); }

TEST(Section1Timing, TheGridsAreArmedOnceOnTheFirstFramePast8000) {
    startRun('2');
    setSectionTime(8000);
    frame();
    EXPECT_EQ(app().gridsArmed, 0) << "T at 8000 is not past it";
    // The frame before used T = 8000 and then moved the clock on by a sixtieth of a second, so
    // this one sees about 8016.7 and arms the grids.
    frame();
    const float a = app().sectionTime;
    EXPECT_GT(a, 8000);
    EXPECT_LT(a, 8018);
    EXPECT_EQ(app().gridsArmed, 1);
    EXPECT_EQ(app().gridCueBase, a);
    const float offsets[7] = {16000, 21000, 33000, 43000, 55000, 57000, 63000};
    // Cues are the arming time plus fixed offsets: with a at about 8016.7 the first falls at about
    // 24016.7.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(app().cueTimes[k], a + offsets[k]) << k;
    setSectionTime(40000);
    frames(2);
    EXPECT_EQ(app().gridCueBase, a) << "armed once per initialisation";

    // A later run from section 0 enters section 1 without its initialisation:
    // still armed, so the cues stay those that section 0 set.
    startRun(' ');
    setSectionTime(205000);
    // Two frames are needed: the first still ends in section 0, the second enters section 1.
    frames(2);
    ASSERT_EQ(app().currentSection, 1);
    setSectionTime(30000);
    frame();
    EXPECT_EQ(app().gridCueBase, a);
    // Absolute times set by section 0. A renewed arming would have replaced 65000 by the base plus
    // 16000.
    const float section0Cues[7] = {65000, 85000, 110000, 117000, 130000, 137000, 152000};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(app().cueTimes[k], section0Cues[k]) << k;
}

TEST(Section1Timing, StagesStepByTimeWithSpreadWidthsInWholePixels) {
    startRun('2');
    EXPECT_EQ(app().stage, 8);
    // A tenth of the window's 1280 pixels. The later widths are a ninth, an eighth, a seventh and
    // a fifth of it, cut to whole pixels: 1280 / 9 = 142.2 gives 142, 1280 / 7 = 182.9 gives 182.
    EXPECT_EQ(app().spreadWidth, 128);
    // The first row waits for the arming, which comes later in the same update.
    setSectionTime(10001);
    frame();
    EXPECT_EQ(app().gridsArmed, 1);
    EXPECT_EQ(app().stage, 8);
    // Each step is exclusive at its lower end: 50000 still gives stage 2, 50001 gives 3. The last
    // row jumps back to 30000 to show that the stage follows the time in both directions.
    const struct {
        float T;
        int stage;
        float spreadWidth;
    } cases[] = {
        {10001, 2, 142}, {50000, 2, 142}, {50001, 3, 160},  {67000, 3, 160},  {67001, 4, 182},
        {80000, 4, 182}, {80001, 5, 256}, {100001, 5, 256}, {160000, 5, 256}, {160001, 8, 256},
        {179000, 8, 256}, {30000, 2, 142},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        setSectionTime(c.T);
        frame();
        EXPECT_EQ(app().stage, c.stage);
        EXPECT_EQ(app().spreadWidth, c.spreadWidth);
    }
}

TEST(Section1Timing, TrailsLengthenEvery200FramesAndStopFadingAfter140s) {
    startRun('2');
    EXPECT_EQ(app().trailAlpha, 4);
    // The rows build on each other, as each starts from the alpha the row before left. On a step
    // frame the alpha drops by one past 15000, again at 20000, then not below 2 until past 120000,
    // and reaches 0 past 140000.
    const struct {
        float T;
        bool stepFrame;  // the update sees a count that is a multiple of 200
        float trailAlpha;
    } course[] = {
        {15000, true, 4},  {15001, false, 4}, {15001, true, 3},   {20000, true, 2},   {89000, true, 2},
        {100000, true, 2}, {120001, false, 2}, {120001, true, 1}, {139000, true, 1},  {140001, false, 1},
        {140001, true, 0}, {150000, true, 0},
    };
    for (const auto& c : course) {
        SCOPED_TRACE(c.T);
        // 4000 is a multiple of 200 and 4001 is not, so the counter alone decides whether this
        // update may step.
        app().scoreFrameCounter = c.stepFrame ? 4000 : 4001;
        setSectionTime(c.T);
        frame();
        EXPECT_EQ(app().trailAlpha, c.trailAlpha);
    }
}

TEST(Section1Start, OnlyADigitStartOfThisSectionTakesTheDigitBranch) {
    // Curves 1, 3, 4 and 5 are off. The digit branch must switch on just these four, and so send
    // four messages, not seven.
    const std::vector<int> someOn = {1, 0, 1, 0, 0, 0, 1};
    const std::vector<float> marker = {1, 2, 3};
    // Key 2 starts this section directly. Key 1 and the space bar both start section 0, from which
    // the section is then entered by running on.
    for (int key : {'2', '1', ' '}) {
        SCOPED_TRACE(static_cast<char>(key));
        const bool digitHere = key == '2';
        // Values that the digit branch overwrites; finding them unchanged proves that the branch
        // was not taken.
        auto setMarkers = [&] {
            app().curveOn = someOn;
            for (auto& curve : app().curves) curve->threshold = 12;
            for (auto& slot : app().wordSlots) slot->colour = marker;
            app().blackFadeAlpha = 77;
            app().trailAlpha = 9;
        };
        ensureIdle();
        app().triggerLevel = 30;
        if (digitHere) {
            setMarkers();
            app().keyPressed(key);
            // Discards the messages sent so far, so that the lines read below come from the frame
            // that enters the section.
            app().takeSpyLines();
            frame();
        } else {
            app().keyPressed(key);
            frame();
            // Only a digit start raises the flag. It must be down again once section 1 has begun,
            // whichever way it was reached.
            EXPECT_EQ(app().jumpFlag, key == '1' ? 1 : 0);
            setSectionTime(205000);
            frame();
            ASSERT_EQ(app().currentSection, 0);
            // Planted after section 0 has run its frames, since that section could change the same
            // fields itself.
            setMarkers();
            // Forces the initialisation; with the flag still set from an earlier run the section
            // would be entered without it.
            app().sectionInitDone[1] = false;  // as in a first run after launch
            app().takeSpyLines();
            frame();
        }
        ASSERT_EQ(app().currentSection, 1);
        const std::vector<std::string> lines = app().takeSpyLines();
        std::vector<std::string> switched;
        for (const std::string& line : lines)
            if (line.rfind("CURVESONOFF", 0) == 0) switched.push_back(line);
        EXPECT_EQ(app().jumpFlag, 0);
        EXPECT_EQ(app().stage, 8);
        if (digitHere) {
            EXPECT_EQ(switched, (std::vector<std::string>{"CURVESONOFF c1 1", "CURVESONOFF c3 1",
                                                          "CURVESONOFF c4 1", "CURVESONOFF c5 1"}));
            // All seven end up on, including the three that were on already and got no message.
            EXPECT_EQ(app().curveOn, std::vector<int>(7, 1));
            EXPECT_EQ(app().blackFadeAlpha, 255);
            EXPECT_EQ(app().trailAlpha, 4);
            for (int k = 0; k < 8; ++k) {
                const singleBez& curve = *app().curves[k];
                EXPECT_EQ(curve.threshold, 30) << k;
                EXPECT_EQ(curve.minFrames, 1) << k;
                // One draw at T = 0 has stepped them once.
                EXPECT_EQ(curve.maxChunk, k == 7 ? 29 : 28) << k;
                EXPECT_EQ(curve.brightness, k == 7 ? 1.0f : 0.0f) << k;
                EXPECT_EQ(app().wordSlots[k]->colour,
                          k == 7 ? app().leadSlotColour : std::vector<float>({210, 200, 110}))
                    << k;
            }
            EXPECT_EQ(app().curves[7]->scheme, 13);
        } else {
            EXPECT_EQ(switched, std::vector<std::string>{});
            EXPECT_EQ(app().curveOn, someOn);
            EXPECT_EQ(app().blackFadeAlpha, 77);
            EXPECT_EQ(app().trailAlpha, 9);
            for (int k = 0; k < 8; ++k) {
                EXPECT_EQ(app().curves[k]->threshold, 12) << k;
                EXPECT_EQ(app().wordSlots[k]->colour, marker) << k;
            }
        }
        // What every initialisation sets.
        EXPECT_EQ(app().headingText[0], headingSection1First);
        EXPECT_EQ(app().headingText[1], headingSection1Second);
        EXPECT_EQ(app().spreadWidth, 128);
        EXPECT_EQ(app().gridsArmed, 0);
        // Vector equality covers the order too: the copy must hold group C's phrases in the same
        // sequence as the table.
        EXPECT_EQ(app().shuffledShortCopies[7], app().shortPhrases[groupC]);
        EXPECT_EQ(app().curves[7]->phrases, app().longPhrases[groupB]);
        // The phrase group for each grid index: five grids take group D, two take C and the last
        // takes B.
        const int gridGroups[8] = {groupD, groupC, groupD, groupC, groupD, groupD, groupD, groupB};
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(app().fragGrids[k]->phrases, app().shortPhrases[gridGroups[k]]) << k;
            EXPECT_EQ(app().fragGrids[k]->cols, 2) << k;
        }
        EXPECT_EQ(app().fragGrids[0]->xSpread, 220);
        EXPECT_EQ(app().fragGrids[7]->scheme, 13);
    }
}

TEST(Section1Headings, FadeInAtOnceOutFrom8sAndAreGoneFrom20s) {
    startRun('2');
    // startRun has already drawn one frame, and the alpha rises by 2 a frame: 2 + 127 * 2 = 256,
    // one step past 255, where it stops.
    EXPECT_EQ(app().headingAlpha, 2);
    frames(127);
    EXPECT_EQ(app().headingAlpha, 256);
    EXPECT_EQ(app().headingRamp, 256);
    setSectionTime(8000);
    frame();
    EXPECT_EQ(app().headingAlpha, 256) << "held until T passes 8000";
    // This frame sees about 8016.7 and takes the first step down. 127 more bring 254 to exactly 0,
    // and the three after those must not push it below.
    frame();
    EXPECT_EQ(app().headingAlpha, 254);
    frames(127);
    EXPECT_EQ(app().headingAlpha, 0);
    frames(3);
    EXPECT_EQ(app().headingAlpha, 0);

    // Over the veil, which hides everything else; not drawn at all from 20 s.
    for (const auto& c : {std::pair<float, bool>{19990, true}, {20000, false}}) {
        SCOPED_TRACE(c.first);
        // A full trail alpha and a full veil black out whatever earlier frames left, so warm
        // pixels in the band can come only from the headings.
        app().trailAlpha = 255;
        app().blackFadeAlpha = 255;
        app().headingAlpha = 255;
        app().headingRamp = 255;
        setSectionTime(c.first);
        reader.armed = true;
        frame();
        if (c.second) EXPECT_GT(reader.warmPixelsInHeadingBand(), 200u);
        else EXPECT_EQ(reader.warmPixelsInHeadingBand(), 0u);
    }
}

TEST(Section1Veil, LiftsFromBlackByOnePerFrameAfter4s) {
    startRun('2');
    EXPECT_EQ(app().blackFadeAlpha, 255);
    setSectionTime(4000);
    frame();
    EXPECT_EQ(app().blackFadeAlpha, 255);
    // One step a frame: 255 - 254 = 1. Two further frames then show that the alpha stops at 0.
    frames(254);
    EXPECT_EQ(app().blackFadeAlpha, 1);
    frames(2);
    EXPECT_EQ(app().blackFadeAlpha, 0);
}

TEST(Section1Slots, SlotsFireOnlyInTheirWindowsWithTheirPhrasesAndPlaces) {
    // Before the arming no slot of 0 to 6 fires, whatever its cue holds.
    ensureIdle();
    // With every cue at 0 the time 5000 is past them all, so only the missing arming can hold slot
    // 0 back.
    std::fill(app().cueTimes.begin(), app().cueTimes.end(), 0.0f);
    startRun('2');
    setSectionTime(5000);
    app().voiceAmplitudes[0] = 80;
    frame();
    EXPECT_EQ(app().slotState[0], 0);
    EXPECT_EQ(app().gridsArmed, 0);

    // A start stamp left by a phrase cut off at the end of an earlier run
    // does not spoil the slot's first phrase here.
    app().wordSlots[1]->startMs = 1;
    startSection1Armed();
    // The stamp of 1 planted above must have been cleared by the section's initialisation.
    EXPECT_EQ(app().wordSlots[1]->startMs, 0);
    const auto& shortTables = app().shortPhrases;
    struct Case {
        int slot;
        float T;
        bool fires;
        const std::vector<std::string>* from;  // nullptr: D's short table, or the old phrase kept
        float pitch;
    } cases[] = {
        {0, 25000, false, nullptr, 73},
        {0, 25001, true, &shortTables[groupC], 73},
        {0, 49999, true, &shortTables[groupC], 73},
        {0, 50000, true, nullptr, 73},
        {0, 106000, true, nullptr, 73},
        {0, 159999, true, nullptr, 73},
        {0, 160000, false, nullptr, 73},
        {6, 72000, false, nullptr, 73},
        {6, 72001, true, nullptr, 73},
        {6, 171999, true, nullptr, 73},
        {6, 172000, false, nullptr, 73},
        {7, 10000, false, nullptr, 91},
        {7, 10001, true, &app().shuffledShortCopies[6], 91},
        {7, 173999, true, &app().shuffledShortCopies[6], 55},
        {7, 174000, false, nullptr, 55},
    };
    const std::string marker = "-";
    // A colour that no firing assigns, so finding it afterwards means that the slot's colour was
    // left alone.
    const std::vector<float> colourMarker = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.T);
        wordsFade& slot = *app().wordSlots[c.slot];
        slot.colour = colourMarker;
        // Has to be set before the slot fires, because slot 7 takes its height from the pitch at
        // that moment.
        app().voicePitches[c.slot] = c.pitch;
        // At the threshold nothing fires, in the window or not.
        expectSlotFiresOnlyPastThreshold(c.slot, c.T, marker, c.fires);
        // A slot that stayed silent has no phrase, place or look to check.
        if (!c.fires) continue;
        EXPECT_EQ(app().slotState[c.slot], 2);
        // The stored end covers the fade-in and the hold; the fade-out comes after it.
        EXPECT_EQ(app().slotEndTimes[c.slot], c.T + slot.fadeInMs + slot.holdMs);
        if (c.from) EXPECT_TRUE(contains(*c.from, slot.text)) << slot.text;
        else EXPECT_TRUE(slot.text == marker || contains(shortTables[groupD], slot.text)) << slot.text;
        if (c.slot == 7) {
            EXPECT_GE(slot.x, 0.1f * W);
            EXPECT_LE(slot.x, 0.5f * W);
            // Higher pitches stand nearer the top: 91 gives y = 90, and 55 gives 720 - 150 = 570.
            EXPECT_EQ(slot.y, c.pitch == 91 ? 90 : H - 150) << "the voice's height at the firing";
            if (c.T < 120000) EXPECT_EQ(slot.size, 35);
            else EXPECT_TRUE(slot.size >= 39 && slot.size <= 41) << slot.size;
            // Past 120000 the slot turns white; before that the firing leaves the colour as it
            // was.
            EXPECT_EQ(slot.colour, c.T > 120000 ? std::vector<float>({255, 255, 255}) : colourMarker);
            EXPECT_TRUE(sameFont(slot.font, app().fontBoldItalic35));
            continue;
        }
        // The counter still points at the place this firing used, and the slot stands within a
        // small random offset of it.
        const ofVec2f& p = app().slotPositions[static_cast<size_t>(app().slotPositionCounter)];
        EXPECT_TRUE(slot.x >= p.x - 10 && slot.x <= p.x + 30) << slot.x;
        EXPECT_TRUE(slot.y >= p.y - 20 && slot.y <= p.y + 30) << slot.y;
        // The wrap width depends on the side: left of x = 640 a phrase may take 0.4 of the window,
        // from there on 0.26, as less room is left to the right edge.
        EXPECT_EQ(slot.wrapFraction, slot.x < 0.5f * W ? 0.4f : 0.26f);
        if (c.T < 80000) EXPECT_TRUE(slot.size >= 23 && slot.size <= 31) << slot.size;
        else EXPECT_TRUE(slot.size >= 29 && slot.size <= 40) << slot.size;
        EXPECT_EQ(slot.colour, c.T > 105000 ? std::vector<float>({255, 255, 255}) : colourMarker);
        bool chosenFont = false;
        // Only the first three of the four font choices are accepted in this section.
        for (int i = 0; i < 3; ++i) chosenFont = chosenFont || sameFont(slot.font, app().fontChoices[i]);
        EXPECT_TRUE(chosenFont);
    }

    // A slot still fading when its window closes is left as it stood.
    wordsFade& slot = *app().wordSlots[1];
    // Frees the slot, which may still be busy with an earlier phrase, so that it can fire again at
    // 161000.
    app().slotState[1] = 0;
    app().voiceAmplitudes[1] = 80;
    setSectionTime(161000);
    frame();
    // Silenced at once, so that the following frames only fade the phrase and cannot start
    // another.
    app().voiceAmplitudes[1] = 0;
    ASSERT_EQ(app().slotState[1], 2);
    // 20 frames are about 333 ms: far enough into the fade for a visible alpha, and still inside
    // the slot's window.
    frames(20);
    const float alpha = slot.alpha;
    EXPECT_GT(alpha, 0);
    setSectionTime(162000);
    frames(20);
    // Outside the window the fade is no longer advanced, so the alpha and the busy state both
    // freeze.
    EXPECT_EQ(slot.alpha, alpha);
    EXPECT_EQ(app().slotState[1], 2);
}

TEST(Section1Slots, FadeTimesLengthenOverTheLastMinute) {
    startSection1Armed();
    const struct {
        float T;
        float fadeIn, hold, leadFadeIn, leadHold;
    } cases[] = {
        {60000, 100, 1000, 300, 1200},
        {150000, 450, 2250, 650, 2350},
        {180000, 800, 3500, 1000, 3500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        app().scoreFrameCounter = 3000 - 1;  // the draw sees 3000
        setSectionTime(c.T);
        frame();
        for (int k = 0; k < 7; ++k) {
            EXPECT_FLOAT_EQ(app().wordSlots[k]->fadeInMs, c.fadeIn);
            EXPECT_FLOAT_EQ(app().wordSlots[k]->holdMs, c.hold);
            // The fade-out does not lengthen: it stays 1200 for the seven slots and 1500 for the
            // last.
            EXPECT_EQ(app().wordSlots[k]->fadeOutMs, 1200);
        }
        EXPECT_FLOAT_EQ(app().wordSlots[7]->fadeInMs, c.leadFadeIn);
        EXPECT_FLOAT_EQ(app().wordSlots[7]->holdMs, c.leadHold);
        EXPECT_EQ(app().wordSlots[7]->fadeOutMs, 1500);
    }
}

TEST(Section1Grids, AlphaMaxFollowsTimeWhetherOrNotTheVoiceSounds) {
    startSection1Armed();
    const struct {
        int grid;
        float T;
        float alphaMax;  // -1: waiting for its cue, untouched
    } cases[] = {
        {3, 52000, -1},     {0, 25001, ofMap(25001, 25000, 70000, 110, 255)},
        {0, 47500, 182.5},  {0, 70000, 255},
        {6, 100000, 110},   {6, 169999, 110},
        {0, 169999, 255},   {0, 170000, 127.5},
        {0, 175000, 63.75}, {6, 175000, 63.75},
        {2, 42001, 255},    {2, 175000, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << " at " << c.T);
        Fragtext& grid = *app().fragGrids[c.grid];
        // Impossible values as markers: alphaMax must change once the cue has passed, while x and
        // rows must stay as set here.
        grid.alphaMax = -1;
        grid.x = -5;
        grid.rows = 0;
        setSectionTime(c.T);
        frame();
        EXPECT_NEAR(grid.alphaMax, c.alphaMax, 1e-3);
        // Silent: not drawn, so it keeps its rows and place.
        EXPECT_EQ(grid.x, -5);
        EXPECT_EQ(grid.rows, 0);
    }
}

TEST(Section1Grids, GridsFollowTheirVoicesThenScatterIntoTheirBands) {
    startSection1Armed();
    // Well past 100, the count from which the chunk follows the amplitude.
    app().gridCounters.fill(200);
    // a = 9000: following until T = 134000.
    constexpr float amp = 60, pitch = 73;
    // (60 - 30) / (90 - 30) = 0.5. At T = 50000 the spread width is 142, so grid 0 gets an xSpread
    // of 71 and a ySpread of 0.8 * 71 = 56.8.
    const float spreadFor = ofMap(amp, 30, 90, 0, 1);
    struct Case {
        int grid;
        float T;
        float xMin, xMax, yMin, yMax;
        float ySpreadShare;  // of xSpread; -1: scattered, 100 to 200
        int scheme;          // the usual look of the window; -1: kept
        const ofTrueTypeFont* font;
    } cases[] = {
        {0, 50000, -0.1f * W, 0.3f * W, y(pitch), y(pitch), 0.8f, 6, &app().fontRegular37},
        {0, 100000, -0.1f * W, 0.3f * W, y(pitch), y(pitch), 1, 2, &app().fontRegular100},
        {0, 128000, -0.1f * W, 0.3f * W, y(pitch), y(pitch), 1, -1, nullptr},
        {0, 129000, -0.1f * W, 0.3f * W, y(pitch), y(pitch), 1, 6, &app().fontRegular35},
        {3, 60000, -2000, 2000, y(pitch), y(pitch), 0.4f, 0, &app().fontRegular27},
        {4, 100000, 0.2f * W, 0.9f * W, y(pitch), y(pitch), 1, 3, &app().fontRegular35},
        {5, 100000, 0.6f * W, 0.9f * W, y(pitch), y(pitch), 1, 6, &app().fontRegular100},
        {5, 140000, 0, 0.6f * W, 5 * H / 6, H, -1, 19, &app().fontRegular35},
        {6, 140000, 0, 0.8f * W, 4 * H / 6, 5 * H / 6, -1, 13, &app().fontBold30},
        {1, 150000, 0, 0.9f * W, H / 6, 2 * H / 6, -1, 19, &app().fontRegular35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << " at " << c.T);
        Fragtext& grid = *app().fragGrids[c.grid];
        // A scheme that none of the looks uses, so a row expecting -1 can show that the grid kept
        // its old one.
        grid.scheme = 99;
        // One sounding voice at a time, because a grid whose voice is silent is not drawn.
        for (int k = 0; k < 7; ++k) app().voiceAmplitudes[k] = k == c.grid ? amp : 0;
        app().voicePitches[c.grid] = pitch;
        setSectionTime(c.T);
        frame();
        EXPECT_TRUE(grid.x >= c.xMin && grid.x <= c.xMax) << grid.x;
        EXPECT_TRUE(grid.y >= c.yMin && grid.y <= c.yMax) << grid.y;
        EXPECT_GE(grid.rows, 1);
        // The row count is random, with its upper limit tied to the density: at stage 2 it lies
        // between 1 and 3.
        EXPECT_LE(grid.rows, app().stage + 1);
        EXPECT_EQ(grid.chunk, 9) << "counters long past 100: chunk by amplitude";
        EXPECT_EQ(grid.amplitude, amp);
        if (c.ySpreadShare < 0) {
            EXPECT_EQ(grid.xSpread, W);
            EXPECT_TRUE(grid.ySpread >= 100 && grid.ySpread <= 200) << grid.ySpread;
        } else {
            EXPECT_FLOAT_EQ(grid.xSpread, spreadFor * app().spreadWidth);
            EXPECT_FLOAT_EQ(grid.ySpread, c.ySpreadShare * grid.xSpread);
        }
        if (c.scheme < 0) EXPECT_EQ(grid.scheme, 99) << "no window applies: the last look stays";
        else EXPECT_EQ(grid.scheme, c.scheme);
        if (c.font) EXPECT_TRUE(sameFont(grid.font, *c.font));
    }

    // Grid 1 centres on curve 1's last glyph, jittered by up to T/1000.
    silenceVoices();
    app().voiceAmplitudes[1] = amp;
    // Stays as set, since curve 1 is not drawn in this section.
    app().curves[1]->lastDrawnX = 500;
    // The offset is half of grid 7's spread, not grid 1's own. At T = 60000 the jitter is at most
    // 60000 / 1000 = 60 pixels.
    const float centre = 500 - 0.5f * app().fragGrids[7]->xSpread;
    setSectionTime(60000);
    frame();
    EXPECT_NEAR(app().fragGrids[1]->x, centre, 60);

    // A counter below 100 keeps the fragments at 5 characters; grid 5 reads
    // counter 5, which runs at stage 8.
    app().gridCounters[5] = 0;
    silenceVoices();
    app().voiceAmplitudes[5] = amp;
    // Late enough for stage 8, at which counter 5 runs; the single frame takes it from 0 to 1.
    setSectionTime(170000);
    frame();
    EXPECT_EQ(app().fragGrids[5]->chunk, 5);
    EXPECT_EQ(app().gridCounters[5], 1);
}

TEST(Section1Grids, Grid7FollowsCurve7ThenStandsByItsPitch) {
    startSection1Armed();
    Fragtext& grid = *app().fragGrids[7];
    app().voiceAmplitudes[7] = 60;
    app().voicePitches[7] = 73;
    grid.x = -5;
    setSectionTime(12000);
    frame();
    EXPECT_EQ(grid.x, -5) << "not before 12 s";

    setSectionTime(12001);
    // Read before the frame, because the frame draws the curve again and may move this value.
    const float lastY = app().curves[7]->lastDrawnY;  // as the previous frame left it
    frame();
    EXPECT_EQ(grid.scheme, 3);
    EXPECT_TRUE(sameFont(grid.font, app().fontRegular27));
    EXPECT_TRUE(grid.x >= 0.1f * W && grid.x <= 0.2f * W) << grid.x;
    EXPECT_NEAR(grid.y, lastY, 200);
    // 0.05 * 1280 = 64 pixels: a narrow block near the left edge, until the wide look after
    // 150000.
    EXPECT_FLOAT_EQ(grid.xSpread, 0.05f * W);
    EXPECT_FLOAT_EQ(grid.ySpread, 30);

    setSectionTime(150001);
    frame();
    EXPECT_EQ(grid.scheme, 13);
    EXPECT_TRUE(sameFont(grid.font, app().fontRegular100));
    EXPECT_TRUE(grid.x >= 0 && grid.x <= 0.2f * W) << grid.x;
    // Midway between 670 and 90, so 380: the curve's height no longer matters, only the pitch.
    EXPECT_FLOAT_EQ(grid.y, (H - 50 + 90) / 2);
    EXPECT_FLOAT_EQ(grid.ySpread, 0.25f * H);
    EXPECT_FLOAT_EQ(grid.xSpread, 0.75f * W);

    // Its alpha range is renewed every 120 frames, silent or not.
    app().voiceAmplitudes[7] = 0;
    grid.alphaMax = -1;
    // 2400 is a multiple of 120. The counter is set one lower because it is raised before the draw
    // reads it.
    app().scoreFrameCounter = 2400 - 1;  // the draw sees 2400
    setSectionTime(50000);
    frame();
    EXPECT_FLOAT_EQ(grid.alphaMax, 182.5);
    EXPECT_EQ(grid.alphaMin, 100);
}

TEST(Section1Curves, Curve7SettlesThenGrowsAndDimsWhileTheOthersAreNotDrawn) {
    startSection1Armed();
    singleBez& lead = *app().curves[7];
    // Up to 100 s: maxChunk falls by 2 to 6, dipping below it once; maxScale settles at 0.7.
    lead.maxChunk = 11;
    lead.maxScale = 1.25f;
    std::vector<float> chunks, scales;
    for (int i = 0; i < 5; ++i) {
        frame();
        chunks.push_back(lead.maxChunk);
        scales.push_back(lead.maxScale);
    }
    EXPECT_EQ(chunks, (std::vector<float>{9, 7, 5, 6, 6}));
    EXPECT_EQ(scales.back(), 0.7f);
    EXPECT_EQ(lead.brightness, 1);

    // From 140 s maxScale climbs in 8 steps, one every 5 frames, to just above 1.5.
    setSectionTime(140000);
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        // Counting changes and not frames shows the pace: eight steps at one every 5 frames take
        // 40 of the 60 frames, and the rest must change nothing.
        const float before = lead.maxScale;
        frame();
        steps += lead.maxScale != before;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_GT(lead.maxScale, 1.5f);
    EXPECT_LT(lead.maxScale, 1.51f);

    // From 170 s brightness falls in 8 frames from 1 to just below 0.2.
    lead.brightness = 1;
    setSectionTime(170000);
    // About 0.1 a frame. The fall stops at the first value below 0.2, which the three extra frames
    // confirm.
    frames(8);
    EXPECT_LT(lead.brightness, 0.2f);
    EXPECT_GT(lead.brightness, 0.19f);
    frames(3);
    EXPECT_LT(lead.brightness, 0.2f);
    EXPECT_GT(lead.brightness, 0.19f);

    // Curves 0 to 6 are only set up for section 2: never drawn here.
    std::vector<int> drawn;
    // The counts before the run. A curve that is drawn advances its own count, so an unchanged one
    // shows that it was skipped.
    for (const auto& curve : app().curves) drawn.push_back(curve->frameCount);
    setSectionTime(120000);
    frames(10);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(app().curves[k]->frameCount, drawn[k]) << k;
    EXPECT_EQ(lead.frameCount, drawn[7] + 10);
}

TEST(Section1Cloud, TheCloudShowsOnlyAtBothEndsWithItsLooks) {
    startSection1Armed();
    fragCloud& cloud = *app().clouds[0];
    EXPECT_EQ(cloud.phrases, app().longPhrases[groupC]);
    EXPECT_EQ(cloud.rows, 1);
    EXPECT_EQ(cloud.cols, 1);
    const struct {
        float T;
        bool shown;
        int chunkMin, chunkMax;
    } cases[] = {{20000, true, 6, 10}, {32999, true, 6, 10}, {33000, false, 0, 0},
                 {150000, false, 0, 0}, {150001, true, 8, 12}, {179000, true, 8, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        app().voiceAmplitudes[7] = 50;
        cloud.amplitude = -1;
        // Every 30 frames a new chunk, font and scheme; the draws' exact
        // comparisons practically never hold.
        for (int i = 0; i < 12; ++i) {
            cloud.chunk = -1;
            // Sets 2999, 3029 and so on, which the draw sees as 3000 and 3030, each a multiple of
            // 30.
            app().scoreFrameCounter = 3000 + 30 * i - 1;  // the draw sees a multiple of 30
            setSectionTime(c.T);
            frame();
            if (!c.shown) {
                EXPECT_EQ(cloud.chunk, -1);
                continue;
            }
            EXPECT_GE(cloud.chunk, c.chunkMin);
            EXPECT_LE(cloud.chunk, c.chunkMax);
            // Early chunks of 9 or 10 characters take the smaller font and scheme 6. Late in the
            // section the same lengths keep the large font and scheme 2.
            const bool longPieces = c.T < 33000 && cloud.chunk >= 9;
            EXPECT_TRUE(sameFont(cloud.font, longPieces ? app().fontBoldItalic25 : app().fontBoldItalic50));
            EXPECT_EQ(cloud.scheme, longPieces ? 6 : 2);
        }
        // Four fifths of voice 7's amplitude: 0.8 * 50 = 40. While the cloud is hidden the marker
        // of -1 stays.
        EXPECT_FLOAT_EQ(cloud.amplitude, c.shown ? 40 : -1);
    }
}

TEST(Section1Frames, SteadyFramesDoNotAllocate) {
    startSection1Armed();
    // The later time also covers the scattered grids and the returned cloud, which 60000 does not
    // reach.
    for (float T : {60000.0f, 165000.0f}) {
        SCOPED_TRACE(T);
        // Warmed up, slots have fired and the grids have taken their looks.
        EXPECT_EQ(allocationsOfLoudFramesAt(T, 150), 0);
    }
}

// The whole section from its digit key at eight times the speed, with voices
// that swell and fade and pitches that wander; a few frames are kept as pictures.
TEST(Section1Frames, AnAcceleratedRunThroughTheWholeSection) {
    startRun('2');
    app().takeSpyLines();
    // Must ascend: one index walks through the list, waiting for each time in turn.
    const float keepAt[] = {6000, 30000, 60000, 100000, 140000, 160000, 176000};
    size_t kept = 0, litAt60s = 0;
    float lastTrailAlpha = -1;
    int lastStage = -1;
    int shownSlots = 0, drawnGridFrames = 0, count = 0;
    std::vector<std::string> lines;
    while (app().currentSection == 1) {
        wanderVoices();
        // The bounds check comes first, so the list is not read past its end once the last picture
        // has been taken.
        reader.armed = kept < std::size(keepAt) && app().sectionTime >= keepAt[kept];
        const bool keep = reader.armed;
        const float before = app().fragGrids[0]->x;
        // 1000 / 7.5 = 133.3 ms, eight times a sixtieth of a second. Three minutes then take about
        // 1350 frames, within the limit of 2000 below.
        frame(1000.0 / 7.5);
        // A silent grid keeps its place, so a changed x means that grid 0 was drawn in this frame.
        drawnGridFrames += app().fragGrids[0]->x != before;
        if (keep) {
            if (keepAt[kept] == 60000) litAt60s = reader.litPixels();
            savePng("section1-" + std::to_string(static_cast<int>(keepAt[kept++] / 1000)) + "s.png");
        }
        for (int k = 0; k < 8; ++k) shownSlots += app().wordSlots[k]->alpha > 0;
        // The last frame of the loop already belongs to section 2, so its values must not replace
        // the final ones of this section.
        if (app().currentSection == 1) {
            lastTrailAlpha = app().trailAlpha;
            lastStage = app().stage;
        }
        const std::vector<std::string> more = app().takeSpyLines();
        lines.insert(lines.end(), more.begin(), more.end());
        ASSERT_LT(++count, 2000) << "section 1 did not end";
    }
    EXPECT_EQ(kept, std::size(keepAt));
    EXPECT_GT(litAt60s, 2000u);
    EXPECT_GT(shownSlots, 0);
    EXPECT_GT(drawnGridFrames, 0);
    EXPECT_EQ(lastStage, 8);
    EXPECT_EQ(lastTrailAlpha, 0);
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "TO_PD section 2");
}

}  // namespace
