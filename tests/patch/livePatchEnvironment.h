// The live patch opened once for a whole test program, with a recorder of
// what it says; a test file registers it with
//   const auto* environment = ::testing::AddGlobalTestEnvironment(new patchtest::LivePatchEnvironment);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patchHarness.h"

namespace patchtest {

inline Recorder* recorder = nullptr;
// What the patch printed while it opened.
inline std::vector<std::string> linesAtOpen;

class LivePatchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        recorder = new Recorder;
        ASSERT_TRUE(openEngine(*recorder)) << "the live patch did not open";
        linesAtOpen = recorder->printed();
    }
    void TearDown() override {
        engine->closePatch(patch);
        delete engine;
        delete recorder;
    }
};

}  // namespace patchtest
