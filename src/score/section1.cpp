// Section 1: its one-time initialisation's common steps and its clock; the
// grids, curve, slots and headings come with its choreography.
#include "ofApp.h"

void ofApp::updateSection1() {
    if (!sectionInitDone[1]) {
        beginSectionInit(1);
        setSlotEndTimesAndZeroClock();
    }
    latchSectionClock(1);
}

void ofApp::drawSection1() {}
