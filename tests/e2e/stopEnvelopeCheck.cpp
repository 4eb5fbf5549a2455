// Reads what the program played across a run, a stop and the next start
// (raw 32-bit float stereo at 44100 Hz, as jack_tone_capture writes it) and
// checks the envelope of two components of the left channel, each at its own
// frequency: the live tone fed into the program and a ringing timed sound.
//   - the live tone reaches the output in the run, fades within about 30 ms
//     of the stop (a fade, not a cut), stays silent past the reset, and only
//     the start brings it back (more than a second after the stop);
//   - the timed sound, ringing at the stop, dies away over about 0.3 s;
//   - from then on, across the reset's close and reopen, nothing plays.
// Usage: stop_envelope_check FILE.raw LIVE_HZ SOUND_HZ
// Prints the envelope it measured; exits 1 and names each failed check.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double rate = 44100;
constexpr int window = 256;  // 5.8 ms: short beside the fades, wide enough to tell the two apart
constexpr int hop = 32;

// The amplitude of one frequency in each window of the left channel (Hann),
// one value per hop; value k covers frames [k * hop, k * hop + window).
std::vector<double> envelope(const std::vector<float>& stereo, double hz) {
    const size_t frames = stereo.size() / 2;
    std::vector<double> out;
    std::vector<double> hann(window), c(window), s(window);
    double sum = 0;
    for (int i = 0; i < window; ++i) {
        hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / window);
        sum += hann[i];
    }
    for (size_t start = 0; start + window <= frames; start += hop) {
        double re = 0, im = 0;
        for (int i = 0; i < window; ++i) {
            const double phase = 2 * M_PI * hz * double(start + size_t(i)) / rate;
            const double x = stereo[(start + size_t(i)) * 2] * hann[i];
            re += x * std::cos(phase);
            im += x * std::sin(phase);
        }
        out.push_back(2 * std::sqrt(re * re + im * im) / sum);
    }
    return out;
}

// Seconds at the centre of envelope value k, and the value at a time.
double timeOf(size_t k) { return (double(k) * hop + window / 2.0) / rate; }
size_t indexAt(double t) { return size_t(std::max(0.0, (t * rate - window / 2.0) / hop)); }

int failures = 0;
void check(bool ok, const char* what, double value) {
    std::printf("%-62s %10.5f %s\n", what, value, ok ? "ok" : "FAIL");
    if (!ok) ++failures;
}

