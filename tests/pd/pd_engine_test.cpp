// The Pd engine through our wrapper: one engine for the whole executable,
// started once by the environment below, driven like the sound stream
// drives it (audioIn then audioOut with interleaved buffers).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "allocationCount.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofxPd.h"

namespace {

// The tests drive one Pd engine and read what comes back by three routes: the callbacks that fill
// the shared recorder, the log lines caught in logLines, and the samples a Stream holds after a
// run. Outside queued mode a send is answered before it returns, so a test can look at the
// recorder straight after it. Engine, recorder and log outlive the single test, so the fixture
// empties the last two before each test and puts the engine's buffer shape back after it.
constexpr int sampleRate = 44100;
// One buffer is 32 Pd blocks of 64 frames, about 46 ms at 44100 Hz; init gets it as frames / 64.
constexpr int frames = 2048;
constexpr double pi = 3.14159265358979323846;

struct LogLine {
    ofLogLevel level;
    std::string module;
    std::string message;
};
// Guards logLines, since the sink runs on whichever thread logs and one test drives the engine
// from a second thread.
std::mutex logMutex;
std::vector<LogLine> logLines;

void captureLog(ofLogLevel level, const std::string& module, const std::string& message) {
    std::lock_guard<std::mutex> hold(logMutex);
    logLines.push_back({level, module, message});
}

// Hands over the lines logged since the last call and leaves the log empty, so a bare takeLog()
// before a step makes the next count cover that step alone.
std::vector<LogLine> takeLog() {
    std::lock_guard<std::mutex> hold(logMutex);
    std::vector<LogLine> lines;
    lines.swap(logLines);
    return lines;
}

// Counts the lines that match in level, come from module "Pd" and contain the text anywhere; a
// line of another level or module is left out even if its text fits.
int countLines(const std::vector<LogLine>& lines, ofLogLevel level, const std::string& text) {
    int n = 0;
    for (const LogLine& line : lines)
        if (line.level == level && line.module == "Pd" && line.message.find(text) != std::string::npos) ++n;
    return n;
}

// Records everything; the callbacks run on whichever thread drives the engine.
struct Recorder : pd::PdReceiver {
    // Not recursive: a callback must let go of it before anything sends into the engine again,
    // because the answer comes back on the same thread and locks it once more.
    std::mutex m;
    std::vector<std::string> prints;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, pd::List>> lists;
    // One vector for the three kinds keeps the order in which they arrived relative to each other.
    std::vector<std::string> others;  // bangs, symbols and messages as text

    void receiveBang(const std::string& dest) override {
        std::lock_guard<std::mutex> hold(m);
        others.push_back("bang " + dest);
    }
    void receiveSymbol(const std::string& dest, const std::string& symbol) override {
        std::lock_guard<std::mutex> hold(m);
        others.push_back("symbol " + dest + " " + symbol);
    }
    void receiveMessage(const std::string& dest, const std::string& msg, const pd::List& list) override {
        std::lock_guard<std::mutex> hold(m);
        others.push_back("message " + dest + " " + msg + " " + list.toString());
    }
    void print(const std::string& message) override {
        std::lock_guard<std::mutex> hold(m);
        prints.push_back(message);
    }
    void receiveFloat(const std::string& dest, float value) override {
        std::lock_guard<std::mutex> hold(m);
        floats.emplace_back(dest, value);
    }
    void receiveList(const std::string& dest, const pd::List& list) override {
        std::lock_guard<std::mutex> hold(m);
        lists.emplace_back(dest, list);
    }
    // Returns a copy in arrival order, made under the lock. Don't call it while holding m, which
    // it locks itself.
    std::vector<float> floatsOn(const std::string& dest) {
        std::lock_guard<std::mutex> hold(m);
        std::vector<float> out;
        for (auto& f : floats)
            if (f.first == dest) out.push_back(f.second);
        return out;
    }
    void reset() {
        std::lock_guard<std::mutex> hold(m);
        prints.clear();
        floats.clear();
        lists.clear();
        others.clear();
    }
};

// Both stay null until the environment's SetUp, which runs inside RUN_ALL_TESTS, so nothing
// initialised before main may use them.
ofxPd* engine = nullptr;
Recorder* recorder = nullptr;

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The tests count verbose lines, such as the one for a restart, so the level must let them
        // through to the sink.
        ofSetLogLevel(OF_LOG_VERBOSE);
        ofSetLogSink(captureLog);
        ofSetDataPathRoot(PD_TEST_PATCHES);
        engine = new ofxPd;
        recorder = new Recorder;
        // 32 ticks of 64 frames make the 2048-frame buffer. The last argument picks direct
        // callbacks; true would hold them until receiveMessages().
        ASSERT_TRUE(engine->init(2, 2, sampleRate, frames / 64, false));
        engine->addReceiver(*recorder);
        // These names stay subscribed for the whole run. A test that listens to another name
        // subscribes to it itself and unsubscribes at its end.
        for (const char* name : {"analysis-pitch", "analysis-env", "echo-out", "float-out", "counter-out"})
            engine->subscribe(name);
        engine->start();
    }
    void TearDown() override {
        // The engine goes before the recorder, which is registered with it as a receiver, and the
        // sink goes last so that it still takes what the engine logs on its way out.
        delete engine;
        delete recorder;
        ofSetLogSink(nullptr);
    }
};

