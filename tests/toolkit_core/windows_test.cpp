// Displays and real windows under X: geometry, full screen, the GL context
// each window gets, and the colour each window is cleared to.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofDisplays.h"
#include "ofGraphics.h"
#include "windowTestSupport.h"

// Opens real GLFW windows through ofCreateWindow and compares what the toolkit reports with what
// GLFW and OpenGL say about the same window. A newly created window becomes the current one, and
// several tests build on that: GL calls, cursor calls and ofSetBackgroundColor made after
// ofCreateWindow act on the window made last. Tests that need frames step the main loop by hand
// with ofRunOneFrame, and the WindowTest fixture runs the loop out afterwards. The two-output test
// skips itself unless TOOLKIT_TWO_MONITORS is set.
TEST_F(WindowTest, TheDisplayListComesFromTheMonitors) {
    // glfwGetMonitors reports nothing until GLFW is initialised, and this test makes no init call
    // of its own, so the toolkit's listing has to come first.
    const std::vector<ofDisplayInfo> displays = ofListDisplays(32);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    ASSERT_GE(count, 1);
    // The argument of ofListDisplays is an upper limit: one monitor gives min(1, 32) = 1. Stopping
    // here on a mismatch also keeps the loop below from indexing past the monitors array.
    ASSERT_EQ(displays.size(), static_cast<size_t>(std::min(count, 32)));
    for (size_t i = 0; i < displays.size(); ++i) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        EXPECT_EQ(displays[i].width, mode->width);
        EXPECT_EQ(displays[i].height, mode->height);
    }
    EXPECT_GT(displays[0].width, 0);
    EXPECT_TRUE(ofListDisplays(0).empty());
    EXPECT_EQ(ofListDisplays(1).size(), 1u);
}

