// The score set-up on score windows of three widths: the fonts at their
// scaled sizes, the slot places, and the state the first run starts from.
// No Pd engine here: the set-up's messages go nowhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "Fragtext.h"
#include "fragCloud.h"
#include "ofApp.h"
#include "ofMain.h"
#include "shuffle.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace fs = std::filesystem;

namespace {

// Builds three windows of different widths before the tests run and sets up one score program in
// each. The environment stores every window with its program in a static map keyed by width, and
// the tests look their program up there. They compare its state with tables worked out for that
// width, and the last test also reads pixels back from the frame buffer. The programs are shared
// by all the tests, so a change one test made would be seen by those after it.
struct ScoreWindow {
    std::shared_ptr<ofAppBaseWindow> window;
    // Declared after the window, so that dropping an entry destroys the program first, while its
    // window still exists.
    std::unique_ptr<ofApp> app;  // its fonts live in this window's context
};

// One score window per width, each set up as a fresh launch would.
std::map<int, ScoreWindow>& scores() {
    // Empty until the environment's SetUp has run; TearDown empties it again, so no window is left
    // for the static's own destruction at exit.
    static std::map<int, ScoreWindow> built;
    return built;
}

// Uses at(), which throws for a width that was not set up; operator[] would add an entry with a
// null program instead.
ofApp& scoreAt(int width) { return *scores().at(width).app; }

class ScoreWindowsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // "../Resources/data/" from the working folder must reach the test data.
        char pattern[] = "/tmp/velmoor-score-XXXXXX";
        // mkdtemp writes the folder's final name over the X's, which is why the pattern is a
        // writable array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        programFolder = pattern;
        fs::create_directories(programFolder / "Resources");
        // A link spares copying the data, and remove_all later deletes the link, not the folder it
        // points to. With Resources as working folder, "../Resources/data/" leads here.
        fs::create_directory_symlink(SCORE_TEST_DATA, programFolder / "Resources" / "data");

        ofSetFrameLimiterEnabled(false);
        // All three sizes are 16:9, so a scale taken from the width fits the height too. The
        // widths must match the list that the tests loop over.
        for (const auto& [w, h] : {std::pair{1280, 720}, {1920, 1080}, {1024, 576}}) {
            ofGLFWWindowSettings settings;
            settings.setSize(w, h);
            settings.setPosition(ofVec2f(0, 0));
            ScoreWindow score;
            score.window = ofCreateWindow(settings);
            // After the first window, which sets the working folder of its own.
            ASSERT_EQ(chdir((programFolder / "Resources").c_str()), 0);
            // Created after its window and after the change of folder, because the set-up needs
            // both the window's context and the relative data path.
            score.app = std::make_unique<ofApp>();
            // Restarts the shuffle sequence for each program. Without it the second and third
            // set-ups would carry on where the one before stopped, and one launch order could not
            // hold for all widths.
            resetShuffleGeneratorForTests();
            score.app->setupScore();
            scores()[w] = std::move(score);
        }
    }
    void TearDown() override {
        for (auto& [width, score] : scores()) {
            // Fonts and buffers belong to one window's context, so that context has to be current
            // when its program is destroyed.
            score.window->makeCurrent();
            score.app.reset();
        }
        // The windows go only after every program has been released.
        scores().clear();
        // The error_code overload reports a failed removal here instead of throwing out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(programFolder, ignored);
    }
    fs::path programFolder;
};
// Registered during static initialisation, before the tests start. Google Test owns the object and
// deletes it, so nothing here does.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ScoreWindowsEnvironment);

constexpr int widths[] = {1280, 1920, 1024};

// Per width: the eleven fonts' sizes in load order, the six line heights
// that the set-up sets (in the same order) and the letter spacing.
struct FontExpectation {
    int width;
    int sizes[11];
    float lineHeights[6];
    float letterSpacing;
};
// Sizes are cut to whole numbers, not rounded: at 1920 the 37 font becomes 37 * 1.5 = 55.5, hence
// 55. Line heights and letter spacing keep their fractions: 145 * 1.5 = 217.5 and 1.037 * 1.5 =
// 1.5555.
const FontExpectation fontExpectations[] = {
    {1280, {100, 37, 50, 25, 30, 35, 33, 27, 27, 45, 35}, {145, 48, 45, 35, 35, 55}, 1.037f},
    {1920, {150, 55, 75, 37, 45, 52, 49, 40, 40, 67, 52}, {217.5f, 72, 67.5f, 52.5f, 52.5f, 82.5f}, 1.5555f},
    {1024, {80, 29, 40, 20, 24, 28, 26, 21, 21, 36, 28}, {116, 38.4f, 36, 28, 28, 44}, 0.8296f},
};

