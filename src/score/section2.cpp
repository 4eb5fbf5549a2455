// Section 2, the closing: the curves brighten from nothing and later dim, the
// patch switches curves 6 down to 0 off one by one, two opening lines and two
// closing lines, the word slots from group E, and a last fade to black that
// stays until the performer stops.
#include "fragCloud.h"
#include "ofApp.h"
#include "phraseTables.h"
#include "shuffle.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace {

constexpr int groupD = 3, groupE = 4;

// The long table each curve draws its phrases from.
constexpr int curveGroups[8] = {groupD, groupD, groupE, groupD, groupD, groupE, groupE, groupE};

// When the patch switches curve i off, in ms of section time: 6 first, 0 last.
constexpr float switchOffCues[7] = {190000, 150000, 134000, 110000, 97000, 65000, 50000};

// Keys of the curve switches, made once so a switch-off frame builds no text.
const std::string switchKeys[7] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6"};

// Longer than any phrase or heading laid in one string mesh.
const std::string meshWarmLine(320, 'm');

// A font's string mesh keeps the storage of the longest line it has laid (a
// copy brings its source's); one long line now, so the frames after allocate
// nothing.
void warmFont(const ofTrueTypeFont& font) { font.getStringMesh(meshWarmLine, 0, 0); }

}  // namespace

void ofApp::updateSection2() {
    if (!sectionInitDone[2]) {
        // The time of the section before, if this run came through one; a
        // digit start finds the 0 that the stop (or the set-up) left.
        const float previousT = sectionTime;

        beginSectionInit(2);
        shuffleInPlace(shortPhrases[groupE]);
        blackFadeAlpha = 0;
        // The slot end times read only the slots' times, the zeroed clock
        // nothing of what follows, so both go here.
        setSlotEndTimesAndZeroClock();
        shuffleInPlace(slotPositions);
        headingRamp = 0;
        headingAlpha = 0;
        openingHeadingsDone = 0;
        gridCounters.fill(0);

        // jumpFlag alone does not say that this run began here: a start from
        // section 0 by its digit sets it too, and the section change sets
        // requestedSection to 2 as well, so the run must also have had no
        // section before this one.
        if (jumpFlag == 1 && requestedSection == 2 && previousT == 0) {
            for (auto& curve : curves) curve->minFrames = 1;
            jumpFlag = 0;
        }

        for (auto& curve : curves) {
            curve->threshold = scoreThreshold;
            curve->maxScale = 1.5f;
            curve->brightness = 0;
        }
        for (int i = 0; i < 8; ++i) curves[i]->phrases = shuffledCopy(longPhrases[curveGroups[i]]);

        for (int k = 0; k < 8; ++k) {
            wordsFade& slot = *wordSlots[k];
            if (k < 7) {
                slot.font = fontBold30;
                slot.colour = {210, 200, 110};
                slot.fadeInMs = 800;
                slot.holdMs = 4500;
            } else {
                slot.font = fontBoldItalic35;
                slot.colour = leadSlotColour;
                slot.fadeInMs = 1000;
                slot.holdMs = 5500;
            }
            slot.fadeOutMs = 1000;
            slot.mode = -4;
            slot.alphaMax = 255;
            slot.trigger = 0;
            slot.alpha = 0;
            // No stale start time: a slot's first phrase in the section shows.
            slot.startMs = 0;
            slotState[k] = 0;
            warmFont(slot.font);
        }
        warmFont(fontBoldItalic35);
        warmFont(fontBold27);

        // Not drawn here; a later section 0 draws from it.
        clouds[0]->phrases = longPhrases[groupE];

        headingText[0] = headingSection2OpeningFirst;
        headingText[1] = headingSection2OpeningSecond;
        for (int i = 0; i < 7; ++i) cueTimes[i] = switchOffCues[i];
    }

    latchSectionClock(2);
    const float T = sectionTime;

    if (T < 24000) {
        trailAlpha = 1;
    } else if (T < 45000) {
        if (scoreFrameCounter % 300 == 0 && trailAlpha < 8) trailAlpha += 1;
    } else if (scoreFrameCounter % 60 == 0 && trailAlpha < 12) {
        trailAlpha += 1;
    }

    // The steps are double literals: each one is added in double precision
    // and stored back as a float.
    const bool everySecond = scoreFrameCounter % 60 == 0;
    for (int k = 0; k < 8; ++k) {
        float& brightness = curves[k]->brightness;
        if (T > 800 && T <= 80000) {
            if (k < 7 && everySecond && brightness <= 0.5) brightness += 0.05;
        } else if (T > 80000 && T <= 120000) {
            if (brightness <= 0.7) brightness += 0.05;
        } else if (T > 120000) {
            if (k < 7 && everySecond && brightness >= 0.5) brightness -= 0.08;
        }
    }
}

