// The program's two windows on three real monitors (Xorg's dummy driver, run
// by three_displays_test.sh): 1400x900, 800x600 and 1280x720 side by side.
// The score window must have the last display's size at the right edge of
// the first, although the monitor there is smaller; and both windows carry
// the program's X class.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "windowLayout.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// GLFW's own X11 accessors (glfw3native.h would also want the XRandR headers).
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace {

// WM_CLASS of a window as "instance/class".
std::string windowClass(const std::shared_ptr<ofAppBaseWindow>& window) {
    GLFWwindow* glfw = dynamic_cast<ofAppGLFWWindow&>(*window).getGLFWWindow();
    XClassHint hint{};
    if (!XGetClassHint(glfwGetX11Display(), glfwGetX11Window(glfw), &hint)) return "";
    const std::string both = std::string(hint.res_name) + "/" + hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return both;
}

TEST(ThreeDisplays, TheScoreWindowHasTheLastDisplaysSizeAtTheRightEdgeOfTheFirst) {
    if (!std::getenv("VELMOOR_THREE_DISPLAYS")) GTEST_SKIP() << "runs under three_displays_test.sh";
    ofSetFrameLimiterEnabled(false);
    const std::vector<ofDisplayInfo> displays = ofListDisplays(32);
    ASSERT_EQ(displays.size(), 3u);
    ASSERT_EQ(displays[1].width, 800);
    ASSERT_EQ(displays[2].width, 1280);

    auto control = ofCreateWindow(controlWindowSettings());
    auto score = ofCreateWindow(scoreWindowSettings(displays));
    // What the score set-up reads as its width and height, with the score window current.
    EXPECT_EQ(ofGetWidth(), 1280);
    EXPECT_EQ(ofGetHeight(), 720);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofRunOneFrame());

    EXPECT_EQ(score->getWindowSize(), ofVec2f(1280, 720));
    EXPECT_EQ(score->getWindowPosition(), ofVec2f(1400, 0));
    EXPECT_EQ(score->getWindowMode(), OF_FULLSCREEN);
    GLFWwindow* scoreGlfw = dynamic_cast<ofAppGLFWWindow&>(*score).getGLFWWindow();
    EXPECT_TRUE(glfwGetWindowAttrib(scoreGlfw, GLFW_VISIBLE));
    EXPECT_FALSE(glfwGetWindowAttrib(scoreGlfw, GLFW_DECORATED));
    EXPECT_EQ(control->getWindowSize(), ofVec2f(850, 700));
    EXPECT_EQ(control->getWindowPosition(), ofVec2f(0, 0));

    EXPECT_EQ(windowClass(control), "velmoor-control/Velmoor");
    EXPECT_EQ(windowClass(score), "velmoor-score/Velmoor");

    ofExitMainLoop();
    ofRunMainLoop();
}

}  // namespace
