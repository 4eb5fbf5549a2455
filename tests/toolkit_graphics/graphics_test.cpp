// The drawing layer on a real GL context: shapes, colours, style, fonts,
// images and frame buffers, checked by reading back the pixels of a frame.
#include <FreeImage.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "allocationCount.h"
#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofTrueTypeFont.h"

namespace {

// Draws through the toolkit's global functions into one 400 by 300 GL window and judges the result
// by the pixels read back. The window and its context are made once for the suite, while SetUp
// gives each test a fresh ofGLRenderer, makes it current and routes log messages into
// loggedErrors. A test passes its drawing to frame(), which fills pixels, and then asks at(),
// lit() or litColumns() about them. Tests that switch to another context or renderer have to put
// the shared ones back, since TearDown and later tests rely on them.
const char* const kAccanthis = "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf";
// The fetched font in the cache folder this build was configured with, as the
// program's data folder gets it; not wherever HOME happens to point now.
std::string sourceSansPath() { return FETCHED_FONT_PATH; }

// Literal coordinates in the tests assume this size: the square at (390, 290) ends at the bottom
// right corner, and one fill of 400 by 300 is meant to cover everything.
constexpr int kWidth = 400, kHeight = 300;

struct Rgba {
    int r, g, b, a;
};

// The log sink is a plain function without a user pointer, so it reports through this shared list.
// SetUp empties it, and within a test the count keeps growing unless the test clears it: the
// missing file test expects 1, 2, 3 and then 5.
std::vector<std::string> loggedErrors;
void captureLog(ofLogLevel level, const std::string& module, const std::string& message) {
    // Messages below error level are dropped, so warnings do not disturb the exact counts the
    // tests check.
    if (level >= OF_LOG_ERROR) loggedErrors.push_back(module + ": " + message);
}

// One window per test process, as the program has one per screen: GL 2.1,
// 4 samples, so reading back also goes through the multisample resolve.
class Graphics : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failed assertion leaves this function early with window still null, and SetUp then
        // fails each test instead of letting it draw without a context.
        ASSERT_TRUE(glfwInit()) << "GL tests need an X display (DISPLAY)";
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        glfwWindowHint(GLFW_SAMPLES, 4);
        window = glfwCreateWindow(kWidth, kHeight, "graphics test", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
        // GLEW looks up the GL entry points of the current context, so the context has to be made
        // current before this.
        ASSERT_EQ(glewInit(), GLEW_OK);
    }
    static void TearDownTestSuite() {
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        glfwTerminate();
    }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        renderer = std::make_unique<ofGLRenderer>();
        // Has to come before ofSetBackgroundColor below, which acts on the current renderer.
        ofGLRenderer::setCurrent(renderer.get());
        renderer->setWindowSize(kWidth, kHeight);
        ofSetBackgroundColor(0, 0, 0);
        loggedErrors.clear();
        ofSetLogSink(captureLog);
    }
    void TearDown() override {
        // glGetError needs a current context, hence the check. An error flag left behind by a GL
        // call anywhere in the test fails it here.
        if (glfwGetCurrentContext()) EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ofSetLogSink(nullptr);
        // The current pointer is cleared before the renderer is destroyed, so it never refers to a
        // dead object.
        ofGLRenderer::setCurrent(nullptr);
        renderer.reset();
    }

    // One frame: clear to the background, draw, then read the whole window.
    void frame(const std::function<void()>& draw) {
        renderer->startFrame();
        draw();
        // Read while the frame is still open, after the drawing and before finishFrame. The vector
        // is overwritten by each call, so a test that compares two frames has to copy it in
        // between.
        ofReadPixelsRGBA(0, 0, kWidth, kHeight, pixels);
        renderer->finishFrame();
    }
    Rgba at(int x, int y) const {
        // Row 0 is the top row, with four bytes to a pixel: at(50, 60) starts at byte (60 * 400 +
        // 50) * 4 = 96200. A frame must have been read first, and x and y must lie inside the
        // window.
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    bool lit(int x, int y) const {
        Rgba c = at(x, y);
        // The sum of the channels has to exceed 60, so faint antialiased fringes do not count: a
        // grey of 20 sums to exactly 60 and is unlit, a grey of 21 is lit.
        return c.r + c.g + c.b > 60;
    }
    static ::testing::AssertionResult near(Rgba got, Rgba want, int tolerance = 2) {
        // Alpha is not compared, so the fourth value of the wanted colour has no influence on the
        // result.
        if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
            std::abs(got.b - want.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b
                                             << ") want (" << want.r << "," << want.g << ","
                                             << want.b << ")";
    }
    // Columns holding any lit pixel between rows y0 and y1.
    void litColumns(int y0, int y1, int& first, int& last) const {
        // Both stay -1 when nothing is lit, which tests use to prove that nothing was drawn. Row
        // y0 is included and y1 is not.
        first = -1;
        last = -1;
        for (int x = 0; x < kWidth; ++x)
            for (int y = y0; y < y1; ++y)
                if (lit(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                    // Leaves only the loop over rows: one lit pixel is enough for a column, and
                    // the scan goes on with the next column.
                    break;
                }
    }

    static GLFWwindow* window;
    std::unique_ptr<ofGLRenderer> renderer;
    std::vector<unsigned char> pixels;
};
GLFWwindow* Graphics::window = nullptr;

const Rgba kBlack{0, 0, 0, 255};

TEST_F(Graphics, ShapesLandWhereDrawnInTheirColour) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        // Points that must have the drawing colour and points that must still be background. For
        // the filled rectangle, columns 50 to 149 and rows 40 to 99 are covered, so (148, 98) is
        // inside and (152, 70) outside. Most points keep a small distance from the edge.
        std::vector<std::pair<int, int>> inside, outside;
    };
    const std::vector<Case> cases = {
        {"filled rectangle", [] { ofDrawRectangle(50, 40, 100, 60); },
         {{51, 41}, {100, 70}, {148, 98}}, {{48, 70}, {152, 70}, {100, 38}, {100, 102}}},
        {"centred rectangle",
         [] {
             // The position now names the middle, so 40 by 20 around (100, 100) spans 80 to 120
             // across and 90 to 110 down.
             ofSetRectMode(OF_RECTMODE_CENTER);
             ofDrawRectangle(100, 100, 40, 20);
         },
         {{81, 91}, {118, 108}}, {{78, 100}, {122, 100}, {100, 88}, {100, 112}}},
        // Radius 3: the corner pixel stays clear, the edge next to it is filled.
        {"rounded rectangle", [] { ofDrawRectRounded(50, 40, 100, 60, 3); },
         {{55, 40}, {50, 45}, {100, 70}, {144, 99}}, {{50, 40}, {149, 40}, {50, 99}, {149, 99}}},
        {"triangle", [] { ofDrawTriangle(100, 100, 200, 100, 100, 200); },
         {{110, 110}, {140, 140}, {102, 195}}, {{160, 160}, {98, 150}, {150, 96}}},
        {"line", [] { ofDrawLine(20, 150.5f, 300, 150.5f); }, {{21, 150}, {160, 150}, {298, 150}},
         {{160, 147}, {160, 153}, {310, 150}}},
        {"wide line",
         [] {
             // Six pixels centred on y = 150 reach from 147 to 153, so rows 148 and 151 are
             // covered while 144 and 156 are clear.
             ofSetLineWidth(6);
             ofDrawLine(20, 150, 300, 150);
         },
         {{160, 148}, {160, 151}}, {{160, 144}, {160, 156}}},
        {"rectangle outline",
         [] {
             // The half pixel offsets put the thin lines on pixel centres: the left edge at 50.5
             // fills column 50 and the right edge at 150.5 fills column 150.
             ofNoFill();
             ofDrawRectangle(50.5f, 40.5f, 100, 60);
         },
         {{50, 70}, {150, 70}, {100, 40}, {100, 100}}, {{100, 70}, {60, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame([&] {
            // Style outlives a frame, so without this push and its pop the centre mode, line width
            // or outline mode of one case would carry over into the next.
            ofPushStyle();
            ofSetColor(255, 128, 0);
            c.draw();
            ofPopStyle();
        });
        for (auto [x, y] : c.inside) EXPECT_TRUE(near(at(x, y), {255, 128, 0, 255}, 3)) << x << "," << y;
        for (auto [x, y] : c.outside) EXPECT_TRUE(near(at(x, y), kBlack, 3)) << x << "," << y;
    }
}

TEST_F(Graphics, AlphaBlendsOverWhatIsBehind) {
    frame([] {
        ofBackground(0, 0, 255);
        ofSetColor(255, 0, 0, 128);
        ofDrawRectangle(10, 10, 100, 100);
        // Drawing order is kept: a later opaque shape covers half of it.
        ofSetColor(0, 255, 0);
        ofDrawRectangle(60, 10, 50, 100);
    });
    // Red at alpha 128 over blue gives 255 * 128 / 255 = 128 red and leaves 255 - 128 = 127 blue.
    EXPECT_TRUE(near(at(30, 50), {128, 0, 127, 255}, 3));
    EXPECT_TRUE(near(at(80, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(200, 50), {0, 0, 255, 255}));
}

TEST_F(Graphics, ColourChannelsAreClamped) {
    struct Case {
        std::function<void()> set;
        unsigned char want[4];
    };
    // One argument means an opaque grey, two mean grey and alpha. Each value is clamped to 0..255
    // rather than wrapped: 300 becomes 255, where keeping only the low byte would give 44.
    const Case cases[] = {
        {[] { ofSetColor(300, -5, 128, 999); }, {255, 0, 128, 255}},
        {[] { ofSetColor(-1, 256, 255, -20); }, {0, 255, 255, 0}},
        {[] { ofSetColor(400); }, {255, 255, 255, 255}},
        {[] { ofSetColor(100, 50); }, {100, 100, 100, 50}},
        {[] { ofSetColor(-7, 300); }, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        c.set();
        unsigned char got[4];
        // Asks the renderer for its stored colour, so the clamping is checked before GL has a
        // chance to do its own.
        renderer->getColor(got);
        EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(c.want, c.want + 4));
    }
    frame([] {
        ofSetColor(500, -100, 300);
        ofDrawRectangle(0, 0, 50, 50);
    });
    EXPECT_TRUE(near(at(25, 25), {255, 0, 255, 255}));
}

TEST_F(Graphics, NewRendererDefaultsAndStyleHoldsAcrossFrames) {
    EXPECT_TRUE(renderer->isFilled());
    EXPECT_EQ(renderer->getLineWidth(), 1.f);
    EXPECT_EQ(renderer->getRectMode(), OF_RECTMODE_CORNER);
    unsigned char colour[4];
    renderer->getColor(colour);
    EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{255, 255, 255, 255}));

    // Draws nothing and only sets style, so the outline seen in the next frame can come only from
    // state that was kept.
    frame([] {
        ofSetColor(0, 200, 0);
        ofNoFill();
        ofSetLineWidth(3);
    });
    // Nothing set in this frame: last frame's colour, outline mode and width.
    frame([] { ofDrawRectangle(100.5f, 100.5f, 100, 100); });
    EXPECT_TRUE(near(at(150, 150), kBlack));
    EXPECT_TRUE(near(at(100, 150), {0, 200, 0, 255}));
    EXPECT_TRUE(near(at(101, 150), {0, 200, 0, 255}));
    EXPECT_TRUE(near(at(150, 99), {0, 200, 0, 255}));
}

TEST_F(Graphics, PushAndPopStyleRestoreColourFillWidthAndMode) {
    ofSetColor(10, 20, 30, 40);
    ofPushStyle();
    ofSetColor(200);
    ofNoFill();
    ofSetLineWidth(4);
    ofSetRectMode(OF_RECTMODE_CENTER);
    // A single pop has to undo all four settings made since the push.
    ofPopStyle();
    unsigned char colour[4];
    renderer->getColor(colour);
    EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_TRUE(renderer->isFilled());
    EXPECT_EQ(renderer->getLineWidth(), 1.f);
    EXPECT_EQ(renderer->getRectMode(), OF_RECTMODE_CORNER);
    ofPopStyle();  // one pop too many changes nothing
    renderer->getColor(colour);
    // A surplus pop that fell back to the defaults would show 255 here.
    EXPECT_EQ(colour[0], 10);
}

TEST_F(Graphics, BackgroundClearsNowAndEveryFrame) {
    // ofBackground clears at once and also stores the colour, so the empty frame that follows
    // starts out white too.
    frame([] { ofBackground(255); });
    EXPECT_TRUE(near(at(200, 150), {255, 255, 255, 255}));
    frame([] {});
    EXPECT_TRUE(near(at(200, 150), {255, 255, 255, 255}));
    frame([] {
        ofSetBackgroundColor(30, 40, 50);  // from the next frame on
    });
    EXPECT_TRUE(near(at(200, 150), {255, 255, 255, 255}));
    frame([] {});
    EXPECT_TRUE(near(at(200, 150), {30, 40, 50, 255}));
}

TEST_F(Graphics, StringsShowGlyphPixelsWithinTheirWidth) {
    const std::pair<std::string, bool> cases[] = {
        {kAccanthis, true}, {sourceSansPath(), true}, {sourceSansPath(), false}};
    for (const auto& [file, antialiased] : cases) {
        SCOPED_TRACE(file + (antialiased ? " antialiased" : " monochrome"));
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load(file, 30, antialiased));
        const std::string text = "Hamburg wolf";
        const float x = 20, y = 150;
        const float width = font.stringWidth(text);
        ASSERT_GT(width, 100.f);
        // The text has to end at least 20 pixels before the right edge (20 + 360 = 380), or the
        // check of its last column would measure the window's border instead.
        ASSERT_LT(width, 380.f - x);
        frame([&] {
            ofSetColor(255);
            font.drawString(text, x, y);
        });
        int first, last;
        litColumns(100, 200, first, last);
        ASSERT_GE(first, 0) << "no glyph pixels drawn";
        EXPECT_GE(first, x - 2);
        // The ink may start a little after the pen position and end a little before the full
        // advance width, so both ends are checked against a small range.
        EXPECT_LE(first, x + 6);
        EXPECT_LE(last, x + width + 1);
        EXPECT_GE(last, x + width - 8);
        // Glyphs sit on the baseline: ink above it, little below ("g" descends).
        int above = 0, below = 0;
        for (int col = 0; col < kWidth; ++col) {
            // The baseline is at row 150. Rows 148 to 164 are left out of both counts, because
            // round letters dip slightly under the baseline and the tail of "g" hangs there.
            for (int row = 110; row < 148; ++row) above += lit(col, row);
            for (int row = 165; row < 200; ++row) below += lit(col, row);
        }
        EXPECT_GT(above, 100);
        EXPECT_EQ(below, 0);
        EXPECT_EQ(font.stringHeight(""), 0.f);
        // The height depends on the letters in the string and not only on the font: "H" rises
        // above "o" and "g" reaches below it.
        EXPECT_GT(font.stringHeight("Hg"), font.stringHeight("o"));
    }
}

TEST_F(Graphics, StringMeshLaysGlyphQuadsAndBreaksLines) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(sourceSansPath(), 20));
    const ofMesh& one = font.getStringMesh("A", 0, 0);
    ASSERT_EQ(one.getNumVertices(), 4u);
    // Copied by value, so the getStringMesh calls further down cannot change it.
    const ofVec3f topLeft = one.getVertex(0);
    // Two triangles that share the diagonal from vertex 0 to vertex 2, in the order each glyph
    // quad uses.
    ASSERT_EQ(one.getIndices(), (std::vector<unsigned>{0, 1, 2, 0, 2, 3}));
    EXPECT_LT(topLeft.y, 0.f);  // above the baseline with y downwards

    // The font's own line height is read into the list before the loop sets anything, so the first
    // round checks the default and the second a chosen value of 50.
    for (float lineHeight : {font.getLineHeight(), 50.f}) {
        font.setLineHeight(lineHeight);
        const ofMesh& two = font.getStringMesh("A\nA", 10, 100);
        ASSERT_EQ(two.getNumVertices(), 8u);
        ASSERT_EQ(two.getNumIndices(), 12u);
        // Indices count through the whole mesh: the second glyph's six start at position 6 and
        // refer to vertices from 4 on.
        EXPECT_EQ(two.getIndices()[6], 4u);
        EXPECT_FLOAT_EQ(two.getVertex(0).x, topLeft.x + 10);
        EXPECT_FLOAT_EQ(two.getVertex(0).y, topLeft.y + 100);
        EXPECT_FLOAT_EQ(two.getVertex(4).x, two.getVertex(0).x);
        EXPECT_FLOAT_EQ(two.getVertex(4).y - two.getVertex(0).y, lineHeight);
    }
    // Spaces advance but add no quad.
    EXPECT_EQ(font.getStringMesh("A A", 0, 0).getNumVertices(), 8u);
    // With y upwards the glyph stands above the baseline at larger y.
    EXPECT_GT(font.getStringMesh("A", 0, 0, false).getVertex(0).y, 0.f);
}

