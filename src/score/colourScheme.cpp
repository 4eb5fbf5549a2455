// The score's colour table (see colourScheme.h).
#include "colourScheme.h"

#include <cmath>

#include "ofUtils.h"

schemeColour colourScheme(int scheme, float amplitude, float ampLo, float ampHi) {
    // The amplitude term: amplitude over the class's range onto lo..hi, clamped.
    auto m = [&](float lo, float hi) { return ofMap(amplitude, ampLo, ampHi, lo, hi); };
    schemeColour c;
    switch (scheme) {
    // With ampLo 10, ampHi 90 and amplitude 50, m is halfway and red is 60.
    case 0: c = {m(30, 90), 130, 200}; break;
    case 1: c = {80, m(190, 210), 10}; break;
    case 2: c = {m(10, 20), 200, 160}; break;
    case 3: c = {80 + ofRandom(30), m(200, 230), 77}; break;
    case 4: c = {200 + ofRandom(30), m(200, 230), 115}; break;
    case 5: c = {m(190, 220), 200, 180}; break;
    case 6: c = {m(90, 165), m(190, 225), 230}; break;
    case 10:
        c.r = 91 + ofRandom(50);
        c.g = 30;
        c.b = 15 + ofRandom(100);
        break;
    case 11: {
        // One draw serves all three channels, so the row is always a grey, from 50 to just under
        // 200.
        const float v = 50 + ofRandom(150);
        c = {v, v, v};
        break;
    }
    case 12: c = {80, m(150, 190), m(40, 100)}; break;
    case 13: c = {255, 255, 255}; break;
    case 19: c = {15, m(30, 50), m(240, 255)}; break;
    default: c = {6, m(130, 170), m(130, 170)}; break;
    }
    return c;
}

int schemeRow(float scheme) {
    // The negated test catches NaN as well, before the cast could meet it. 12.9 gives 12, and -0.5
    // gives 0, which is a real row and not the default.
    if (!(std::fabs(scheme) < 2147483520.0f)) return -1;
    return static_cast<int>(scheme);
}

int colourChannel(float value) {
    // NaN fails the comparison and so leaves here; further down, 254.9 becomes 254.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<int>(value);
}
