#include "windowLayout.h"

namespace {
ofGLFWWindowSettings baseSettings() {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(2, 1);
    settings.numSamples = 4;
    // One class for the program; each window's instance name tells them
    // apart, so a window manager rule can place the score window.
    settings.className = "Velmoor";
    // Nothing tests depth: a depth buffer would only take memory and clears.
    settings.depthBits = 0;
    return settings;
}
}  // namespace

ofGLFWWindowSettings controlWindowSettings() {
    ofGLFWWindowSettings settings = baseSettings();
    settings.instanceName = "velmoor-control";
    // The control screen is drawn with 4 samples into its frame cache (set
    // up with the application) and shown from there.
    settings.numSamples = 0;
    settings.setSize(850, 700);
    settings.setPosition(ofVec2f(0, 0));
    settings.windowMode = OF_WINDOW;
    return settings;
}

ofGLFWWindowSettings scoreWindowSettings(const std::vector<ofDisplayInfo>& displays) {
    ofGLFWWindowSettings settings = baseSettings();
    settings.instanceName = "velmoor-score";
    // The window only shows the single-sample score frame buffer, copied
    // pixel for pixel: samples would change no pixel and cost fill and memory.
    settings.numSamples = 0;
    if (displays.size() > 1) {
        const ofDisplayInfo& last = displays.back();
        settings.setSize(last.width, last.height);
        settings.setPosition(ofVec2f(static_cast<float>(displays.front().width), 0));
        settings.windowMode = OF_FULLSCREEN;
    } else {
        settings.setSize(1280, 720);
        settings.setPosition(ofVec2f(350, 0));
        settings.windowMode = OF_WINDOW;
    }
    return settings;
}