TEST_F(Graphics, LetterSpacingMultipliesEveryAdvance) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 24));
    const float plainWidth = font.stringWidth("nnnn");
    // Vertex 4 is the first corner of the second glyph. Both glyphs are the same letter, so their
    // offsets from the pen cancel and one advance is left.
    const float plainStep = font.getStringMesh("nn", 0, 0).getVertex(4).x - font.getStringMesh("nn", 0, 0).getVertex(0).x;
    font.setLetterSpacing(1.5f);
    EXPECT_EQ(font.getLetterSpacing(), 1.5f);
    const ofMesh& wide = font.getStringMesh("nn", 0, 0);
    EXPECT_NEAR(wide.getVertex(4).x - wide.getVertex(0).x, 1.5f * plainStep, 1e-3f);
    EXPECT_NEAR(font.stringWidth("nnnn"), 1.5f * plainWidth, 2.f);
    // Four advances that each grow by half add about two plain steps, so the gain must be clearly
    // more than one.
    EXPECT_GT(font.stringWidth("nnnn"), plainWidth + plainStep);
}

TEST_F(Graphics, KerningPairsFromTheFontMoveGlyphsCloser) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 40));
    // Where the second glyph starts, relative to where it starts alone.
    auto penAfterA = [&](const std::string& pair) {
        const float second = font.getStringMesh(pair, 0, 0).getVertex(4).x;
        // Subtracting where the second letter starts when laid out alone removes its own offset
        // from the pen. What remains is the pen position after the "A", comparable between "V" and
        // "A".
        return second - font.getStringMesh(pair.substr(1), 0, 0).getVertex(0).x;
    };
    EXPECT_LT(penAfterA("AV"), penAfterA("AA") - 2);
}

