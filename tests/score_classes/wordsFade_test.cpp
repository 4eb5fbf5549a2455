// The word fade: the word wrap, the fade steps of each mode on the manual
// clock, the trigger's life, and what a draw puts on the screen.
#include <gtest/gtest.h>

#include <memory>

#include "ofUtils.h"
#include "scoreWindow.h"
#include "wordsFade.h"

namespace {

constexpr uint64_t kStart = 200000;  // ms on the manual clock

std::unique_ptr<wordsFade> makeSlot(int mode, float alphaMax = 255, float fadeInMs = 800,
                                    float holdMs = 1000, float fadeOutMs = 1000) {
    openScoreWindow();
    auto slot = std::make_unique<wordsFade>("two words", scoreFont(30), std::vector<float>{255, 255, 255},
                                            mode, 100.0f, 200.0f, 40.0f, alphaMax, fadeInMs, holdMs,
                                            fadeOutMs);
    slot->setup();
    return slot;
}

void step(wordsFade& slot) {
    slot.update();
    slot.draw();
}

TEST(WordsFade, WrapBreaksBeforeTheWordThatReachesTheWidth) {
    const ofTrueTypeFont& font = scoreFont(30);
    const int oneTwo = static_cast<int>(font.stringWidth("one two"));
    const int longWord = static_cast<int>(font.stringWidth("unbreakable"));
    const struct {
        std::string text;
        int maxWidth;
        std::string wrapped;
    } cases[] = {
        {"one two", oneTwo + 1, "one two"},
        {"one two", oneTwo, "one\ntwo"},  // reaching the width is enough
        {"one two a", oneTwo, "one\ntwo a"},  // the next line measured from "two"
        {"a unbreakable b", longWord - 5, "a\nunbreakable\nb"},  // wider than the width: alone
        {"unbreakable", longWord - 5, "\nunbreakable"},
        {"a  b", 10000, "a  b"},  // empty pieces stay
        {"", 10000, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wordsFade::wrapWords(c.text, c.maxWidth, font), c.wrapped)
            << '"' << c.text << "\" at " << c.maxWidth;
    }
}

TEST(WordsFade, UpdateWrapsInTheWrappingModesOnly) {
    const std::string text = "a phrase long enough to need more than one line at half the window width";
    const ofTrueTypeFont& font = scoreFont(30);
    ASSERT_GT(font.stringWidth(text), 700);
    for (int mode : {-4, 2, 4, 5, -1, 0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        auto slot = makeSlot(mode);
        ASSERT_EQ(slot->windowWidth, kScoreWidth);
        slot->text = text;
        slot->update();
        const bool wraps = mode == -4 || mode == 2 || mode == 4 || mode == 5;
        // Half of the window: 640 pixels at the font's own size.
        EXPECT_EQ(slot->wrappedText, wraps ? wordsFade::wrapWords(text, 640, font) : "");
        // The mesh is the font's string mesh of that text, scaled and placed.
        const ofMesh& expected = font.getStringMesh(wraps ? slot->wrappedText : text, 0, 0);
        ASSERT_EQ(slot->mesh.getNumVertices(), expected.getNumVertices());
        float bottom = -1e9f;
        for (size_t v = 0; v < expected.getNumVertices(); ++v) {
            const ofVec3f want = ofVec3f(100, 200, 0) + expected.getVertex(v) * (40.0f / 30);
            EXPECT_NEAR(slot->mesh.getVertex(v).x, want.x, 1e-3);
            EXPECT_NEAR(slot->mesh.getVertex(v).y, want.y, 1e-3);
            bottom = std::max(bottom, want.y);
        }
        // Below the first baseline (y 200) only descenders, unless a second line follows.
        const float line = font.getLineHeight() * 40 / 30;
        if (wraps)
            EXPECT_GT(bottom, 200 + 0.9f * line);
        else
            EXPECT_LT(bottom, 200 + 0.5f * line) << "one line";
    }
}

TEST(WordsFade, TimedFadeStepsInHoldsAndStepsOut) {
  for (int mode : {-4, -1, 2}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto slot = makeSlot(mode);
    ofSetElapsedTimeMillis(kStart);
    slot->trigger = 1;
    // 255 over 800 ms at 60 frames per second: 5.3125 per frame, 48 frames.
    for (int frame = 1; frame <= 48; ++frame) step(*slot);
    EXPECT_FLOAT_EQ(slot->fadeInStep, 5.3125f);
    EXPECT_EQ(slot->startMs, static_cast<float>(kStart));
    EXPECT_FLOAT_EQ(slot->alpha, 255);
    step(*slot);
    EXPECT_FLOAT_EQ(slot->alpha, 255) << "alpha < alphaMax is tested before adding";
    // The hold: from the end of the fade-in up to its own end, alpha stays.
    ofSetElapsedTimeMillis(kStart + 800);
    step(*slot);
    ofSetElapsedTimeMillis(kStart + 1800);
    step(*slot);
    EXPECT_FLOAT_EQ(slot->alpha, 255);
    // 1000 ms out: 4.25 per frame, 60 frames to 0; the 61st clears the trigger.
    ofSetElapsedTimeMillis(kStart + 1801);
    for (int frame = 1; frame <= 60; ++frame) step(*slot);
    EXPECT_FLOAT_EQ(slot->fadeOutStep, 4.25f);
    EXPECT_FLOAT_EQ(slot->alpha, 0);
    EXPECT_EQ(slot->trigger, 1);
    step(*slot);
    EXPECT_EQ(slot->trigger, 0);
    EXPECT_NE(slot->startMs, 0);
    step(*slot);
    EXPECT_EQ(slot->startMs, 0);
  }

    // alphaMax not a whole number of steps: the last step passes it, and the
    // fade-out ends below 0.
    auto odd = makeSlot(-1, 250, 810, 0, 1010);
    ofSetElapsedTimeMillis(kStart);
    odd->trigger = 1;
    for (int frame = 0; frame < 60; ++frame) step(*odd);
    EXPECT_GT(odd->alpha, 250);
    EXPECT_LT(odd->alpha, 250 + odd->fadeInStep);
    ofSetElapsedTimeMillis(kStart + 811);
    int frames = 0;
    while (odd->trigger != 0 && frames < 1000) {
        step(*odd);
        ++frames;
    }
    EXPECT_LE(odd->alpha, 0);
    EXPECT_GT(odd->alpha, -odd->fadeOutStep);
}

TEST(WordsFade, AFadeOfNoLengthTakesOneFrame) {
    // Dividing by a zero time would give an endless step and leave alpha at
    // minus infinity, so that the slot never showed again.
    auto slot = makeSlot(-4, 255, 0, 0, 0);
    slot->alpha = 200;
    slot->trigger = 1;
    ofSetElapsedTimeMillis(kStart);
    step(*slot);
    EXPECT_FLOAT_EQ(slot->fadeInStep, 255);
    EXPECT_FLOAT_EQ(slot->fadeOutStep, 255);
    ofSetElapsedTimeMillis(kStart + 1);
    step(*slot);
    EXPECT_FLOAT_EQ(slot->alpha, -55);
    step(*slot);
    EXPECT_EQ(slot->trigger, 0);
    // The next fade with times of its own shows again.
    slot->fadeInMs = 800;
    slot->fadeOutMs = 1000;
    step(*slot);
    slot->trigger = 1;
    for (int frame = 0; frame < 20; ++frame) step(*slot);
    EXPECT_GT(slot->alpha, 0);
}

TEST(WordsFade, FrameCountedModes) {
    const struct {
        const char* what;
        int mode;
        float alphaFrom;
        bool afterHold;  // the clock past fade-in and hold
        int frames;
        float alpha;
        float trigger;
        int modeAfter;
    } cases[] = {
        {"mode 0 climbs to one past alphaMax", 0, 0, false, 300, 256, 1, 0},
        {"mode 1 reaches 0 after 255 frames", 1, 255, false, 255, 0, 1, 1},
        {"mode 1 then turns to mode 0", 1, 255, false, 256, 0, 0, 0},
        {"mode 1 from 2.5 stops below 0", 1, 2.5f, false, 10, -0.5f, 1, 1},
        {"mode 3 fades in by 50 to alphaMax - 20", 3, 0, false, 10, 250, 1, 3},
        {"mode 3 fades out by 20 past 0", 3, 250, true, 13, -10, 1, 3},
        {"mode 3 then clears the trigger", 3, 250, true, 14, -10, 0, 3},
        {"mode 4 fades in by 20 past alphaMax", 4, 0, false, 20, 260, 1, 4},
        {"mode 4 fades out by 20 to -20", 4, 260, true, 14, -20, 1, 4},
        {"mode 4 then clears the trigger", 4, 260, true, 15, -20, 0, 4},
        {"mode 5 keeps alpha", 5, 77, false, 30, 77, 1, 5},
        {"mode 5 keeps alpha after the hold", 5, 77, true, 30, 77, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto slot = makeSlot(c.mode);
        slot->alpha = c.alphaFrom;
        slot->trigger = 1;
        slot->startMs = kStart;
        ofSetElapsedTimeMillis(c.afterHold ? kStart + 1801 : kStart);
        for (int frame = 0; frame < c.frames; ++frame) step(*slot);
        EXPECT_FLOAT_EQ(slot->alpha, c.alpha);
        EXPECT_EQ(slot->trigger, c.trigger);
        EXPECT_EQ(slot->mode, c.modeAfter);
    }
}

TEST(WordsFade, ATriggerSetOverAnOldStartEndsAtOnceAndShowsNothing) {
    auto slot = makeSlot(-4);
    slot->startMs = kStart;
    ofSetElapsedTimeMillis(kStart + 5000);
    slot->trigger = 1;
    const Frame frame = drawFrame([&] { step(*slot); });
    EXPECT_EQ(slot->trigger, 0);
    EXPECT_EQ(slot->alpha, 0);
    EXPECT_EQ(frame.litCount(), 0);
    step(*slot);
    EXPECT_EQ(slot->startMs, 0);
    // Now idle, a trigger latches afresh and fades in.
    slot->trigger = 1;
    step(*slot);
    EXPECT_EQ(slot->startMs, static_cast<float>(kStart + 5000));
    EXPECT_FLOAT_EQ(slot->alpha, 5.3125f);
}

TEST(WordsFade, DrawsItsTextAtItsPlaceWithItsAlpha) {
    const struct {
        float alpha;
        std::vector<float> colour;
        int brightest;
    } cases[] = {{255, {255, 255, 255}, 255}, {128.9f, {255, 255, 255}, 128}, {255, {0, 200, 0}, 200},
                 {0, {255, 255, 255}, 0}, {-3, {255, 255, 255}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha);
        auto slot = makeSlot(5);  // mode 5 leaves alpha as it is
        slot->text = "HH";
        slot->x = 400;
        slot->y = 300;
        slot->size = 60;  // twice the font's size
        slot->colour = c.colour;
        slot->alpha = c.alpha;
        const Frame frame = drawFrame([&] { step(*slot); });
        EXPECT_NEAR(frame.brightest(), c.brightest, 1);
        if (c.brightest == 0) {
            EXPECT_EQ(frame.litCount(), 0);
            continue;
        }
        int x0, y0, x1, y1;
        ASSERT_TRUE(frame.litBox(x0, y0, x1, y1));
        const float width = slot->font.stringWidth("HH") * 2;
        const float height = slot->font.stringHeight("HH") * 2;
        EXPECT_NEAR(x0, 400, 8);
        EXPECT_NEAR(y1, 300, 3);  // the baseline
        EXPECT_NEAR(x1 - x0, width, 10);
        EXPECT_NEAR(y1 - y0, height, 4);
    }
}

} // namespace
