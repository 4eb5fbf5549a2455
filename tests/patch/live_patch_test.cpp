// The live patch data/pd/_mainplus.pd in our engine, driven the way the
// sound stream drives it: what comes back for a sine and for silence, how the
// meters follow the gains, the reverb, the test tone, four inputs, and a
// close and reopen with the levels sent right after.
#include <gtest/gtest.h>

#include "livePatchEnvironment.h"
#include "patchHarness.h"

using namespace patchtest;

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new LivePatchEnvironment);

class LivePatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(patch.isValid()) << "the live patch did not open";
        send("TO_PD_LEVS", "testtoggle", 0);
        sendDefaultLevels();
        Stream().run(1.0, silence);  // lets the reverb and the analysis forget the last test
        recorder->reset();
    }
};

TEST_F(LivePatch, OpensAndTakesTheWholeVocabularyWithoutALine) {
    for (const std::string& line : linesAtOpen)
        for (const char* fault : {"error", "couldn't", "can't", "no such", "bad"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;

    const std::vector<std::pair<std::string, std::vector<std::string>>> vocabulary = {
        {"TO_PD", {"stop", "start", "playval", "record", "width", "height", "section"}},
        {"TO_PD_LEVS", {"inputlev", "fxlev", "ampinstlev", "masterlev", "rvblev", "rvbwetlev", "rvbdrylev",
                        "testtoggle"}},
        {"TO_PD_RANGES", {"lopitch", "hipitch", "amploF"}},
        {"TO_PD_DURS", {"sect0dur", "sect1dur", "sect2dur"}},
        {"TO_PD_XV", {"xpo0", "xpo7", "startsound0time", "startsound1time"}},
        {"CURVESONOFF", {"c0", "c3", "c6"}},
    };
    for (const auto& [dest, keys] : vocabulary)
        for (const std::string& key : keys)
            send(dest, key, key == "rvblev" ? 80 : key == "lopitch" ? 55 : key == "hipitch" ? 91 : 0);
    engine->startMessage();
    engine->addSymbol("desktop");
    engine->addSymbol("/home/someone/Desktop");
    engine->finishList("TO_PD");
    sendDefaultLevels();
    Stream().run(0.2, silence);
    EXPECT_EQ(recorder->prints, std::vector<std::string>{});

    // A key it does not know is named on the console, and it goes on.
    send("TO_PD", "nosuchkey", 3);
    EXPECT_EQ(recorder->prints, std::vector<std::string>{"_mainplus: unknown TO_PD nosuchkey 3"});
}

TEST_F(LivePatch, ALevelThatIsNotOneFloatIsNamedAndChangesNothing) {
    const struct {
        std::function<void()> steps;
        const char* line;
    } cases[] = {
        {[] { engine->startMessage(); engine->addSymbol("inputlev"); engine->addSymbol("loud");
              engine->finishList("TO_PD_LEVS"); },
         "_mainplus: bad TO_PD_LEVS inputlev loud"},
        {[] { engine->startMessage(); engine->addSymbol("inputlev"); engine->addFloat(1); engine->addFloat(2);
              engine->finishList("TO_PD_LEVS"); },
         "_mainplus: bad TO_PD_LEVS inputlev 1 2"},
        {[] { engine->startMessage(); engine->addSymbol("inputlev"); engine->finishList("TO_PD_LEVS"); },
         "_mainplus: bad TO_PD_LEVS inputlev"},
    };
    Stream stream;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        recorder->reset();
        c.steps();
        stream.run(0.3, sineOnFirst);
        EXPECT_EQ(recorder->prints, std::vector<std::string>{c.line});
        EXPECT_NEAR(recorder->last("inlev"), 91.0f, 1.0f) << "the input gain changed";
    }
}

TEST_F(LivePatch, SineComesBackAsPitchAndLoudnessOnEveryVoiceAndSilenceSendsNothingPositive) {
    Stream stream;
    stream.run(1.0, sineOnFirst);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(recorder->last(voiceName("Pitch", i)), 69.0f, 0.2f);
        // A 0.5 sine is an RMS of 0.354, -9 dBFS: 106 + 1.3 x -9 = 94.3 on the trigger scale.
        EXPECT_NEAR(recorder->last(voiceName("Amplitude", i)), 94.3f, 1.5f);
        EXPECT_GT(recorder->last(voiceName("Amplitude", i)), 30.0f);
    }
    // Voice i follows voice 0 by 40 ms a step: the first pitch of voice 7 comes
    // seven ticks after the first of voice 0.
    const auto firstPositive = [](const std::vector<float>& v) {
        return std::find_if(v.begin(), v.end(), [](float x) { return x > 0; }) - v.begin();
    };
    EXPECT_EQ(firstPositive(recorder->on("Pitch7")) - firstPositive(recorder->on("Pitch0")), 7);

    // The canon and the analysis window drain in well under half a second.
    stream.run(0.5, silence);
    recorder->reset();
    stream.run(1.0, silence);
    for (int i = 0; i < 8; ++i)
        for (const char* kind : {"Amplitude", "Pitch"}) {
            const std::vector<float> v = recorder->on(voiceName(kind, i));
            EXPECT_FALSE(v.empty()) << kind << i << " fell silent";
            EXPECT_TRUE(std::none_of(v.begin(), v.end(), [](float x) { return x > 0; })) << kind << i;
        }
}