// The initialiser registers the environment before main starts. GoogleTest owns the object from
// then on and deletes it, so nothing here may.
const auto* environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Runs buffers through the engine the way the sound stream does.
struct Stream {
    int inChannels;
    int outChannels;
    int bufferFrames;
    std::vector<float> in, out;
    // Counts on across calls of run, so a signal computed from it has no jump in phase between two
    // runs on the same Stream.
    long frame = 0;

    Stream(int inCh, int outCh, int n = frames)
        : inChannels(inCh), outChannels(outCh), bufferFrames(n),
          in(static_cast<size_t>(n) * inCh), out(static_cast<size_t>(n) * outCh) {}

    // fill(channel, frame index since start) gives each input sample.
    template <typename F>
    void run(int buffers, F fill) {
        // Each pass overwrites in and out, so after a run only the last buffer's output is left to
        // look at.
        for (int b = 0; b < buffers; ++b) {
            for (int i = 0; i < bufferFrames; ++i)
                for (int c = 0; c < inChannels; ++c) in[i * inChannels + c] = fill(c, frame + i);
            // Moved on before the engine is called: after a run, frame is one past the last
            // buffer, whose first frame is frame - bufferFrames.
            frame += bufferFrames;
            // Input goes first, so that the output fetched next can already carry it; the first
            // test checks that both fall in the same buffer.
            engine->audioIn(in.data(), bufferFrames, inChannels);
            engine->audioOut(out.data(), bufferFrames, outChannels);
        }
    }
    void runSilence(int buffers) {
        run(buffers, [](int, long) { return 0.0f; });
    }
};

// Opens a test patch for one test and closes it after.
struct OpenPatch {
    pd::Patch patch;
    explicit OpenPatch(const std::string& name) : patch(engine->openPatch(name)) {}
    // Closes the patch also when an ASSERT leaves the test early. For a patch that did not open,
    // closePatch does nothing.
    ~OpenPatch() { engine->closePatch(patch); }
};

// Sends a two-atom list, symbol then float, through the same start, add and finish steps that the
// program's messages take. It goes through the first wrapper, whichever wrapper holds the engine
// at the moment.
void sendPair(const std::string& dest, const std::string& key, float value) {
    engine->startMessage();
    engine->addSymbol(key);
    engine->addFloat(value);
    engine->finishList(dest);
}

class PdEngine : public ::testing::Test {
protected:
    void SetUp() override {
        recorder->reset();
        // Called for its side effect: it drops what the last test left, including the restart its
        // TearDown may have caused.
        takeLog();
    }
    // A 2 in, 2 out buffer of 2048 frames makes an engine left in another shape restart here, so
    // that the next test counts only its own restarts.
    void TearDown() override {
        // Back to the set-up's shape for the next test.
        Stream(2, 2).runSilence(1);
    }
};

TEST_F(PdEngine, SineThroughSigmundComesBackAsPitchAndLoudness) {
    OpenPatch analysis("analysis.pd");
    ASSERT_TRUE(analysis.patch.isValid());
    Stream stream(2, 2);
    // 22 buffers are about 1.02 s, time for the analysis to settle; the checks use the last value
    // because the first ones may cover the onset.
    stream.run(22, [](int c, long n) {
        return c == 0 ? 0.5f * static_cast<float>(std::sin(2 * pi * 440.0 * n / sampleRate)) : 0.0f;
    });

    std::vector<float> pitches = recorder->floatsOn("analysis-pitch");
    ASSERT_FALSE(pitches.empty());
    // 440 Hz is MIDI note 69.
    EXPECT_NEAR(pitches.back(), 69.0f, 0.1f);
    std::vector<float> env = recorder->floatsOn("analysis-env");
    ASSERT_FALSE(env.empty());
    // Pd's scale puts an RMS of 1 at 100 dB. A sine of amplitude 0.5 has an RMS of 0.354, which
    // gives about 90.97.
    EXPECT_NEAR(env.back(), 100 + 20 * std::log10(0.5 / std::sqrt(2.0)), 1.5);

    // The inputs reach the outputs in the same buffer, channel for channel,
    // and the outputs do not pile up from one block to the next.
    stream.run(1, [](int c, long n) { return (c == 0 ? 0.25f : -0.5f) * (n % 2 ? 1 : -1); });
    for (int i = 0; i < frames; ++i) {
        // The sign follows the absolute frame number, as in the fill. After 23 buffers frame is
        // 47104, so i = 0 is frame 45056, an even one: -0.25 is due on the left and 0.5 on the
        // right. The different levels would show swapped channels, and a doubled value would show
        // blocks adding up.
        const float sign = (stream.frame - frames + i) % 2 ? 1.0f : -1.0f;
        ASSERT_FLOAT_EQ(stream.out[2 * i], 0.25f * sign) << "frame " << i;
        ASSERT_FLOAT_EQ(stream.out[2 * i + 1], -0.5f * sign) << "frame " << i;
    }
}

