// The benchmark's probe of the main loop (see ofBenchProbe.h). The log is a
// shared memory map of a file of fixed size, so a frame costs a few stores and
// no system call, and the records survive a process that ends with _Exit.
#include "ofBenchProbe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <GL/glew.h>

#include "ofGLRenderer.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace ofBenchProbe {
namespace {

constexpr uint32_t logCapacity = 1u << 18;  // some hours of frames of two windows

struct Probe {
    bool active = false;
    double clockStepMs = 0;
    double clockMs = 0;
    bool clockStarted = false;
    LogHeader* header = nullptr;
    FrameRecord* records = nullptr;
    int tag = -1;
    bool countFragments = false;
    GLuint queries[8] = {};  // one per window: each window has a context of its own
    int64_t verticesAtStart = 0, drawsAtStart = 0;

    Probe() {
        if (const char* step = std::getenv("VELMOOR_CLOCK_STEP_MS")) clockStepMs = std::atof(step);
        if (const char* path = std::getenv("VELMOOR_FRAME_LOG")) openLog(path);
        const char* fragments = std::getenv("VELMOOR_FRAME_FRAGMENTS");
        countFragments = header && fragments && std::atoi(fragments) != 0;
        active = clockStepMs > 0 || header != nullptr;
    }

    void openLog(const char* path) {
        const size_t bytes = sizeof(LogHeader) + sizeof(FrameRecord) * logCapacity;
        const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            ofLogError("ofBenchProbe") << "cannot write the frame log " << path;
            if (fd >= 0) close(fd);
            return;
        }
        void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (map == MAP_FAILED) {
            ofLogError("ofBenchProbe") << "cannot map the frame log " << path;
            return;
        }
        header = static_cast<LogHeader*>(map);
        std::memcpy(header->magic, "VMFRAMES", 8);
        header->recordSize = sizeof(FrameRecord);
        header->capacity = logCapacity;
        header->count = 0;
        header->hold = 0;
        header->held = 0;
        records = reinterpret_cast<FrameRecord*>(header + 1);
    }
};

Probe& probe() {
    static Probe* instance = new Probe;  // never destroyed: the map outlives exit handlers
    return *instance;
}

}  // namespace

bool active() {
    static const bool on = probe().active;
    return on;
}

void passStarted() {
    Probe& p = probe();
    if (p.header && __atomic_load_n(&p.header->hold, __ATOMIC_ACQUIRE)) {
        __atomic_store_n(&p.header->held, 1, __ATOMIC_RELEASE);
        while (__atomic_load_n(&p.header->hold, __ATOMIC_ACQUIRE))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        __atomic_store_n(&p.header->held, 0, __ATOMIC_RELEASE);
    }
    if (p.clockStepMs <= 0) return;
    if (!p.clockStarted) {
        p.clockStarted = true;
        p.clockMs = static_cast<double>(ofGetElapsedTimeMillis());
        ofSetTimeModeManual(true);
    }
    p.clockMs += p.clockStepMs;
    ofSetElapsedTimeMillis(static_cast<uint64_t>(p.clockMs));
}

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void windowStarting(size_t windowIndex) {
    Probe& p = probe();
    p.verticesAtStart = drawnVertices;
    p.drawsAtStart = glDrawCommands;
    if (!p.countFragments || windowIndex >= 8 || !glBeginQuery) return;
    if (p.queries[windowIndex] == 0) glGenQueries(1, &p.queries[windowIndex]);
    glBeginQuery(GL_SAMPLES_PASSED, p.queries[windowIndex]);
}

void windowServed(size_t windowIndex, int64_t startNs) {
    Probe& p = probe();
    if (!p.header) return;
    int64_t fragments = -1;
    if (p.countFragments && windowIndex < 8 && p.queries[windowIndex] != 0) {
        glEndQuery(GL_SAMPLES_PASSED);
        // After the swap the frame is drawn: the result waits for nothing more.
        GLuint64 samples = 0;
        glGetQueryObjectui64v(p.queries[windowIndex], GL_QUERY_RESULT, &samples);
        fragments = static_cast<int64_t>(samples);
    }
    const uint64_t n = p.header->count;
    if (n >= p.header->capacity) return;
    const ofGLRenderer* renderer = ofGLRenderer::current();
    FrameRecord& r = p.records[n];
    r.startNs = startNs;
    r.endNs = nowNs();
    r.window = static_cast<int32_t>(windowIndex);
    r.tag = p.tag;
    r.drawCalls = renderer ? renderer->getDrawCallCount() : 0;
    r.meshes = renderer ? renderer->getMeshCount() : 0;
    r.glDraws = static_cast<int32_t>(glDrawCommands - p.drawsAtStart);
    r.vertices = static_cast<int32_t>(drawnVertices - p.verticesAtStart);
    r.fragments = fragments;
    // The reader takes the count first: the record must be in place before it.
    std::atomic_thread_fence(std::memory_order_release);
    __atomic_store_n(&p.header->count, n + 1, __ATOMIC_RELEASE);
}

void setTag(int tag) { probe().tag = tag; }

}  // namespace ofBenchProbe
