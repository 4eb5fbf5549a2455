// Synthesises the live patch's own sound file: an instrument-like take of
// about ten and a half minutes, long enough for the whole piece, that the
// soundfile run plays in place of a performer. Deterministic: the same file
// on every build (a fixed seed and our own random generator).
//
// Phrases of 4 to 9 notes inside MIDI 55..91 move by small steps; each
// phrase swells or fades between two levels, every fourth one is quiet, and
// rests of 1 to 3.5 s lie between them. A note is six harmonics with a soft
// attack and release and a late, slight vibrato, scaled so that its held
// part has the phrase's RMS level (-40 to -12 dBFS: the analysis reads
// about 54 to 90 on the trigger scale).
//
// Usage: makeSoundfile OUT.wav   (mono, 16-bit PCM, 44100 Hz)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr double seconds = 640;
constexpr double pi = 3.14159265358979323846;
constexpr int lowestNote = 55, highestNote = 91, harmonics = 6;

struct Random {
    uint32_t state;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() >> 8) / double(1u << 24); }
    int between(int lo, int hi) { return lo + int(next() >> 8) % (hi - lo + 1); }
};

void addNote(std::vector<float>& out, double start, double length, int note, double rmsDb) {
    const double f0 = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    double amps[harmonics], sumSquares = 0;
    for (int k = 0; k < harmonics; ++k) {
        amps[k] = std::pow(k + 1.0, -1.2 - (note - lowestNote) / 40.0);  // higher notes are darker
        sumSquares += amps[k] * amps[k] / 2;
    }
    const double gain = std::pow(10.0, rmsDb / 20) / std::sqrt(sumSquares);
    const double attack = 0.03, release = 0.08;
    const long first = long(start * sampleRate), count = long((length + release) * sampleRate);
    double phase = 0;
    for (long n = 0; n < count && first + n < long(out.size()); ++n) {
        const double t = double(n) / sampleRate;
        double env = t < attack ? t / attack : 1.0;
        if (t > length) env *= 1.0 - (t - length) / release;
        env *= 1.0 - 0.2 * std::min(1.0, t / 0.3);  // settles from the attack to the held level
        const double vibrato = t > 0.25 ? 0.002 * std::sin(2 * pi * 5.2 * t) : 0.0;
        phase += 2 * pi * f0 * (1 + vibrato) / sampleRate;
        double s = 0;
        for (int k = 0; k < harmonics; ++k) s += amps[k] * std::sin((k + 1) * phase);
        out[size_t(first + n)] += float(gain / 0.8 * env * s);
    }
}

bool writeWav(const char* path, const std::vector<float>& samples) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    auto u32 = [f](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f); };
    auto u16 = [f](uint16_t v) { std::fputc(v & 0xff, f); std::fputc(v >> 8, f); };
    std::fputs("RIFF", f); u32(36 + dataBytes); std::fputs("WAVEfmt ", f);
    u32(16); u16(1); u16(1); u32(sampleRate); u32(sampleRate * 2); u16(2); u16(16);
    std::fputs("data", f); u32(dataBytes);
    for (float s : samples) {
        const double c = std::max(-1.0, std::min(1.0, double(s)));
        u16(uint16_t(int16_t(std::lround(c * 32767))));
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeSoundfile OUT.wav\n");
        return 2;
    }
    std::vector<float> out(size_t(seconds * sampleRate), 0.0f);
    Random random{20261231u};
    double t = 0.5;
    int note = 67;
    for (int phrase = 0; t < seconds - 10; ++phrase) {
        const bool quiet = phrase % 4 == 3;
        const double from = quiet ? random.uniform(-40, -34) : random.uniform(-32, -20);
        const double to = quiet ? random.uniform(-40, -30) : random.uniform(-24, -12);
        const bool swell = phrase % 2 == 0;  // crescendo, then diminuendo
        const int notes = random.between(4, 9);
        for (int i = 0; i < notes; ++i) {
            const double along = notes > 1 ? double(i) / (notes - 1) : 0;
            const double level = swell ? from + (to - from) * along : to + (from - to) * along;
            const double length = random.uniform(0.25, 1.2);
            addNote(out, t, length, note, level);
            t += length + 0.03;
            note += random.between(-5, 5);
            if (note < lowestNote) note = lowestNote + (lowestNote - note);
            if (note > highestNote) note = highestNote - (note - highestNote);
        }
        t += random.uniform(1.0, 3.5);
    }
    if (!writeWav(argv[1], out)) {
        std::fprintf(stderr, "makeSoundfile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
