// The main loop: the windows it serves, the application it runs, the frame
// limiter and the toolkit's own escape handling.
#include "ofAppRunner.h"

#include <GLFW/glfw3.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ofAppGLFWWindow.h"
#include "ofBenchProbe.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {
using steadyClock = std::chrono::steady_clock;

// SIGTERM, SIGINT or SIGHUP: the handler only notes which; the loop ends at
// its next pass, and the program's exit handlers do the work.
volatile sig_atomic_t endSignal = 0;
// Runs in signal context, where little is allowed, so it does one store to a volatile
// sig_atomic_t. ofRunOneFrame turns the value into an exit request.
void noteEndSignal(int signal) { endSignal = signal; }

// Called at the start of ofRunMainLoop, so a signal that arrives before then still has the action
// the process had until that point.
void catchEndSignals() {
    struct sigaction action {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR in code
    // that knows nothing of these signals.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Runs after every listener the program registers on a window's keys.
constexpr int escapeHandlingOrder = 1000;

// The state shared by the functions here, reached through loop(). Event handlers only set flags in
// it, and ofRunOneFrame acts on them at defined points of a pass.
struct MainLoop {
    std::vector<std::shared_ptr<ofAppBaseWindow>> windows;
    std::shared_ptr<ofBaseApp> app;
    // The window whose events the app is bound to. Holding it here keeps that event set alive for
    // unbinding, even after the window has left the list.
    std::shared_ptr<ofAppBaseWindow> appWindow;

    bool exitRequested = false;
    bool escapeQuits = true;
    bool limiterEnabled = true;
    int targetRate = 60;
    // The moment the limiter lets the next pass begin. It advances by whole periods, so small
    // timing errors do not add up.
    steadyClock::time_point nextFrame{};
    // The default time point means that no pass has been measured yet.
    steadyClock::time_point lastFrameStart{};
    double lastFrameTime = 0;
    float measuredRate = 0;

    void keyPressed(ofKeyEventArgs& key) {
        // Only a flag is set, because this runs inside the window's own event dispatch. Closing
        // the window here would pull it away from the code that is calling.
        if (key.key == OF_KEY_ESC && escapeQuits) exitRequested = true;
    }
};

// Never destroyed: a process that ends with exit() from inside a handler
// must not tear down windows under the handler's feet.
MainLoop& loop() {
    static MainLoop* instance = new MainLoop;
    return *instance;
}

void setCurrent(const std::shared_ptr<ofAppBaseWindow>& window) {
    if (window) window->makeCurrent();
}

ofAppBaseWindow* current() { return ofAppBaseWindow::getCurrent(); }

// The app's callbacks are overloaded, so naming a method alone is ambiguous. A cast to this type
// picks the form that takes the event argument.
template <class T>
using appMethod = void (ofBaseApp::*)(T&);

// Binding and unbinding share one table, so each listener is removed with the same app, method and
// order it was added with. A new callback needs just one line here.
void bindApp(ofCoreEvents& e, ofBaseApp* app, bool bind) {
    auto hook = [bind, app](auto& event, auto method) {
        if (bind)
            ofAddListener(event, app, method, OF_EVENT_ORDER_APP);
        else
            ofRemoveListener(event, app, method, OF_EVENT_ORDER_APP);
    };
    hook(e.setup, static_cast<appMethod<ofEventArgs>>(&ofBaseApp::setup));
    hook(e.update, static_cast<appMethod<ofEventArgs>>(&ofBaseApp::update));
    hook(e.draw, static_cast<appMethod<ofEventArgs>>(&ofBaseApp::draw));
    hook(e.exit, static_cast<appMethod<ofEventArgs>>(&ofBaseApp::exit));
    hook(e.keyPressed, static_cast<appMethod<ofKeyEventArgs>>(&ofBaseApp::keyPressed));
    hook(e.keyReleased, static_cast<appMethod<ofKeyEventArgs>>(&ofBaseApp::keyReleased));
    hook(e.mouseMoved, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mouseMoved));
    hook(e.mouseDragged, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mouseDragged));
    hook(e.mousePressed, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mousePressed));
    hook(e.mouseReleased, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mouseReleased));
    hook(e.mouseScrolled, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mouseScrolled));
    hook(e.mouseEntered, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mouseEntered));
    hook(e.mouseExited, static_cast<appMethod<ofMouseEventArgs>>(&ofBaseApp::mouseExited));
    hook(e.windowResized, static_cast<appMethod<ofResizeEventArgs>>(&ofBaseApp::windowResized));
    hook(e.fileDragEvent, static_cast<appMethod<ofDragInfo>>(&ofBaseApp::dragged));
    hook(e.messageEvent, static_cast<appMethod<ofMessage>>(&ofBaseApp::messageReceived));
}

