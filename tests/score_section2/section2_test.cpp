// The closing section driven frame by frame on a test clock, with the real
// engine and the spy patch: its start, the curves' brightness, chunks and
// switch-offs, the trails, the opening and closing lines, the word slots,
// the fade to black, and a run of the whole section at four times the speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "fragCloud.h"
#include "scoreTestSupport.h"
#include "singleBez.h"
#include "wordsFade.h"

namespace scoreTest {
// Runs here start from the section's digit key, and voices sound at pitch 70,
// unless a test says otherwise.
void startRun(int key = '3');
void setVoices(float amplitude, float pitch = 70);
}  // namespace scoreTest

namespace {

using namespace scoreTest;

constexpr float W = 1280, H = 720;
constexpr int groupD = 3, groupE = 4;

// What the score update left, before the draw of the same frame runs.
struct UpdateSnapshot {
    bool armed = false;
    std::array<float, 8> minFrames{};
    int jumpFlag = -1;
    void onUpdate(ofEventArgs&) {
        if (!armed) return;
        armed = false;
        for (int k = 0; k < 8; ++k) minFrames[k] = app().curves[k]->minFrames;
        jumpFlag = app().jumpFlag;
    }
};
UpdateSnapshot snapshot;

class Section2Environment : public ScoreHarnessEnvironment {
public:
    using ScoreHarnessEnvironment::ScoreHarnessEnvironment;
    void SetUp() override {
        ScoreHarnessEnvironment::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        ofAddListener(harness->scoreWindow->events().update, &snapshot, &UpdateSnapshot::onUpdate,
                      OF_EVENT_ORDER_AFTER_APP + 1);
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new Section2Environment({SCORE_TEST_DATA, SCORE_FRAMES_DIR, 70}));

// A frame whose update sees a frame count that is a multiple of 60 and 300,
// and whose draw sees one that is neither.
void updateStepFrame() {
    app().scoreFrameCounter = 6000;
    frame();
}
// A frame whose draw sees a multiple of 300 and whose update does not.
void drawStepFrame() {
    app().scoreFrameCounter = 5999;
    frame();
}

bool samePhrases(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

std::vector<std::string> curveSwitchLines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind("CURVESONOFF", 0) == 0) found.push_back(line);
    return found;
}

// First, while the program is fresh: a run from the section's digit key right
// after start-up, at twelve times the speed (the frame-counted fades so run
// long), through the fade to black and past the section's nominal end; a few
// frames are kept as pictures.
TEST(Section2, AnAcceleratedRunFromItsDigitKeyRightAfterStartUp) {
    ASSERT_EQ(app().curveOn, std::vector<int>(7, 0)) << "as the set-up leaves them";
    startRun('3');
    ASSERT_EQ(app().currentSection, 2);
    EXPECT_EQ(app().jumpFlag, 0);
    for (const auto& curve : app().curves) EXPECT_EQ(curve->minFrames, 1) << "the digit start's setting";

    std::vector<std::string> lines = app().takeSpyLines();
    const float keepAt[] = {20000, 40000, 100000, 150000, 186000, 231000, 266000};
    size_t kept = 0;
    size_t litAt[std::size(keepAt)] = {};
    int shownSlots = 0, oddSlotsShownEarly = 0;
    int frameCount = 0;
    while (app().sectionTime < 267000) {
        wanderVoices();
        reader.armed = kept < std::size(keepAt) && app().sectionTime >= keepAt[kept];
        const bool keep = reader.armed;
        frame(1000.0 / 5);
        if (keep) {
            litAt[kept] = reader.litPixels();
            savePng("section2-" + std::to_string(static_cast<int>(keepAt[kept] / 1000)) + "s.png");
            ++kept;
        }
        for (int k = 0; k < 8; ++k) {
            const bool shown = app().wordSlots[k]->alpha > 0;
            shownSlots += shown;
            if (k < 7 && k % 2 == 1 && app().sectionTime < 80000) oddSlotsShownEarly += shown;
        }
        const std::vector<std::string> more = app().takeSpyLines();
        lines.insert(lines.end(), more.begin(), more.end());
        ASSERT_LT(++frameCount, 5000) << "the section clock did not advance";
    }
    EXPECT_EQ(kept, std::size(keepAt));
    EXPECT_EQ(app().currentSection, 2) << "the section never ends";
    EXPECT_EQ(curveSwitchLines(lines), std::vector<std::string>{}) << "every curve was already off";
    EXPECT_GT(shownSlots, 0);
    EXPECT_EQ(oddSlotsShownEarly, 0);
    for (size_t i = 0; i < 4; ++i) EXPECT_GT(litAt[i], 500u) << "curves and words at " << keepAt[i];
    EXPECT_GT(litAt[4], 500u) << "the closing lines";
    EXPECT_EQ(litAt[6], 0u) << "black after the fade";
    EXPECT_EQ(app().blackFadeAlpha, 255);
}

TEST(Section2, TheStartSetsCurvesSlotsCloudHeadingsAndCues) {
    ensureIdle();
    app().gridCounters.fill(5);
    app().blackFadeAlpha = 100;
    app().triggerLevel = 41;
    app().keyPressed('3');
    app().scoreThreshold = 41;
    frame();
    ASSERT_EQ(app().currentSection, 2);

    const std::vector<float> cues = {190000, 150000, 134000, 110000, 97000, 65000, 50000};
    EXPECT_EQ(app().cueTimes, cues);
    const int groups[8] = {groupD, groupD, groupE, groupD, groupD, groupE, groupE, groupE};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const singleBez& curve = *app().curves[k];
        EXPECT_EQ(curve.threshold, 41);
        EXPECT_EQ(curve.maxScale, 1.5f);
        EXPECT_EQ(curve.brightness, 0);
        EXPECT_TRUE(samePhrases(curve.phrases, app().longPhrases[groups[k]]));
    }
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const wordsFade& slot = *app().wordSlots[k];
        const bool lead = k == 7;
        EXPECT_EQ(slot.colour, lead ? app().leadSlotColour : (std::vector<float>{210, 200, 110}));
        EXPECT_EQ(slot.fadeInMs, lead ? 1000 : 800);
        EXPECT_EQ(slot.holdMs, lead ? 5500 : 4500);
        EXPECT_EQ(slot.fadeOutMs, 1000);
        EXPECT_EQ(slot.mode, -4);
        EXPECT_EQ(slot.alphaMax, 255);
        EXPECT_EQ(slot.trigger, 0);
        EXPECT_EQ(slot.alpha, 0);
        EXPECT_EQ(app().slotState[k], 0);
    }
    EXPECT_EQ(app().leadSlotColour, (std::vector<float>{240, 130, 20}));
    EXPECT_EQ(app().clouds[0]->phrases, app().longPhrases[groupE]) << "in table order";
    EXPECT_EQ(app().headingText[0], "and out onto the open top");
    EXPECT_EQ(app().headingText[1], "nothing but sky");
    EXPECT_EQ(app().headingAlpha, 1) << "zeroed, then the first frame of the fade-in";
    EXPECT_EQ(app().openingHeadingsDone, 0);
    EXPECT_EQ(app().gridCounters, (std::array<float, 6>{}));
    EXPECT_EQ(app().blackFadeAlpha, 0);
    EXPECT_EQ(app().trailAlpha, 1);
    EXPECT_EQ(app().sectionTime, 0);
}

