// The desktop's document opener, started as a child process that nobody
// waits for on the main thread.
#include "documents.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "ofLog.h"

extern char** environ;

int (*documentOpener)(const std::string& path) = runDesktopOpener;

namespace {

// Blocks in this thread only, for this child only, until it ends.
void reapWhenDone(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// The opener hands the file to another process, which may well run in
// another folder: a relative path is made absolute against ours.
std::string absoluteFromHere(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    return failed ? path : absolute.lexically_normal().string();
}

}  // namespace

int runDesktopOpener(const std::string& path) {
    std::string program = "xdg-open";
    std::string argument = absoluteFromHere(path);
    char* argv[] = {&program[0], &argument[0], nullptr};

    // The audio server's sockets and our files stay ours: the child closes
    // every descriptor above standard error before the opener runs.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        ofLogError("documents") << "could not start xdg-open for " << path << ": " << std::strerror(failed);
        return -1;
    }
    try {
        std::thread(reapWhenDone, child).detach();
    } catch (const std::system_error& error) {
        // No thread to spare: the opener still runs, and is left to the end of the program.
        ofLogWarning("documents") << "xdg-open for " << path << " started, but cannot be reaped: " << error.what();
    }
    return 0;
}
