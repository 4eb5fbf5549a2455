// The colour table over every row, at and beyond the ends of each class's
// amplitude range, and the truncations the classes apply to its results.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>

#include "colourScheme.h"
#include "ofUtils.h"

namespace {

struct Range {
    float lo, hi;
};
// The amplitude ranges of the three classes as the score builds them.
constexpr Range kCurve{30, 80}, kGrid{20, 90}, kCloud{10, 90};

struct FixedCase {
    int scheme;
    float amplitude;
    Range range;
    float r, g, b;
};

TEST(ColourScheme, RowsWithoutRandomTermsAtAndBeyondTheirRange) {
    const FixedCase cases[] = {
        // Scheme 1 at amplitude 80 in each class.
        {1, 80, kCurve, 80, 210, 10},
        {1, 80, kGrid, 80, 190 + 20 * 60.0f / 70, 10},
        {1, 80, kCloud, 80, 207.5f, 10},
        // The low end, below it, the high end and above it.
        {0, 30, kCurve, 30, 130, 200},
        {0, 0, kCurve, 30, 130, 200},
        {0, 80, kCurve, 90, 130, 200},
        {0, 200, kCurve, 90, 130, 200},
        {0, 55, kCurve, 60, 130, 200},
        {2, 20, kGrid, 10, 200, 160},
        {2, 95, kGrid, 20, 200, 160},
        {5, 10, kCloud, 190, 200, 180},
        {5, 90, kCloud, 220, 200, 180},
        {6, 5, kCloud, 90, 190, 230},
        {6, 100, kCloud, 165, 225, 230},
        {12, 0, kGrid, 80, 150, 40},
        {12, 90, kGrid, 80, 190, 100},
        {13, 50, kGrid, 255, 255, 255},
        {19, 20, kGrid, 15, 30, 240},
        {19, 90, kGrid, 15, 50, 255},
        // The default row, for a curve, a grid and a cloud.
        {7, 30, kCurve, 6, 130, 130},
        {8, 80, kCurve, 6, 170, 170},
        {9, 55, kGrid, 6, 150, 150},
        {14, 90, kGrid, 6, 170, 170},
        {18, 20, kGrid, 6, 130, 130},
        {20, 90, kCloud, 6, 170, 170},
        {25, 10, kCloud, 6, 130, 130},
        {-1, 90, kCurve, 6, 170, 170},
        // A curve whose threshold is above 80: the range is reversed.
        {1, 100, {95, 80}, 80, 190, 10},
        {1, 95, {95, 80}, 80, 190, 10},
        {1, 87.5f, {95, 80}, 80, 200, 10},
        {1, 0, {95, 80}, 80, 210, 10},
        // A threshold within epsilon of 80 gives lo for every amplitude.
        {1, 100, {80 - FLT_EPSILON / 2, 80}, 80, 190, 10},
        {6, 0, {80, 80}, 90, 190, 230},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " amplitude " << c.amplitude
                                        << " over " << c.range.lo << ".." << c.range.hi);
        const schemeColour got = colourScheme(c.scheme, c.amplitude, c.range.lo, c.range.hi);
        EXPECT_NEAR(got.r, c.r, 1e-3);
        EXPECT_NEAR(got.g, c.g, 1e-3);
        EXPECT_NEAR(got.b, c.b, 1e-3);
    }
}

struct RandomCase {
    int scheme;
    float rLo, rHi, gLo, gHi, bLo, bHi;
};

TEST(ColourScheme, RandomTermsStayInTheirRangesAndVary) {
    // At amplitude 80 over the curve's range the mapped terms give their hi.
    const RandomCase cases[] = {
        {3, 80, 110, 230, 230, 77, 77},
        {4, 200, 230, 230, 230, 115, 115},
        {10, 91, 141, 30, 30, 15, 115},
        {11, 50, 200, 50, 200, 50, 200},
    };
    for (const RandomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme);
        std::set<float> reds;
        for (int i = 0; i < 200; ++i) {
            const schemeColour got = colourScheme(c.scheme, 80, kCurve.lo, kCurve.hi);
            EXPECT_GE(got.r, c.rLo);
            EXPECT_LE(got.r, c.rHi);
            EXPECT_GE(got.g, c.gLo);
            EXPECT_LE(got.g, c.gHi);
            EXPECT_GE(got.b, c.bLo);
            EXPECT_LE(got.b, c.bHi);
            if (c.scheme == 11) {
                EXPECT_EQ(got.r, got.g);
                EXPECT_EQ(got.g, got.b);
            }
            reds.insert(got.r);
        }
        EXPECT_GT(reds.size(), 100u) << "each application draws afresh";
    }
}

TEST(ColourScheme, SchemeTenDrawsRedBeforeBlue) {
    ofSeedRandom(1234);
    const float first = ofRandom(50);
    const float second = ofRandom(100);
    ofSeedRandom(1234);
    const schemeColour got = colourScheme(10, 0, 0, 1);
    EXPECT_FLOAT_EQ(got.r, 91 + first);
    EXPECT_FLOAT_EQ(got.b, 15 + second);
}

TEST(ColourScheme, FloatSchemeNumbersAndChannelsAreCutTowardZero) {
    const struct {
        float scheme;
        int row;
    } rows[] = {{3.9f, 3}, {10.0f, 10}, {-0.5f, 0}, {-1.5f, -1}, {1e20f, -1}, {NAN, -1}};
    for (const auto& r : rows) EXPECT_EQ(schemeRow(r.scheme), r.row) << r.scheme;

    const struct {
        float value;
        int channel;
    } channels[] = {{12.9f, 12}, {0.99f, 0}, {-0.5f, 0}, {-51, 0}, {254.99f, 254},
                    {357, 255}, {1e30f, 255}, {NAN, 0}};
    for (const auto& c : channels) EXPECT_EQ(colourChannel(c.value), c.channel) << c.value;
}

} // namespace
