/*
 * Drives a single AppHarness on a clock set by hand, so that score tests can repeat exact moments.
 * frame() advances the clock and runs one turn of the main loop, during which the listeners added
 * in SetUp measure allocations and, on request, copy the window's pixels. The other helpers set
 * voices, runs and section time on the application and then step frames. They share the globals
 * below, so SetUp must have run before a test touches the application.
 */
#include "scoreTestSupport.h"

#include <FreeImage.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "allocationCount.h"
#include "wordsFade.h"

namespace fs = std::filesystem;

namespace scoreTest {

AppHarness* harness = nullptr;
fs::path testHome;
WindowReader reader;
// Equals the time SetUp gives the manual clock, so the first frame advances by just its own step.
double clockMs = 1000;

namespace {

// A copy of the environment's options, for the free functions that have no access to the
// environment object.
ScoreHarnessOptions current;

// Adds up the main thread's allocations from the score window's update to
// the end of its draw.
struct AllocationWindow {
    bool enabled = false;
    long scoreAllocations = 0;
    long atBegin = 0;
    // The start mark is taken every frame, and enabled only decides whether end() adds the
    // difference. The per-thread counter leaves the audio thread's allocations out.
    void begin(ofEventArgs&) { atBegin = threadAllocations(); }
    void end(ofEventArgs&) {
        if (enabled) scoreAllocations += threadAllocations() - atBegin;
    }
};
AllocationWindow allocationWindow;

}  // namespace

ScoreHarnessEnvironment::ScoreHarnessEnvironment(ScoreHarnessOptions options) : options(std::move(options)) {}

void ScoreHarnessEnvironment::SetUp() {
    current = options;
    char pattern[] = "/tmp/velmoor-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    testHome = pattern;
    if (!options.userDirs.empty()) {
        // The desktop folder the first update reports.
        fs::create_directories(testHome / ".config");
        std::ofstream(testHome / ".config" / "user-dirs.dirs") << options.userDirs;
    }
    // HOME must point at the test folder before the harness builds the application.
    // XDG_CONFIG_HOME is cleared because it would take precedence over HOME/.config.
    setenv("HOME", testHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    // The clock is made manual before the harness exists, so construction already sees 1000 ms.
    ofSetTimeModeManual(true);
    ofSetElapsedTimeMillis(1000);
    harness = new AppHarness(options.dataFolder);
    auto& events = harness->scoreWindow->events();
    // The order values nest the listeners around the application's own: begin runs before
    // updateScore, the reader after drawScore, and end last. Allocations made by an armed read
    // therefore fall inside the count.
    ofAddListener(events.draw, &reader, &WindowReader::onDraw, OF_EVENT_ORDER_AFTER_APP + 1);
    ofAddListener(events.update, &allocationWindow, &AllocationWindow::begin, OF_EVENT_ORDER_AFTER_APP - 1);
    ofAddListener(events.draw, &allocationWindow, &AllocationWindow::end, OF_EVENT_ORDER_AFTER_APP + 2);
}

void ScoreHarnessEnvironment::TearDown() {
    std::error_code ignored;
    fs::remove_all(testHome, ignored);
}

RecordingApp& app() { return *harness->app; }

void WindowReader::onDraw(ofEventArgs&) {
    if (!armed) return;
    // One arming gives one capture, and later frames leave the pixels alone until it is armed
    // again.
    armed = false;
    width = ofGetWidth();
    height = ofGetHeight();
    ofReadPixelsRGBA(0, 0, width, height, pixels);
}

size_t WindowReader::litPixels() const {
    size_t lit = 0;
    // Alpha is left out, so opaque black (0, 0, 0, 255) is not lit while (0, 1, 0, 0) is.
    for (size_t i = 0; i < pixels.size(); i += 4) lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return lit;
}

size_t WindowReader::warmPixelsInHeadingBand() const {
    size_t warm = 0;
    // The band is the middle 40 percent of the height: rows 216 to 503 of 720.
    for (int y = static_cast<int>(0.3f * height); y < static_cast<int>(0.7f * height); ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Red must pass 100 and exceed blue: (180, 120, 60) counts, while a grey of (180, 180,
            // 180) does not.
            warm += p[0] > 100 && p[0] > p[2];
        }
    return warm;
}

void savePng(const std::string& name) {
    const fs::path folder = current.framesFolder;
    fs::create_directories(folder);
    std::vector<unsigned char> bgra = reader.pixels;
    // Opaque, as a screen shows it: the window's alpha is never displayed.
    for (size_t i = 0; i < bgra.size(); i += 4) {
        // FreeImage holds 32-bit pixels as BGRA on little-endian machines, so red and blue trade
        // places. This works on a copy, and the reader's pixels stay as captured.
        std::swap(bgra[i], bgra[i + 2]);
        bgra[i + 3] = 255;
    }
    // The final TRUE says that the first row in the buffer is the top of the picture.
    FIBITMAP* bitmap =
        FreeImage_ConvertFromRawBits(bgra.data(), reader.width, reader.height, reader.width * 4, 32,
                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (folder / name).c_str(), 0)) << name;
    FreeImage_Unload(bitmap);
}

long allocationsDuring(const std::function<void()>& run) {
    allocationWindow.scoreAllocations = 0;
    allocationWindow.enabled = true;
    run();
    allocationWindow.enabled = false;
    return allocationWindow.scoreAllocations;
}

long allocationsOfLoudFramesAt(float T, int count) {
    setSectionTime(T);
    // This uncounted pass absorbs one-off allocations, such as buffers growing to size. The
    // counted pass then repeats the same voice values.
    loudFrames(count);
    return allocationsDuring([count] { loudFrames(count); });
}

void frame(double stepMs) {
    // The fraction is kept in clockMs and only the value handed over is rounded: steps of 16.6
    // from 1000 give 1017, then 1033, with no drift.
    clockMs += stepMs;
    ofSetElapsedTimeMillis(static_cast<uint64_t>(std::llround(clockMs)));
    ofRunOneFrame();
}

void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void setVoices(float amplitude, float pitch) {
    for (int k = 0; k < 8; ++k) {
        app().voiceAmplitudes[k] = amplitude;
        app().voicePitches[k] = pitch;
    }
}

void silenceVoices() { setVoices(0, current.restPitch); }

void loudFrames(int count, int phase) {
    for (int i = phase; i < phase + count; ++i) {
        for (int k = 0; k < 8; ++k) {
            app().voiceAmplitudes[k] = 80;
            // Voice k swings 6 either side of 58 + 4k, so voice 7 moves between 80 and 92. A call
            // with phase 10 continues the sine where one with phase 0 and count 10 stopped.
            app().voicePitches[k] = 58 + 4 * k + 6 * std::sin(i / 20.0);
        }
        frame();
    }
}

// The values depend on section time alone, so the same moment gives the same voices. Amplitudes
// stay within 5 to 85 and pitches within 56 to 90, each voice at its own pace.
void wanderVoices() {
    const double t = app().sectionTime / 1000.0;
    for (int k = 0; k < 8; ++k) {
        app().voiceAmplitudes[k] = static_cast<float>(45 + 40 * std::sin(t / (3.0 + k) + k));
        app().voicePitches[k] = static_cast<float>(73 + 17 * std::sin(t / (5.0 + 0.7 * k) + 2 * k));
    }
}

// The space key is sent only during a run. The frame comes after the audio so that the application
// can act on it, and the spy lines are discarded last so that none leak into the next test.
void ensureIdle() {
    if (app().running == 1) app().keyPressed(' ');
    // The reset waits for the stop's fades: 400 ms of audio.
    if (app().resetRequested == 1) harness->playSilence(0.4);
    frame();
    silenceVoices();
    app().takeSpyLines();
}

void startRun(int key) {
    ensureIdle();
    // Both levels are set before the key, so the run's first frame already uses them.
    app().triggerLevel = runThreshold;
    app().scoreThreshold = runThreshold;
    app().keyPressed(key);
    frame();
}

void setSectionTime(float T) {
    const int section = app().currentSection;
    // Moves the section's start instead of the clock: with pieceClock at 5000 and T at 2000, the
    // start becomes 3000. T must differ from pieceClock, or the check below fails.
    app().sectionStart[section] = app().pieceClock - T;
    ASSERT_NE(app().sectionStart[section], 0) << "a stamp of 0 would be taken again";
}

void expectSlotFiresOnlyPastThreshold(int k, float T, const std::string& marker, bool firesPast) {
    wordsFade& slot = *app().wordSlots[k];
    // Puts the slot back to its unfired state, with the marker as its text so that any replacement
    // shows.
    app().slotState[k] = 0;
    app().slotEndTimes[k] = 0;
    slot.trigger = 0;
    slot.startMs = 0;
    slot.alpha = 0;
    slot.text = marker;
    auto voiceFrame = [&](float amplitude) {
        // Set again for each try, because the previous frame moved the clock on.
        setSectionTime(T);
        app().voiceAmplitudes[k] = amplitude;
        frame();
        app().voiceAmplitudes[k] = 0;
    };
    voiceFrame(runThreshold);
    EXPECT_EQ(slot.text, marker) << "at the threshold";
    EXPECT_EQ(app().slotState[k], 0) << "at the threshold";
    // The comparison is strict: a voice exactly at the threshold must leave the slot alone, and
    // one above it may fire.
    voiceFrame(runThreshold + 1);
    if (firesPast) {
        EXPECT_EQ(slot.trigger, 1);
        return;
    }
    EXPECT_EQ(slot.text, marker);
    EXPECT_EQ(app().slotState[k], 0);
}

int countLine(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool contains(const std::vector<std::string>& table, const std::string& text) {
    return std::find(table.begin(), table.end(), text) != table.end();
}

}  // namespace scoreTest