TEST_F(LivePatch, ValuesComeAtTheClockRateNotPerBlock) {
    Stream stream;
    stream.run(2.0, sineOnFirst);
    // 2 s at one value per 40 ms: 50, give or take the rounding to buffers.
    for (const std::string name : {"Amplitude0", "Pitch5", "inlev", "masterlevR"}) {
        const size_t n = recorder->on(name).size();
        EXPECT_GE(n, 48u) << name;
        EXPECT_LE(n, 54u) << name;
    }
}

TEST_F(LivePatch, MetersFollowTheirGains) {
    // Dry only (no reverb), so each strip is a plain product of gains on the
    // instrument: the input send, the instrument strip, the effects strip
    // (input x fx) and the master ((input x fx + instrument) x master).
    struct Case {
        float input, fx, inst, master;
    };
    const Case cases[] = {
        {1, 1, 1, 1}, {0.5f, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1},
        {1, 0, 1, 1}, {1, 1, 1, 0}, {1, 1, 1, 0.5f}, {1.43f, 0.5f, 0.2f, 1},
    };
    const float sineLevel = 100 + 20 * std::log10(0.5f / std::sqrt(2.0f));  // 91 dB
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.input << " fx " << c.fx << " inst " << c.inst
                                          << " master " << c.master);
        sendLevels(c.input, c.fx, c.inst, c.master, 0, 0, 1);
        Stream stream;
        stream.run(0.6, sineOnFirst);
        const std::pair<const char*, float> expected[] = {
            {"inlev", c.input},
            {"amplev", c.inst},
            {"fxLlev", c.input * c.fx},
            {"fxRlev", c.input * c.fx},
            {"masterlevL", (c.input * c.fx + c.inst) * c.master},
            {"masterlevR", (c.input * c.fx + c.inst) * c.master},
        };
        for (const auto& [meter, gain] : expected) {
            if (gain == 0) EXPECT_EQ(recorder->last(meter), 0.0f) << meter;
            else EXPECT_NEAR(recorder->last(meter), sineLevel + 20 * std::log10(gain), 0.5f) << meter;
        }
    }
}

TEST_F(LivePatch, ReverbTailFollowsDecayAndWetLevel) {
    // Level of the effects strip 0.4 s after the sine stops.
    const auto tail = [](float decay, float wet) {
        sendLevels(1, 1, 0, 1, decay, wet, 0);
        Stream stream;
        stream.run(1.0, sineOnFirst);
        stream.run(0.4, silence);
        return recorder->last("fxLlev");
    };
    const float shortTail = tail(0, 1), longTail = tail(95, 1), dryOnly = tail(95, 0);
    EXPECT_GT(longTail, 60.0f);
    EXPECT_LT(shortTail, longTail - 20.0f);
    EXPECT_EQ(dryOnly, 0.0f);

    // At the top of the decay fader the tail is long but still dies away:
    // the patch never lets the reverb hold its energy for good.
    sendLevels(1, 1, 0, 1, 100, 1, 0);
    Stream stream;
    stream.run(1.0, sineOnFirst);
    stream.run(0.4, silence);
    const float early = recorder->last("fxLlev");
    stream.run(6.0, silence);
    const float late = recorder->last("fxLlev");
    EXPECT_LT(late, early - 20.0f) << "early " << early << " late " << late;
}

