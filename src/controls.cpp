// Hover cursor, range pointers, trigger slider and faders.
#include "ofApp.h"

void ofApp::mouseMoved(int, int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
