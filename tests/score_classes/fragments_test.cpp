// Fragment grids and the fragment cloud: the text of each fragment, where it
// is placed and drawn, its alpha and colour, and the limits of the storage.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "Fragtext.h"
#include "fragCloud.h"
#include "ofUtils.h"
#include "scoreWindow.h"

namespace {

const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";

// A grid as the score builds it (mapLo 20, mapHi 90), with the given phrases.
std::unique_ptr<Fragtext> makeGrid(std::vector<std::string> phrases, int rows, int cols, int chunk,
                                   float scheme, int fontSize = 100) {
    openScoreWindow();
    auto grid = std::make_unique<Fragtext>(rows, cols, chunk, phrases, scoreFont(fontSize), 200.0f,
                                           200.0f, 300.0f, 300.0f, scheme, 30.0f, 20.0f, 90.0f);
    grid->setup();
    return grid;
}

std::unique_ptr<fragCloud> makeCloud(std::vector<std::string> phrases, int rows, int cols, int chunk,
                                     float scheme, int fontSize = 30) {
    openScoreWindow();
    auto cloud = std::make_unique<fragCloud>(rows, cols, chunk, phrases, scoreFont(fontSize), 640.0f,
                                             360.0f, 1280.0f, 720.0f, scheme, 70.0f);
    cloud->setup();
    return cloud;
}

void drawGrid(Fragtext& grid) {
    grid.applyColourScheme();
    grid.updateAndDraw();
}

// Where a fragment's text begins in its phrase, or -1 if it is no piece of it.
int pieceStart(const std::string& phrase, const std::string& piece) {
    const size_t at = phrase.find(piece);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

struct TextCase {
    float scheme;
    int phraseLength, chunk;
    int firstStart, lastStart;  // range of start positions
    int length;                 // characters, or -1: to the phrase's end when shorter than chunk
};

TEST(Fragtext, FragmentTextsAndRowSizesFollowTheScheme) {
    const TextCase cases[] = {
        {3, 20, 5, 0, 0, 20},    // outside 10..12: the whole phrase
        {19, 9, 5, 0, 0, 9},
        {10, 20, 5, 0, 8, 5},    // chunk pieces that favour the early part
        {11, 26, 7, 0, 14, 7},
        {12, 9, 5, 0, 5, 4},     // 12 characters or fewer: 4-character pieces
        {10, 12, 3, 0, 8, 4},
        {11, 14, 20, 0, 2, -1},  // a piece that runs into the end is shorter
        {10, 2, 5, 0, 0, 2},     // under 4 characters: the whole phrase
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << ", " << c.phraseLength
                                        << " characters, chunk " << c.chunk);
        const std::string phrase = kLetters.substr(0, c.phraseLength);
        auto grid = makeGrid({phrase, phrase}, 2, 300, c.chunk, c.scheme);
        drawFrame([&] { drawGrid(*grid); });
        const bool pieces = c.scheme >= 10 && c.scheme <= 12;
        std::set<int> starts;
        for (int i = 0; i < 2; ++i) {
            if (pieces) {
                EXPECT_GE(grid->rowScale[i], 4.0f / 60);
                EXPECT_LE(grid->rowScale[i], 74.0f / 60);
            } else {
                EXPECT_GE(grid->rowScale[i], 1.0f / 90);
                EXPECT_LE(grid->rowScale[i], 71.0f / 90);
            }
            for (int j = 0; j < 300; ++j) {
                const std::string& text = grid->fragText[i][j];
                const int start = pieceStart(phrase, text);
                ASSERT_GE(start, c.firstStart) << text;
                ASSERT_LE(start, c.lastStart) << text;
                const int length = c.length >= 0 ? c.length : std::min(c.chunk, c.phraseLength - start);
                ASSERT_EQ(static_cast<int>(text.size()), length) << text;
                starts.insert(start);
            }
        }
        // Nested draws: the early starts come far more often, but the range is reached.
        if (c.lastStart > 0) EXPECT_GE(starts.size(), size_t(std::min(c.lastStart, 4)));
        EXPECT_TRUE(starts.count(c.firstStart));
    }
}

// A grid of one fragment with no scatter: it goes exactly where x, y say.
TEST(Fragtext, AFragmentIsDrawnAtItsLastOnScreenPlace) {
    auto grid = makeGrid({"M"}, 1, 1, 3, 3);
    grid->xSpread = grid->ySpread = 0;
    grid->alphaMin = grid->alphaMax = 255;
    const float W = grid->width, H = grid->height;
    ASSERT_EQ(W, kScoreWidth);
    const struct {
        const char* what;
        float x, y;
        ofVec3f placeAfter;
        bool drawn;
        ofVec2f litNear;  // where the glyph shows (its baseline start)
    } steps[] = {
        {"never on screen, right band: at the origin", W, 200, {0, 0, 0}, true, {0, 0}},
        {"on screen", 300, 200, {300, 200, 0}, true, {300, 200}},
        {"right band: the last place", W, 400, {300, 200, 0}, true, {300, 200}},
        {"bottom band: the last place", 700, H, {300, 200, 0}, true, {300, 200}},
        {"left edge: placed, not drawn", 0, 300, {0, 300, 0}, false, {}},
        {"top edge: placed, not drawn", 500, 0, {500, 0, 0}, false, {}},
        {"on screen again", 900, 500, {900, 500, 0}, true, {900, 500}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        grid->x = s.x;
        grid->y = s.y;
        const Frame frame = drawFrame([&] { drawGrid(*grid); });
        EXPECT_EQ(grid->fragPos[0][0], s.placeAfter);
        // The mesh stands at its place, scaled by the row's size.
        const ofVec3f corner = grid->fragMesh.getVertex(0);
        const ofVec3f source = grid->sourceMesh.getVertex(0);
        EXPECT_NEAR(corner.x, s.placeAfter.x + source.x * grid->rowScale[0], 1e-3);
        EXPECT_NEAR(corner.y, s.placeAfter.y + source.y * grid->rowScale[0], 1e-3);
        int x0, y0, x1, y1;
        const bool lit = frame.litBox(x0, y0, x1, y1);
        if (!s.drawn || s.litNear.y == 0) {
            // Nothing drawn, or a glyph above the top edge at the origin.
            EXPECT_FALSE(lit);
            continue;
        }
        const float size = grid->rowScale[0] * grid->font.stringWidth("M") + 2;
        if (size < 10) continue;  // too small a glyph to find reliably
        ASSERT_TRUE(lit);
        EXPECT_GE(x0, s.litNear.x - 2);
        EXPECT_LE(x1, s.litNear.x + size);
        EXPECT_LE(y1, s.litNear.y + 2);
        EXPECT_GE(y0, s.litNear.y - size);
    }
}

// With scatter, every fragment of many frames is drawn exactly when its
// chosen place lies on the screen or in the band right of or below it.
TEST(Fragtext, TheBandRightOfAndBelowTheScreenAndNothingBeyond) {
    auto grid = makeGrid({"M"}, 1, 1, 3, 11, 60);
    grid->alphaMin = grid->alphaMax = 255;
    const float W = grid->width, H = grid->height;
    const struct {
        float x, y, xSpread, ySpread;
    } scatters[] = {{W, 360, 200, 0}, {640, H, 0, 200}};
    int band = 0, beyond = 0, onScreen = 0;
    for (const auto& sc : scatters) {
        grid->x = sc.x;
        grid->y = sc.y;
        grid->xSpread = sc.xSpread;
        grid->ySpread = sc.ySpread;
        // Start from an on-screen place, so a band fragment shows there.
        ofVec3f last(300, 300, 0);
        grid->fragPos[0][0] = last;
        for (int frameNo = 0; frameNo < 60; ++frameNo) {
            const Frame frame = drawFrame([&] { drawGrid(*grid); });
            const float fx = grid->fragX[0][0], fy = grid->fragY[0][0];
            const bool visible = 0 < fx && fx < W + 40 && 0 < fy && fy < H + 60;
            const bool screen = 0 <= fx && fx < W && 0 <= fy && fy < H;
            if (screen) last = ofVec3f(fx, fy, 0);
            EXPECT_EQ(grid->fragPos[0][0], last);
            int x0, y0, x1, y1;
            const bool lit = frame.litBox(x0, y0, x1, y1);
            if (!visible) {
                EXPECT_FALSE(lit) << "chosen place " << fx << ", " << fy;
                ++beyond;
                continue;
            }
            screen ? ++onScreen : ++band;
            // Too small a glyph to find reliably, or one that begins at the right edge.
            if (grid->rowScale[0] * grid->font.stringWidth("M") < 10 || last.x > W - 10) continue;
            ASSERT_TRUE(lit) << "chosen place " << fx << ", " << fy;
            EXPECT_GE(x0, last.x - 2);
            EXPECT_LE(y1, last.y + 2);
        }
    }
    EXPECT_GT(band, 5);
    EXPECT_GT(beyond, 5);
    EXPECT_GT(onScreen, 5);
}

TEST(Fragtext, AlphaFollowsTheAmplitudeBetweenAlphaMinAndAlphaMax) {
    const struct {
        float amplitude, alpha;
    } cases[] = {{0, 155}, {20, 155}, {55, 205}, {90, 255}, {120, 255}};
    auto grid = makeGrid({"word"}, 1, 2, 3, 1);
    for (const auto& c : cases) {
        grid->amplitude = c.amplitude;
        drawFrame([&] { drawGrid(*grid); });
        EXPECT_FLOAT_EQ(grid->colour[3], c.alpha) << "amplitude " << c.amplitude;
    }
}

TEST(Fragtext, RowsAndColumnsOutsideTheLimits) {
    auto grid = makeGrid(letterPhrases(6), 1, 1, 3, 3, 27);
    grid->xSpread = grid->ySpread = 0;
    grid->x = grid->y = 300;
    // Nothing at all for rows of 0 or less.
    grid->rowScale.fill(-1);
    for (int rows : {0, -3}) {
        grid->rows = rows;
        grid->cols = 5;
        EXPECT_EQ(drawFrame([&] { drawGrid(*grid); }).litCount(), 0);
        EXPECT_EQ(grid->rowScale[0], -1);
    }
    // Only the row sizes for columns of 0 or less.
    grid->rows = 2;
    grid->cols = 0;
    EXPECT_EQ(drawFrame([&] { drawGrid(*grid); }).litCount(), 0);
    EXPECT_GT(grid->rowScale[0], 0);
    EXPECT_GT(grid->rowScale[1], 0);
    EXPECT_EQ(grid->rowScale[2], -1);
    // More rows than phrases or than the capacity, more columns than the capacity.
    grid->rows = 25;
    grid->cols = 2500;
    drawFrame([&] { drawGrid(*grid); });
    EXPECT_EQ(grid->fragText[9][Fragtext::colCapacity - 1], std::string(6, 'j'));
    grid->phrases = {"abc", "def"};
    grid->rows = 5;
    grid->cols = 3;
    grid->fragText[2][0] = "untouched";
    drawFrame([&] { drawGrid(*grid); });
    EXPECT_EQ(grid->fragText[1][2], "def");
    EXPECT_EQ(grid->fragText[2][0], "untouched");
}

// Scheme 10 gives every application its own red and blue (green stays 30),
// so the fully covered pixels (green exactly 30) tell how far the colours of
// one frame spread: the largest difference in red.
int redSpread(const Frame& frame) {
    int lo = 256, hi = -1;
    for (int y = 0; y < kScoreHeight; ++y)
        for (int x = 0; x < kScoreWidth; ++x) {
            const Rgba c = frame.at(x, y);
            if (c.g != 30) continue;
            lo = std::min(lo, c.r);
            hi = std::max(hi, c.r);
        }
    return hi - lo;
}

TEST(Fragments, OneColourPerGridFrameAgainstOnePerCloudFragment) {
    // The fragments' places and sizes are random draws, and how far blending
    // rounds the red where glyph edges overlap depends on them: the same
    // draws in every run, so that the bound below holds run after run.
    ofSeedRandom(1234);
    const std::vector<std::string> phrases(2, "MMMM");
    auto grid = makeGrid(phrases, 2, 20, 3, 10, 100);
    grid->alphaMin = grid->alphaMax = 255;
    grid->x = grid->y = 0;
    grid->xSpread = 1200;
    grid->ySpread = 700;
    const int gridSpread = redSpread(drawFrame([&] { drawGrid(*grid); }));
    EXPECT_GE(gridSpread, 0) << "nothing fully covered was drawn";
    EXPECT_LE(gridSpread, 6) << "blending may round a step or two";

    auto cloud = makeCloud(phrases, 2, 20, 3, 10, 60);
    cloud->amplitude = 70;  // opaque
    EXPECT_GE(redSpread(drawFrame([&] { cloud->updateAndDraw(); })), 20);
}

TEST(FragCloud, FragmentTextsFollowTheChunkAndTheFourCharacterRule) {
    const TextCase cases[] = {
        {10, 20, 5, 0, 0, 20},  // whole phrases
        {3, 20, 5, 0, 15, 5},   // chunk pieces
        {4, 26, 7, 0, 19, 7},
        {11, 5, 5, 0, 0, 4},    // no longer than chunk: the first 4 characters
        {6, 3, 8, 0, 0, 3},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << ", " << c.phraseLength
                                        << " characters, chunk " << c.chunk);
        const std::string phrase = kLetters.substr(0, c.phraseLength);
        auto cloud = makeCloud({phrase, phrase}, 2, 300, c.chunk, c.scheme);
        drawFrame([&] { cloud->updateAndDraw(); });
        std::set<int> starts;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(cloud->rowScale[i], 1);
            for (int j = 0; j < 300; ++j) {
                const std::string& text = cloud->fragText[i][j];
                const int start = pieceStart(phrase, text);
                ASSERT_GE(start, c.firstStart) << text;
                ASSERT_LE(start, c.lastStart) << text;
                ASSERT_EQ(static_cast<int>(text.size()), c.length) << text;
                starts.insert(start);
            }
        }
        if (c.lastStart > 0) EXPECT_GE(starts.size(), 4u);
    }
}