TEST_F(Graphics, FontSizeIsInPointsAt96DotsPerInch) {
    ofTrueTypeFont at96, at72;
    ASSERT_TRUE(at96.load(sourceSansPath(), 15));
    // The last argument is the resolution. At 72 dpi a point is one pixel, so the em is 15 pixels
    // against 20 at 96 dpi, the ratio of 0.75 checked below.
    ASSERT_TRUE(at72.load(sourceSansPath(), 15, true, true, false, 0.3f, 72));
    EXPECT_EQ(at96.getSize(), 15);
    // 15 pt at 96 dpi is a 20 px em; Source Sans's line spacing is 1.424 em.
    EXPECT_NEAR(at96.getLineHeight(), 28.48f, 0.05f);
    EXPECT_NEAR(at72.getLineHeight() / at96.getLineHeight(), 0.75f, 0.01f);
    // A copy measures and lays out the same, from the same atlas.
    ofTrueTypeFont copy = at96;
    EXPECT_EQ(copy.stringWidth("copy"), at96.stringWidth("copy"));
    // Equal texture names show that the copy refers to the same GL texture instead of uploading a
    // second atlas.
    EXPECT_EQ(copy.getFontTexture().getTextureId(), at96.getFontTexture().getTextureId());
}

// The glyph atlas of a font as the driver holds it.
std::vector<unsigned char> atlasTexels(const ofTrueTypeFont& font) {
    const ofTexture& texture = font.getFontTexture();
    std::vector<unsigned char> texels(static_cast<size_t>(texture.getWidth() * texture.getHeight()));
    glBindTexture(GL_TEXTURE_2D, texture.getTextureId());
    // The buffer has exactly one byte per texel. With GL's default alignment of 4, rows whose
    // width is not a multiple of four would be padded and the read would run past the end of the
    // vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

TEST_F(Graphics, FontsLoadedTogetherMatchFontsLoadedOneByOne) {
    struct Case {
        std::string file;
        int size;
        bool antialiased;
    };
    // Three entries are meant to fail: the missing file, size 0 and size 5000. They sit among good
    // ones to show that a failure does not disturb its neighbours.
    const std::vector<Case> cases = {
        {kAccanthis, 30, true},         {sourceSansPath(), 15, true}, {"/nonexistent/NoSuchFont.ttf", 20, true},
        {kAccanthis, 0, true},          {kAccanthis, 5000, true},     {sourceSansPath(), 25, false},
        {kAccanthis, 150, true},
    };
    std::vector<ofTrueTypeFont> alone(cases.size()), together(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) alone[i].load(cases[i].file, cases[i].size, cases[i].antialiased);
    // A copy, because the list is cleared for each round below.
    const std::vector<std::string> aloneErrors = loggedErrors;
    ASSERT_EQ(aloneErrors.size(), 3u);

    // Rendered while they load, or ahead of it: a font prepared at another
    // size is not taken.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared ahead" : "rendered at the load");
        loggedErrors.clear();
        std::vector<ofFontLoad> loads;
        for (size_t i = 0; i < cases.size(); ++i)
            loads.push_back({&together[i], cases[i].file, cases[i].size, cases[i].antialiased});
        if (prepared) {
            std::vector<ofFontLoad> ahead = loads;
            // Asks for 31 where the real load wants 30. If the prepared 31 were used anyway, the
            // metrics and atlas compared below would differ.
            ahead[0].size += 1;
            ofPrepareFonts(ahead);
            ofPrepareFonts(loads);
        }
        // Loaded fonts are loaded anew, as a second load of one font is.
        together[2].load(kAccanthis, 12);
        // Slot 2 holds a working 12 point font at this moment, but its entry names a missing file.
        // The load has to fail and leave the slot unloaded, as alone[2] is.
        ofLoadFonts(loads);
        // The same messages in the same order as loading one by one. The list was cleared before
        // any preparing, so ofPrepareFonts may not add messages of its own either.
        EXPECT_EQ(loggedErrors, aloneErrors);

        // Mixes pairs that may be kerned, a line break, digits and the single byte 0xe9. The
        // escape ends before the "t" because that is not a hex digit.
        const std::string text = "AVAST, Wo ya!\nfi 0123 \xe9t\xe9";
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].file + " at " + std::to_string(cases[i].size));
            ASSERT_EQ(together[i].isLoaded(), alone[i].isLoaded());
            EXPECT_EQ(together[i].getSize(), alone[i].getSize());
            EXPECT_EQ(together[i].getLineHeight(), alone[i].getLineHeight());
            EXPECT_EQ(together[i].stringWidth(text), alone[i].stringWidth(text));
            // Fonts that failed are compared only by their measurements above; they have no glyphs
            // or atlas to go on with.
            if (!alone[i].isLoaded()) continue;
            const ofMesh a = alone[i].getStringMesh(text, 5, 40);
            const ofMesh b = together[i].getStringMesh(text, 5, 40);
            ASSERT_EQ(a.getNumVertices(), b.getNumVertices());
            for (size_t k = 0; k < a.getNumVertices(); ++k) {
                EXPECT_EQ(a.getVertices()[k].x, b.getVertices()[k].x);
                EXPECT_EQ(a.getVertices()[k].y, b.getVertices()[k].y);
                EXPECT_EQ(a.getTexCoords()[k].x, b.getTexCoords()[k].x);
                EXPECT_EQ(a.getTexCoords()[k].y, b.getTexCoords()[k].y);
            }
            EXPECT_EQ(together[i].getFontTexture().getWidth(), alone[i].getFontTexture().getWidth());
            EXPECT_EQ(together[i].getFontTexture().getHeight(), alone[i].getFontTexture().getHeight());
            // Compared inside EXPECT_TRUE so that a mismatch does not print both atlases byte by
            // byte.
            EXPECT_TRUE(atlasTexels(together[i]) == atlasTexels(alone[i]));
        }
    }
}

