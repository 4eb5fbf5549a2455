// GLFW windows: one context and one renderer each, input turned into the
// window's events.
#include "ofAppGLFWWindow.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>

#include "ofLog.h"

namespace {
// GLFW calls this from inside the call that failed, so the line appears before the caller's own
// message about the same failure.
void logGLFWError(int code, const char* description) {
    ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << description;
}

// The hand has its own slot and any other shape uses the arrow's. If GLFW cannot make the cursor,
// the slot stays null and the next call tries again; glfwSetCursor takes null as the default
// arrow.
GLFWcursor* standardCursor(int shape) {
    // Made once and kept: GLFW frees them at termination.
    static GLFWcursor* hand = nullptr;
    static GLFWcursor* arrow = nullptr;
    // A reference to the static pointer, so the assignment below fills the kept slot and not a
    // local copy.
    GLFWcursor*& slot = shape == GLFW_HAND_CURSOR ? hand : arrow;
    if (!slot) slot = glfwCreateStandardCursor(shape);
    return slot;
}

// The monitor a full-screen window goes to: the one whose corner is the
// asked position, else the one that contains it, else the numbered one.
GLFWmonitor* monitorFor(const ofGLFWWindowSettings& settings) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // Null sends createWindow to its ordinary window path.
    if (count <= 0) return nullptr;
    const int px = static_cast<int>(std::lround(settings.getPosition().x));
    const int py = static_cast<int>(std::lround(settings.getPosition().y));
    if (settings.isPositionSet()) {
        // Exact corners are tried over all monitors before containment, so where monitors overlap,
        // the one that starts at the position wins over an earlier one that merely covers it.
        for (int i = 0; i < count; ++i) {
            int mx = 0, my = 0;
            glfwGetMonitorPos(monitors[i], &mx, &my);
            if (mx == px && my == py) return monitors[i];
        }
        for (int i = 0; i < count; ++i) {
            int mx = 0, my = 0;
            glfwGetMonitorPos(monitors[i], &mx, &my);
            const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
            // The right and bottom edges are excluded. With a 1920 wide monitor at 0 and another
            // at 1920, x = 1919 belongs to the first and x = 1920 to the second.
            if (mode && px >= mx && px < mx + mode->width && py >= my && py < my + mode->height) return monitors[i];
        }
    }
    // A number outside the list falls back to monitor 0, which GLFW makes the primary one.
    const int index = settings.monitor >= 0 && settings.monitor < count ? settings.monitor : 0;
    return monitors[index];
}

// Gives the toolkit's code for a key that types no character, or -1, which tells keyCallback to
// treat the key as printable. Left and right modifiers share one code, as do the two Enter keys.
int specialKey(int key) {
    switch (key) {
        case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
        case GLFW_KEY_TAB: return OF_KEY_TAB;
        case GLFW_KEY_DELETE: return OF_KEY_DEL;
        case GLFW_KEY_LEFT: return OF_KEY_LEFT;
        case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
        case GLFW_KEY_UP: return OF_KEY_UP;
        case GLFW_KEY_DOWN: return OF_KEY_DOWN;
        case GLFW_KEY_PAGE_UP: return OF_KEY_PAGE_UP;
        case GLFW_KEY_PAGE_DOWN: return OF_KEY_PAGE_DOWN;
        case GLFW_KEY_HOME: return OF_KEY_HOME;
        case GLFW_KEY_END: return OF_KEY_END;
        case GLFW_KEY_INSERT: return OF_KEY_INSERT;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT: return OF_KEY_SHIFT;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL: return OF_KEY_CONTROL;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT: return OF_KEY_ALT;
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER: return OF_KEY_SUPER;
        default: break;
    }
    // Relies on both sets of function key codes being consecutive: F3 becomes OF_KEY_F1 + 2.
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return OF_KEY_F1 + (key - GLFW_KEY_F1);
    return -1;
}

// Buttons beyond the three named ones keep their GLFW number.
int mouseButton(int glfwButton) {
    switch (glfwButton) {
        case GLFW_MOUSE_BUTTON_LEFT: return OF_MOUSE_BUTTON_LEFT;
        case GLFW_MOUSE_BUTTON_RIGHT: return OF_MOUSE_BUTTON_RIGHT;
        case GLFW_MOUSE_BUTTON_MIDDLE: return OF_MOUSE_BUTTON_MIDDLE;
        default: return glfwButton;
    }
}
}  // namespace