TEST_F(WindowTest, WindowsOpenAtTheirSizeAndPositionWithTheirOwnContext) {
    struct Case {
        int w, h;
        float x, y;
    };
    const Case cases[] = {{850, 700, 0, 0}, {1280, 720, 350, 0}, {320, 200, 40, 60}};
    std::vector<std::shared_ptr<ofAppBaseWindow>> windows;
    for (const Case& c : cases) {
        windows.push_back(ofCreateWindow(settings(c.w, c.h, c.x, c.y)));
        auto* glfw = dynamic_cast<ofAppGLFWWindow*>(windows.back().get());
        ASSERT_NE(glfw, nullptr);
        // The new window is current: its context, its renderer, its size.
        EXPECT_EQ(ofGetCurrentWindow(), windows.back());
        EXPECT_EQ(glfwGetCurrentContext(), glfw->getGLFWWindow());
        EXPECT_EQ(ofGLRenderer::current(), glfw->renderer());
        EXPECT_EQ(ofGetWidth(), c.w);
        EXPECT_EQ(ofGetHeight(), c.h);
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, 4);
        int major = 0, minor = 0;
        ASSERT_EQ(std::sscanf(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "%d.%d", &major, &minor), 2);
        // Folds the version into one number, so "2.1" becomes 21 and "4.6" becomes 46. A driver
        // may answer a 2.1 request with a newer compatible context, hence a lower bound and not
        // equality.
        EXPECT_GE(major * 10 + minor, 21);
        EXPECT_NE(glfwGetWindowAttrib(glfw->getGLFWWindow(), GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
    }
    // A second pass once all three windows exist, so that a window moved, resized or hidden by the
    // opening of a later one is noticed.
    for (size_t i = 0; i < windows.size(); ++i) {
        // No window manager under a bare X server: positions are exact.
        EXPECT_EQ(windows[i]->getWindowPosition(), ofVec2f(cases[i].x, cases[i].y));
        EXPECT_EQ(windows[i]->getWindowSize(), ofVec2f(static_cast<float>(cases[i].w), static_cast<float>(cases[i].h)));
        auto* glfw = dynamic_cast<ofAppGLFWWindow*>(windows[i].get());
        EXPECT_TRUE(glfwGetWindowAttrib(glfw->getGLFWWindow(), GLFW_VISIBLE));
    }
    EXPECT_EQ(ofGetWindows().size(), windows.size());
}

TEST_F(WindowTest, ContextsAreNotShared) {
    auto first = ofCreateWindow(settings(200, 200, 0, 0));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; glIsTexture answers true for it after the first bind.
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char texel[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    ASSERT_TRUE(glIsTexture(texture));
    auto second = ofCreateWindow(settings(200, 200, 300, 0));
    EXPECT_FALSE(glIsTexture(texture));
    // The texture belongs to the first window's context, so that context must be current again
    // both for this check and for the delete below.
    first->makeCurrent();
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
}

TEST_F(WindowTest, FullScreenGoesToTheMonitorAtTheWindowsPosition) {
    ASSERT_TRUE(ofInitWindowSystem());
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    ASSERT_GE(count, 1);
    // With several outputs the last monitor is not the primary one, so a window that simply went
    // to the primary would fail. With one output the two are the same.
    GLFWmonitor* last = monitors[count - 1];
    int mx = 0, my = 0;
    glfwGetMonitorPos(last, &mx, &my);
    const GLFWvidmode* mode = glfwGetVideoMode(last);
    // No monitor is named in the settings. The position, set to the monitor's own corner, is what
    // selects it.
    ofGLFWWindowSettings s = settings(mode->width, mode->height, static_cast<float>(mx), static_cast<float>(my));
    s.windowMode = OF_FULLSCREEN;
    auto window = ofCreateWindow(s);
    auto* glfw = dynamic_cast<ofAppGLFWWindow*>(window.get());
    EXPECT_EQ(glfwGetWindowMonitor(glfw->getGLFWWindow()), last);
    EXPECT_EQ(window->getWindowSize(), ofVec2f(static_cast<float>(mode->width), static_cast<float>(mode->height)));
    EXPECT_EQ(window->getWindowMode(), OF_FULLSCREEN);
}

TEST_F(WindowTest, CursorCallsActOnTheCurrentWindowOnly) {
    auto first = ofCreateWindow(settings(200, 200, 0, 0));
    auto second = ofCreateWindow(settings(200, 200, 300, 0));
    GLFWwindow* a = dynamic_cast<ofAppGLFWWindow*>(first.get())->getGLFWWindow();
    GLFWwindow* b = dynamic_cast<ofAppGLFWWindow*>(second.get())->getGLFWWindow();
    ofHideCursor();
    EXPECT_EQ(glfwGetInputMode(b, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    EXPECT_EQ(glfwGetInputMode(a, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    ofShowCursor();
    EXPECT_EQ(glfwGetInputMode(b, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    // GLFW has no query for the cursor's shape, so these two calls are only required to leave a
    // loop that still runs a frame.
    ofSetCursorHand();
    ofSetCursorArrow();
    EXPECT_TRUE(ofRunOneFrame());
}

namespace {
// Reads the middle and a corner of the window while its draw event runs,
// after the clear and before the swap.
struct PixelProbe {
    std::vector<unsigned char> centre, corner;
    void onDraw(ofEventArgs&) {
        ofReadPixelsRGBA(ofGetWidth() / 2, ofGetHeight() / 2, 1, 1, centre);
        ofReadPixelsRGBA(0, 0, 1, 1, corner);
    }
};
struct WhiteEveryUpdate {
    // Grey level 255 with alpha 255, set again in each update while the score window's colour is
    // set just once.
    void onUpdate(ofEventArgs&) { ofBackground(255, 255); }
};
}  // namespace

TEST_F(WindowTest, EachWindowIsClearedToItsOwnBackgroundEveryFrame) {
    auto control = ofCreateWindow(settings(850, 700, 0, 0));
    auto score = ofCreateWindow(settings(1280, 720, 350, 0));
    ofSetBackgroundColor(0);  // once, with the score window current
    WhiteEveryUpdate white;
    ofAddListener(control->events().update, &white, &WhiteEveryUpdate::onUpdate, OF_EVENT_ORDER_APP);
    PixelProbe controlProbe, scoreProbe;
    ofAddListener(control->events().draw, &controlProbe, &PixelProbe::onDraw, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(score->events().draw, &scoreProbe, &PixelProbe::onDraw, OF_EVENT_ORDER_AFTER_APP);

    // Runs several frames because white set by the control window's update could reach the score
    // window's clear in a later frame even if the first looks right.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(ofRunOneFrame());
        for (auto* pixels : {&controlProbe.centre, &controlProbe.corner}) {
            ASSERT_EQ(pixels->size(), 4u);
            EXPECT_EQ((std::vector<unsigned char>{255, 255, 255, 255}), *pixels) << "control, frame " << frame;
        }
        for (auto* pixels : {&scoreProbe.centre, &scoreProbe.corner}) {
            ASSERT_EQ(pixels->size(), 4u);
            EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 255}), *pixels) << "score, frame " << frame;
        }
    }
}

// Run by two_monitor_test.sh on an X server with two outputs side by side.
class TwoMonitorTest : public WindowTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function, so the base SetUp is not run. googletest still
        // calls TearDown after a skip.
        if (!std::getenv("TOOLKIT_TWO_MONITORS")) GTEST_SKIP() << "runs under two_monitor_test.sh";
        WindowTest::SetUp();
    }
};

TEST_F(TwoMonitorTest, BothDisplaysAreListedAndFullScreenLandsOnTheSecond) {
    const std::vector<ofDisplayInfo> displays = ofListDisplays(32);
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].width, 1920);
    EXPECT_EQ(displays[0].height, 1080);
    EXPECT_EQ(displays[1].width, 1280);
    EXPECT_EQ(displays[1].height, 720);
    EXPECT_EQ(displays[1].x, 1920);
    EXPECT_EQ(ofListDisplays(1).size(), 1u);

    // The score window of a two-display start: the last display's size, at the
    // right edge of the first, full screen.
    auto control = ofCreateWindow(settings(850, 700, 0, 0));
    // The first display is 1920 wide, so x = 1920 is exactly the second display's left edge and
    // full screen has to choose that output.
    ofGLFWWindowSettings s = settings(displays[1].width, displays[1].height, static_cast<float>(displays[0].width), 0);
    s.windowMode = OF_FULLSCREEN;
    auto score = ofCreateWindow(s);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofRunOneFrame());
    EXPECT_EQ(score->getWindowPosition(), ofVec2f(1920, 0));
    EXPECT_EQ(score->getWindowSize(), ofVec2f(1280, 720));
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(glfwGetWindowMonitor(dynamic_cast<ofAppGLFWWindow*>(score.get())->getGLFWWindow()), monitors[1]);
    EXPECT_EQ(control->getWindowPosition(), ofVec2f(0, 0));
}
