// The benchmark's tone client, on a real JACK dummy server: started before
// the port it is told to play into exists (as the program starts after it),
// it finds the port once it comes, and what arrives there is the loud gliding
// tone the benchmark counts on: half of full scale, its pitch moving through
// 220 to 880 Hz and never outside.
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Capture {
    jack_port_t* port = nullptr;
    std::vector<float> samples = std::vector<float>(44100 * 6);
    std::atomic<size_t> filled{0};
    std::atomic<bool> heard{false};

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Capture*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->port, frames));
        bool loud = false;
        for (jack_nframes_t i = 0; i < frames; ++i) loud = loud || std::fabs(in[i]) > 0.01f;
        // Recording starts with the first sound, so silence before the link is not counted.
        if (loud) self->heard = true;
        if (!self->heard) return 0;
        size_t at = self->filled.load(std::memory_order_relaxed);
        const size_t n = std::min<size_t>(frames, self->samples.size() - at);
        std::copy(in, in + n, self->samples.begin() + static_cast<std::ptrdiff_t>(at));
        self->filled.store(at + n, std::memory_order_release);
        return 0;
    }
};

pid_t startTone(const char* target) {
    const char* argv[] = {BENCH_JACK_TONE, "bench-tone-test", "1", target, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, BENCH_JACK_TONE, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    return pid;
}

}  // namespace

TEST(BenchTone, FindsAPortThatComesLaterAndPlaysALoudGlideInsideTheRange) {
    const pid_t tone = startTone("tone-listener:in");
    ASSERT_GT(tone, 0);
    // The listener comes a moment after the tone client.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    jack_status_t status;
    jack_client_t* client = jack_client_open("tone-listener", JackNoStartServer, &status);
    ASSERT_NE(client, nullptr) << "no JACK server";
    Capture capture;
    capture.port = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ASSERT_NE(capture.port, nullptr);
    jack_set_process_callback(client, &Capture::process, &capture);
    ASSERT_EQ(jack_activate(client), 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (capture.filled.load(std::memory_order_acquire) < capture.samples.size() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    jack_deactivate(client);
    jack_client_close(client);
    kill(tone, SIGTERM);
    int exitStatus = 0;
    waitpid(tone, &exitStatus, 0);
    ASSERT_EQ(capture.filled.load(), capture.samples.size()) << "the tone never reached the listener's port";

    const std::vector<float>& s = capture.samples;
    double sum = 0;
    for (float x : s) sum += static_cast<double>(x) * x;
    EXPECT_NEAR(std::sqrt(sum / s.size()), 0.5 / std::sqrt(2.0), 0.01) << "a sine at half of full scale";

    // The pitch of each tenth of a second, from its rising zero crossings.
    double lowest = 1e9, highest = 0;
    const size_t window = 4410;
    for (size_t start = 0; start + window <= s.size(); start += window) {
        size_t first = 0, last = 0, crossings = 0;
        for (size_t i = start + 1; i < start + window; ++i)
            if (s[i - 1] < 0 && s[i] >= 0) {
                if (crossings == 0) first = i;
                last = i;
                ++crossings;
            }
        ASSERT_GE(crossings, 3u) << "silence at " << start;
        const double hz = 44100.0 * static_cast<double>(crossings - 1) / static_cast<double>(last - first);
        lowest = std::min(lowest, hz);
        highest = std::max(highest, hz);
    }
    // A glide each way every second: six seconds reach both ends.
    EXPECT_GT(lowest, 210.0);
    EXPECT_LT(lowest, 260.0);
    EXPECT_GT(highest, 780.0);
    EXPECT_LT(highest, 900.0);
}
