// The control window's screen, mouse handlers and idle buttons on real
// frames, with the spy patch standing in for the real one: the values the
// screen derives, the messages each control sends, and what the performer
// sees in a few telling pixels.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "allocationCount.h"
#include "appHarness.h"
#include "documents.h"

namespace {

namespace fs = std::filesystem;

// One application serves all the tests in this file. The environment creates and deletes it, and
// the fixture's SetUp puts its state back before each test.
AppHarness* harness = nullptr;
// The temporary folder made for this run. It has to outlive the harness, which is built on it.
std::string dataFolder;

// The spy patch with the control font and the keyboard picture beside it, so
// that texts and the picture are drawn as in the program.
class HarnessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A writable array is needed because mkdtemp replaces the X characters in place. It
        // returns null on failure, and the throw then stops the run before any link is made.
        char pattern[] = "/tmp/velmoor-control-data-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        dataFolder = pattern;
        // A link's relative target would be looked up from the link's own folder, so the targets
        // need to be absolute paths.
        fs::create_directory_symlink(testPatchesFolder() + "/spy/pd", dataFolder + "/pd");
        for (const char* file : {"SourceSansPro-Regular.ttf", "keyboardmc.png"})
            fs::create_symlink(std::string(VELMOOR_BUILT_DATA) + "/" + file, dataFolder + "/" + file);
        // Comes after the links, so that the patch, font and picture are already in the folder
        // when the application is built on it.
        harness = new AppHarness(dataFolder);
    }
    void TearDown() override {
        delete harness;  // removes its program folder
        harness = nullptr;
        // With an error code remove_all reports failure without throwing, so a failed clean-up
        // does not fail the run. It removes the links themselves and leaves their targets alone.
        std::error_code ignored;
        fs::remove_all(dataFolder, ignored);
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);

// With the set-up's origins: P = 425, Y = -40, X = 60.
constexpr int pointerBandY = 575;  // inside P + 140 .. P + 170

// Filled by fakeOpener and emptied in the fixture's SetUp, so it holds just the documents opened
// since the last reset.
std::vector<std::string> openedDocuments;
// Takes the place of the real document opener, so that a press on INFO or score is recorded and no
// viewer starts.
int fakeOpener(const std::string& path) {
    openedDocuments.push_back(path);
    return 0;
}

// Reads the whole control window after the application has drawn its frame,
// before the swap.
struct FrameGrab {
    std::vector<unsigned char> pixels;
    int width = 0;
    // Works only as a draw listener of the control window, while that window is the current one.
    // The width is kept because at() needs it to find a row.
    void onDraw(ofEventArgs&) {
        width = ofGetWidth();
        ofReadPixelsRGBA(0, 0, width, ofGetHeight(), pixels);
    }
    // Four bytes per pixel, rows from the top: with a width of 10, pixel (2, 1) starts at byte (1
    // * 10 + 2) * 4 = 48. Alpha is dropped. There is no range check, so a frame must have been
    // grabbed and the point must lie inside the window.
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// Gives each test the same idle starting state on the shared application. Tests with tables also
// call SetUp themselves between rows, so it must stay safe to run repeatedly within one test.
class ControlScreen : public ::testing::Test {
protected:
    RecordingApp& app() { return *harness->app; }

    void SetUp() override {
        documentOpener = fakeOpener;
        openedDocuments.clear();
        RecordingApp& a = app();
        // The run flags are cleared before the frames below, and the levels and knobs are set
        // after them, so that a late reset cannot overwrite the values the tests start from.
        a.running = 0;
        a.liveRun = 0;
        a.soundfileMode = 0;
        harness->runFramesUntilReset();  // carries out any reset still due
        a.testTone = 0;
        a.faderResetArmed = 0;
        a.inputGain = a.fxGain = a.masterGain = 1.0f;
        a.instGain = 0.2f;
        // No accepted drag in these tests puts a knob at 0, so a knob still at 0 afterwards shows
        // that the drag was ignored.
        a.inputKnobY = a.fxKnobY = a.masterKnobY = a.instKnobY = 0;
        a.reverbDecay = 80;
        a.reverbWet = 0.8f;
        a.decayKnobY = a.wetKnobY = 0;
        a.triggerLevel = 30;
        // Marker and committed anchor must agree, because a grab is tested against the anchor and
        // not against the marker. Pitch 55 lands at 244.48 and pitch 91 at 492.76.
        a.lowMarkerX = a.committedLowX = ofMap(55, 21, 108, 10, 610, false);
        a.highMarkerX = a.committedHighX = ofMap(91, 21, 108, 10, 610, false);
        a.draggingLow = a.draggingHigh = 0;
        a.rangeWarningSteady = 0;
        a.voiceAmplitudes[7] = 0;
        a.inputMeter = 0;
        // Last, so that messages sent by the frames above do not turn up in a test's expected
        // list.
        a.takeSpyLines();
    }

