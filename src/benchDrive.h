// What tools/bench.sh drives in the program, off unless the environment asks:
//   VELMOOR_BENCH_VOICES=<n>  voices 0 to n-1 read loud (85, pitch sweeping
//                             through the default range), the others silent,
//                             in every score frame, as the analysis would report;
// and, with the toolkit's frame log on, every score frame is tagged with the
// section it draws (-1 while idle).
#pragma once

#include "ofAppBaseWindow.h"

class ofApp;

// Main thread, once, before the main loop. Does nothing when neither is set.
void attachBenchDrive(ofAppBaseWindow& scoreWindow, ofApp& app);
