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
#include "mainLoopFixture.h"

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

TEST_F(MainLoopTest, AResizedWindowTellsTheAppAndItsRenderer) {
    control->setWindowShape(600, 400);
    EXPECT_TRUE(framesUntil("resized 600,400"));
    EXPECT_EQ(control->renderer()->getWindowWidth(), 600);
    EXPECT_EQ(control->renderer()->getWindowHeight(), 400);
    EXPECT_EQ(score->renderer()->getWindowWidth(), 1280);
    control->makeCurrent();
    EXPECT_EQ(ofGetWidth(), 600);
}

TEST_F(MainLoopTest, TheMainLoopRunsFramesUntilEscapeThenEndsTheRun) {
    // The score window's own update presses escape on its fifth frame.
    struct EscapeOnFifthFrame {
        std::shared_ptr<ofAppBaseWindow> window;
        int frames = 0;
        void onUpdate(ofEventArgs&) {
            if (++frames == 5) window->notifyKeyPressed(OF_KEY_ESC);
        }
    } presser{score};
    ofAddListener(score->events().update, &presser, &EscapeOnFifthFrame::onUpdate, OF_EVENT_ORDER_AFTER_APP);
    EXPECT_EQ(ofRunMainLoop(), 0);
    EXPECT_EQ(presser.frames, 5);
    EXPECT_EQ(control->events().getFrameNum(), 5u);  // served before the score in the fifth pass
    EXPECT_EQ(trace.back(), "app exit");
    EXPECT_TRUE(ofGetWindows().empty());
    EXPECT_EQ(app.use_count(), 1);
}
