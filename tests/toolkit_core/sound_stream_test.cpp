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
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "ofBaseApp.h"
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
        int status = 0;
        for (int i = 0; i < 500; ++i) {
            if (waitpid(jackPid, &status, WNOHANG) == jackPid) {
                jackPid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the JACK server did not end within 5 s of signal " << signal;
        kill(jackPid, SIGKILL);
        waitpid(jackPid, &status, 0);
        jackPid = -1;
    }

    // No server, registry entry or shared memory of the name is left.
    void clearServerName() const {
        const std::string clear = "bash " JACK_DUMMY_SCRIPT " clear '" + name + "'";
        EXPECT_EQ(std::system(clear.c_str()), 0) << "could not clear the JACK server name " << name;
    }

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

TEST_F(JackDummyTest, TheServerGoingAwayMidStreamLeavesAStreamThatStopsAndClosesSafely) {
    CountingApp app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 2, 44100, 2048, 3));
    ASSERT_TRUE(waitFor(app.outBuffers, 2));
    endServer(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(stream.isRunning());
    stream.stop();
    stream.close();
    EXPECT_FALSE(stream.isOpen());
}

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