// Fires the window's exit event with it current, hides it and drops it.
void closeWindow(const std::shared_ptr<ofAppBaseWindow>& window) {
    MainLoop& l = loop();
    // Exit listeners may release GL objects, which has to happen in the context of the window that
    // is closing.
    setCurrent(window);
    window->events().notifyExit();
    ofRemoveListener(window->events().keyPressed, &l, &MainLoop::keyPressed, escapeHandlingOrder);
    window->close();
}

void waitForNextFrame() {
    MainLoop& l = loop();
    const steadyClock::time_point now = steadyClock::now();
    if (!l.limiterEnabled || l.targetRate <= 0) {
        // Keeping the beat at the present means a limiter switched on later starts from now. A
        // rate of zero or less also ends here, ahead of the division below.
        l.nextFrame = now;
        return;
    }
    const auto period =
        std::chrono::duration_cast<steadyClock::duration>(std::chrono::duration<double>(1.0 / l.targetRate));
    // At 60 frames per second the period is about 16.7 ms. A pass of 5 ms sleeps for the other
    // 11.7; one of 20 ms skips the sleep and the next wait is 3.3 ms shorter; one of 40 ms is over
    // a period late and resets the beat.
    l.nextFrame += period;
    // After a stall (or the first frame) start the beat again from now
    // instead of running frames back to back to catch up.
    if (l.nextFrame < now - period) l.nextFrame = now;
    if (l.nextFrame > now) std::this_thread::sleep_until(l.nextFrame);
}

void measureFrame() {
    MainLoop& l = loop();
    const steadyClock::time_point now = steadyClock::now();
    // The first pass has no earlier start to measure from, so it only records its own.
    if (l.lastFrameStart != steadyClock::time_point{}) {
        l.lastFrameTime = std::chrono::duration<double>(now - l.lastFrameStart).count();
        if (l.lastFrameTime > 0) {
            const float rate = static_cast<float>(1.0 / l.lastFrameTime);
            // The first rate is taken whole, later ones count for a tenth. With 60 measured, a
            // frame of 20 ms (rate 50) gives 54 + 5 = 59, so one slow frame barely moves the
            // figure.
            l.measuredRate = l.measuredRate == 0 ? rate : l.measuredRate * 0.9f + rate * 0.1f;
        }
    }
    l.lastFrameStart = now;
}
}  // namespace

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLFWWindowSettings& settings) {
    ofInitToolkit();
    MainLoop& l = loop();
    static bool firstWindow = true;
    // Done once per process, so a working folder the program chooses later survives the opening of
    // further windows.
    if (firstWindow) ofSetWorkingFolderToResources();
    firstWindow = false;
    auto window = std::make_shared<ofAppGLFWWindow>();
    if (!window->setup(settings)) {
        // Nothing can be drawn without a window; ending here is clearer than
        // failing later in every GL call.
        ofLog(OF_LOG_FATAL_ERROR, "ofAppRunner") << "no window could be opened; the program ends";
        std::exit(1);
    }
    ofAddListener(window->events().keyPressed, &l, &MainLoop::keyPressed, escapeHandlingOrder);
    // Only the newest window waits for its display's refresh: with every
    // window waiting, a loop that serves two displays would run at half rate.
    for (const auto& earlier : l.windows) earlier->setVerticalSync(false);
    // Added only after the loop above, which would otherwise turn off the new window's vertical
    // sync too.
    l.windows.push_back(window);
    setCurrent(window);
    return window;
}