TEST_F(Graphics, PreparingToDrawChangesNoPixel) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 24));
    ofFbo picture, small;
    picture.allocate(kWidth, kHeight);
    small.allocate(64, 64);
    // A buffer drawn into, copied over the window whole and drawn scaled and
    // blended, with text in both: every way of drawing that preparing touches.
    auto scene = [&](bool prepare) {
        picture.begin();
        if (prepare) ofPrepareDrawing({&font.getFontTexture(), &small.getTexture()});
        // Empties the buffer at the start of each pass, so the second pass does not blend over
        // what the first left in it.
        ofClear(0, 0, 0, 0);
        ofSetColor(200, 100, 50, 128);
        ofDrawRectangle(20, 20, 300, 200);
        font.drawString("prepared", 40, 120);
        picture.end();
        if (prepare) ofPrepareDrawing({&picture.getTexture(), &font.getFontTexture()});
        // Opaque white at the buffer's own size is the plain copy over the window. The draw at 151
        // by 97 with alpha 200 below has to scale and blend.
        ofSetColor(255);
        picture.draw(0, 0);
        if (prepare) ofPrepareDrawing({&picture.getTexture()});
        ofSetColor(255, 255, 255, 200);
        picture.draw(13, 17, 151, 97);
        ofSetColor(90, 220, 140, 180);
        font.drawString("after", 200, 250);
    };
    frame([&] { scene(false); });
    // frame() overwrites pixels, so the first result is set aside before the second pass.
    const std::vector<unsigned char> unprepared = pixels;
    frame([&] { scene(true); });
    EXPECT_TRUE(pixels == unprepared);
}

