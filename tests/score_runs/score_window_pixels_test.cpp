// The score window shows its frame buffer exactly as the plain way did: a
// window with 4 samples and a depth buffer, cleared to black every frame, the
// buffer drawn over it as a blended, filtered quad. A frame of each section,
// early and in its heaviest stretch (the curves at their longest chunks and
// largest glyphs, the most glyphs laid over each other), is taken from the
// real program; the same frame-buffer picture is then drawn
// the plain way in a window of those settings, and the two windows' colours
// must agree in every pixel. (The window's alpha is never shown.)
#include <gtest/gtest.h>

#include "ofAppGLFWWindow.h"
#include "scoreTestSupport.h"
#include "singleBez.h"

namespace {

using namespace scoreTest;

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ScoreHarnessEnvironment({SCORE_TEST_DATA, SCORE_FRAMES_DIR, 70}));

// The frame buffer's picture, read after the score has drawn in an armed frame.
struct FrameBufferReader {
    bool armed = false;
    std::vector<unsigned char> pixels;
    void onDraw(ofEventArgs&) {
        if (!armed) return;
        armed = false;
        ofFbo& fbo = app().scoreFbo;
        fbo.begin();
        ofReadPixelsRGBA(0, 0, static_cast<int>(fbo.getWidth()), static_cast<int>(fbo.getHeight()), pixels);
        fbo.end();
    }
};

// The picture drawn the plain way in a window of the former score settings.
std::vector<unsigned char> plainWindowPixels(const std::vector<unsigned char>& picture, int width, int height) {
    static std::shared_ptr<ofAppGLFWWindow> plain;
    if (!plain) {
        ofGLFWWindowSettings settings;  // the toolkit's defaults: 4 samples, 24-bit depth
        settings.setGLVersion(2, 1);
        settings.setSize(width, height);
        settings.setPosition(ofVec2f(0, 0));
        plain = std::make_shared<ofAppGLFWWindow>();
        EXPECT_TRUE(plain->setup(settings));
    }
    plain->makeCurrent();
    ofTexture texture;
    texture.allocate(width, height, GL_RGBA, GL_RGBA, picture.data(), false);
    ofGLRenderer& gl = *ofGLRenderer::current();
    gl.startFrame();
    gl.clear(0, 0, 0, 255);  // cleared at once, as every frame began
    ofSetColor(255);
    texture.draw(0, 0);
    std::vector<unsigned char> pixels;
    ofReadPixelsRGBA(0, 0, width, height, pixels);
    gl.finishFrame();
    texture.clear();
    harness->scoreWindow->makeCurrent();
    return pixels;
}

size_t differingColours(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing + (a.size() != b.size() ? 1 : 0);
}

TEST(ScoreWindowPixels, EachSectionShowsItsFrameBufferAsThePlainWayDid) {
    FrameBufferReader bufferReader;
    ofAddListener(harness->scoreWindow->events().draw, &bufferReader, &FrameBufferReader::onDraw,
                  OF_EVENT_ORDER_AFTER_APP + 3);
    const struct {
        int key;
        float sectionTime;  // ms, where the section shows much at once
        int frames;         // loud frames before the one compared
        bool grown;         // the curves as the section's heaviest stretch has grown them
    } cases[] = {{'1', 60000, 90, false},  {'2', 100000, 90, false}, {'3', 30000, 90, false},
                 {'1', 150000, 600, true}, {'2', 130000, 600, false}, {'3', 70000, 600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " at " + std::to_string(c.sectionTime) + " ms");
        startRun(c.key);
        setSectionTime(c.sectionTime);
        // The growth counts frames: what a full section grows, given at once.
        if (c.grown)
            for (int k = 0; k < 8; ++k) {
                singleBez& curve = *app().curves[k];
                curve.maxChunk = k < 7 ? 25 : 30;
                curve.maxScale = 1.5f;
                curve.minFrames = 1;
                if (c.key == '3') curve.brightness = 0.55f;
            }
        loudFrames(c.frames);
        reader.armed = true;
        bufferReader.armed = true;
        loudFrames(1, 90);
        ASSERT_FALSE(reader.pixels.empty());
        ASSERT_EQ(bufferReader.pixels.size(), reader.pixels.size());
        EXPECT_GT(reader.litPixels(), 2000u) << "a frame with little on it would prove little";
        savePng(std::string("section-") + static_cast<char>(c.key) + (c.frames > 90 ? "-heavy" : "") + ".png");
        const std::vector<unsigned char> plain = plainWindowPixels(bufferReader.pixels, reader.width, reader.height);
        EXPECT_EQ(differingColours(reader.pixels, plain), 0u);
    }
    // Idle, nothing covers the window: it is cleared to black.
    ensureIdle();
    reader.armed = true;
    frame();
    EXPECT_EQ(reader.litPixels(), 0u);
    ofRemoveListener(harness->scoreWindow->events().draw, &bufferReader, &FrameBufferReader::onDraw,
                     OF_EVENT_ORDER_AFTER_APP + 3);
}

}  // namespace
