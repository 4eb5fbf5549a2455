// Transport: the keys and the two transport buttons of the control window
// start and stop a performance; a stop's reset waits, across frames, for
// the take's files and the stop's fades (see takeControl.cpp). Main thread only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "ofApp.h"

namespace {
float now() { return static_cast<float>(ofGetElapsedTimeMillis()); }

// Closing the patch waits for its recorder's writer threads (done by now,
// unless the take's wait gave up). Bounded, so a stuck engine cannot hold up
// the exit.
void closePatchWithin(ofxPd& engine, pd::Patch& patch, std::chrono::milliseconds limit) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> closed = done->get_future();
    std::thread([&engine, &patch, done] {
        engine.closePatch(patch);
        done->set_value();
    }).detach();
    closed.wait_for(limit);
}
}  // namespace

void ofApp::keyPressed(int key) {
    if (key == 27) {
        closeTakeForExit();
        leaveNow(0);
    }
    if (key == ' ' && soundfileMode == 0.0f) {
        if (running == 1)
            stopRun(RunStop::spaceKey);
        else
            startRun(RunStart::spaceKey);
    }
    if (key == 's' && soundfileMode == 0.0f && running == 1) stopRun(RunStop::sKey);
    if (running == 1) return;

    if (recordArmed == 0.0f) {
        if (key == 'r') sendToPd("TO_PD", "record", 1);
        recordArmed = 1.0f;
    }
    if (key >= '1' && key <= '3') startRun(RunStart::sectionKey, key - '1');
}

void ofApp::mousePressed(int x, int y, int) {
    const float Y = mixerOffsetY;
    const float X = buttonsOffsetX;

    if (x >= 10 && x <= 84 && y > Y + 260 && y < Y + 310) {
        if (running == 1 && liveRun == 1.0f)
            stopRun(RunStop::liveButton);
        else if (running == 0)
            startRun(RunStart::liveButton);
    }

    if (x >= X + 610 && x < X + 675 && y > Y + 595 && y < Y + 635) {
        if (soundfileMode == 0.0f && liveRun == 0.0f)
            startRun(RunStart::soundfileButton);
        else if (soundfileMode == 1.0f)
            stopRun(RunStop::soundfileButton);
    }

    if (running == 0) pressControlButtons(x, y);
}

void ofApp::startRun(RunStart how, int section) {
    // A stop's reset is part of the stop: nothing starts before it has run.
    if (resetRequested == 1) return;
    const bool fromButton = how == RunStart::liveButton || how == RunStart::soundfileButton;
    const bool soundfile = how == RunStart::soundfileButton;
    running = 1;
    runStart = now();
    take.runStarted();
    if (soundfile) {
        soundfileMode = 1.0f;
        setInstrumentGain(1.0f);
        sendToPd("TO_PD_LEVS", "ampinstlev", 1);
    } else {
        liveRun = 1.0f;
        if (fromButton) soundfileMode = 0.0f;
    }
    if (fromButton) {
        testTone = 0.0f;
        sendToPd("TO_PD_LEVS", "testtoggle", 0);
    }
    if (soundfile) sendToPd("TO_PD", "playval", 1);
    if (how == RunStart::sectionKey) sendToPd("TO_PD", "playval", 0);
    sendToPd("TO_PD", "start", 1);
    if (how == RunStart::liveButton) sendToPd("TO_PD", "playval", 0);
    sendWidthAndRange();
    requestSection(section);
    if (how == RunStart::sectionKey) jumpFlag = 1;
}

void ofApp::stopRun(RunStop how) {
    takeStopped();
    const bool fromButton = how == RunStop::liveButton || how == RunStop::soundfileButton;
    running = 0;
    // 's' leaves the live flag as it was.
    if (how != RunStop::sKey) liveRun = 0.0f;
    if (fromButton) soundfileMode = 0.0f;
    if (how != RunStop::soundfileButton) sendToPd("TO_PD", "stop", 1);
    if (fromButton) {
        setInstrumentGain(0.2f);
        sendToPd("TO_PD_LEVS", "ampinstlev", 0.2f);
        sendToPd("TO_PD", "playval", 0);
        sendToPd("TO_PD", "stop", 1);
    }
    stopReset();
}

[[noreturn]] void ofApp::leaveNow(int status) {
    closePatchWithin(pdWrapper, patch, std::chrono::milliseconds(500));
    drainConsole();
    // The audio thread may be inside the engine: leave without running
    // static destructors under it. Standard output is flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Every start ends by telling the patch the score's width and the range.
void ofApp::sendWidthAndRange() {
    sendToPd("TO_PD", "width", scoreWidth);
    sendToPd("TO_PD_RANGES", "lopitch", lowPitch);
    sendToPd("TO_PD_RANGES", "hipitch", highPitch);
}

void ofApp::requestSection(int section) {
    requestedSection = section;
    sectionInitDone[section] = false;
}

void ofApp::setInstrumentGain(float gain) {
    instGain = gain;
    instKnobY = ofMap(gain, 0, 1.43f, mixerOffsetY + 550, mixerOffsetY + 350);
}

void ofApp::stopReset() {
    resetRequested = 1;
    sectionTime = 0;
    runStart = 0;
    sectionStart = {0, 0, 0};
}

void ofApp::deferredReset() {
    scoreFrameCounter = 0;
    for (int i = 0; i < 7; ++i)
        if (curveOn[i] != 0) sendToPd("CURVESONOFF", "c" + std::to_string(i), 0);

    recordArmed = 0.0f;
    hover = 0;
    running = 0;
    faderResetArmed = 1;
    currentSection = -1;
    jumpFlag = 0;
    headingAlpha = 0;
    headingRamp = 0;
    testTone = 0.0f;
    initialSent = 0;
    pieceClock = 0;
    resetRequested = 0;

    // The take's files are closed by now (resetMayRun): closing the patch
    // does not wait for a writer with the engine's lock held.
    // Reopened from where it was opened; a patch that never opened is tried
    // again at its set-up path.
    const std::string file = patch.filename(), folder = patch.folder();
    pdWrapper.closePatch(patch);
    // DSP on before every open, as at set-up: the patch just closed may have
    // switched it off ("; pd dsp 0"), which would silence every later run.
    pdWrapper.start();
    patch = file.empty() ? pdWrapper.openPatch("pd/_mainplus.pd") : pdWrapper.openPatch(file, folder);

    sendAllLevels();
    sendScorePositions();
    resetDone();
}

// The reset's order, which the reset-faders button shares.
void ofApp::sendAllLevels() {
    sendToPd("TO_PD_LEVS", "inputlev", inputGain);
    sendToPd("TO_PD_LEVS", "fxlev", fxGain);
    sendToPd("TO_PD_LEVS", "ampinstlev", instGain);
    sendToPd("TO_PD_LEVS", "masterlev", masterGain);
    sendToPd("TO_PD_LEVS", "rvblev", reverbDecay);
    sendToPd("TO_PD_LEVS", "rvbwetlev", reverbWet);
    sendToPd("TO_PD_LEVS", "rvbdrylev", reverbDry);
}