bool ofInitWindowSystem() {
    // The outcome is remembered either way, so a failed start is not tried again by later calls.
    static int state = 0;  // 0 not tried, 1 running, -1 failed
    if (state == 0) {
        // GLFW allows this before glfwInit, and it has to come first for the reasons of a failed
        // start to be logged.
        glfwSetErrorCallback(logGLFWError);
        state = glfwInit() == GLFW_TRUE ? 1 : -1;
        if (state < 0) ofLogError("ofAppGLFWWindow") << "the window system could not start (is DISPLAY set?)";
    }
    return state > 0;
}

ofAppGLFWWindow::ofAppGLFWWindow() = default;

// Null here means that setup was not run or did not succeed, so there is nothing to free.
ofAppGLFWWindow::~ofAppGLFWWindow() {
    if (!window) return;
    // The renderer frees GL objects of this context.
    glfwMakeContextCurrent(window);
    // Clears the shared pointer before the renderer it points to goes away.
    if (ofGLRenderer::current() == glRenderer.get()) ofGLRenderer::setCurrent(nullptr);
    // Done by hand because members are destroyed only after this body, when the context would
    // already be gone. The window must therefore come last.
    glRenderer.reset();
    glfwDestroyWindow(window);
}

// Uses the hints that setup has placed. A full-screen request becomes a real full-screen window if
// the monitor's current size matches, a borderless one if it differs, and an ordinary window if
// there is no monitor.
GLFWwindow* ofAppGLFWWindow::createWindow(GLFWwindow* share) {
    const std::string& title = settings.title;
    GLFWwindow* created = nullptr;
    if (settings.windowMode == OF_FULLSCREEN) {
        GLFWmonitor* monitor = monitorFor(settings);
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) {
            ofLogWarning("ofAppGLFWWindow") << "no monitor for a full-screen window; opening it as a window";
        } else if (mode->width == settings.getWidth() && mode->height == settings.getHeight()) {
            // Asking for the current size and refresh rate keeps the monitor in the mode it
            // already has.
            glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
            created = glfwCreateWindow(mode->width, mode->height, title.c_str(), monitor, share);
        } else {
            // The monitor there shows another size (the last of three displays
            // asked for at the right edge of the first): a window on a monitor
            // takes that monitor's mode, so the asked size is kept by a
            // borderless window above the others, at the asked place.
            glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
            glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
            created = glfwCreateWindow(settings.getWidth(), settings.getHeight(), title.c_str(), nullptr, share);
            // Hints stay in force for later windows, and setup may call this method a second time,
            // so both are put back.
            glfwWindowHint(GLFW_DECORATED, settings.decorated ? GLFW_TRUE : GLFW_FALSE);
            glfwWindowHint(GLFW_FLOATING, GLFW_FALSE);
            if (created)
                glfwSetWindowPos(created, static_cast<int>(std::lround(settings.getPosition().x)),
                                 static_cast<int>(std::lround(settings.getPosition().y)));
            // Returned even when null: the borderless case does not fall through to the ordinary
            // window below.
            return created;
        }
    }
    // Reached for windowed mode, for a missing monitor, and when GLFW refused the full-screen
    // window.
    if (!created) {
        created = glfwCreateWindow(settings.getWidth(), settings.getHeight(), title.c_str(), nullptr, share);
        // With no position asked for, placement is left to the window system.
        if (created && settings.isPositionSet())
            glfwSetWindowPos(created, static_cast<int>(std::lround(settings.getPosition().x)),
                             static_cast<int>(std::lround(settings.getPosition().y)));
    }
    return created;
}

