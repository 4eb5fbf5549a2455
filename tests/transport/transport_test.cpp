// The transport driven through the real key and mouse handlers, with the spy
// patch standing in for the real one: each case checks the lists the patch
// received, in order, and the flags left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "appHarness.h"

namespace {

// Made once by the environment below and shared by every test, so state left by one test is still
// there for the next. The fixture's SetUp puts back what the cases depend on.
AppHarness* harness = nullptr;

class HarnessEnvironment : public ::testing::Environment {
public:
    // googletest calls this once, after main has begun and before the first test, so the app is
    // not built during static initialization.
    void SetUp() override { harness = new AppHarness(testPatchesFolder() + "/spy"); }
};

// Registration happens while statics are initialized, ahead of the test run. googletest takes
// ownership of the environment object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);

// Where the two transport buttons are hit (window pixels).
constexpr int startStopX = 40, startStopY = 245;
constexpr int soundfileX = 700, soundfileY = 575;
constexpr int key1 = '1', key2 = '2', key3 = '3';

// Expected or preset state in the order running, liveRun, soundfileMode, recordArmed. The floats
// only ever hold 0 or 1 here, so exact comparison works.
struct Flags {
    int running;
    float liveRun, soundfileMode, recordArmed;
};

// One user action. The handler that gets it is chosen by kind, and the fields the other kind uses
// stay 0.
struct Input {
    enum Kind { Key, Press } kind;
    int key = 0, x = 0, y = 0;
};
Input keyInput(int key) { return {Input::Key, key}; }
Input press(int x, int y) { return {Input::Press, 0, x, y}; }

// The cases show what recordArmed does: at 0 the next idle key is the first one and 'r' records,
// at 1 that chance is used up, by whatever key came first. idleAfterS differs from idleArmed in
// liveRun, which an 's' stop leaves at 1.
const Flags idle{0, 0, 0, 0}, idleArmed{0, 0, 0, 1}, idleAfterS{0, 1, 0, 1}, live{1, 1, 0, 1},
    soundfile{1, 0, 1, 1};

// googletest runs SetUp once per test. The table tests also call it themselves, so that each row
// starts from the same state.
class Transport : public ::testing::Test {
protected:
    RecordingApp& app() { return *harness->app; }

    void SetUp() override {
        harness->runFrames(1);  // carries out any reset a previous test left due
        // Set after the frame above, since a reset carried out there writes these fields too.
        setFlags(idle);
        // Drops a reset that is still waiting for its audio, which one frame does not carry out.
        app().resetRequested = 0;
        // 0.5 differs from the 0.2 and 1 that the button paths set, as the tone's 1 differs from
        // their 0, so a path that writes either value shows.
        app().instGain = 0.5f;
        app().testTone = 1.0f;
        app().jumpFlag = 0;
        // Last, so that lines sent by the frame above are thrown away and a case reads only its
        // own.
        app().takeSpyLines();
    }

    // Writes the fields directly, without the handlers, so presetting a state sends nothing to the
    // patch.
    void setFlags(const Flags& f) {
        app().running = f.running;
        app().liveRun = f.liveRun;
        app().soundfileMode = f.soundfileMode;
        app().recordArmed = f.recordArmed;
    }

    void apply(const Input& input) {
        if (input.kind == Input::Key) app().keyPressed(input.key);
        else app().mousePressed(input.x, input.y, 0);
    }

