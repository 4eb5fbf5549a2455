// What a patch does to the engine must not outlast it: the application on a
// patch that switches DSP off when it hears "stop", through the real stop
// and deferred reset. No audio server runs: the test plays the sound
// stream's part itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "appHarness.h"

namespace {

constexpr int frames = 2048;

AppHarness* harness = nullptr;

class HarnessEnvironment : public ::testing::Environment {
public:
    void SetUp() override { harness = new AppHarness(testPatchesFolder() + "/dsp-off"); }
    void TearDown() override {
        delete harness;
        harness = nullptr;
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);

RecordingApp& app() { return *harness->app; }

// The loudest output sample over a few buffers of silence in.
float loudestOutput() {
    std::vector<float> in(size_t(frames) * 2, 0.0f), out(size_t(frames) * 2);
    float loudest = 0;
    for (int b = 0; b < 3; ++b) {
        std::fill(out.begin(), out.end(), 0.0f);
        app().audioIn(in.data(), frames, 2);
        app().audioOut(out.data(), frames, 2);
        for (float s : out) loudest = std::max(loudest, std::fabs(s));
    }
    return loudest;
}

TEST(EngineState, APatchThatSwitchesDspOffIsHeardAgainAfterEveryReset) {
    ASSERT_TRUE(app().patch.isValid());
    EXPECT_NEAR(loudestOutput(), 0.25f, 1e-6f) << "the patch's tone before any run";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        app().keyPressed(' ');
        harness->runFrames(1);
        app().keyPressed(' ');  // the stop: the patch switches DSP off
        EXPECT_EQ(loudestOutput(), 0.0f) << "the patch did not switch DSP off";
        harness->playSilence(0.3);  // the reset waits for 400 ms of audio after the stop
        harness->runFrames(1);      // the control window's draw carries out the reset
        ASSERT_EQ(app().resetRequested, 0);
        ASSERT_TRUE(app().patch.isValid());
        EXPECT_NEAR(loudestOutput(), 0.25f, 1e-6f) << "silent after the reset";
    }
}

}  // namespace
