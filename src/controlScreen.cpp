// The control screen, drawn every frame of the control window: devices and
// notes, the range pointers over the keyboard picture, the start button, the
// clocks and the right button column; the mixer block ends the frame.
// Main thread only. Texts go through buffers kept in ofApp so that a frame
// allocates nothing once they have grown to their size.
#include <cmath>
#include <cstdio>

#include "ofApp.h"

// The screen's fixed texts, made once: a literal passed to drawString
// would build a new string in every frame.
namespace {
namespace text {
const std::string rangeCaption = "Change instrument's approx. SOUNDING range";
const std::string ifWrong = "If wrong, QUIT(esc),set up";
const std::string monoInput =
    "ONE MONO INPUT REQUIRED\n- software will look for signal\n from any or all of \nINPUTS 1-4 OF AN INTERFACE";
const std::string macMic = "USING MAC MIC? (practising)\nWEAR HEADPHONES";
const std::string performance = "Performance: ";
const std::string turnOff = "TURN OFF: \nEnergy saving/screensaver/internet\nSee INFO for ESSENTIALS.";
const std::string setPitchRange = "SET PITCH RANGE!!!";
const std::string startStop = "OR spacebar, START/STOP (stop leaves screen up)";
const std::string rehearse =
    "Rehearse: 1, 2, 3 to start from section. \nESC for hard quit app (NOT in performance!)";
const std::string time = "TIME: ";
const std::string inSection = "IN SECTION: ";
const std::string durations = "Durations: S1: 3:25 | S2: 3:00 | S3: 3:45->)";
const std::string titlesStart = "TITLES STARTS at 00:05 - for performer lead in";
const std::string testTone = "test tone";
const std::string off = "OFF";
const std::string on = "ON";
const std::string resetFaders = "reset faders";
const std::string info = "INFO";
const std::string question = "?";
const std::string playWithSoundfile = "Play with soundfile";
const std::string score = "score";
}  // namespace text
}  // namespace

namespace {

// The text of a float as the toolkit's number-to-text writes it.
int formatFloat(char* out, size_t size, float value) {
    return std::snprintf(out, size, "%g", static_cast<double>(value));
}

// head, tail and end in a row, rebuilt only when one of them has changed.
void keepText(std::string& text, const char* head, const std::string& tail, const char* end = "") {
    const size_t headLength = std::char_traits<char>::length(head);
    const size_t endLength = std::char_traits<char>::length(end);
    if (text.size() == headLength + tail.size() + endLength && text.compare(0, headLength, head) == 0 &&
        text.compare(headLength, tail.size(), tail) == 0 && text.compare(headLength + tail.size(), endLength, end) == 0)
        return;
    text.assign(head);
    text.append(tail);
    text.append(end);
}

// Whole minutes and the seconds within the minute of a clock in ms; 0 and 0
// for a clock that has not started.
void splitClock(float clock, float& minutes, float& seconds) {
    if (clock > 0) {
        minutes = std::floor(clock / 60000);
        seconds = (clock - minutes * 60000) / 1000;
    } else {
        minutes = 0;
        seconds = 0;
    }
}

// "m : ss" while running, else "0 : 00"; minutes are never padded.
void clockText(std::string& text, int running, float minutes, float seconds) {
    if (running != 1) {
        text.assign("0 : 00");
        return;
    }
    char buffer[96];
    int length = formatFloat(buffer, sizeof buffer, minutes);
    length += std::snprintf(buffer + length, sizeof buffer - length, " : %s", seconds < 10 ? "0" : "");
    formatFloat(buffer + length, sizeof buffer - length, std::floor(seconds));
    text.assign(buffer);
}

}  // namespace

