// Cost of one 2048-frame buffer through a patch in our engine, as a share of
// the 46.4 ms the buffer lasts at 44100 Hz, and the same patch in Debian's
// own pd (batch mode: no audio device, as fast as it goes) for the same
// length of audio, as a ratio: the median of the rounds' mean cost on both
// sides, our rounds and Debian's interleaved so that the machine's load falls
// on both alike. Two loads: the test tone into the patch, and everything on
// (the test tone, the seven curve voices, a recording into a scratch folder
// and the sound file playing).
//
// Usage: pd_bench [patch.pd] [buffers per round] [rounds]
// The lines with '=' are for tools/bench.sh.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ofLog.h"
#include "ofxPd.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 44100;
constexpr int frames = 2048;
constexpr double bufferMs = 1000.0 * frames / sampleRate;
constexpr double pi = 3.14159265358979323846;

// The levels the program sends after set-up, and the test tone on so that
// the analysis has something to follow even in a run without input.
const std::vector<std::pair<std::string, float>> levels = {
    {"inputlev", 1}, {"masterlev", 1}, {"ampinstlev", 0.2f}, {"fxlev", 1},
    {"rvblev", 80},  {"rvbwetlev", 0.8f}, {"rvbdrylev", 0.9f}};

struct Counter : pd::PdReceiver {
    long values = 0;
    void receiveFloat(const std::string&, float) override { ++values; }
};

void sendLevel(ofxPd& engine, const std::string& key, float value) {
    engine.startMessage();
    engine.addSymbol(key);
    engine.addFloat(value);
    engine.finishList("TO_PD_LEVS");
}

struct Stats {
    double mean, median, p99, max;
};

// The messages of a load, sent after the levels, to our engine and to Debian's.
struct Message {
    std::string receiver, key, symbol;
    float value;
};

std::vector<Message> loadMessages(const std::string& name, const fs::path& scratch) {
    std::vector<Message> m = {{"TO_PD_LEVS", "testtoggle", "", 1}};
    if (name == "full") {
        for (int i = 0; i < 7; ++i) m.push_back({"CURVESONOFF", "c" + std::to_string(i), "", 1});
        m.push_back({"TO_PD", "desktop", scratch.string(), 0});
        m.push_back({"TO_PD", "record", "", 1});
        m.push_back({"TO_PD", "playval", "", 1});
        m.push_back({"TO_PD", "start", "", 1});
    }
    return m;
}

