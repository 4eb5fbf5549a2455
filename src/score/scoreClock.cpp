// The score window's update and draw handlers.
#include "ofApp.h"

void ofApp::updateScore(ofEventArgs&) {}
void ofApp::drawScore(ofEventArgs&) {}
