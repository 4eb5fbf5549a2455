// Where the two windows go for every count of displays.
#include <gtest/gtest.h>

#include "windowLayout.h"

namespace {

// One row of the table below. The name labels failures, displays is the input, and the remaining
// fields are what scoreWindowSettings must give for it.
struct LayoutCase {
    const char* name;
    std::vector<ofDisplayInfo> displays;
    int width, height;
    float x, y;
    ofWindowMode mode;
};

// Only the two ends differ from the 1024x768 filler, so taking a neighbour's size by mistake would
// show. The count must be at least 1, because front() and back() of an empty vector are undefined.
std::vector<ofDisplayInfo> manyDisplays(int count) {
    std::vector<ofDisplayInfo> displays(count, ofDisplayInfo{1024, 768});
    displays.front() = {1440, 900};
    displays.back() = {3840, 2160};
    return displays;
}

TEST(WindowLayout, TheScoreWindowFollowsTheDisplayRule) {
    // Below two displays the window is 1280x720 at x 350. From two on, it takes the last display's
    // size and the first one's width as x: widths 1440, 800 and 2560 give x 1440, not 2240.
    const std::vector<LayoutCase> cases = {
        {"no display reported", {}, 1280, 720, 350, 0, OF_WINDOW},
        {"one display", {{1920, 1080}}, 1280, 720, 350, 0, OF_WINDOW},
        {"two displays", {{1440, 900}, {1920, 1200}}, 1920, 1200, 1440, 0, OF_FULLSCREEN},
        {"three displays", {{1440, 900}, {800, 600}, {2560, 1440}}, 2560, 1440, 1440, 0, OF_FULLSCREEN},
        {"a full list of 32", manyDisplays(32), 3840, 2160, 1440, 0, OF_FULLSCREEN},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ofGLFWWindowSettings settings = scoreWindowSettings(c.displays);
        EXPECT_EQ(settings.getWidth(), c.width);
        EXPECT_EQ(settings.getHeight(), c.height);
        EXPECT_EQ(settings.getPosition().x, c.x);
        EXPECT_EQ(settings.getPosition().y, c.y);
        EXPECT_EQ(settings.windowMode, c.mode);
        EXPECT_EQ(settings.numSamples, 0);
        EXPECT_EQ(settings.depthBits, 0);
    }
}

TEST(WindowLayout, TheControlWindowIsFixed) {
    const ofGLFWWindowSettings settings = controlWindowSettings();
    EXPECT_EQ(settings.getWidth(), 850);
    EXPECT_EQ(settings.getHeight(), 700);
    EXPECT_EQ(settings.getPosition().x, 0);
    EXPECT_EQ(settings.getPosition().y, 0);
    EXPECT_EQ(settings.windowMode, OF_WINDOW);
    EXPECT_EQ(settings.numSamples, 0);
    EXPECT_EQ(settings.depthBits, 0);
}

}  // namespace
