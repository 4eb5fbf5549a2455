// The program's start-up in miniature for the main loop tests: a tracing
// application on a control window, listeners standing for the score's
// handlers on a score window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "windowTestSupport.h"

inline std::vector<std::string> trace;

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
    void mousePressed(int x, int y, int b) override {
        trace.push_back(pos("pressed", x, y, b));
        widthAtPress = ofGetWidth();
    }
    void mouseReleased(int x, int y, int b) override { trace.push_back(pos("released", x, y, b)); }
    void windowResized(int w, int h) override { trace.push_back(pos("resized", w, h)); }
    static std::string pos(const char* what, int x, int y, int b = -1) {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
               (b >= 0 ? " b" + std::to_string(b) : "");
    }
    std::shared_ptr<ofAppBaseWindow> setupWindow;
    int setupWidth = 0;
    int widthAtPress = 0;  // the current window's width inside the press handler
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

// Runs frames until the trace holds the line, for at most a second.
inline bool framesUntil(const std::string& line) {
    for (int i = 0; i < 100; ++i) {
        for (const std::string& seen : trace)
            if (seen == line) return true;
        if (!ofRunOneFrame()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
