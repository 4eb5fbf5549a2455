// A window of its own GL context through GLFW, with one fixed-function
// renderer. Main thread only.
#pragma once

#include <memory>

#include "ofAppBaseWindow.h"
#include "ofGLRenderer.h"
#include "ofWindowSettings.h"

struct GLFWwindow;
struct GLFWcursor;

// Starts GLFW once; false, with a log line, when there is no window system.
bool ofInitWindowSystem();

class ofAppGLFWWindow : public ofAppBaseWindow {
public:
    ofAppGLFWWindow();
    ~ofAppGLFWWindow() override;
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    // Opens the window and its context (left current) and makes the renderer.
    // False, with a log line, when the window system refuses.
    bool setup(const ofGLFWWindowSettings& settings);

    ofCoreEvents& events() override { return coreEvents; }
    ofGLRenderer* renderer() override { return glRenderer.get(); }
    GLFWwindow* getGLFWWindow() { return window; }
    const ofGLFWWindowSettings& getSettings() const { return settings; }

    void makeCurrent() override;
    void update() override;
    void draw() override;
    void swapBuffers() override;

    void setWindowShouldClose() override;
    bool getWindowShouldClose() override;
    void close() override;

    ofVec2f getWindowPosition() override;
    ofVec2f getWindowSize() override;
    ofVec2f getScreenSize() override;
    int getWidth() override;
    int getHeight() override;
    ofWindowMode getWindowMode() override { return settings.windowMode; }

    void setWindowTitle(const std::string& title) override;
    void setWindowPosition(int x, int y) override;
    void setWindowShape(int w, int h) override;
    void setVerticalSync(bool enabled) override;

    void showCursor() override;
    void hideCursor() override;
    void setCursorHand() override;
    void setCursorArrow() override;

private:
    // Full screen on its monitor, or a window at its position; null on failure.
    GLFWwindow* createWindow(GLFWwindow* share);
    static ofAppGLFWWindow* owner(GLFWwindow* w);
    static void keyCallback(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void charCallback(GLFWwindow* w, unsigned int codepoint);
    static void mouseButtonCallback(GLFWwindow* w, int button, int action, int mods);
    static void cursorPosCallback(GLFWwindow* w, double x, double y);
    static void cursorEnterCallback(GLFWwindow* w, int entered);
    static void scrollCallback(GLFWwindow* w, double dx, double dy);
    static void framebufferSizeCallback(GLFWwindow* w, int width, int height);
    static void dropCallback(GLFWwindow* w, int count, const char** paths);

    ofGLFWWindowSettings settings;
    GLFWwindow* window = nullptr;
    std::unique_ptr<ofGLRenderer> glRenderer;
    ofCoreEvents coreEvents;
    bool closed = false;
    int buttonsHeld = 0;    // bit per mouse button, for drag events
    int lastButton = 0;
    // Character codes of printable keys held down, by GLFW key, so the
    // release reports the same code as the press.
    int pendingPrintableKey = -1;
    int printableCodes[512] = {};
};
