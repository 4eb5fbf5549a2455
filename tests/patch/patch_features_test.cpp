// What the live patch does with the run's messages: the recorder, the
// soundfile run, the curve voices, the timed sounds, the instrument range,
// the loudness calibration and the limiter, and a stop that never clicks.
// The real engine and the real patch from the program's data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "livePatchEnvironment.h"
#include "patchHarness.h"

using namespace patchtest;
namespace fs = std::filesystem;

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new LivePatchEnvironment);

// Every test starts from a freshly reopened patch, as after a reset.
class Features : public ::testing::Test {
protected:
    void SetUp() override {
        reopen();
        ASSERT_TRUE(patch.isValid());
        stream.run(0.3, silence);
        recorder->reset();
    }
    Stream stream;
};

bool hasLine(const std::string& start) {
    for (const std::string& line : recorder->printed())
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

std::string printedLines() {
    std::string all;
    for (const std::string& line : recorder->printed()) all += line + "\n";
    return all;
}

// RMS of one channel of interleaved frames [from, to).
double rms(const std::vector<float>& v, int channels, int channel, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(v[i * channels + channel]) * v[i * channels + channel];
    return std::sqrt(sum / double(to - from));
}

// Magnitude of one frequency in a stretch of a channel (Hann window), as an
// amplitude.
double toneLevel(const std::vector<float>& v, int channels, int channel, size_t from, size_t to, double hz) {
    double re = 0, im = 0, windowSum = 0;
    const size_t n = to - from;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n));
        const double x = v[(from + i) * channels + channel] * w;
        re += x * std::cos(2 * pi * hz * double(i) / sampleRate);
        im += x * std::sin(2 * pi * hz * double(i) / sampleRate);
        windowSum += w;
    }
    return 2 * std::sqrt(re * re + im * im) / windowSum;
}

double largestStep(const std::vector<float>& v, size_t fromFrame, size_t toFrame) {
    double step = 0;
    for (size_t i = std::max<size_t>(fromFrame, 1); i < toFrame; ++i)
        for (int c = 0; c < 2; ++c) step = std::max(step, double(std::fabs(v[i * 2 + c] - v[(i - 1) * 2 + c])));
    return step;
}

// ------------------------------------------------------------------ takes

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    bool isFloat = false;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// A WAV file as a strict reader would take it: the header must declare
// exactly the data that follows, no byte more or less, and the RIFF size must
// cover the whole file. Integer PCM or float, plain or extensible format.
bool readWav(const fs::path& path, Wav& wav, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return unsigned(b[at]) | unsigned(b[at + 1]) << 8; };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return why = "not a RIFF WAVE file", false;
    if (u32(4) != b.size() - 8) return why = "the RIFF size " + std::to_string(u32(4)) + " is not the file's " + std::to_string(b.size() - 8), false;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            const unsigned tag = u16(at + 8), extensible = 0xFFFE;
            wav.channels = int(u16(at + 10));
            wav.rate = int(u32(at + 12));
            wav.bits = int(u16(at + 22));
            wav.isFloat = tag == 3 || (tag == extensible && size >= 40 && u16(at + 32) == 3);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return why = "data before format", false;
            const size_t held = b.size() - at - 8;
            if (size != held) return why = "the header declares " + std::to_string(size) + " data bytes, the file holds " + std::to_string(held), false;
            const int bytes = wav.bits / 8;
            if (size % size_t(bytes * wav.channels) != 0) return why = "the data is not whole frames", false;
            for (size_t i = at + 8; i < b.size(); i += size_t(bytes)) {
                int32_t s = 0;
                for (int k = 0; k < bytes; ++k) s |= int32_t(b[i + size_t(k)]) << (8 * k + 32 - wav.bits);
                float f;
                if (wav.isFloat) std::memcpy(&f, &s, sizeof f);
                wav.samples.push_back(wav.isFloat ? f : float(s / 2147483648.0));
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return why = "no data chunk", false;
}

// The takes in a folder, each the stereo file and the dry file beside it.
struct Take {
    fs::path master, dry;
};

