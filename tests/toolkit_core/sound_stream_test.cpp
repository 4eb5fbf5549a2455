// The sound stream against a JACK server with its dummy driver, started by
// the test under a name of its own; and opens that must fail cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <RtAudio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ofBaseApp.h"
#include "ofLog.h"
#include "ofSoundStream.h"

extern char** environ;

namespace {
// Audio thread writes, the test reads; nothing but relaxed atomics.
struct CountingApp : ofBaseApp {
    void audioIn(float*, int bufferSize, int nChannels) override {
        inBuffers.fetch_add(1, std::memory_order_relaxed);
        inSize.store(bufferSize, std::memory_order_relaxed);
        inChannels.store(nChannels, std::memory_order_relaxed);
    }
    void audioOut(float* output, int bufferSize, int nChannels) override {
        if (outBuffers.load(std::memory_order_relaxed) + 1 != inBuffers.load(std::memory_order_relaxed))
            outOfOrder.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < bufferSize * nChannels; ++i)
            if (output[i] != 0.0f) {
                notSilentOnEntry.fetch_add(1, std::memory_order_relaxed);
                break;
            }
        for (int i = 0; i < bufferSize * nChannels; ++i) output[i] = 0.25f;
        outSize.store(bufferSize, std::memory_order_relaxed);
        outChannels.store(nChannels, std::memory_order_relaxed);
        outBuffers.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int> inBuffers{0}, outBuffers{0}, inSize{0}, outSize{0}, inChannels{0}, outChannels{0};
    std::atomic<int> outOfOrder{0}, notSilentOnEntry{0};
};

// Holds the audio thread inside the next buffer until released, so that the
// server can be killed while a callback runs.
struct HoldingApp : CountingApp {
    void audioOut(float* output, int bufferSize, int nChannels) override {
        CountingApp::audioOut(output, bufferSize, nChannels);
        if (!holdNext.exchange(false)) return;
        holding.store(1);
        for (int i = 0; i < 500 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::atomic<bool> holdNext{false}, release{false};
    std::atomic<int> holding{0};
};

// The lines logged while it lives.
struct LogCapture {
    LogCapture() {
        lines().clear();
        ofSetLogSink([](ofLogLevel, const std::string& module, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex());
            lines().push_back(module + ": " + message);
        });
    }
    ~LogCapture() { ofSetLogSink(nullptr); }
    int count(const std::string& part) const {
        std::lock_guard<std::mutex> lock(mutex());
        int n = 0;
        for (const std::string& line : lines()) n += line.find(part) != std::string::npos;
        return n;
    }
    std::string all() const {
        std::lock_guard<std::mutex> lock(mutex());
        std::string text = "logged:\n";
        for (const std::string& line : lines()) text += line + "\n";
        return text;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> kept;
        return kept;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
};

// Runs `step`; if it has not returned within 5 s the test fails, naming it,
// and the process ends there, since a thread stuck in the audio library
// cannot be got back.
void returnsWithin(const char* what, const std::function<void()>& step) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500; ++i) {
            if (done.load()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::fprintf(stderr, "FAILED: %s did not return within 5 s\n", what);
        std::_Exit(1);
    });
    step();
    done.store(true);
    watchdog.join();
}

bool commandExists(const char* name) {
    const std::string check = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(check.c_str()) == 0;
}

class JackDummyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!commandExists("jackd") || !commandExists("jack_lsp")) GTEST_SKIP() << "jackd is not installed";
        // The run's server name (tools/test.sh), else one of this process.
        const char* runName = std::getenv("VELMOOR_JACK_SERVER");
        name = runName && *runName ? runName : "toolkit-core-" + std::to_string(getpid());
        clearServerName();
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        // A long client timeout (-t, ms): on a loaded machine the default
        // half second lets a client's connection fail now and then.
        const char* args[] = {"jackd", "-n", name.c_str(), "-r", "-t", "5000", "-d", "dummy", "-r", "44100",
                              "-p",    "2048", "-C", "2", "-P", "2", nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        jackLog = "/tmp/" + name + ".log";
        posix_spawn_file_actions_addopen(&quiet, 1, jackLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        const int failed = posix_spawnp(&jackPid, "jackd", &quiet, nullptr, const_cast<char**>(args), environ);
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_EQ(failed, 0) << "could not start jackd";
        for (int i = 0; i < 100; ++i) {
            if (std::system("jack_lsp >/dev/null 2>&1") == 0) {
                // A client that opens while the server is still noticing the
                // last one has gone (jack_lsp here) can be refused: let it settle.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return;
            }
            int status = 0;
            if (waitpid(jackPid, &status, WNOHANG) == jackPid) {
                jackPid = -1;
                // JACK runs a handful of servers per machine at most; other
                // programs' servers can use them all up.
                std::ifstream log(jackLog);
                const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
                if (said.find("Too many servers") != std::string::npos)
                    GTEST_SKIP() << "JACK refuses another server: too many are running on this machine";
                FAIL() << "jackd ended at start:\n" << said;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the JACK dummy server did not come up";
    }
    void TearDown() override {
        endServer(SIGTERM);
        if (HasFailure()) {
            // What the server said helps when the stream would not open.
            const std::string show = "cat " + jackLog + " >&2";
            (void)std::system(show.c_str());
        }
        if (!jackLog.empty()) unlink(jackLog.c_str());
        // Nothing of the server is left, however it ended.
        clearServerName();
        unsetenv("JACK_DEFAULT_SERVER");
    }

    // Sends the server `signal` and reaps it; KILL if it has not ended after 5 s.
    void endServer(int signal) {
        if (jackPid <= 0) return;
        kill(jackPid, signal);
        if (reapServerWithin(5000)) return;
        ADD_FAILURE() << "the JACK server did not end within 5 s of signal " << signal;
        kill(jackPid, SIGKILL);
        int status = 0;
        waitpid(jackPid, &status, 0);
        jackPid = -1;
    }

    bool reapServerWithin(int ms) {
        int status = 0;
        for (int i = 0; i < ms / 10; ++i) {
            if (waitpid(jackPid, &status, WNOHANG) == jackPid) {
                jackPid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // No server, registry entry or shared memory of the name is left.
    void clearServerName() const {
        const std::string clear = "bash " JACK_DUMMY_SCRIPT " clear '" + name + "'";
        EXPECT_EQ(std::system(clear.c_str()), 0) << "could not clear the JACK server name " << name;
    }

    // Waits up to 3 s.
    static bool waitFor(const std::atomic<int>& counter, int atLeast) {
        for (int i = 0; i < 300 && counter.load() < atLeast; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return counter.load() >= atLeast;
    }
    pid_t jackPid = -1;
    std::string name, jackLog;
};
}  // namespace

TEST_F(JackDummyTest, DuplexStreamCallsAudioInThenAudioOutEveryBuffer) {
    CountingApp app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 2, 44100, 2048, 3));
    EXPECT_TRUE(stream.isRunning());
    ASSERT_TRUE(waitFor(app.outBuffers, 4)) << "no audio callbacks";
    EXPECT_EQ(stream.getBufferSize(), 2048);
    EXPECT_EQ(app.inSize.load(), 2048);
    EXPECT_EQ(app.outSize.load(), 2048);
    EXPECT_EQ(app.inChannels.load(), 2);
    EXPECT_EQ(app.outChannels.load(), 2);
    EXPECT_EQ(app.outOfOrder.load(), 0);
    EXPECT_EQ(app.notSilentOnEntry.load(), 0) << "the output buffer must arrive silent";

    stream.stop();
    EXPECT_FALSE(stream.isRunning());
    const int stopped = app.outBuffers.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(app.outBuffers.load(), stopped);

    ASSERT_TRUE(stream.start());
    EXPECT_TRUE(waitFor(app.outBuffers, stopped + 2));
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    stream.close();  // closing twice is harmless
}

// An open in the background ends as setup's does; a call that comes while
// it is under way waits for it, so a stream closed at once stays closed.
TEST_F(JackDummyTest, AStreamOpenedInTheBackgroundRunsOrClosesLikeOneSetUp) {
    for (const bool closeAtOnce : {false, true}) {
        CountingApp app;
        ofSoundStream stream;
        stream.setupInBackground(&app, 2, 2, 44100, 2048, 3);
        EXPECT_EQ(stream.getNumInputChannels(), 2);
        if (closeAtOnce) {
            stream.close();
            EXPECT_FALSE(stream.isOpen());
            const int buffers = app.outBuffers.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            EXPECT_EQ(app.outBuffers.load(), buffers) << "buffers after the close";
        } else {
            EXPECT_TRUE(stream.isRunning());
            EXPECT_EQ(stream.getBufferSize(), 2048);
            EXPECT_TRUE(waitFor(app.outBuffers, 4)) << "no audio callbacks";
            EXPECT_EQ(app.outOfOrder.load(), 0);
        }
    }
}

// A buffer held inside the application longer than a stop waits for the
// server (1.5 s): the close still returns only once the buffer has left the
// application, which its owner may destroy right after.
TEST_F(JackDummyTest, ACloseReturnsOnlyOnceABufferUnderWayHasLeftTheApplication) {
    struct InsideApp : HoldingApp {
        void audioOut(float* output, int bufferSize, int nChannels) override {
            inside.store(1);
            HoldingApp::audioOut(output, bufferSize, nChannels);
            inside.store(0);
        }
        std::atomic<int> inside{0};
    } app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 2, 44100, 2048, 3));
    ASSERT_TRUE(waitFor(app.outBuffers, 2)) << "no audio callbacks";
    app.holdNext.store(true);
    ASSERT_TRUE(waitFor(app.holding, 1)) << "no buffer was held";
    std::thread releaser([&app] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        app.release.store(true);
    });
    stream.close();
    EXPECT_EQ(app.inside.load(), 0) << "the close returned while a buffer was inside the application";
    releaser.join();
    const int buffers = app.outBuffers.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(app.outBuffers.load(), buffers) << "buffers after the close";
}