void send(ofxPd& engine, const Message& m) {
    engine.startMessage();
    engine.addSymbol(m.key);
    if (m.symbol.empty())
        engine.addFloat(m.value);
    else
        engine.addSymbol(m.symbol);
    engine.finishList(m.receiver);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Stats summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    return {sum / ms.size(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

// Runs buffers through the engine; input is a 440 Hz sine at 0.5 or silence.
std::vector<double> runEngine(ofxPd& engine, int buffers, bool sine, long& frame) {
    std::vector<float> in(frames * 2), out(frames * 2);
    std::vector<double> ms;
    ms.reserve(buffers);
    for (int b = 0; b < buffers; ++b) {
        for (int i = 0; i < frames; ++i) {
            float v = sine ? 0.5f * static_cast<float>(std::sin(2 * pi * 440.0 * (frame + i) / sampleRate)) : 0.0f;
            in[2 * i] = v;
            in[2 * i + 1] = 0;
        }
        frame += frames;
        auto start = Clock::now();
        engine.audioIn(in.data(), frames, 2);
        engine.audioOut(out.data(), frames, 2);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

bool findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all(path);
    size_t from = 0;
    while (from <= all.size()) {
        size_t to = all.find(':', from);
        std::string dir = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return false;
}

// One run of Debian's pd over `ms` milliseconds of engine time with a load's
// messages; wall seconds, or a negative value when it could not run.
double runDebianPd(const fs::path& work, const fs::path& patch, double ms, const std::vector<Message>& load) {
    fs::path driver = work / "driver.pd";
    {
        std::ofstream out(driver);
        out << "#N canvas 0 0 400 300 12;\n"
            << "#X obj 10 10 loadbang;\n"
            << "#X msg 10 40 \\; pd dsp 1 \\; pd open " << patch.filename().string() << " "
            << patch.parent_path().string();
        for (const auto& level : levels) out << " \\; TO_PD_LEVS list " << level.first << " " << level.second;
        for (const Message& m : load) {
            out << " \\; " << m.receiver << " list " << m.key << " ";
            if (m.symbol.empty())
                out << m.value;
            else
                out << m.symbol;
        }
        out << ";\n"
            << "#X obj 10 80 delay " << ms << ";\n"
            << "#X msg 10 110 \\; pd quit;\n"
            << "#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n#X connect 2 0 3 0;\n";
    }
    std::vector<std::string> args = {"pd", "-nogui", "-batch", "-noprefs", "-nomidi",
                                     "-r", std::to_string(sampleRate), "-inchannels", "2", "-outchannels", "2",
                                     "-open", driver.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "pd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    auto start = Clock::now();
    int rc = posix_spawnp(&pid, "pd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path patch = argc > 1 ? fs::path(argv[1]) : fs::path(BENCH_DEFAULT_PATCH);
    if (!fs::exists(patch)) {
        std::printf("patch %s not found; using the bench's own sigmund~ patch\n", patch.c_str());
        patch = BENCH_FALLBACK_PATCH;
    }
    patch = fs::absolute(patch);
    const int buffers = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    ofSetLogLevel(OF_LOG_WARNING);
    ofxPd engine;
    if (!engine.init(2, 2, sampleRate, frames / 64, false)) return 1;
    Counter counter;
    engine.addReceiver(counter);
    for (const char* name : {"inlev", "amplev", "fxLlev", "fxRlev", "masterlevL", "masterlevR"}) engine.subscribe(name);
    for (int i = 0; i < 8; ++i) {
        engine.subscribe("Pitch" + std::to_string(i));
        engine.subscribe("Amplitude" + std::to_string(i));
    }
    engine.addToSearchPath(patch.parent_path().string());
    engine.addToSearchPath(BENCH_ABSTRACTIONS);
    engine.start();

    const bool debianPd = findProgram("pd");
    fs::path work = fs::temp_directory_path() / ("pd_bench." + std::to_string(getpid()));
    fs::create_directories(work / "takes");
    std::printf("patch: %s\n%d rounds of %d buffers of %d frames (%.2f ms each, %.1f s of audio)\n", patch.c_str(),
                rounds, buffers, frames, bufferMs, buffers * bufferMs / 1000);
    for (const std::string load : {"tone", "full"}) {
        const std::vector<Message> messages = loadMessages(load, work / "takes");
        std::vector<double> ourRounds, pdRounds, allBuffers;
        for (int r = 0; r < rounds; ++r) {
            // A fresh patch each round, as the program's reset reopens it.
            pd::Patch handle = engine.openPatch(patch.string());
            if (!handle.isValid()) return 1;
            for (const auto& level : levels) sendLevel(engine, level.first, level.second);
            for (const Message& m : messages) send(engine, m);
            long frame = 0;
            runEngine(engine, 20, false, frame);  // warm-up: caches, the reverb's first fill
            std::vector<double> ms = runEngine(engine, buffers, false, frame);
            engine.closePatch(handle);
            ourRounds.push_back(summarise(ms).mean);
            allBuffers.insert(allBuffers.end(), ms.begin(), ms.end());
            if (!debianPd) continue;
            // Start-up and loading measured apart with no engine time.
            const double base = runDebianPd(work, patch, 0, messages);
            const double full = runDebianPd(work, patch, buffers * bufferMs, messages);
            if (base < 0 || full < 0) {
                std::printf("Debian's pd did not run (see %s/pd.log): no ratio\n", work.c_str());
                return 0;
            }
            pdRounds.push_back(std::max(1e-6, (full - base) * 1000 / buffers));
        }
        const Stats all = summarise(allBuffers);
        const double ours = median(ourRounds);
        std::printf("our engine, %s: median of round means %.3f ms (%.2f %% of %.1f ms); per buffer median %.3f,"
                    " p99 %.3f, worst %.3f (%.2f %%)\n",
                    load.c_str(), ours, 100 * ours / bufferMs, bufferMs, all.median, all.p99, all.max,
                    100 * all.max / bufferMs);
        std::printf("pd.%s.ours_ms=%.3f\npd.%s.ours_worst_ms=%.3f\n", load.c_str(), ours, load.c_str(), all.max);
        if (pdRounds.empty()) {
            std::printf("Debian's pd is not installed (puredata-core): no ratio\n");
            continue;
        }
        const double theirs = median(pdRounds);
        std::printf("Debian's pd -batch, %s: median of round means %.3f ms (%.2f %%); ratio ours / Debian's %.2f\n",
                    load.c_str(), theirs, 100 * theirs / bufferMs, ours / theirs);
        std::printf("pd.%s.debian_ms=%.3f\n", load.c_str(), theirs);
    }
    fs::remove_all(work);
    return 0;
}
