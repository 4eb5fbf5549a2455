/* Preloaded into the program by the end-to-end tests: every write() to a
   take's file (a path holding "velmoor-take-") first sleeps
   VELMOOR_SLOW_WRITE_MS milliseconds, as on a slow USB stick. Other writes
   pass straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static ssize_t (*realWrite)(int, const void*, size_t);

static int isTakeFile(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = 0;
    return strstr(target, "velmoor-take-") != NULL;
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (!realWrite) realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (fd > 2 && isTakeFile(fd)) {
        const char* ms = getenv("VELMOOR_SLOW_WRITE_MS");
        const long delay = ms ? atol(ms) : 50;
        struct timespec pause = {delay / 1000, (delay % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    return realWrite(fd, buffer, count);
}
