// Keys and the transport buttons of the control window.
#include "ofApp.h"

void ofApp::keyPressed(int) {}
void ofApp::mousePressed(int, int, int) {}
