// The performance set-up with a real audio stream: a JACK server with its
// dummy driver (started by the wrapper script) runs the program's audio
// thread, which carries the patch's values back to the receiver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "appHarness.h"

namespace {

TEST(AudioStream, TheAudioThreadRunsThePatchAndItsValuesReachTheReceiver) {
    AppHarness harness(testPatchesFolder() + "/spy-voices");
    RecordingApp& app = *harness.app;
    EXPECT_EQ(app.outputDeviceName, "system");

    const auto start = std::chrono::steady_clock::now();
    const int firstBuffers = app.audioBuffers.load();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3) &&
           (app.audioBuffers.load() - firstBuffers < 20 || float(app.voiceAmplitudes[0]) <= 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int buffers = app.audioBuffers.load() - firstBuffers;

    ASSERT_GE(buffers, 20) << "the audio thread is not running";
    EXPECT_EQ(app.lastBufferSize.load(), 2048);
    EXPECT_GT(float(app.voiceAmplitudes[0]), 0.0f) << "no voice value came back from the patch";
    std::printf("%d buffers in %.2f s: %.1f ms a buffer\n", buffers, seconds, 1000 * seconds / buffers);
}

}  // namespace
