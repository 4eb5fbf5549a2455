// Take files' headers against the bytes on disk, read and mended in place.
#include <gtest/gtest.h>

#include "takeFile.h"
#include "takeFixtures.h"
#include "takeFolder.h"

namespace fs = std::filesystem;
using namespace takeFixtures;

namespace {

// Writes small WAV files whose headers may disagree with the bytes behind them, then checks what
// inspectTakeFile reports and what mendTakeFile leaves on disk. A TakeFileState carries the
// findings from one call to the next, and the file is read back afterwards to compare bytes. Two
// further tables cover which file names count as takes and how a folder setting becomes an
// absolute path.
struct MendCase {
    const char* what;
    int channels;
    uint32_t declared, onDisk;
    bool extraChunk;
    bool exactBefore;
    uint64_t framesAfter;
};

TEST(TakeFile, AHeaderIsMendedToDeclareExactlyTheWholeFramesOnDisk) {
    const fs::path folder = freshFolder("mend");
    const std::vector<MendCase> cases = {
        {"complete stereo", 2, 8000, 8000, false, true, 1000},
        {"complete mono", 1, 4000, 4000, false, true, 1000},
        {"left open (header 0), stereo", 2, 0, 80000, false, false, 10000},
        {"left open, mono", 1, 0, 40000, false, false, 10000},
        {"left open, a partial frame at the end", 2, 0, 8 * 100 + 5, false, false, 100},
        {"declares more than reached the disk", 2, 65536 * 4, 65536 + 3, false, false, 8192},
        {"left open with nothing written yet", 2, 0, 0, false, true, 0},
        {"a chunk between fmt and data", 1, 0, 4 * 33, true, false, 33},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder / "velmoor-take-20261231-120000.wav";
        // The cases share one file name; writing truncates, so nothing of the case before remains.
        write(file, wav(c.channels, c.declared, c.onDisk, c.extraChunk));
        const std::vector<unsigned char> before = read(file);
        TakeFileState state = inspectTakeFile(file.string());
        ASSERT_TRUE(state.readable) << state.problem;
        // Exact means that header and disk agree in whole frames, so an empty take that declares 0
        // bytes counts as exact although it was left open.
        EXPECT_EQ(state.exact(), c.exactBefore);
        EXPECT_EQ(state.frameBytes, uint32_t(4 * c.channels));

        ASSERT_TRUE(mendTakeFile(file.string(), state)) << state.problem;
        const std::vector<unsigned char> after = read(file);
        const size_t dataStart = state.dataStart;
        // A partial frame at the end is cut off. With 805 bytes of stereo at 8 bytes a frame, 100
        // frames fit, and the file ends 800 bytes after dataStart.
        EXPECT_EQ(after.size(), dataStart + c.framesAfter * 4 * c.channels);
        // The size field is the last four bytes before the samples: offset 40 in the plain layout,
        // where data starts at 44, and offset 54 with the extra chunk, which takes 14 bytes. A
        // fixed offset would fail that case.
        EXPECT_EQ(le32At(after, dataStart - 4), c.framesAfter * 4 * c.channels) << "the data size";
        EXPECT_EQ(le32At(after, 4), after.size() - 8) << "the RIFF size";
        // A fresh inspection reads the header from disk, so it doesn't depend on the state passed
        // to the mend.
        EXPECT_EQ(inspectTakeFile(file.string()).wholeFrames(), c.framesAfter);
        // The samples themselves are never touched.
        EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(dataStart), after.end(),
                               before.begin() + static_cast<long>(dataStart)));
        if (c.exactBefore) EXPECT_EQ(after, before) << "an exact file was rewritten";
    }
    // freshFolder returns a folder inside its temporary one; removing the parent takes both.
    fs::remove_all(folder.parent_path());
}

TEST(TakeFile, AFileThatIsNoWavIsNamedAndLeftAsItIs) {
    const fs::path folder = freshFolder("broken");
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> cases = {
        {"empty", {}},
        {"shorter than a header", {'R', 'I', 'F', 'F', 0, 0}},
        {"text", std::vector<unsigned char>(100, 'a')},
        {"RIFF without fmt or data", [] {
             // Twelve bytes keep RIFF, its size and WAVE, so the start looks right but no chunk
             // follows.
             std::vector<unsigned char> b = wav(2, 0, 0);
             b.resize(12);
             return b;
         }()},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const fs::path file = folder / "velmoor-take-20261231-120000.wav";
        write(file, bytes);
        // The state goes in without an inspection before it, so the mend itself has to fill in the
        // reason for refusing.
        TakeFileState state;
        EXPECT_FALSE(mendTakeFile(file.string(), state));
        EXPECT_FALSE(state.readable);
        EXPECT_FALSE(state.problem.empty());
        EXPECT_EQ(read(file), bytes);
    }
    TakeFileState missing;
    EXPECT_FALSE(mendTakeFile((folder / "gone.wav").string(), missing));
    EXPECT_FALSE(missing.problem.empty());
    fs::remove_all(folder.parent_path());
}

// The accepted form is an eight-digit date, a six-digit time, an optional number, an optional -dry
// and a lower-case .wav, in that order. A number of 0 is refused, and so is a number after -dry.
TEST(TakeFile, OnlyTheRecordersNamesAreTakeNames) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"velmoor-take-20261231-142406.wav", true},
        {"velmoor-take-20261231-142406-dry.wav", true},
        {"velmoor-take-20261231-142406-2.wav", true},
        {"velmoor-take-20261231-142406-13-dry.wav", true},
        {"velmoor-take-20261231-142406-0.wav", false},
        {"velmoor-take-20261231-142406-.wav", false},
        {"velmoor-take-2026123-142406.wav", false},
        {"velmoor-take-20261231-14240.wav", false},
        {"velmoor-take-20261231-142406.WAV", false},
        {"velmoor-take-20261231-142406-dry-2.wav", false},
        {"velmoor-take-20261231-142406.wav.bak", false},
        {"my-velmoor-take-20261231-142406.wav", false},
        {"velmoor-take-20261231-142406-wet.wav", false},
        {".velmoor-take-clock", false},
    };
    for (const auto& [name, ours] : cases) EXPECT_EQ(isTakeFileName(name), ours) << name;
}

// A relative folder is joined to the home, which must itself be absolute. This also turns a name
// such as -takes into a path that begins with a slash instead of a dash.
TEST(TakeFolder, TheDesktopFolderReachesThePatchAbsolute) {
    struct Case {
        const char* folder;
        const char* home;
        const char* expected;  // empty: refused (or no folder at all)
        bool refused;
    };
    const std::vector<Case> cases = {
        {"/home/p/Desktop", "/home/p", "/home/p/Desktop", false},
        {"/-odd/Desktop", "/home/p", "/-odd/Desktop", false},
        {"Desktop", "/home/p", "/home/p/Desktop", false},
        {"-takes", "/home/p", "/home/p/-takes", false},
        {"./My Desk", "/home/p/", "/home/p/My Desk", false},
        {".", "/home/p", "/home/p", false},
        {"Desktop", "", "", true},
        {"Desktop", "relative/home", "", true},
        {"", "/home/p", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " in " + c.home);
        std::string why;
        EXPECT_EQ(absoluteTakeFolder(c.folder, c.home, why), c.expected);
        // An empty result has two meanings, and `why` tells them apart: it is filled for a refusal
        // and stays empty when no folder was given.
        EXPECT_EQ(!why.empty(), c.refused) << why;
    }
}

}  // namespace
