// What a window is made from: size, position, mode, GL version and the
// framebuffer's format. The defaults are those every window of the program
// keeps unless it says otherwise.
#pragma once

#include <memory>
#include <string>

#include "ofVec.h"

class ofAppBaseWindow;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

class ofWindowSettings {
public:
    virtual ~ofWindowSettings() = default;

    void setSize(int w, int h) {
        width = w;
        height = h;
    }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Without a position the window system places the window.
    void setPosition(const ofVec2f& p) {
        position = p;
        positionSet = true;
    }
    const ofVec2f& getPosition() const { return position; }
    bool isPositionSet() const { return positionSet; }

    std::string title;
    ofWindowMode windowMode = OF_WINDOW;

protected:
    int width = 1024;
    int height = 768;
    ofVec2f position;
    bool positionSet = false;
};

class ofGLWindowSettings : public ofWindowSettings {
public:
    void setGLVersion(int major, int minor) {
        glVersionMajor = major;
        glVersionMinor = minor;
    }
    int glVersionMajor = 2;
    int glVersionMinor = 1;
};

class ofGLFWWindowSettings : public ofGLWindowSettings {
public:
    int numSamples = 4;
    bool doubleBuffering = true;
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 0;
    bool stereo = false;
    bool visible = true;
    bool iconified = false;
    bool decorated = true;
    bool resizable = true;
    // Full screen goes to the monitor at the window's position, else this one.
    int monitor = 0;
    bool multiMonitorFullScreen = false;
    // The X class (WM_CLASS), shared by the program's windows, and the
    // instance name that tells each apart (a window manager rule can place
    // one by it). GLFW's own when empty; the instance is the class when
    // only the class is given.
    std::string className;
    std::string instanceName;
    // A window to share the GL context with; none by default.
    std::shared_ptr<ofAppBaseWindow> shareContextWith;
};
