// The desktop's document opener, with a stand-in xdg-open first on PATH that
// behaves like xdg-open's generic mode: it keeps the "viewer" in the
// foreground until the test lets it go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "documents.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls until the condition holds or ten seconds have gone by.
template <typename Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The state letter of a process from /proc ('Z' for a zombie), or 0 once it is gone.
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The stand-in writes its arguments and the descriptors it was started with
// (as "N -> target" lines), its process number last, then blocks reading the
// fifo until the test writes to it.
class DesktopOpener : public ::testing::Test {
protected:
    std::string folder, script, fifo, savedPath;
    bool released = false;

    std::string file(const char* name) const { return folder + "/" + name; }

    void SetUp() override {
        char pattern[] = "/tmp/velmoor-opener-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        script = file("xdg-open");
        fifo = file("release");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::ofstream(script) << "#!/bin/sh\n"
                              // Another process lists the shell's descriptors and writes the
                              // file itself: a redirection would add descriptors to the shell.
                              << "find /proc/$$/fd -mindepth 1 -maxdepth 1 -fprintf " << file("descriptors")
                              << " '%f -> %l\\n'\n"
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << file("arguments") << "\n"
                              << "echo $$ > " << file("pid.part") << " && mv " << file("pid.part") << " "
                              << file("pid") << "\n"
                              << "read line < " << fifo << "\n";
        chmod(script.c_str(), 0755);
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        release();
        setenv("PATH", savedPath.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Lets the stand-in viewer end.
    void release() {
        if (released || !fs::exists(file("pid"))) return;
        released = true;
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            (void)!write(fd, "\n", 1);
            close(fd);
        }
    }

    pid_t viewerPid() { return static_cast<pid_t>(std::atoi(readFile(file("pid")).c_str())); }

    // Runs the opener off the test's thread, so that an opener that waits
    // for the viewer fails the test instead of hanging it.
    int openReturningWhileTheViewerRuns(const std::string& path) {
        auto call = std::async(std::launch::async, [path] { return runDesktopOpener(path); });
        const bool started = waitFor([&] { return fs::exists(file("pid")); });
        const bool returned = call.wait_for(10s) == std::future_status::ready;
        EXPECT_TRUE(started) << "the stand-in opener never ran";
        EXPECT_TRUE(returned) << "the opener waited for the viewer";
        if (started) EXPECT_EQ(kill(viewerPid(), 0), 0) << "the viewer should still run";
        if (!returned) release();
        return call.get();
    }
};

TEST_F(DesktopOpener, ReturnsAtOnceWhileTheViewerRunsAndHandsOverNoDescriptorOfOurs) {
    // Stand-ins for the audio server's sockets and a file of ours, none
    // marked close-on-exec.
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const int ours = open(file("ours").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(ours, 0);

    EXPECT_EQ(openReturningWhileTheViewerRuns("../Resources/data/info.pdf"), 0);

    std::istringstream descriptors(readFile(file("descriptors")));
    std::string line;
    int seen = 0;
    while (std::getline(descriptors, line)) {
        const int fd = std::atoi(line.c_str());
        ++seen;
        // The shell keeps the script it reads open; that one is its own.
        if (fd <= 2 || line.find(script) != std::string::npos) continue;
        ADD_FAILURE() << "descriptor reached the opener: " << line;
    }
    EXPECT_GE(seen, 3) << readFile(file("descriptors"));
    close(sockets[0]);
    close(sockets[1]);
    close(ours);

    // Once the viewer ends it is reaped: no zombie stays behind.
    const pid_t viewer = viewerPid();
    release();
    EXPECT_TRUE(waitFor([&] { return processState(viewer) == 0; }))
        << "the ended viewer is still listed, state " << processState(viewer);
}

TEST_F(DesktopOpener, ThePathReachesTheOpenerAsOneArgumentWithoutAShell) {
    const std::string path = folder + "/a b;touch " + folder + "/injected $(id).pdf";
    EXPECT_EQ(openReturningWhileTheViewerRuns(path), 0);
    EXPECT_EQ(readFile(file("arguments")), path + "\n");
    EXPECT_FALSE(fs::exists(file("injected")));
}

// The program names its documents relative to its working folder; the
// opener hands them to a viewer that may run anywhere.
TEST_F(DesktopOpener, ARelativePathReachesTheOpenerAbsoluteAndNamingTheSameFile) {
    fs::create_directories(file("Resources/data"));
    std::ofstream(file("Resources/data/info.pdf")) << "%PDF-1.4\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(file("Resources").c_str()), 0);
    const int started = openReturningWhileTheViewerRuns("../Resources/data/info.pdf");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(readFile(file("arguments")), file("Resources/data/info.pdf") + "\n");
}

TEST_F(DesktopOpener, AMissingOpenerIsReportedAndTheProgramGoesOn) {
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(runDesktopOpener("../Resources/data/info.pdf"), -1);
}

}  // namespace
