// Score set-up, run once while the score window is current.
#include "ofApp.h"

void ofApp::setupScore() {
    ofSetDataPathRoot("../Resources/data/");
    ofSetFrameRate(60);
    ofShowCursor();
    ofSetBackgroundColor(0, 0, 0, 255);
}
