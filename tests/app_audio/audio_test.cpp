// The performance set-up with a real audio stream: a JACK server with its
// dummy driver (started by the wrapper script with two or four capture
// ports) runs the program's audio thread, which carries the patch's values
// back to the receiver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "appHarness.h"

namespace {

AppHarness* harness = nullptr;

class HarnessEnvironment : public ::testing::Environment {
public:
    void SetUp() override { harness = new AppHarness(testPatchesFolder() + "/spy-voices"); }
    // A client that leaves without closing holds the server's shutdown for seconds.
    void TearDown() override { harness->app->soundStream.close(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);

std::string commandOutput(const char* command) {
    std::string output;
    if (FILE* pipe = popen(command, "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
        pclose(pipe);
    }
    return output;
}

TEST(AudioStream, TheAudioThreadRunsThePatchAndItsValuesReachTheReceiver) {
    RecordingApp& app = *harness->app;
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

// The default input is device 0 under JACK: its own capture ports decide
// between two and four inputs, and the program's client carries its name.
TEST(AudioStream, EveryCapturePortUpToFourIsConnectedToTheProgramsClient) {
    RecordingApp& app = *harness->app;
    const std::string ports = commandOutput("jack_lsp -c");
    int captures = 0;
    while (ports.find("system:capture_" + std::to_string(captures + 1) + "\n") != std::string::npos) ++captures;
    ASSERT_GE(captures, 2) << ports;
    const int expected = captures >= 4 ? 4 : 2;

    EXPECT_EQ(app.inputChannels, expected);
    EXPECT_EQ(app.soundStream.getNumInputChannels(), expected);
    for (int i = 0; i < expected; ++i) {
        const std::string connection =
            "Velmoor:inport " + std::to_string(i) + "\n   system:capture_" + std::to_string(i + 1) + "\n";
        EXPECT_NE(ports.find(connection), std::string::npos) << "capture " << i + 1 << " is not connected\n" << ports;
    }
    EXPECT_EQ(ports.find("Velmoor:inport " + std::to_string(expected) + "\n"), std::string::npos) << ports;
    EXPECT_NE(ports.find("Velmoor:outport 1\n   system:playback_2\n"), std::string::npos) << ports;
    EXPECT_EQ(ports.find("RtApiJack"), std::string::npos) << ports;
}

}  // namespace
