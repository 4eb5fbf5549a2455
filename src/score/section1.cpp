// Section 1: eight fragment grids that enter at their cues and follow their
// voices, the density stages, curve 7 with grid 7 beside it, the word slots,
// the cloud at both ends, the headings and the veil lifting from black.
#include <algorithm>

#include "Fragtext.h"
#include "fragCloud.h"
#include "ofApp.h"
#include "phraseTables.h"
#include "shuffle.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace {

constexpr int groupB = 1, groupC = 2, groupD = 3;

// Longer than any phrase the grids and slots lay in one string mesh.
const std::string meshWarmLine(320, 'm');

// A copy of a score font shares its glyph atlas but brings the source's string
// mesh, whose storage may be too small; laying one long line grows it now, so
// that the frames after a font change allocate nothing.
void warmFont(const ofTrueTypeFont& font) { font.getStringMesh(meshWarmLine, 0, 0); }

void takeFont(ofTrueTypeFont& target, const ofTrueTypeFont& source) {
    target = source;
    warmFont(target);
}

// The windows below ask for a font in every frame: only a different one is taken.
void useFont(ofTrueTypeFont& target, const ofTrueTypeFont& source) {
    if (&target.getFontTexture() != &source.getFontTexture()) takeFont(target, source);
}

// A float draw compared exactly, kept as it is: it practically never holds.
bool rarePick() { return ofRandom(3) == 2; }

// Steps of 0.05 and 0.1 go through double precision.
float stepped(float value, double step) { return static_cast<float>(static_cast<double>(value) + step); }

using ScoreFont = ofTrueTypeFont ofApp::*;

struct Look {
    int scheme;
    ScoreFont font;
};

// A window of one or two looks: the first on the rare pick, else the second.
struct LookChoice {
    Look rare, usual;
    bool paired;
};

// A grid's looks over the section, counted from the arming time a:
// [.., a + firstEnd) first, [a + firstEnd, a + middleEnd) middle, from
// a + lastFrom the last; grid 0 has a second middle window and a gap.
struct GridLooks {
    float firstEnd;
    Look first;
    float middleEnd;
    LookChoice middle;
    float lastFrom;
    LookChoice last;
};

constexpr GridLooks gridLooks[7] = {
    {40000, {11, &ofApp::fontRegular27}, 90000, {{10, &ofApp::fontRegular27}, {6, &ofApp::fontRegular37}, true},
     120000, {{6, &ofApp::fontRegular35}, {6, &ofApp::fontRegular35}, false}},
    {40000, {11, &ofApp::fontBold30}, 105000, {{6, &ofApp::fontRegular27}, {2, &ofApp::fontRegular45}, true},
     105000, {{3, &ofApp::fontRegular100}, {19, &ofApp::fontRegular35}, true}},
    {50000, {6, &ofApp::fontRegular37}, 112000, {{4, &ofApp::fontRegular33}, {1, &ofApp::fontRegular35}, true},
     112000, {{19, &ofApp::fontRegular45}, {6, &ofApp::fontRegular27}, true}},
    {57000, {0, &ofApp::fontRegular27}, 112000, {{6, &ofApp::fontRegular27}, {10, &ofApp::fontRegular35}, true},
     112000, {{19, &ofApp::fontRegular35}, {19, &ofApp::fontRegular45}, true}},
    {72000, {10, &ofApp::fontRegular27}, 120000, {{4, &ofApp::fontRegular33}, {3, &ofApp::fontRegular35}, true},
     120000, {{2, &ofApp::fontRegular45}, {19, &ofApp::fontRegular100}, true}},
    {84000, {1, &ofApp::fontRegular27}, 125000, {{4, &ofApp::fontRegular27}, {6, &ofApp::fontRegular100}, true},
     125000, {{19, &ofApp::fontRegular45}, {19, &ofApp::fontRegular35}, true}},
    {95000, {10, &ofApp::fontRegular27}, 120000, {{7, &ofApp::fontRegular37}, {3, &ofApp::fontRegular35}, true},
     120000, {{19, &ofApp::fontRegular45}, {13, &ofApp::fontBold30}, true}},
};

