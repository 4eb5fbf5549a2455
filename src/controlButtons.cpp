// The test-tone, reset-faders, INFO and score buttons of the control window.
// The press handler calls them only while no performance runs. Main thread.
#include "documents.h"
#include "ofApp.h"

void ofApp::pressControlButtons(int x, int y) {
    const float X = buttonsOffsetX;
    const float Y = mixerOffsetY;
    const auto gainKnob = [Y](float gain) { return ofMap(gain, 0, 1.43f, Y + 550, Y + 350); };
    const auto reverbKnob = [Y](float value, float top) { return ofMap(value, 0, top, Y + 540, Y + 420); };

    if (x > X + 600 && x < X + 630 && y > Y + 440 && y < Y + 474) {
        testTone = testTone == 0.0f ? 1.0f : 0.0f;
        // The patch's input level goes to 1 for the tone; the fader keeps its gain.
        sendToPd("TO_PD_LEVS", "inputlev", 1);
        inputKnobY = gainKnob(inputGain);
        masterKnobY = gainKnob(masterGain);
        instKnobY = gainKnob(instGain);
        fxKnobY = gainKnob(fxGain);
        sendToPd("TO_PD_LEVS", "testtoggle", testTone);
        return;
    }
    if (x > X + 610 && x < X + 632 && y > Y + 500 && y < Y + 520) {
        // Every second click acts: a click while armed only disarms.
        if (faderResetArmed == 1) {
            faderResetArmed = 0;
            return;
        }
        faderResetArmed = 1;
        masterGain = 1.0f;
        inputGain = 1.0f;
        fxGain = 1.0f;
        instGain = 0.2f;
        reverbDecay = 80;
        reverbWet = 0.8f;
        reverbDry = 0.9f;
        inputKnobY = gainKnob(inputGain);
        fxKnobY = gainKnob(fxGain);
        instKnobY = gainKnob(instGain);
        masterKnobY = gainKnob(masterGain);
        decayKnobY = reverbKnob(reverbDecay, 100);
        wetKnobY = reverbKnob(reverbWet, 1);
        sendAllLevels();
        return;
    }
    if (x > X + 610 && x < X + 632 && y > Y + 530 && y < Y + 560) {
        pdfPath = "../Resources/data/info.pdf";
        documentOpener(pdfPath);
        return;
    }
    if (x >= X + 610 && x < X + 680 && y > Y + 660 && y < Y + 730) {
        pdfPath = "../Resources/data/score.pdf";
        documentOpener(pdfPath);
    }
}
