// Score set-up, run once while the score window is current.
#include "ofApp.h"

void ofApp::setupScore() {
    ofSetDataPathRoot("../Resources/data/");
    scoreWidth = static_cast<float>(ofGetWidth());
    scoreHeight = static_cast<float>(ofGetHeight());
    ofShowCursor();
    scoreScale = scoreWidth / 1280.0f;
    sectionDurations = {205000, 180000, 250000};
    startSound0Time = sectionDurations[0] - 30000;
    // 5000 is the lead-in of section 0; introOffset is not assigned yet.
    startSound1Time = sectionDurations[0] + sectionDurations[1] + 5000 - 30000;
    ofSetFrameRate(60);
    sendScorePositions();
    ofSetBackgroundColor(0, 0, 0, 255);
}

// Before the engine starts these reach nothing; the performance set-up sends
// them again once the patch is open.
void ofApp::sendScorePositions() {
    const double W = scoreWidth;
    const double shares[8] = {0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.1, 0.5};
    for (int i = 0; i < 8; ++i)
        sendToPd("TO_PD_XV", "xpo" + std::to_string(i), static_cast<float>(W * shares[i]));
    sendToPd("TO_PD_XV", "startsound0time", startSound0Time);
    sendToPd("TO_PD_XV", "startsound1time", startSound1Time);
}