// Grid 0's second middle window, which ends at plain section time 125000.
constexpr float grid0SecondMiddleFrom = 90000, grid0SecondMiddleEnd = 125000;
constexpr LookChoice grid0SecondMiddle = {{3, &ofApp::fontRegular27}, {2, &ofApp::fontRegular100}, true};

// Following: after a + this, a grid's ySpread is its whole xSpread, before it a share.
constexpr float fullYSpreadAfter[7] = {80000, 50000, 60000, 55000, 70000, 80000, 0};
constexpr float ySpreadShare[7] = {0.8f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 1.0f};

// Scattering: x = random(fx * W), y in band `band` of six.
constexpr float scatterFx[7] = {0.9f, 0.9f, 0.9f, 0.9f, 0.6f, 0.6f, 0.8f};
constexpr int scatterBand[7] = {0, 1, 2, 3, 4, 5, 4};

struct StageStep {
    float from, to;  // from < T <= to
    int stage;
    int divisor;
};
constexpr StageStep stageSteps[4] = {
    {10000, 50000, 2, 9}, {50000, 67000, 3, 8}, {67000, 80000, 4, 7}, {80000, 100000, 5, 5}};

constexpr float gridCueOffsets[7] = {16000, 21000, 33000, 43000, 55000, 57000, 63000};

}  // namespace

