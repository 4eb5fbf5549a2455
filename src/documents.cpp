// The desktop's document opener, started as a child process and waited for.
#include "documents.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "ofLog.h"

extern char** environ;

int (*documentOpener)(const std::string& path) = runDesktopOpener;

int runDesktopOpener(const std::string& path) {
    std::string program = "xdg-open";
    std::string argument = path;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed != 0) {
        ofLogError("documents") << "could not start xdg-open for " << path << ": " << std::strerror(failed);
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