    FrameGrab grabFrame() {
        FrameGrab grab;
        // Running after the application's own listener means that the finished picture is read,
        // not the cleared window.
        ofAddListener(harness->controlWindow->events().draw, &grab, &FrameGrab::onDraw, OF_EVENT_ORDER_AFTER_APP);
        harness->runFrames(1);
        // The listener points at a local variable, so it has to go before the function returns.
        ofRemoveListener(harness->controlWindow->events().draw, &grab, &FrameGrab::onDraw);
        return grab;
    }
};

TEST_F(ControlScreen, TheRangeComesFromThePointersEveryFrame) {
    // The pitch is 21 + (x - 10) * 87 / 600 with the fraction dropped. For x = 509 that is 21 +
    // 72.355, shown as 93. At 244.48 the result is just under 55, so it becomes 54, while the
    // unrounded position gives 55.
    const struct {
        float lowX, highX, lowPitch, highPitch;
    } cases[] = {
        // the set-up's pointers, 244.48 and 492.76 shown to two places
        {ofMap(55, 21, 108, 10, 610, false), ofMap(91, 21, 108, 10, 610, false), 55, 91},
        {244.48f, 492.76f, 54, 91},  // just left of the set-up's low pointer
        {10, 210, 21, 50},           // the far ends of the pointers' reach
        {509, 609, 93, 107},
        {400, 300, 77, 63},  // the low pointer right of the high one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lowX);
        app().lowMarkerX = c.lowX;
        app().highMarkerX = c.highX;
        harness->runFrames(1);
        // Crossed pointers are not swapped: with the low one at 400 and the high one at 300 the
        // range is 77 to 63.
        EXPECT_EQ(app().lowPitch, c.lowPitch);
        EXPECT_EQ(app().highPitch, c.highPitch);
    }
}

TEST_F(ControlScreen, ClocksShowMinutesAndPaddedSecondsOnlyWhileRunning) {
    // The clocks are in milliseconds and the seconds are cut, not rounded: 129999 is 2 minutes
    // 9.999 seconds and shows "2 : 09". Minutes run on past 60 without hours, a negative time
    // shows as zero, and so does any time while nothing is running.
    const struct {
        int running;
        float clock;
        const char* text;
    } cases[] = {
        {1, 187500, "3 : 07"},  {1, 902000, "15 : 02"}, {1, 129999, "2 : 09"}, {1, 130000, "2 : 10"},
        {1, 3665000, "61 : 05"}, {1, 0, "0 : 00"},      {1, -500, "0 : 00"},   {0, 187500, "0 : 00"},
        {1, 59999, "0 : 59"},
    };
    app().initialSent = 1;  // keeps the score from starting a section around the frame
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        app().running = c.running;
        app().pieceClock = c.clock;
        app().sectionTime = c.clock;
        harness->runFrames(1);
        EXPECT_EQ(app().pieceClockText, c.text);
        EXPECT_EQ(app().sectionClockText, c.text);
    }
    // The last row leaves a run going, which would affect the section texts checked further down.
    app().running = 0;
    app().initialSent = 0;
    app().pieceClock = 0;
    app().sectionTime = 0;

    // Still the value from the last row, 59999 ms: the minutes are whole, so it is 0 and not
    // 0.99998.
    EXPECT_FLOAT_EQ(app().clockMinutes, 0);
    // Sections count from 0 inside and from 1 on the screen, so -1, meaning none yet, shows as 0.
    const struct {
        int section;
        const char* text;
    } sections[] = {{-1, "section: 0"}, {0, "section: 1"}, {2, "section: 3"}};
    for (const auto& s : sections) {
        app().currentSection = s.section;
        harness->runFrames(1);
        EXPECT_EQ(app().sectionText, s.text);
    }
    app().currentSection = -1;
}

TEST_F(ControlScreen, ClockValuesKeepTheSecondsFraction) {
    app().initialSent = 1;
    app().running = 1;
    // 187500 ms is 3 whole minutes and 7.5 seconds. The fraction is cut only in the text, so the
    // numeric fields must still carry it.
    app().pieceClock = 187500;
    app().sectionTime = 61250;
    harness->runFrames(1);
    EXPECT_FLOAT_EQ(app().clockMinutes, 3);
    EXPECT_FLOAT_EQ(app().clockSeconds, 7.5f);
    EXPECT_FLOAT_EQ(app().sectionMinutes, 1);
    EXPECT_FLOAT_EQ(app().sectionSeconds, 1.25f);
    app().running = 0;
    app().initialSent = 0;
    app().pieceClock = 0;
    app().sectionTime = 0;
}