std::vector<Take> takesIn(const fs::path& folder, size_t* files = nullptr) {
    std::vector<Take> takes;
    if (files) *files = 0;
    if (!fs::is_directory(folder)) return takes;
    const std::string dryEnd = "-dry.wav";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("velmoor-take-", 0) != 0) continue;
        if (files) ++*files;
        const bool isDry = name.size() > dryEnd.size() && name.compare(name.size() - dryEnd.size(), dryEnd.size(), dryEnd) == 0;
        if (isDry || entry.path().extension() != ".wav") continue;
        takes.push_back({entry.path(), folder / (entry.path().stem().string() + dryEnd)});
    }
    std::sort(takes.begin(), takes.end(), [](const Take& x, const Take& y) { return x.master < y.master; });
    return takes;
}

fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("velmoor-patch-test-" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    return folder;
}

// A run as the program sends it: record (when armed) while idle, start, then
// the first score update's desktop, the tone for `seconds`, stop, reset.
// Returns the master meter just before the stop.
// The recorder's writers make their files on threads of their own, and this
// stream runs far faster than real time: a run of a few milliseconds could
// end before they have. A real run lasts long enough; so wait (bounded) for
// the files of a take that started since `linesBefore`.
void awaitTakeFiles(size_t linesBefore) {
    const std::string prefix = "_mainplus: recording to ";
    const std::vector<std::string> lines = recorder->printed();
    for (size_t i = linesBefore; i < lines.size(); ++i) {
        if (lines[i].compare(0, prefix.size(), prefix) != 0) continue;
        const size_t end = lines[i].find(".wav", prefix.size());
        if (end == std::string::npos) return;
        const fs::path master = lines[i].substr(prefix.size(), end + 4 - prefix.size());
        const fs::path dry = master.string().substr(0, master.string().size() - 4) + "-dry.wav";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(fs::exists(master) && fs::exists(dry)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
}

float recordRun(Stream& stream, bool armed, const fs::path& desktop, double seconds) {
    const size_t linesBefore = recorder->printed().size();
    if (armed) send("TO_PD", "record", 1);
    send("TO_PD", "start", 1);
    stream.run(0.02, silence);
    sendSymbol("TO_PD", "desktop", desktop.string());
    sendLevels(1, 1, 0, 1, 0, 0, 1);  // the master is the dry input send: the tone itself
    send("TO_PD_LEVS", "testtoggle", 1);
    if (armed) awaitTakeFiles(linesBefore);
    stream.run(seconds, silence);
    const float master = recorder->last("masterlevL");
    send("TO_PD", "stop", 1);
    reopen();  // the reset right after the stop
    return master;
}

// Reads a take's two files: stereo master and mono dry, float at the patch's rate.
void expectTake(const Take& take, Wav& master, Wav& dry) {
    std::string why;
    ASSERT_TRUE(readWav(take.master, master, why)) << take.master << ": " << why;
    ASSERT_TRUE(readWav(take.dry, dry, why)) << take.dry << ": " << why;
    EXPECT_EQ(master.channels, 2);
    EXPECT_EQ(dry.channels, 1);
    for (const Wav* wav : {&master, &dry}) {
        EXPECT_EQ(wav->rate, sampleRate);
        EXPECT_TRUE(wav->isFloat && wav->bits == 32) << wav->bits << " bits";
    }
    EXPECT_EQ(master.frames(), dry.frames()) << "the two files of a take differ in length";
}

TEST_F(Features, ATakeHoldsTheRunInTwoFilesAndNeverOverwritesAnOlderOne) {
    // A folder that does not exist yet, with a space and odd characters.
    const fs::path desktop = freshFolder("Desk top $1 ;,é") / "Desktop";  // neither exists
    recordRun(stream, true, desktop, 1.0);

    size_t files = 0;
    std::vector<Take> takes = takesIn(desktop, &files);
    ASSERT_EQ(takes.size(), 1u) << printedLines();
    EXPECT_EQ(files, 2u);
    const std::string name = takes[0].master.filename().string();
    EXPECT_EQ(name.size(), std::string("velmoor-take-20261231-142406.wav").size()) << name;
    EXPECT_TRUE(hasLine("_mainplus: recording to ")) << printedLines();
    EXPECT_TRUE(hasLine("_mainplus: take closing: ")) << printedLines();
    EXPECT_NE(printedLines().find("-dry.wav"), std::string::npos) << "the lines do not name the dry file";
    EXPECT_FALSE(fs::exists(desktop / ".velmoor-take-clock"));

    Wav master, dry;
    expectTake(takes[0], master, dry);
    EXPECT_NEAR(double(master.frames()) / sampleRate, 1.0, 0.15);
    // The tone is a 0.25 sine: an RMS of 0.177 on the master and on the dry file.
    const size_t from = master.frames() / 4, to = master.frames() * 3 / 4;
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(rms(master.samples, 2, c, from, to), 0.25 / std::sqrt(2.0), 0.01) << "master channel " << c;
    EXPECT_NEAR(rms(dry.samples, 1, 0, from, to), 0.25 / std::sqrt(2.0), 0.01) << "dry";

    // A run that was not armed writes nothing; two armed runs two more takes.
    recordRun(stream, false, desktop, 0.3);
    EXPECT_EQ(takesIn(desktop).size(), 1u);
    recordRun(stream, true, desktop, 0.3);
    recordRun(stream, true, desktop, 0.3);
    takes = takesIn(desktop, &files);
    ASSERT_EQ(takes.size(), 3u);
    EXPECT_EQ(files, 6u);
    std::set<std::string> names;
    for (const Take& take : takes) {
        names.insert(take.master.filename().string());
        Wav m, d;
        expectTake(take, m, d);
    }
    EXPECT_EQ(names.size(), 3u);
    fs::remove_all(desktop.parent_path());
}

TEST_F(Features, ADryFileAloneStillTakesItsNameFromBothFilesOfTheNextTake) {
    // Dry files left over for each second the take may start in. The patch
    // reads the time off a folder's stamp, which the file system takes from
    // a coarse clock that may lag this one into the second before; and a
    // loaded machine may start the take seconds later.
    const fs::path desktop = freshFolder("strays");
    fs::create_directories(desktop);
    std::vector<std::string> stems;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 2; t <= now + 15; ++t) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        stems.push_back(std::string("velmoor-take-") + stamp);
        std::ofstream(desktop / (stems.back() + "-dry.wav"));
    }
    recordRun(stream, true, desktop, 0.3);

    const std::vector<Take> takes = takesIn(desktop);
    ASSERT_EQ(takes.size(), 1u) << printedLines();
    const std::string name = takes[0].master.filename().string();
    EXPECT_NE(std::find(stems.begin(), stems.end(), name.substr(0, name.size() - 6)), stems.end()) << name;
    EXPECT_EQ(name.substr(name.size() - 6), "-2.wav");
    Wav master, dry;
    expectTake(takes[0], master, dry);
    for (const std::string& stem : stems) EXPECT_EQ(fs::file_size(desktop / (stem + "-dry.wav")), 0u) << "a stray was overwritten";
    fs::remove_all(desktop);
}

