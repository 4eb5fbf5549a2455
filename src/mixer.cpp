// The mixer block at the end of the control window's frame: reverb faders,
// the four strips with faders and meters, the scale lines and the trigger
// slider, which it also hands to the score. Main thread; the meter values
// are written by the Pd receiver and read here once each per frame.
#include <cmath>
#include <cstdio>

#include "ofApp.h"

// The screen's fixed texts, made once: a literal passed to drawString
// would build a new string in every frame.
namespace {
namespace text {
const std::string reverb = "RVB (on all)";
const std::string decay = "decay";
const std::string wet = "wet";
const std::string inToFx = "IN to FX";
const std::string fxOut = "FX OUT";
const std::string instOut = "INST OUT";
const std::string master = "MASTER";
const std::string unity = "+0db";
const std::string trigger = "Trigger\nsee INFO(?).";
}  // namespace text
}  // namespace

namespace {

// A fader value truncated to hundredths in single precision, as number-to-text writes it.
void hundredthsText(std::string& text, float value) {
    const float truncated = std::floor(value * 100.0f) / 100.0f;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(truncated));
    text.assign(buffer);
}

// The three zones of a meter column, drawn top down.
void meterColumn(float m, float Y) {
    ofSetColor(200, 0, 0, 155);
    ofDrawRectangle(m, Y + 350, 20, 28);
    ofSetColor(110, 150, 0, 155);
    ofDrawRectangle(m, Y + 378, 20, 22);
    ofSetColor(0, 150, 0, 155);
    ofDrawRectangle(m, Y + 400, 20, 150);
}

// Covers the column from the top, so the zones show over map(level, 0, 112, 0, 200)
// pixels from the bottom.
void levelCover(float c, float w, float level, float Y) {
    ofDrawRectangle(c, Y + 350, w, 200 - ofMap(level, 0, 112, 0, 200));
}

void knobColourOn() { ofSetColor(15, 100, 255, 250); }

}  // namespace

void ofApp::drawMixer() {
    const float Y = mixerOffsetY;
    ofFill();

    // Reverb.
    ofSetColor(0);
    fontSmall.drawString(text::reverb, 395, Y + 370);
    fontSmall.drawString(text::decay, 395, Y + 405);
    ofSetColor(150, 150, 150, 255);
    ofDrawRectangle(407, Y + 420, 10, 120);
    knobColourOn();
    ofDrawRectRounded(400, decayKnobY, 24, 10, 3);
    hundredthsText(decayText, reverbDecay);
    fontSmall.drawString(decayText, 406, Y + 560);
    ofSetColor(0);
    fontSmall.drawString(text::wet, 435, Y + 405);
    ofSetColor(150, 150, 150, 255);
    ofDrawRectangle(437, Y + 420, 10, 120);
    knobColourOn();
    ofDrawRectRounded(430, wetKnobY, 24, 10, 3);
    hundredthsText(wetText, reverbWet);
    fontSmall.drawString(wetText, 436, Y + 560);

    // Strip labels.
    ofSetColor(200, 0, 0, 255);
    fontSmall.drawString(text::inToFx, 117, Y + 340);
    ofSetColor(0);
    fontSmall.drawString(text::fxOut, 177, Y + 340);
    fontSmall.drawString(text::instOut, 237, Y + 340);
    fontSmall.drawString(text::master, 327, Y + 340);

    // Scale lines; the one at unity gain is marked. Width 1 is left in effect.
    for (int i = 0; i < 9; ++i) {
        const float y = Y + 370 + 20 * i;
        if (i == 2) {
            ofSetLineWidth(2);
            ofSetColor(255, 100, 0, 120);
        } else {
            ofSetLineWidth(1);
            ofSetColor(80, 80, 80, 100);
        }
        ofDrawLine(105, y, 344, y);
    }
    ofSetColor(255, 100, 0, 240);
    fontSmall.drawString(text::unity, 50, Y + 410);

    // Trigger slider; its value is the score's threshold from this frame on.
    const float ty = ofMap(triggerLevel, 0, 100, Y + 550, Y + 350, false);
    fontSmall.drawString(text::trigger, 10, ty - 15);
    if (voiceAmplitudes[7] > triggerLevel) ofSetColor(100, 100, 100);
    else ofSetColor(0, 255, 0);
    ofDrawTriangle(80, ty - 15, 100, ty - 15, 90, ty);
    scoreThreshold = triggerLevel;
    scoreAmplitudeMax = 90;

    // Strips, each track, knob, then meter.
    ofSetColor(200, 0, 0, 200);
    ofDrawRectangle(117, Y + 350, 10, 200);
    knobColourOn();
    ofDrawRectRounded(110, inputKnobY, 24, 10, 3);
    meterColumn(136, Y);
    ofSetColor(50, 50, 50, 255);
    levelCover(136, 20, inputMeter, Y);

    ofSetColor(150, 150, 150, 255);
    ofDrawRectangle(177, Y + 350, 10, 200);
    knobColourOn();
    ofDrawRectRounded(170, fxKnobY, 24, 10, 3);
    meterColumn(196, Y);
    ofSetColor(50, 50, 50, 255);
    levelCover(196, 10, fxMeterL, Y);
    levelCover(206, 10, fxMeterR, Y);

    ofSetColor(150, 150, 150, 255);
    ofDrawRectangle(237, Y + 350, 10, 200);
    knobColourOn();
    ofDrawRectRounded(230, instKnobY, 24, 10, 3);
    meterColumn(256, Y);
    ofSetColor(50, 50, 50, 255);
    levelCover(256, 20, instMeter, Y);

    ofSetColor(150, 150, 150, 255);
    ofDrawRectangle(327, Y + 350, 10, 200);
    // Pale while the test tone plays through the master.
    if (testTone != 0) ofSetColor(180, 180, 180, 150);
    else knobColourOn();
    ofDrawRectRounded(320, masterKnobY, 24, 10, 3);
    meterColumn(346, Y);
    ofSetColor(0);
    levelCover(346, 20, masterMeterL, Y);
    meterColumn(368, Y);
    ofSetColor(0);
    levelCover(368, 20, masterMeterR, Y);
}