void ofApp::updateSection1() {
    const float W = scoreWidth, H = scoreHeight;

    if (!sectionInitDone[1]) {
        // A digit start for this section enters it at the run's first update,
        // with the clock of the stop (0); from section 0 it arrives with that
        // section's full time. jumpFlag alone would also be set by a digit
        // start of section 0.
        const bool startedHere = jumpFlag == 1 && requestedSection == 1 && sectionTime < sectionDurations[0];
        beginSectionInit(1);
        setSlotEndTimesAndZeroClock();

        shuffleInPlace(slotPositions);

        for (int k = 0; k < 7; ++k) {
            const bool fromB = k == 0 || k == 1 || k == 3 || k == 5;
            curves[k]->phrases = shuffledCopy(longPhrases[fromB ? groupB : groupC]);
        }
        curves[7]->phrases = longPhrases[groupB];

        const int copyGroups[7] = {groupB, groupC, groupD, groupB, groupB, groupC, groupD};
        for (int i = 0; i < 7; ++i) shuffledShortCopies[i] = shuffledCopy(shortPhrases[copyGroups[i]]);
        shuffledShortCopies[7] = shortPhrases[groupC];

        if (startedHere) {
            blackFadeAlpha = 255;
            const ofTrueTypeFont* setupFonts[8] = {&fontRegular100, &fontRegular37, &fontRegular27, &fontRegular27,
                                                   &fontRegular33,  &fontRegular27, &fontBold30,    &fontBold30};
            for (int k = 0; k < 8; ++k) takeFont(fragGrids[k]->font, *setupFonts[k]);
            for (int k = 0; k < 8; ++k) {
                singleBez& curve = *curves[k];
                curve.threshold = scoreThreshold;
                curve.brightness = k == 7 ? 1.0f : 0.0f;
                curve.maxChunk = 31;
                curve.minFrames = 1;
                if (k < 7) {
                    wordSlots[k]->colour = {210, 200, 110};
                    if (curveOn[k] == 0) {
                        curveOn[k] = 1;
                        sendToPd("CURVESONOFF", "c" + std::to_string(k), 1.0f);
                    }
                } else {
                    wordSlots[7]->colour = leadSlotColour;
                    curve.scheme = 13;
                }
            }
            stage = 8;
            trailAlpha = 4;
        }
        // Only the first section of a run may take the digit-start branch.
        jumpFlag = 0;

        headingAlpha = 0;
        headingRamp = 0;
        gridsArmed = 0;

        struct GridStart {
            int group;
            const ofTrueTypeFont* font;
            float scheme, spread;
        };
        const GridStart gridStarts[8] = {
            {groupD, &fontRegular35, 11, 220}, {groupC, &fontRegular33, 11, 0}, {groupD, &fontBold30, 11, 0},
            {groupC, &fontRegular33, 11, 0},   {groupD, &fontBold30, 11, 0},    {groupD, &fontRegular33, 11, 0},
            {groupD, &fontRegular33, 11, 0},   {groupB, &fontRegular37, 13, 0},
        };
        for (int k = 0; k < 8; ++k) {
            Fragtext& grid = *fragGrids[k];
            grid.phrases = shortPhrases[gridStarts[k].group];
            takeFont(grid.font, *gridStarts[k].font);
            grid.scheme = gridStarts[k].scheme;
            grid.xSpread = grid.ySpread = gridStarts[k].spread;
            grid.cols = 2;
        }

        fragCloud& cloud = *clouds[0];
        cloud.phrases = longPhrases[groupC];
        cloud.rows = 1;
        cloud.cols = 1;
        takeFont(cloud.font, fontRegular33);
        cloud.scheme = 11;
        cloud.x = W / 2;
        cloud.y = H / 2;
        cloud.xSpread = W;
        cloud.ySpread = H;
        cloud.amplitude = voiceAmplitudes[7];

        const std::vector<std::string>& medium = mediumPhrases[groupB];
        for (int k = 0; k < 8; ++k) {
            wordsFade& slot = *wordSlots[k];
            slot.trigger = 0;
            slot.alpha = 0;
            // A slot cut off mid-phrase by the section change keeps its start
            // stamp, which would make its first firing here fade out at once.
            slot.startMs = 0;
            slot.alphaMax = 255;
            if (!medium.empty()) slot.text = medium[k % medium.size()];
            slot.mode = -4;
            if (k < 7) {
                // Slots 0 to 6 keep their font until they fire.
                warmFont(slot.font);
                slot.size = 30;
                slot.fadeInMs = 900;
                slot.holdMs = 1700;
                slot.fadeOutMs = 1200;
                slot.wrapFraction = 0.1f;
            } else {
                slot.x = 0.1f * W;
                slot.size = 35;
                slot.fadeInMs = 1000;
                slot.holdMs = 3500;
                slot.fadeOutMs = 1500;
                takeFont(slot.font, fontBoldItalic35);
                slot.wrapFraction = 0.5f;
            }
        }

        headingText[0] = headingSection1First;
        headingText[1] = headingSection1Second;
        spreadWidth = W / 10;
        for (int k = 0; k < 8; ++k) slotState[k] = 0;
        for (int k = 0; k < 7; ++k) fragGrids[k]->alphaMin = 100;
    }

    latchSectionClock(1);
    const float T = sectionTime;

    // Spread widths in whole pixels.
    const int widthPx = static_cast<int>(scoreWidth);
    for (const StageStep& step : stageSteps) {
        const bool inWindow = T > step.from && T <= step.to && (step.stage != 2 || gridsArmed == 1);
        if (inWindow && stage != step.stage) {
            stage = step.stage;
            spreadWidth = static_cast<float>(widthPx / step.divisor);
        }
    }
    if (T > 160000 && stage != 8) stage = 8;

    if (T > 8000 && gridsArmed == 0) {
        gridsArmed = 1;
        gridCueBase = T;
        for (int k = 0; k < 7; ++k) cueTimes[k] = T + gridCueOffsets[k];
    }

    if (scoreFrameCounter % 200 == 0) {
        if (T > 15000 && T < 90000 && trailAlpha > 2)
            trailAlpha -= 1;
        else if (T > 120000 && T < 140000 && trailAlpha > 1)
            trailAlpha -= 1;
        // From here every trace stays in the frame buffer.
        if (T > 140000) trailAlpha = 0;
    }
}