TEST_F(Features, AFolderThatCannotBeMadeIsNamedAndTheRunGoesOn) {
    const fs::path base = freshFolder("blocked");
    fs::create_directories(base);
    std::ofstream(base / "a file") << "in the way";
    const fs::path desktop = base / "a file" / "Desktop";
    EXPECT_GT(recordRun(stream, true, desktop, 0.5), 60.0f) << "the run stopped";
    EXPECT_TRUE(hasLine("_mainplus: cannot record: no folder ")) << printedLines();
    fs::remove_all(base);
}

TEST_F(Features, ValuesOfTheWrongTypeAreNamedAndChangeNothing) {
    const struct {
        std::function<void()> steps;
        const char* line;
    } cases[] = {
        {[] { send("TO_PD", "desktop", 3); }, "_mainplus: bad TO_PD desktop 3"},
        {[] { sendSymbol("TO_PD", "record", "yes"); }, "_mainplus: bad TO_PD record yes"},
        {[] { sendSymbol("TO_PD", "section", "one"); }, "_mainplus: bad TO_PD section one"},
        {[] { sendSymbol("CURVESONOFF", "c2", "on"); }, "_mainplus: bad CURVESONOFF c2 on"},
        {[] { sendSymbol("TO_PD_XV", "xpo3", "left"); }, "_mainplus: bad TO_PD_XV xpo3 left"},
        {[] { sendSymbol("TO_PD_DURS", "sect1dur", "long"); }, "_mainplus: bad TO_PD_DURS sect1dur long"},
        {[] { sendSymbol("TO_PD_RANGES", "lopitch", "low"); }, "_mainplus: bad TO_PD_RANGES lopitch low"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        recorder->reset();
        c.steps();
        stream.run(0.3, sineOnFirst);
        EXPECT_EQ(recorder->printed(), std::vector<std::string>{c.line});
        EXPECT_NEAR(recorder->last("Pitch0"), 69.0f, 0.3f) << "the analysis stopped";
    }
}

// ------------------------------------------------------------ soundfile run

TEST_F(Features, TheSoundfileRunIsAnalysedLikeAPerformerAndEndsCleanly) {
    // Silent live input: what the analysis reports comes from the file.
    send("TO_PD", "playval", 1);
    send("TO_PD", "start", 1);
    stream.run(6.0, silence);
    const std::vector<float> pitches = recorder->on("Pitch0"), amplitudes = recorder->on("Amplitude0");
    std::set<int> notes;
    for (float p : pitches)
        if (p > 0) {
            EXPECT_GE(p, 54.0f);
            EXPECT_LE(p, 92.0f);
            notes.insert(int(std::lround(p)));
        }
    EXPECT_GE(notes.size(), 4u) << "the file's notes do not reach the analysis";
    EXPECT_GT(*std::max_element(amplitudes.begin(), amplitudes.end()), 50.0f);
    EXPECT_FALSE(hasLine("_mainplus: no sound file")) << printedLines();

    // The soundfile stop: nothing new once the canon has drained.
    send("TO_PD_LEVS", "ampinstlev", 0.2f);
    send("TO_PD", "playval", 0);
    send("TO_PD", "stop", 1);
    stream.run(0.6, silence);
    recorder->reset();
    stream.run(1.0, silence);
    for (int i = 0; i < 8; ++i) {
        const std::vector<float> v = recorder->on(voiceName("Pitch", i));
        EXPECT_TRUE(std::none_of(v.begin(), v.end(), [](float x) { return x > 0; })) << "Pitch" << i;
    }
}

TEST_F(Features, TheLiveInputIsSilentDuringTheSoundfileRunAndComesBackWithoutAClick) {
    // 1000 Hz lies at least 11 Hz from every harmonic of the file's notes.
    const Signal live = [](int c, long n) { return c == 0 ? sine(1000, 0.1, n) : 0.0f; };
    sendLevels(1, 1, 0, 1, 0, 0, 1);
    send("TO_PD", "start", 1);  // a live run: the output is open
    stream.keep = true;
    stream.run(1.0, live);
    const size_t second = sampleRate;
    const double before = toneLevel(stream.kept, 2, 0, second / 2, stream.kept.size() / 2, 1000);
    EXPECT_NEAR(before, 0.1, 0.01);

    const size_t startFrame = stream.kept.size() / 2;
    send("TO_PD", "playval", 1);
    send("TO_PD", "start", 1);
    stream.run(1.5, live);
    const size_t endFrame = stream.kept.size() / 2;
    EXPECT_LT(toneLevel(stream.kept, 2, 0, startFrame + second / 2, endFrame, 1000), before / 100)
        << "the live input is heard in the soundfile run";

    send("TO_PD", "playval", 0);  // the run ends; the live input comes back
    stream.run(1.0, live);
    const size_t backFrame = stream.kept.size() / 2;
    EXPECT_NEAR(toneLevel(stream.kept, 2, 0, endFrame + second / 4, backFrame, 1000), before, before * 0.1);

    // No click: around each switch no step between samples is larger than the
    // largest the signals make on their own, away from the switches.
    const size_t settle = second / 5;
    const double ownSteps = std::max(largestStep(stream.kept, second / 2, startFrame),
                                     largestStep(stream.kept, startFrame + settle, endFrame));
    EXPECT_LE(largestStep(stream.kept, startFrame, startFrame + settle), ownSteps * 1.05);
    EXPECT_LE(largestStep(stream.kept, endFrame, endFrame + settle), ownSteps * 1.05);
}

// A writer of a FIFO standing by: each open of it for reading, which would
// otherwise wait for a writer for ever, is let through and counted.
class FifoWriter {
public:
    explicit FifoWriter(const fs::path& fifo) : path(fifo.string()), writer([this] { serve(); }) {}
    ~FifoWriter() { stop(); }
    // Opens of the FIFO for reading by anyone but this.
    int readersLetThrough() const { return readers.load(); }
    void stop() {
        if (!writer.joinable()) return;
        stopping = true;
        const int own = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);  // releases the writer's open
        writer.join();
        if (own >= 0) ::close(own);
    }

private:
    void serve() {
        while (true) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            if (fd < 0) return;
            ::close(fd);
            if (stopping) return;
            ++readers;
        }
    }
    std::string path;
    std::atomic<bool> stopping{false};
    std::atomic<int> readers{0};
    std::thread writer;
};

