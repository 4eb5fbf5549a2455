// The score window's update and draw handlers: the piece and section clocks,
// the first-update messages, the section timeline and the frame buffer pass.
#include <cstdlib>
#include <fstream>

#include "ofApp.h"
#include "wordsFade.h"

namespace {

// Replaces a leading $HOME (or ${HOME}) of an XDG user-dirs value.
std::string expandHome(const std::string& value, const std::string& home) {
    for (const char* prefix : {"$HOME", "${HOME}"}) {
        const std::string p = prefix;
        if (value.compare(0, p.size(), p) == 0) return home + value.substr(p.size());
    }
    return value;
}

// XDG_DESKTOP_DIR="..." from a user-dirs.dirs file; empty when absent.
std::string desktopFromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    const std::string key = "XDG_DESKTOP_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!value.empty()) return expandHome(value, home);
    }
    return "";
}

}  // namespace

std::string ofApp::desktopFolder() {
    const char* homeVar = std::getenv("HOME");
    const std::string home = homeVar ? homeVar : "";
    const char* configVar = std::getenv("XDG_CONFIG_HOME");
    std::string config = configVar && *configVar ? configVar : "";
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (!config.empty()) {
        const std::string fromFile = desktopFromUserDirs(config + "/user-dirs.dirs", home);
        if (!fromFile.empty()) return fromFile;
    }
    // No home, no folder: the patch gets an empty symbol.
    if (home.empty()) return "";
    return home + "/Desktop";
}

void ofApp::beginSectionInit(int section) {
    sectionInitDone[section] = true;
    earlySlotCounter = 0;
    leadSlotCounter = 0;
    lateSlotCounter = 0;
    slotPositionCounter = 0;
}

void ofApp::setSlotEndTimesAndZeroClock() {
    // T still holds the old section's time here (0 after a stop).
    for (int k = 0; k < 8; ++k) {
        const wordsFade& slot = *wordSlots[k];
        slotEndTimes[k] = sectionTime + slot.fadeInMs + slot.holdMs + slot.fadeOutMs + 800;
    }
    sectionStart = {0, 0, 0};
    sectionTime = 0;
}

void ofApp::latchSectionClock(int section) {
    if (sectionStart[section] == 0) sectionStart[section] = pieceClock;
    sectionTime = pieceClock - sectionStart[section];
}

void ofApp::updateScore(ofEventArgs&) {
    if (running != 1) return;

    if (initialSent == 0) {
        initialSent = 1;
        const std::string desktop = recordingFolder();
        sendToPd("TO_PD", "width", scoreWidth);
        sendToPd("TO_PD", "height", scoreHeight);
        sendToPd("TO_PD", "desktop", desktop);
        sendToPd("TO_PD_RANGES", "amploF", 0.0f);
        sendToPd("TO_PD_LEVS", "inputlev", 1.0f);
        // The patch now plays the input at 1: the IN to FX fader shows it.
        inputGain = 1.0f;
        inputKnobY = ofMap(inputGain, 0, 1.43f, mixerOffsetY + 550, mixerOffsetY + 350);
        sendToPd("TO_PD_DURS", "sect0dur", sectionDurations[0]);
        sendToPd("TO_PD_DURS", "sect1dur", sectionDurations[1]);
        sendToPd("TO_PD_DURS", "sect2dur", sectionDurations[2]);
    }

    // T as the previous frame's section update left it.
    if (sectionTime >= sectionDurations[0] && currentSection == 0)
        requestedSection = 1;
    else if (sectionTime >= sectionDurations[1] && currentSection == 1)
        requestedSection = 2;

    if (requestedSection != currentSection) {
        currentSection = requestedSection;
        sendToPd("TO_PD", "section", static_cast<float>(currentSection));
    }

    switch (currentSection) {
        case 0: updateSection0(); break;
        case 1: updateSection1(); break;
        case 2: updateSection2(); break;
        default: break;
    }
}

void ofApp::prepareScoreDrawing() {
    scoreDrawingPrepared = true;
    std::vector<const ofTexture*> atlases;
    for (const ofTrueTypeFont* font : {&fontRegular100, &fontRegular37, &fontBoldItalic50, &fontBoldItalic25,
                                       &fontBold30, &fontBoldItalic35, &fontRegular33, &fontRegular27, &fontBold27,
                                       &fontRegular45, &fontRegular35})
        atlases.push_back(&font->getFontTexture());
    scoreFbo.begin();
    ofPrepareDrawing(atlases);
    scoreFbo.end();
    ofPrepareDrawing({&scoreFbo.getTexture()});
}

void ofApp::drawScore(ofEventArgs&) {
    if (scoreFrameCounter++ >= 1800) rangeWarningSteady = 1;
    ofSetRectMode(OF_RECTMODE_CORNER);
    const float now = static_cast<float>(ofGetElapsedTimeMillis());
    if (running == 0) {
        runStart = now;
        // In an idle frame after the first: the piece's first frame then
        // does not wait for the driver to build its programs.
        if (!scoreDrawingPrepared && scoreFrameCounter > 1) prepareScoreDrawing();
        return;
    }
    pieceClock = now - runStart;

    scoreFbo.begin();
    ofFill();
    ofSetColor(0, 0, 0, static_cast<int>(trailAlpha));
    ofDrawRectangle(0, 0, scoreWidth, scoreHeight);
    switch (currentSection) {
        case 0: drawSection0(); break;
        case 1: drawSection1(); break;
        case 2: drawSection2(); break;
        default: break;
    }
    scoreFbo.end();
    // Untinted: the window's own colour, which the buffer pass restored.
    ofSetColor(255);
    scoreFbo.draw(0, 0);
}