TEST_F(Graphics, FrameBuffersHoldWhatOneStoredInRgbaOrderHolds) {
    // A buffer stored in RGBA order, made by hand, beside an ofFbo.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The handmade buffer is unbound again, so that frame() starts on the window and the buffer is
    // entered only through beginTarget.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ofFbo fbo;
    fbo.allocate(kWidth, kHeight);
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 37));

    // A fading trail under scaled, blended glyphs, as the score draws.
    auto scene = [&] {
        ofClear(0, 0, 0, 0);
        // Forty rounds of a faint dark veil and new text blend over the same pixels again and
        // again, so a small rounding difference between the two storage orders would have a chance
        // to add up.
        for (int i = 0; i < 40; ++i) {
            ofSetColor(0, 0, 0, 12);
            ofDrawRectangle(0, 0, kWidth, kHeight);
            ofMesh glyphs = font.getStringMesh("Wavy glyphs", 0, 0, true);
            // Grows from 0.3 to 0.3 + 0.05 * 39 = 2.25, so the glyphs are sampled both reduced and
            // enlarged.
            const float scale = 0.3f + 0.05f * i;
            for (auto& v : glyphs.getVertices())
                v = ofVec3f(7.3f * i + v.x * scale, 20.0f + 6.1f * i + v.y * scale, 0);
            ofSetColor(200 - 3 * i, 90 + i, 40 + 4 * i, 60 + 4 * i);
            // The mesh carries only texture coordinates; the atlas has to be bound around the draw
            // for them to show glyphs.
            font.getFontTexture().bind();
            glyphs.draw();
            font.getFontTexture().unbind();
        }
    };
    std::vector<unsigned char> rgbaOrder, ours;
    frame([&] {
        renderer->beginTarget(framebuffer, kWidth, kHeight);
        scene();
        // Has to be read before endTarget, while the handmade buffer is still the one being drawn
        // to.
        ofReadPixelsRGBA(0, 0, kWidth, kHeight, rgbaOrder);
        renderer->endTarget();
        fbo.begin();
        scene();
        ofReadPixelsRGBA(0, 0, kWidth, kHeight, ours);
        fbo.end();
    });
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    size_t lit = 0;
    // Steps through the pixels four bytes at a time and counts those with some red, because two
    // empty buffers would also be equal.
    for (size_t i = 0; i + 3 < rgbaOrder.size(); i += 4) lit += rgbaOrder[i] > 0;
    EXPECT_GT(lit, 1000u) << "a buffer with little in it would prove little";
    EXPECT_TRUE(ours == rgbaOrder);
}

TEST_F(Graphics, MissingFilesLogAndDrawNothing) {
    ofTrueTypeFont font;
    EXPECT_FALSE(font.load("/nonexistent/NoSuchFont.ttf", 20));
    ASSERT_EQ(loggedErrors.size(), 1u);
    EXPECT_NE(loggedErrors[0].find("NoSuchFont.ttf"), std::string::npos) << loggedErrors[0];
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(font.stringWidth("text"), 0.f);
    EXPECT_EQ(font.getStringMesh("text", 0, 0).getNumVertices(), 0u);

    ofImage image;
    EXPECT_FALSE(image.load("/nonexistent/picture.png"));
    ASSERT_EQ(loggedErrors.size(), 2u);
    EXPECT_NE(loggedErrors[1].find("picture.png"), std::string::npos) << loggedErrors[1];
    EXPECT_FALSE(image.isAllocated());

    // A size no glyph atlas can hold is refused at once.
    EXPECT_FALSE(font.load(kAccanthis, 5000));
    ASSERT_EQ(loggedErrors.size(), 3u);
    EXPECT_NE(loggedErrors[2].find("too large"), std::string::npos) << loggedErrors[2];

    // A file that exists but is no font or picture is refused the same way.
    const std::string junk = testing::TempDir() + "junk.png";
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(image.load(junk));
    EXPECT_FALSE(font.load(junk, 20));
    // Two more messages than before, one from the image and one from the font that were given the
    // same junk file.
    EXPECT_EQ(loggedErrors.size(), 5u);

    // Goes through each way of using what failed to load: drawing the string, binding the atlas,
    // drawing the mesh and drawing the image. The frame has to stay completely unlit.
    frame([&] {
        ofSetColor(255);
        font.drawString("text", 10, 100);
        font.getFontTexture().bind();
        font.getStringMesh("text", 10, 100).draw();
        font.getFontTexture().unbind();
        image.draw(10, 10);
    });
    int first, last;
    litColumns(0, kHeight, first, last);
    EXPECT_EQ(first, -1);
}

TEST_F(Graphics, ImageDrawsAtItsOwnSizeTopRowFirst) {
    // 20 x 10: red top half, green bottom half, blue right column.
    const int w = 20, h = 10;
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 32);
    ASSERT_NE(bitmap, nullptr);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, h - 1 - y);  // FreeImage rows are bottom-up
        for (int x = 0; x < w; ++x) {
            const bool top = y < h / 2, right = x == w - 1;
            // The FI_RGBA constants give each channel's byte offset in FreeImage's own order,
            // which differs between platforms, so fixed offsets could swap red and blue.
            line[4 * x + FI_RGBA_RED] = (!right && top) ? 255 : 0;
            line[4 * x + FI_RGBA_GREEN] = (!right && !top) ? 255 : 0;
            line[4 * x + FI_RGBA_BLUE] = right ? 255 : 0;
            line[4 * x + FI_RGBA_ALPHA] = 255;
        }
    }
    const std::string file = testing::TempDir() + "image_test.png";
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, file.c_str(), 0));
    FreeImage_Unload(bitmap);

    ofImage image;
    ASSERT_TRUE(image.load(file));
    EXPECT_EQ(image.getWidth(), 20.f);
    EXPECT_EQ(image.getHeight(), 10.f);
    frame([&] {
        ofSetColor(255);
        image.draw(50, 60);
    });
    // Drawn at (50, 60) without scaling, the picture fills columns 50 to 69 and rows 60 to 69. Red
    // at the top left and green at the bottom left show it is not upside down, and column 70 and
    // row 70 are already background.
    EXPECT_TRUE(near(at(50, 60), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(50, 69), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(69, 60), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(70, 60), kBlack));
    EXPECT_TRUE(near(at(50, 70), kBlack));
}

