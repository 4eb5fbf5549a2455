// Input from the X server itself (XTEST through xdotool), not the test
// seams. Runs alone: fake input goes to whichever window has the focus.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mainLoopFixture.h"
#include "ofAppGLFWWindow.h"

// From GLFW's native access; its header wants the RandR headers, which the
// tests do not need otherwise. An X window id is an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace {
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string windowId(const std::shared_ptr<ofAppBaseWindow>& window) {
    return std::to_string(glfwGetX11Window(dynamic_cast<ofAppGLFWWindow*>(window.get())->getGLFWWindow()));
}
}  // namespace

TEST_F(MainLoopTest, RealKeysAndMouseReachTheWindowUnderThem) {
    if (!run("command -v xdotool")) GTEST_SKIP() << "xdotool is not installed";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofRunOneFrame());

    // The score window covers x >= 350; the control window alone is at (100, 120).
    ASSERT_TRUE(run("xdotool windowfocus --sync " + windowId(control) + " mousemove --sync 100 120"));
    EXPECT_TRUE(framesUntil("moved 100,120"));
    // The press arrives while the score window is current: its handler must
    // still see its own window as the current one.
    score->makeCurrent();
    ASSERT_TRUE(run("xdotool click 1"));
    for (int i = 0; i < 200 && app->widthAtPress == 0; ++i) {
        score->makeCurrent();
        glfwWaitEventsTimeout(0.01);
    }
    EXPECT_EQ(app->widthAtPress, 850);
    EXPECT_TRUE(framesUntil("released 100,120 b0"));
    // A control chord gives the modifier's own events and no character.
    ASSERT_TRUE(run("xdotool key a key ctrl+c key space"));
    EXPECT_TRUE(framesUntil("release 32"));
    std::vector<std::string> keys;
    for (const std::string& line : trace)
        if (line.rfind("key", 0) == 0 || line.rfind("release", 0) == 0 || line.rfind("pressed", 0) == 0)
            keys.push_back(line);
    EXPECT_EQ(keys, (std::vector<std::string>{"pressed 100,120 b0", "released 100,120 b0", "key 97", "release 97",
                                              "key " + std::to_string(OF_KEY_CONTROL),
                                              "release " + std::to_string(OF_KEY_CONTROL),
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