void ofRunApp(std::shared_ptr<ofAppBaseWindow> window, std::shared_ptr<ofBaseApp> app) {
    MainLoop& l = loop();
    if (!window || !app) {
        ofLogError("ofAppRunner") << "ofRunApp needs a window and an application";
        return;
    }
    // The previous app is unbound from the window it was bound to, which may differ from the new
    // one. This must come before the two fields are overwritten.
    if (l.app && l.appWindow) bindApp(l.appWindow->events(), l.app.get(), false);
    l.app = app;
    l.appWindow = window;
    bindApp(window->events(), app.get(), true);
    // The app's setup may create GL objects and ask for the window's size, and both depend on the
    // current window.
    setCurrent(window);
    window->events().notifySetup();
}

bool ofRunOneFrame() {
    MainLoop& l = loop();
    // Polling comes first, so an escape or a close request delivered by it already counts in this
    // pass.
    if (ofInitWindowSystem()) glfwPollEvents();
    if (endSignal != 0) l.exitRequested = true;
    // The windows stay open on this return; ofRunMainLoop closes them.
    if (l.exitRequested) return false;

    measureFrame();
    const bool probing = ofBenchProbe::active();
    if (probing) ofBenchProbe::passStarted();
    // Indexes, not iterators: a handler may open a window (appended).
    for (size_t i = 0; i < l.windows.size() && !l.exitRequested; ++i) {
        // A copy, because a handler that opens a window can make the vector reallocate, which
        // would leave a reference dangling.
        std::shared_ptr<ofAppBaseWindow> window = l.windows[i];
        // A window asked to close gets no further frame; the second loop below closes it.
        if (window->getWindowShouldClose()) continue;
        setCurrent(window);
        const int64_t frameStart = probing ? ofBenchProbe::nowNs() : 0;
        if (probing) ofBenchProbe::windowStarting(i);
        window->update();
        window->draw();
        if (probing) ofBenchProbe::windowServed(i, frameStart);
    }
    // Closing one window removes only that window.
    for (size_t i = 0; i < l.windows.size();) {
        std::shared_ptr<ofAppBaseWindow> window = l.windows[i];
        if (window->getWindowShouldClose()) {
            // Called while the window is still in the list, so its exit listeners find it in
            // ofGetWindows.
            closeWindow(window);
            // Erasing shifts the later windows down, so the index stays put: after window 0 of two
            // is closed, the other is the new window 0.
            l.windows.erase(l.windows.begin() + static_cast<std::ptrdiff_t>(i));
            // closeWindow made the closed window current, so one that is still open has to take
            // over.
            if (!l.windows.empty()) l.windows.front()->makeCurrent();
        } else {
            ++i;
        }
    }

    // Checked ahead of the limiter, so the loop ends without sleeping out a last period.
    if (l.exitRequested || l.windows.empty()) return false;
    waitForNextFrame();
    return true;
}

int ofRunMainLoop() {
    MainLoop& l = loop();
    catchEndSignals();
    while (ofRunOneFrame()) {
    }
    std::vector<std::shared_ptr<ofAppBaseWindow>> open;
    // The list is emptied first, so exit listeners that open windows or ask for the list cannot
    // disturb the iteration below.
    open.swap(l.windows);
    for (const auto& window : open) closeWindow(window);
    // Unbinding waits until the exit events have fired, or the app's exit callback would not run.
    if (l.app && l.appWindow) bindApp(l.appWindow->events(), l.app.get(), false);
    l.app.reset();
    l.appWindow.reset();
    // Cleared with the frame start so that a later run does not inherit this one's exit request or
    // count the pause between them as a frame.
    l.exitRequested = false;
    l.lastFrameStart = steadyClock::time_point{};
    // Follows the shell convention: SIGTERM, 15, gives 143. The signal is not cleared, so
    // ofEndSignal still answers after the loop.
    return endSignal != 0 ? 128 + endSignal : 0;
}

