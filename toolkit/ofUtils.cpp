// Time, numbers, text and paths.
#include "ofUtils.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ofLog.h"

namespace {
using steadyClock = std::chrono::steady_clock;

// The static inside the function is made on the first call, so static initialisers in other files
// can ask for the time before this file's own globals exist. That first call fixes the clock's
// zero.
steadyClock::time_point& startTime() {
    static steadyClock::time_point start = steadyClock::now();
    return start;
}
std::atomic<bool> timeManual{false};
std::atomic<uint64_t> manualMillis{0};
// Kept in a function for the same reason as startTime: a path can be resolved during static
// initialisation.
std::string& dataRoot() {
    static std::string root = "data/";
    return root;
}

// Runs the toolkit start before main, so rand() is seeded even for code that
// draws numbers before the first window exists.
struct ToolkitStart {
    ToolkitStart() { ofInitToolkit(); }
} toolkitStart;

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    // Most numbers fit here and need one pass. vsnprintf returns the full length even when it cuts
    // the text, so ofToString(1e70, 2), 74 characters long, takes the second pass with a string of
    // exactly that size.
    char buffer[64];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it must be started again before the second
    // reading.
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    big.resize(static_cast<size_t>(n));
    return big;
}
}  // namespace

// ---- elapsed time ----

void ofInitToolkit() {
    // Later calls stop here, so they neither reseed rand() nor undo a seed chosen through
    // ofSeedRandom(seed).
    static bool started = false;
    if (started) return;
    started = true;
    startTime();
    ofSeedRandom();
}

uint64_t ofGetElapsedTimeMicros() {
    if (timeManual.load(std::memory_order_relaxed)) return manualMillis.load(std::memory_order_relaxed) * 1000;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(steadyClock::now() - startTime()).count());
}

uint64_t ofGetElapsedTimeMillis() {
    if (timeManual.load(std::memory_order_relaxed)) return manualMillis.load(std::memory_order_relaxed);
    return ofGetElapsedTimeMicros() / 1000;
}

// The division runs in double and only the result is narrowed. From 16384 seconds on, neighbouring
// floats are about 2 ms apart, so finer steps need the integer clocks.
float ofGetElapsedTimef() { return static_cast<float>(static_cast<double>(ofGetElapsedTimeMicros()) / 1e6); }

void ofSetTimeModeManual(bool manual) {
    // Going manual holds the clock where it stands until the test moves it.
    if (manual && !timeManual.load(std::memory_order_relaxed))
        manualMillis.store(ofGetElapsedTimeMillis(), std::memory_order_relaxed);
    // Set after the held value is stored, so the clock doesn't show an old one. Going back to
    // false shows the real clock again, including the time that passed while it was held.
    timeManual.store(manual, std::memory_order_relaxed);
}

// Takes effect only in manual mode, and switching to manual overwrites the value, so call
// ofSetTimeModeManual(true) first.
void ofSetElapsedTimeMillis(uint64_t millis) { manualMillis.store(millis, std::memory_order_relaxed); }

uint64_t ofGetSystemTimeMillis() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

void ofSleepMillis(int millis) {
    if (millis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

// ---- numbers ----

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp) {
    // Keeps the division below from a zero or tiny range. The limit is absolute, so input ranges
    // narrower than about 1.2e-7 give outputMin for every value.
    if (std::fabs(inputMin - inputMax) < FLT_EPSILON) return outputMin;
    float out = outputMin + (value - inputMin) * (outputMax - outputMin) / (inputMax - inputMin);
    if (clamp) {
        // The output range may run downwards, so the bounds are sorted first. ofMap(2, 0, 1, 10,
        // 0) computes 10 + 2 * -10 = -10, which is limited to 0.
        const float low = std::min(outputMin, outputMax);
        const float high = std::max(outputMin, outputMax);
        out = std::min(std::max(out, low), high);
    }
    return out;
}

// rand() can return RAND_MAX, so max itself is a possible result; a caller making an index from it
// must allow for that. A negative max draws from max up to 0.
float ofRandom(float max) { return max * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); }

float ofRandom(float a, float b) {
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    return low + (high - low) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

void ofSeedRandom() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const unsigned long mixed = static_cast<unsigned long>(now.tv_sec) * 1000003UL +
                                static_cast<unsigned long>(now.tv_usec) +
                                (static_cast<unsigned long>(getpid()) << 16);
    // srand takes an unsigned, so the upper half is folded in by xor instead of being lost in the
    // cast.
    std::srand(static_cast<unsigned>(mixed ^ (mixed >> 32)));
}

