// The main loop with an application on one window and listeners on another,
// the way the program starts: order of set-up, update and draw; input
// between frames; escape; closing windows; the frame limiter.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofGLRenderer.h"
#include "ofBaseApp.h"
#include "windowTestSupport.h"

namespace {
std::vector<std::string> trace;

struct TracingApp : ofBaseApp {
    void setup() override {
        trace.push_back("app setup");
        setupWindow = ofGetCurrentWindow();
        setupWidth = ofGetWidth();
    }
    void update() override { trace.push_back("app update"); }
    void draw() override { trace.push_back("app draw"); }
    void exit() override { trace.push_back("app exit"); }
    void keyPressed(int key) override { trace.push_back("key " + std::to_string(key)); }
    void keyReleased(int key) override { trace.push_back("release " + std::to_string(key)); }
    void mouseMoved(int x, int y) override { trace.push_back(pos("moved", x, y)); }
    void mouseDragged(int x, int y, int b) override { trace.push_back(pos("dragged", x, y, b)); }
    void mousePressed(int x, int y, int b) override { trace.push_back(pos("pressed", x, y, b)); }
    void mouseReleased(int x, int y, int b) override { trace.push_back(pos("released", x, y, b)); }
    void windowResized(int w, int h) override { trace.push_back(pos("resized", w, h)); }
    static std::string pos(const char* what, int x, int y, int b = -1) {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
               (b >= 0 ? " b" + std::to_string(b) : "");
    }
    std::shared_ptr<ofAppBaseWindow> setupWindow;
    int setupWidth = 0;
};

// Stands for the score's handlers: listeners on the second window.
struct ScoreListeners {
    void updateScore(ofEventArgs&) { trace.push_back("score update"); }
    void drawScore(ofEventArgs&) { trace.push_back("score draw"); }
    void afterAppUpdate(ofEventArgs&) { trace.push_back("control update 200"); }
    void afterAppDraw(ofEventArgs&) { trace.push_back("control draw 200"); }
};

class MainLoopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        trace.clear();
        control = ofCreateWindow(settings(850, 700, 0, 0));
        score = ofCreateWindow(settings(1280, 720, 350, 0));
        app = std::make_shared<TracingApp>();
        trace.push_back("score setup");  // main runs the score set-up here, score window current
        EXPECT_EQ(ofGetCurrentWindow(), score);
        ofAddListener(score->events().draw, &listeners, &ScoreListeners::drawScore, OF_EVENT_ORDER_AFTER_APP);
        ofAddListener(score->events().update, &listeners, &ScoreListeners::updateScore, OF_EVENT_ORDER_AFTER_APP);
        ofRunApp(control, app);
    }
    std::shared_ptr<ofAppBaseWindow> control, score;
    std::shared_ptr<TracingApp> app;
    ScoreListeners listeners;
};
}  // namespace

TEST_F(MainLoopTest, SetUpAtOnceThenUpdateBeforeDrawInEachWindowByPriority) {
    // ofRunApp has run the app's set-up before returning, with the control window current.
    EXPECT_EQ(trace, (std::vector<std::string>{"score setup", "app setup"}));
    EXPECT_EQ(app->setupWindow, control);
    EXPECT_EQ(app->setupWidth, 850);

    // Registered again: replaces, so it still runs once per frame.
    ofAddListener(score->events().update, &listeners, &ScoreListeners::updateScore, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(control->events().draw, &listeners, &ScoreListeners::afterAppDraw, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(control->events().update, &listeners, &ScoreListeners::afterAppUpdate, OF_EVENT_ORDER_AFTER_APP);

    const std::vector<std::string> oneFrame = {"app update",  "control update 200", "app draw",
                                               "control draw 200", "score update", "score draw"};
    for (int frame = 0; frame < 2; ++frame) {
        trace.clear();
        ASSERT_TRUE(ofRunOneFrame());
        EXPECT_EQ(trace, oneFrame) << "frame " << frame;
    }
    EXPECT_EQ(control->events().getFrameNum(), 2u);
    EXPECT_EQ(score->events().getFrameNum(), 2u);
}

TEST_F(MainLoopTest, InputReachesOnlyTheListenersOfItsWindowBetweenFrames) {
    trace.clear();
    control->notifyMouseMoved(12, 34);
    control->notifyMousePressed(100, 200, 0);
    control->notifyMouseDragged(110, 205, 0);
    control->notifyMouseReleased(110, 205, 0);
    control->notifyKeyPressed(' ');
    control->notifyKeyReleased(' ');
    score->notifyKeyPressed('s');  // the score window passes nothing to the app
    score->notifyMousePressed(5, 5, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"moved 12,34", "pressed 100,200 b0", "dragged 110,205 b0",
                                               "released 110,205 b0", "key 32", "release 32"}));
    EXPECT_TRUE(ofRunOneFrame());
}

