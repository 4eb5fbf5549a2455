// What the main loop and the application see of a window.
#pragma once

#include <memory>

#include "ofEvents.h"
#include "ofVec.h"
#include "ofWindowSettings.h"

class ofGLRenderer;

class ofAppBaseWindow : public std::enable_shared_from_this<ofAppBaseWindow> {
public:
    virtual ~ofAppBaseWindow() {
        if (currentWindow == this) currentWindow = nullptr;
    }

    // The window whose context was made current last (ofGetCurrentWindow).
    static ofAppBaseWindow* getCurrent() { return currentWindow; }

    virtual ofCoreEvents& events() = 0;
    virtual ofGLRenderer* renderer() = 0;

    // Makes this window's GL context and renderer the current ones.
    virtual void makeCurrent() = 0;
    // One frame: update event, then clear, draw event, flush and swap.
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void swapBuffers() = 0;

    // Asks the main loop to remove this window after the current frame.
    virtual void setWindowShouldClose() = 0;
    virtual bool getWindowShouldClose() = 0;
    // Hides the window for good; its GL context lives until the object goes.
    virtual void close() = 0;

    virtual ofVec2f getWindowPosition() = 0;
    virtual ofVec2f getWindowSize() = 0;
    virtual ofVec2f getScreenSize() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual ofWindowMode getWindowMode() = 0;

    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void setWindowPosition(int x, int y) = 0;
    virtual void setWindowShape(int w, int h) = 0;
    virtual void setVerticalSync(bool enabled) = 0;

    virtual void showCursor() = 0;
    virtual void hideCursor() = 0;
    virtual void setCursorHand() = 0;
    virtual void setCursorArrow() = 0;

    // Test seams: input delivered as if it came from the window system.
    void notifyKeyPressed(int key) { events().notifyKeyPressed(key); }
    void notifyKeyReleased(int key) { events().notifyKeyReleased(key); }
    void notifyMousePressed(float x, float y, int button) { events().notifyMousePressed(x, y, button); }
    void notifyMouseDragged(float x, float y, int button) { events().notifyMouseDragged(x, y, button); }
    void notifyMouseReleased(float x, float y, int button) { events().notifyMouseReleased(x, y, button); }
    void notifyMouseMoved(float x, float y) { events().notifyMouseMoved(x, y); }
    void notifyMouseScrolled(float x, float y, float scrollX, float scrollY) {
        events().notifyMouseScrolled(x, y, scrollX, scrollY);
    }
    void notifyDragEvent(const ofDragInfo& info) { events().notifyDragEvent(info); }

protected:
    static void setCurrent(ofAppBaseWindow* window) { currentWindow = window; }

private:
    inline static ofAppBaseWindow* currentWindow = nullptr;
};
