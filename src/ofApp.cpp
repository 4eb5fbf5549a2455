// The control window's callbacks that do nothing in this program.
#include "ofApp.h"

#include "fragCloud.h"

// The sound stream is declared before the Pd wrapper and would outlive it:
// stop the audio thread first.
ofApp::~ofApp() {
    // The helpers write into this object until they are done.
    if (scoreObjectsMade.valid()) scoreObjectsMade.wait();
    soundStream.close();
    drainConsole();
    for (fragCloud* cloud : clouds) delete cloud;
}

void ofApp::windowResized(int, int) {}
void ofApp::keyReleased(int) {}
void ofApp::mouseScrolled(int, int, float, float) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}
