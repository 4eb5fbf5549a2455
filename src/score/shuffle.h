// The score's two shuffles.
//
// shuffleInPlace draws from one process-wide Mersenne Twister that is never
// seeded, so every order it makes is the same at every launch: the set-up's
// table orders and slot places, and each later in-place shuffle, depend only
// on how many numbers the earlier ones drew. Nothing else draws from it.
//
// shuffledCopyOf draws from the C library's rand(), which the toolkit seeds
// from the clock at start-up, so its copies differ from call to call and from
// launch to launch.
//
// Both run on the main thread only (score set-up and section starts); neither
// generator is guarded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A uniform integer from 0 to bound, from the shuffle generator: the next
// 32-bit output cut to the bits that bound needs, drawn again while it is
// above bound. A bound of 0 still draws one number.
std::uint32_t shuffleDraw(std::uint32_t bound);

// Test seam: puts the shuffle generator back into its default state, as it
// is at launch.
void resetShuffleGeneratorForTests();

// Shuffles any list in place (phrase tables, slot positions). Lists of fewer
// than two entries are left alone and draw nothing. Lists are far smaller
// than 2^32 entries.
template <typename T>
void shuffleInPlace(std::vector<T>& list) {
    const std::size_t n = list.size();
    if (n < 2)
        return;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t k = shuffleDraw(static_cast<std::uint32_t>(n - 1 - i));
        if (k != 0) {
            using std::swap;
            swap(list[i], list[i + k]);
        }
    }
}

// A copy of the list, shuffled twice over with rand(): each pass swaps entry
// i with a rand()-chosen entry from i to the end. Draws exactly 2n numbers;
// an empty list draws none.
std::vector<std::string> shuffledCopyOf(std::vector<std::string> list);
