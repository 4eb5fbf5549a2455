// Builds the program's two windows and its application object the way main
// does, on a data folder of the test's choosing, and runs frames by hand.
// One per test process: the Pd engine cannot be started twice.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofApp.h"

// The application with the patch's console lines kept for the test.
class RecordingApp : public ofApp {
public:
    void print(const std::string& message) override;
    // Audio thread: counts the buffers and keeps when the last one came.
    void audioOut(float* output, int bufferSize, int nChannels) override;
    // Lines printed by the spy patch since the last call, without its "spy: " prefix.
    std::vector<std::string> takeSpyLines();
    std::vector<std::string> lines;
    std::mutex linesLock;  // the patch may print from the audio thread
    std::atomic<int> audioBuffers{0};
    std::atomic<int> lastBufferSize{0};
};

struct AppHarness {
    // dataFolder is laid out as the program's data folder (pd/_mainplus.pd ...).
    explicit AppHarness(const std::string& dataFolder);
    ~AppHarness();

    void runFrames(int count);
    // Plays about `seconds` of silence through the application's audio
    // callbacks, as a two-channel sound stream of 2048-frame buffers would.
    void playSilence(double seconds);

    std::shared_ptr<ofAppBaseWindow> controlWindow, scoreWindow;
    std::shared_ptr<RecordingApp> app;
    std::string programFolder;
};

// The source folder of the test patches (tests/patches).
std::string testPatchesFolder();
