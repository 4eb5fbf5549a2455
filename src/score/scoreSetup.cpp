// Score set-up, run once while the score window is current: geometry, frame
// buffer, fonts, phrase tables, slot places and the drawing objects.
#include <cstdlib>
#include <functional>
#include <future>

#include "Fragtext.h"
#include "fragCloud.h"
#include "ofApp.h"
#include "ofSideBySide.h"
#include "phraseTables.h"
#include "shuffle.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace {

// One score font: its nominal size, scaled with the window; a line height
// or letter spacing of 0 leaves what the load gave.
struct ScoreFont {
    ofTrueTypeFont& font;
    const char* file;
    float nominalSize;
    float lineHeight = 0;
    float letterSpacing = 0;
};

std::vector<ScoreFont> scoreFonts(ofApp& app) {
    return {{app.fontRegular100, "AccanthisADFStd-Regular.otf", 100, 145, 1.037f},
            {app.fontRegular37, "AccanthisADFStd-Regular.otf", 37, 0, 1.037f},
            {app.fontBoldItalic50, "AccanthisADFStd-BoldItalic.otf", 50},
            {app.fontBoldItalic25, "AccanthisADFStd-BoldItalic.otf", 25},
            {app.fontBold30, "AccanthisADFStd-Bold.otf", 30},
            {app.fontBoldItalic35, "AccanthisADFStd-BoldItalic.otf", 35, 48},
            {app.fontRegular33, "AccanthisADFStd-Regular.otf", 33, 45, 1.037f},
            {app.fontRegular27, "AccanthisADFStd-Regular.otf", 27, 35, 1.037f},
            {app.fontBold27, "AccanthisADFStd-Bold.otf", 27, 35, 1.037f},
            {app.fontRegular45, "AccanthisADFStd-Regular.otf", 45, 55, 1.037f},
            {app.fontRegular35, "AccanthisADFStd-Regular.otf", 35}};
}

// The score's scale: its fonts and places are laid out for a 1280-wide window.
float scaleFor(float width) { return width / 1280.0f; }

std::vector<ofFontLoad> fontLoads(const std::vector<ScoreFont>& fonts, float scale) {
    std::vector<ofFontLoad> loads;
    for (const ScoreFont& f : fonts) loads.push_back({&f.font, f.file, static_cast<int>(f.nominalSize * scale)});
    return loads;
}

void loadScoreFonts(const std::vector<ScoreFont>& fonts, float scale) {
    ofLoadFonts(fontLoads(fonts, scale));
    for (const ScoreFont& f : fonts) {
        if (f.lineHeight > 0) f.font.setLineHeight(f.lineHeight * scale);
        if (f.letterSpacing > 0) f.font.setLetterSpacing(f.letterSpacing * scale);
    }
}

// Never shown: every slot is given a phrase before it fades in.
constexpr char placeholderPhrase[] = "the path";

}  // namespace

std::vector<std::string> ofApp::shuffledCopy(std::vector<std::string> list) {
    return shuffledCopyOf(std::move(list));
}

void ofApp::startScoreObjects() {
    fillPhraseTables(longPhrases, mediumPhrases, shortPhrases);
    curves.assign(8, nullptr);
    fragGrids.assign(8, nullptr);
    // Curves and grids reserve their glyph storage in many small blocks, and
    // most of their making is page faults: they are made side by side, each
    // into a place of its own, while the caller goes on. They are given the
    // score's fonts once those are loaded, so their own are empty for now.
    auto makeAll = [this] {
        std::vector<std::function<void()>> builds;
        for (int k = 0; k < 8; ++k) {
            builds.push_back([this, k] {
                curves[k] = std::make_shared<singleBez>(longPhrases[0], 10, ofTrueTypeFont(), 1, 0.0f, 1.0f, 0.0f,
                                                        90.0f, 0.0f);
            });
            builds.push_back([this, k] {
                fragGrids[k] = std::make_shared<Fragtext>(1, 3, 3, longPhrases[1], ofTrueTypeFont(), 200.0f, 200.0f,
                                                          300.0f, 300.0f, 3, 30.0f, 20.0f, 90.0f);
            });
        }
        ofRunSideBySide(builds);
    };
    scoreObjectsMade = ofStartInBackground(makeAll);
}

void ofApp::prepareScoreFonts(int width) {
    ofSetDataPathRoot("../Resources/data/");
    ofPrepareFonts(fontLoads(scoreFonts(*this), scaleFor(static_cast<float>(width))));
}