TEST_F(ControlScreen, ReverbValuesShowTruncatedToHundredths) {
    // Both values are cut to two decimals and trailing zeros are not written: 0.475 gives "0.47",
    // 0.999 gives "0.99" and 0.009 gives "0".
    const struct {
        float decay, wet;
        const char *decayText, *wetText;
    } cases[] = {{80, 0.8f, "80", "0.8"}, {33.337f, 0.475f, "33.33", "0.47"}, {100, 1, "100", "1"},
                 {0, 0, "0", "0"},        {0.009f, 0.999f, "0", "0.99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decayText);
        app().reverbDecay = c.decay;
        app().reverbWet = c.wet;
        harness->runFrames(1);
        EXPECT_EQ(app().decayText, c.decayText);
        EXPECT_EQ(app().wetText, c.wetText);
        EXPECT_EQ(app().wetText, ofToString(std::floor(c.wet * 100.0f) / 100.0f));  // the toolkit's own writing
    }
}

TEST_F(ControlScreen, EachFaderDragSetsItsKnobAndValueAndSendsIt) {
    // A gain is 1.43 * (510 - y) / 200, held within 0 to 1.43, so y = 370 gives 1.001. An input
    // gain under 0.1 becomes 0: y = 497 would give 0.093 and sends 0, while 496 gives 0.1001 and
    // is kept. The reverb strips run from 500 up to 380, so y = 440 is a decay of 50.
    const struct {
        const char* what;
        int x, y;
        std::vector<std::string> messages;
        // Pointers to members let one loop check a different knob and value in each row. The
        // ignored drags name the field that would most likely have moved.
        float ofApp::*knob;
        float knobY;
        float ofApp::*value;
        float expected;
    } cases[] = {
        {"input at unity", 120, 370, {"TO_PD_LEVS inputlev 1.001"}, &ofApp::inputKnobY, 370, &ofApp::inputGain, 1.001f},
        {"input in the top margin", 111, 306, {"TO_PD_LEVS inputlev 1.43"}, &ofApp::inputKnobY, 306, &ofApp::inputGain,
         1.43f},
        {"input low: silence", 134, 497, {"TO_PD_LEVS inputlev 0"}, &ofApp::inputKnobY, 497, &ofApp::inputGain, 0},
        {"input at 0.1", 134, 496, {"TO_PD_LEVS inputlev 0.1001"}, &ofApp::inputKnobY, 496, &ofApp::inputGain,
         0.1001f},
        {"effects", 171, 410, {"TO_PD_LEVS fxlev 0.715"}, &ofApp::fxKnobY, 410, &ofApp::fxGain, 0.715f},
        {"instrument", 254, 511, {"TO_PD_LEVS ampinstlev 0"}, &ofApp::instKnobY, 511, &ofApp::instGain, 0},
        {"master", 321, 310, {"TO_PD_LEVS masterlev 1.43"}, &ofApp::masterKnobY, 310, &ofApp::masterGain, 1.43f},
        {"decay", 401, 440, {"TO_PD_LEVS rvblev 50"}, &ofApp::decayKnobY, 440, &ofApp::reverbDecay, 50},
        {"wet", 449, 410, {"TO_PD_LEVS rvbwetlev 0.75"}, &ofApp::wetKnobY, 410, &ofApp::reverbWet, 0.75f},
        {"between input and effects", 135, 370, {}, &ofApp::inputKnobY, 0, &ofApp::inputGain, 1},
        {"below the strips", 120, 512, {}, &ofApp::inputKnobY, 0, &ofApp::inputGain, 1},
        {"reverb row top", 401, 380, {}, &ofApp::decayKnobY, 0, &ofApp::reverbDecay, 80},
        {"third reverb column", 470, 440, {}, &ofApp::decayKnobY, 0, &ofApp::reverbDecay, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts levels, knobs and recorded messages back, since each row assumes the starting state
        // and not the result of the row before.
        SetUp();
        app().mouseDragged(c.x, c.y, 0);
        EXPECT_EQ(app().takeSpyLines(), c.messages);
        // The knob stays where the mouse put it even when the value is limited or silenced, as
        // with 306 and 497.
        EXPECT_FLOAT_EQ(app().*c.knob, c.knobY);
        EXPECT_NEAR(app().*c.value, c.expected, 1e-4);
    }
}

TEST_F(ControlScreen, TheTriggerSliderFollowsItsColumnAndFeedsTheScore) {
    // The level is (510 - y) / 2 held within 0 to 100: 410 gives 50 and 306 would give 102, so it
    // stops at 100. The last two rows lie just outside the column and keep the 30 from SetUp.
    const struct {
        int x, y;
        float level;
    } cases[] = {{81, 410, 50}, {110, 306, 100}, {100, 511, 0}, {80, 410, 30}, {100, 513, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SetUp();
        app().mouseDragged(c.x, c.y, 0);
        EXPECT_FLOAT_EQ(app().triggerLevel, c.level);
        EXPECT_TRUE(app().takeSpyLines().empty());
        // Impossible values, so that the checks below pass only if the frame really writes both
        // fields. The maximum stays at 90 whatever the level.
        app().scoreThreshold = -1;
        app().scoreAmplitudeMax = -1;
        harness->runFrames(1);
        EXPECT_FLOAT_EQ(app().scoreThreshold, c.level);
        EXPECT_FLOAT_EQ(app().scoreAmplitudeMax, 90);
    }
    // One event over both columns moves the slider and the input fader.
    SetUp();
    // At x = 112 the trigger column and the input strip overlap, so both handlers take the same
    // event: (510 - 370) / 2 = 70 for the slider and a gain of 1.001 for the fader.
    app().mouseDragged(112, 370, 0);
    EXPECT_FLOAT_EQ(app().triggerLevel, 70);
    EXPECT_EQ(app().takeSpyLines(), std::vector<std::string>{"TO_PD_LEVS inputlev 1.001"});
}

TEST_F(ControlScreen, PointersAreGrabbedAtTheirAnchorsAndMoveOnlyInTheirBand) {
    RecordingApp& a = app();
    const float lowStart = a.lowMarkerX, highStart = a.highMarkerX;

    // A grab far from the band turns the warning steady but moves nothing.
    a.mouseDragged(250, 300, 0);
    // 250 is within 10 of the low anchor at 244.48, and the grab looks at x alone. Moving the
    // pointer also needs y inside the band, which 300 is not.
    EXPECT_EQ(a.draggingLow, 1.0f);
    EXPECT_EQ(a.rangeWarningSteady, 1);
    EXPECT_EQ(a.lowMarkerX, lowStart);

    // Once grabbed the pointer follows x in the band, even away from its anchor.
    a.mouseDragged(300, pointerBandY, 0);
    EXPECT_EQ(a.lowMarkerX, 300);
    a.mouseDragged(320, 500, 0);  // outside the band
    EXPECT_EQ(a.lowMarkerX, 300);
    a.mouseDragged(520, pointerBandY, 0);  // past its reach: stays at the last accepted place
    EXPECT_EQ(a.lowMarkerX, 300);
    EXPECT_EQ(a.draggingHigh, 0.0f);
    EXPECT_EQ(a.highMarkerX, highStart);

    // The release commits both anchors; the old anchor no longer grabs.
    a.mouseReleased(0, 0, 0);
    // Anchors change only on release. During the drag they stay behind, which is why the pointer
    // could be moved far from its anchor without being let go.
    EXPECT_EQ(a.committedLowX, 300);
    EXPECT_EQ(a.committedHighX, highStart);
    EXPECT_EQ(a.draggingLow, 0.0f);
    // The old place is now about 56 pixels from the committed anchor at 300, too far for a grab.
    a.mouseDragged(static_cast<int>(lowStart), pointerBandY, 0);
    EXPECT_EQ(a.lowMarkerX, 300);
    a.mouseReleased(0, 0, 0);
}

TEST_F(ControlScreen, DraggingTheLowPointerOverTheHighAnchorTakesBothAlong) {
    RecordingApp& a = app();
    a.mouseDragged(245, pointerBandY, 0);
    EXPECT_EQ(a.lowMarkerX, 245);
    // This event grabs the high pointer as well. The low one moves to 495 first, and the high one,
    // no longer right of it, is placed 15 further on at 510. The next event at 505 gives 520 in
    // the same way.
    a.mouseDragged(495, pointerBandY, 0);  // within 10 of the high anchor at 492.76
    EXPECT_EQ(a.draggingHigh, 1.0f);
    EXPECT_EQ(a.lowMarkerX, 495);
    EXPECT_EQ(a.highMarkerX, 510);
    a.mouseDragged(505, pointerBandY, 0);
    EXPECT_EQ(a.lowMarkerX, 505);
    EXPECT_EQ(a.highMarkerX, 520);
    a.mouseReleased(0, 0, 0);
    EXPECT_EQ(a.committedHighX, 520);
    EXPECT_TRUE(a.takeSpyLines().empty());  // the range goes to the patch only at a start
}

TEST_F(ControlScreen, TheHighPointerKeepsItsReachAndStaysAboveTheLowOne) {
    RecordingApp& a = app();
    const float lowStart = a.lowMarkerX;
    // The steps build on each other within one drag, so their order matters: a rejected x expects
    // the position left by the step before.
    const struct {
        int x;
        float high;
    } steps[] = {
        {493, 493},              // grabbed at its anchor 492.76
        {609, 609},              // the right end of its reach
        {610, 609},              // past it: stays
        {300, 300},
        {205, 300},              // left of its reach: stays
        {230, lowStart + 15},    // at or left of the low pointer: put 15 right of it
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        a.mouseDragged(step.x, pointerBandY, 0);
        EXPECT_FLOAT_EQ(a.highMarkerX, step.high);
        EXPECT_EQ(a.lowMarkerX, lowStart);
    }
    a.mouseReleased(0, 0, 0);

    // The low pointer jumps past the high anchor without coming within 10 of it.
    SetUp();
    a.mouseDragged(245, pointerBandY, 0);
    // 480 is 12.76 left of the high anchor and 505 is 12.24 right of it. Neither event is close
    // enough to grab the high pointer, so the low one passes it alone.
    a.mouseDragged(480, pointerBandY, 0);
    a.mouseDragged(505, pointerBandY, 0);
    EXPECT_EQ(a.lowMarkerX, 505);
    EXPECT_EQ(a.draggingHigh, 0.0f);
    EXPECT_GT(a.lowMarkerX, a.highMarkerX);  // the order comes back only when the high pointer is dragged
    a.mouseReleased(0, 0, 0);
}

TEST_F(ControlScreen, HoverMarksTheControlsRegions) {
    // Many rows sit one pixel inside or outside an edge, such as 734 and 735 for the soundfile
    // button, so shifting a region by a pixel shows up here. Some regions deliberately tested here
    // reach beyond the box that is drawn.
    const struct {
        const char* what;
        int x, y, hover;
    } cases[] = {
        {"start button", 10, 221, 1},          {"beside the start button", 85, 245, 0},
        {"soundfile button", 734, 594, 1},     {"right of the soundfile button", 735, 594, 0},
        {"score button, below its box", 670, 689, 1}, {"trigger column", 50, 400, 1},
        {"low pointer's left reach", 225, 580, 1}, {"right of the low pointer", 255, 580, 0},
        {"high pointer's right reach", 512, 580, 1}, {"gain fader", 344, 306, 1},
        {"between the strips", 160, 400, 0},   {"keyboard's top strip", 309, 629, 1},
        {"third reverb column", 479, 450, 1},  {"test tone, above its box", 671, 404, 1},
        {"test tone's edge", 670, 420, 0},     {"reset faders", 691, 470, 1},
        {"INFO", 671, 519, 1},                 {"INFO's right part", 692, 510, 0},
        {"the clock box", 300, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset to the opposite of what is expected, so a handler that leaves the flag untouched
        // fails in both directions.
        app().hover = 1 - c.hover;
        app().mouseMoved(c.x, c.y);
        EXPECT_EQ(app().hover, c.hover);
    }
}

TEST_F(ControlScreen, IdleButtonsActOnTheirHitAreasOnly) {
    // The order is part of the check, because the whole list is compared with what the patch
    // received.
    const std::vector<std::string> resetLevels = {
        "TO_PD_LEVS inputlev 1",  "TO_PD_LEVS fxlev 1",     "TO_PD_LEVS ampinstlev 0.2", "TO_PD_LEVS masterlev 1",
        "TO_PD_LEVS rvblev 80",   "TO_PD_LEVS rvbwetlev 0.8", "TO_PD_LEVS rvbdrylev 0.9"};
    // The areas that react are not the drawn boxes: the test tone takes a press outside its box at
    // (661, 401) but ignores one inside it at (695, 420). The last four rows repeat presses that
    // work when idle and expect nothing during a run.
    const struct {
        const char* what;
        int running, armed, x, y;
        std::vector<std::string> messages;
        float testTone;
        // The reset button works through a latch: a press with it clear sends the levels and sets
        // it, and a press with it set only clears it.
        int armedAfter;
        std::vector<std::string> opened;
    } cases[] = {
        {"test tone, left of and above its box", 0, 0, 661, 401,
         {"TO_PD_LEVS inputlev 1", "TO_PD_LEVS testtoggle 1"}, 1, 0, {}},
        {"test tone, right third of its box", 0, 0, 695, 420, {}, 0, 0, {}},
        {"test tone, lower third of its box", 0, 0, 680, 440, {}, 0, 0, {}},
        {"reset faders, latch clear", 0, 0, 671, 461, resetLevels, 0, 1, {}},
        {"reset faders, latch set", 0, 1, 691, 479, {}, 0, 0, {}},
        {"reset faders, right part of its box", 0, 0, 693, 470, {}, 0, 0, {}},
        {"INFO", 0, 0, 671, 491, {}, 0, 0, {"../Resources/data/info.pdf"}},
        {"INFO, right part of its box", 0, 0, 695, 505, {}, 0, 0, {}},
        {"score", 0, 0, 670, 621, {}, 0, 0, {"../Resources/data/score.pdf"}},
        {"score, 40 pixels below its box", 0, 0, 739, 689, {}, 0, 0, {"../Resources/data/score.pdf"}},
        {"score, right edge", 0, 0, 740, 650, {}, 0, 0, {}},
        {"test tone in a run", 1, 0, 661, 401, {}, 0, 0, {}},
        {"reset faders in a run", 1, 0, 671, 461, {}, 0, 0, {}},
        {"INFO in a run", 1, 0, 671, 491, {}, 0, 0, {}},
        {"score in a run", 1, 0, 670, 621, {}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Also empties the list of opened documents, so each row sees only its own press.
        SetUp();
        app().running = c.running;
        app().liveRun = static_cast<float>(c.running);
        app().faderResetArmed = c.armed;
        app().mousePressed(c.x, c.y, 0);
        EXPECT_EQ(app().takeSpyLines(), c.messages);
        EXPECT_EQ(app().testTone, c.testTone);
        EXPECT_EQ(app().faderResetArmed, c.armedAfter);
        EXPECT_EQ(openedDocuments, c.opened);
        // Guarded because back() on an empty list is undefined, and rows that open nothing make no
        // claim about the path.
        if (!c.opened.empty()) EXPECT_EQ(app().pdfPath, c.opened.back());
    }
    SetUp();
}

TEST_F(ControlScreen, TheTestToneLeavesTheInputGainAndResetsTheKnobs) {
    RecordingApp& a = app();
    // At y = 500 the gain would be 1.43 * 10 / 200 = 0.0715, under the 0.1 limit, so it is stored
    // and sent as 0.
    a.mouseDragged(120, 500, 0);  // a low drag sends 0 for the input gain
    EXPECT_EQ(a.inputGain, 0);
    a.fxGain = 0.5f;
    a.mousePressed(661, 401, 0);
    EXPECT_EQ(a.inputGain, 0);
    EXPECT_FLOAT_EQ(a.inputKnobY, 510);  // the knob drops to the gain 0, not to the level sent
    // The effects gain was set directly, without a message, so its knob can only have moved
    // because the press places the knobs from the stored gains: 510 - 0.5 / 1.43 * 200 = 440.07.
    EXPECT_NEAR(a.fxKnobY, ofMap(0.5f, 0, 1.43f, 510, 310), 1e-4);
    a.mousePressed(661, 401, 0);
    EXPECT_EQ(a.testTone, 0);
    // The first line comes from the drag. Each press then sends an input level of 1 before the
    // toggle, also when the tone is switched off, although the stored gain is still 0.
    const std::vector<std::string> expected = {"TO_PD_LEVS inputlev 0", "TO_PD_LEVS inputlev 1",
                                               "TO_PD_LEVS testtoggle 1", "TO_PD_LEVS inputlev 1",
                                               "TO_PD_LEVS testtoggle 0"};
    EXPECT_EQ(a.takeSpyLines(), expected);
}

TEST_F(ControlScreen, ResettingTheFadersPutsTheDefaultsAndKnobsBack) {
    RecordingApp& a = app();
    // Moves the master away from its default, to 1.43 * 60 / 200 = 0.429, so that the checks after
    // the press cannot pass by chance.
    a.mouseDragged(321, 450, 0);
    a.mouseDragged(431, 480, 0);
    a.mousePressed(671, 461, 0);
    EXPECT_EQ(a.masterGain, 1.0f);
    EXPECT_EQ(a.reverbWet, 0.8f);
    EXPECT_NEAR(a.masterKnobY, 370.14f, 0.01);
    EXPECT_NEAR(a.instKnobY, 482.03f, 0.01);
    EXPECT_FLOAT_EQ(a.decayKnobY, 404);
    EXPECT_FLOAT_EQ(a.wetKnobY, 404);
    // Every second click acts.
    a.takeSpyLines();
    // The first press left the latch set, so this one only clears it and the third sends all seven
    // levels again.
    a.mousePressed(671, 461, 0);
    EXPECT_TRUE(a.takeSpyLines().empty());
    a.mousePressed(671, 461, 0);
    EXPECT_EQ(a.takeSpyLines().size(), 7u);
}

TEST_F(ControlScreen, PixelsShowTheBackgroundButtonsAndMeters) {
    FrameGrab idle = grabFrame();
    EXPECT_EQ(idle.at(500, 200), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(idle.at(845, 695), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(idle.at(673, 493), (std::array<int, 3>{30, 178, 227}));  // INFO box, beside its "?" 
    EXPECT_EQ(idle.at(80, 265), (std::array<int, 3>{0, 255, 0}));      // start button, idle
    EXPECT_EQ(idle.at(90, 445), (std::array<int, 3>{0, 255, 0}));      // trigger pointer at 30

    app().running = 1;
    app().liveRun = 1;
    // Keeps the score from starting a section while the frame for the running state is drawn.
    app().initialSent = 1;
    app().voiceAmplitudes[7] = 50;
    FrameGrab running = grabFrame();
    EXPECT_EQ(running.at(80, 265), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(running.at(90, 445), (std::array<int, 3>{100, 100, 100}));
    // Blending gives 190 * 100 / 255 + 255 * 155 / 255, about 229.5. The tolerance of 2 leaves
    // room for rounding in the graphics driver.
    const auto greyed = running.at(673, 493);  // (190, 190, 190, 100) over white
    for (int c : greyed) EXPECT_NEAR(c, 230, 2);
    app().running = 0;
    app().liveRun = 0;
    app().initialSent = 0;

    // The range bar joins the pointers in either order.
    const struct {
        float lowX, highX;
    } bars[] = {{300, 400}, {400, 300}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.lowX);
        app().lowMarkerX = b.lowX;
        app().highMarkerX = b.highX;
        FrameGrab frame = grabFrame();
        // x = 350 lies between the pointers in both rows, so the bar must cover it whichever
        // pointer is on the left. The pixel six rows lower bounds the bar's height.
        EXPECT_EQ(frame.at(350, 584), (std::array<int, 3>{100, 100, 100}));
        EXPECT_EQ(frame.at(350, 590), (std::array<int, 3>{255, 255, 255}));
    }
    // Moving the markers directly left the anchors alone, so they still hold the starting places.
    app().lowMarkerX = app().committedLowX;
    app().highMarkerX = app().committedHighX;

    // The range warning blinks with the score's frames until it is made steady.
    const struct {
        // The warning is shown for the first 30 of every 60 counts: 125 is 5 into its cycle and
        // shown, while 45 would be hidden but for the steady flag.
        int counter, steady;
        bool shown;
    } warnings[] = {{0, 0, true}, {29, 0, true}, {30, 0, false}, {59, 0, false}, {125, 0, true}, {45, 1, true}};
    for (const auto& w : warnings) {
        SCOPED_TRACE(testing::Message() << w.counter << " steady " << w.steady);
        app().scoreFrameCounter = w.counter;
        app().rangeWarningSteady = w.steady;
        FrameGrab frame = grabFrame();
        // Counting reddish pixels over an area avoids depending on the exact shape of the letters
        // or on how their edges are smoothed. One such pixel is enough to call the warning shown.
        int red = 0;
        for (int y = 560; y < 580; ++y)
            for (int x = 300; x < 420; ++x) {
                const auto c = frame.at(x, y);
                red += c[0] > 200 && c[1] < 120 && c[2] < 120;
            }
        EXPECT_EQ(red > 0, w.shown) << red;
    }
    app().rangeWarningSteady = 0;

    // The input meter's zones show from the bottom over map(level, 0, 112, 0, 200) pixels.
    const struct {
        // The lit height is the level, limited to 112, times 200 / 112. Level 56 lights 100
        // pixels, from row 410 down to the bottom at 510, and 300 lights no more than 112 does.
        float level;
        int firstLitRow;
    } meters[] = {{0, 510}, {56, 410}, {112, 310}, {300, 310}};
    for (const auto& m : meters) {
        SCOPED_TRACE(m.level);
        app().inputMeter = m.level;
        FrameGrab frame = grabFrame();
        // Walks down from the top of the meter past the unlit grey. The loop's limit of 510 ends
        // the walk when nothing is lit.
        int row = 310;
        while (row < 510 && frame.at(146, row) == (std::array<int, 3>{50, 50, 50})) ++row;
        EXPECT_EQ(row, m.firstLitRow);
    }
    app().inputMeter = 0;
}

// What the control window shows after a frame of the loop: the window's back
// buffer as the frame cache left it, rows top-down.
std::vector<unsigned char> presentedPixels() {
    // The reads below use whichever context is current, and after a frame of the loop that need
    // not be the control window's.
    harness->controlWindow->makeCurrent();
    const int w = ofGetWidth(), h = ofGetHeight();
    std::vector<unsigned char> bottomUp(static_cast<size_t>(w) * h * 4), pixels(bottomUp.size());
    // Framebuffer 0 is the window's own, so this reads what is presented and not an off-screen
    // picture.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(w) * 4;
    // OpenGL delivers the bottom row first. Row h - 1 - y is copied to y, which gives the same
    // layout as FrameGrab and lets the two be compared byte for byte.
    for (int y = 0; y < h; ++y) std::copy_n(&bottomUp[(h - 1 - y) * row], row, &pixels[y * row]);
    return pixels;
}

// A running count: a caller compares it before and after a frame to learn whether the picture was
// drawn anew.
long controlRedraws() {
    harness->controlWindow->makeCurrent();
    return ofGLRenderer::current()->getFrameCacheRedraws();
}

size_t differingColours(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // Buffers of different sizes cannot be compared pixel by pixel, so the sum is returned as a
    // value that is certainly not 0.
    if (a.size() != b.size()) return a.size() + b.size();
    size_t differing = 0;
    // Counts a pixel once however many of its channels differ, and leaves alpha out because it is
    // not a visible colour.
    for (size_t i = 0; i < a.size(); i += 4) differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing;
}

// One frame of the loop, then the same state drawn again in full: the window
// must show what the full redraw draws, whether the frame was drawn anew
// (`redrawn`) or shown from the cache.
void expectShownAsFullRedraw(RecordingApp& a, bool redrawn) {
    // Read before the frame, because the full redraw further down may raise the count as well.
    const long before = controlRedraws();
    harness->runFrames(1);
    const std::vector<unsigned char> shown = presentedPixels();
    // Checks the cache's decision apart from its picture: a needless redraw fails here although
    // the pixels would match.
    EXPECT_EQ(controlRedraws() > before, redrawn);
    // The score's draw counted one frame after the control window drew.
    const int counterSeen = a.scoreFrameCounter - 1;
    // The full redraw must see the same count as the frame under test. Otherwise a frame drawn at
    // 29 would be compared with one drawn at 30, where the blinking warning is hidden.
    a.scoreFrameCounter = counterSeen;
    FrameGrab full;  // reading the frame draws all of it into the cache
    ofAddListener(harness->controlWindow->events().draw, &full, &FrameGrab::onDraw, OF_EVENT_ORDER_AFTER_APP);
    // Drives the control window alone, so that the score does not draw and count a second frame.
    harness->controlWindow->update();
    harness->controlWindow->draw();
    ofRemoveListener(harness->controlWindow->events().draw, &full, &FrameGrab::onDraw, OF_EVENT_ORDER_AFTER_APP);
    // Puts the count where the ordinary frame left it, so that successive calls move on by exactly
    // one.
    a.scoreFrameCounter = counterSeen + 1;
    EXPECT_EQ(differingColours(shown, full.pixels), 0u);
}

TEST_F(ControlScreen, FramesShownFromTheCacheMatchAFullRedraw) {
    RecordingApp& a = app();
    a.rangeWarningSteady = 1;
    // Lets the cache take up the state set by SetUp and the steady warning, so that the first
    // check below can expect no redraw.
    harness->runFrames(2);
    {
        SCOPED_TRACE("idle");
        expectShownAsFullRedraw(a, false);
        expectShownAsFullRedraw(a, false);
    }
    {
        SCOPED_TRACE("in a run");
        // The score's handlers keep the clocks where they are put and start no section.
        ofSetTimeModeManual(true);
        // With the clock held at 100000 ms, a run start of 100000 - 61500 = 38500 makes the
        // elapsed time come out at 61500 in every frame.
        ofSetElapsedTimeMillis(100000);
        // Equal values mean that no change of section is waiting.
        a.requestedSection = a.currentSection = -1;
        a.running = 1;
        a.liveRun = 1;
        a.initialSent = 1;
        a.pieceClock = 61500;
        a.runStart = 100000 - a.pieceClock;
        a.sectionTime = 1500;
        a.inputMeter = 40;
        expectShownAsFullRedraw(a, true);
        // Nothing visible changed since the last frame, so being in a run must not by itself force
        // a redraw.
        expectShownAsFullRedraw(a, false);
        a.pieceClock = 62500;  // the clocks' seconds move on
        a.runStart = 100000 - a.pieceClock;
        a.sectionTime = 2500;
        expectShownAsFullRedraw(a, true);
        // Only the meter moves here, while the clock texts stay the same, so this shows that the
        // meter alone is enough to redraw.
        a.inputMeter = 60;
        expectShownAsFullRedraw(a, true);
        expectShownAsFullRedraw(a, false);
        a.running = 0;
        a.liveRun = 0;
        a.initialSent = 0;
        a.inputMeter = 0;
        a.pieceClock = 0;
        a.sectionTime = 0;
        expectShownAsFullRedraw(a, true);
        // Later tests need real time again, because the mode outlives this test.
        ofSetTimeModeManual(false);
    }
    {
        SCOPED_TRACE("dragging the low pointer");
        // Grabs the pointer at its own place first. A drag starting at 300 would be too far from
        // the anchor to take hold of it.
        a.mouseDragged(static_cast<int>(a.lowMarkerX), pointerBandY, 0);
        a.mouseDragged(300, pointerBandY, 0);
        expectShownAsFullRedraw(a, true);
        expectShownAsFullRedraw(a, false);
        a.mouseDragged(340, pointerBandY, 0);
        expectShownAsFullRedraw(a, true);
        a.mouseReleased(340, pointerBandY, 0);
        // The release commits the anchors and ends the drag but changes nothing on the screen, so
        // the cached picture still holds.
        expectShownAsFullRedraw(a, false);
    }
    {
        SCOPED_TRACE("the warning blinking");
        a.rangeWarningSteady = 0;
        // The three calls draw with counts 28, 29 and 30, and only the last crosses the border at
        // which the warning disappears.
        a.scoreFrameCounter = 28;
        expectShownAsFullRedraw(a, false);  // shown, as while steady
        expectShownAsFullRedraw(a, false);  // 29: still shown
        expectShownAsFullRedraw(a, true);   // 30: hidden
        expectShownAsFullRedraw(a, false);
        // The cached picture has the warning hidden, which still fits 59. The next count, 60,
        // begins a new cycle and shows it again.
        a.scoreFrameCounter = 59;
        expectShownAsFullRedraw(a, false);
        expectShownAsFullRedraw(a, true);  // 60: shown again
    }
    // Puts the pointer and its anchor back from 340, where the drag left them.
    a.lowMarkerX = a.committedLowX = ofMap(55, 21, 108, 10, 610, false);
}

// Adds up the main thread's allocations while the control window's draw runs.
struct DrawBracket {
    // Sums over several frames until the test sets it to 0, so a single allocating frame among
    // them is enough to be seen.
    long drawAllocations = 0;
    long atBegin = 0;
    // Begin and end must be registered around the application's draw handler. Work outside that
    // span, such as the update or the score's window, is not counted.
    void begin(ofEventArgs&) { atBegin = threadAllocations(); }
    void end(ofEventArgs&) { drawAllocations += threadAllocations() - atBegin; }
};

TEST_F(ControlScreen, SteadyFramesDrawWithoutAllocating) {
    DrawBracket bracket;
    ofCoreEvents& events = harness->controlWindow->events();
    ofAddListener(events.draw, &bracket, &DrawBracket::begin, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(events.draw, &bracket, &DrawBracket::end, OF_EVENT_ORDER_AFTER_APP);
    // Checks both states, since the idle and the running screen draw different things.
    for (int running : {0, 1}) {
        SCOPED_TRACE(running);
        app().running = running;
        app().liveRun = static_cast<float>(running);
        app().initialSent = 1;
        app().testTone = 1;
        app().inputMeter = 40;
        harness->runFrames(3);  // the texts' buffers reach their sizes
        // Discards what the warm-up frames allocated, leaving only the steady frames to be judged.
        bracket.drawAllocations = 0;
        for (int frame = 0; frame < 5; ++frame) {
            // In a run both clock texts change in every one of the five frames, so they cannot all
            // be shown from the cache. The section time goes from 9 to 13 seconds and so passes
            // from a padded to a two-digit number.
            app().pieceClock = 61000.0f + 1000 * frame;
            app().sectionTime = 9000.0f + 1000 * frame;
            harness->runFrames(1);
        }
        EXPECT_EQ(bracket.drawAllocations, 0);
    }
    ofRemoveListener(events.draw, &bracket, &DrawBracket::begin);
    ofRemoveListener(events.draw, &bracket, &DrawBracket::end);
    // The loop ends with the running state set, so the run flags and clocks are cleared again.
    app().running = 0;
    app().liveRun = 0;
    app().initialSent = 0;
    app().pieceClock = 0;
    app().sectionTime = 0;
}

}  // namespace