TEST(ScoreSetup, FontsFollowTheWindowWidth) {
    using Font = ofTrueTypeFont ofApp::*;
    // Pointers to members let one table serve all three programs. The order must match that of the
    // sizes in the expectations.
    const Font loadOrder[11] = {&ofApp::fontRegular100, &ofApp::fontRegular37,  &ofApp::fontBoldItalic50,
                                &ofApp::fontBoldItalic25, &ofApp::fontBold30,  &ofApp::fontBoldItalic35,
                                &ofApp::fontRegular33,  &ofApp::fontRegular27,  &ofApp::fontBold27,
                                &ofApp::fontRegular45,  &ofApp::fontRegular35};
    const Font withLineHeight[6] = {&ofApp::fontRegular100, &ofApp::fontBoldItalic35, &ofApp::fontRegular33,
                                    &ofApp::fontRegular27,  &ofApp::fontBold27,       &ofApp::fontRegular45};
    // Not the same six as for the line heights: the regular 37 has its spacing checked in place of
    // the bold italic 35.
    const Font withSpacing[6] = {&ofApp::fontRegular100, &ofApp::fontRegular37, &ofApp::fontRegular33,
                                 &ofApp::fontRegular27,  &ofApp::fontBold27,    &ofApp::fontRegular45};
    for (const FontExpectation& e : fontExpectations) {
        SCOPED_TRACE(e.width);
        ofApp& app = scoreAt(e.width);
        // The scale is 1 at the reference width of 1280, 1.5 at 1920 and 0.8 at 1024.
        EXPECT_FLOAT_EQ(app.scoreScale, e.width / 1280.0f);
        for (int i = 0; i < 11; ++i) {
            EXPECT_TRUE((app.*loadOrder[i]).isLoaded()) << "font " << i;
            EXPECT_EQ((app.*loadOrder[i]).getSize(), e.sizes[i]) << "font " << i;
        }
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR((app.*withLineHeight[i]).getLineHeight(), e.lineHeights[i], 1e-3) << "font " << i;
            EXPECT_NEAR((app.*withSpacing[i]).getLetterSpacing(), e.letterSpacing, 1e-5) << "font " << i;
        }
        // fontChoices: copies of the 30 bold, 27, 33 and 35 regular fonts.
        ASSERT_EQ(app.fontChoices.size(), 4u);
        const Font choices[4] = {&ofApp::fontBold30, &ofApp::fontRegular27, &ofApp::fontRegular33,
                                 &ofApp::fontRegular35};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(app.fontChoices[i].getSize(), (app.*choices[i]).getSize());
            EXPECT_EQ(app.fontChoices[i].getLetterSpacing(), (app.*choices[i]).getLetterSpacing());
        }
    }
}

TEST(ScoreSetup, SlotPlacesAreTheListedPointsInTheLaunchOrder) {
    // The listed places at 1280 x 720, and the order every launch shuffles
    // them into (the generator's fixed sequence after the tables' shuffles).
    const ofVec2f listed[8] = {{50, 144},  {426.6667f, 120}, {896, 144}, {50, 480},
                               {384, 504}, {896, 480},       {50, 360},  {896, 360}};
    // Entry i names the listed point that slot place i receives: launchOrder[0] is 5, so the first
    // place is {896, 480}.
    const int launchOrder[8] = {5, 4, 0, 1, 7, 6, 2, 3};
    const ofApp& app = scoreAt(1280);
    // Fatal on purpose, since the loops below index eight places.
    ASSERT_EQ(app.slotPositions.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(app.slotPositions[i].x, listed[launchOrder[i]].x, 1e-3) << i;
        EXPECT_NEAR(app.slotPositions[i].y, listed[launchOrder[i]].y, 1e-3) << i;
    }
    // Other widths shuffle the same way: the order depends on nothing but the counts.
    const ofApp& wide = scoreAt(1920);
    const float W = 1920, H = 1080;
    // The same points as formulas. The left margin stays 50 pixels at any width while the rest
    // scales: the fifth point is {576, 756} here and {384, 504} at 1280 x 720.
    const ofVec2f wideListed[8] = {{50, H / 5},           {W / 3, H / 6},           {W * 0.7f, H / 5},
                                   {50, H * 0.5f + H / 6}, {W * 0.3f, H * 0.5f + H / 5}, {W * 0.7f, H * 0.5f + H / 6},
                                   {50, H * 0.5f},        {W * 0.7f, H * 0.5f}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(wide.slotPositions[i].x, wideListed[launchOrder[i]].x, 1e-3) << i;
        EXPECT_NEAR(wide.slotPositions[i].y, wideListed[launchOrder[i]].y, 1e-3) << i;
    }
}

