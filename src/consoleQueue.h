// Console lines from the engine to the main thread. The engine prints from
// the audio thread (a [print] fired by a clock) as well as from the main
// thread; either side only copies the line into a fixed slot here, and the
// main thread writes the lines out. No allocation, no lock: the producers
// already hold the engine's lock (so only one pushes at a time), and the
// single consumer is the main thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

class ConsoleQueue {
public:
    static constexpr size_t slotCount = 256;
    static constexpr size_t lineBytes = 1024;

    // Any thread holding the engine's lock. A line longer than a slot is cut;
    // with every slot full the line is dropped and counted.
    void push(const char* text, size_t length) {
        const size_t tail = written.load(std::memory_order_relaxed);
        if (tail - read.load(std::memory_order_acquire) >= slotCount) {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        Slot& slot = slots[tail % slotCount];
        slot.length = length < lineBytes ? length : lineBytes;
        std::memcpy(slot.text, text, slot.length);
        written.store(tail + 1, std::memory_order_release);
    }

    // Main thread: hands each waiting line to take(const std::string&), in
    // order, through one buffer kept here.
    template <class Take>
    void drain(Take&& take) {
        size_t head = read.load(std::memory_order_relaxed);
        while (head != written.load(std::memory_order_acquire)) {
            const Slot& slot = slots[head % slotCount];
            line.assign(slot.text, slot.length);
            read.store(++head, std::memory_order_release);
            take(line);
        }
    }

    // Main thread: lines dropped since the last call.
    size_t takeDropped() { return dropped.exchange(0, std::memory_order_relaxed); }

private:
    struct Slot {
        size_t length;
        char text[lineBytes];
    };
    std::array<Slot, slotCount> slots;
    std::atomic<size_t> written{0}, read{0}, dropped{0};
    std::string line;
};