void ofApp::drawSection1() {
    const float T = sectionTime;
    const float W = scoreWidth, H = scoreHeight;
    const float thr = scoreThreshold;
    const float dur1 = sectionDurations[1];
    const int count = scoreFrameCounter;

    // Over the last minute the phrases fade in more slowly and stay longer.
    if (count % 30 == 0) {
        for (int k = 0; k < 7; ++k) {
            wordSlots[k]->fadeInMs = ofMap(T, 120000, dur1, 100, 800);
            wordSlots[k]->holdMs = ofMap(T, 120000, dur1, 1000, 3500);
        }
        wordSlots[7]->fadeInMs = ofMap(T, 120000, dur1, 300, 1000);
        wordSlots[7]->holdMs = ofMap(T, 120000, dur1, 1200, 3500);
    }

    // The cloud at the section's two ends.
    const bool earlyCloud = T < 33000, lateCloud = T > 150000;
    if (earlyCloud || lateCloud) {
        fragCloud& cloud = *clouds[0];
        cloud.amplitude = 0.8f * voiceAmplitudes[7];
        if (count % 30 == 0) {
            // Exact comparisons of float draws, kept as they are.
            cloud.chunk = static_cast<int>(ofRandom(5) + (earlyCloud ? 6 : 8));
            if (cloud.chunk >= (earlyCloud ? 9 : 13)) {
                useFont(cloud.font, fontBoldItalic25);
                cloud.scheme = ofRandom(2) > 0 ? 6 : (earlyCloud ? 2 : 19);
            } else {
                useFont(cloud.font, fontBoldItalic50);
                if (rarePick())
                    cloud.scheme = 3;
                else
                    cloud.scheme = ofRandom(2) == 1 ? (earlyCloud ? 6 : 11) : 2;
            }
        }
        cloud.updateAndDraw();
    }

    if (gridsArmed == 1)
        for (int k = 0; k < 7; ++k) drawSection1Grid(k);
    drawSection1LeadGrid();

    for (int i = 0; i < stage && i < 6; ++i) gridCounters[i] += 1;

    // Curves 0 to 6 are only set up here for section 2; curve 7 is drawn.
    for (int k = 0; k < 8; ++k) {
        singleBez& curve = *curves[k];
        const bool lead = k == 7;
        if (T <= 100000) {
            if (!lead) {
                if (curve.maxChunk > 3) curve.maxChunk -= 3;
                if (curve.maxScale > 0.5) curve.maxScale = stepped(curve.maxScale, -0.05);
                if (curve.brightness > 0) curve.brightness = stepped(curve.brightness, -0.1);
            } else {
                curve.maxChunk = curve.maxChunk > 6 ? curve.maxChunk - 2 : 6;
                curve.maxScale = curve.maxScale > 1 ? stepped(curve.maxScale, -0.1) : 0.7f;
                curve.brightness = 1;
            }
        } else if (T < 140000) {
            if (!lead) curve.minFrames = 1;
            if (count % 40 == 0 && curve.brightness < 1) {
                curve.brightness = stepped(curve.brightness, 0.05);
                if (!lead && curve.maxChunk < 130) curve.maxChunk += 2;
            }
        } else if (T < 170000) {
            if (curve.maxChunk > 16) curve.maxChunk -= 2;
            if (count % 5 == 0 && curve.maxScale < 1.5) curve.maxScale = stepped(curve.maxScale, 0.1);
        } else if (curve.brightness > 0.2) {
            curve.brightness = stepped(curve.brightness, -0.1);
        }
        curve.amplitude = voiceAmplitudes[k];
        if (lead) {
            curve.yStart = ofMap(voicePitches[7], lowPitch, highPitch, H, 0);
            if (T < 20000 && curve.minFrames > 2) curve.minFrames -= 1;
        }
    }
    curves[7]->updateAndDraw();

    if (T > 120000) wordSlots[7]->colour = {255, 255, 255};

    for (int k = 0; k < 7; ++k) {
        const bool open = gridsArmed == 1 && T > cueTimes[k] && T < 160000 + 2000.0f * k;
        if (!open) continue;
        if (voiceAmplitudes[k] > thr && slotState[k] == 0) fireSection1Slot(k);
        slotFadingStep(k);
    }
    if (T > 10000 && T < 174000) {
        if (voiceAmplitudes[7] > thr && slotState[7] == 0) {
            wordsFade& lead = *wordSlots[7];
            fireSlot(7, phraseAdvanceFirst(leadSlotCounter, shuffledShortCopies[6]));
            lead.x = ofRandom(0.1f * W, 0.5f * W);
            if (T < 120000) {
                lead.wrapFraction = 0.5f;
                lead.size = 35;
            } else {
                lead.size = ofRandom(4, 6) + 35;
            }
        }
        // The height of the voice's pitch at the moment of firing.
        if (slotState[7] == 1) wordSlots[7]->y = ofMap(voicePitches[7], lowPitch, highPitch, H - 150, 90);
        slotFadingStep(7);
    }

    // The veil from black.
    if (T > 4000 && blackFadeAlpha > 0) blackFadeAlpha -= 1;
    ofFill();
    ofSetColor(0, 0, 0, static_cast<int>(blackFadeAlpha));
    ofDrawRectangle(0, 0, W, H);

    if (T < 20000) {
        headingFadeStep(true, 2, T > 8000, 2);
        ofSetColor(225, 200, 130, static_cast<int>(headingAlpha));
        fontBoldItalic35.drawString(headingText[0], 0.2f * W, 0.35f * H);
        fontBoldItalic35.drawString(headingText[1], 0.2f * W, 0.35f * H + 140);
    }
}