TEST_F(LivePatch, TestToneRunsThroughTheAnalysisAndToTheOutput) {
    Stream stream;
    send("TO_PD_LEVS", "testtoggle", 1);
    stream.run(1.0, silence);
    EXPECT_NEAR(recorder->last("Pitch0"), 69.0f, 0.2f);
    EXPECT_GT(recorder->last("Amplitude0"), 30.0f);
    EXPECT_GT(recorder->last("masterlevL"), 50.0f);
    EXPECT_GT(stream.outputPeak, 0.1f);

    send("TO_PD_LEVS", "testtoggle", 0);
    stream.run(2.0, silence);  // the reverb's tail dies away too
    stream.outputPeak = 0;
    stream.run(0.2, silence);
    EXPECT_LT(stream.outputPeak, 1e-3f);
}

TEST_F(LivePatch, OutputNeverLeavesFullScale) {
    sendLevels(2, 2, 2, 2, 98, 1, 1);
    send("TO_PD", "start", 1);  // a run: the output is open
    Stream stream;
    stream.run(1.0, [](int c, long n) { return c == 0 ? (n % 100 < 50 ? 1.0f : -1.0f) : 0.0f; });
    EXPECT_GT(stream.outputPeak, 0.9f);
    EXPECT_LE(stream.outputPeak, 1.0f);
    EXPECT_GT(recorder->last("masterlevL"), 100.0f);  // the meter still shows the over
    send("TO_PD", "stop", 1);
}

TEST_F(LivePatch, ClosedAndReopenedItRunsOnceWithTheLevelsSentRightAfter) {
    Stream stream;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        engine->closePatch(patch);
        stream.run(0.1, sineOnFirst);  // blocks between the close and the reopen run without it
        patch = engine->openPatch("_mainplus.pd", LIVE_PATCH_FOLDER);
        ASSERT_TRUE(patch.isValid());
        sendLevels(0.5f, 1, 0.2f, 1, 80, 0.8f, 0.9f);
        recorder->reset();
        stream.run(1.0, sineOnFirst);
        EXPECT_LE(recorder->on("inlev").size(), 27u) << "more than one patch is sending";
        EXPECT_NEAR(recorder->last("inlev"), 91.0f + 20 * std::log10(0.5f), 1.0f);
        EXPECT_NEAR(recorder->last("Pitch3"), 69.0f, 0.2f);
        EXPECT_EQ(recorder->prints, std::vector<std::string>{});
    }
}

// Last: the engine restarts with four inputs and stays so.
TEST_F(LivePatch, FourInputsAreSummedIntoTheOneInstrument) {
    Stream stream(4);
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        stream.run(1.0, [channel](int c, long n) { return c == channel ? sine(440, 0.5, n) : 0.0f; });
        EXPECT_EQ(engine->numInChannels(), 4);
        EXPECT_NEAR(recorder->last("Pitch0"), 69.0f, 0.2f);
        EXPECT_NEAR(recorder->last("amplev"), 91.0f + 20 * std::log10(0.2f), 1.0f);
        stream.run(1.0, silence);
    }
    // Two inputs in phase add up: 6 dB louder.
    stream.run(1.0, [](int c, long n) { return c == 1 || c == 3 ? sine(440, 0.25, n) : 0.0f; });
    EXPECT_NEAR(recorder->last("amplev"), 91.0f + 20 * std::log10(0.2f), 1.0f);
}

}  // namespace

// Our own main: the engine library carries Pd's program entry, which would
// otherwise win the link.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
