/*
 * Builds a temporary program folder, the two windows and the application, then lets a test step
 * frames and audio buffers by hand. The working folder is changed before the application is
 * constructed, so that its relative data path resolves. RecordingApp passes printing and audio
 * output on to ofApp, and keeps lines under a lock and buffer figures in atomics for the test to
 * read.
 */
#include "appHarness.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "windowLayout.h"

namespace fs = std::filesystem;

void RecordingApp::print(const std::string& message) {
    {
        // The lock covers only the append and is released before the base class prints.
        std::lock_guard<std::mutex> hold(linesLock);
        lines.push_back(message);
    }
    ofApp::print(message);
}

void RecordingApp::audioOut(float* output, int bufferSize, int nChannels) {
    ofApp::audioOut(output, bufferSize, nChannels);
    lastBufferSize.store(bufferSize, std::memory_order_relaxed);
    audioBuffers.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::string> RecordingApp::takeSpyLines() {
    std::vector<std::string> spy;
    const std::string prefix = "spy: ";
    std::lock_guard<std::mutex> hold(linesLock);
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) spy.push_back(line.substr(prefix.size()));
    // Lines without the prefix are dropped here too, so each call starts a fresh record.
    lines.clear();
    return spy;
}

std::string testPatchesFolder() { return VELMOOR_TEST_PATCHES; }

AppHarness::AppHarness(const std::string& dataFolder) {
    // The program finds its data at "../Resources/data/" from its working folder.
    char pattern[] = "/tmp/velmoor-test-XXXXXX";
    // mkdtemp writes the final name into the array, which therefore cannot be a string literal.
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    programFolder = pattern;
    fs::create_directories(fs::path(programFolder) / "Resources");
    // The target is made absolute because a relative one would be resolved from the link's own
    // folder.
    fs::create_directory_symlink(fs::absolute(dataFolder), fs::path(programFolder) / "Resources" / "data");

    ofSetFrameLimiterEnabled(false);
    controlWindow = ofCreateWindow(controlWindowSettings());
    // Created second, so that the score window is the current one when setupScore runs.
    scoreWindow = ofCreateWindow(scoreWindowSettings(ofListDisplays(32)));
    if (chdir((programFolder + "/Resources").c_str()) != 0) throw std::runtime_error("no program folder");

    app = std::shared_ptr<RecordingApp>(new RecordingApp());
    app->setupScore();
    // The cast makes the listener's type match the class of the member function pointer.
    ofAddListener(scoreWindow->events().draw, static_cast<ofApp*>(app.get()), &ofApp::drawScore,
                  OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(scoreWindow->events().update, static_cast<ofApp*>(app.get()), &ofApp::updateScore,
                  OF_EVENT_ORDER_AFTER_APP);
    ofRunApp(controlWindow, app);
}

AppHarness::~AppHarness() {
    // This removes the data link itself, not the folder it points to, and the error code keeps the
    // destructor from throwing.
    std::error_code ignored;
    fs::remove_all(programFolder, ignored);
}

void AppHarness::runFrames(int count) {
    for (int i = 0; i < count; ++i) ofRunOneFrame();
}

void AppHarness::playSilence(double seconds) {
    constexpr int frames = 2048;
    std::vector<float> in(size_t(frames) * 2, 0.0f), out(size_t(frames) * 2);
    // Rounded up to whole buffers: 0.4 s is 17640 frames, or 8.6 buffers, so 9 are played.
    const int buffers = int(std::ceil(seconds * 44100 / frames));
    for (int b = 0; b < buffers; ++b) {
        app->audioIn(in.data(), frames, 2);
        app->audioOut(out.data(), frames, 2);
    }
}
