// A steady frame of the main loop allocates nothing: listeners are called in
// place, windows are served by index, input is delivered without copies.
#include <gtest/gtest.h>

#include "allocationCount.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "windowTestSupport.h"

namespace {
struct QuietApp : ofBaseApp {
    void update() override { ++updates; }
    void draw() override { ++draws; }
    void keyPressed(int) override { ++keys; }
    void mouseDragged(int, int, int) override { ++drags; }
    int updates = 0, draws = 0, keys = 0, drags = 0;
};
struct ScoreSide {
    void updateScore(ofEventArgs&) { ++updates; }
    void drawScore(ofEventArgs&) { ++draws; }
    int updates = 0, draws = 0;
};
}  // namespace

TEST_F(WindowTest, SteadyFramesAndInputAllocateNothing) {
    auto control = ofCreateWindow(settings(850, 700, 0, 0));
    auto score = ofCreateWindow(settings(1280, 720, 350, 0));
    auto app = std::make_shared<QuietApp>();
    ScoreSide side;
    ofAddListener(score->events().update, &side, &ScoreSide::updateScore, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(score->events().draw, &side, &ScoreSide::drawScore, OF_EVENT_ORDER_AFTER_APP);
    ofRunApp(control, app);
    // Warm-up frames and input: the key list reaches its working size.
    for (int i = 0; i < 3; ++i) {
        control->notifyKeyPressed('a');
        control->notifyKeyReleased('a');
        ASSERT_TRUE(ofRunOneFrame());
    }

    const long before = processAllocations();
    for (int i = 0; i < 10; ++i) {
        control->notifyKeyPressed('a');
        control->notifyKeyReleased('a');
        control->notifyMouseDragged(10.0f + i, 20, 0);
        ofRunOneFrame();
    }
    EXPECT_EQ(processAllocations() - before, 0);
    EXPECT_EQ(app->draws, 13);
    EXPECT_EQ(side.draws, 13);
    EXPECT_EQ(app->keys, 13);
    EXPECT_EQ(app->drags, 10);
}
