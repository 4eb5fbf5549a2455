// The score's per-frame calls reuse the storage reserved at construction:
// once warm, a frame of every class allocates nothing.
#include <gtest/gtest.h>

#include <memory>

#include "Fragtext.h"
#include "fragCloud.h"
#include "ofUtils.h"
#include "scoreWindow.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace {

TEST(SteadyFrame, NoClassAllocatesInAFrame) {
    openScoreWindow();
    std::vector<std::string> phrases;
    for (int k = 0; k < 10; ++k)
        phrases.push_back("the path goes down past the old mill and along the river number " +
                          std::to_string(k));
    singleBez curve(phrases, 31, scoreFont(37), 11, 30, 1.5f, 0, 1, 0);
    curve.setup();
    curve.minFrames = 1;
    Fragtext grid(10, 12, 7, phrases, scoreFont(27), 300, 300, 600, 300, 10, 60, 20, 90);
    grid.setup();
    fragCloud cloud(10, 12, 8, phrases, scoreFont(30), 640, 360, 1280, 720, 3, 60);
    cloud.setup();
    wordsFade slot(phrases[3], scoreFont(30), {240, 130, 20}, -4, 100, 300, 38, 255, 800, 1000, 1000);
    slot.setup();

    long during = 0;
    auto frame = [&](int n) {
        // Loud and quiet playing in turn: long and short glyphs, new paths, wraps.
        curve.amplitude = (n / 40) % 2 ? 95.0f : 40.0f;
        grid.scheme = static_cast<float>(n % 13);
        cloud.scheme = static_cast<float>(n % 20);
        if (n % 100 == 0) slot.trigger = 1;
        ofSetElapsedTimeMillis(300000 + static_cast<uint64_t>(n) * 17);
        runFrame([&] {
            const long before = processAllocations();
            curve.updateAndDraw();
            grid.applyColourScheme();
            grid.updateAndDraw();
            cloud.updateAndDraw();
            slot.update();
            slot.draw();
            during += processAllocations() - before;
        });
    };
    for (int n = 0; n < 60; ++n) frame(n);  // the fonts' own meshes grow to the longest text
    during = 0;
    for (int n = 60; n < 400; ++n) frame(n);
    EXPECT_EQ(during, 0);
    EXPECT_GT(curve.frameCount, 300);
}

} // namespace

namespace {

// A curve's font is its own copy, whose string mesh holds no more than the
// source's text of the moment: the first chunk longer than any before, which
// only some random draws reach in a given run, must find room all the same.
TEST(SteadyFrame, ACurvesFirstLongChunkAllocatesNothing) {
    openScoreWindow();
    const ofTrueTypeFont& font = scoreFont(37);
    font.getStringMesh("m", 0, 0);  // the copy below brings one glyph's storage
    singleBez curve(letterPhrases(40), 31, font, 11, 30, 1.5f, 0, 1, 0);
    curve.setup();
    curve.minFrames = 1;
    auto frames = [&](float amplitude, int count) {
        long during = 0;
        for (int n = 0; n < count; ++n) {
            curve.amplitude = amplitude;
            runFrame([&] {
                const long before = processAllocations();
                curve.updateAndDraw();
                during += processAllocations() - before;
            });
        }
        return during;
    };
    frames(31, 60);  // quiet: chunks of one letter
    EXPECT_EQ(frames(95, 120), 0) << "the loud chunks of up to 33 letters";
}

}  // namespace
