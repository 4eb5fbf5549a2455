// Map, random draws, number-to-text, splitting, distance, the clock and data paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ofLog.h"
#include "ofUtils.h"

TEST(MapTest, FollowsTheNotationWithClampingAndTheEpsilonRule) {
    struct Case {
        float v, a, b, c, d;
        bool clamp;
        float expected;
    };
    const Case cases[] = {
        {5, 0, 10, 0, 100, true, 50},
        {15, 0, 10, 0, 100, true, 100},     // clamped to the upper end
        {15, 0, 10, 0, 100, false, 150},    // unclamped runs on
        {-5, 0, 10, 0, 100, true, 0},
        {0.9f, 0, 1, 500, 380, true, 392},  // falling range: the dry knob
        {2, 0, 1, 500, 380, true, 380},     // clamped between c and d whichever is larger
        {-1, 0, 1, 500, 380, true, 500},
        {55, 21, 108, 10, 610, false, 10 + 34.f * 600.f / 87.f},
        // The notation's order of operations, c + (v - a)(d - c)/(b - a), in single
        // precision; dividing first would give 384.125885 and 94.8275757.
        {0.9f, 0, 1.43f, 510, 310, true, 384.125854f},
        {33.3f, 21, 108, 10, 610, false, 94.8275833f},
        // |a - b| below the single-precision epsilon gives c.
        {3, 2, 2, 7, 9, true, 7},
        {3, 1, 1 + FLT_EPSILON / 2, 7, 9, false, 7},
        {-40, 5, 5, 12, -12, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "map(" << c.v << ", " << c.a << ", " << c.b << ", " << c.c << ", "
                                          << c.d << ", clamp " << c.clamp << ")");
        EXPECT_EQ(ofMap(c.v, c.a, c.b, c.c, c.d, c.clamp), c.expected);
    }
}

TEST(RandomTest, DrawsAreScaledFromRandAndStayInRange) {
    // random(n) is n * rand() / RAND_MAX in single precision: replay the same seed.
    ofSeedRandom(1234);
    std::vector<int> raw;
    for (int i = 0; i < 200; ++i) raw.push_back(std::rand());
    ofSeedRandom(1234);
    for (int r : raw) {
        const float expected = 3.0f * static_cast<float>(r) / static_cast<float>(RAND_MAX);
        ASSERT_EQ(ofRandom(3.0f), expected);
    }

    // random(a, b) lies between the smaller and the larger bound, either way round.
    double sum = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x = ofRandom(10.0f, -2.0f);
        ASSERT_GE(x, -2.0f);
        ASSERT_LE(x, 10.0f);
        sum += x;
    }
    EXPECT_NEAR(sum / 2000, 4.0, 0.5);  // evenly spread: the mean sits in the middle
    EXPECT_EQ(ofRandom(5.0f, 5.0f), 5.0f);
}

TEST(RandomTest, TheToolkitDoesNotSeedAgainOnceStarted) {
    ofSeedRandom(99);
    const int first = std::rand();
    ofSeedRandom(99);
    ofInitToolkit();
    EXPECT_EQ(std::rand(), first);
}

TEST(ToStringTest, SixSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {std::floor(80.0f * 100) / 100, "80"},    // reverb decay 80
        {std::floor(0.8f * 100) / 100, "0.8"},    // wet 0.8
        {std::floor(0.475f * 100) / 100, "0.47"}, // wet 0.475, cut to hundredths
        {3, "3"},                                 // whole minutes have no decimal point
        {std::floor(187.5f - 180), "7"},
        {15, "15"},
        {0, "0"},
        {-2.5f, "-2.5"},
        {244.48f, "244.48"},
        {0.1234567f, "0.123457"},
        {123456, "123456"},
        {1234567, "1.23457e+06"},
        {0.0001f, "0.0001"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToString(c.value), c.text) << "value " << c.value;
    EXPECT_EQ(ofToString(0.47), "0.47");
    EXPECT_EQ(ofToString(-12), "-12");
    EXPECT_EQ(ofToString(3.14159f, 2), "3.14");
}

TEST(SplitStringTest, SplitsAtEveryDelimiterAndKeepsEmptyPieces) {
    struct Case {
        std::string source, delimiter;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"the long way home", " ", {"the", "long", "way", "home"}},
        {"two  spaces", " ", {"two", "", "spaces"}},
        {" leading and trailing ", " ", {"", "leading", "and", "trailing", ""}},
        {"word", " ", {"word"}},
        {"", " ", {""}},
        {"a--b--", "--", {"a", "b", ""}},
        {"no delimiter", "", {"no delimiter"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ofSplitString(c.source, c.delimiter), c.pieces) << "\"" << c.source << "\"";
    EXPECT_EQ(ofSplitString(" a  b ", " ", true, true), (std::vector<std::string>{"a", "b"}));
}

TEST(DistTest, PointDistance) {
    EXPECT_FLOAT_EQ(ofDist(0, 0, 3, 4), 5);
    EXPECT_FLOAT_EQ(ofDist(-1, 2, -1, 2), 0);
    EXPECT_FLOAT_EQ(ofDist(10, 10, 7, 6), 5);
}

TEST(ElapsedTimeTest, WholeMillisecondsAndAManualClock) {
    const uint64_t before = ofGetElapsedTimeMillis();
    usleep(30000);
    const uint64_t after = ofGetElapsedTimeMillis();
    EXPECT_GE(after - before, 30u);

    ofSetTimeModeManual(true);
    ofSetElapsedTimeMillis(205000);
    usleep(5000);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 205000u);
    EXPECT_FLOAT_EQ(ofGetElapsedTimef(), 205.0f);
    ofSetElapsedTimeMillis(205017);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 205017u);
    ofSetTimeModeManual(false);
    EXPECT_GE(ofGetElapsedTimeMillis(), after);
}

TEST(DataPathTest, RelativeNamesGoUnderTheRootAbsoluteOnesStay) {
    ofSetDataPathRoot("../Resources/data/");
    EXPECT_EQ(ofToDataPath("keyboardmc.png"), "../Resources/data/keyboardmc.png");
    EXPECT_EQ(ofToDataPath("pd/_mainplus.pd"), "../Resources/data/pd/_mainplus.pd");
    EXPECT_EQ(ofToDataPath("/usr/share/fonts/x.otf"), "/usr/share/fonts/x.otf");
    ofSetDataPathRoot("fonts");
    EXPECT_EQ(ofToDataPath("a.ttf"), "fonts/a.ttf");
    ofSetDataPathRoot("data/");
}

namespace {
std::vector<std::string> logged;
void keepLine(ofLogLevel, const std::string& module, const std::string& message) {
    logged.push_back(module + ": " + message);
}
}  // namespace

TEST(WorkingFolderTest, WithoutAResourcesFolderTheProgramsOwnFolderServesAndALineSaysWhy) {
    // The test program has no ../Resources beside it; the caller's folder,
    // where the test starts, may have one, and must not stand in for it.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string ownFolder(exe, static_cast<size_t>(n));
    ownFolder.erase(ownFolder.find_last_of('/'));
    ASSERT_EQ(chdir("/tmp"), 0);

    logged.clear();
    ofSetLogSink(keepLine);
    ofSetWorkingFolderToResources();
    ofSetLogSink(nullptr);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_EQ(std::string(after), ownFolder);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Resources"), std::string::npos) << logged[0];
    ASSERT_EQ(chdir(before), 0);
}