double mean(const std::vector<double>& v, double from, double to) {
    double sum = 0;
    size_t n = 0;
    for (size_t k = indexAt(from); k < v.size() && timeOf(k) < to; ++k, ++n) sum += v[k];
    return n ? sum / double(n) : 0;
}
// The largest value over [from, to); where it lies goes to `at`.
double largest(const std::vector<double>& v, double from, double to, double* at = nullptr) {
    double most = 0;
    for (size_t k = indexAt(from); k < v.size() && timeOf(k) < to; ++k)
        if (v[k] > most) {
            most = v[k];
            if (at) *at = timeOf(k);
        }
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE.raw LIVE_HZ SOUND_HZ\n", argv[0]);
        return 2;
    }
    std::vector<float> stereo;
    if (FILE* in = std::fopen(argv[1], "rb")) {
        float buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, sizeof(float), 4096, in)) > 0) stereo.insert(stereo.end(), buffer, buffer + got);
        std::fclose(in);
    }
    const std::vector<double> live = envelope(stereo, std::atof(argv[2]));
    const std::vector<double> sound = envelope(stereo, std::atof(argv[3]));
    std::printf("%.3f s recorded\n", double(stereo.size() / 2) / rate);
    if (live.empty()) {
        std::printf("FAIL: nothing recorded\n");
        return 1;
    }

    // The run: from the first time the live tone reaches half its loudest.
    const double loudest = *std::max_element(live.begin(), live.end());
    size_t k = 0;
    while (k < live.size() && live[k] < loudest / 2) ++k;
    const double runStart = timeOf(k);
    const double steady = mean(live, runStart + 0.5, runStart + 1.5);
    check(steady > 0.01, "live tone in the run (amplitude)", steady);
    // The stop: where the tone first falls below 90 % of its steady level.
    for (k = indexAt(runStart + 0.5); k < live.size() && live[k] > 0.9 * steady; ++k) {
    }
    const double stop = timeOf(k);
    // The next start: where it is back above half its steady level.
    for (k = indexAt(stop + 0.05); k < live.size() && live[k] < steady / 2; ++k) {
    }
    const double restart = k < live.size() ? timeOf(k) : -1;
    std::printf("run from %.3f s, stop at %.3f s, back at %.3f s\n", runStart, stop, restart);
    if (stop >= timeOf(live.size() - 1) - 0.5) {
        std::printf("FAIL: no stop found in the recording\n");
        return 1;
    }

    check(live[indexAt(stop + 0.008)] > 0.2 * steady, "live 8 ms into the fade / steady (a fade, not a cut)",
          live[indexAt(stop + 0.008)] / steady);
    const double liveEnd = restart > 0 ? restart - 0.03 : timeOf(live.size() - 1);  // before the start's fade-in
    double liveAt = 0;
    const double liveAfter = largest(live, stop + 0.045, liveEnd, &liveAt) / steady;
    check(liveAfter < 0.01, "live from 45 ms after the stop to the start / steady", liveAfter);
    std::printf("  (its largest at %.3f s after the stop)\n", liveAt - stop);
    check(restart - stop > 1.0, "seconds from the stop until the live tone is back", restart - stop);
    check(restart > 0 && mean(live, restart + 0.05, restart + 0.25) > 0.9 * steady,
          "live after the start / steady", restart > 0 ? mean(live, restart + 0.05, restart + 0.25) / steady : 0);

    // The timed sound, relative to its level just before the stop: a fade of
    // its squared envelope over 0.3 s gives about 0.69, 0.44 and 0.11 at
    // 50, 100 and 200 ms, and nothing from 0.3 s on.
    const double ringing = mean(sound, stop - 0.06, stop - 0.01);
    check(ringing > 0.005, "timed sound ringing at the stop (amplitude)", ringing);
    const struct {
        double at, low, high;
        const char* what;
    } points[] = {
        {0.05, 0.45, 0.9, "timed sound 50 ms after the stop / at the stop"},
        {0.10, 0.25, 0.65, "timed sound 100 ms after the stop / at the stop"},
        {0.20, 0.04, 0.25, "timed sound 200 ms after the stop / at the stop"},
    };
    for (const auto& p : points) {
        const double relative = mean(sound, stop + p.at - 0.005, stop + p.at + 0.005) / ringing;
        check(relative > p.low && relative < p.high, p.what, relative);
    }
    const double soundEnd = restart > 0 ? restart : timeOf(sound.size() - 1);
    check(largest(sound, stop + 0.35, soundEnd) < 0.01 * ringing,
          "timed sound from 0.35 s after the stop to the start / at the stop",
          largest(sound, stop + 0.35, soundEnd) / ringing);

    // Across the reset's close and reopen: no sample at all, on either channel.
    double peak = 0, peakAt = 0;
    for (size_t i = size_t((stop + 0.35) * rate); i + 1 < stereo.size() / 2 && double(i) / rate < liveEnd; ++i)
        for (int c = 0; c < 2; ++c)
            if (std::fabs(stereo[i * 2 + c]) > peak) {
                peak = std::fabs(stereo[i * 2 + c]);
                peakAt = double(i) / rate;
            }
    check(peak < 1e-4, "loudest sample from 0.35 s after the stop to the start", peak);
    if (peak >= 1e-4) std::printf("  (at %.3f s after the stop)\n", peakAt - stop);

    std::printf(failures ? "%d checks failed\n" : "envelope across the stop: ok\n", failures);
    return failures ? 1 : 0;
}
