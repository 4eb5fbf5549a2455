/*
 * Keeps one window for the whole process and runs each test frame by hand inside it. Drawing and
 * font loading both open the window on first need, so tests can call them in any order. A frame is
 * cleared, drawn, optionally copied into a Frame, counted and finished; the Frame methods then
 * work on that copy alone.
 */
#include "scoreWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "ofAppRunner.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofUtils.h"

namespace {

const char* const kRegular = "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf";

std::shared_ptr<ofAppBaseWindow>& testWindow() {
    static std::shared_ptr<ofAppBaseWindow> window;
    return window;
}

int drawCalls = 0;

} // namespace

void openScoreWindow() {
    if (testWindow()) return;
    ofGLFWWindowSettings settings;
    settings.setSize(kScoreWidth, kScoreHeight);
    settings.setPosition(ofVec2f(0, 0));
    settings.numSamples = 0;  // exact pixel values
    testWindow() = ofCreateWindow(settings);
}

namespace {

void frame(const std::function<void()>& draw, std::vector<unsigned char>* pixels) {
    openScoreWindow();
    ofGLRenderer* renderer = ofGLRenderer::current();
    renderer->setBackgroundColor(0, 0, 0, 255);
    renderer->startFrame();
    draw();
    // Pixels and draw call count are both taken after draw and before finishFrame, so they belong
    // to this frame.
    if (pixels) ofReadPixelsRGBA(0, 0, kScoreWidth, kScoreHeight, *pixels);
    drawCalls = renderer->getDrawCallCount();
    renderer->finishFrame();
}

} // namespace

Frame drawFrame(const std::function<void()>& draw) {
    Frame result;
    frame(draw, &result.pixels);
    return result;
}

void runFrame(const std::function<void()>& draw) { frame(draw, nullptr); }

int lastDrawCalls() { return drawCalls; }

const ofTrueTypeFont& scoreFont(int size) {
    static std::map<int, std::unique_ptr<ofTrueTypeFont>> fonts;
    // A new size inserts a null pointer, which the test below fills. A failed load is reported
    // once, as the entry stays cached.
    auto& font = fonts[size];
    if (!font) {
        openScoreWindow();  // the atlas lives in the window's context
        font = std::make_unique<ofTrueTypeFont>();
        EXPECT_TRUE(font->load(kRegular, size)) << "score font missing: run tools/setup.sh";
    }
    return *font;
}

std::vector<std::string> letterPhrases(int length) {
    std::vector<std::string> phrases;
    for (int k = 0; k < 10; ++k) phrases.emplace_back(length, static_cast<char>('a' + k));
    return phrases;
}

Rgba Frame::at(int x, int y) const {
    // Four bytes per pixel, row by row: (2, 1) starts at byte (1 * 1280 + 2) * 4 = 5128.
    // Coordinates are not checked.
    const unsigned char* p = &pixels[(static_cast<size_t>(y) * kScoreWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Frame::lit(int x, int y) const {
    const Rgba c = at(x, y);
    return c.r > 40 || c.g > 40 || c.b > 40;
}

int Frame::litCount() const {
    int n = 0;
    for (int y = 0; y < kScoreHeight; ++y)
        for (int x = 0; x < kScoreWidth; ++x) n += lit(x, y);
    return n;
}

bool Frame::litBox(int& x0, int& y0, int& x1, int& y1) const {
    // Start values lie beyond every pixel, so the first lit one sets all four. Bounds are
    // inclusive: a lone pixel at (5, 7) gives 5, 7, 5, 7.
    x0 = y0 = 1 << 30;
    x1 = y1 = -1;
    for (int y = 0; y < kScoreHeight; ++y)
        for (int x = 0; x < kScoreWidth; ++x)
            if (lit(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

int Frame::brightest() const {
    int best = 0;
    // Alpha, at i + 3, is left out; an empty Frame gives 0.
    for (size_t i = 0; i < pixels.size(); i += 4)
        best = std::max({best, int(pixels[i]), int(pixels[i + 1]), int(pixels[i + 2])});
    return best;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Frames run as fast as they are drawn; time moves only when a test moves it.
    ofSetFrameLimiterEnabled(false);
    ofSetTimeModeManual(true);
    // The word fade tests take a startMs of 0 as idle, so the clock starts above it.
    ofSetElapsedTimeMillis(100000);
    return RUN_ALL_TESTS();
}