// The order matters: hints before the window, the window before its context, the context before
// GLEW, and GLEW before the renderer. Each failure returns false with window null, which the other
// methods check for.
bool ofAppGLFWWindow::setup(const ofGLFWWindowSettings& windowSettings) {
    settings = windowSettings;
    // Stays true until the last step, so after a failed setup getWindowShouldClose answers true.
    closed = true;
    if (!ofInitWindowSystem()) return false;

    // Hints are global to GLFW; this clears those left by a window opened earlier.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, settings.glVersionMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, settings.glVersionMinor);
    // GLFW rejects a profile request below OpenGL 3.2, so 2.1 or 3.1 asks for none, while 3.2 and
    // 4.0 ask for core.
    if (settings.glVersionMajor > 3 || (settings.glVersionMajor == 3 && settings.glVersionMinor >= 2)) {
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHint(GLFW_SAMPLES, settings.numSamples);
    glfwWindowHint(GLFW_RED_BITS, settings.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, settings.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, settings.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, settings.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, settings.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, settings.stencilBits);
    glfwWindowHint(GLFW_STEREO, settings.stereo ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, settings.doubleBuffering ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, settings.decorated ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, settings.resizable ? GLFW_TRUE : GLFW_FALSE);
    // Shown only once it stands where it should.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // A full-screen window on a second display stays when the focus moves on.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    // The X class (WM_CLASS) by which desktops know the program's windows.
    if (!settings.className.empty()) {
        // Without an instance name of its own the window uses the class name for both.
        const std::string& instance = settings.instanceName.empty() ? settings.className : settings.instanceName;
        glfwWindowHintString(GLFW_X11_CLASS_NAME, settings.className.c_str());
        glfwWindowHintString(GLFW_X11_INSTANCE_NAME, instance.c_str());
    }

    GLFWwindow* share = nullptr;
    // If there is no other window, or it is not a GLFW one, share stays null and the new context
    // shares nothing.
    if (auto other = std::dynamic_pointer_cast<ofAppGLFWWindow>(settings.shareContextWith)) share = other->window;

    window = createWindow(share);
    if (!window && settings.numSamples > 0) {
        // Some displays offer no multisampled formats: a window without is
        // better than none.
        ofLogWarning("ofAppGLFWWindow") << "no window with " << settings.numSamples
                                        << " samples; trying without multisampling";
        // Only the sample count changes; the other hints set above still hold for the second try.
        glfwWindowHint(GLFW_SAMPLES, 0);
        window = createWindow(share);
    }
    if (!window) {
        ofLogError("ofAppGLFWWindow") << "could not open a " << settings.getWidth() << "x" << settings.getHeight()
                                      << " window with OpenGL " << settings.glVersionMajor << "."
                                      << settings.glVersionMinor;
        return false;
    }
    // A window on a monitor shows itself; any other is shown here.
    if (settings.visible && !glfwGetWindowMonitor(window)) glfwShowWindow(window);
    if (settings.iconified) glfwIconifyWindow(window);

    // The callbacks find their object through this pointer, so the object must stay at its address
    // while the window lives. Copying is deleted in the class.
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, keyCallback);
    glfwSetCharCallback(window, charCallback);
    glfwSetMouseButtonCallback(window, mouseButtonCallback);
    glfwSetCursorPosCallback(window, cursorPosCallback);
    glfwSetCursorEnterCallback(window, cursorEnterCallback);
    glfwSetScrollCallback(window, scrollCallback);
    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);
    glfwSetDropCallback(window, dropCallback);

    glfwMakeContextCurrent(window);
    // Makes GLEW load entry points that a core context does not announce in the old extension
    // string. glewInit itself needs the context made current above.
    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        ofLogError("ofAppGLFWWindow") << "GLEW could not start: "
                                      << reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
        glfwDestroyWindow(window);
        // Nulled so that the destructor does not destroy the same window again.
        window = nullptr;
        return false;
    }
    // Vertical sync on; where swaps do not wait (virtual displays) the main
    // loop's limiter holds the frame rate.
    glfwSwapInterval(1);

    glRenderer = std::make_unique<ofGLRenderer>();
    int fbWidth = 0, fbHeight = 0;
    // The framebuffer is measured in pixels and can be larger than the window size on scaled
    // displays. framebufferSizeCallback keeps the renderer up to date from here on.
    glfwGetFramebufferSize(window, &fbWidth, &fbHeight);
    glRenderer->setWindowSize(fbWidth, fbHeight);
    ofGLRenderer::setCurrent(glRenderer.get());
    ofAppBaseWindow::setCurrent(this);
    closed = false;
    return true;
}

// Moves three things together: GLFW's context, the current renderer and the current window.
// Drawing code that asks for either of the latter then gets the pair that belongs to the context.
void ofAppGLFWWindow::makeCurrent() {
    if (!window) return;
    glfwMakeContextCurrent(window);
    ofGLRenderer::setCurrent(glRenderer.get());
    ofAppBaseWindow::setCurrent(this);
}

// Listeners run with this window's context current, so they may create or change GL objects during
// an update.
void ofAppGLFWWindow::update() {
    makeCurrent();
    coreEvents.notifyUpdate();
}

void ofAppGLFWWindow::draw() {
    // Without a window there is no renderer either, and the calls below would go through null.
    if (!window) return;
    makeCurrent();
    glRenderer->startFrame();
    // Listeners draw between the renderer's start and finish; the swap comes only after
    // finishFrame.
    coreEvents.notifyDraw();
    glRenderer->finishFrame();
    swapBuffers();
}

void ofAppGLFWWindow::swapBuffers() {
    if (window) glfwSwapBuffers(window);
}