TEST_F(Features, WithoutAReadableSoundFileTheSoundfileRunIsSilentAndSaysSo) {
    // The patch from a copy of its folder, alone on the search path, with the
    // sound file missing or broken.
    const fs::path copy = freshFolder("no sound file");
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(LIVE_PATCH_FOLDER))
        if (entry.path().extension() == ".pd") fs::copy_file(entry.path(), copy / entry.path().filename());
    engine->clearSearchPath();
    engine->addToSearchPath(copy.string());
    const Signal live = [](int c, long n) { return c == 0 ? sine(1000, 0.1, n) : 0.0f; };
    const struct {
        const char* what;
        const char* contents;  // nullptr: no file
        bool fifo;             // a FIFO in its place, which the patch must never open
        const char* line;
    } cases[] = {
        {"missing", nullptr, false, "_mainplus: no sound file soundfile.wav: the soundfile run is silent"},
        {"not a sound file", "not a sound file at all", false, "soundfile.wav"},
        {"a FIFO", nullptr, true, "_mainplus: soundfile.wav is not a regular file: the soundfile run is silent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copy / "soundfile.wav");
        if (c.contents) std::ofstream(copy / "soundfile.wav") << c.contents;
        std::unique_ptr<FifoWriter> fifoWriter;
        if (c.fifo) {
            ASSERT_EQ(mkfifo((copy / "soundfile.wav").c_str(), 0644), 0);
            fifoWriter = std::make_unique<FifoWriter>(copy / "soundfile.wav");
        }
        engine->closePatch(patch);
        patch = engine->openPatch("_mainplus.pd", copy.string());
        ASSERT_TRUE(patch.isValid());
        sendLevels(1, 1, 0, 1, 0, 0, 1);
        stream.run(0.3, live);
        recorder->reset();
        send("TO_PD", "playval", 1);
        send("TO_PD", "start", 1);
        stream.keep = true;
        stream.kept.clear();
        stream.run(1.0, live);
        stream.keep = false;
        bool named = false;
        for (const std::string& line : recorder->printed()) named = named || line.find(c.line) != std::string::npos;
        EXPECT_TRUE(named) << printedLines();
        EXPECT_LT(rms(stream.kept, 2, 0, stream.kept.size() / 4, stream.kept.size() / 2), 1e-3) << "not silent";
        EXPECT_GT(recorder->last("Amplitude0"), -1.0f) << "the analysis stopped";
        if (fifoWriter) {
            // The reset's close of the patch must not meet a reader thread stuck in the FIFO.
            send("TO_PD", "playval", 0);
            send("TO_PD", "stop", 1);
            stream.run(0.3, live);
            EXPECT_EQ(fifoWriter->readersLetThrough(), 0) << "the patch opened the FIFO";
            fifoWriter->stop();
        }
    }
    engine->clearSearchPath();
    engine->addToSearchPath(LIVE_PATCH_FOLDER);
    engine->closePatch(patch);
    patch = engine->openPatch("_mainplus.pd", LIVE_PATCH_FOLDER);
    fs::remove_all(copy);
}

