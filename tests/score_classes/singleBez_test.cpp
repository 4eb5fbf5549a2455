// The Bezier phrase curve: its points, the pace and length of its glyphs,
// phrase order and wraps, fading, new paths and what it draws.
#include <gtest/gtest.h>

#include <memory>

#include "ofUtils.h"
#include "scoreWindow.h"
#include "singleBez.h"

namespace {

// A curve as the score builds it (scheme 1, threshold 30, maxScale 1), with
// ten phrases of distinct letters so that every glyph shows its phrase.
std::unique_ptr<singleBez> makeCurve(int phraseLength = 60, int maxChunk = 5, float brightness = 1) {
    openScoreWindow();
    auto curve = std::make_unique<singleBez>(letterPhrases(phraseLength), maxChunk, scoreFont(37), 1,
                                             30.0f, 1.0f, 0.0f, brightness, 0.0f);
    curve->setup();
    curve->minFrames = 1;
    return curve;
}

// Lays the curve's current path on a straight line across the middle of the
// screen, walking from p0, so that no glyph leaves the screen.
void straightPath(singleBez& curve) {
    curve.p0 = ofVec2f(100, 360);
    curve.p1 = ofVec2f(300, 360);
    curve.p2 = ofVec2f(500, 360);
    curve.p3 = ofVec2f(700, 360);
    curve.forward = 1;
}

// The first frame begins the first path at random; then the path is made
// straight and the glyphs placed so far are moved onto it.
void beginOnStraightPath(singleBez& curve) {
    runFrame([&] { curve.updateAndDraw(); });
    straightPath(curve);
    for (int g = 0; g < curve.glyphCount; ++g) {
        curve.glyphX[g] = 100 + 10 * static_cast<float>(g);
        curve.glyphY[g] = 360;
    }
    curve.needNewCurve = 0;
    curve.outsideSeen = 0;
}

TEST(SingleBez, BezierPointsByDeCasteljau) {
    const ofVec2f p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    const struct {
        float t, x, y;
    } cases[] = {{0, 0, 0}, {1, 100, 0}, {0.5f, 50, 75}, {0.25f, 15.625f, 56.25f}, {2, -400, -600}, {-1, 500, -600}};
    for (const auto& c : cases) {
        const ofVec2f p = singleBez::bezierPoint(p0, p1, p2, p3, c.t);
        EXPECT_FLOAT_EQ(p.x, c.x) << "t " << c.t;
        EXPECT_FLOAT_EQ(p.y, c.y) << "t " << c.t;
    }
    // Reversed control points walk the same curve backwards.
    const ofVec2f back = singleBez::bezierPoint(p3, p2, p1, p0, 0.25f);
    EXPECT_FLOAT_EQ(back.x, 100 - 15.625f);
    EXPECT_FLOAT_EQ(back.y, 56.25f);
}

TEST(SingleBez, AmplitudeSetsThePaceAndLengthOfGlyphs) {
    const struct {
        float amplitude;
        float minFrames;
        int framesPerStep;
        size_t characters;
    } cases[] = {{0, 1, 10, 1},  {30, 1, 10, 1}, {60, 1, 5, 3}, {90, 1, 1, 5}, {120, 1, 1, 5},
                 {90, 4, 4, 5},
                 // Under one frame per glyph: a step every frame, not a division by zero.
                 {90, 0.5f, 1, 5}, {90, 0, 1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << ", minFrames " << c.minFrames);
        auto curve = makeCurve();
        curve->amplitude = c.amplitude;
        curve->minFrames = c.minFrames;
        beginOnStraightPath(*curve);
        std::vector<int> stepFrames;
        int placed = curve->glyphCount;
        for (int frame = 2; frame <= 40; ++frame) {
            runFrame([&] { curve->updateAndDraw(); });
            if (curve->glyphCount != placed) {
                EXPECT_EQ(curve->glyphCount, placed + 1);
                placed = curve->glyphCount;
                stepFrames.push_back(curve->frameCount);
            }
        }
        ASSERT_GE(stepFrames.size(), 3u);
        for (int f : stepFrames) EXPECT_EQ(f % c.framesPerStep, 0) << "step at frame " << f;
        // Frame 1 began the path; frames 2 to 40 step at the multiples of f.
        EXPECT_EQ(stepFrames.size(), size_t(40 / c.framesPerStep - 1 / c.framesPerStep));
        // The first glyph of a path is one character; the others follow the amplitude.
        EXPECT_EQ(curve->glyphText[0].size(), 1u);
        for (int g = 1; g < curve->glyphCount; ++g) EXPECT_EQ(curve->glyphText[g].size(), c.characters);
    }
}

TEST(SingleBez, FirstPathShowsPhraseOneAndThePhrasesFollowInOrder) {
    auto curve = makeCurve();
    curve->amplitude = 90;
    runFrame([&] { curve->updateAndDraw(); });
    EXPECT_EQ(curve->phraseIndex, 1);
    EXPECT_EQ(curve->glyphText[0], "b");
    const int expected[] = {2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    for (int next : expected) {
        curve->needNewCurve = 1.0f;
        runFrame([&] { curve->updateAndDraw(); });
        EXPECT_EQ(curve->phraseIndex, next);
        EXPECT_EQ(curve->glyphText[0], std::string(1, char('a' + next)));
    }
}

TEST(SingleBez, APhraseListShorterThanAtSetUpIsReadRound) {
    auto curve = makeCurve();
    curve->amplitude = 90;
    curve->phrases = {"xyz", "", "q"};  // set up with ten
    for (int path = 0; path < 12; ++path) {
        curve->needNewCurve = 1.0f;
        for (int i = 0; i < 3; ++i) runFrame([&] { curve->updateAndDraw(); });
        // An empty phrase lays no glyph text; the others show pieces of themselves.
        const std::string& shown = curve->phrases[static_cast<size_t>(curve->phraseIndex) % 3];
        if (!shown.empty()) EXPECT_NE(shown.find(curve->glyphText[0]), std::string::npos) << curve->phraseIndex;
    }
}

TEST(SingleBez, APhraseOfLenCharactersWrapsAfterLenStepsAndFlipsForward) {
    // One character per glyph and a step every frame: the phrase "abcdefgh".
    openScoreWindow();
    std::vector<std::string> phrases(10, "abcdefgh");
    singleBez curve(phrases, 1, scoreFont(37), 1, 30, 1, 90, 1, 0);
    curve.setup();
    curve.minFrames = 1;
    beginOnStraightPath(curve);
    // A short path: walking back and forth stays on the screen.
    curve.p0 = ofVec2f(620, 360);
    curve.p1 = ofVec2f(630, 360);
    curve.p2 = ofVec2f(650, 360);
    curve.p3 = ofVec2f(660, 360);
    ASSERT_EQ(curve.glyphCount, 1);
    while (curve.stepIndex < 8) runFrame([&] { curve.updateAndDraw(); });
    ASSERT_EQ(curve.glyphCount, 8);
    EXPECT_EQ(curve.forward, 1);
    for (int g = 8; g < 12; ++g) {
        runFrame([&] { curve.updateAndDraw(); });
        if (g == 8) {
            EXPECT_EQ(curve.forward, 0);
            EXPECT_EQ(curve.stepIndex, 1);  // wrapped to 0, then stepped
        }
        // After the wrap the glyphs repeat the texts of the path's first glyphs.
        EXPECT_EQ(curve.glyphMesh[g].getTexCoords(),
                  curve.font.getStringMesh(curve.glyphText[g - 8], 0, 0).getTexCoords())
            << "glyph " << g;
    }
    EXPECT_EQ(curve.glyphCount, 12);
    EXPECT_EQ(curve.needNewCurve, 0.0f);
}

TEST(SingleBez, GlyphAlphaFallsByOnePerDrawnFrameDownToForty) {
    auto curve = makeCurve();
    curve->amplitude = 90;  // the current glyph starts at alpha 255
    beginOnStraightPath(*curve);
    ASSERT_EQ(curve->glyphCount, 1);
    curve->minFrames = 1e6f;  // no further glyph steps
    EXPECT_FLOAT_EQ(curve->glyphAlpha[0], 255);
    for (int i = 0; i < 100; ++i) runFrame([&] { curve->updateAndDraw(); });
    EXPECT_FLOAT_EQ(curve->glyphAlpha[0], 155);
    for (int i = 0; i < 200; ++i) runFrame([&] { curve->updateAndDraw(); });
    EXPECT_FLOAT_EQ(curve->glyphAlpha[0], 40);
    EXPECT_EQ(curve->glyphCount, 1);

    // A glyph outside the margin rectangle is not drawn and does not fade.
    curve->glyphAlpha[0] = 200;
    curve->glyphX[0] = -31;
    runFrame([&] { curve->updateAndDraw(); });
    EXPECT_FLOAT_EQ(curve->glyphAlpha[0], 200);
}

TEST(SingleBez, LeavingTheScreenBeginsANewPath) {
    const struct {
        const char* what;
        bool placedGlyph;  // else the current glyph leaves
        ofVec2f at;
        bool forwardFlips;
    } cases[] = {
        {"current glyph left of and below the screen", false, {-5, 725}, true},
        {"current glyph right of and above the screen", false, {1285, -5}, true},
        {"placed glyph past the left margin", true, {-31, 360}, false},
        {"placed glyph past the bottom margin", true, {640, 751}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto curve = makeCurve();
        curve->amplitude = 90;
        beginOnStraightPath(*curve);
        for (int i = 0; i < 3; ++i) runFrame([&] { curve->updateAndDraw(); });
        ASSERT_EQ(curve->needNewCurve, 0.0f);
        const int phrase = curve->phraseIndex;
        if (c.placedGlyph) {
            curve->glyphX[1] = c.at.x;
            curve->glyphY[1] = c.at.y;
        } else {
            // The whole path at one point: the current glyph stands there.
            curve->p0 = curve->p1 = curve->p2 = curve->p3 = c.at;
        }
        const int forward = curve->forward;
        runFrame([&] { curve->updateAndDraw(); });
        EXPECT_EQ(curve->needNewCurve, 1.0f);
        EXPECT_EQ(curve->forward, c.forwardFlips ? 1 - forward : forward);
        runFrame([&] { curve->updateAndDraw(); });
        EXPECT_EQ(curve->phraseIndex, phrase + 1);
        EXPECT_LE(curve->glyphCount, 1);
    }
}

TEST(SingleBez, AGlyphOutsideTheMarginAsksOnlyAfterOneInside) {
    // outsideSeen is left by the glyphs examined before, in this frame or an
    // earlier one, and a new path does not reset it.
    const struct {
        int outsideSeenBefore;
        bool inside[3];
        bool asks;
        int outsideSeenAfter;
    } cases[] = {
        {0, {true, false, false}, true, 1},
        {0, {false, true, true}, true, 0},
        {1, {false, false, false}, false, 1},
        {1, {true, false, true}, true, 0},
    };
    for (const auto& c : cases) {
        auto curve = makeCurve();
        curve->amplitude = 90;
        beginOnStraightPath(*curve);
        curve->minFrames = 1e6f;
        curve->glyphCount = 3;
        for (int g = 0; g < 3; ++g) {
            curve->glyphX[g] = c.inside[g] ? 200.0f : -100.0f;
            curve->glyphY[g] = 360;
        }
        curve->outsideSeen = c.outsideSeenBefore;
        runFrame([&] { curve->updateAndDraw(); });
        EXPECT_EQ(curve->needNewCurve, c.asks ? 1.0f : 0.0f);
        EXPECT_EQ(curve->outsideSeen, c.outsideSeenAfter);
    }
}

TEST(SingleBez, AFullPathDrawsItsGlyphsAndEndsAtItsNextStep) {
    auto curve = makeCurve();
    curve->amplitude = 90;
    beginOnStraightPath(*curve);
    // 1500 placed glyphs along the line, as a long quiet path would leave them.
    curve->glyphCount = singleBez::alphaCapacity;
    curve->stepIndex = 10;
    for (int g = 0; g < singleBez::alphaCapacity; ++g) {
        curve->glyphX[g] = 100 + static_cast<float>(g % 100) * 10;
        curve->glyphY[g] = 100 + static_cast<float>(g / 100) * 30;
        curve->glyphAlpha[g] = 255;
    }
    curve->minFrames = 3;
    curve->frameCount = 0;
    runFrame([&] { curve->updateAndDraw(); });
    EXPECT_EQ(curve->glyphCount, singleBez::alphaCapacity);
    EXPECT_EQ(curve->needNewCurve, 0.0f);
    EXPECT_FLOAT_EQ(curve->lastDrawnX, curve->glyphX[singleBez::alphaCapacity - 1]);
    runFrame([&] { curve->updateAndDraw(); });
    runFrame([&] { curve->updateAndDraw(); });  // the third frame steps
    EXPECT_EQ(curve->needNewCurve, 1.0f);
    EXPECT_EQ(curve->glyphCount, singleBez::alphaCapacity);
    runFrame([&] { curve->updateAndDraw(); });
    EXPECT_LE(curve->glyphCount, 1);
}

TEST(SingleBez, BrightnessScalesWhatIsDrawnAndZeroDrawsNothing) {
    // Scheme 1 at amplitude 90 over 30..80 colours the path (80, 210, 10).
    const struct {
        float brightness;
        int brightestGreen;  // 0: nothing lit; -1: dimmer than opaque
    } cases[] = {{0, 0}, {0.25f, -1}, {1, 210}, {90, 210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightness);
        auto curve = makeCurve(60, 5, c.brightness);
        curve->amplitude = 90;
        beginOnStraightPath(*curve);
        Frame last;
        for (int i = 0; i < 10; ++i) last = drawFrame([&] { curve->updateAndDraw(); });
        ASSERT_GE(curve->glyphCount, 5);
        if (c.brightestGreen == 0) {
            EXPECT_EQ(last.litCount(), 0);
            continue;
        }
        int x0, y0, x1, y1;
        ASSERT_TRUE(last.litBox(x0, y0, x1, y1));
        // Glyphs sit on the line y = 360 from x = 100 on.
        EXPECT_GE(x0, 95);
        EXPECT_GE(y0, 300);
        EXPECT_LE(y1, 372);
        if (c.brightestGreen > 0)
            EXPECT_NEAR(last.brightest(), c.brightestGreen, 1);
        else
            EXPECT_LT(last.brightest(), 180);
    }
}

} // namespace
