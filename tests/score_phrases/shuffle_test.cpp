// The in-place shuffle against a fresh default Mersenne Twister, and the
// rand()-based shuffled copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "shuffle.h"

namespace {

constexpr std::uint32_t everyBit = 0xFFFFFFFFu;
// The first output of a default-constructed 32-bit Mersenne Twister.
constexpr std::uint32_t firstDefaultOutput = 3499211612u;

std::vector<int> zeroTo(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

}  // namespace

TEST(InPlaceShuffle, StartsFromTheDefaultGeneratorState) {
    resetShuffleGeneratorForTests();
    EXPECT_EQ(shuffleDraw(everyBit), firstDefaultOutput);
}

// Worked out by hand from the generator's published output sequence: the
// first shuffle rejects one draw under its 3-bit mask, so the later ones
// also show that rejected draws are consumed.
TEST(InPlaceShuffle, OrdersMatchAFreshGeneratorShuffleAfterShuffle) {
    resetShuffleGeneratorForTests();
    std::vector<int> first = zeroTo(8), second = zeroTo(8), third = zeroTo(5);
    shuffleInPlace(first);
    shuffleInPlace(second);
    shuffleInPlace(third);
    EXPECT_EQ(first, (std::vector<int>{4, 7, 3, 1, 2, 6, 0, 5}));
    EXPECT_EQ(second, (std::vector<int>{2, 4, 5, 7, 6, 0, 3, 1}));
    EXPECT_EQ(third, (std::vector<int>{4, 2, 0, 1, 3}));
    EXPECT_EQ(shuffleDraw(everyBit), 3117454609u) << "the three shuffles drew 21 numbers";
}

TEST(InPlaceShuffle, FewerThanTwoEntriesDrawNothing) {
    resetShuffleGeneratorForTests();
    std::vector<std::string> none;
    std::vector<std::string> one{"the lane"};
    shuffleInPlace(none);
    shuffleInPlace(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<std::string>{"the lane"});
    EXPECT_EQ(shuffleDraw(everyBit), firstDefaultOutput);
}

// Each case replays the rand() numbers the copy should have drawn: two passes,
// entry i swapped with entry i + r mod (n - i), 2n draws in all.
TEST(ShuffledCopy, TwoPassesOverExactlyTwoNDrawsFromRand) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"warm stones"},
        {"the way down", "loose stones"},
        {"the meadows", "brown water", "the far bank", "a grey heron", "the old mill", "swallows", "the willows"},
    };
    for (const auto& list : cases) {
        SCOPED_TRACE(list.size());
        const unsigned seed = 20261231u + static_cast<unsigned>(list.size());
        const std::size_t n = list.size();
        std::srand(seed);
        std::vector<int> draws(2 * n + 1);
        for (int& d : draws) d = std::rand();

        std::vector<std::string> expected = list;
        for (std::size_t pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < n; ++i)
                std::swap(expected[i], expected[i + static_cast<std::size_t>(draws[pass * n + i]) % (n - i)]);

        std::srand(seed);
        const std::vector<std::string> copy = shuffledCopyOf(list);
        EXPECT_EQ(std::rand(), draws[2 * n]) << "drew other than 2n numbers";
        EXPECT_EQ(copy, expected);
        EXPECT_TRUE(std::is_permutation(copy.begin(), copy.end(), list.begin(), list.end()));
    }
}

TEST(ShuffledCopy, DoesNotTouchTheInPlaceGenerator) {
    resetShuffleGeneratorForTests();
    shuffledCopyOf({"the harbour wall", "the chip shop", "slack green ropes"});
    EXPECT_EQ(shuffleDraw(everyBit), firstDefaultOutput);
}
