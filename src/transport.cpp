// Transport: the keys and the two transport buttons of the control window
// start and stop a performance; a stop defers the reset until its fades
// have played.
// Main thread only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "ofApp.h"

namespace {
float now() { return static_cast<float>(ofGetElapsedTimeMillis()); }

// The patch's stop fades the live output in 30 ms and a timed sound in 0.3 s;
// closing it earlier cuts them. The reset waits for this much audio after a
// stop, or this much wall time when no audio plays.
constexpr long long resetAfterFrames = 44100 * 4 / 10;
constexpr float resetAfterMsWithoutAudio = 1000;

// Closing the patch makes its recorder finish a take's file: the engine
// waits for the writer thread to write the rest and the header. Bounded, so
// a stuck engine cannot hold up the exit.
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
        sendToPd("TO_PD", "stop", 1);
        closePatchWithin(pdWrapper, patch, std::chrono::milliseconds(500));
        // The audio thread may be inside the engine: leave without running
        // static destructors under it. Standard output is flushed first.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
    if (key == ' ' && soundfileMode == 0.0f) {
        if (running == 1) {
            running = 0;
            liveRun = 0.0f;
            sendToPd("TO_PD", "stop", 1);
            stopReset();
        } else {
            running = 1;
            liveRun = 1.0f;
            runStart = now();
            sendToPd("TO_PD", "start", 1);
            sendWidthAndRange();
            requestSection(0);
        }
    }
    if (key == 's' && soundfileMode == 0.0f && running == 1) {
        running = 0;
        sendToPd("TO_PD", "stop", 1);
        stopReset();
    }
    if (running == 1) return;

    if (recordArmed == 0.0f) {
        if (key == 'r') sendToPd("TO_PD", "record", 1);
        recordArmed = 1.0f;
    }
    if (key >= '1' && key <= '3') {
        running = 1;
        liveRun = 1.0f;
        runStart = now();
        sendToPd("TO_PD", "playval", 0);
        sendToPd("TO_PD", "start", 1);
        sendWidthAndRange();
        requestSection(key - '1');
        jumpFlag = 1;
    }
}

void ofApp::mousePressed(int x, int y, int) {
    const float Y = mixerOffsetY;
    const float X = buttonsOffsetX;

    if (x >= 10 && x <= 84 && y > Y + 260 && y < Y + 310) {
        if (running == 1 && liveRun == 1.0f) {
            running = 0;
            sendToPd("TO_PD", "stop", 1);
            liveRun = 0.0f;
            soundfileMode = 0.0f;
            resetRequested = 1;
            setInstrumentGain(0.2f);
            sendToPd("TO_PD_LEVS", "ampinstlev", 0.2f);
            sendToPd("TO_PD", "playval", 0);
            sendToPd("TO_PD", "stop", 1);
            stopReset();
        } else if (running == 0) {
            running = 1;
            liveRun = 1.0f;
            soundfileMode = 0.0f;
            runStart = now();
            testTone = 0.0f;
            sendToPd("TO_PD_LEVS", "testtoggle", 0);
            sendToPd("TO_PD", "start", 1);
            sendToPd("TO_PD", "playval", 0);
            sendWidthAndRange();
            requestSection(0);
        }
    }

    if (x >= X + 610 && x < X + 675 && y > Y + 595 && y < Y + 635) {
        if (soundfileMode == 0.0f && liveRun == 0.0f) {
            soundfileMode = 1.0f;
            running = 1;
            runStart = now();
            setInstrumentGain(1.0f);
            sendToPd("TO_PD_LEVS", "ampinstlev", 1);
            testTone = 0.0f;
            sendToPd("TO_PD_LEVS", "testtoggle", 0);
            sendToPd("TO_PD", "playval", 1);
            sendToPd("TO_PD", "start", 1);
            sendWidthAndRange();
            requestSection(0);
        } else if (soundfileMode == 1.0f) {
            soundfileMode = 0.0f;
            running = 0;
            stopReset();
            setInstrumentGain(0.2f);
            sendToPd("TO_PD_LEVS", "ampinstlev", 0.2f);
            sendToPd("TO_PD", "playval", 0);
            sendToPd("TO_PD", "stop", 1);
        }
    }

    if (running == 0) pressControlButtons(x, y);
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
    stopFrames = framesPlayed.load(std::memory_order_relaxed);
    stopTime = now();
    sectionTime = 0;
    runStart = 0;
    sectionStart = {0, 0, 0};
}

void ofApp::deferredReset() {
    const long long played = framesPlayed.load(std::memory_order_relaxed) - stopFrames;
    if (played < resetAfterFrames && now() - stopTime < resetAfterMsWithoutAudio) return;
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
