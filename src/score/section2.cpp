// Section 2: its one-time initialisation's common steps and its clock; the
// closing choreography comes later.
#include "ofApp.h"

void ofApp::updateSection2() {
    if (!sectionInitDone[2]) {
        beginSectionInit(2);
        setSlotEndTimesAndZeroClock();
    }
    latchSectionClock(2);
}

void ofApp::drawSection2() {}