// ------------------------------------------------------------- curve voices

TEST_F(Features, ACurveVoiceSoundsAtItsPlaceAndFadesAway) {
    // Only the voices reach the master: no FX, no instrument strip.
    sendLevels(1, 0, 0, 1, 0, 0, 1);
    const Signal note = [](int c, long n) { return c == 0 ? sine(440, 0.1, n) : 0.0f; };
    stream.run(1.0, note);
    EXPECT_EQ(recorder->last("masterlevL"), 0.0f) << "a voice sounds after loading";

    const struct {
        int curve;
        float x;
        bool left;
    } cases[] = {{0, 100, true}, {3, 900, false}, {6, 150, true}};
    send("TO_PD", "width", 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        send("TO_PD_XV", "xpo" + std::to_string(c.curve), c.x);
        send("CURVESONOFF", "c" + std::to_string(c.curve), 1);
        stream.run(3.5, note);
        const float left = recorder->last("masterlevL"), right = recorder->last("masterlevR");
        EXPECT_GT(std::max(left, right), 40.0f);
        EXPECT_GT(c.left ? left - right : right - left, 10.0f) << "left " << left << " right " << right;
        send("CURVESONOFF", "c" + std::to_string(c.curve), 0);
        stream.run(3.5, note);
        EXPECT_EQ(recorder->last("masterlevL"), 0.0f);
        EXPECT_EQ(recorder->last("masterlevR"), 0.0f);
    }

    // Switched on, then the reset's switch-off and reopen: silent again.
    send("CURVESONOFF", "c2", 1);
    stream.run(1.0, note);
    send("CURVESONOFF", "c2", 0);
    reopen();
    sendLevels(1, 0, 0, 1, 0, 0, 1);
    stream.run(1.0, note);
    EXPECT_EQ(recorder->last("masterlevL"), 0.0f);
}