TEST(FragCloud, FragmentsKeepBelowTheTop50AndOutOfTheBottomTenth) {
    auto cloud = makeCloud(letterPhrases(8), 2, 400, 3, 1);
    const float H = cloud->height;
    const Frame frame = drawFrame([&] { cloud->updateAndDraw(); });
    float left = 1e9f, right = -1e9f;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 400; ++j) {
            const float fy = cloud->fragY[i][j];
            EXPECT_GE(fy, 50);
            EXPECT_TRUE(fy <= 0.9f * H || fy == H) << fy;
            left = std::min(left, cloud->fragX[i][j]);
            right = std::max(right, cloud->fragX[i][j]);
            const ofVec3f p = cloud->fragPos[i][j];
            if (fy < H && cloud->fragX[i][j] < cloud->width) {
                EXPECT_EQ(p.x, cloud->fragX[i][j]);
                EXPECT_EQ(p.y, fy);
                EXPECT_GE(p.z, 0);
                EXPECT_LE(p.z, 200);
            }
        }
    // The set-up's spread covers the whole width.
    EXPECT_LT(left, 20);
    EXPECT_GT(right, cloud->width - 20);
    // Nothing lit in the bottom tenth below the descenders of the lowest baselines.
    int x0, y0, x1, y1;
    ASSERT_TRUE(frame.litBox(x0, y0, x1, y1));
    EXPECT_LE(y1, 0.9f * H + 14);
    EXPECT_GE(y0, 50 - 40);

    const struct {
        float y, ySpread, fragY;
        bool drawn;
    } cases[] = {{0, 10, 50, true}, {H, 10, H, false}, {360, 0, 360, true}, {0.9f * H, 0, 0.9f * H, true}};
    for (const auto& c : cases) {
        cloud->rows = 1;
        cloud->cols = 1;
        cloud->x = 300;
        cloud->xSpread = 0;
        cloud->y = c.y;
        cloud->ySpread = c.ySpread;
        const Frame one = drawFrame([&] { cloud->updateAndDraw(); });
        EXPECT_FLOAT_EQ(cloud->fragY[0][0], c.fragY) << "y " << c.y;
        EXPECT_EQ(one.litCount() > 0, c.drawn) << "y " << c.y;
    }
}

