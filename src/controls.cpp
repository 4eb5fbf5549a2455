// The control window's drag, release and move handlers: range pointers,
// trigger slider, the six faders and the hover cursor. They act in every
// performance state. Main thread.
#include <cmath>

#include "ofApp.h"

// Each drag event is handled by position alone: a fader follows the cursor while it is inside that
// fader's column, with no grab to hold it. The range pointers do latch, through draggingLow and
// draggingHigh, until mouseReleased clears them.
void ofApp::mouseDragged(int x, int y, int) {
    const float P = rangeBlockY;
    const float Y = mixerOffsetY;

    // A pointer is grabbed where it lay at the last release, whatever y is.
    if (std::fabs(x - committedLowX) < 10) {
        // The test uses the committed position, which stays put during a drag, so the flag holds
        // once the cursor has moved further away. Pointers committed close together can both be
        // grabbed.
        draggingLow = 1.0f;
        rangeWarningSteady = 1;
    }
    if (std::fabs(x - committedHighX) < 10) {
        draggingHigh = 1.0f;
        rangeWarningSteady = 1;
    }

    // Leaving this band only pauses a grabbed pointer, since its flag stays set and coming back
    // resumes the move.
    if (y > P + 140 && y < P + 170) {
        if (x >= 10 && x <= 509 && draggingLow != 0) lowMarkerX = x;
        // A dragged high pointer is kept right of the low one: with low at 320, dragging high to
        // 300 puts it at 335.
        if (draggingHigh != 0) {
            if (x >= 210 && x <= 609) highMarkerX = x;
            if (lowMarkerX >= highMarkerX) highMarkerX = lowMarkerX + 15;
        }
    }

    const bool inStrips = y > Y + 345 && y < Y + 552;
    // y grows downwards, so the map runs from bottom to top. It does not clamp, and the band is
    // slightly longer than the scale: one pixel below the bottom gives -0.5. Columns 111 to 114
    // also belong to the input fader, so both move there.
    if (x >= 81 && x <= 114 && inStrips) triggerLevel = ofMap(y, Y + 550, Y + 350, 0, 100);

    if (inStrips) {
        struct Fader {
            int left, right;
            float* knobY;
            float* gain;
            const char* key;
        };
        const Fader faders[] = {{111, 134, &inputKnobY, &inputGain, "inputlev"},
                                {171, 194, &fxKnobY, &fxGain, "fxlev"},
                                {231, 254, &instKnobY, &instGain, "ampinstlev"},
                                {321, 344, &masterKnobY, &masterGain, "masterlev"}};
        for (const Fader& f : faders) {
            if (x < f.left || x > f.right) continue;
            *f.knobY = y;
            // The lowest part of the travel is silence.
            const float v = ofMap(y, Y + 550, Y + 350, 0, 1.43f);
            *f.gain = v < 0.1f ? 0 : v;
            // Sends the gain after the cut-off. At Y + 410, 140 of 200 pixels up, it is 1.001, the
            // line drawMixer marks +0db; 13 pixels up gives 0.093, hence 0.
            sendToPd("TO_PD_LEVS", f.key, *f.gain);
        }
    }

    // These bounds lie on the ends of the maps below, so the unclamped results stay in range: Y +
    // 480 gives decay 50 and wet 0.5.
    const bool inReverb = y > Y + 420 && y < Y + 540;
    if (x >= 401 && x <= 419 && inReverb) {
        decayKnobY = y;
        reverbDecay = ofMap(y, Y + 540, Y + 420, 0, 100);
        sendToPd("TO_PD_LEVS", "rvblev", reverbDecay);
    }
    if (x >= 431 && x <= 449 && inReverb) {
        wetKnobY = y;
        reverbWet = ofMap(y, Y + 540, Y + 420, 0, 1);
        sendToPd("TO_PD_LEVS", "rvbwetlev", reverbWet);
    }
}

void ofApp::mouseReleased(int, int, int) {
    // The next grab is measured from here, so this runs on every release, whether or not a pointer
    // moved.
    committedLowX = lowMarkerX;
    committedHighX = highMarkerX;
    draggingLow = 0.0f;
    draggingHigh = 0.0f;
}

void ofApp::mouseMoved(int x, int y) {
    // The cursor shows what the previous move found.
    if (auto window = controlWindowHandle.lock()) {
        if (hover == 1) window->setCursorHand();
        else window->setCursorArrow();
    } else if (hover == 1) {
        // Without a live control window handle, the global call acts on whichever window is
        // current.
        ofSetCursorHand();
    } else {
        ofSetCursorArrow();
    }

    const float P = rangeBlockY;
    const float Y = mixerOffsetY;
    const float X = buttonsOffsetX;
    const auto within = [](float v, float low, float high) { return v >= low && v <= high; };
    const auto between = [](float v, float low, float high) { return v > low && v < high; };
    const bool strips = between(y, Y + 345, Y + 552);
    const bool pointerBand = between(y, P + 140, P + 170);
    const bool reverbRow = between(y, Y + 420, Y + 540);

    const bool over =
        (within(x, 10, 84) && between(y, Y + 260, Y + 310)) ||
        (x >= X + 610 && x < X + 675 && between(y, Y + 595, Y + 635)) ||
        (x >= X + 610 && x < X + 680 && between(y, Y + 660, Y + 730)) ||
        (within(x, 11, 113) && strips) ||
        (x >= lowMarkerX - 20 && x < lowMarkerX + 10 && pointerBand) ||
        (x >= highMarkerX - 10 && x < highMarkerX + 20 && pointerBand) ||
        ((within(x, 111, 134) || within(x, 171, 194) || within(x, 231, 254) || within(x, 321, 344)) && strips) ||
        (within(x, 11, 309) && between(y, Y + 625, Y + 670)) ||
        ((within(x, 401, 419) || within(x, 431, 449) || within(x, 461, 479)) && reverbRow) ||
        (between(x, X + 610, X + 640) && between(y, Y + 443, Y + 485)) ||
        (between(x, X + 610, X + 632) && between(y, Y + 500, Y + 520)) ||
        (between(x, X + 610, X + 632) && between(y, Y + 530, Y + 560));
    // Kept in a member because the next call reads it before testing the new position.
    hover = over ? 1 : 0;
}