// A start from another section's digit sets jumpFlag too, and the change from
// section 1 asks for section 2 as well: neither may pass for a start here.
TEST(Section2, OnlyItsOwnDigitStartTakesTheDigitStartSetting) {
    const struct {
        int key;
        bool digitBranch;
    } cases[] = {{'1', false}, {' ', false}, {'3', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        ensureIdle();
        for (auto& curve : app().curves) curve->minFrames = 3;
        if (c.key == '3') {
            app().keyPressed('3');
        } else {
            startRun(c.key);
            // Section 1 as an earlier run left it: its start, which would
            // clear the flag, does not run.
            app().sectionInitDone[1] = true;
            setSectionTime(205000);
            frames(2);
            ASSERT_EQ(app().currentSection, 1);
            app().sectionInitDone[2] = false;
            for (auto& curve : app().curves) curve->minFrames = 3;
            ASSERT_EQ(app().jumpFlag, c.key == '1' ? 1 : 0);
            setSectionTime(180000);
            frame();
        }
        snapshot.armed = true;
        frame();
        ASSERT_EQ(app().currentSection, 2);
        ASSERT_FALSE(snapshot.armed);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(snapshot.minFrames[k], c.digitBranch ? 1 : 3) << k;
        if (c.key == '1') EXPECT_EQ(snapshot.jumpFlag, 1) << "left for the reset to clear";
        if (c.key == '3') EXPECT_EQ(snapshot.jumpFlag, 0);
    }
}

// A later run that reaches the section through section 1 finds it started
// already: only its clock starts again, and it works on what was left.
TEST(Section2, EnteredWithoutItsStartItKeepsWhatTheSectionsBeforeLeft) {
    startRun('2');
    ASSERT_EQ(app().currentSection, 1);
    app().sectionInitDone[2] = true;
    setSectionTime(180000);
    frame();
    ASSERT_EQ(app().currentSection, 1);
    // What section 1's last frame left.
    const std::vector<float> cues = {1000, 2000, 3000, 4000, 5000, 6000, 7000};
    app().cueTimes = cues;
    app().headingText[0] = "left by section 1";
    app().headingAlpha = app().headingRamp = 40;
    for (auto& curve : app().curves) curve->brightness = 0.3f;
    for (int& on : app().curveOn) on = 1;
    frame();
    ASSERT_EQ(app().currentSection, 2);
    app().takeSpyLines();
    EXPECT_EQ(app().sectionTime, 0);
    EXPECT_EQ(app().cueTimes, cues);
    EXPECT_EQ(app().headingText[0], "left by section 1");
    EXPECT_EQ(app().headingAlpha, 41) << "the fade goes on from where it was";
    for (const auto& curve : app().curves) EXPECT_EQ(curve->brightness, 0.3f);
    // The switch-offs follow the cues it found.
    setSectionTime(3500);
    frame();
    const std::vector<std::string> off = {"CURVESONOFF c0 0", "CURVESONOFF c1 0", "CURVESONOFF c2 0"};
    EXPECT_EQ(curveSwitchLines(app().takeSpyLines()), off);
}

TEST(Section2, EachCurveIsSwitchedOffOnceInTheFirstDrawPastItsCue) {
    startRun();
    for (int& on : app().curveOn) on = 1;
    app().takeSpyLines();
    // In the order of the cues: curve 6 first, curve 0 last.
    for (int i = 6; i >= 0; --i) {
        SCOPED_TRACE(i);
        const std::string off = "CURVESONOFF c" + std::to_string(i) + " 0";
        setSectionTime(app().cueTimes[i]);
        frame();
        EXPECT_EQ(curveSwitchLines(app().takeSpyLines()), std::vector<std::string>{})
            << "at the cue is not past it";
        EXPECT_EQ(app().curveOn[i], 1);
        frame();
        EXPECT_EQ(curveSwitchLines(app().takeSpyLines()), std::vector<std::string>{off});
        EXPECT_EQ(app().curveOn[i], 0);
        // Only the patch is told: a curve still drawn goes on being drawn.
        const int drawnBefore = app().curves[i]->frameCount;
        frames(3);
        EXPECT_EQ(curveSwitchLines(app().takeSpyLines()), std::vector<std::string>{});
        if (app().sectionTime < 180000) EXPECT_EQ(app().curves[i]->frameCount, drawnBefore + 3);
    }
}

TEST(Section2, BrightnessAndTrailsStepWithTheFrameCountInTheirWindows) {
    startRun();
    // Up to 800 ms nothing moves, even on a stepping frame.
    setSectionTime(800);
    updateStepFrame();
    for (const auto& curve : app().curves) EXPECT_EQ(curve->brightness, 0);

    // 800 < T <= 80000: curves 0 to 6, once every 60 frames, up to just above 0.5.
    setSectionTime(1000);
    for (int step = 1; step <= 12; ++step) {
        updateStepFrame();
        if (step == 10) EXPECT_EQ(app().curves[0]->brightness, 0.50000006f);
        frame();  // no step in between
    }
    for (int k = 0; k < 7; ++k) EXPECT_EQ(app().curves[k]->brightness, 0.50000006f) << k;
    EXPECT_EQ(app().curves[7]->brightness, 0) << "curve 7 waits for 80 s";

    // 80000 < T <= 120000: all eight, every frame, up to just above 0.7.
    setSectionTime(80001);
    frames(4);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(app().curves[k]->brightness, 0.7000001f) << k;
    frames(10);
    EXPECT_EQ(app().curves[7]->brightness, 0.7000001f);
    frames(3);
    EXPECT_EQ(app().curves[0]->brightness, 0.7000001f);
    EXPECT_EQ(app().curves[7]->brightness, 0.7000001f);

    // T > 120000: curves 0 to 6 dim every 60 frames and stop at 0.46.
    setSectionTime(120001);
    const float dims[] = {0.62f, 0.54f, 0.46f, 0.46f};
    for (float expected : dims) {
        updateStepFrame();
        EXPECT_NEAR(app().curves[3]->brightness, expected, 1e-6);
    }
    EXPECT_EQ(app().curves[7]->brightness, 0.7000001f);

    // Trails: 1 before 24 s, then towards 8 every 300 frames, from 45 s towards 12 every 60.
    const struct {
        float T;
        int counter;  // the frame count the update sees
        float before, after;
    } trails[] = {
        {23999, 6000, 5, 1}, {24000, 6000, 3, 4}, {24000, 6060, 3, 3}, {44000, 6000, 8, 8},
        {45000, 6060, 8, 9}, {45000, 6061, 8, 8}, {60000, 6000, 12, 12},
    };
    for (const auto& c : trails) {
        SCOPED_TRACE(testing::Message() << c.T << " at frame " << c.counter);
        app().trailAlpha = c.before;
        setSectionTime(c.T);
        app().scoreFrameCounter = c.counter;
        frame();
        EXPECT_EQ(app().trailAlpha, c.after);
    }
}

TEST(Section2, ChunksScaleMinFramesAndCurve7sHeightFollowTheClock) {
    startRun();
    singleBez& c0 = *app().curves[0];
    singleBez& c1 = *app().curves[1];
    singleBez& c7 = *app().curves[7];
    // Growth before 30 s, every 300 frames: curves 0 to 6 by 2 up to 25, curve 7 by 3 up to 30.
    c0.maxChunk = 21;
    c7.maxChunk = 26;
    setSectionTime(10000);
    for (int i = 0; i < 3; ++i) drawStepFrame();
    EXPECT_EQ(c0.maxChunk, 25);
    EXPECT_EQ(c7.maxChunk, 32);
    frame();
    EXPECT_EQ(c0.maxChunk, 25) << "only every 300 frames";

    // From 62000 + 2000·k: shrinking, and the scale from 1.5 to 0.95 in 11 steps.
    c0.maxChunk = c1.maxChunk = 9;
    c7.maxChunk = 10;
    setSectionTime(63000);
    drawStepFrame();
    EXPECT_EQ(c0.maxChunk, 7);
    EXPECT_EQ(c1.maxChunk, 9) << "curve 1 waits for 64 s";
    EXPECT_EQ(c1.maxScale, 1.5f);
    setSectionTime(100000);
    for (int i = 0; i < 11; ++i) drawStepFrame();
    EXPECT_NEAR(c0.maxScale, 0.95f, 1e-6);
    EXPECT_EQ(c0.maxChunk, 5);
    EXPECT_EQ(c7.maxChunk, 8);
    drawStepFrame();
    EXPECT_NEAR(c0.maxScale, 0.95f, 1e-6);

    // minFrames: down to 1 before 80 s, up to 4 from then on, every frame.
    for (auto& curve : app().curves) curve->minFrames = 3;
    setSectionTime(70000);
    frames(3);
    EXPECT_EQ(c0.minFrames, 1);
    setSectionTime(80000);
    frames(5);
    EXPECT_EQ(c0.minFrames, 4);
    EXPECT_EQ(c7.minFrames, 4);

    // Curve 7's paths end at voice 7's height until 120 s, then at the top.
    const struct {
        float T, pitch, yStart;
    } heights[] = {{100000, 55, H}, {100000, 91, 0}, {100000, 73, H / 2}, {100000, 40, H}, {120000, 73, 0}};
    for (const auto& h : heights) {
        SCOPED_TRACE(testing::Message() << h.T << " " << h.pitch);
        setSectionTime(h.T);
        app().voicePitches[7] = h.pitch;
        frame();
        EXPECT_NEAR(c7.yStart, h.yStart, 1e-3);
    }

    // Curves 0 to 6 are drawn until 180 s, curve 7 until 230 s.
    const struct {
        float T;
        int k;
        bool drawn;
    } drawing[] = {
        {179900, 0, true}, {180000, 0, false}, {180000, 7, true}, {229900, 7, true}, {230000, 7, false},
    };
    for (const auto& d : drawing) {
        SCOPED_TRACE(testing::Message() << d.T << " curve " << d.k);
        setSectionTime(d.T);
        const int before = app().curves[d.k]->frameCount;
        frame();
        EXPECT_EQ(app().curves[d.k]->frameCount, before + (d.drawn ? 1 : 0));
    }
}

TEST(Section2, TheOpeningAndClosingLinesFadeFrameByFrame) {
    startRun();
    // Opening: up by 1 per frame to 255, held, then 4 per frame once T passes 15 s.
    frames(254);
    EXPECT_EQ(app().headingAlpha, 255);
    EXPECT_EQ(app().headingRamp, 255);
    setSectionTime(14000);
    frames(5);
    EXPECT_EQ(app().headingAlpha, 255);
    setSectionTime(15001);
    frames(64);
    EXPECT_EQ(app().headingAlpha, -1);
    EXPECT_EQ(app().openingHeadingsDone, 0);
    frame();
    EXPECT_EQ(app().headingAlpha, -1);
    EXPECT_EQ(app().openingHeadingsDone, 1);

    // Not drawn from 30 s, whatever the alpha: with the curves dark and every
    // frame wiped, the score stays black.
    for (auto& curve : app().curves) curve->brightness = 0;
    app().headingAlpha = 255;
    setSectionTime(30000);
    frame();
    app().trailAlpha = 255;
    reader.armed = true;
    frame();
    EXPECT_EQ(app().trailAlpha, 255) << "the trails step only every 60 frames";
    EXPECT_EQ(reader.litPixels(), 0u);
    app().headingAlpha = -1;

    // Closing: afresh from 0 past 180 s, up to 255, then down 2 per frame past 189 s.
    setSectionTime(180001);
    frame();
    EXPECT_EQ(app().headingText[0], "the harbour");
    EXPECT_EQ(app().headingText[1], "and I sit on the wall until it is dark");
    EXPECT_EQ(app().headingAlpha, 1);
    EXPECT_EQ(app().openingHeadingsDone, 0);
    // The rest of the fade-in, as the opening one went.
    app().headingRamp = app().headingAlpha = 250;
    reader.armed = true;
    frames(5);
    EXPECT_EQ(app().headingAlpha, 255);
    frame();
    EXPECT_GT(reader.litPixels(), 0u) << "the closing lines are drawn";
    setSectionTime(189001);
    frames(128);
    EXPECT_EQ(app().headingAlpha, -1);
    frames(3);
    EXPECT_EQ(app().headingAlpha, -1);
    EXPECT_EQ(app().headingRamp, 255) << "no second fade-in";
}

TEST(Section2, TheFadeToBlackReaches255In170FramesAndStays) {
    startRun();
    setVoices(85);
    setSectionTime(230000);
    frame();
    EXPECT_EQ(app().blackFadeAlpha, 0) << "not before T passes 230000";
    frames(168);
    EXPECT_LT(app().blackFadeAlpha, 255);
    frames(2);
    EXPECT_EQ(app().blackFadeAlpha, 255);
    reader.armed = true;
    frames(10);
    EXPECT_EQ(app().blackFadeAlpha, 255);
    EXPECT_EQ(reader.litPixels(), 0u);
}

TEST(Section2, WordSlotsTakeGroupEPhrasesAndOnlyEvenSlotsFireBefore80s) {
    // The wall clock as late as at a real arrival here, so that any start
    // time left from earlier in the run lies in the past.
    clockMs += 400000;
    startRun();
    const auto& medium = app().mediumPhrases[groupE];
    const auto& shortE = app().shortPhrases[groupE];
    // The counters advance before they read: the first phrases are entry 1.
    setSectionTime(30000);
    app().voiceAmplitudes[0] = 80;
    app().voiceAmplitudes[7] = 80;
    frame();
    EXPECT_EQ(app().wordSlots[0]->text, medium[1]);
    EXPECT_EQ(app().wordSlots[7]->text, shortE[1]);
    EXPECT_EQ(app().earlySlotCounter, 1);
    EXPECT_EQ(app().leadSlotCounter, 1);
    // Their first phrases in the section show: no stale start time holds them back.
    EXPECT_GT(app().wordSlots[0]->alpha, 0);
    EXPECT_GT(app().wordSlots[7]->alpha, 0);
    setVoices(0);

    struct Case {
        int slot;
        float T;
        bool fires;
        const std::vector<std::string>* from;
    } cases[] = {
        {0, 22000, false, nullptr}, {0, 22001, true, &medium},   {2, 60000, true, &medium},
        {4, 60001, true, &shortE},  {6, 79999, true, &shortE},   {1, 79999, false, nullptr},
        {3, 40000, false, nullptr}, {5, 70000, false, nullptr}, {1, 80000, true, &shortE},
        {5, 150000, true, &shortE}, {7, 22001, true, &shortE},   {7, 200000, true, &shortE},
    };
    const std::string marker = "-";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.T);
        wordsFade& slot = *app().wordSlots[c.slot];
        // At the threshold nothing fires.
        expectSlotFiresOnlyPastThreshold(c.slot, c.T, marker, c.fires);
        if (!c.fires) continue;
        EXPECT_EQ(app().slotState[c.slot], 2);
        EXPECT_EQ(app().slotEndTimes[c.slot], c.T + slot.fadeInMs + slot.holdMs);
        EXPECT_TRUE(contains(*c.from, slot.text)) << slot.text;
        // Shown from its first trigger in the section, until 175 s.
        if (c.T < 175000) EXPECT_GT(slot.alpha, 0);
        else EXPECT_EQ(slot.alpha, 0);
    }
}