TEST_F(PdEngine, SteadyStateAudioDoesNotAllocate) {
    OpenPatch analysis("analysis.pd");
    // Only counts, because the recorder's growing vectors would allocate and spoil the
    // measurement.
    struct Tally : pd::PdReceiver {
        long floats = 0;
        void receiveFloat(const std::string&, float) override { ++floats; }
    } tally;
    engine->removeReceiver(*recorder);
    engine->addReceiver(tally);
    Stream stream(2, 2);
    auto sine = [](int, long n) { return 0.5f * static_cast<float>(std::sin(2 * pi * 440.0 * n / sampleRate)); };
    // Two buffers run before the count, so that what is allocated on first use does not enter it.
    stream.run(2, sine);
    tally.floats = 0;
    const long before = threadAllocations();
    stream.run(10, sine);
    // Taken before the receivers are swapped back, as that may allocate too.
    const long allocations = threadAllocations() - before;
    // The tally is a local, so it must be off the engine before the test returns. No ASSERT stands
    // between adding and removing it, since that would leave the engine with a dead receiver.
    engine->removeReceiver(tally);
    engine->addReceiver(*recorder);
    EXPECT_GT(tally.floats, 10);  // the receivers were called all along
    EXPECT_EQ(allocations, 0);
}

TEST_F(PdEngine, FourStepListArrivesAsTwoAtomsAndPrintsOneLine) {
    OpenPatch echo("echo.pd");
    ASSERT_TRUE(echo.patch.isValid());
    sendPair("echo-in", "inputlev", 0.2f);

    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0].first, "echo-out");
    const pd::List& list = recorder->lists[0].second;
    ASSERT_EQ(list.len(), 2);
    EXPECT_TRUE(list.isSymbol(0));
    EXPECT_EQ(list.getSymbol(0), "inputlev");
    EXPECT_TRUE(list.isFloat(1));
    EXPECT_FLOAT_EQ(list.getFloat(1), 0.2f);
    // [print] hands its line over in pieces; the receiver sees it whole.
    ASSERT_EQ(recorder->prints.size(), 1u);
    // Pd's [print] puts the selector "list" before the atoms, which is why it shows here but not
    // in the received list.
    EXPECT_EQ(recorder->prints[0], "echo: list inputlev 0.2");
}

TEST_F(PdEngine, EveryKindOfValueOnASubscribedNameReachesItsCallback) {
    engine->subscribe("kinds");
    engine->sendBang("kinds");
    engine->sendFloat("kinds", -2.5f);
    engine->sendSymbol("kinds", "word");
    engine->startMessage();
    engine->addFloat(1);
    engine->addSymbol("b");
    engine->finishMessage("kinds", "hello");
    sendPair("kinds", "key", 7);
    engine->unsubscribe("kinds");
    engine->sendFloat("kinds", 1);  // no longer heard

    EXPECT_EQ(recorder->others,
              (std::vector<std::string>{"bang kinds", "symbol kinds word", "message kinds hello 1 b"}));
    // The whole vector is compared, so the float sent after unsubscribe would fail the test as a
    // second entry.
    EXPECT_EQ(recorder->floatsOn("kinds"), std::vector<float>{-2.5f});
    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0].second.toString(), "key 7");
}

