// The benchmark's probe of the main loop, switched on by the environment
// that ctest gives this program alone (a frame log and a clock step of
// 250 ms, fragments counted): every window's frame is logged with its draw
// calls, meshes, GL draws, vertices and fragments,
// the clock moves by the step at every pass, and a hold set by the reader
// keeps the loop between two passes until it is let go.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "mainLoopFixture.h"
#include "ofBenchProbe.h"
#include "ofGraphics.h"
#include "ofUtils.h"

namespace {

struct MappedLog {
    ofBenchProbe::LogHeader* header = nullptr;
    size_t bytes = 0;
    explicit MappedLog(const char* path) {
        const int fd = open(path, O_RDWR);
        if (fd < 0) return;
        bytes = static_cast<size_t>(lseek(fd, 0, SEEK_END));
        void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (map != MAP_FAILED) header = static_cast<ofBenchProbe::LogHeader*>(map);
    }
    ~MappedLog() {
        if (header) munmap(header, bytes);
    }
    std::vector<ofBenchProbe::FrameRecord> records() const {
        const auto* first = reinterpret_cast<const ofBenchProbe::FrameRecord*>(header + 1);
        return {first, first + __atomic_load_n(&header->count, __ATOMIC_ACQUIRE)};
    }
};

struct ThreeRectangles {
    void draw(ofEventArgs&) {
        for (int i = 0; i < 3; ++i) ofDrawRectangle(10.0f * i, 0, 5, 5);
    }
};

}  // namespace

TEST_F(MainLoopTest, LogsEveryWindowsFrameStepsTheClockAndHoldsBetweenPasses) {
    const char* path = std::getenv("VELMOOR_FRAME_LOG");
    ASSERT_NE(path, nullptr) << "run by ctest, which sets the probe's environment";
    ThreeRectangles shapes;
    ofAddListener(score->events().draw, &shapes, &ThreeRectangles::draw, OF_EVENT_ORDER_AFTER_APP);
    ofBenchProbe::setTag(7);

    ASSERT_TRUE(ofRunOneFrame());
    const uint64_t afterFirst = ofGetElapsedTimeMillis();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofRunOneFrame());
    EXPECT_EQ(ofGetElapsedTimeMillis() - afterFirst, 750u);

    MappedLog log(path);
    ASSERT_NE(log.header, nullptr);
    const std::vector<ofBenchProbe::FrameRecord> frames = log.records();
    ASSERT_EQ(frames.size(), 8u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const ofBenchProbe::FrameRecord& r = frames[i];
        EXPECT_EQ(r.window, static_cast<int>(i % 2)) << i;
        EXPECT_EQ(r.tag, 7) << i;
        EXPECT_GT(r.endNs, r.startNs) << i;
        if (i > 0) EXPECT_GE(r.startNs, frames[i - 1].endNs) << i;
        if (r.window == 1) {
            EXPECT_EQ(r.meshes, 3) << i;
            EXPECT_EQ(r.drawCalls, 1) << i;  // one batch: same texture, same mode
            // Each 5x5 rectangle is two triangles and 25 pixels, a sample each
            // or four where the window is multisampled; nothing else is drawn.
            EXPECT_EQ(r.glDraws, 1) << i;
            EXPECT_EQ(r.vertices, 18) << i;
            EXPECT_TRUE(r.fragments == 75 || r.fragments == 300) << i << ": " << r.fragments;
        } else {
            EXPECT_GE(r.fragments, 0) << i;  // counted in every window's context
        }
    }

    // The reader holds the loop, sees it wait, and lets it go.
    __atomic_store_n(&log.header->hold, 1u, __ATOMIC_RELEASE);
    std::atomic<bool> sawHeld{false};
    std::thread reader([&] {
        for (int i = 0; i < 2000 && !__atomic_load_n(&log.header->held, __ATOMIC_ACQUIRE); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawHeld = __atomic_load_n(&log.header->held, __ATOMIC_ACQUIRE) != 0;
        EXPECT_EQ(log.records().size(), 8u);  // no frame while held
        __atomic_store_n(&log.header->hold, 0u, __ATOMIC_RELEASE);
    });
    EXPECT_TRUE(ofRunOneFrame());
    reader.join();
    EXPECT_TRUE(sawHeld);
    EXPECT_EQ(log.records().size(), 10u);
    EXPECT_EQ(log.header->held, 0u);
}