TEST_F(Graphics, FrameBufferDrawnIntoShowsWhatWasDrawn) {
    // A multisampled buffer cannot be sampled like a plain texture and must be resolved before it
    // is drawn, so both kinds are put through the same steps.
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        ofFbo fbo;
        fbo.allocate(200, 100, GL_RGBA, samples);
        ASSERT_TRUE(fbo.isAllocated());
        frame([&] {
            ofSetColor(0, 0, 255);
            // Outline mode is set before begin and changed to filled inside. Finding it unfilled
            // again after end shows that the buffer gave the window's style back.
            ofNoFill();
            fbo.begin();
            ofClear(0, 0, 0, 0);
            // Inside, the buffer's own pixel space: top-left corner at (0, 0).
            ofFill();
            ofSetColor(255, 0, 0);
            ofDrawRectangle(0, 0, 20, 10);
            ofSetColor(0, 255, 0);
            ofDrawRectangle(180, 90, 20, 10);
            std::vector<unsigned char> inside;
            // While the buffer is open, reading refers to it and not to the window, with (0, 0) as
            // its top left corner.
            ofReadPixelsRGBA(0, 0, 1, 1, inside);
            EXPECT_EQ(inside, (std::vector<unsigned char>{255, 0, 0, 255}));
            fbo.end();
            // The window's style and projection are back.
            EXPECT_FALSE(renderer->isFilled());
            ofFill();
            ofSetColor(255);
            fbo.draw(100, 50);
            ofSetColor(0, 0, 255);
            // Lies in the far corner of the window, outside the buffer's 200 by 100 space, so it
            // would be lost if the buffer's projection stayed in force.
            ofDrawRectangle(390, 290, 10, 10);
        });
        EXPECT_TRUE(near(at(105, 55), {255, 0, 0, 255}));
        // The green block at (180, 90) in the buffer moves by the draw position (100, 50) and
        // covers (280, 140) to (299, 149).
        EXPECT_TRUE(near(at(295, 145), {0, 255, 0, 255}));
        EXPECT_TRUE(near(at(200, 100), kBlack));  // transparent in the buffer
        EXPECT_TRUE(near(at(395, 295), {0, 0, 255, 255}));
        EXPECT_TRUE(near(at(95, 55), kBlack));
    }
}

// A begin without its end must not swallow the next frames, nor lock the buffer.
TEST_F(Graphics, FrameBufferLeftOpenIsClosedByTheNextFrame) {
    ofFbo fbo;
    fbo.allocate(100, 100);
    // begin is deliberately left without its end. The frame after it uses the same buffer again
    // and has to work normally.
    frame([&] {
        fbo.begin();
        ofClear(0, 0, 0, 0);
    });
    frame([&] {
        fbo.begin();
        ofSetColor(255, 0, 0);
        ofDrawRectangle(0, 0, 20, 20);
        fbo.end();
        ofSetColor(255);
        fbo.draw(100, 100);
        ofSetColor(0, 255, 0);
        ofDrawRectangle(200, 200, 10, 10);
    });
    EXPECT_TRUE(near(at(110, 110), {255, 0, 0, 255}));
    // Black here shows that the red square went into the buffer and not straight to the window's
    // corner.
    EXPECT_TRUE(near(at(10, 10), kBlack));
    EXPECT_TRUE(near(at(205, 205), {0, 255, 0, 255}));
}

TEST_F(Graphics, ThousandGlyphMeshesCostAFewDrawCalls) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 12));
    ofVboMesh meshes[50];
    for (int i = 0; i < 50; ++i) meshes[i] = font.getStringMesh("glyph " + std::to_string(i), 0, 0);
    ofVboMesh placed;
    auto drawAll = [&] {
        for (int i = 0; i < 1000; ++i) {
            const ofVboMesh& source = meshes[i % 50];
            placed = source;  // the score's pattern: copy, then move every vertex
            // Twenty meshes to a row, 20 pixels apart, with rows 6 pixels apart: number 999 lands
            // at (380, 294), still inside the window.
            const ofVec3f at(static_cast<float>(i % 20) * 20, static_cast<float>(i / 20) * 6);
            for (size_t v = 0; v < source.getNumVertices(); ++v)
                placed.setVertex(v, at + source.getVertex(v) * 0.5f);
            ofSetColor(i % 255, 255, 255, 200);
            font.getFontTexture().bind();
            placed.draw();
            font.getFontTexture().unbind();
            // Shapes between the glyphs share the atlas's white texel.
            if (i % 100 == 0) ofDrawRectangle(0, static_cast<float>(i) / 4, 5, 5);
        }
    };
    frame(drawAll);
    // The first frame may grow the mesh being copied into; the next may not allocate.
    renderer->startFrame();
    // Counted from after startFrame up to the end of finishFrame, so work the renderer puts off
    // until the frame ends is included. frame() is not used, as it would add a read-back to the
    // counted part.
    const long before = processAllocations();
    drawAll();
    renderer->finishFrame();
    EXPECT_EQ(processAllocations() - before, 0);
    // A thousand meshes and ten squares have to share at most three calls. The lower bound below
    // rules out a counter that never moved.
    EXPECT_LE(renderer->getDrawCallCount(), 3);
    EXPECT_GE(renderer->getDrawCallCount(), 1);
}