TEST_F(PdEngine, LongListArrivesWholeAndItsLongPrintLineInPieces) {
    OpenPatch echo("echo.pd");
    constexpr int atoms = 300;
    engine->startMessage();
    std::string expected = "echo: list";
    for (int i = 0; i < atoms; ++i) {
        // Starting at 1000 makes each word eight characters long. With its space that is 9 times
        // 300, plus 10 for "echo: list": 2710 characters, more than the 2047 one piece may hold.
        engine->addSymbol("word" + std::to_string(1000 + i));
        expected += " word" + std::to_string(1000 + i);
    }
    engine->finishList("echo-in");

    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0].second.len(), atoms);
    EXPECT_EQ(recorder->lists[0].second.getSymbol(atoms - 1), "word1299");
    ASSERT_GE(recorder->prints.size(), 2u);
    std::string joined;
    for (const std::string& piece : recorder->prints) {
        EXPECT_LE(piece.size(), 2047u);
        joined += piece;
    }
    // Joined with nothing in between, so a character lost or added where the line was split would
    // show.
    EXPECT_EQ(joined, expected);
}

TEST_F(PdEngine, StepsOutOfOrderAreRefusedAndLeaveTheNextMessageIntact) {
    OpenPatch echo("echo.pd");
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they reach the
        // engine through the global.
        void (*steps)();
    };
    const Case cases[] = {
        {"addFloat without start", [] { engine->addFloat(1); }},
        {"addSymbol without start", [] { engine->addSymbol("x"); }},
        {"finishList without start", [] { engine->finishList("echo-in"); }},
        {"finishMessage without start", [] { engine->finishMessage("echo-in", "set"); }},
        {"start twice", [] { engine->startMessage(); engine->startMessage(); engine->addSymbol("a"); engine->addFloat(2); engine->finishList("echo-in"); }},
    };
    for (const Case& c : cases) {
        recorder->reset();
        ::testing::internal::CaptureStderr();
        c.steps();
        // Refusals are read from stderr, not from the captured log.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("refused"), std::string::npos) << c.name;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        // The refused step added nothing: a proper message still arrives as sent.
        sendPair("echo-in", "key", 5);
        ASSERT_FALSE(recorder->lists.empty()) << c.name;
        // The last list is the one to check, because "start twice" delivers a list of its own
        // before this one.
        EXPECT_EQ(recorder->lists.back().second.toString(), "key 5") << c.name;
    }
    // "start twice" kept the first message going: it arrived as "a 2".
    ASSERT_GE(recorder->lists.size(), 2u);
    // The recorder is emptied at the start of each case, so it still holds the last case only: "a
    // 2", then "key 5". This check needs "start twice" to stay last in the table.
    EXPECT_EQ(recorder->lists.front().second.toString(), "a 2");
}

TEST_F(PdEngine, FourInputBufferRestartsOnceAndThePatchKeepsItsState) {
    OpenPatch counter("counter.pd");
    ASSERT_TRUE(counter.patch.isValid());
    Stream two(2, 2);
    two.runSilence(5);  // 232 ms of engine time
    std::vector<float> before = recorder->floatsOn("counter-out");
    ASSERT_GE(before.size(), 3u);
    // Drops the log so far, so that the count below covers only the change to four inputs.
    takeLog();

    Stream four(4, 2);
    // The first of the ten buffers brings the restart and the other nine must not bring another.
    // Silence on inputs 1 and 2 leaves only 3 and 4 to be heard.
    four.run(10, [](int c, long) { return c == 2 ? 0.25f : (c == 3 ? -0.75f : 0.0f); });
    std::vector<LogLine> log = takeLog();
    EXPECT_EQ(countLines(log, OF_LOG_VERBOSE, "buffer size or num input channels updated"), 1);
    EXPECT_EQ(countLines(log, OF_LOG_VERBOSE, "output channels updated"), 0);
    EXPECT_EQ(engine->numInChannels(), 4);
    EXPECT_EQ(engine->numOutChannels(), 2);
    EXPECT_TRUE(engine->isComputingAudio());

    // Inputs 3 and 4 are heard now; the counter went on from where it was.
    EXPECT_FLOAT_EQ(four.out[0], 0.25f);
    EXPECT_FLOAT_EQ(four.out[1], -0.75f);
    EXPECT_FLOAT_EQ(four.out[2 * (frames - 1)], 0.25f);
    std::vector<float> after = recorder->floatsOn("counter-out");
    ASSERT_GE(after.size(), before.size() + 4);
    // Runs over the values from before and after the restart together. A patch loaded afresh would
    // begin its count again and break the step of one.
    for (size_t i = 1; i < after.size(); ++i) EXPECT_FLOAT_EQ(after[i], after[i - 1] + 1) << i;
}

