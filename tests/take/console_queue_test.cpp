// The queue that carries the engine's console lines to the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "consoleQueue.h"

namespace {

// Checks a line queue twice: filled and emptied on one thread for order, capacity and length, then
// filled by two threads while the test's own thread empties it. `push` puts a string's bytes in
// and `drained` gathers what comes out, so one comparison of vectors covers both content and
// order. Lines that find the queue full are counted apart from the lines that got in.
std::vector<std::string> drained(ConsoleQueue& queue) {
    std::vector<std::string> lines;
    queue.drain([&](const std::string& line) { lines.push_back(line); });
    return lines;
}

void push(ConsoleQueue& queue, const std::string& line) { queue.push(line.data(), line.size()); }

TEST(ConsoleQueue, LinesComeOutInOrderAndAFullQueueCountsWhatItDrops) {
    auto queue = std::make_unique<ConsoleQueue>();
    push(*queue, "first");
    push(*queue, "");
    push(*queue, "third");
    EXPECT_EQ(drained(*queue), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_TRUE(drained(*queue).empty());

    // The first slotCount numbers fit and the five after them are turned away, so a full queue
    // keeps its oldest lines. Taking the count resets it, hence 5 and then 0.
    for (size_t i = 0; i < ConsoleQueue::slotCount + 5; ++i) push(*queue, std::to_string(i));
    const std::vector<std::string> lines = drained(*queue);
    ASSERT_EQ(lines.size(), ConsoleQueue::slotCount);
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines.back(), std::to_string(ConsoleQueue::slotCount - 1));
    EXPECT_EQ(queue->takeDropped(), 5u);
    EXPECT_EQ(queue->takeDropped(), 0u);

    // A line longer than lineBytes is cut to that length, not dropped.
    push(*queue, std::string(ConsoleQueue::lineBytes + 100, 'x'));
    EXPECT_EQ(drained(*queue), (std::vector<std::string>{std::string(ConsoleQueue::lineBytes, 'x')}));
}

// Two producers that take turns under one lock (the audio thread and the
// main thread under the engine's), one consumer: every line arrives whole.
TEST(ConsoleQueue, LinesFromTwoThreadsUnderOneLockArriveWhole) {
    auto queue = std::make_unique<ConsoleQueue>();
    std::mutex engine;
    constexpr int perThread = 20000;
    std::atomic<int> done{0};
    auto produce = [&](char tag) {
        for (int i = 0; i < perThread; ++i) {
            std::lock_guard<std::mutex> hold(engine);
            const std::string line = std::string(40, tag) + std::to_string(i);
            push(*queue, line);
        }
        done.fetch_add(1);
    };
    std::thread audio(produce, 'a'), main(produce, 'm');
    size_t received = 0;
    int lastA = -1, lastM = -1;
    bool whole = true, ordered = true;
    auto take = [&](const std::string& line) {
        ++received;
        const char tag = line.empty() ? '?' : line[0];
        // A whole line is 40 tags and then digits, so the first character that differs from the
        // tag sits at index 40.
        whole = whole && line.size() > 40 && line.find_first_not_of(tag) == 40;
        const int n = std::atoi(line.c_str() + 40);
        int& last = tag == 'a' ? lastA : lastM;
        // Gaps are allowed, since a full queue drops lines.
        ordered = ordered && n > last;
        last = n;
    };
    while (done.load() < 2) queue->drain(take);
    audio.join();
    main.join();
    // Takes what was pushed after the loop's last drain; received and dropped then add up to
    // 40000.
    queue->drain(take);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received + queue->takeDropped(), size_t(2 * perThread));
}

}  // namespace
