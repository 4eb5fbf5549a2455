// A float written on the audio thread and read on the main thread.
// Relaxed order is enough: each reader wants the latest single value, and
// no other memory is published through it.
#pragma once

#include <atomic>

class relaxedFloat {
public:
    relaxedFloat() = default;
    relaxedFloat(float initial) : value(initial) {}
    relaxedFloat(const relaxedFloat&) = delete;
    relaxedFloat& operator=(const relaxedFloat&) = delete;

    operator float() const { return value.load(std::memory_order_relaxed); }
    relaxedFloat& operator=(float next) {
        value.store(next, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<float> value{0.0f};
};