void ofApp::setupScore() {
    if (!scoreObjectsMade.valid()) startScoreObjects();
    ofSetDataPathRoot("../Resources/data/");
    scoreWidth = static_cast<float>(ofGetWidth());
    scoreHeight = static_cast<float>(ofGetHeight());
    const float W = scoreWidth, H = scoreHeight;
    slotCounter = 0;
    leadSlotCounter = 0;
    scoreFbo.allocate(static_cast<int>(W), static_cast<int>(H), GL_RGBA, 0);
    pieceClock = 0;
    blackFadeAlpha = 0;
    ofShowCursor();
    scoreFrameCounter = 0;
    sectionStart[1] = 0;
    sectionStart[2] = 0;
    scoreThreshold = 30;
    scoreAmplitudeMax = 90;
    headingAlpha = 0;
    headingRamp = 0;
    scoreScale = scaleFor(W);
    sectionDurations = {205000, 180000, 250000};
    startSound0Time = sectionDurations[0] - 30000;
    // 5000 is the lead-in of section 0; introOffset is not assigned yet.
    startSound1Time = sectionDurations[0] + sectionDurations[1] + 5000 - 30000;

    loadScoreFonts(scoreFonts(*this), scoreScale);
    fontChoices = {fontBold30, fontRegular27, fontRegular33, fontRegular35};

    shuffledShortCopies.assign(8, {});
    headingText.assign(3, "");

    ofSetFrameRate(60);
    sectionInitDone.assign(3, false);
    currentSection = -1;

    slotPositions = {
        {50.0f, H / 5},
        {W / 3, H / 6},
        {static_cast<float>(W * 0.7), H / 5},
        {50.0f, H * 0.5f + H / 6},
        {static_cast<float>(W * 0.3), H * 0.5f + H / 5},
        {static_cast<float>(W * 0.7), H * 0.5f + H / 6},
        {50.0f, H * 0.5f},
        {static_cast<float>(W * 0.7), H * 0.5f},
    };
    shuffleInPlace(slotPositions);

    slotEndTimes.assign(8, 0.0f);
    curveOn.clear();
    wordSlots.clear();
    slotState.clear();
    leadSlotColour = {240, 130, 20};

    scoreObjectsMade.get();
    for (int k = 0; k < 8; ++k) {
        slotState.push_back(0);

        curves[k]->font = fontRegular37;
        curves[k]->threshold = scoreThreshold;
        curves[k]->setup();
        curves[k]->minFrames = 1.0f;

        fragGrids[k]->setup();

        wordSlots.push_back(std::make_shared<wordsFade>(placeholderPhrase, fontBold30,
                                                        std::vector<float>{255, 255, 255}, -1, -300.0f,
                                                        -300.0f, 40.0f, 255.0f, 1000.0f, 1000.0f, 3000.0f));
        wordSlots.back()->setup();
    }
    wordSlots[7]->font = fontBoldItalic35;
    wordSlots[7]->wrapFraction = 0.7f;

    cueTimes.clear();
    for (int i = 0; i < 7; ++i) {
        curveOn.push_back(0);
        cueTimes.push_back(0);
    }

    const ofTrueTypeFont* gridFonts[8] = {&fontRegular100, &fontRegular37, &fontRegular27, &fontRegular27,
                                          &fontRegular33,  &fontRegular27, &fontBold30,    &fontBold30};
    for (int k = 0; k < 8; ++k) fragGrids[k]->font = *gridFonts[k];

    fragCloud* cloud = new fragCloud(1, 3, 3, longPhrases[0], fontBold30, 200.0f, 200.0f, 300.0f, 300.0f, 3.0f,
                                     30.0f);
    for (fragCloud* old : clouds) delete old;
    clouds.assign(1, cloud);
    cloud->setup();
    cloud->x = W / 2;
    cloud->y = H / 2;
    cloud->rows = 2;
    cloud->cols = 5;
    cloud->amplitude = 0;
    cloud->xSpread = W;
    cloud->ySpread = H;

    initialSent = 0;

    // The only clear: each run starts on what the previous one left.
    scoreFbo.begin();
    ofClear(0, 0, 0, 0);
    scoreFbo.end();

    sendScorePositions();
    ofSetBackgroundColor(0, 0, 0, 255);
}

// Before the engine starts these reach nothing; the performance set-up and
// every reopen of the patch send them again.
void ofApp::sendScorePositions() {
    const double W = scoreWidth;
    const double shares[8] = {0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.1, 0.5};
    for (int i = 0; i < 8; ++i)
        sendToPd("TO_PD_XV", "xpo" + std::to_string(i), static_cast<float>(W * shares[i]));
    sendToPd("TO_PD_XV", "startsound0time", startSound0Time);
    sendToPd("TO_PD_XV", "startsound1time", startSound1Time);
}
