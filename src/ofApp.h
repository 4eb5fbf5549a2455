// The application object: owns the whole program's state for both windows.
// Its callbacks serve the control window; updateScore/drawScore serve the
// score window; the audio and Pd callbacks run on the audio thread.
#pragma once

#include <string>

#include "ofMain.h"

class ofApp : public ofBaseApp {
public:
    // ---- control window (main thread) ----
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseScrolled(int x, int y, float scrollX, float scrollY) override;
    void mouseEntered(int x, int y) override;
    void mouseExited(int x, int y) override;
    void dragEvent(ofDragInfo info) override;
    void gotMessage(ofMessage message) override;

    // ---- score window (main thread) ----
    void setupScore();
    void updateScore(ofEventArgs& args);
    void drawScore(ofEventArgs& args);
};
