// Section 0: the title screen after the lead-in, the eight curves switched on
// in the patch at their cues, the word slots, the cloud and the end fade.
#include "fragCloud.h"
#include "ofApp.h"
#include "phraseTables.h"
#include "shuffle.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace {

constexpr int groupA = 0, groupB = 1;

// Per curve: the group whose long table it draws from, its scheme, its brightness.
struct CurveRole {
    int group;
    int scheme;
    float brightness;
};
// Starting values only: the init block copies them into the curves, and drawSection0 later lowers
// the copied brightness, so a new run has to copy them again.
constexpr CurveRole curveRoles[8] = {
    {groupA, 11, 0.8f}, {groupB, 6, 0.8f}, {groupA, 1, 0.8f},  {groupB, 12, 0.8f},
    {groupA, 4, 0.8f},  {groupB, 2, 0.8f}, {groupB, 10, 0.8f}, {groupB, 13, 1.0f},
};

// After the lead-in: curve i's switch in the patch and slot i's window.
constexpr float cueOffsets[7] = {60000, 80000, 105000, 112000, 125000, 132000, 147000};

}  // namespace

// Runs a one-time init guarded by sectionInitDone, then the per-frame work: slot timing, the clock
// latch and the cues. drawSection0 relies on the sectionTime and cueTimes left here.
void ofApp::updateSection0() {
    const float off = introOffset;
    const float W = scoreWidth, H = scoreHeight;

    if (!sectionInitDone[0]) {
        beginSectionInit(0);
        headingRamp = 0;
        headingAlpha = 0;
        openingHeadingsDone = 0;
        blackFadeAlpha = 0;
        // Has to stand before the slot loop below: the end times are added up from the old clock
        // and from the fade and hold times the slots still carry.
        setSlotEndTimesAndZeroClock();

        headingText = {headingTitle, headingComposer, headingCredit};

        fragCloud& cloud = *clouds[0];
        cloud.rows = 2;
        cloud.cols = 5;
        cloud.amplitude = 0;
        cloud.xSpread = W;
        cloud.ySpread = H;

        for (int i = 0; i < 8; ++i) curves[i]->phrases = shuffledCopy(longPhrases[curveRoles[i].group]);
        // Curve 7's list is shuffled a second time. Dropping this would shift the shuffle
        // generator and so change the order of the copies shuffled after it.
        shuffleInPlace(curves[7]->phrases);

        for (int i = 0; i < 8; ++i) {
            singleBez& curve = *curves[i];
            curve.threshold = scoreThreshold;
            curve.minFrames = 2;
            curve.brightness = curveRoles[i].brightness;
            // Only curves 0 to 6 have a switch in the patch; curveOn holds seven entries, so index
            // 7 would run past its end.
            if (i < 7) {
                curveOn[i] = 0;
                sendToPd("CURVESONOFF", "c" + std::to_string(i), 0.0f);
            }
            curve.maxScale = 1.0f;
            curve.maxChunk = 5;
        }

        stage = 8;
        // With a lead-in of 5000, curve 0 switches on after 65000 ms and curve 6 after 152000 ms.
        for (int i = 0; i < 7; ++i) cueTimes[i] = off + cueOffsets[i];

        const int copyGroups[7] = {groupA, groupB, groupA, groupB, groupA, groupB, groupB};
        for (int i = 0; i < 7; ++i) shuffledShortCopies[i] = shuffledCopy(shortPhrases[copyGroups[i]]);
        // Copies 0 and 1 go back to the set-up order, replacing the shuffles just made. Slots 0 to
        // 6 read copy 1 late in this section.
        shuffledShortCopies[7] = shortPhrases[groupA];
        shuffledShortCopies[0] = shortPhrases[groupA];
        shuffledShortCopies[1] = shortPhrases[groupB];

        for (int k = 0; k < 7; ++k) wordSlots[k]->font = fontBold30;
        wordSlots[7]->font = fontBoldItalic35;

        for (int k = 0; k < 8; ++k) {
            wordsFade& slot = *wordSlots[k];
            slot.trigger = 0;
            slot.alpha = 0;
            slot.alphaMax = 255;
            slot.startMs = 3000.0f * (k + 1);
            if (k < 7) {
                slot.fadeInMs = 800;
                slot.holdMs = 4500;
                slot.colour = {210, 200, 110};
            } else {
                slot.fadeInMs = 1000;
                slot.holdMs = 5500;
                slot.colour = leadSlotColour;
            }
            slot.fadeOutMs = 1000;
            slot.mode = -4;
            slotState[k] = 0;
        }

        trailAlpha = 12;
        cloud.x = W / 2;
        cloud.y = H / 2;
        for (int i = 0; i < 8; ++i) curves[i]->scheme = curveRoles[i].scheme;
    }

    const float dur0 = sectionDurations[0];
    // The phrases get shorter towards the end. ofMap does not clamp here, so times before 80000
    // extrapolate: with a duration of 205000, slots 0 to 6 hold for 6740 ms at T = 0, 4500 at
    // 80000 and 1000 at the end.
    if (scoreFrameCounter % 30 == 0) {
        // T as the previous frame left it: the latch comes next.
        const float T = sectionTime;
        for (int k = 0; k < 7; ++k) {
            wordSlots[k]->fadeInMs = ofMap(T, 80000, dur0, 800, 100);
            wordSlots[k]->holdMs = ofMap(T, 80000, dur0, 4500, 1000);
        }
        wordSlots[7]->fadeInMs = ofMap(T, 80000, dur0, 1000, 300);
        wordSlots[7]->holdMs = ofMap(T, 80000, dur0, 5500, 1200);
    }

    // Must follow the init, which zeroes sectionStart: the latch then takes the current piece
    // clock as the section's start. While that clock is still 0, the start is taken again in the
    // next update.
    latchSectionClock(0);
    const float T = sectionTime;

    // curveOn makes each switch go out once, in the first update past its cue.
    for (int i = 0; i < 7; ++i) {
        if (T > cueTimes[i] && curveOn[i] == 0) {
            sendToPd("CURVESONOFF", "c" + std::to_string(i), 1.0f);
            curveOn[i] = 1;
        }
    }

    // 600 frames are about 10 s at 60 frames per second. A lower trailAlpha makes drawScore's
    // black wash weaker, so traces linger; from 12 it takes eight steps to reach 4.
    if (T > off + 120000 && scoreFrameCounter % 600 == 0) {
        if (trailAlpha > 4) trailAlpha -= 1;
        for (auto& curve : curves)
            if (curve->minFrames > 1) curve->minFrames -= 1;
    }
}

