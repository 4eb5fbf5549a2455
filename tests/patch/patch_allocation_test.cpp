// Steady audio callbacks with the real patch allocate nothing, with all its
// features running: a take being recorded, the sound file playing, every
// curve voice on, the timed sounds pending, the test tone and a live note.
//
// Linked with --wrap for malloc, calloc, realloc and free: the engine is a
// static library, so every allocation Pd makes (getbytes, resizebytes and
// freebytes end in these) passes through the counters below; the shared
// operator new and delete, linked in from allocation_count, end in them
// too. Only the thread that plays the audio counts. The wrappers forward to the real functions, which an
// AddressSanitizer build intercepts as usual.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "patchHarness.h"

namespace {
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};
void counted() {
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
void* __wrap_malloc(size_t size) {
    counted();
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size) {
    counted();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size) {
    counted();
    return __real_realloc(block, size);
}
void __wrap_free(void* block) {
    if (block) counted();
    __real_free(block);
}
}

using namespace patchtest;

namespace {

// Keeps nothing: a receiver that allocated would be counted as the patch's.
struct QuietReceiver : pd::PdReceiver {
    std::atomic<long> floats{0}, prints{0};
    void receiveFloat(const std::string&, float) override { floats.fetch_add(1, std::memory_order_relaxed); }
    void print(const std::string&) override { prints.fetch_add(1, std::memory_order_relaxed); }
};

TEST(PatchAllocation, SteadyCallbacksWithEveryFeatureRunningAllocateNothing) {
    QuietReceiver receiver;
    ASSERT_TRUE(openEngine(receiver));
    const std::filesystem::path desktop =
        std::filesystem::temp_directory_path() / ("velmoor-allocation-test-" + std::to_string(::getpid()));
    sendDefaultLevels();
    send("TO_PD", "record", 1);
    send("TO_PD", "playval", 1);
    send("TO_PD", "start", 1);
    sendSymbol("TO_PD", "desktop", desktop.string());
    send("TO_PD", "section", 0);
    send("TO_PD_LEVS", "testtoggle", 1);
    for (int i = 0; i < 7; ++i) send("CURVESONOFF", "c" + std::to_string(i), 1);

    const Signal live = [](int c, long n) { return c == 0 ? sine(330, 0.2, n) : 0.0f; };
    long counted = -1, floatsWhileCounting = 0, printsWhileCounting = 0;
    std::thread audio([&] {
        Stream stream;
        stream.run(3.0, live);  // everything under way: the take open, the file read, the voices in
        const long floatsBefore = receiver.floats, printsBefore = receiver.prints;
        allocations = 0;
        countAllocations = true;
        stream.run(5.0, live);
        countAllocations = false;
        counted = allocations;
        floatsWhileCounting = receiver.floats - floatsBefore;
        printsWhileCounting = receiver.prints - printsBefore;
    });
    audio.join();
    EXPECT_EQ(counted, 0) << "allocations in 5 s of steady audio callbacks";
    EXPECT_GT(floatsWhileCounting, 2000) << "the patch did not run";
    EXPECT_EQ(printsWhileCounting, 0);

    send("TO_PD", "stop", 1);
    engine->closePatch(patch);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(desktop), {}), 2) << "no take (master and dry file) was recorded";
    std::filesystem::remove_all(desktop);
    delete engine;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
