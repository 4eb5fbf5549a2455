// The score driven frame by frame on a test clock at 60 frames per second,
// with the real engine and the spy patch: what the patch is told at the start
// of a run and of each section, the section timeline, the word slots, the
// title and the end fade of section 0, and what the score window shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fragCloud.h"
#include "scoreTestSupport.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace fs = std::filesystem;

namespace scoreTest {
// Runs here start from the space bar unless a test names its key.
void startRun(int key = ' ');
}  // namespace scoreTest

namespace {

using namespace scoreTest;

// A home whose desktop folder the first update reports.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ScoreHarnessEnvironment(
    {SCORE_TEST_DATA, SCORE_FRAMES_DIR, 70, "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"}));

TEST(DesktopFolder, FromTheUserDirsFileElseHomeDesktopElseEmpty) {
    const std::string savedHome = getenv("HOME");
    const fs::path config = testHome / "cfg";
    fs::create_directories(config);
    const struct {
        const char* home;       // nullptr: unset
        const char* userDirs;   // nullptr: no file
        std::string expected;
    } cases[] = {
        {"/home/ana", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/ana/Schreibtisch"},
        {"/home/ana", "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_DESKTOP_DIR=\"/srv/desk\"\n",
         "/srv/desk"},
        {"/home/ana", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ana/Desktop"},
        {"/home/ana", nullptr, "/home/ana/Desktop"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove(config / "user-dirs.dirs");
        if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << c.userDirs;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (c.home) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        EXPECT_EQ(ofApp::desktopFolder(), c.expected);
    }
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(WordSlots, PhraseCountersWrapBeforeReadingPastTheirTable) {
    const std::vector<std::string> table = {"a", "b", "c"};
    // Advance first: step, wrap, read.
    int early = 0;
    std::string read;
    for (int i = 0; i < 4; ++i) read += app().phraseAdvanceFirst(early, table);
    EXPECT_EQ(read, "bcab");
    float late = 2.9f;  // cut to a whole number when it indexes
    EXPECT_EQ(app().phraseAdvanceFirst(late, table), "a");
    EXPECT_EQ(late, 0);
    // Take first: wrap, read, step; the lead slot may switch to a shorter table.
    float lead = 0;
    read.clear();
    for (int i = 0; i < 4; ++i) read += app().phraseTakeFirst(lead, table);
    EXPECT_EQ(read, "abca");
    EXPECT_EQ(lead, 1);
    lead = 7;
    EXPECT_EQ(app().phraseTakeFirst(lead, table), "a");
    EXPECT_EQ(lead, 1);
    // An empty table gives an empty phrase and leaves the counter.
    const std::vector<std::string> none;
    EXPECT_EQ(app().phraseAdvanceFirst(early, none), "");
    EXPECT_EQ(app().phraseTakeFirst(lead, none), "");
    EXPECT_EQ(lead, 1);
}

TEST(WordSlots, TheFadingCycleFiresFadesAndGoesIdleAfterTheFadeOut) {
    ensureIdle();
    harness->scoreWindow->makeCurrent();
    const int k = 3;
    wordsFade& slot = *app().wordSlots[k];
    slot.fadeInMs = 900;
    slot.holdMs = 1700;
    slot.fadeOutMs = 1200;
    slot.mode = -4;
    slot.alpha = 0;
    slot.trigger = 0;
    slot.startMs = 0;
    app().slotState[k] = 0;
    app().sectionTime = 1000;
    app().fireSlot(k, "over the stile");
    EXPECT_EQ(app().slotState[k], 1);
    EXPECT_EQ(slot.text, "over the stile");
    app().slotFadingStep(k);
    EXPECT_EQ(app().slotState[k], 2);
    EXPECT_EQ(slot.trigger, 1);
    EXPECT_EQ(app().slotEndTimes[k], 1000 + 900 + 1700);
    EXPECT_GT(slot.alpha, 0) << "processed in the frame of its firing";
    // Left out of the draw, the slot is updated but does not fade.
    const float alpha = slot.alpha;
    app().slotFadingStep(k, false);
    EXPECT_EQ(slot.alpha, alpha);
    // Busy until the end time plus the fade-out, whatever the voice does.
    const struct {
        float T;
        float state;
    } course[] = {{3600, 2}, {4800, 2}, {4801, 0}};
    for (const auto& step : course) {
        SCOPED_TRACE(step.T);
        app().sectionTime = step.T;
        app().slotFadingStep(k);
        EXPECT_EQ(app().slotState[k], step.state);
    }
    EXPECT_EQ(app().slotEndTimes[k], 0);
}

TEST(Timeline, TheFirstUpdateTellsThePatchTheRunThenSection0) {
    ensureIdle();
    // The performer's input setting, which the first update's "inputlev" 1 overrides.
    app().inputGain = 0.5f;
    app().inputKnobY = ofMap(0.5f, 0, 1.43f, 510, 310);
    app().keyPressed(' ');
    app().takeSpyLines();  // the transport's own start messages
    frame();
    std::vector<std::string> expected = {
        "TO_PD width 1280",
        "TO_PD height 720",
        "TO_PD desktop " + (testHome / "Bureau").string(),
        "TO_PD_RANGES amploF 0",
        "TO_PD_LEVS inputlev 1",
        "TO_PD_DURS sect0dur 205000",
        "TO_PD_DURS sect1dur 180000",
        "TO_PD_DURS sect2dur 250000",
        "TO_PD section 0",
    };
    for (int i = 0; i < 7; ++i) expected.push_back("CURVESONOFF c" + std::to_string(i) + " 0");
    EXPECT_EQ(app().takeSpyLines(), expected);
    // The IN to FX fader shows what the patch now plays.
    EXPECT_EQ(app().inputGain, 1.0f);
    EXPECT_FLOAT_EQ(app().inputKnobY, ofMap(1.0f, 0, 1.43f, 510, 310));
    EXPECT_EQ(app().currentSection, 0);
    EXPECT_EQ(app().initialSent, 1);
    EXPECT_TRUE(app().sectionInitDone[0]);

    frames(30);
    EXPECT_EQ(app().takeSpyLines(), std::vector<std::string>{}) << "nothing more until the first cue";
    // The section clock starts one frame after the piece clock, and each
    // update reads the piece clock of the draw before it.
    EXPECT_NEAR(app().sectionTime, app().pieceClock - 2 * 1000.0 / 60, 1.5);
}

TEST(Timeline, Section0MovesTo1InTheUpdateAfterTReaches205000) {
    startRun();
    setSectionTime(205000);
    frame();
    EXPECT_EQ(app().currentSection, 0);
    EXPECT_EQ(app().sectionTime, 205000);
    app().takeSpyLines();
    frame();
    EXPECT_EQ(app().currentSection, 1);
    EXPECT_EQ(countLine(app().takeSpyLines(), "TO_PD section 1"), 1);
    EXPECT_TRUE(app().sectionInitDone[1]);
    EXPECT_EQ(app().sectionTime, 0);
    frame();
    EXPECT_NEAR(app().sectionTime, 1000.0 / 60, 1);
}

TEST(Timeline, ADigitStartFromSection1SkipsSection0AndMovesTo2At180000) {
    ensureIdle();
    app().keyPressed('2');
    EXPECT_EQ(app().takeSpyLines(),
              (std::vector<std::string>{"TO_PD playval 0", "TO_PD start 1", "TO_PD width 1280",
                                        "TO_PD_RANGES lopitch 55", "TO_PD_RANGES hipitch 91"}));
    frame();
    const std::vector<std::string> first = app().takeSpyLines();
    ASSERT_GE(first.size(), 9u);
    EXPECT_EQ(first[8], "TO_PD section 1");
    EXPECT_EQ(countLine(first, "CURVESONOFF c0 0"), 0) << "section 0 never started";
    EXPECT_EQ(app().currentSection, 1);

    setSectionTime(179999);
    frame();
    EXPECT_EQ(app().currentSection, 1);
    setSectionTime(180000);
    frame();
    EXPECT_EQ(app().currentSection, 1);
    frame();
    EXPECT_EQ(app().currentSection, 2);
    EXPECT_EQ(countLine(app().takeSpyLines(), "TO_PD section 2"), 1);
    // Section 2 never ends.
    setSectionTime(400000);
    frames(3);
    EXPECT_EQ(app().currentSection, 2);
}

TEST(Timeline, ALaterRunReachesInitialisedSectionsWithoutTheirInitialisation) {
    // A first run goes through sections 1 and 2.
    startRun('2');
    setSectionTime(180000);
    frames(2);
    ASSERT_EQ(app().currentSection, 2);

    // The stop and the reset leave the section flags; the space start clears section 0's.
    app().keyPressed(' ');
    harness->playSilence(0.4);  // the reset waits for the stop's fades
    frame();
    EXPECT_EQ(app().currentSection, -1);
    EXPECT_EQ(app().initialSent, 0);
    app().keyPressed(' ');
    EXPECT_EQ(app().sectionInitDone, (std::vector<bool>{false, true, true}));
    frame();
    EXPECT_EQ(app().sectionInitDone, (std::vector<bool>{true, true, true}));

    // Section 1 is entered as the first run left it: its counters keep their values,
    // but its clock starts again from 0.
    app().earlySlotCounter = 5;
    app().lateSlotCounter = 3;
    setSectionTime(205000);
    frames(2);
    ASSERT_EQ(app().currentSection, 1);
    EXPECT_EQ(app().earlySlotCounter, 5);
    EXPECT_EQ(app().lateSlotCounter, 3);
    EXPECT_EQ(app().sectionTime, 0);
}

TEST(Timeline, TheRangeWarningTurnsSteadyAtThe1801stScoreDraw) {
    ensureIdle();
    // 1790 idle draws since a reset, then the last ones before and at the 1801st.
    app().scoreFrameCounter = 1790;
    app().rangeWarningSteady = 0;
    frames(10);
    EXPECT_EQ(app().scoreFrameCounter, 1800);
    EXPECT_EQ(app().rangeWarningSteady, 0);
    frame();
    EXPECT_EQ(app().rangeWarningSteady, 1);
    // A reset starts the count again but leaves the flag.
    startRun();
    ensureIdle();
    EXPECT_LE(app().scoreFrameCounter, 2);
    EXPECT_EQ(app().rangeWarningSteady, 1);
}

TEST(Section0, EachCurveIsSwitchedOnOnceInTheFirstUpdatePastItsCue) {
    startRun();
    const float cues[7] = {65000, 85000, 110000, 117000, 130000, 137000, 152000};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(app().cueTimes[i], cues[i]);
        const std::string on = "CURVESONOFF c" + std::to_string(i) + " 1";
        app().takeSpyLines();
        setSectionTime(cues[i]);
        frame();
        EXPECT_EQ(app().takeSpyLines(), std::vector<std::string>{}) << "T at the cue is not past it";
        EXPECT_EQ(app().curveOn[i], 0);
        frame();
        EXPECT_EQ(app().takeSpyLines(), std::vector<std::string>{on});
        EXPECT_EQ(app().curveOn[i], 1);
        frames(3);
        EXPECT_EQ(app().takeSpyLines(), std::vector<std::string>{});
    }
    // A new run from section 0 switches all seven off again, whatever they held.
    startRun();
    const std::vector<std::string> lines = app().takeSpyLines();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(countLine(lines, "CURVESONOFF c" + std::to_string(i) + " 0"), 1);
    EXPECT_EQ(app().curveOn, std::vector<int>(7, 0));
}

TEST(Section0, TheTitleFadesInFrom5sOutFrom12sAndIsGoneAfter35s) {
    startRun();
    EXPECT_EQ(app().headingText,
              (std::vector<std::string>{"Velmoor", "Quendral", "words from Tobryn's description \nof a favourite walk"}));
    // Up to 5 s nothing; then +5 per frame for 51 frames; held until 12 s.
    frames(30);
    setSectionTime(4500);
    while (app().sectionTime <= 5000) {
        EXPECT_EQ(app().headingAlpha, 0);
        frame();
    }
    EXPECT_EQ(app().headingAlpha, 5);
    frames(50);
    EXPECT_EQ(app().headingAlpha, 255);
    EXPECT_EQ(app().headingRamp, 255);
    setSectionTime(12000);
    frame();
    EXPECT_EQ(app().headingAlpha, 255);
    frame();
    EXPECT_EQ(app().headingAlpha, 253);
    frames(127);
    EXPECT_EQ(app().headingAlpha, -1);
    frames(10);
    EXPECT_EQ(app().headingAlpha, -1) << "below 0 it stays";

    // With nothing else on the score (curves dark, every frame wiped by the
    // trail rectangle), the title shows before 35 s and not after, whatever its alpha.
    for (auto& curve : app().curves) curve->brightness = 0;
    app().trailAlpha = 255;
    const struct {
        float T;
        bool shown;
    } cases[] = {{34000, true}, {34990, true}, {35000, false}, {36000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        setSectionTime(c.T);
        app().headingAlpha = 255;
        app().headingRamp = 255;
        reader.armed = true;
        frame();
        // The title's warm colour in the title's band of the window.
        if (c.shown) EXPECT_GT(reader.warmPixelsInHeadingBand(), 200u);
        else EXPECT_EQ(reader.litPixels(), 0u);
    }
}

TEST(Section0, TheFirstFiringOfASlotShowsNothingButCostsAPhrase) {
    struct Case {
        int slot;
        float T;
        int firstShown;  // the entry of group A's medium table shown first
    } cases[] = {{7, 14100, 1}, {0, 65100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        startRun();
        const std::vector<std::string>& table = app().mediumPhrases[0];
        const wordsFade& slot = *app().wordSlots[c.slot];
        setSectionTime(c.T);
        frame();
        app().voiceAmplitudes[c.slot] = 80;
        frame();
        EXPECT_EQ(slot.text, table[c.firstShown - 1]);
        EXPECT_EQ(slot.trigger, 0);
        EXPECT_EQ(app().slotState[c.slot], 0) << "back to idle at once: the start's end time is long past";
        EXPECT_EQ(app().slotEndTimes[c.slot], 0);
        frame();
        const float T = app().sectionTime;
        EXPECT_EQ(slot.text, table[c.firstShown]);
        EXPECT_EQ(slot.trigger, 1);
        EXPECT_GT(slot.alpha, 0);
        EXPECT_EQ(app().slotState[c.slot], 1);
        const float fadeTimes = slot.fadeInMs + slot.holdMs + slot.fadeOutMs + 800;
        if (c.slot == 7) {
            EXPECT_EQ(app().slotEndTimes[7], T + fadeTimes);
            EXPECT_EQ(slot.x, 0.25f * 1280);
            EXPECT_EQ(slot.y, 0.45f * 720);
            EXPECT_EQ(slot.size, 38);
            EXPECT_EQ(slot.wrapFraction, 0.55f);
        } else {
            EXPECT_GE(app().slotEndTimes[c.slot], T + fadeTimes + 1000);
            EXPECT_LE(app().slotEndTimes[c.slot], T + fadeTimes + 5000);
            EXPECT_EQ(slot.x, app().slotPositions[c.slot].x);
            EXPECT_EQ(slot.y, app().slotPositions[c.slot].y);
            EXPECT_GE(slot.size, 23);
            EXPECT_LE(slot.size, 28);
            const float x = slot.x;
            EXPECT_EQ(slot.wrapFraction, x > 0.6f * 1280 ? (1280 - x) / 1280 : 0.35f);
        }
        // Busy until its end time, then idle; a loud voice fires it again.
        app().voiceAmplitudes[c.slot] = 0;
        setSectionTime(app().slotEndTimes[c.slot] + 1);
        frames(2);
        EXPECT_EQ(app().slotState[c.slot], 0);
    }
}

TEST(Section0, SlotsFireOnlyInTheirWindowsFromTheirTables) {
    startRun();
    const auto& medium = app().mediumPhrases;
    const auto& shortTables = app().shortPhrases;
    struct Case {
        int slot;
        float T;
        bool fires;
        std::vector<const std::vector<std::string>*> from;
    } cases[] = {
        {0, 65000, false, {}},
        {0, 65001, true, {&medium[0]}},
        {0, 69999, true, {&medium[0]}},
        {0, 70000, true, {&medium[1]}},
        {0, 125000, true, {&medium[1]}},
        {0, 125001, true, {&app().shuffledShortCopies[1]}},
        {0, 144999, true, {&app().shuffledShortCopies[1]}},
        {0, 145000, false, {}},
        {6, 152000, false, {}},
        {6, 152001, true, {&app().shuffledShortCopies[1]}},
        {6, 204000, true, {&app().shuffledShortCopies[1]}},
        {7, 14000, false, {}},
        {7, 14001, true, {&medium[0]}},
        {7, 74999, true, {&medium[0]}},
        {7, 75000, true, {&shortTables[0], &shortTables[1]}},
        {7, 179999, true, {&shortTables[0], &shortTables[1]}},
        {7, 180000, false, {}},
    };
    EXPECT_EQ(app().shuffledShortCopies[1], shortTables[1]);
    const std::string marker = "-";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.T);
        wordsFade& slot = *app().wordSlots[c.slot];
        // Below the threshold nothing fires, in the window or not.
        expectSlotFiresOnlyPastThreshold(c.slot, c.T, marker, c.fires);
        if (!c.fires) continue;
        EXPECT_EQ(app().slotState[c.slot], 1);
        bool fromTable = false;
        for (const auto* table : c.from) fromTable = fromTable || contains(*table, slot.text);
        EXPECT_TRUE(fromTable) << slot.text;
    }
}

TEST(Section0, TheCloudSpreadsFrom172sAndCurve7EndsItsPathsAtVoice7sPitch) {
    startRun();
    fragCloud& cloud = *app().clouds[0];
    const float W = 1280, H = 720;
    const struct {
        float T;
        float xSpread, ySpread;  // -1: the cloud is not touched
    } cases[] = {
        {172000, -1, -1},
        {172001, W / 9, H / 9},
        {178500, (W / 9 + W) / 2, (H / 9 + H) / 2},
        {185000, W, H},
        {195000, W, H},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        cloud.xSpread = cloud.ySpread = -1;
        app().voiceAmplitudes[7] = 44;
        setSectionTime(c.T);
        frame();
        EXPECT_NEAR(cloud.xSpread, c.xSpread, 0.2);
        EXPECT_NEAR(cloud.ySpread, c.ySpread, 0.2);
        if (c.xSpread > 0) EXPECT_EQ(cloud.amplitude, 44);
    }

    // Curve 7's new paths end at the height of voice 7's pitch within the range.
    const struct {
        float pitch, yStart;
    } heights[] = {{55, H}, {91, 0}, {73, H / 2}, {40, H}, {100, 0}};
    setSectionTime(100000);
    for (const auto& h : heights) {
        SCOPED_TRACE(h.pitch);
        app().voicePitches[7] = h.pitch;
        frame();
        EXPECT_NEAR(app().curves[7]->yStart, h.yStart, 1e-3);
    }
}

TEST(Section0, TheEndFadeReaches256After384FramesAndCoversEverything) {
    startRun();
    for (int k = 0; k < 8; ++k) {
        app().voiceAmplitudes[k] = 85;
        app().voicePitches[k] = 60 + 3 * k;
    }
    setSectionTime(196000);
    frame();
    EXPECT_EQ(app().blackFadeAlpha, 0) << "not before T passes 196000";
    frames(384);
    EXPECT_EQ(app().blackFadeAlpha, 256);
    EXPECT_LT(app().sectionTime, 205000);
    reader.armed = true;
    frames(3);
    EXPECT_EQ(app().blackFadeAlpha, 256);
    EXPECT_EQ(reader.litPixels(), 0u);
    // The curves went dark on the way: brightness at or below 0.
    for (const auto& curve : app().curves) EXPECT_LE(curve->brightness, 0);
}

TEST(ScoreWindow, IdleIsBlackAndLoudVoicesDraw) {
    ensureIdle();
    reader.armed = true;
    frame();
    ASSERT_EQ(reader.pixels.size(), static_cast<size_t>(1280) * 720 * 4);
    EXPECT_EQ(reader.litPixels(), 0u);

    startRun();
    setSectionTime(100000);
    for (int i = 0; i < 120; ++i) {
        for (int k = 0; k < 8; ++k) {
            app().voiceAmplitudes[k] = 80;
            app().voicePitches[k] = 58 + 4 * k + 6 * std::sin(i / 20.0);
        }
        frame();
    }
    reader.armed = true;
    frame();
    EXPECT_GT(reader.litPixels(), 2000u);
}

TEST(ScoreWindow, SteadyFramesOfSection0DoNotAllocate) {
    // The count sees the section start's copies of the phrase tables...
    ensureIdle();
    app().keyPressed(' ');
    EXPECT_GT(allocationsDuring([] { frame(); }), 0);
    // ...and none once the section runs.
    for (float T : {100000.0f, 178000.0f}) {
        SCOPED_TRACE(T);
        // Warmed up, every slot has fired and the cloud has changed font.
        EXPECT_EQ(allocationsOfLoudFramesAt(T, 240), 0);
    }
}

// The whole of section 0 at four times the speed, with voices that swell and
// fade and pitches that wander; a few frames are kept as pictures.
TEST(Section0, AnAcceleratedRunThroughTheWholeSection) {
    startRun();
    const std::vector<std::string> startLines = app().takeSpyLines();
    std::vector<std::string> lines;
    const float keepAt[] = {9000, 40000, 100000, 150000, 180000, 199000};
    size_t kept = 0;
    int shownSlots = 0;
    int frame3x = 0;
    while (app().currentSection == 0) {
        wanderVoices();
        reader.armed = kept < std::size(keepAt) && app().sectionTime >= keepAt[kept];
        const bool keep = reader.armed;
        frame(1000.0 / 15);
        if (keep) savePng("section0-" + std::to_string(static_cast<int>(keepAt[kept++] / 1000)) + "s.png");
        for (int k = 0; k < 8; ++k) shownSlots += app().wordSlots[k]->alpha > 0;
        const std::vector<std::string> more = app().takeSpyLines();
        lines.insert(lines.end(), more.begin(), more.end());
        ASSERT_LT(++frame3x, 5000) << "section 0 did not end";
    }
    EXPECT_EQ(kept, std::size(keepAt));
    EXPECT_GT(shownSlots, 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(countLine(lines, "CURVESONOFF c" + std::to_string(i) + " 1"), 1) << i;
    EXPECT_EQ(lines.back(), "TO_PD section 1");
    EXPECT_GT(app().blackFadeAlpha, 0);
    for (size_t i = 0; i < std::size(keepAt); ++i)
        EXPECT_TRUE(fs::exists(fs::path(SCORE_FRAMES_DIR) /
                               ("section0-" + std::to_string(static_cast<int>(keepAt[i] / 1000)) + "s.png")));
}

}  // namespace