TEST_F(MainLoopTest, EscapeInTheScoreWindowEndsTheLoopAndExitEventsRun) {
    ASSERT_TRUE(ofRunOneFrame());
    score->notifyKeyPressed(OF_KEY_ESC);
    trace.clear();
    EXPECT_FALSE(ofRunOneFrame());
    EXPECT_TRUE(trace.empty()) << "no frame after escape";
    EXPECT_EQ(ofRunMainLoop(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"app exit"}));  // the app never saw the key
    EXPECT_TRUE(ofGetWindows().empty());
    // The loop let go of the app: only this test holds it now.
    EXPECT_EQ(app.use_count(), 1);
}

TEST_F(MainLoopTest, EscapeInTheAppWindowReachesTheAppFirst) {
    trace.clear();
    control->notifyKeyPressed(OF_KEY_ESC);
    EXPECT_EQ(trace, (std::vector<std::string>{"key 27"}));
    EXPECT_FALSE(ofRunOneFrame());
}

TEST_F(MainLoopTest, ClosingOneWindowLeavesTheOtherRunning) {
    ASSERT_TRUE(ofRunOneFrame());
    control->setWindowShouldClose();
    trace.clear();
    ASSERT_TRUE(ofRunOneFrame());
    EXPECT_EQ(trace, (std::vector<std::string>{"score update", "score draw", "app exit"}));
    ASSERT_EQ(ofGetWindows().size(), 1u);
    EXPECT_EQ(ofGetWindows()[0], score);

    trace.clear();
    ASSERT_TRUE(ofRunOneFrame());
    EXPECT_EQ(trace, (std::vector<std::string>{"score update", "score draw"}));

    score->setWindowShouldClose();
    EXPECT_FALSE(ofRunOneFrame());
    EXPECT_TRUE(ofGetWindows().empty());
}

TEST_F(MainLoopTest, TheLimiterNeverRunsFasterThanTheTarget) {
    // Swaps do not wait under a virtual display: without the limiter these
    // frames run at hundreds per second. How close a loaded machine comes to
    // the target is the frame limiter benchmark's report, not a test.
    ofSetFrameLimiterEnabled(true);
    EXPECT_EQ(ofGetTargetFrameRate(), 60);
    for (int target : {60, 30}) {
        ofSetFrameRate(target);
        ofRunOneFrame();  // starts the beat
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(ofRunOneFrame());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("30 frames at a target of %d: %.1f frames per second\n", target, 30 / seconds);
        EXPECT_LT(30 / seconds, target * 1.1) << "target " << target;
    }
}

// From GLFW's native access; its header wants the RandR headers, which the
// tests do not need otherwise. An X window id is an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace {
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Runs frames until the trace holds the line, for at most a second.
bool framesUntil(const std::string& line) {
    for (int i = 0; i < 100; ++i) {
        for (const std::string& seen : trace)
            if (seen == line) return true;
        if (!ofRunOneFrame()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string windowId(const std::shared_ptr<ofAppBaseWindow>& window) {
    return std::to_string(glfwGetX11Window(dynamic_cast<ofAppGLFWWindow*>(window.get())->getGLFWWindow()));
}
}  // namespace

// Input from the X server itself (XTEST through xdotool), not the test seams.
TEST_F(MainLoopTest, RealKeysAndMouseReachTheWindowUnderThem) {
    if (!run("command -v xdotool")) GTEST_SKIP() << "xdotool is not installed";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofRunOneFrame());

    // The score window covers x >= 350; the control window alone is at (100, 120).
    ASSERT_TRUE(run("xdotool windowfocus --sync " + windowId(control) + " mousemove --sync 100 120"));
    EXPECT_TRUE(framesUntil("moved 100,120"));
    ASSERT_TRUE(run("xdotool click 1"));
    EXPECT_TRUE(framesUntil("released 100,120 b0"));
    ASSERT_TRUE(run("xdotool key a key space"));
    EXPECT_TRUE(framesUntil("release 32"));
    std::vector<std::string> keys;
    for (const std::string& line : trace)
        if (line.rfind("key", 0) == 0 || line.rfind("release", 0) == 0 || line.rfind("pressed", 0) == 0)
            keys.push_back(line);
    EXPECT_EQ(keys, (std::vector<std::string>{"pressed 100,120 b0", "released 100,120 b0", "key 97", "release 97",
                                              "key 32", "release 32"}));

    // Escape in the score window: the loop ends, the app hears nothing of it.
    trace.clear();
    ASSERT_TRUE(run("xdotool windowfocus --sync " + windowId(score) + " mousemove --sync 1500 300 key Escape"));
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = !ofRunOneFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
    for (const std::string& line : trace) EXPECT_EQ(line.find("key"), std::string::npos) << line;
}

TEST_F(MainLoopTest, AResizedWindowTellsTheAppAndItsRenderer) {
    control->setWindowShape(600, 400);
    EXPECT_TRUE(framesUntil("resized 600,400"));
    EXPECT_EQ(control->renderer()->getWindowWidth(), 600);
    EXPECT_EQ(control->renderer()->getWindowHeight(), 400);
    EXPECT_EQ(score->renderer()->getWindowWidth(), 1280);
    control->makeCurrent();
    EXPECT_EQ(ofGetWidth(), 600);
}