// Draws into the frame buffer that drawScore has opened, back to front: cloud, curves, title,
// slots and finally the black, which must cover them all.
void ofApp::drawSection0() {
    const float T = sectionTime;
    const float off = introOffset;
    const float dur0 = sectionDurations[0];
    const float W = scoreWidth, H = scoreHeight;
    const float thr = scoreThreshold;

    if (T > 172000) {
        fragCloud& cloud = *clouds[0];
        // Not clamped either: the spread grows from W / 9 to W at 185000 and goes on past the
        // window, to about 2.4 W at 205000.
        cloud.xSpread = ofMap(T, 172000, 185000, W / 9, W);
        cloud.ySpread = ofMap(T, 172000, 185000, H / 9, H);
        cloud.amplitude = voiceAmplitudes[7];
        if (scoreFrameCounter % 30 == 0) {
            cloud.chunk = static_cast<int>(ofRandom(5) + 6);
            cloud.font = fontBoldItalic25;
            // Exact comparisons of float draws, kept as they are: in practice
            // 11 for long chunks and 4 for short ones.
            if (cloud.chunk >= 9)
                cloud.scheme = ofRandom(2) > 0 ? 11 : 19;
            else if (ofRandom(3) == 2)
                cloud.scheme = 3;
            else if (ofRandom(2) == 1)
                cloud.scheme = 19;
            else
                cloud.scheme = 4;
        }
        cloud.updateAndDraw();
    }

    // About every 20 s at 60 frames per second. From 5, eight steps bring maxChunk to 21 for
    // curves 0 to 6 and to 29 for curve 7; after 160000 it shrinks by 1 a step.
    const bool growStep = scoreFrameCounter % 1200 == 0;
    for (int i = 0; i < 8; ++i) {
        singleBez& curve = *curves[i];
        if (growStep) {
            if (T < 160000) {
                if (i < 7) {
                    if (curve.maxChunk < 25) curve.maxChunk += 2;
                } else if (curve.maxChunk < 30) {
                    curve.maxChunk += 3;
                }
                if (curve.maxScale < 1.5f) curve.maxScale += 0.05f;
            } else if (curve.maxChunk > 6) {
                curve.maxChunk -= 1;
            }
        }
        // Screen y grows downwards, so lowPitch maps to the bottom edge and highPitch to the top.
        if (i == 7) curve.yStart = ofMap(voicePitches[7], lowPitch, highPitch, H, 0);
        // Taken off in every frame, so 0.8 is gone in about eight frames, not spread over the last
        // 10 s.
        if (T > dur0 - 10000 && curve.brightness > 0) curve.brightness -= 0.1f;
        curve.amplitude = voiceAmplitudes[i];
        curve.updateAndDraw();
    }

    // The title screen.
    headingFadeStep(T > 5000, 5, T > off + 7000, 2);
    if (T < off + 30000 && headingAlpha >= 0) {
        ofSetColor(225, 200, 130, static_cast<int>(headingAlpha));
        fontBoldItalic35.drawString(headingText[0], 0.2f * W, 0.35f * H);
        fontBold27.drawString(headingText[1], 0.2f * W, 0.35f * H + 140);
        fontBold30.drawString(headingText[2], 0.2f * W, 0.35f * H + 220);
    }

    if (T > off + 9000) {
        for (int k = 0; k < 7; ++k) {
            // A slot may fire for 80 s after its cue: with a lead-in of 5000, slot 0 from 65000 to
            // 145000. A slotState other than 0 blocks a new phrase.
            const bool fires = voiceAmplitudes[k] > thr && cueTimes[k] < T && T < cueTimes[k] + 80000;
            if (fires && slotState[k] == 0) {
                if (T <= off + 120000)
                    fireSlot(k, phraseAdvanceFirst(earlySlotCounter, mediumPhrases[T < 70000 ? groupA : groupB]));
                else
                    fireSlot(k, phraseAdvanceFirst(lateSlotCounter, shuffledShortCopies[1]));
                placeSlotByPosition(k, 23);
            }
            // Stepped outside the firing window too, so a phrase fired just before the window
            // closes is still carried on.
            slotEndMarginStep(k);
        }
        const bool leadFires = T < 180000 && voiceAmplitudes[7] > thr;
        if (leadFires && slotState[7] == 0) {
            if (T < off + 70000)
                fireSlot(7, phraseTakeFirst(leadSlotCounter, mediumPhrases[groupA]));
            else
                fireSlot(7, phraseTakeFirst(leadSlotCounter, shortPhrases[ofRandom(10) > 4 ? groupA : groupB]));
            placeLeadSlot();
        }
        slotEndMarginStep(7);
    }

    if (T > dur0 - 9000) {
        // Adds 2 every third frame, so full black takes about 6.4 s of the last 9 s at 60 frames
        // per second. The buffer keeps its content, so the layers add up and older traces darken
        // sooner.
        if (scoreFrameCounter % 3 == 0 && blackFadeAlpha < 255) blackFadeAlpha += 2;
        ofSetColor(0, 0, 0, static_cast<int>(blackFadeAlpha));
        ofDrawRectangle(0, 0, W, H);
    }
}
