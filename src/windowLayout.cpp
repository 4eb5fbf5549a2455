#include "windowLayout.h"

namespace {
ofGLFWWindowSettings baseSettings() {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(2, 1);
    settings.numSamples = 4;
    settings.className = "velmoor";
    return settings;
}
}  // namespace

ofGLFWWindowSettings controlWindowSettings() {
    ofGLFWWindowSettings settings = baseSettings();
    settings.setSize(850, 700);
    settings.setPosition(ofVec2f(0, 0));
    settings.windowMode = OF_WINDOW;
    return settings;
}

ofGLFWWindowSettings scoreWindowSettings(const std::vector<ofDisplayInfo>& displays) {
    ofGLFWWindowSettings settings = baseSettings();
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