void ofApp::drawSection2() {
    const float T = sectionTime;
    const float W = scoreWidth, H = scoreHeight;

    // The switch concerns the patch only; the curves below are drawn regardless.
    for (int i = 0; i < 7; ++i) {
        if (T > cueTimes[i] && curveOn[i] == 1) {
            sendToPd("CURVESONOFF", switchKeys[i], 0.0f);
            curveOn[i] = 0;
        }
    }

    const bool chunkStep = scoreFrameCounter % 300 == 0;
    for (int k = 0; k < 8; ++k) {
        singleBez& curve = *curves[k];
        if (chunkStep) {
            if (T < 30000) {
                if (k < 7) {
                    if (curve.maxChunk < 25) curve.maxChunk += 2;
                } else if (curve.maxChunk < 30) {
                    curve.maxChunk += 3;
                }
            } else if (T > 62000 + 2000 * k) {
                if (k < 7) {
                    if (curve.maxChunk > 5) curve.maxChunk -= 2;
                } else if (curve.maxChunk > 8) {
                    curve.maxChunk -= 1;
                }
                if (curve.maxScale > 1.0) curve.maxScale -= 0.05;
            }
        }
        if (T < 80000) {
            if (curve.minFrames > 1) curve.minFrames -= 1;
        } else if (curve.minFrames < 4) {
            curve.minFrames += 1;
        }
        if (k == 7) curve.yStart = T < 120000 ? ofMap(voicePitches[7], lowPitch, highPitch, H, 0) : 0;
        curve.amplitude = voiceAmplitudes[k];
        curve.frameHook();
        if (T < 180000 || (k == 7 && T < 230000)) curve.updateAndDraw();
    }

    if (T < 30000) {
        if (headingRamp < 255) {
            if (headingAlpha < 255) headingAlpha += 1;
            headingRamp += 1;
        } else if (T > 15000) {
            // Twice 2 per frame; done once the second finds nothing left.
            if (headingAlpha > 0) headingAlpha -= 2;
            if (headingAlpha > 0)
                headingAlpha -= 2;
            else
                openingHeadingsDone = 1;
        }
        ofSetColor(225, 200, 130, static_cast<int>(headingAlpha));
        fontBoldItalic35.drawString(headingText[0], 0.1f * W, 0.35f * H);
        fontBoldItalic35.drawString(headingText[1], 0.35f * W, 0.45f * H);
    }

    if (T > 180000) {
        // The closing lines fade in afresh once the opening ones are gone.
        if (openingHeadingsDone == 1) {
            headingRamp = 0;
            headingAlpha = 0;
            openingHeadingsDone = 0;
        }
        headingText[0] = headingSection2ClosingFirst;
        headingText[1] = headingSection2ClosingSecond;
        headingFadeStep(true, 1, T > 189000, 2);
        ofSetColor(225, 200, 130, static_cast<int>(headingAlpha));
        fontBoldItalic35.drawString(headingText[0], 0.2f * W, 0.35f * H);
        fontBold27.drawString(headingText[1], 0.2f * W, 0.35f * H + 140);
    }

    if (T > 22000) {
        const std::vector<std::string>& medium = mediumPhrases[groupE];
        const std::vector<std::string>& shortE = shortPhrases[groupE];
        for (int k = 0; k < 8; ++k) {
            // Until 80 s only the even slots and the lead slot take part.
            if (!(T >= 80000 || k == 7 || k % 2 == 0)) continue;
            if (voiceAmplitudes[k] > scoreThreshold && slotState[k] == 0) {
                if (k == 7) {
                    fireSlot(7, phraseAdvanceFirst(leadSlotCounter, shortE));
                    placeLeadSlot();
                } else {
                    if (T <= 60000)
                        fireSlot(k, phraseAdvanceFirst(earlySlotCounter, medium));
                    else
                        fireSlot(k, phraseAdvanceFirst(lateSlotCounter, shortE));
                    placeSlotByPosition(k, 24);
                }
            }
            slotFadingStep(k, T < 175000);
        }
    }

    if (T > 230000) {
        if (scoreFrameCounter % 2 == 0 && blackFadeAlpha < 255) blackFadeAlpha += 3;
        ofSetColor(0, 0, 0, static_cast<int>(blackFadeAlpha));
        ofDrawRectangle(0, 0, W, H);
    }
}