TEST_F(PdEngine, OtherBufferLengthRestartsWithThatLength) {
    OpenPatch counter("counter.pd");
    Stream shorter(2, 2, 1024);
    shorter.runSilence(3);
    std::vector<LogLine> log = takeLog();
    EXPECT_EQ(countLines(log, OF_LOG_VERBOSE, "buffer size or num input channels updated"), 1);
    EXPECT_EQ(engine->bufferSize(), 1024);
    // 1024 frames are 16 blocks of 64.
    EXPECT_EQ(engine->ticksPerBuffer(), 16);

    // A length that is no whole number of blocks: the tail is silent, said once.
    Stream odd(4, 2, 100);
    // Filled with 9 so that a tail the engine merely left alone would not pass for silence.
    std::fill(odd.out.begin(), odd.out.end(), 9.0f);
    // Each buffer of 100 frames holds one block of 64 and a tail of 36. Both buffers have such a
    // tail, yet the error is due once.
    odd.run(2, [](int c, long) { return c == 2 ? 0.5f : 0.0f; });
    log = takeLog();
    EXPECT_EQ(countLines(log, OF_LOG_ERROR, "not a whole number"), 1);
    EXPECT_FLOAT_EQ(odd.out[0], 0.5f);
    // The left sample of the last frame in the whole block; the silence starts one frame later.
    EXPECT_FLOAT_EQ(odd.out[2 * 63], 0.5f);
    for (int i = 64; i < 100; ++i) ASSERT_EQ(odd.out[2 * i], 0.0f) << i;
}

TEST_F(PdEngine, MissingOrBrokenPatchLogsAndGivesAnInvalidHandle) {
    // A patch opened and closed first: a failed open must not wake it.
    { OpenPatch earlier("counter.pd"); }
    const char* files[] = {"missing.pd", "broken.pd", "empty.pd", "", PD_TEST_PATCHES "nowhere/x.pd"};
    for (const char* file : files) {
        // Emptied for each file, so that the count of one error belongs to that file.
        takeLog();
        pd::Patch patch = engine->openPatch(file);
        EXPECT_FALSE(patch.isValid()) << file;
        std::vector<LogLine> log = takeLog();
        EXPECT_EQ(countLines(log, OF_LOG_ERROR, "could not open patch"), 1) << file;
        engine->closePatch(patch);  // does nothing
    }
    // The engine goes on.
    OpenPatch echo("echo.pd");
    sendPair("echo-in", "still", 1);
    EXPECT_EQ(recorder->lists.size(), 1u);
}

TEST_F(PdEngine, AHalfBrokenPatchLeavesNoCopyHoweverOftenItIsReopened) {
    engine->subscribe("half-broken-out");
    // As the reset does it: close what the last open gave, open again.
    pd::Patch patch;
    for (int reset = 0; reset < 5; ++reset) {
        // On the first pass this closes a default-made handle, on later ones the invalid handle of
        // a failed open; both must be harmless.
        engine->closePatch(patch);
        patch = engine->openPatch("half-broken.pd");
        EXPECT_FALSE(patch.isValid());
    }
    EXPECT_EQ(countLines(takeLog(), OF_LOG_ERROR, "could not open patch"), 5);
    EXPECT_FALSE(engine->exists("half-broken-in"));
    // Copies left behind by the five opens would each answer this bang.
    engine->sendBang("half-broken-in");
    EXPECT_LE(recorder->floatsOn("half-broken-out").size(), 1u);
    engine->unsubscribe("half-broken-out");
}

TEST_F(PdEngine, RandomBytesAreRefusedBeforeAnyOfThemRuns) {
    // A writable array, because mkdtemp puts the real folder name in place of the X's.
    char pattern[] = "/tmp/velmoor-random-patch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/noise.pd";
    {
        // Noise with messages in it that would reach a receiver if evaluated.
        std::mt19937 noise(9);
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // engine opens it.
        std::ofstream out(file, std::ios::binary);
        for (int chunk = 0; chunk < 8; ++chunk) {
            // The seed is fixed, so each run writes the same noise. The semicolon after each 512
            // bytes ends the noise as one Pd message, which leaves the line after it a well-formed
            // message of its own.
            for (int i = 0; i < 512; ++i) out.put(static_cast<char>(noise() & 0xff));
            out << "\n;\nrandom-bytes-out " << chunk << ";\n";
        }
    }
    engine->subscribe("random-bytes-out");
    pd::Patch patch = engine->openPatch(file);
    EXPECT_FALSE(patch.isValid());
    EXPECT_EQ(countLines(takeLog(), OF_LOG_ERROR, "nothing of it was run"), 1);
    EXPECT_TRUE(recorder->floatsOn("random-bytes-out").empty());
    // GoogleTest evaluates the streamed text only on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(recorder->prints.empty()) << "the engine read some of it: " << recorder->prints.front();
    engine->unsubscribe("random-bytes-out");
    std::filesystem::remove_all(pattern);
}

