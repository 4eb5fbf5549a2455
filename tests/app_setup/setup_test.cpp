// The performance set-up on a machine with no audio server, with the spy
// patch: what the patch hears first, the defaults the control screen starts
// from, and the float receiver's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "appHarness.h"

namespace {

// Built once by the environment before the first test and shared by both later tests, so whatever
// one test changes in the app is what the next one finds.
AppHarness* harness = nullptr;
// Taken straight after construction, because reading the spy's lines empties them and another test
// could otherwise consume the set-up's messages first.
std::vector<std::string> linesAfterSetup;

class HarnessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        harness = new AppHarness(testPatchesFolder() + "/spy");
        linesAfterSetup = harness->app->takeSpyLines();
    }
};
// The initialiser registers the environment before the tests are run, and Google Test takes
// ownership of the object. The pointer is kept only so that the call has a place at namespace
// scope.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);

ofApp& app() { return *harness->app; }

TEST(PerformanceSetup, ThePatchHearsTheFirstLevelsThenTheScorePositions) {
    const std::vector<std::string> expected = {
        "open",
        "TO_PD_LEVS inputlev 1",
        "TO_PD_LEVS masterlev 1",
        "TO_PD_LEVS ampinstlev 0.2",
        "TO_PD_LEVS fxlev 1",
        "TO_PD_LEVS rvblev 80",
        "TO_PD_LEVS rvbwetlev 0.8",
        "TO_PD_LEVS rvbdrylev 0.9",
        "TO_PD_XV xpo0 512",
        "TO_PD_XV xpo1 768",
        "TO_PD_XV xpo2 384",
        "TO_PD_XV xpo3 896",
        "TO_PD_XV xpo4 256",
        "TO_PD_XV xpo5 1024",
        "TO_PD_XV xpo6 128",
        "TO_PD_XV xpo7 640",
        "TO_PD_XV startsound0time 175000",
        "TO_PD_XV startsound1time 360000",
    };
    // Comparing whole vectors makes an extra, missing or reordered message fail, as well as a
    // wrong value.
    EXPECT_EQ(linesAfterSetup, expected);
}

TEST(PerformanceSetup, DefaultsAndNoAudioServer) {
    // The knob places follow from the default levels. A gain of 1 on a strip running from 510 (0)
    // up to 310 (1.43) gives 510 - 200 / 1.43 = 370.14, and 0.2 gives 482.03. The low marker is
    // pitch 55 mapped from 21..108 to 10..610, so 10 + 34 / 87 * 600 = 244.48.
    const struct {
        const char* name;
        float value, expected;
    } cases[] = {
        {"lowMarkerX", app().lowMarkerX, 244.48f},   {"highMarkerX", app().highMarkerX, 492.76f},
        {"inputKnobY", app().inputKnobY, 370.14f},   {"instKnobY", app().instKnobY, 482.03f},
        {"masterKnobY", app().masterKnobY, 370.14f}, {"fxKnobY", app().fxKnobY, 370.14f},
        {"decayKnobY", app().decayKnobY, 404},       {"dryKnobY", app().dryKnobY, 392},
        {"wetKnobY", app().wetKnobY, 404},           {"introOffset", app().introOffset, 5000},
        {"triggerLevel", app().triggerLevel, 30},    {"lowPitch", app().lowPitch, 55},
        {"highPitch", app().highPitch, 91},
    };
    // The tolerance covers the expected values being written to two decimals only.
    for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 0.01f) << c.name;
    EXPECT_EQ(app().currentSection, -1);
    EXPECT_EQ(app().pitchNames.size(), 8u);
    EXPECT_EQ(app().amplitudeNames[7], "Amplitude7");
    EXPECT_EQ(app().outputDeviceName, "");
    EXPECT_EQ(app().inputDeviceName, "");

    // Without audio the keys still reach the patch.
    app().keyPressed(' ');
    const std::vector<std::string> lines = harness->app->takeSpyLines();
    // Stops the test here when nothing arrived, since front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "TO_PD start 1");
    // The second press and the frame after it happen before the lines are discarded, so that their
    // messages do not stay behind for a later reader.
    app().keyPressed(' ');
    harness->runFrames(1);
    harness->app->takeSpyLines();
}

TEST(FloatReceiver, StoresOnlyWhatItsRulesAllow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row lists all four watched values after one message, so it also shows that the other
    // three kept their starting values. Zero and negatives leave an amplitude alone. A negative or
    // NaN sets the input meter to 0, but leaves the master meter at its old 9.
    const struct {
        const char* dest;
        float value;
        float amplitude7, pitch3, inputMeter, masterMeterL;
    } cases[] = {
        // Starting from amplitude7 5, pitch3 60, inputMeter 7, masterMeterL 9.
        {"Amplitude7", 42, 42, 60, 7, 9},
        {"Amplitude7", 0, 5, 60, 7, 9},
        {"Amplitude7", -1, 5, 60, 7, 9},
        {"Pitch3", 64.5f, 5, 64.5f, 7, 9},
        {"Pitch3", 0, 5, 60, 7, 9},
        {"Pitch3", nan, 5, 60, 7, 9},
        {"inlev", -3, 5, 60, 0, 9},
        {"inlev", 50, 5, 60, 50, 9},
        {"inlev", nan, 5, 60, 0, 9},
        {"masterlevL", -3, 5, 60, 7, 9},
        {"masterlevL", 100, 5, 60, 7, 100},
        {"masterlevL", nan, 5, 60, 7, 9},
        {"PitchF", 70, 5, 60, 7, 9},
        {"pit3", 70, 5, 60, 7, 9},
        {"rl1l", 70, 5, 60, 7, 9},
        {"data", 70, 5, 60, 7, 9},
        {"unknown", 70, 5, 60, 7, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dest) + " " + std::to_string(c.value));
        // Refilled for every row, so that a value stored by one case cannot make the next one
        // pass.
        for (int i = 0; i < 8; ++i) app().voiceAmplitudes[i] = 5, app().voicePitches[i] = 60;
        app().inputMeter = 7;
        app().masterMeterL = 9;
        app().receiveFloat(c.dest, c.value);
        EXPECT_EQ(float(app().voiceAmplitudes[7]), c.amplitude7);
        EXPECT_EQ(float(app().voicePitches[3]), c.pitch3);
        EXPECT_EQ(float(app().inputMeter), c.inputMeter);
        EXPECT_EQ(float(app().masterMeterL), c.masterMeterL);
        // The other seven voices must still hold 5, which proves that the digit in the name picked
        // exactly one slot.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(float(app().voiceAmplitudes[i]), 5.0f) << i;
    }
    // Bangs and symbols carrying a float receiver's name must not touch its value, so voice 0
    // keeps the 5 from the last refill.
    app().receiveBang("Amplitude0");
    app().receiveSymbol("Amplitude0", "x");
    EXPECT_EQ(float(app().voiceAmplitudes[0]), 5.0f);
}

}  // namespace