TEST(Section2, SlotsArePlacedByTheirPositionsAndTheLeadSlotByItsOwn) {
    startRun();
    const struct {
        int slot;
        float x;
        float wrap;
    } places[] = {{0, 0.7f * W, (W - 0.7f * W) / W}, {2, 50, 0.35f}, {4, 0.6f * W, 0.35f}};
    setSectionTime(30000);
    for (const auto& p : places) {
        SCOPED_TRACE(p.slot);
        app().slotPositions[p.slot] = ofVec2f(p.x, 300);
        app().voiceAmplitudes[p.slot] = 80;
        frame();
        app().voiceAmplitudes[p.slot] = 0;
        const wordsFade& slot = *app().wordSlots[p.slot];
        EXPECT_EQ(slot.x, p.x);
        EXPECT_EQ(slot.y, 300);
        EXPECT_FLOAT_EQ(slot.wrapFraction, p.wrap);
        EXPECT_GE(slot.size, 24);
        EXPECT_LT(slot.size, 29);
    }
    app().voiceAmplitudes[7] = 80;
    frame();
    const wordsFade& lead = *app().wordSlots[7];
    EXPECT_EQ(lead.x, 0.25f * W);
    EXPECT_EQ(lead.y, 0.45f * H);
    EXPECT_EQ(lead.wrapFraction, 0.55f);
    EXPECT_EQ(lead.size, 38);

    // Busy until its fade-out is over, whatever the voice; then a loud voice
    // fires it again in the next frame.
    const float end = app().slotEndTimes[7];
    setSectionTime(end + lead.fadeOutMs);
    frame();
    EXPECT_EQ(app().slotState[7], 2);
    app().voiceAmplitudes[7] = 0;
    setSectionTime(end + lead.fadeOutMs + 1);
    frame();
    EXPECT_EQ(app().slotState[7], 0);
    EXPECT_EQ(app().slotEndTimes[7], 0);
    app().voiceAmplitudes[7] = 80;
    frame();
    EXPECT_EQ(app().slotState[7], 2);
}