// Outlines and lines after a picture sample the white texel of the last font
// atlas drawn with, so they keep the text's GL program; their pixels are those
// of the renderer's own white texture, also once that atlas is gone.
TEST_F(Graphics, LinesAfterAPictureDrawAsWithThePlainWhiteTexture) {
    std::vector<unsigned char> texels(16 * 16 * 4, 90);
    ofTexture picture;
    ASSERT_TRUE(picture.allocate(16, 16, GL_RGBA, GL_RGBA, texels.data(), false));
    const auto shapes = [&] {
        ofSetColor(255);
        // Drawing the picture puts its texture in use, so the outlines that follow have to change
        // to a white one.
        picture.draw(300, 200);
        ofNoFill();
        ofSetLineWidth(2);
        ofSetColor(200, 120, 40, 180);
        ofDrawRectangle(20, 120, 150, 60);
        ofSetLineWidth(1);
        ofDrawLine(20, 200, 250, 230);
        ofFill();
    };
    const auto shapeRows = [&] {
        // Rows 110 to 239 hold the shapes. The word drawn at y = 40 in the second frame stays out
        // of the comparison.
        return std::vector<unsigned char>(pixels.begin() + 110 * kWidth * 4, pixels.begin() + 240 * kWidth * 4);
    };
    frame(shapes);  // no atlas drawn with yet: the plain white texture
    const std::vector<unsigned char> plain = shapeRows();
    ASSERT_TRUE(lit(20, 150)) << "the outline is not drawn";
    {
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load(kAccanthis, 24));
        // The text goes first, so that this font's atlas is the last one drawn with when the
        // shapes need a white texel.
        frame([&] {
            ofSetColor(255);
            font.drawString("atlas", 10, 40);
            shapes();
        });
        EXPECT_EQ(shapeRows(), plain);
    }
    frame(shapes);  // the atlas is freed
    EXPECT_EQ(shapeRows(), plain);
}

TEST_F(Graphics, NothingHappensWithoutACurrentRenderer) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 12));
    // The font is loaded before this, so the text and mesh calls below have real glyphs and draw
    // nothing only for lack of a renderer.
    ofGLRenderer::setCurrent(nullptr);
    ofSetColor(1, 2, 3);
    ofNoFill();
    ofDrawRectangle(0, 0, 10, 10);
    ofDrawRectRounded(0, 0, 10, 10, 3);
    ofDrawTriangle(0, 0, 1, 1, 2, 0);
    ofDrawLine(0, 0, 5, 5);
    ofBackground(10);
    ofClear(0, 0, 0);
    font.drawString("nothing", 0, 0);
    font.getStringMesh("nothing", 0, 0).draw();
    // Starts with content, so an empty result proves that the read clears its output and does not
    // just leave it alone.
    std::vector<unsigned char> out{1, 2, 3};
    ofReadPixelsRGBA(0, 0, 1, 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ofGetDrawCallCount(), 0);
    ofGLRenderer::setCurrent(renderer.get());
    // The ofNoFill made without a current renderer must not have reached this one.
    EXPECT_TRUE(renderer->isFilled());
}

TEST_F(Graphics, MeshWithFacesOutsideItsVerticesDrawsTheRest) {
    ofMesh mesh;
    mesh.addVertex({10, 10});
    mesh.addVertex({60, 10});
    mesh.addVertex({10, 60});
    // Two faces: 0, 1, 2 is valid, while 0, 1, 7 names a vertex the mesh does not have. Only the
    // second may be dropped.
    for (unsigned i : {0u, 1u, 2u, 0u, 1u, 7u}) mesh.addIndex(i);
    frame([&] {
        ofSetColor(255, 255, 0);
        mesh.draw();
    });
    EXPECT_TRUE(near(at(20, 20), {255, 255, 0, 255}));
    // The valid triangle ends at the line x + y = 70, so (55, 55) lies beyond it.
    EXPECT_TRUE(near(at(55, 55), kBlack));
}

TEST_F(Graphics, LoadingWithNoContextLogsAndFails) {
    const std::string picture = testing::TempDir() + "no_context.png";
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 32);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, picture.c_str(), 0));
    FreeImage_Unload(bitmap);

    glfwMakeContextCurrent(nullptr);
    ofTrueTypeFont font;
    ofImage image;
    ofFbo fbo;
    EXPECT_FALSE(font.load(kAccanthis, 20));
    EXPECT_FALSE(image.load(picture));
    fbo.allocate(64, 64);
    // The shared context returns before the checks, because the last load here, TearDown and the
    // tests that follow need it.
    glfwMakeContextCurrent(window);
    EXPECT_FALSE(font.isLoaded());
    EXPECT_FALSE(image.isAllocated());
    EXPECT_FALSE(fbo.isAllocated());
    // One message each from the font, the image and the frame buffer.
    EXPECT_EQ(loggedErrors.size(), 3u);
    EXPECT_TRUE(image.load(picture));  // the same file loads once a context is there
}

// The program's two windows share no context: what one window loaded shows
// nothing in the other, logged once, rather than some other texture.
TEST_F(Graphics, ResourcesOfAnotherWindowDrawNothingThere) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 30));
    ofFbo fbo;
    fbo.allocate(100, 100);
    ASSERT_TRUE(fbo.isAllocated());

    glfwWindowHint(GLFW_SAMPLES, 0);
    // The last argument would name a window to share objects with. Passing null keeps the textures
    // and buffers of the two contexts apart.
    GLFWwindow* other = glfwCreateWindow(kWidth, kHeight, "other window", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    glfwMakeContextCurrent(other);
    {
        // Lives in its own block so that it is destroyed while its context is still current,
        // before the window goes away.
        ofGLRenderer otherRenderer;
        otherRenderer.setWindowSize(kWidth, kHeight);
        ofGLRenderer::setCurrent(&otherRenderer);
        // Two frames, so that a message repeated in each frame would push the error count below
        // past three.
        for (int frameNum = 0; frameNum < 2; ++frameNum) {
            otherRenderer.startFrame();
            ofSetColor(255);
            font.drawString("Hamburg", 20, 150);
            fbo.begin();
            ofDrawRectangle(0, 0, 50, 50);  // lands in this window instead
            fbo.end();
            fbo.draw(200, 0);
            // Read into the fixture's vector, so that litColumns and at can look at the other
            // window's frame.
            ofReadPixelsRGBA(0, 0, kWidth, kHeight, pixels);
            otherRenderer.finishFrame();
        }
        int first, last;
        litColumns(100, 200, first, last);
        EXPECT_EQ(first, -1);
        EXPECT_TRUE(near(at(25, 25), {255, 255, 255, 255}));
        EXPECT_TRUE(near(at(250, 50), kBlack));
        ofGLRenderer::setCurrent(nullptr);
    }
    glfwDestroyWindow(other);
    glfwMakeContextCurrent(window);
    ofGLRenderer::setCurrent(renderer.get());
    // The font texture, the frame buffer and its texture: once each, not every frame.
    EXPECT_EQ(loggedErrors.size(), 3u);

    // Back in its own window the font draws.
    frame([&] { font.drawString("Hamburg", 20, 150); });
    int first, last;
    litColumns(100, 200, first, last);
    EXPECT_GE(first, 0);
}