void ofSeedRandom(unsigned seed) { std::srand(seed); }

float ofDist(float x1, float y1, float x2, float y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// ---- text ----

std::string ofToString(float value) { return formatted("%g", static_cast<double>(value)); }
// Large and tiny values switch to an exponent: 1234567 gives "1.23457e+06".
std::string ofToString(double value) { return formatted("%g", value); }
std::string ofToString(int value) { return std::to_string(value); }
std::string ofToString(long value) { return std::to_string(value); }
std::string ofToString(long long value) { return std::to_string(value); }
std::string ofToString(unsigned value) { return std::to_string(value); }
std::string ofToString(unsigned long value) { return std::to_string(value); }
std::string ofToString(unsigned long long value) { return std::to_string(value); }
std::string ofToString(const std::string& value) { return value; }
// A null pointer gives an empty string, since constructing std::string from null is undefined.
std::string ofToString(const char* value) { return value ? std::string(value) : std::string(); }
std::string ofToString(float value, int precision) { return ofToString(static_cast<double>(value), precision); }
std::string ofToString(double value, int precision) {
    // printf treats a negative precision as not given and would print six digits, so it is raised
    // to 0.
    return formatted("%.*f", std::max(0, precision), value);
}

namespace {
std::string trimmed(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}
}  // namespace

std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter, bool ignoreEmpty,
                                       bool trim) {
    std::vector<std::string> pieces;
    // Trimming comes before the empty test, so with both options " " between two delimiters is
    // dropped: "a, ,b" gives "a" and "b". With ignoreEmpty alone the blank piece stays.
    auto keep = [&](std::string piece) {
        if (trim) piece = trimmed(piece);
        if (!(ignoreEmpty && piece.empty())) pieces.push_back(std::move(piece));
    };
    // find would match an empty delimiter at the same position for ever. The single piece still
    // goes through keep, so the result can be empty.
    if (delimiter.empty()) {
        keep(source);
        return pieces;
    }
    size_t from = 0;
    for (size_t at = source.find(delimiter); at != std::string::npos; at = source.find(delimiter, from)) {
        keep(source.substr(from, at - from));
        from = at + delimiter.size();
    }
    // The rest after the last delimiter is a piece too: "a,b," ends with an empty one, and an
    // empty source gives one empty piece. from may equal the length, which substr accepts.
    keep(source.substr(from));
    return pieces;
}

// ---- paths ----

void ofSetDataPathRoot(const std::string& root) { dataRoot() = root; }

std::string ofToDataPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    const std::string& root = dataRoot();
    // With no root the path stays relative to the working folder; adding "/" would make it
    // absolute, and back() needs a non-empty string.
    if (root.empty()) return path;
    if (root.back() == '/') return root + path;
    return root + "/" + path;
}

namespace {
// A working folder from which no relative path reaches anything: a private
// folder, removed once entered. For when the program's own place is unknown.
void enterRemovedFolder() {
    // A writable array, because mkdtemp replaces the X's in place.
    char outer[] = "/tmp/velmoor-nowhere-XXXXXX";
    if (!mkdtemp(outer)) return;
    const std::string inner = std::string(outer) + "/here";
    // Two levels are made so that one step up from the working folder lands in outer, which is
    // removed as well; "../Resources" then finds nothing.
    if (mkdir(inner.c_str(), 0700) == 0 && chdir(inner.c_str()) == 0) rmdir(inner.c_str());
    rmdir(outer);
}
}  // namespace

void ofSetWorkingFolderToResources() {
    const char* module = "ofSetWorkingFolderToResources";
    char exe[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        ofLogError(module) << "cannot find the program's own path (" << std::strerror(errno)
                           << "): going on without its data, and loading none from elsewhere";
        enterRemovedFolder();
        return;
    }
    std::string folder(exe, static_cast<size_t>(n));
    // Keeps the last slash: "/opt/app/bin/tool" becomes "/opt/app/bin/", ready for "../Resources".
    folder.erase(folder.find_last_of('/') + 1);
    const std::string resources = folder + "../Resources";
    if (chdir(resources.c_str()) == 0) return;
    ofLogError(module) << "no folder " << resources << " (" << std::strerror(errno)
                       << "): going on without the program's data, and loading none from elsewhere";
    // The caller's folder must not stand in: from the program's own folder
    // "../Resources" still names the missing one.
    if (chdir(folder.c_str()) != 0) enterRemovedFolder();
}