TEST(Section2, WithTheThresholdNeverPassedNoSlotShowsAndTheCountersStay) {
    startRun();
    setVoices(30);
    setSectionTime(85000);
    frames(60);
    EXPECT_EQ(app().earlySlotCounter, 0);
    EXPECT_EQ(app().lateSlotCounter, 0);
    EXPECT_EQ(app().leadSlotCounter, 0);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(app().slotState[k], 0) << k;
        EXPECT_EQ(app().wordSlots[k]->alpha, 0) << k;
    }
}

TEST(Section2, SteadyFramesDoNotAllocate) {
    startRun();
    // A switch-off is an event, not a steady frame: the spy patch prints it,
    // and the test's own recording of that line allocates. The windows below
    // cross the cue at 110 s, so every switch starts off.
    app().curveOn.assign(7, 0);
    // Curves and slots; then the closing lines, with curve 7 alone.
    for (float T : {100000.0f, 185000.0f}) {
        SCOPED_TRACE(T);
        setSectionTime(T);
        int i = 0;  // the pitches sway on from where the last frames left them
        auto loud = [&](int count) {
            loudFrames(count, i);
            i += count;
        };
        // Past every slot's fade-out, so that all of them take their next phrase.
        auto nextPhrases = [&] { setSectionTime(app().sectionTime + 7600); };
        loud(60);
        nextPhrases();
        loud(60);
        const std::string leadBefore = app().wordSlots[7]->text;
        EXPECT_EQ(allocationsDuring([&] {
                      nextPhrases();
                      loud(60);
                      nextPhrases();
                      loud(60);
                  }),
                  0);
        EXPECT_NE(app().wordSlots[7]->text, leadBefore) << "new phrases were handed out while counting";
    }
}

}  // namespace