// As the program runs: a relative data folder, resolved from the working
// folder, for both the patch and the search path.
TEST_F(PdEngine, RelativeDataFolderServesPatchAndSearchPath) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // From the nested folder, "../" leads back to the test patches, so both the patch and "lib"
    // are found only if the relative root is resolved from here.
    ASSERT_EQ(chdir(PD_TEST_PATCHES "nested"), 0);
    ofSetDataPathRoot("../");
    engine->addToSearchPath("lib");
    pd::Patch patch = engine->openPatch("nested/uses-abstraction.pd");
    // Root and working folder are put back before the first check on the patch, so that a failure
    // there does not carry them into later tests.
    ofSetDataPathRoot(PD_TEST_PATCHES);
    ASSERT_EQ(chdir(previous), 0);

    ASSERT_TRUE(patch.isValid());
    EXPECT_EQ(patch.filename(), "uses-abstraction.pd");
    // Kept absolute, so that Pd's objects that resolve against the working
    // folder and those that resolve against the patch's agree.
    EXPECT_TRUE(std::filesystem::path(patch.path()).is_absolute()) << patch.path();
    EXPECT_TRUE(std::filesystem::equivalent(patch.path(), PD_TEST_PATCHES "nested")) << patch.path();
    engine->sendFloat("abs-in", 21);
    EXPECT_EQ(recorder->floatsOn("float-out"), std::vector<float>{42});
    engine->closePatch(patch);
}

// A mono 16-bit WAV file of a 441 Hz sine at half scale.
void writeSineWav(const std::string& file, int frameCount) {
    std::ofstream out(file, std::ios::binary);
    // WAV numbers are little-endian: 44100, which is 0xAC44, goes out in four bytes as 44 AC 00
    // 00.
    const auto le = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const uint32_t dataBytes = uint32_t(frameCount) * 2;
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of the 44-byte header, plus the
    // data.
    le(36 + dataBytes, 4);
    out << "WAVEfmt ";
    // In order: format chunk length, PCM, one channel, sample rate, bytes per second, bytes per
    // frame and bits per sample. With mono 16-bit, a frame is 2 bytes.
    le(16, 4), le(1, 2), le(1, 2), le(sampleRate, 4), le(sampleRate * 2, 4), le(2, 2), le(16, 2);
    out << "data";
    le(dataBytes, 4);
    // 441 Hz gives a period of exactly 100 samples, so sample 25 falls on the crest and the file
    // really reaches 16384 of 32768, or 0.5. The cast goes through int16_t so that negative
    // samples keep their two's complement bits.
    for (int n = 0; n < frameCount; ++n)
        le(uint16_t(int16_t(16384 * std::sin(2 * pi * 441.0 * n / sampleRate))), 2);
}

// As the program lays itself out: working folder Resources, data folder
// "../Resources/data/", the patch in its pd folder with a sound file beside
// it. The path [file which] hands back must be one that soundfiler and
// readsf~ open, though they resolve relative names against the patch's own
// folder and [file which] answers relative to the working folder.
TEST_F(PdEngine, AFileFoundByFileWhichOpensInSoundfilerAndReadsf) {
    char pattern[] = "/tmp/velmoor-resolve-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path top(pattern), pdFolder = top / "Resources/data/pd";
    std::filesystem::create_directories(pdFolder);
    std::filesystem::copy_file(PD_TEST_PATCHES "resolve/which-then-read.pd", pdFolder / "which-then-read.pd");
    // Longer than the single buffer played below, so the file does not run out within it.
    const int fileFrames = 3 * frames;
    writeSineWav((pdFolder / "beside.wav").string(), fileFrames);
    for (const char* name : {"resolve-frames", "resolve-missing"}) engine->subscribe(name);

    // Back to the tests' own working folder and data folder however this ends.
    struct Restore {
        char folder[4096];
        Restore() {
            // An empty folder marks that the old one is unknown; the destructor then stays where
            // it is.
            if (!getcwd(folder, sizeof folder)) folder[0] = 0;
        }
        ~Restore() {
            ofSetDataPathRoot(PD_TEST_PATCHES);
            // ADD_FAILURE because the ASSERT macros return from the function, which a destructor
            // does not allow.
            if (folder[0] && chdir(folder) != 0) ADD_FAILURE() << "could not return to " << folder;
        }
    } restore;
    ASSERT_EQ(chdir((top / "Resources").c_str()), 0);
    ofSetDataPathRoot("../Resources/data/");
    engine->addToSearchPath("pd");
    pd::Patch patch = engine->openPatch("pd/which-then-read.pd");
    ASSERT_TRUE(patch.isValid());

    engine->sendBang("resolve-go");
    {
        // The block releases the lock before floatsOn is called, which takes the same mutex and
        // would otherwise hang.
        std::lock_guard<std::mutex> hold(recorder->m);
        for (const std::string& other : recorder->others)
            EXPECT_EQ(other.find("resolve-missing"), std::string::npos) << "file which found no " << other;
    }
    EXPECT_EQ(recorder->floatsOn("resolve-frames"), std::vector<float>{float(fileFrames)});
    engine->sendBang("resolve-play");
    Stream stream(2, 2);
    stream.runSilence(1);
    float peak = 0;
    for (float sample : stream.out) peak = std::max(peak, std::fabs(sample));
    EXPECT_NEAR(peak, 0.5f, 0.01f) << "readsf~ played nothing";
    {
        std::lock_guard<std::mutex> hold(recorder->m);
        for (const std::string& line : recorder->prints) EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }

    engine->closePatch(patch);
    // The search path belongs to the shared engine, so "pd" is taken off again for the tests that
    // follow.
    engine->clearSearchPath();
    for (const char* name : {"resolve-frames", "resolve-missing"}) engine->unsubscribe(name);
    // The working folder is still inside top at this point. Restore leaves it afterwards, by the
    // absolute path it saved at the start.
    std::filesystem::remove_all(top);
}

