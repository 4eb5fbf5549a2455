// The shuffle generator and the rand()-based shuffled copy.
#include "shuffle.h"

#include <cstdlib>
#include <random>

namespace {

// Default-constructed (seed 5489) and never seeded: the orders it gives are
// part of the piece and must not change between launches.
std::mt19937& shuffleGenerator() {
    static std::mt19937 generator;
    return generator;
}

}  // namespace

std::uint32_t shuffleDraw(std::uint32_t bound) {
    // Smallest mask of the form 2^w - 1 that covers bound.
    std::uint32_t mask = bound;
    mask |= mask >> 1;
    mask |= mask >> 2;
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    std::uint32_t value;
    do {
        value = static_cast<std::uint32_t>(shuffleGenerator()()) & mask;
    } while (value > bound);
    return value;
}

void resetShuffleGeneratorForTests() {
    shuffleGenerator() = std::mt19937();
}

std::vector<std::string> shuffledCopyOf(std::vector<std::string> list) {
    const std::size_t n = list.size();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = static_cast<std::size_t>(std::rand());
            const std::size_t j = i + r % (n - i);
            if (j != i)  // a string swapped with itself would self-move
                std::swap(list[i], list[j]);
        }
    }
    return list;
}
