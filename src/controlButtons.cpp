// The control buttons that act only while idle.
#include "ofApp.h"

void ofApp::pressControlButtons(int, int) {}
