// Performance set-up of the control window and its per-frame background.
#include "ofApp.h"

void ofApp::setup() {
    ofSetDataPathRoot("../Resources/data/");
}

void ofApp::update() {
    ofBackground(255, 255);
}
