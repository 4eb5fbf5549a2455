// Reads what the program played from its start, through the test tone on and
// off, a run, a stop and the next start (raw 32-bit float stereo at 44100 Hz,
// as jack_tone_capture writes it) and checks the envelopes of three
// components of the left channel, each at its own frequency: the live tone
// fed into the program all along, the test tone, and a ringing timed sound.
//   - before the run the live tone is heard only while the test tone is on;
//   - the live tone reaches the output in the run, fades within about 30 ms
//     of the stop (a fade, not a cut), stays silent past the reset, and only
//     the start brings it back (more than a second after the stop);
//   - the timed sound, ringing at the stop, dies away over about 0.3 s;
//   - from then on, across the reset's close and reopen, nothing plays.
// Usage: stop_envelope_check FILE.raw LIVE_HZ SOUND_HZ TEST_TONE_HZ
// Prints the envelope it measured; exits 1 and names each failed check.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double rate = 44100;
// 5.8 ms: short beside the fades, and wide enough to tell the live tone
// from the timed sound.
constexpr int window = 256;
constexpr int hop = 32;

// The amplitude of one frequency in the left channel (Hann window of
// `length` frames), one value per hop; value k is centred on frame
// k * hop + window / 2, and is 0 where its window does not fit.
std::vector<double> envelope(const std::vector<float>& stereo, double hz, int length = window) {
    const long frames = long(stereo.size() / 2);
    std::vector<double> out;
    std::vector<double> hann(static_cast<size_t>(length));
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        hann[size_t(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / length);
        sum += hann[size_t(i)];
    }
    for (long centre = window / 2; centre + window / 2 <= frames; centre += hop) {
        const long start = centre - length / 2;
        if (start < 0 || start + length > frames) {
            out.push_back(0);
            continue;
        }
        double re = 0, im = 0;
        for (int i = 0; i < length; ++i) {
            const double phase = 2 * M_PI * hz * double(start + i) / rate;
            const double x = stereo[size_t(start + i) * 2] * hann[size_t(i)];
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
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE.raw LIVE_HZ SOUND_HZ TEST_TONE_HZ\n", argv[0]);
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
    // 93 ms: the test tone lies only 48 Hz from the timed sound's lowest partial.
    const std::vector<double> testTone = envelope(stereo, std::atof(argv[4]), 4096);
    std::printf("%.3f s recorded\n", double(stereo.size() / 2) / rate);
    // STOP_ENVELOPE_DUMP=FILE writes the three envelopes every 10 ms, for a look.
    if (const char* dump = std::getenv("STOP_ENVELOPE_DUMP"))
        if (FILE* out = std::fopen(dump, "w")) {
            for (size_t k = 0; k < live.size(); k += 14)
                std::fprintf(out, "%.3f %.5f %.5f %.5f\n", timeOf(k), live[k], sound[k], testTone[k]);
            std::fclose(out);
        }
    if (live.empty()) {
        std::printf("FAIL: nothing recorded\n");
        return 1;
    }

    // The test tone: from where it first reaches half its loudest to where it
    // falls below a tenth.
    const double toneLoudest = *std::max_element(testTone.begin(), testTone.end());
    size_t k = 0;
    while (k < testTone.size() && testTone[k] < toneLoudest / 2) ++k;
    const double toneOn = timeOf(k);
    while (k < testTone.size() && testTone[k] > toneLoudest / 10) ++k;
    const double toneOff = timeOf(k);
    check(toneLoudest > 0.05 && toneOff - toneOn > 0.3, "seconds of test tone before the run", toneOff - toneOn);
    // The run: from the first time after it that the live tone reaches half its loudest.
    const double loudest = *std::max_element(live.begin(), live.end());
    for (k = indexAt(toneOff + 0.05); k < live.size() && live[k] < loudest / 2; ++k) {
    }
    const double runStart = timeOf(k);
    const double steady = mean(live, runStart + 0.5, runStart + 1.5);
    check(steady > 0.01, "live tone in the run (amplitude)", steady);
    std::printf("test tone from %.3f s to %.3f s\n", toneOn, toneOff);
    check(largest(live, 0, toneOn - 0.03) < 0.01 * steady, "live before the test tone / in the run",
          largest(live, 0, toneOn - 0.03) / steady);
    check(mean(live, toneOn + 0.05, toneOff - 0.05) > 0.9 * steady, "live with the test tone / in the run",
          mean(live, toneOn + 0.05, toneOff - 0.05) / steady);
    check(largest(live, toneOff + 0.05, runStart - 0.03) < 0.01 * steady,
          "live after the test tone, before the run / in the run", largest(live, toneOff + 0.05, runStart - 0.03) / steady);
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