// A control-screen-like frame: outlines, rounded and large fills, lines of
// two widths, triangles and text in colours with alpha over a white clear.
void drawMixedScene(const ofTrueTypeFont& font, float shift) {
    ofBackground(255, 255);
    ofSetColor(0, 0, 255, 200);
    // The shift moves this text, the red box and the triangle, so two frames with the same shift
    // are identical and a different shift makes a changed frame.
    font.drawString("TIME: 3 : 07", 12 + shift, 40);
    ofNoFill();
    ofSetLineWidth(2);
    ofSetColor(80, 80, 80, 200);
    ofDrawRectRounded(7, 60, 81, 56, 3);
    ofDrawRectangle(5.5f, 130.5f, 390, 75);
    ofFill();
    ofSetColor(30, 178, 227, 120);
    ofDrawRectangle(100, 60, 290, 230);  // large: drawn untextured
    ofSetColor(255, 0, 0);
    ofDrawRectRounded(120 + shift, 80, 75, 50, 3);
    ofSetColor(100, 100, 100);
    ofDrawTriangle(200 - 14 + shift, 250, 200 + 14 + shift, 250, 200 + shift, 268);
    ofSetLineWidth(1);
    ofSetColor(80, 80, 80, 100);
    ofDrawLine(105, 280.5f, 344, 283);
    ofSetColor(0, 0, 0, 0);  // invisible: skipped
    ofDrawRectangle(0, 0, kWidth, kHeight);
}

// The frame cache draws with its samples into a buffer that a window without
// samples shows: the same pixels as drawing into a window with those samples,
// in frames drawn anew and in frames shown again from the cache.
TEST_F(Graphics, FrameCacheShowsWhatAMultisampledWindowShows) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kAccanthis, 24));
    std::vector<std::vector<unsigned char>> direct;
    // The second frame repeats the first and the third differs, which gives the cache one frame to
    // show again and one to redraw.
    for (float shift : {0.f, 0.f, 7.5f}) {
        frame([&] { drawMixedScene(font, shift); });
        direct.push_back(pixels);
    }

    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWwindow* plain = glfwCreateWindow(kWidth, kHeight, "cached window", nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    glfwMakeContextCurrent(plain);
    {
        // Loaded a second time because this window shares nothing with the first one, whose atlas
        // would draw nothing here.
        ofTrueTypeFont plainFont;
        ofGLRenderer cached;
        cached.setWindowSize(kWidth, kHeight);
        ofGLRenderer::setCurrent(&cached);
        ASSERT_TRUE(plainFont.load(kAccanthis, 24));
        cached.setFrameCache(true, 4);
        const float shifts[] = {0.f, 0.f, 7.5f};
        // Running totals: the first frame is drawn, the identical second one adds no redraw, and
        // the shifted third one brings the count to 2.
        const long redrawsAfter[] = {1, 1, 2};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            cached.startFrame();
            drawMixedScene(plainFont, shifts[i]);
            cached.finishFrame();
            EXPECT_EQ(cached.getFrameCacheRedraws(), redrawsAfter[i]);
            // What the window shows now, read from its back buffer.
            std::vector<unsigned char> bottomUp(direct[i].size());
            // Reads with plain GL from framebuffer 0, the window itself, because the frame is
            // already finished and the cache's own buffer is not what is being judged.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
            size_t differing = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned char* a = &direct[i][(static_cast<size_t>(y) * kWidth + x) * 4];
                    // glReadPixels delivers the bottom row first, while the direct frames are
                    // stored from the top, so row 0 is compared with row 299.
                    const unsigned char* b = &bottomUp[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                    differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
                }
            EXPECT_EQ(differing, 0u);
        }
        ofGLRenderer::setCurrent(nullptr);
    }
    glfwDestroyWindow(plain);
    glfwMakeContextCurrent(window);
    ofGLRenderer::setCurrent(renderer.get());
}

// What the batch leaves out or draws another way changes no pixel: a quad of
// fully transparent texels drawn as usual, over content, leaves every channel
// as it was (so a draw at alpha 0 may be skipped), and a large fill drawn
// untextured equals the same area filled in small textured pieces.
TEST_F(Graphics, SkippedAndUntexturedDrawsKeepEveryPixel) {
    std::vector<unsigned char> clearTexels(64 * 64 * 4, 0);
    // Red and green are 200 while alpha stays 0, so a blend that took colour without regard to
    // alpha would become visible.
    for (size_t i = 0; i < clearTexels.size(); i += 4) clearTexels[i] = clearTexels[i + 1] = 200;
    ofTexture transparent;
    ASSERT_TRUE(transparent.allocate(64, 64, GL_RGBA, GL_RGBA, clearTexels.data(), false));
    ofFbo fbo;
    fbo.allocate(kWidth, kHeight);
    const auto content = [] {
        // An alpha of 77 that is neither empty nor full lets a change in the stored alpha show up
        // as well.
        ofClear(10, 20, 30, 77);
        for (int i = 0; i < 12; ++i) {
            ofSetColor(20 * i, 255 - 20 * i, 90, 30 + 18 * i);
            ofDrawRectangle(13.f * i, 7.f * i, 150, 120);
        }
    };
    std::vector<unsigned char> before, after;
    frame([&] {
        fbo.begin();
        content();
        ofReadPixelsRGBA(0, 0, kWidth, kHeight, before);
        ofSetColor(255);
        transparent.draw(0, 0, kWidth, kHeight);
        ofReadPixelsRGBA(0, 0, kWidth, kHeight, after);
        fbo.end();
    });
    EXPECT_EQ(before, after) << "blending at alpha 0 changed a channel";

    std::vector<unsigned char> whole, pieces;
    for (bool inPieces : {false, true}) {
        frame([&] {
            fbo.begin();
            content();
            ofSetColor(200, 40, 90, 140);
            if (inPieces) {
                // Two by two pieces of 200 by 150 cover the 400 by 300 area exactly once. An
                // overlap would blend the half transparent colour twice, and a gap would leave the
                // old content.
                for (int x = 0; x < 400; x += 200)
                    for (int y = 0; y < 300; y += 150) ofDrawRectangle(x, y, 200, 150);
            } else {
                ofDrawRectangle(0, 0, 400, 300);
            }
            ofReadPixelsRGBA(0, 0, kWidth, kHeight, inPieces ? pieces : whole);
            fbo.end();
        });
    }
    EXPECT_EQ(whole, pieces);
}

}  // namespace