    void expectFlags(const Flags& f) {
        EXPECT_EQ(app().running, f.running);
        EXPECT_EQ(app().liveRun, f.liveRun);
        EXPECT_EQ(app().soundfileMode, f.soundfileMode);
        EXPECT_EQ(app().recordArmed, f.recordArmed);
    }
};

// The two pitch range lines close every start, so the table lists only what comes before them.
std::vector<std::string> startLines(const std::vector<std::string>& before) {
    std::vector<std::string> lines = before;
    lines.push_back("TO_PD_RANGES lopitch 55");
    lines.push_back("TO_PD_RANGES hipitch 91");
    return lines;
}

// One row of the table: the state before, one input, then everything it should send and leave
// behind. An empty messages list means the input must send nothing.
struct PathCase {
    const char* path;
    Flags before;
    Input input;
    std::vector<std::string> messages;
    Flags after;
    int resetDue;
    float instGain;  // 0.5 where the path leaves the fader alone
    float testTone;  // 1 where the path leaves the tone alone
};

// Covers each start and stop, then the inputs that must be ignored in a given state. For example
// 'r' from idle sends the record line and sets recordArmed to 1, while the same key from idleArmed
// sends nothing.
TEST_F(Transport, EveryPathSendsItsMessagesInOrder) {
    const std::vector<PathCase> cases = {
        // A start from space runs before the idle branch: the key is not counted.
        {"space start", idle, keyInput(' '),
         startLines({"TO_PD start 1", "TO_PD width 1280"}), {1, 1, 0, 0}, 0, 0.5f, 1},
        {"digit start", idle, keyInput(key2),
         startLines({"TO_PD playval 0", "TO_PD start 1", "TO_PD width 1280"}), live, 0, 0.5f, 1},
        {"button start", idle, press(startStopX, startStopY),
         startLines({"TO_PD_LEVS testtoggle 0", "TO_PD start 1", "TO_PD playval 0", "TO_PD width 1280"}),
         {1, 1, 0, 0}, 0, 0.5f, 0},
        {"soundfile start", idle, press(soundfileX, soundfileY),
         startLines({"TO_PD_LEVS ampinstlev 1", "TO_PD_LEVS testtoggle 0", "TO_PD playval 1",
                     "TO_PD start 1", "TO_PD width 1280"}),
         {1, 0, 1, 0}, 0, 1.0f, 0},
        {"space stop", live, keyInput(' '), {"TO_PD stop 1"}, idleArmed, 1, 0.5f, 1},
        {"'s' stop", live, keyInput('s'), {"TO_PD stop 1"}, idleAfterS, 1, 0.5f, 1},
        {"button stop", live, press(startStopX, startStopY),
         {"TO_PD stop 1", "TO_PD_LEVS ampinstlev 0.2", "TO_PD playval 0", "TO_PD stop 1"}, idleArmed, 1,
         0.2f, 1},
        {"soundfile stop", soundfile, press(soundfileX, soundfileY),
         {"TO_PD_LEVS ampinstlev 0.2", "TO_PD playval 0", "TO_PD stop 1"}, {0, 0, 0, 1}, 1, 0.2f, 1},
        {"'r' as the first key", idle, keyInput('r'), {"TO_PD record 1"}, idleArmed, 0, 0.5f, 1},
        {"'r' as a second key", idleArmed, keyInput('r'), {}, idleArmed, 0, 0.5f, 1},
        {"upper-case 'R'", idle, keyInput('R'), {}, idleArmed, 0, 0.5f, 1},
        {"upper-case 'S' in a run", live, keyInput('S'), {}, live, 0, 0.5f, 1},
        {"'s' while idle", idle, keyInput('s'), {}, idleArmed, 0, 0.5f, 1},
        {"'r' in a run", {1, 1, 0, 0}, keyInput('r'), {}, {1, 1, 0, 0}, 0, 0.5f, 1},
        {"space in a soundfile run", soundfile, keyInput(' '), {}, soundfile, 0, 0.5f, 1},
        {"'s' in a soundfile run", soundfile, keyInput('s'), {}, soundfile, 0, 0.5f, 1},
        {"start/stop button in a soundfile run", soundfile, press(startStopX, startStopY), {}, soundfile, 0,
         0.5f, 1},
        {"soundfile button in a live run", live, press(soundfileX, soundfileY), {}, live, 0, 0.5f, 1},
        {"soundfile button after an 's' stop", idleAfterS, press(soundfileX, soundfileY), {}, idleAfterS, 0,
         0.5f, 1},
        {"a press beside the buttons", idle, press(85, startStopY), {}, idle, 0, 0.5f, 1},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this, a row would inherit the gain, tone and pending reset of the row before it.
        SetUp();
        setFlags(c.before);
        apply(c.input);
        // Whole lists are compared, so an extra, missing or reordered line fails the row.
        EXPECT_EQ(app().takeSpyLines(), c.messages);
        expectFlags(c.after);
        EXPECT_EQ(app().resetRequested, c.resetDue);
        EXPECT_FLOAT_EQ(app().instGain, c.instGain);
        EXPECT_EQ(app().testTone, c.testTone);
    }
}

// A digit asks for the section one below it and sets jumpFlag; space asks for section 0 without a
// jump.
TEST_F(Transport, StartsRequestTheirSectionAndOnlyDigitsJump) {
    const struct {
        int key;
        int section;
        int jump;
    } cases[] = {{' ', 0, 0}, {key1, 0, 1}, {key2, 1, 1}, {key3, 2, 1}};
    for (const auto& c : cases) {
        // The trace shows the key as a number: 32 for space, 49 for '1'.
        SCOPED_TRACE(c.key);
        SetUp();
        // All three start as done, so the one that the start clears stands out: key '2' must leave
        // true, false, true.
        app().sectionInitDone.assign(3, true);
        app().keyPressed(c.key);
        EXPECT_EQ(app().requestedSection, c.section);
        EXPECT_EQ(app().jumpFlag, c.jump);
        for (int s = 0; s < 3; ++s) EXPECT_EQ(app().sectionInitDone[s], s != c.section);
        EXPECT_GT(app().runStart, 0.0f);
    }
}

TEST_F(Transport, StopsZeroTheStampsAndTheResetWaitsForTheStopsFadesToPlay) {
    app().keyPressed(' ');
    app().sectionStart = {100, 200, 300};
    app().sectionTime = 5;
    app().keyPressed(' ');
    EXPECT_EQ(app().runStart, 0.0f);
    EXPECT_EQ(app().sectionTime, 0.0f);
    EXPECT_EQ(app().sectionStart, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(app().resetRequested, 1);
    app().takeSpyLines();

    // A start between the stop and the reset is undone by the reset, which
    // comes once 400 ms of audio have played after the stop.
    app().keyPressed(' ');
    EXPECT_EQ(app().running, 1);
    // The reset is looked at inside a frame, so each stretch of silence is followed by one. At 0.3
    // s it must still wait; the further 0.1 s brings the total to 400 ms.
    harness->runFrames(1);
    harness->playSilence(0.3);
    harness->runFrames(1);
    EXPECT_EQ(app().resetRequested, 1) << "the reset did not wait for the stop's fades";
    harness->playSilence(0.1);
    harness->runFrames(1);
    EXPECT_EQ(app().running, 0);
    EXPECT_EQ(app().currentSection, -1);
    EXPECT_EQ(app().resetRequested, 0);
}

// With no audio playing, the reset still comes, a little later.
TEST_F(Transport, WithoutAudioTheResetStillComes) {
    app().keyPressed(' ');
    app().keyPressed(' ');
    harness->runFrames(1);
    EXPECT_EQ(app().resetRequested, 1);
    // Gives up after 500 rounds of 10 ms, about 5 s, and leaves as soon as the reset has come.
    for (int i = 0; i < 500 && app().resetRequested == 1; ++i) {
        usleep(10000);
        harness->runFrames(1);
    }
    EXPECT_EQ(app().resetRequested, 0);
    EXPECT_EQ(app().running, 0);
}

TEST_F(Transport, TheResetReopensThePatchAndRestoresTheLevels) {
    // No two levels are equal, so a value sent under another level's name would show.
    app().inputGain = 1.2f;
    app().fxGain = 0.7f;
    app().instGain = 0.4f;
    app().masterGain = 0.9f;
    app().reverbDecay = 60;
    app().reverbWet = 0.5f;
    app().reverbDry = 0.3f;
    // Curves 0, 3 and 6 are on, which gives the three CURVESONOFF lines expected below.
    app().curveOn = {1, 0, 0, 1, 0, 0, 1};
    app().keyPressed(' ');
    app().keyPressed('x');  // in a run: does not use up the idle period's first key
    app().keyPressed(' ');
    // Dirtied after the stop, so what is checked below is the work of the reset and not of the
    // start or stop.
    app().scoreFrameCounter = 99;
    app().headingAlpha = 200;
    app().headingRamp = 3;
    app().initialSent = 1;
    app().pieceClock = 4000;
    app().jumpFlag = 1;
    app().hover = 2;
    app().faderResetArmed = 0;
    app().testTone = 1;
    app().takeSpyLines();

    harness->playSilence(0.4);
    harness->runFrames(1);

    const std::vector<std::string> lines = app().takeSpyLines();
    const std::vector<std::string> expected = {
        "CURVESONOFF c0 0",
        "CURVESONOFF c3 0",
        "CURVESONOFF c6 0",
        "open",
        "TO_PD_LEVS inputlev 1.2",
        "TO_PD_LEVS fxlev 0.7",
        "TO_PD_LEVS ampinstlev 0.4",
        "TO_PD_LEVS masterlev 0.9",
        "TO_PD_LEVS rvblev 60",
        "TO_PD_LEVS rvbwetlev 0.5",
        "TO_PD_LEVS rvbdrylev 0.3",
    };
    // Must hold before the next line, which would otherwise step past the end of lines. Further
    // lines after the expected ones are allowed.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);

    // Cleared by the control window's frame, then counted once by the score
    // window, which the loop serves after it.
    EXPECT_EQ(app().scoreFrameCounter, 1);
    EXPECT_EQ(app().headingAlpha, 0);
    EXPECT_EQ(app().headingRamp, 0);
    EXPECT_EQ(app().initialSent, 0);
    EXPECT_EQ(app().pieceClock, 0);
    EXPECT_EQ(app().jumpFlag, 0);
    EXPECT_EQ(app().hover, 0);
    EXPECT_EQ(app().faderResetArmed, 1);
    EXPECT_EQ(app().testTone, 0);
    EXPECT_EQ(app().recordArmed, 0);
    EXPECT_EQ(app().currentSection, -1);
    // The curves were switched off in the patch, but the app's own record of them is kept.
    EXPECT_EQ(app().curveOn, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(app().instGain, 0.4f);
    EXPECT_TRUE(app().patch.isValid());

    // The idle period after the reset starts afresh: 'r' records again.
    app().keyPressed('r');
    EXPECT_EQ(app().takeSpyLines(), std::vector<std::string>{"TO_PD record 1"});
}

// The statement runs in a child process, so the exit does not end the test program or change its
// app. 27 is the Escape code, and the pattern is searched for in the child's standard error.
TEST_F(Transport, EscapeSendsStopAndEndsTheProcessWithStatusZero) {
    // The child's standard output goes to its standard error, which the death
    // test reads.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            app().keyPressed(27);
        },
        ::testing::ExitedWithCode(0), "spy: TO_PD stop 1");
}

}  // namespace