// ------------------------------------------------------------ timed sounds

// Seconds from now to the first output sample that is not silence, or -1.
double onsetWithin(Stream& stream, double seconds) {
    stream.keep = true;
    stream.kept.clear();
    stream.run(seconds, silence);
    stream.keep = false;
    for (size_t i = 0; i < stream.kept.size(); ++i)
        if (std::fabs(stream.kept[i]) > 1e-9f) return double(i / 2) / sampleRate;
    return -1;
}

TEST_F(Features, TimedSoundsFollowThePieceClockFromTheStartingSection) {
    const double block = 64.0 / sampleRate;
    const auto prepare = [](float time0, float time1) {
        send("TO_PD_XV", "startsound0time", time0);
        send("TO_PD_XV", "startsound1time", time1);
        send("TO_PD_DURS", "sect0dur", 1000);
        send("TO_PD_DURS", "sect1dur", 1000);
        send("TO_PD_DURS", "sect2dur", 1000);
    };
    struct Case {
        const char* what;
        float time0, time1;
        int section;
        double expected;  // seconds after the section message, -1 for none
    };
    const Case cases[] = {
        {"sound 0 in section 0", 600, 100000, 0, 0.6},
        {"sound 1 in section 1, sound 0 skipped", 600, 1600, 1, 0.6},
        {"a start into section 2 skips both", 600, 1600, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        stream.run(0.3, silence);  // the last case's sound ends in the close's fade
        prepare(c.time0, c.time1);
        send("TO_PD", "start", 1);
        send("TO_PD", "section", float(c.section));
        const double onset = onsetWithin(stream, 1.5);
        if (c.expected < 0) EXPECT_EQ(onset, -1);
        else EXPECT_NEAR(onset, c.expected, 3 * block);
    }

    // A stop cancels what is pending: the master meter (before the output
    // fade) stays at 0 past the sound's time.
    reopen();
    stream.run(0.3, silence);
    prepare(600, 100000);
    send("TO_PD", "start", 1);
    send("TO_PD", "section", 0);
    stream.run(0.3, silence);
    send("TO_PD", "stop", 1);
    recorder->reset();
    stream.run(1.0, silence);
    const std::vector<float> master = recorder->on("masterlevL");
    EXPECT_TRUE(std::all_of(master.begin(), master.end(), [](float x) { return x == 0; }));
}

// ---------------------------------------------------------------- range

TEST_F(Features, APitchOutsideTheRangeIsNotReported) {
    const struct {
        float low, high;
        bool reported;
    } cases[] = {{72, 91, false}, {55, 66, false}, {55, 91, true}, {69, 69, true}, {70, 91, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
        send("TO_PD_RANGES", "lopitch", c.low);
        send("TO_PD_RANGES", "hipitch", c.high);
        recorder->reset();
        stream.run(1.0, sineOnFirst);  // 440 Hz: MIDI 69
        const std::vector<float> v = recorder->on("Pitch7");
        const bool any = std::any_of(v.begin(), v.end(), [](float x) { return x > 0; });
        EXPECT_EQ(any, c.reported);
        if (c.reported) {
            EXPECT_NEAR(recorder->last("Pitch7"), 69.0f, 0.2f);
        }
        EXPECT_GT(recorder->last("Amplitude7"), 30.0f);
    }
}

// ---------------------------------------------------------------- levels

TEST_F(Features, LoudnessIsCalibratedForARoom) {
    const struct {
        double dbfs;
        float low, high;
    } table[] = {
        {-70, 0, 20}, {-60, 0, 29.9f}, {-40, 50, 58}, {-28, 66, 74}, {-20, 75, 85}, {-12, 88, 92}, {-3, 99, 100},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.dbfs);
        const double amplitude = std::sqrt(2.0) * std::pow(10.0, row.dbfs / 20);
        stream.run(1.0, [amplitude](int c, long n) { return c == 0 ? sine(440, amplitude, n) : 0.0f; });
        EXPECT_GE(recorder->last("Amplitude0"), row.low);
        EXPECT_LE(recorder->last("Amplitude0"), row.high);
    }
}

TEST_F(Features, LoudNoiseNeverReachesFullScale) {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, float(std::pow(10.0, -10.0 / 20)));  // -10 dBFS RMS
    std::vector<float> take(size_t(sampleRate) * 3);
    for (float& s : take) s = noise(random);
    send("TO_PD", "start", 1);  // a run: the output is open
    stream.run(3.0, [&take](int c, long n) { return c == 0 ? take[size_t(n) % take.size()] : 0.0f; });
    // The master bus carries an RMS of about 0.4: its peaks lie far above 1.
    EXPECT_GT(recorder->last("masterlevL"), 88.0f);
    EXPECT_GT(stream.outputPeak, 0.9f);
    EXPECT_LT(stream.outputPeak, 1.0f);
}

// ----------------------------------------------------------------- stop

TEST_F(Features, AStopAndItsResetNeverStepTheOutput) {
    // With and without an audio buffer between the stop and the close.
    for (bool bufferBeforeClose : {true, false}) {
        SCOPED_TRACE(bufferBeforeClose);
        reopen();
        send("TO_PD", "start", 1);
        send("TO_PD_LEVS", "testtoggle", 1);
        stream.run(2.0, silence);
        stream.keep = true;
        stream.kept.clear();
        stream.run(1.0, silence);
        const size_t stopFrame = stream.kept.size() / 2;
        const double ownStep = largestStep(stream.kept, 1, stopFrame);
        send("TO_PD", "stop", 1);
        if (bufferBeforeClose) stream.run(0.01, silence);
        reopen();
        stream.run(1.0, silence);
        stream.keep = false;
        const double step = largestStep(stream.kept, stopFrame - 1, stream.kept.size() / 2);
        // The bound: what the tone and its reverb step by on their own.
        EXPECT_LE(step, ownStep) << "own " << ownStep;
        EXPECT_GT(ownStep, 0.01);
    }
}

}  // namespace

// Our own main: the engine library carries Pd's program entry, which would
// otherwise win the link.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
