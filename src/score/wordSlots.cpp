// Word slots and headings as the three sections share them: phrase counters,
// the two slot cycles, the slots' places and the heading fade.
#include "ofApp.h"
#include "wordsFade.h"

namespace {

// What a slot reads when its table is empty, which no table of the score is.
const std::string noPhrase;

}  // namespace

const std::string& ofApp::phraseAdvanceFirst(int& counter, const std::vector<std::string>& table) {
    if (table.empty()) return noPhrase;
    counter += 1;
    if (counter > static_cast<int>(table.size()) - 1) counter = 0;
    return table[counter];
}

const std::string& ofApp::phraseAdvanceFirst(float& counter, const std::vector<std::string>& table) {
    if (table.empty()) return noPhrase;
    counter += 1;
    if (counter > static_cast<float>(table.size()) - 1) counter = 0;
    return table[static_cast<std::size_t>(counter)];
}

const std::string& ofApp::phraseTakeFirst(float& counter, const std::vector<std::string>& table) {
    if (table.empty()) return noPhrase;
    // A negative counter is no index either.
    if (counter > static_cast<float>(table.size()) - 1 || counter < 0) counter = 0;
    const std::string& phrase = table[static_cast<std::size_t>(counter)];
    counter += 1;
    return phrase;
}

void ofApp::placeSlotByPosition(int k, float baseSize) {
    wordsFade& slot = *wordSlots[k];
    const float W = scoreWidth;
    slot.x = slotPositions[k].x;
    slot.y = slotPositions[k].y;
    // Far right, a phrase wraps within what is left of the width.
    slot.wrapFraction = slot.x > 0.6f * W ? (W - slot.x) / W : 0.35f;
    slot.size = ofRandom(5) + baseSize;
}

void ofApp::placeLeadSlot() {
    wordsFade& slot = *wordSlots[7];
    slot.x = 0.25f * scoreWidth;
    slot.y = 0.45f * scoreHeight;
    slot.wrapFraction = 0.55f;
    slot.size = 38;
}

void ofApp::fireSlot(int k, const std::string& phrase) {
    wordSlots[k]->text = phrase;
    slotState[k] = 1;
}

void ofApp::slotEndMarginStep(int k) {
    if (slotState[k] != 1) return;
    wordsFade& slot = *wordSlots[k];
    const float T = sectionTime;
    if (slotEndTimes[k] == 0) {
        slotEndTimes[k] = T + slot.fadeInMs + slot.holdMs + slot.fadeOutMs + 800;
        if (k != 7) slotEndTimes[k] += ofRandom(1000, 5000);
        slot.trigger = 1;
    }
    slot.update();
    slot.draw();
    if (slotEndTimes[k] > 0 && T > slotEndTimes[k]) {
        slotEndTimes[k] = 0;
        slot.startMs = 0;
        slotState[k] = 0;
    }
}

void ofApp::slotFadingStep(int k, bool draw) {
    wordsFade& slot = *wordSlots[k];
    const float T = sectionTime;
    if (slotState[k] == 1) {
        slot.trigger = 1;
        slotState[k] = 2;
        slotEndTimes[k] = T + slot.fadeInMs + slot.holdMs;
    }
    if (slotState[k] == 2) {
        slot.update();
        if (draw) slot.draw();
        if (T > slotEndTimes[k] + slot.fadeOutMs && slotEndTimes[k] > 0 && slotState[k] != 0) {
            slotState[k] = 0;
            slotEndTimes[k] = 0;
        }
    }
}

void ofApp::headingFadeStep(bool fadeInBegun, float step, bool fadeOutDue, float fallStep) {
    if (headingRamp < 255 && fadeInBegun) {
        if (headingAlpha < 255) headingAlpha += step;
        headingRamp += step;
    } else if (fadeOutDue && headingAlpha > 0) {
        headingAlpha -= fallStep;
    }
}
