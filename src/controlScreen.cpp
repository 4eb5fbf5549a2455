// The control screen, drawn every frame of the control window.
#include "ofApp.h"

void ofApp::draw() {
    if (resetRequested == 1) deferredReset();
}
