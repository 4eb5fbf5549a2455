// The live patch in our engine, driven the way the sound stream drives it:
// one engine per process, opened from the program's data folder, with a
// receiver that keeps what comes back and a stream that plays buffers of
// 2048 frames through it. Shared by the executables of tests/patch.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ofxPd.h"

namespace patchtest {

constexpr int sampleRate = 44100;
constexpr int frames = 2048;
constexpr double pi = 3.14159265358979323846;
constexpr double bufferSeconds = double(frames) / sampleRate;

inline const char* const meters[] = {"inlev", "amplev", "fxLlev", "fxRlev", "masterlevL", "masterlevR"};

inline std::string voiceName(const char* kind, int i) { return kind + std::to_string(i); }

struct Recorder : pd::PdReceiver {
    std::mutex m;
    std::vector<std::string> prints;
    std::vector<std::pair<std::string, float>> floats;

    void print(const std::string& message) override {
        std::lock_guard<std::mutex> hold(m);
        prints.push_back(message);
    }
    void receiveFloat(const std::string& dest, float value) override {
        std::lock_guard<std::mutex> hold(m);
        floats.emplace_back(dest, value);
    }
    std::vector<float> on(const std::string& dest) {
        std::lock_guard<std::mutex> hold(m);
        std::vector<float> out;
        for (auto& f : floats)
            if (f.first == dest) out.push_back(f.second);
        return out;
    }
    float last(const std::string& dest) {
        const std::vector<float> v = on(dest);
        return v.empty() ? NAN : v.back();
    }
    std::vector<std::string> printed() {
        std::lock_guard<std::mutex> hold(m);
        return prints;
    }
    void reset() {
        std::lock_guard<std::mutex> hold(m);
        prints.clear();
        floats.clear();
    }
};

inline ofxPd* engine = nullptr;
inline pd::Patch patch;

inline void send(const std::string& dest, const std::string& key, float value) {
    engine->startMessage();
    engine->addSymbol(key);
    engine->addFloat(value);
    engine->finishList(dest);
}
inline void sendSymbol(const std::string& dest, const std::string& key, const std::string& value) {
    engine->startMessage();
    engine->addSymbol(key);
    engine->addSymbol(value);
    engine->finishList(dest);
}

// The seven levels in the order the reset sends them.
inline void sendLevels(float input, float fx, float inst, float master, float decay, float wet, float dry) {
    send("TO_PD_LEVS", "inputlev", input);
    send("TO_PD_LEVS", "fxlev", fx);
    send("TO_PD_LEVS", "ampinstlev", inst);
    send("TO_PD_LEVS", "masterlev", master);
    send("TO_PD_LEVS", "rvblev", decay);
    send("TO_PD_LEVS", "rvbwetlev", wet);
    send("TO_PD_LEVS", "rvbdrylev", dry);
}
inline void sendDefaultLevels() { sendLevels(1, 1, 0.2f, 1, 80, 0.8f, 0.9f); }

// Starts the engine as the program does, subscribes the voices and meters
// and opens the live patch.
inline bool openEngine(pd::PdReceiver& receiver) {
    engine = new ofxPd;
    if (!engine->init(2, 2, sampleRate, frames / 64, false)) return false;
    engine->addReceiver(receiver);
    for (const char* m : meters) engine->subscribe(m);
    for (int i = 0; i < 8; ++i) {
        engine->subscribe(voiceName("Amplitude", i));
        engine->subscribe(voiceName("Pitch", i));
    }
    engine->addToSearchPath(LIVE_PATCH_FOLDER);  // as the program does
    engine->start();
    patch = engine->openPatch("_mainplus.pd", LIVE_PATCH_FOLDER);
    return patch.isValid();
}

// The deferred reset's part in the engine: close, reopen, the levels.
inline void reopen() {
    engine->closePatch(patch);
    patch = engine->openPatch("_mainplus.pd", LIVE_PATCH_FOLDER);
    sendDefaultLevels();
}

using Signal = std::function<float(int channel, long frame)>;

inline float sine(double hz, double amplitude, long n) {
    return float(amplitude * std::sin(2 * pi * hz * double(n) / sampleRate));
}
inline const Signal silence = [](int, long) { return 0.0f; };
inline const Signal sineOnFirst = [](int c, long n) { return c == 0 ? sine(440, 0.5, n) : 0.0f; };

// Runs the engine as the sound stream would for about `seconds`; keeps the
// output when asked to.
struct Stream {
    int inChannels;
    std::vector<float> in, out;
    long frame = 0;
    float outputPeak = 0;
    bool keep = false;
    std::vector<float> kept;  // interleaved stereo, every buffer run while keep is on

    explicit Stream(int channels = 2) : inChannels(channels), in(size_t(frames) * channels), out(size_t(frames) * 2) {}

    void run(double seconds, const Signal& fill) {
        const int buffers = int(std::ceil(seconds / bufferSeconds));
        for (int b = 0; b < buffers; ++b) {
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < inChannels; ++c) in[size_t(i) * inChannels + c] = fill(c, frame + i);
            frame += frames;
            engine->audioIn(in.data(), frames, inChannels);
            engine->audioOut(out.data(), frames, 2);
            for (float s : out) outputPeak = std::max(outputPeak, std::fabs(s));
            if (keep) kept.insert(kept.end(), out.begin(), out.end());
        }
    }
};

}  // namespace patchtest
