// The take across the program's life: the engine's console lines reach the
// main thread here, a stop's take is waited for (the engine free) before the
// reset, every way out closes the take first, and a start mends what a
// killed run left. Main thread only, but for audioOut's clock (pdBridge.cpp).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ofApp.h"
#include "takeFolder.h"

namespace {
double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// The program's own clock, which tests and the benchmark step by hand.
double programMs() { return static_cast<double>(ofGetElapsedTimeMillis()); }

// The stop's fades (30 ms on the output, 0.3 s on a timed sound) play out
// before the patch is closed: 400 ms of audio, at the patch's rate.
constexpr unsigned long long fadeFrames = 44100 * 4 / 10;
// Without audio the fades cannot play: the wait is then wall time.
constexpr double fadeWallMs = 400;
// A stalled stream is not waited for beyond this.
constexpr double longestFadeWaitMs = 1500;
// The ways out wait this long for the take's writers.
constexpr auto exitTakeWait = std::chrono::milliseconds(2000);

bool callbackGapReport() {
    static const bool wanted = std::getenv("VELMOOR_REPORT_CALLBACK_GAPS") != nullptr;
    return wanted;
}
}  // namespace

void ofApp::drainConsole() {
    if (drainingConsole) return;  // a line's handling may make the patch print
    drainingConsole = true;
    consoleLines.drain([this](const std::string& line) {
        if (take.observe(line)) return;
        FILE* stream = line.compare(0, 7, "error: ") == 0 ? stderr : stdout;
        std::fputs(line.c_str(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    });
    if (const size_t dropped = consoleLines.takeDropped())
        std::fprintf(stderr, "velmoor: %zu console lines of the patch were dropped\n", dropped);
    drainingConsole = false;
}

namespace {
// The Desktop folder made absolute; empty, with why, when it cannot be.
std::string absoluteDesktopFolder(std::string& why) {
    const char* home = std::getenv("HOME");
    return absoluteTakeFolder(ofApp::desktopFolder(), home ? home : "", why);
}
}  // namespace

std::string ofApp::recordingFolder() {
    std::string why;
    const std::string folder = absoluteDesktopFolder(why);
    if (!why.empty()) take.refuseFolder(why);
    return folder;
}

void ofApp::serviceTake() {
    // Closing the score window ends the program as closing this one does
    // (see exit): the take is closed first.
    if (ofAnyWindowShouldClose()) ofExitMainLoop();
    if (!startupTakesMended) {
        startupTakesMended = true;
        std::string why;
        const std::string folder = absoluteDesktopFolder(why);
        if (!folder.empty()) take.mendFolder(folder);
    }
    drainConsole();
    take.poll();
    if (gapReportDueMs > 0 && wallMs() >= gapReportDueMs) {
        gapReportDueMs = 0;
        std::printf("velmoor: worst audio callback gap across the stop: %.1f ms\n",
                    worstCallbackGapNs.load(std::memory_order_relaxed) / 1e6);
        std::fflush(stdout);
    }
}

void ofApp::takeStopped() {
    stopAudioFrames = audioFramesDone.load(std::memory_order_relaxed);
    stopWallMs = programMs();
    if (callbackGapReport()) {
        gapReportDueMs = 0;
        forgetCallbackGaps.store(true, std::memory_order_relaxed);
    }
}

bool ofApp::resetMayRun() {
    if (take.closing()) return false;
    const unsigned long long played = audioFramesDone.load(std::memory_order_relaxed) - stopAudioFrames;
    const double waited = programMs() - stopWallMs;
    return played >= fadeFrames || (played == 0 && waited >= fadeWallMs) || waited >= longestFadeWaitMs;
}

void ofApp::resetDone() {
    // Half a second of callbacks after the reset still count.
    if (callbackGapReport()) gapReportDueMs = wallMs() + 500;
}

void ofApp::closeTakeForExit() {
    sendToPd("TO_PD", "stop", 1);
    take.finishWithin(exitTakeWait, [this] { drainConsole(); });
    drainConsole();
}

void ofApp::exit() {
    closeTakeForExit();
    // Closing either window ends the program, as escape does.
    ofExitMainLoop();
    if (const int signal = ofEndSignal()) leaveNow(128 + signal);
}