TEST_F(PdEngine, ClosingTwiceThroughCopiesClosesOnce) {
    pd::Patch patch = engine->openPatch("echo.pd");
    ASSERT_TRUE(patch.isValid());
    // The copy still holds what it was given when patch is closed, so closePatch has to notice by
    // other means that the patch behind it is gone.
    pd::Patch copy = patch;
    engine->closePatch(patch);
    EXPECT_FALSE(patch.isValid());
    engine->closePatch(copy);  // already closed: left alone
    EXPECT_FALSE(copy.isValid());
    sendPair("echo-in", "gone", 1);
    EXPECT_TRUE(recorder->lists.empty());
}

TEST_F(PdEngine, ClosedPatchStopsAnsweringAndReopensWithSubscriptionsKept) {
    pd::Patch patch = engine->openPatch("echo.pd");
    engine->closePatch(patch);
    sendPair("echo-in", "between", 1);  // nothing receives it: dropped
    EXPECT_TRUE(recorder->lists.empty());
    patch = engine->openPatch("echo.pd");
    sendPair("echo-in", "again", 1);
    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0].second.toString(), "again 1");
    engine->closePatch(patch);
}

TEST_F(PdEngine, PatchAskingToQuitLeavesTheProgramRunning) {
    OpenPatch quit("quit.pd");
    EXPECT_TRUE(quit.patch.isValid());
    // It did ask, and was told no.
    int refusals = 0;
    // The comparison adds 0 or 1 for each line; the patch asks twice while it is being opened.
    for (const std::string& line : recorder->prints) refusals += line.find("quit ignored") != std::string::npos;
    EXPECT_EQ(refusals, 2);
    EXPECT_TRUE(engine->isComputingAudio());
    Stream(2, 2).runSilence(2);
    OpenPatch echo("echo.pd");
    sendPair("echo-in", "alive", 1);
    EXPECT_EQ(recorder->lists.size(), 1u);
}

