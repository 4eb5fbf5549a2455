// A steady frame of the main loop allocates nothing: listeners are called in
// place, windows are served by index, input is delivered without copies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "windowTestSupport.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

    allocations = 0;
    counting = true;
    for (int i = 0; i < 10; ++i) {
        control->notifyKeyPressed('a');
        control->notifyKeyReleased('a');
        control->notifyMouseDragged(10.0f + i, 20, 0);
        ofRunOneFrame();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(app->draws, 13);
    EXPECT_EQ(side.draws, 13);
    EXPECT_EQ(app->keys, 13);
    EXPECT_EQ(app->drags, 10);
}
