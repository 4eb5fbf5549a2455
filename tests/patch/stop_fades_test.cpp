// The output's envelope across a stop, in the real engine with the live
// patch: the live sound fades to 0 in about 30 ms and stays there through
// the reset's close and reopen until a start; a sounding timed sound fades
// out over about 0.3 s instead; and what opens and closes the output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "livePatchEnvironment.h"
#include "patchHarness.h"

using namespace patchtest;

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new LivePatchEnvironment);

// The live instrument: a steady tone on the first input.
const Signal liveTone = [](int c, long n) { return c == 0 ? sine(440, 0.3, n) : 0.0f; };

constexpr double seconds(long frames) { return double(frames) / sampleRate; }
constexpr long framesIn(double s) { return long(std::lround(s * sampleRate)); }

// The RMS of both channels of interleaved stereo over [from, from + length) seconds.
double level(const std::vector<float>& v, double from, double length) {
    const long first = framesIn(from), count = framesIn(length);
    double sum = 0;
    for (long i = first; i < first + count; ++i)
        for (int c = 0; c < 2; ++c) sum += double(v[size_t(i) * 2 + c]) * v[size_t(i) * 2 + c];
    return std::sqrt(sum / double(2 * count));
}

// The loudest sample of interleaved stereo over [from, to) seconds.
double peak(const std::vector<float>& v, double from, double to) {
    double loudest = 0;
    for (long i = framesIn(from) * 2; i < framesIn(to) * 2; ++i) loudest = std::max(loudest, double(std::fabs(v[size_t(i)])));
    return loudest;
}

class StopFades : public ::testing::Test {
protected:
    void SetUp() override {
        reopen();
        ASSERT_TRUE(patch.isValid());
        stream.run(0.3, silence);
        recorder->reset();
        stream.keep = true;
        stream.kept.clear();
    }
    // Seconds into what the stream kept.
    double now() const { return seconds(long(stream.kept.size() / 2)); }
    Stream stream;
};

TEST_F(StopFades, TheLiveSoundFadesToSilenceInAbout30msAndStaysSilentThroughTheResetUntilAStart) {
    send("TO_PD", "start", 1);
    stream.run(1.0, liveTone);
    const double stop = now();
    send("TO_PD", "stop", 1);
    stream.run(0.4, liveTone);  // the reset waits for the stop's fades
    reopen();
    stream.run(1.0, liveTone);
    const double start = now();
    send("TO_PD", "start", 1);
    stream.run(0.5, liveTone);

    const double steady = level(stream.kept, stop - 0.2, 0.2);
    ASSERT_GT(steady, 0.02) << "the live tone does not reach the output in a run";
    // A fade, not a cut: a third of the way through it is still well up.
    EXPECT_GT(level(stream.kept, stop + 0.008, 0.004), 0.4 * steady);
    EXPECT_LT(level(stream.kept, stop + 0.020, 0.004), 0.6 * steady);
    // Silent from the end of the fade, across the close and reopen, to the start.
    EXPECT_LT(peak(stream.kept, stop + 0.035, start), 1e-6) << "steady level " << steady;
    // The start brings it back in about 20 ms.
    EXPECT_GT(level(stream.kept, start + 0.040, 0.2), 0.9 * steady);
}

TEST_F(StopFades, ASoundingTimedSoundFadesOutOverAbout300ms) {
    send("TO_PD_XV", "startsound0time", 200);
    send("TO_PD_XV", "startsound1time", 100000);
    send("TO_PD", "start", 1);
    send("TO_PD", "section", 0);
    stream.run(1.2, silence);  // the bell rings from 0.2 s, with its 7 s decay
    const double stop = now();
    send("TO_PD", "stop", 1);
    stream.run(0.4, silence);
    reopen();
    stream.run(0.5, silence);

    const double ringing = level(stream.kept, stop - 0.1, 0.1);
    ASSERT_GT(ringing, 0.02) << "the bell does not sound";
    // Relative to its level at the stop, a fade of the bell's envelope over
    // 0.3 s, squared as its decay is: about 0.44 at 0.1 s, 0.11 at 0.2 s.
    const struct {
        double at, low, high;
    } envelope[] = {{0.05, 0.5, 0.9}, {0.10, 0.3, 0.6}, {0.20, 0.05, 0.2}};
    for (const auto& point : envelope) {
        SCOPED_TRACE(point.at);
        const double relative = level(stream.kept, stop + point.at - 0.01, 0.02) / ringing;
        EXPECT_GT(relative, point.low);
        EXPECT_LT(relative, point.high);
    }
    EXPECT_LT(peak(stream.kept, stop + 0.31, now()), 1e-6) << "the bell outlasts its fade";
}

// What opens the output: a run, or the test tone while no run goes. Every
// case starts from a freshly opened patch and plays the live tone.
TEST_F(StopFades, TheOutputIsOpenInARunOrForTheTestTone) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, float>> messages;  // TO_PD keys, or TO_PD_LEVS testtoggle
        bool open;
    } cases[] = {
        {"just opened", {}, false},
        {"started", {{"start", 1}}, true},
        {"started and stopped", {{"start", 1}, {"stop", 1}}, false},
        {"test tone on", {{"testtoggle", 1}}, true},
        {"test tone on and off", {{"testtoggle", 1}, {"testtoggle", 0}}, false},
        {"test tone off in a run", {{"start", 1}, {"testtoggle", 1}, {"testtoggle", 0}}, true},
        {"stopped with the test tone on", {{"testtoggle", 1}, {"start", 1}, {"stop", 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        stream.run(0.1, liveTone);
        for (const auto& m : c.messages) {
            send(m.first == "testtoggle" ? "TO_PD_LEVS" : "TO_PD", m.first, m.second);
            stream.run(0.1, liveTone);
        }
        stream.kept.clear();
        stream.run(0.3, liveTone);
        if (c.open) EXPECT_GT(level(stream.kept, 0.1, 0.2), 0.02);
        else EXPECT_LT(peak(stream.kept, 0.0, 0.3), 1e-6);
    }
}

}  // namespace

// Our own main: the engine library carries Pd's program entry, which would
// otherwise win the link.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