TEST_F(PdEngine, ReceiverMaySendBackIntoTheEngineFromInsideIt) {
    OpenPatch echo("echo.pd");
    struct Bouncer : pd::PdReceiver {
        int bounces = 0;
        void receiveFloat(const std::string& dest, float value) override {
            // Sending 0 brings back 1, which is sent again and brings 2, and so on. The bounces
            // are for 1, 2, 3 and 4, and 5 ends the chain.
            if (dest == "float-out" && value < 5) {
                ++bounces;
                engine->sendFloat("float-in", value);  // answers again with value + 1
            }
        }
    } bouncer;
    engine->addReceiver(bouncer);
    engine->sendFloat("float-in", 0);
    engine->removeReceiver(bouncer);
    EXPECT_EQ(bouncer.bounces, 4);
    // The calls are nested, so this rising order also needs the recorder to hear each value before
    // the bouncer answers it; the other way round it would be 5 down to 1.
    EXPECT_EQ(recorder->floatsOn("float-out"), (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST_F(PdEngine, MessagesBetweenAudioBuffersOfAnotherThreadArriveWhole) {
    OpenPatch echo("echo.pd");
    std::atomic<bool> done{false};
    std::thread audio([&] {
        // Buffers of a single block let go of the engine often, which gives the sends many places
        // to fall between them.
        Stream stream(2, 2, 64);
        while (!done.load(std::memory_order_relaxed)) stream.runSilence(1);
    });
    constexpr int messages = 2000;
    for (int i = 0; i < messages; ++i) sendPair("echo-in", "n" + std::to_string(i % 7), static_cast<float>(i));
    done = true;
    // Must come before the lists are read, since the checks below go through them without the
    // lock.
    audio.join();
    ASSERT_EQ(recorder->lists.size(), static_cast<size_t>(messages));
    for (int i = 0; i < messages; ++i)
        ASSERT_EQ(recorder->lists[i].second.toString(), "n" + std::to_string(i % 7) + " " + std::to_string(i)) << i;
}

TEST_F(PdEngine, WrapperThatWasNeverStartedDoesNothingAndSaysSo) {
    ofxPd idle;
    // The 3s in out show whether audioOut wrote anything: a wrapper that was not started must
    // leave the buffer as it is.
    std::vector<float> out(frames * 2, 3.0f), in(frames * 2, 1.0f);
    idle.audioIn(in.data(), frames, 2);
    idle.audioOut(out.data(), frames, 2);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out.back(), 3.0f);

    idle.startMessage();
    idle.addSymbol("xpo0");
    idle.addFloat(1);
    idle.finishList("TO_PD_XV");
    idle.subscribe("x");
    EXPECT_FALSE(idle.openPatch("echo.pd").isValid());
    std::vector<LogLine> log = takeLog();
    // One line for the message as a whole, not one for each of its steps.
    EXPECT_EQ(countLines(log, OF_LOG_VERBOSE, "dropped: the engine is not started"), 1);
    EXPECT_EQ(countLines(log, OF_LOG_ERROR, "could not open patch"), 1);
    EXPECT_FALSE(idle.isMessageInProgress());
}

TEST_F(PdEngine, QueuedModeHoldsTheAnswersUntilTheyAreFetched) {
    OpenPatch echo("echo.pd");
    // A second init on the running engine changes the mode but keeps the open patch, which still
    // answers below.
    ASSERT_TRUE(engine->init(2, 2, sampleRate, frames / 64, true));
    sendPair("echo-in", "held", 3);
    // Even a whole audio buffer must not deliver the held answers; only receiveMessages does.
    Stream(2, 2).runSilence(1);
    EXPECT_TRUE(recorder->lists.empty());
    EXPECT_TRUE(recorder->prints.empty());
    engine->receiveMessages();
    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0].second.toString(), "held 3");
    ASSERT_EQ(recorder->prints.size(), 1u);
    EXPECT_EQ(recorder->prints[0], "echo: list held 3");

    // Back to direct callbacks, which the other tests count on.
    ASSERT_TRUE(engine->init(2, 2, sampleRate, frames / 64, false));
    sendPair("echo-in", "direct", 4);
    ASSERT_EQ(recorder->lists.size(), 2u);
    EXPECT_TRUE(engine->isComputingAudio());
}

// The program's object can be made more than once in a process (tests do):
// the engine stays, the newest wrapper gets its callbacks, and a wrapper
// that goes takes its patches and subscriptions with it.
TEST_F(PdEngine, SecondWrapperTakesTheEngineOverAndLeavesNothingBehind) {
    {
        ofxPd second;
        Recorder secondRecorder;
        ASSERT_TRUE(second.init(2, 2, sampleRate, frames / 64, false));
        second.addReceiver(secondRecorder);
        second.subscribe("echo-out");
        second.start();
        pd::Patch patch = second.openPatch("echo.pd");
        ASSERT_TRUE(patch.isValid());
        // Sent through the first wrapper, yet the second one's recorder hears it: both sit on the
        // same Pd engine, and the callbacks go to the wrapper that called init last.
        sendPair("echo-in", "second", 1);
        EXPECT_EQ(secondRecorder.lists.size(), 1u);
        EXPECT_TRUE(recorder->lists.empty());
    }
    sendPair("echo-in", "after", 1);  // its patch went with it: nothing answers
    // Takes the callbacks back for the shared wrapper. Its own subscription to echo-out still
    // holds, as the answer below shows.
    ASSERT_TRUE(engine->init(2, 2, sampleRate, frames / 64, false));
    EXPECT_TRUE(engine->isComputingAudio());
    OpenPatch echo("echo.pd");
    sendPair("echo-in", "first", 2);
    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0].second.toString(), "first 2");
}

TEST_F(PdEngine, MessageToAnUnknownNameIsDroppedQuietly) {
    sendPair("nobody-listens-here", "key", 1);
    engine->sendFloat("nobody-listens-here", 2);
    std::vector<LogLine> log = takeLog();
    // One line for each dropped send, the list and the float.
    EXPECT_EQ(countLines(log, OF_LOG_VERBOSE, "no receiver named"), 2);
    EXPECT_EQ(countLines(log, OF_LOG_ERROR, ""), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Sets up the engine environment, runs the tests and tears it down; the result is non-zero if
    // one failed.
    return RUN_ALL_TESTS();
}
