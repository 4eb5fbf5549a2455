// What tools/bench.sh needs of the program: with the toolkit's frame log on
// (VELMOOR_FRAME_LOG), every score frame is tagged with the section it draws
// (-1 while idle). The voices are always the patch's, from what comes in.
#pragma once

#include "ofAppBaseWindow.h"

class ofApp;

// Main thread, once, before the main loop. Does nothing when the log is off.
void attachBenchDrive(ofAppBaseWindow& scoreWindow, ofApp& app);