TEST(FragCloud, AlphaFromTheAmplitudeUnclampedAndDrawnClamped) {
    const struct {
        float amplitude, alpha;
        int brightest;
    } cases[] = {{10, -51, 0}, {20, 0, 0}, {45, 127.5f, 127}, {70, 255, 255}, {90, 357, 255}};
    // Scheme 13 is white: the brightest covered pixel is the alpha itself.
    auto cloud = makeCloud({"MMM"}, 1, 1, 5, 13, 60);
    cloud->xSpread = cloud->ySpread = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude);
        cloud->amplitude = c.amplitude;
        const Frame frame = drawFrame([&] { cloud->updateAndDraw(); });
        EXPECT_FLOAT_EQ(cloud->colour[3], c.alpha);
        EXPECT_NEAR(frame.brightest(), c.brightest, 1);
        if (c.brightest == 0) continue;
        // Natural size, baseline start at the centre.
        int x0, y0, x1, y1;
        ASSERT_TRUE(frame.litBox(x0, y0, x1, y1));
        EXPECT_NEAR(x0, 640, 8);
        EXPECT_NEAR(y1, 360, 3);
        EXPECT_NEAR(x1 - x0, cloud->font.stringWidth("MMM"), 8);
    }
}

TEST(FragCloud, PlacesOffTheScreenAreNeitherMovedNorColouredNorDrawn) {
    auto cloud = makeCloud({"MMM"}, 1, 1, 5, 13, 60);
    cloud->xSpread = cloud->ySpread = 0;
    const struct {
        float x;
        bool placed, drawn;
    } cases[] = {{300, true, true}, {0, true, false}, {-10, false, false}, {1280, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        cloud->x = c.x;
        cloud->colour = {1, 2, 3, 4};
        cloud->fragPos[0][0] = ofVec3f(-1, -1, -1);
        const Frame frame = drawFrame([&] { cloud->updateAndDraw(); });
        EXPECT_EQ(cloud->fragPos[0][0].x, c.placed ? c.x : -1);
        EXPECT_EQ(cloud->colour[0] != 1, c.placed);
        EXPECT_EQ(frame.litCount() > 0, c.drawn);
    }
    // Rows of 0 or less leave everything; columns of 0 or less set only the row sizes.
    cloud->rowScale.fill(-1);
    cloud->rows = 0;
    EXPECT_EQ(drawFrame([&] { cloud->updateAndDraw(); }).litCount(), 0);
    EXPECT_EQ(cloud->rowScale[0], -1);
    cloud->rows = 1;
    cloud->cols = -2;
    EXPECT_EQ(drawFrame([&] { cloud->updateAndDraw(); }).litCount(), 0);
    EXPECT_EQ(cloud->rowScale[0], 1);
    // Beyond the capacities: clamped.
    cloud->phrases = letterPhrases(20);
    cloud->rows = 30;
    cloud->cols = 3000;
    cloud->x = -100000;  // all off the screen, so the frame stays quick
    drawFrame([&] { cloud->updateAndDraw(); });
    EXPECT_EQ(cloud->rowScale[9], 1);
    EXPECT_EQ(cloud->fragText[9][fragCloud::colCapacity - 1].size(), 5u);
}

} // namespace