void ofApp::draw() {
    serviceTake();
    if (resetRequested == 1 && resetMayRun()) deferredReset();
    if (controlWindowHandle.expired()) controlWindowHandle = ofGetCurrentWindow();

    const float P = rangeBlockY;
    const float Y = mixerOffsetY;
    const float X = buttonsOffsetX;
    ofSetRectMode(OF_RECTMODE_CORNER);

    // Range caption and info column.
    ofFill();
    ofSetColor(0, 0, 0);
    fontSmall.drawString(text::rangeCaption, 10, P + 145);
    ofSetColor(0);
    ofNoFill();
    ofSetLineWidth(1);
    ofDrawRectangle(611, 15, 200, 675);
    ofFill();
    // Without sound the device lines give way to the plain words why, in
    // the warning's red; while the stream opens the names say so.
    if (!noSoundText.empty()) {
        ofSetColor(200, 0, 40, 255);
        fontSmall.drawString(noSoundText, 615, 40);
        ofSetColor(0);
    } else {
        const char* opening = soundStage == SoundStage::opening ? " (opening)" : "";
        keepText(inputDeviceText, "INPUT DEVICE:\n ", inputDeviceName, opening);
        keepText(outputDeviceText, "OUTPUT DEVICE:\n ", outputDeviceName, opening);
        fontSmall.drawString(inputDeviceText, 615, 40);
        fontSmall.drawString(outputDeviceText, 615, 80);
    }
    fontSmall.drawString(text::ifWrong, 615, 120);
    ofSetColor(200, 0, 40, 255);
    fontSmall.drawString(text::monoInput, 615, 150);
    ofSetColor(0);
    fontSmall.drawString(text::macMic, 615, 260);
    ofSetColor(250, 0, 100, 250);
    fontHuge.drawString(text::performance, 615, 310);
    fontSmall.drawString(text::turnOff, 615, 330);

    // Range pointers pointing down at the keyboard, the bar joining their bases.
    const float lowX = lowMarkerX, highX = highMarkerX;
    ofSetColor(100, 100, 100);
    ofDrawTriangle(lowX - 14, P + 155, lowX + 14, P + 155, lowX, P + 173);
    ofDrawTriangle(highX - 14, P + 155, highX + 14, P + 155, highX, P + 173);
    ofDrawRectangle(lowX, P + 155, highX - lowX, 8);
    // Blinks with the score window's frames until a pointer is grabbed.
    if (rangeWarningSteady != 0 || scoreFrameCounter % 60 <= 29) {
        ofSetColor(255, 0, 0, 255);
        fontSmall.drawString(text::setPitchRange, 300, P + 150);
    }
    ofSetColor(255);
    keyboardImage.draw(10, P + 175);

    // The picture spans notes 21 to 108 over x 10 to 610.
    lowPitch = std::floor(ofMap(lowX, 10, 610, 21, 108, false));
    highPitch = std::floor(ofMap(highX, 10, 610, 21, 108, false));
    splitClock(pieceClock, clockMinutes, clockSeconds);
    splitClock(sectionTime, sectionMinutes, sectionSeconds);

    // Start button and instructions.
    ofNoFill();
    ofSetLineWidth(2);
    ofSetColor(80, 80, 80, 200);
    ofDrawRectRounded(7, Y + 257, 81, 56, 3);
    ofFill();
    if (soundfileMode != 0) ofSetColor(180, 180, 180);
    else if (running != 0) ofSetColor(255, 0, 0);
    else ofSetColor(0, 255, 0);
    ofDrawRectRounded(10, Y + 260, 75, 50, 3);
    ofSetColor(255);
    if (running != 0) ofDrawRectRounded(30, Y + 275, 35, 20, 3);
    else ofDrawTriangle(28, Y + 270, 28, Y + 300, 65, Y + 285);
    ofSetColor(0, 0, 0, 255);
    fontMedium.drawString(text::startStop, 120, Y + 270);
    fontSmall.drawString(text::rehearse, 120, Y + 290);

    // Clock box.
    ofNoFill();
    ofSetLineWidth(2);
    ofSetColor(0, 0, 0);
    ofDrawRectangle(5, 15, 600, 75);
    ofFill();
    char number[32];
    std::snprintf(number, sizeof number, "section: %d", currentSection + 1);
    sectionText.assign(number);
    fontHuge.drawString(sectionText, 225, 47);
    ofSetColor(0, 0, 255);
    fontHuge.drawString(text::time, 15, 80);
    ofSetColor(0, 0, 0);
    fontHuge.drawString(text::inSection, 220, 80);
    clockText(pieceClockText, running, clockMinutes, clockSeconds);
    clockText(sectionClockText, running, sectionMinutes, sectionSeconds);
    ofSetColor(0, 0, 255);
    fontHuge.drawString(pieceClockText, 100, 80);
    ofSetColor(0, 0, 0);
    fontHuge.drawString(sectionClockText, 400, 80);
    ofSetColor(0);
    fontSmall.drawString(text::durations, 10, 130);
    fontSmall.drawString(text::titlesStart, 10, 155);
    // A take that cannot be made or was cut short, until the next run starts.
    if (!take.problem().empty()) {
        ofSetColor(200, 0, 40, 255);
        fontSmall.drawString(take.problem(), 10, 180);
        ofSetColor(0);
    }

    // Right button column; the buttons that act only while idle grey out in a run.
    const auto ownOrGreyed = [this](int r, int g, int b, int a) {
        if (running != 0) ofSetColor(190, 190, 190, 100);
        else ofSetColor(r, g, b, a);
    };
    ownOrGreyed(0, 100, 100, 100);
    ofDrawRectRounded(X + 610, Y + 454, 30, 30, 3);
    ofSetColor(0, 0, 0, 250);
    fontSmall.drawString(text::testTone, X + 654, Y + 467);
    if (testTone == 0) {
        fontSmall.drawString(text::off, X + 614, Y + 472);
    } else if (running == 0) {
        ofSetColor(200, 0, 0, 255);
        fontSmall.drawString(text::on, X + 614, Y + 472);
    }
    ofSetColor(0, 0, 0, 250);
    fontSmall.drawString(text::resetFaders, X + 654, Y + 510);
    ownOrGreyed(0, 100, 50, 200);
    ofDrawRectRounded(X + 610, Y + 500, 25, 20, 3);
    ofSetColor(0, 0, 0, 250);
    fontSmall.drawString(text::info, X + 654, Y + 558);
    ownOrGreyed(30, 178, 227, 255);
    ofDrawRectangle(X + 610, Y + 530, 30, 30);
    ofSetColor(255);
    fontLarge.drawString(text::question, X + 618, Y + 553);
    ofSetColor(0);
    fontSmall.drawString(text::playWithSoundfile, X + 603, 550);
    if (soundfileMode != 0) ofSetColor(255, 110, 110);
    else if (running != 0) ofSetColor(180, 180, 180);
    else ofSetColor(110, 255, 110);
    ofDrawRectRounded(X + 610, Y + 595, 65, 40, 3);
    ofSetColor(255);
    if (soundfileMode == 0) ofDrawTriangle(X + 628, Y + 625, X + 628, Y + 605, X + 665, Y + 615);
    else ofDrawRectRounded(X + 625, Y + 605, 35, 20, 3);
    ownOrGreyed(30, 178, 227, 255);
    ofDrawRectRounded(X + 610, Y + 660, 70, 30, 3);
    ofSetColor(0);
    fontSmall.drawString(text::score, X + 618, Y + 679);

    drawMixer();
}
