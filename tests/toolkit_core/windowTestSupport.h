// Shared by the window tests: every test ends by running the main loop out,
// so the next one starts with no window open.
#pragma once

#include <gtest/gtest.h>

#include "ofAppRunner.h"
#include "ofWindowSettings.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (DISPLAY)";
        ofSetFrameLimiterEnabled(false);
    }
    void TearDown() override {
        ofExitMainLoop();
        ofRunMainLoop();
        ofSetFrameLimiterEnabled(true);
        ofSetFrameRate(60);
    }

    static ofGLFWWindowSettings settings(int w, int h, float x, float y, int samples = 4) {
        ofGLFWWindowSettings s;
        s.setGLVersion(2, 1);
        s.numSamples = samples;
        s.setSize(w, h);
        s.setPosition(ofVec2f(x, y));
        return s;
    }
};