int ofEndSignal() { return endSignal; }

void ofSetFrameLimiterEnabled(bool enabled) { loop().limiterEnabled = enabled; }
// Windows not yet reached in the current pass are skipped. A request made before the loop starts
// ends it at its first pass.
void ofExitMainLoop() { loop().exitRequested = true; }
void ofSetEscapeQuitsApp(bool quits) { loop().escapeQuits = quits; }

std::shared_ptr<ofAppBaseWindow> ofGetCurrentWindow() {
    ofAppBaseWindow* window = current();
    // Turns the raw pointer into shared ownership; the result is null if no shared_ptr owns the
    // window any more.
    return window ? window->weak_from_this().lock() : nullptr;
}
// Returns a copy, which stays valid to iterate while windows open or close but does not follow
// those changes.
std::vector<std::shared_ptr<ofAppBaseWindow>> ofGetWindows() { return loop().windows; }
bool ofAnyWindowShouldClose() {
    for (const auto& window : loop().windows)
        if (window->getWindowShouldClose()) return true;
    return false;
}

// ---- the current window ----

int ofGetWidth() { return current() ? current()->getWidth() : 0; }
int ofGetHeight() { return current() ? current()->getHeight() : 0; }
int ofGetWindowWidth() { return ofGetWidth(); }
int ofGetWindowHeight() { return ofGetHeight(); }
// Like the other queries here, answers 0 when there is no current window.
int ofGetWindowPositionX() {
    return current() ? static_cast<int>(current()->getWindowPosition().x) : 0;
}
int ofGetWindowPositionY() {
    return current() ? static_cast<int>(current()->getWindowPosition().y) : 0;
}
int ofGetScreenWidth() { return current() ? static_cast<int>(current()->getScreenSize().x) : 0; }
int ofGetScreenHeight() { return current() ? static_cast<int>(current()->getScreenSize().y) : 0; }
float ofGetMouseX() { return current() ? current()->events().getMouseX() : 0; }
float ofGetMouseY() { return current() ? current()->events().getMouseY() : 0; }

// Like the other setters for the current window, does nothing when there is none.
void ofSetWindowTitle(const std::string& title) {
    if (current()) current()->setWindowTitle(title);
}
void ofSetWindowPosition(int x, int y) {
    if (current()) current()->setWindowPosition(x, y);
}
void ofSetWindowShape(int w, int h) {
    if (current()) current()->setWindowShape(w, h);
}
void ofShowCursor() {
    if (current()) current()->showCursor();
}
void ofHideCursor() {
    if (current()) current()->hideCursor();
}
void ofSetCursorHand() {
    if (current()) current()->setCursorHand();
}
void ofSetCursorArrow() {
    if (current()) current()->setCursorArrow();
}
// Reaches every window of the loop, not just the current one, and so replaces the newest-only
// choice that ofCreateWindow made.
void ofSetVerticalSync(bool enabled) {
    for (const auto& window : loop().windows) window->setVerticalSync(enabled);
}

// ---- frames ----

void ofSetFrameRate(int targetRate) { loop().targetRate = targetRate; }
float ofGetTargetFrameRate() { return static_cast<float>(loop().targetRate); }
// Stays 0 until a second pass gives the first interval to measure.
float ofGetFrameRate() { return loop().measuredRate; }
uint64_t ofGetFrameNum() { return current() ? current()->events().getFrameNum() : 0; }
double ofGetLastFrameTime() { return loop().lastFrameTime; }