// Only raises GLFW's flag, the same one that the window's close button sets. Nothing is hidden or
// destroyed here.
void ofAppGLFWWindow::setWindowShouldClose() {
    if (window) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

// True also for a window that never opened or was closed already. The null test comes first
// because glfwWindowShouldClose needs a real window.
bool ofAppGLFWWindow::getWindowShouldClose() { return !window || closed || glfwWindowShouldClose(window); }

void ofAppGLFWWindow::close() {
    if (closed) return;
    closed = true;
    // The context stays until the object goes: fonts and frame buffers made in
    // it may still be destroyed later.
    if (window) glfwHideWindow(window);
}

// Gives 0, 0 when there is no window.
ofVec2f ofAppGLFWWindow::getWindowPosition() {
    int x = 0, y = 0;
    if (window) glfwGetWindowPos(window, &x, &y);
    return ofVec2f(static_cast<float>(x), static_cast<float>(y));
}

ofVec2f ofAppGLFWWindow::getWindowSize() {
    int w = 0, h = 0;
    if (window) glfwGetWindowSize(window, &w, &h);
    return ofVec2f(static_cast<float>(w), static_cast<float>(h));
}

// Only a window that GLFW holds full screen reports its own monitor. The others, including the
// borderless one from createWindow, get the primary monitor's size, wherever they stand.
ofVec2f ofAppGLFWWindow::getScreenSize() {
    GLFWmonitor* monitor = window ? glfwGetWindowMonitor(window) : nullptr;
    if (!monitor && ofInitWindowSystem()) monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) return ofVec2f();
    return ofVec2f(static_cast<float>(mode->width), static_cast<float>(mode->height));
}

// In window coordinates, the same units as the mouse positions, and not in framebuffer pixels.
int ofAppGLFWWindow::getWidth() { return static_cast<int>(getWindowSize().x); }
int ofAppGLFWWindow::getHeight() { return static_cast<int>(getWindowSize().y); }

void ofAppGLFWWindow::setWindowTitle(const std::string& title) {
    // Kept in the settings even when no window is open. The position and shape setters below leave
    // the settings as they were.
    settings.title = title;
    if (window) glfwSetWindowTitle(window, title.c_str());
}

void ofAppGLFWWindow::setWindowPosition(int x, int y) {
    if (window) glfwSetWindowPos(window, x, y);
}

// The renderer is not told here; it learns the new size from framebufferSizeCallback.
void ofAppGLFWWindow::setWindowShape(int w, int h) {
    if (window) glfwSetWindowSize(window, w, h);
}

void ofAppGLFWWindow::setVerticalSync(bool enabled) {
    if (!window) return;
    // glfwSwapInterval acts on the current context, so this window's is borrowed for the call and
    // the earlier one put back. If none was current, null is restored, which GLFW accepts.
    GLFWwindow* previous = glfwGetCurrentContext();
    glfwMakeContextCurrent(window);
    glfwSwapInterval(enabled ? 1 : 0);
    glfwMakeContextCurrent(previous);
}

void ofAppGLFWWindow::showCursor() {
    if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

// Hides the cursor only while it is over this window, and does not lock it in place.
void ofAppGLFWWindow::hideCursor() {
    if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

// Sets the shape for this window alone, though the cursor object is shared by all windows.
void ofAppGLFWWindow::setCursorHand() {
    if (window) glfwSetCursor(window, standardCursor(GLFW_HAND_CURSOR));
}

void ofAppGLFWWindow::setCursorArrow() {
    if (window) glfwSetCursor(window, standardCursor(GLFW_ARROW_CURSOR));
}

// ---- input from GLFW ----

// Input reaches a window's listeners with that window current, so what they
// ask of "the current window" (size, cursor) is about the window they serve.
ofAppGLFWWindow* ofAppGLFWWindow::owner(GLFWwindow* w) {
    // Null when the window has no object attached; each callback then drops its event.
    auto* self = static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w));
    // Skips the context switch when this window is already current, as with a run of mouse moves
    // in one window.
    if (self && ofAppBaseWindow::getCurrent() != self) self->makeCurrent();
    return self;
}

