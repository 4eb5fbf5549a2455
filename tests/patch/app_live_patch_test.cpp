// The whole program's side of the live patch: the application set up on the
// program's own data folder (no audio server, so the test plays the sound
// stream's part), a 440 Hz sine through its audio callbacks, and what its
// float receiver keeps of what the patch answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "appHarness.h"

namespace {

constexpr int sampleRate = 44100;
constexpr int frames = 2048;
constexpr double pi = 3.14159265358979323846;

AppHarness* harness = nullptr;
std::vector<std::string> linesAtSetup;

class HarnessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        harness = new AppHarness(PROGRAM_DATA_FOLDER);
        std::lock_guard<std::mutex> hold(harness->app->linesLock);
        linesAtSetup = harness->app->lines;
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);

RecordingApp& app() { return *harness->app; }

// Plays the sound stream's part for about `seconds`: audioIn, then audioOut.
void play(double seconds, double amplitude) {
    static long frame = 0;
    std::vector<float> in(size_t(frames) * 2), out(size_t(frames) * 2);
    const int buffers = int(std::ceil(seconds * sampleRate / frames));
    for (int b = 0; b < buffers; ++b) {
        for (int i = 0; i < frames; ++i) {
            in[2 * i] = float(amplitude * std::sin(2 * pi * 440.0 * double(frame + i) / sampleRate));
            in[2 * i + 1] = 0;
        }
        frame += frames;
        app().audioIn(in.data(), frames, 2);
        app().audioOut(out.data(), frames, 2);
    }
}

class ProgramWithLivePatch : public ::testing::Test {
protected:
    void SetUp() override {
        app().sendAllLevels();
        play(1.0, 0);
    }
};

TEST_F(ProgramWithLivePatch, OpensWithoutAnErrorLine) {
    ASSERT_TRUE(app().patch.isValid());
    for (const std::string& line : linesAtSetup)
        for (const char* fault : {"error", "couldn't", "can't", "unknown"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
}

TEST_F(ProgramWithLivePatch, SineGivesPitchAndAmplitudeAboveTheTriggerAndSilenceNothingNew) {
    play(1.0, 0.5);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(float(app().voicePitches[i]), 69.0f, 0.2f) << i;
        EXPECT_GT(float(app().voiceAmplitudes[i]), app().triggerLevel) << i;
    }

    // After the analysis has drained, silence brings no positive value: the
    // marks put in the stored values stay.
    play(0.5, 0);
    for (int i = 0; i < 8; ++i) app().voicePitches[i] = 1, app().voiceAmplitudes[i] = 1;
    play(1.0, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(float(app().voicePitches[i]), 1.0f) << i;
        EXPECT_EQ(float(app().voiceAmplitudes[i]), 1.0f) << i;
    }
}

TEST_F(ProgramWithLivePatch, InputMeterFollowsTheInputGainAndTheInstrumentMeterDoesNot) {
    const float sineLevel = 100 + 20 * std::log10(0.5f / std::sqrt(2.0f));  // 91 dB
    const float instLevel = sineLevel + 20 * std::log10(app().instGain);
    const struct {
        float gain, inputMeter;
    } cases[] = {
        {1.0f, sineLevel},
        {0.5f, sineLevel + 20 * std::log10(0.5f)},
        {1.43f, sineLevel + 20 * std::log10(1.43f)},
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        app().sendToPd("TO_PD_LEVS", "inputlev", c.gain);
        play(0.5, 0.5);
        EXPECT_NEAR(float(app().inputMeter), c.inputMeter, 0.5f);
        EXPECT_NEAR(float(app().instMeter), instLevel, 0.5f);
        EXPECT_GT(float(app().masterMeterL), 0.0f);
    }
}

TEST_F(ProgramWithLivePatch, AStopReloadsThePatchWhichAnswersAgainWithTheFaderLevels) {
    app().inputGain = 0.5f;  // as a fader would have left it
    app().keyPressed(' ');
    app().keyPressed(' ');
    ASSERT_EQ(app().resetRequested, 1);
    play(0.4, 0.5);  // the reset waits for the stop's fades to play
    harness->runFrames(1);
    EXPECT_EQ(app().resetRequested, 0);
    ASSERT_TRUE(app().patch.isValid());

    for (int i = 0; i < 8; ++i) app().voicePitches[i] = 1;
    play(1.0, 0.5);
    EXPECT_NEAR(float(app().voicePitches[7]), 69.0f, 0.2f);
    EXPECT_NEAR(float(app().inputMeter), 91.0f + 20 * std::log10(0.5f), 0.5f);
    app().inputGain = 1.0f;

    // The start, the stop and the reopen met no key the patch does not know.
    std::lock_guard<std::mutex> hold(app().linesLock);
    for (const std::string& line : app().lines)
        for (const char* fault : {"error", "couldn't", "can't", "unknown"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
}

}  // namespace

// Our own main: the engine library carries Pd's program entry, which would
// otherwise compete for the link.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
