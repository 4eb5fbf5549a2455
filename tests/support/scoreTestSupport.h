// What the score tests share: the program built by AppHarness on a test home,
// a manual clock that runs frames at a steady rate, the score window's pixels
// read back after its draw, and a count of what the score's handlers allocate.
// One environment per test process, like the harness it holds. A test file
// may give startRun or setVoices a default of its own by declaring them again
// in this namespace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "appHarness.h"

namespace scoreTest {

struct ScoreHarnessOptions {
    std::string dataFolder;    // laid out as the program's data folder
    std::string framesFolder;  // where savePng keeps its pictures
    float restPitch = 70;      // the voices' pitch while the score is idle
    std::string userDirs;      // the test home's .config/user-dirs.dirs; empty: no file
};

// Makes a home of its own, sets the clock to manual at 1 s and builds the
// program; removes the home at the end.
class ScoreHarnessEnvironment : public ::testing::Environment {
public:
    explicit ScoreHarnessEnvironment(ScoreHarnessOptions options);
    void SetUp() override;
    void TearDown() override;

private:
    ScoreHarnessOptions options;
};

extern AppHarness* harness;
extern std::filesystem::path testHome;
RecordingApp& app();

// The score window's back buffer, read right after the score has drawn
// in a frame run while armed.
struct WindowReader {
    bool armed = false;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    void onDraw(ofEventArgs&);
    size_t litPixels() const;
    // Pixels of the headings' warm colour between 30 % and 70 % of the height.
    size_t warmPixelsInHeadingBand() const;
};
extern WindowReader reader;

// Keeps the last read frame as <framesFolder>/<name>.
void savePng(const std::string& name);

// Allocations made while the score window's handlers run, from its update to
// the end of its draw, in the frames that `run` drives (main thread only; the
// audio thread is idle without a server).
long allocationsDuring(const std::function<void()>& run);
// Those of `count` loud frames at section time T, after as many to warm up.
long allocationsOfLoudFramesAt(float T, int count);

// The test clock: whole milliseconds of a steady frame rate.
extern double clockMs;
void frame(double stepMs = 1000.0 / 60);
void frames(int count);

void setVoices(float amplitude, float pitch);
// Every voice silent at the rest pitch.
void silenceVoices();
// Frames with every voice loud and the pitches swaying, so that slots fire;
// the sway starts at its frame `phase`.
void loudFrames(int count, int phase = 0);
// Voices that swell and fade and pitches that wander with the section time.
void wanderVoices();

// Ends any run and carries out the reset, as the performer's stop would.
void ensureIdle();
// A live run from a key, through its first frame, with the voices' threshold
// at runThreshold.
constexpr float runThreshold = 30;
void startRun(int key);
// Frames until a stop's reset has run: it waits for the stop's fades, 0.4 s
// of the program's clock (which these frames step).
void framesUntilReset();
// The next update latches this section time exactly.
void setSectionTime(float T);

// Word slot k cleared of its firing state to show `marker`, then voice k at
// the threshold and just past it at section time T: the slot keeps `marker`
// at the threshold, and past it fires (its trigger set) only if `firesPast`.
// The voice is silent after.
void expectSlotFiresOnlyPastThreshold(int k, float T, const std::string& marker, bool firesPast);

int countLine(const std::vector<std::string>& lines, const std::string& line);
bool contains(const std::vector<std::string>& table, const std::string& text);

}  // namespace scoreTest