void ofAppGLFWWindow::keyCallback(GLFWwindow* w, int key, int, int action, int) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    // These keys produce no character, so press and release are both reported here. A held key
    // repeats as further presses.
    const int code = specialKey(key);
    if (code >= 0) {
        if (action == GLFW_RELEASE)
            self->coreEvents.notifyKeyReleased(code);
        else
            self->coreEvents.notifyKeyPressed(code);
        return;
    }
    // Printable keys: the press comes with the character (charCallback), so
    // it follows the keyboard layout; the release repeats that character.
    if (key < 0 || key >= 512) return;
    if (action == GLFW_PRESS || action == GLFW_REPEAT) {
        // Remembers the key until its character arrives. For the A key, 65 is stored here,
        // charCallback gets 97 for 'a' and writes it to printableCodes[65], and the release then
        // reports 97, even if Shift has changed in between.
        self->pendingPrintableKey = key;
    } else if (action == GLFW_RELEASE) {
        // A key let go before any character came must not claim the next character.
        if (self->pendingPrintableKey == key) self->pendingPrintableKey = -1;
        // No character came with the press (a control chord): no press was
        // reported, so no release either.
        const int released = self->printableCodes[key];
        // Cleared so that a later press without a character does not report this old code on
        // release.
        self->printableCodes[key] = 0;
        if (released != 0) self->coreEvents.notifyKeyReleased(released);
    }
}

// GLFW calls this after the key callback of the same press, which is how the character finds its
// key.
void ofAppGLFWWindow::charCallback(GLFWwindow* w, unsigned int codepoint) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    // A character with no waiting key, such as one from an input method, is still reported as a
    // press, but nothing is stored for a release.
    if (self->pendingPrintableKey >= 0) {
        self->printableCodes[self->pendingPrintableKey] = static_cast<int>(codepoint);
        self->pendingPrintableKey = -1;
    }
    self->coreEvents.notifyKeyPressed(static_cast<int>(codepoint));
}

void ofAppGLFWWindow::mouseButtonCallback(GLFWwindow* w, int button, int action, int) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    const int ofButton = mouseButton(button);
    if (action == GLFW_PRESS) {
        // One bit per GLFW button number: left gives 1, right gives 2, both give 3. Releasing left
        // then leaves 2, so movement still counts as dragging.
        self->buttonsHeld |= 1 << button;
        self->lastButton = ofButton;
        self->coreEvents.notifyMousePressed(static_cast<float>(x), static_cast<float>(y), ofButton);
    } else {
        self->buttonsHeld &= ~(1 << button);
        self->coreEvents.notifyMouseReleased(static_cast<float>(x), static_cast<float>(y), ofButton);
    }
}

void ofAppGLFWWindow::cursorPosCallback(GLFWwindow* w, double x, double y) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    // Each movement is reported as either a drag or a move, not both. A drag carries the button
    // pressed last.
    if (self->buttonsHeld != 0)
        self->coreEvents.notifyMouseDragged(static_cast<float>(x), static_cast<float>(y), self->lastButton);
    else
        self->coreEvents.notifyMouseMoved(static_cast<float>(x), static_cast<float>(y));
}

void ofAppGLFWWindow::cursorEnterCallback(GLFWwindow* w, int entered) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    double x = 0, y = 0;
    // GLFW passes only the entered flag, so the position has to be asked for.
    glfwGetCursorPos(w, &x, &y);
    if (entered)
        self->coreEvents.notifyMouseEntered(static_cast<float>(x), static_cast<float>(y));
    else
        self->coreEvents.notifyMouseExited(static_cast<float>(x), static_cast<float>(y));
}

// dx and dy are scroll offsets; the cursor position is added so that listeners know what lies
// under the wheel.
void ofAppGLFWWindow::scrollCallback(GLFWwindow* w, double dx, double dy) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    self->coreEvents.notifyMouseScrolled(static_cast<float>(x), static_cast<float>(y), static_cast<float>(dx),
                                         static_cast<float>(dy));
}

void ofAppGLFWWindow::framebufferSizeCallback(GLFWwindow* w, int width, int height) {
    ofAppGLFWWindow* self = owner(w);
    // The callbacks are installed before setup makes the renderer, so a size event may find none
    // yet.
    if (!self || !self->glRenderer) return;
    self->glRenderer->setWindowSize(width, height);
    int ww = 0, wh = 0;
    // The renderer takes the size in pixels, while listeners are told the window size, which
    // matches mouse coordinates.
    glfwGetWindowSize(w, &ww, &wh);
    self->coreEvents.notifyWindowResized(ww, wh);
}

// Files dropped together arrive as one event with a single position. GLFW's path strings are valid
// only until this callback returns.
void ofAppGLFWWindow::dropCallback(GLFWwindow* w, int count, const char** paths) {
    ofAppGLFWWindow* self = owner(w);
    if (!self) return;
    ofDragInfo info;
    for (int i = 0; i < count; ++i) info.files.emplace_back(paths[i]);
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    info.position = ofVec2f(static_cast<float>(x), static_cast<float>(y));
    self->coreEvents.notifyDragEvent(info);
}