TEST(ScoreSetup, EveryObjectStartsAsTheFirstRunExpects) {
    for (int w : widths) {
        SCOPED_TRACE(w);
        ofApp& app = scoreAt(w);
        const float W = app.scoreWidth, H = app.scoreHeight;
        EXPECT_EQ(W, static_cast<float>(w));

        // No section has been initialised yet, which goes with the current section of -1 below: no
        // section is running.
        EXPECT_EQ(app.sectionInitDone, std::vector<bool>(3, false));
        EXPECT_EQ(app.curveOn, std::vector<int>(7, 0));
        EXPECT_EQ(app.cueTimes, std::vector<float>(7, 0.0f));
        EXPECT_EQ(app.slotState, std::vector<float>(8, 0.0f));
        EXPECT_EQ(app.slotEndTimes, std::vector<float>(8, 0.0f));
        EXPECT_EQ(app.currentSection, -1);
        EXPECT_EQ(app.initialSent, 0);
        EXPECT_EQ(app.pieceClock, 0);
        EXPECT_EQ(app.scoreThreshold, 30);
        EXPECT_EQ(app.scoreAmplitudeMax, 90);
        EXPECT_EQ(app.startSound0Time, 175000);
        EXPECT_EQ(app.startSound1Time, 360000);
        // The outer parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ(app.leadSlotColour, (std::vector<float>{240, 130, 20}));

        ASSERT_EQ(app.curves.size(), 8u);
        for (const auto& curve : app.curves) {
            EXPECT_EQ(curve->threshold, 30);
            EXPECT_EQ(curve->minFrames, 1);
            EXPECT_EQ(curve->brightness, 90);
            EXPECT_EQ(curve->maxChunk, 10);
            EXPECT_EQ(curve->phrases, app.longPhrases[0]);
            EXPECT_EQ(curve->font.getSize(), app.fontRegular37.getSize());
        }

        ASSERT_EQ(app.fragGrids.size(), 8u);
        // The font expected for each grid, by grid index. Two pairs of neighbours differ and the
        // 27 font recurs, so the order matters.
        const ofTrueTypeFont* gridFonts[8] = {&app.fontRegular100, &app.fontRegular37, &app.fontRegular27,
                                              &app.fontRegular27,  &app.fontRegular33, &app.fontRegular27,
                                              &app.fontBold30,     &app.fontBold30};
        for (int k = 0; k < 8; ++k) {
            const Fragtext& grid = *app.fragGrids[k];
            EXPECT_EQ(grid.rows, 1);
            EXPECT_EQ(grid.cols, 3);
            EXPECT_EQ(grid.x, 200);
            EXPECT_EQ(grid.y, 200);
            EXPECT_EQ(grid.phrases, app.longPhrases[1]);
            EXPECT_EQ(grid.font.getSize(), gridFonts[k]->getSize()) << "grid " << k;
        }

        ASSERT_EQ(app.wordSlots.size(), 8u);
        for (int k = 0; k < 8; ++k) {
            const wordsFade& slot = *app.wordSlots[k];
            // Slots wait outside the window, above and to the left of it, until a phrase places
            // them.
            EXPECT_EQ(slot.x, -300);
            EXPECT_EQ(slot.y, -300);
            EXPECT_EQ(slot.alpha, 0);
            EXPECT_EQ(slot.trigger, 0);
            EXPECT_EQ(slot.mode, -1);
            EXPECT_EQ(slot.text.size(), 8u);
            // The last slot differs from the other seven: a wider wrap and the bold italic 35
            // font.
            EXPECT_EQ(slot.wrapFraction, k == 7 ? 0.7f : 0.5f);
            EXPECT_EQ(slot.font.getSize(), (k == 7 ? app.fontBoldItalic35 : app.fontBold30).getSize());
        }

        ASSERT_EQ(app.clouds.size(), 1u);
        const fragCloud& cloud = *app.clouds[0];
        EXPECT_EQ(cloud.x, W / 2);
        EXPECT_EQ(cloud.y, H / 2);
        EXPECT_EQ(cloud.rows, 2);
        EXPECT_EQ(cloud.cols, 5);
        EXPECT_EQ(cloud.xSpread, W);
        EXPECT_EQ(cloud.ySpread, H);
        EXPECT_EQ(cloud.amplitude, 0);
        EXPECT_EQ(cloud.phrases, app.longPhrases[0]);

        // The buffer has the window's own size, so it can be shown without scaling.
        EXPECT_EQ(app.scoreFbo.getWidth(), W);
        EXPECT_EQ(app.scoreFbo.getHeight(), H);
    }
}

TEST(ScoreSetup, TheFrameBufferStartsTransparentBlack) {
    for (int w : widths) {
        SCOPED_TRACE(w);
        ScoreWindow& score = scores().at(w);
        // The window created last would otherwise still be current, and a frame buffer can be
        // bound only in the context that made it.
        score.window->makeCurrent();
        std::vector<unsigned char> pixels;
        score.app->scoreFbo.begin();
        ofReadPixelsRGBA(0, 0, w, 64, pixels);
        score.app->scoreFbo.end();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * 64 * 4);
        size_t lit = 0;
        // Counts non-zero bytes, alpha included, so an opaque black buffer would fail as well as a
        // coloured one.
        for (unsigned char c : pixels) lit += c != 0;
        EXPECT_EQ(lit, 0u);
    }
}

}  // namespace