void ofApp::fireSection1Slot(int k) {
    wordsFade& slot = *wordSlots[k];
    const float T = sectionTime;
    const float W = scoreWidth;
    slotCounter += 1;
    // Advance first: the step above, then the wrap and the read.
    const bool takesPhrase = T < 50000 || ofRandom(10) < 6;
    const std::vector<std::string>& table = shortPhrases[T < 50000 ? groupC : groupD];
    if (takesPhrase && !table.empty()) {
        if (slotCounter > static_cast<float>(table.size()) - 1) slotCounter = 0;
        fireSlot(k, table[static_cast<std::size_t>(slotCounter)]);
    } else {
        // The slot shows its previous phrase again.
        slotState[k] = 1;
    }
    const std::size_t choice = static_cast<std::size_t>(ofRandom(3));
    useFont(slot.font, fontChoices[std::min(choice, fontChoices.size() - 1)]);
    slotPositionCounter += 1;
    if (slotPositionCounter > 7) slotPositionCounter = 0;
    const ofVec2f& p = slotPositions[static_cast<std::size_t>(slotPositionCounter)];
    slot.x = p.x + ofRandom(-10, 30);
    slot.y = p.y + ofRandom(-20, 30);
    slot.size = T < 80000 ? ofRandom(8) + 23 : ofRandom(4, 15) + 25;
    slot.wrapFraction = slot.x < 0.5f * W ? 0.4f : 0.26f;
    if (T > 105000) slot.colour = {255, 255, 255};
}