// When the server is killed, what the stream's owner does next, and when.
enum class Ending { stopAndCloseAtOnce, destroyAtOnce, stopAndCloseOnceNoticed };

struct ServerLoss {
    const char* moment;  // "after a buffer" or "in a buffer"
    int signal;
    Ending ending;
};

void PrintTo(const ServerLoss& loss, std::ostream* out) {
    const char* endings[] = {"stop and close at once", "destroy at once", "stop and close once the stream noticed"};
    *out << loss.moment << ", " << strsignal(loss.signal) << ", " << endings[static_cast<int>(loss.ending)];
}

class ServerGoingAwayTest : public JackDummyTest, public ::testing::WithParamInterface<ServerLoss> {};

// The server dies right after a buffer, or while the audio thread is inside
// one. Whatever the stream's owner does next, and when, stop, close and
// destruction return at once and one log line says that the server went
// away. Run many times in one process: a client that libjack failed to
// close would hold up every later open there.
TEST_P(ServerGoingAwayTest, TheServerGoingAwayMidStreamLeavesAStreamThatStopsAndClosesSafely) {
    const ServerLoss loss = GetParam();
    LogCapture log;
    HoldingApp app;
    auto stream = std::make_unique<ofSoundStream>();
    ASSERT_TRUE(stream->setup(&app, 2, 2, 44100, 2048, 3));
    ASSERT_TRUE(waitFor(app.outBuffers, 2)) << "no audio callbacks";

    if (std::string(loss.moment) == "in a buffer") {
        app.holdNext.store(true);
        ASSERT_TRUE(waitFor(app.holding, 1)) << "the audio thread never held a buffer";
        // The buffer is let go once the server has ended, or after a second
        // if the server waits for it.
        kill(jackPid, loss.signal);
        reapServerWithin(1000);
        app.release.store(true);
        endServer(SIGKILL);
    } else {
        const int buffers = app.outBuffers.load();
        ASSERT_TRUE(waitFor(app.outBuffers, buffers + 1)) << "no next buffer";
        endServer(loss.signal);
    }

    if (loss.ending == Ending::stopAndCloseOnceNoticed) {
        for (int i = 0; i < 500 && stream->isRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(stream->isRunning()) << "the stream did not notice the server's end within 5 s";
    }
    if (loss.ending == Ending::destroyAtOnce) {
        returnsWithin("the destruction of the stream", [&] { stream.reset(); });
    } else {
        returnsWithin("stop", [&] { stream->stop(); });
        EXPECT_FALSE(stream->isRunning());
        returnsWithin("close", [&] { stream->close(); });
        EXPECT_FALSE(stream->isOpen());
        returnsWithin("a second close", [&] { stream->close(); });
        returnsWithin("the destruction of the stream", [&] { stream.reset(); });
    }
    EXPECT_EQ(log.count("the audio server went away"), 1) << log.all();
}

std::vector<ServerLoss> serverLosses() {
    std::vector<ServerLoss> losses;
    for (const char* moment : {"after a buffer", "in a buffer"})
        for (int signal : {SIGTERM, SIGKILL})
            for (Ending ending : {Ending::stopAndCloseAtOnce, Ending::destroyAtOnce, Ending::stopAndCloseOnceNoticed})
                losses.push_back({moment, signal, ending});
    return losses;
}

INSTANTIATE_TEST_SUITE_P(Moments, ServerGoingAwayTest, ::testing::ValuesIn(serverLosses()));

TEST_F(JackDummyTest, AnOpenTheDeviceRefusesGivesFalseAndNothingRuns) {
    struct Case {
        const char* what;
        int out, in, rate;
    };
    const Case cases[] = {
        {"more inputs than the device has", 2, 64, 44100},
        {"a sample rate the server does not run", 2, 2, 96000},
    };
    for (const Case& c : cases) {
        CountingApp app;
        ofSoundStream stream;
        EXPECT_FALSE(stream.setup(&app, c.out, c.in, c.rate, 2048, 3)) << c.what;
        EXPECT_FALSE(stream.isOpen()) << c.what;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(app.outBuffers.load(), 0) << c.what;
        stream.stop();
        stream.close();
    }
}

// Ways offered one after another: each refusal's reason reaches the next
// question, the first way that opens is kept with its own channel counts,
// and when every way is refused nothing runs.
TEST_F(JackDummyTest, GivenWaysToOpenTheStreamTakesTheFirstThatOpensWithItsOwnChannels) {
    ofSoundStreamDevices refused;  // no device of that index
    refused.api = RtAudio::UNIX_JACK;
    refused.outputDevice = refused.inputDevice = 99;
    ofSoundStreamDevices tooManyInputs;
    tooManyInputs.api = RtAudio::UNIX_JACK;
    tooManyInputs.inputChannels = 64;
    ofSoundStreamDevices mono;
    mono.api = RtAudio::UNIX_JACK;
    mono.inputChannels = 1;
    mono.outputChannels = 1;
    const struct {
        const char* what;
        std::vector<ofSoundStreamDevices> ways;
        bool opens;
        int inputs, outputs;
    } cases[] = {
        {"the third way opens", {refused, tooManyInputs, mono}, true, 1, 1},
        {"the first way opens", {ofSoundStreamDevices{}, mono}, true, 2, 2},
        {"every way is refused", {refused, tooManyInputs}, false, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountingApp app;
        ofSoundStream stream;
        std::vector<std::string> failures;  // the opening thread's, read once the open is over
        size_t offered = 0;
        stream.setupInBackground(&app, 2, 2, 44100, 2048, 3, [&](const std::string& lastFailure) {
            failures.push_back(lastFailure);
            std::optional<ofSoundStreamDevices> next;
            if (offered < c.ways.size()) next = c.ways[offered++];
            return next;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (stream.isOpening() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(stream.isOpening());
        EXPECT_EQ(stream.isRunning(), c.opens);
        EXPECT_EQ(stream.getNumInputChannels(), c.inputs);
        EXPECT_EQ(stream.getNumOutputChannels(), c.outputs);
        // One question per way tried, and one more when all were refused.
        const size_t tried = c.opens ? offered : c.ways.size() + 1;
        ASSERT_EQ(failures.size(), tried);
        EXPECT_EQ(failures.front(), "");
        for (size_t i = 1; i < failures.size(); ++i) EXPECT_NE(failures[i], "") << "no reason for way " << i;
        if (c.opens) {
            EXPECT_TRUE(waitFor(app.outBuffers, 4)) << "no audio callbacks";
            EXPECT_EQ(app.inChannels.load(), c.inputs);
            EXPECT_EQ(app.outChannels.load(), c.outputs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(app.outBuffers.load(), 0);
        }
        stream.close();
    }
}

TEST(SoundStreamTest, WithNoAudioDeviceSetupGivesFalseAndTheProgramGoesOn) {
    setenv("JACK_DEFAULT_SERVER", "toolkit-core-no-such-server", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    {
        RtAudio probe;
        if (probe.getDeviceCount() > 0) GTEST_SKIP() << "this machine has an audio device without a server";
    }
    CountingApp app;
    ofSoundStream stream;
    EXPECT_FALSE(stream.setup(&app, 2, 2, 44100, 2048, 3));
    EXPECT_FALSE(stream.isRunning());
    EXPECT_FALSE(stream.start());
    stream.close();
    unsetenv("JACK_DEFAULT_SERVER");
}