void ofApp::drawSection1Grid(int k) {
    Fragtext& grid = *fragGrids[k];
    const float T = sectionTime;
    if (T <= cueTimes[k]) return;
    const float W = scoreWidth, H = scoreHeight;
    const float thr = scoreThreshold, ampMax = scoreAmplitudeMax;
    const float dur1 = sectionDurations[1];
    const float a = gridCueBase;

    // Brightening to 70 s; over the last 10 s from half down to nothing.
    if (k == 2)
        grid.alphaMax = 255;
    else if (T < dur1 - 10000)
        grid.alphaMax = ofMap(T, cueTimes[k], 70000, 110, 255);
    else
        grid.alphaMax = ofMap(T, dur1 - 20000, dur1, 255, 0);

    const float amp = voiceAmplitudes[k];
    if (amp <= thr) return;

    grid.rows = static_cast<int>(ofRandom(static_cast<float>(stage + 1)) + 1);
    grid.chunk = gridCounters[std::min(k, 5)] < 100 ? 5 : static_cast<int>(ofMap(amp, thr, ampMax, 6, 12));
    grid.amplitude = amp;

    if (T <= a + 125000) {
        // Following the voice's pitch.
        const float jitter = T / 1000;
        switch (k) {
            case 0: grid.x = ofRandom(0.4f * W) - 0.1f * W; break;
            case 1:
            case 2:
            case 3:
                grid.x = curves[k]->lastDrawnX + ofRandom(-jitter, jitter) - 0.5f * fragGrids[7]->xSpread;
                break;
            case 4: grid.x = 0.2f * W + ofRandom(0.7f * W); break;
            case 5: grid.x = 0.6f * W + ofRandom(0.3f * W); break;
            default: grid.x = wordSlots[6]->x + ofRandom(-200, 200); break;
        }
        grid.y = ofMap(voicePitches[k], lowPitch, highPitch, H, 0);
        grid.xSpread = ofMap(amp, thr, ampMax, 0, spreadWidth);
        grid.ySpread = k == 6 || T > a + fullYSpreadAfter[k] ? grid.xSpread : ySpreadShare[k] * grid.xSpread;
    } else {
        // Scattering within its band, a new place every frame.
        grid.x = ofRandom(scatterFx[k] * W);
        grid.y = scatterBand[k] * H / 6 + ofRandom(H / 6);
        grid.xSpread = W;
        grid.ySpread = ofRandom(100) + 100;
    }

    const GridLooks& looks = gridLooks[k];
    const Look* look = nullptr;
    auto choose = [](const LookChoice& c) { return c.paired && rarePick() ? &c.rare : &c.usual; };
    if (T >= a + looks.lastFrom)
        look = choose(looks.last);
    else if (T < a + looks.firstEnd)
        look = &looks.first;
    else if (T < a + looks.middleEnd)
        look = choose(looks.middle);
    else if (k == 0 && T >= a + grid0SecondMiddleFrom && T < grid0SecondMiddleEnd)
        look = choose(grid0SecondMiddle);
    // Otherwise (grid 0 only) the look of its last drawn frame stays.
    if (look) {
        grid.scheme = static_cast<float>(look->scheme);
        useFont(grid.font, this->*(look->font));
    }

    grid.applyColourScheme();
    grid.updateAndDraw();
}

void ofApp::drawSection1LeadGrid() {
    Fragtext& grid = *fragGrids[7];
    const float T = sectionTime;
    const float W = scoreWidth, H = scoreHeight;
    const float thr = scoreThreshold, ampMax = scoreAmplitudeMax;

    if (scoreFrameCounter % 120 == 0) {
        grid.alphaMin = 100;
        grid.alphaMax = ofMap(T, 0, 100000, 110, 255);
    }
    const float amp = voiceAmplitudes[7];
    if (amp <= thr || T <= 12000) return;

    grid.rows = static_cast<int>(ofRandom(static_cast<float>(stage + 1)) + 1);
    grid.chunk = gridCounters[5] < 100 ? 5 : static_cast<int>(ofMap(amp, thr, ampMax, 6, 12));
    grid.amplitude = amp;
    grid.ySpread = T > 60000 ? grid.xSpread : ofMap(amp, thr, ampMax, 0, 60);
    if (T <= 150000) {
        // Beside curve 7's newest glyph.
        grid.scheme = 3;
        useFont(grid.font, fontRegular27);
        grid.x = ofRandom(0.1f * W, 0.2f * W);
        grid.y = curves[7]->lastDrawnY + ofRandom(-200, 200);
        grid.xSpread = ofMap(amp, thr, ampMax, 0, 0.1f * W);
    } else {
        // Large, at the height of its voice's pitch.
        grid.scheme = 13;
        useFont(grid.font, fontRegular100);
        grid.x = ofRandom(0.2f * W);
        grid.y = ofMap(voicePitches[7], lowPitch, highPitch, H - 50, 90);
        grid.ySpread = ofMap(amp, thr, ampMax, 0.15f * H, 0.35f * H);
        grid.xSpread = ofMap(amp, thr, ampMax, 0.6f * W, 0.9f * W);
    }
    grid.applyColourScheme();
    grid.updateAndDraw();
}
