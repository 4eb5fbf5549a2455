// The program's side of a take on real files: what it says when a take
// closes, what it keeps when a take was cut short, and what a start mends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "takeFixtures.h"
#include "takeKeeper.h"

namespace fs = std::filesystem;
using namespace takeFixtures;

namespace {

// Feeds a TakeKeeper the console lines of a take, with real WAV files behind them, and checks what
// it prints, what problem it reports and what it leaves on disk. The "recording to" line names the
// pair of files, the closing line starts the wait, and `poll` is then called until it returns
// true. An open write descriptor plays the part of a recorder that still holds its file. A whole
// take is announced on stdout; one kept in part goes to stderr and stays in `problem` until
// `runStarted`.
struct Take {
    fs::path master, dry;
};

// A take in a folder whose name has a space, as the patch's console prints
// it (a backslash before the space).
Take takeIn(const fs::path& folder, const std::string& stem) {
    return {folder / (stem + ".wav"), folder / (stem + "-dry.wav")};
}
std::string consoleName(const fs::path& path) {
    std::string text;
    for (char c : path.string()) {
        if (c == ' ') text += '\\';
        text += c;
    }
    return text;
}
std::string line(const char* what, const Take& take) {
    return std::string("_mainplus: ") + what + " " + consoleName(take.master) + " and " + consoleName(take.dry);
}

// Runs the keeper's wait to its end; false when it did not end within 2 s.
bool closeWithin(TakeKeeper& keeper) {
    // 400 polls at 5 ms make the 2 s. Polling comes before sleeping, so a take that is already
    // finished costs no wait.
    for (int i = 0; i < 400; ++i) {
        if (keeper.poll()) return true;
        usleep(5000);
    }
    return false;
}

TEST(TakeKeeper, ACompleteTakeIsCalledClosedOnceItsWritersAreDone) {
    const fs::path folder = freshFolder("My Desk");
    const Take take = takeIn(folder, "velmoor-take-20261231-120000");
    // Both files start as a header that declares 0 bytes with no samples after it, the state at
    // the start of a take.
    write(take.master, wav(2, 0, 0));
    write(take.dry, wav(1, 0, 0));
    TakeKeeper keeper;
    // The return value says who handles the line: false leaves it to be printed, true means the
    // keeper will answer it with a line of its own.
    EXPECT_FALSE(keeper.observe(line("recording to", take))) << "the line is written out as it is";

    // The writers still hold the files: the keeper waits.
    const int writer = open(take.master.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(keeper.observe(line("take closing:", take))) << "the patch's closing line is the keeper's";
    EXPECT_TRUE(keeper.closing());
    // One held file is enough to keep the take open; nothing holds the dry file here.
    EXPECT_FALSE(keeper.poll());
    // ...and finish them.
    write(take.master, wav(2, 8 * 441, 8 * 441));
    // Both files get 441 frames, at 8 bytes a frame for stereo and 4 for mono, with headers that
    // match. The rewrite truncates in place, so `writer` still refers to the same master until it
    // is closed below.
    write(take.dry, wav(1, 4 * 441, 4 * 441));
    close(writer);
    // The capture has to begin before the wait, because the closing message is printed from within
    // `poll`.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(closeWithin(keeper));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "_mainplus: take closed: " + take.master.string() + " and " + take.dry.string() + "\n");
    EXPECT_FALSE(keeper.closing());
    EXPECT_TRUE(keeper.problem().empty()) << keeper.problem();
    fs::remove_all(folder.parent_path());
}

TEST(TakeKeeper, ATakeCutShortIsMendedAndSaysWhatWasKept) {
    const fs::path folder = freshFolder("desk");
    struct Case {
        const char* what;
        std::vector<unsigned char> master, dry;
        const char* engineLine;  // a line of the engine's during the run, or none
    };
    // In the first case the dry file has 4002 bytes, which is 1000 mono frames and 2 bytes over.
    // The last case has exact files, so the engine's error line alone makes the take partial.
    const std::vector<Case> cases = {
        {"both headers left at 0", wav(2, 0, 8 * 1000), wav(1, 0, 4 * 1000 + 2), nullptr},
        {"one header left at 0", wav(2, 8 * 1000, 8 * 1000), wav(1, 0, 4 * 900), nullptr},
        {"complete files, but the engine said a write failed", wav(2, 8 * 1000, 8 * 1000),
         wav(1, 4 * 1000, 4 * 1000), "error: writesf~ wave: /x.wav: Input/output error"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stem of its own for each case, ending in 120000, 120001 and 120002, keeps the files of
        // one case out of the next.
        const Take take = takeIn(folder, "velmoor-take-20261231-12000" + std::to_string(n++));
        write(take.master, c.master);
        write(take.dry, c.dry);
        TakeKeeper keeper;
        keeper.observe(line("recording to", take));
        // The error has to arrive between the recording line and the closing line to count against
        // this take.
        if (c.engineLine) keeper.observe(c.engineLine);
        keeper.observe(line("take closing:", take));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(closeWithin(keeper));
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("take closed"), std::string::npos) << out;
        EXPECT_NE(err.find("_mainplus: take kept in part: " + take.master.string() + " ("), std::string::npos) << err;
        EXPECT_NE(err.find(take.dry.string()), std::string::npos) << err;
        EXPECT_FALSE(keeper.problem().empty());
        EXPECT_TRUE(inspectTakeFile(take.master.string()).exact());
        EXPECT_TRUE(inspectTakeFile(take.dry.string()).exact());
        // The problem outlasts the wait, so it can still be shown after the take has ended; the
        // start of a run clears it.
        keeper.runStarted();
        EXPECT_TRUE(keeper.problem().empty()) << "the next run still shows the last one's problem";
    }
    fs::remove_all(folder.parent_path());
}

TEST(TakeKeeper, AWriterThatStopsDuringTheRunIsNoticedWhileTheRunGoesOn) {
    const fs::path folder = freshFolder("desk");
    const Take take = takeIn(folder, "velmoor-take-20261231-120000");
    write(take.master, wav(2, 0, 0));
    write(take.dry, wav(1, 0, 0));
    const int masterWriter = open(take.master.c_str(), O_WRONLY), dryWriter = open(take.dry.c_str(), O_WRONLY);
    TakeKeeper keeper;
    keeper.observe(line("recording to", take));
    // While both writers hold their files, a poll finds nothing wrong even though the headers
    // still declare 0.
    keeper.poll();
    EXPECT_TRUE(keeper.problem().empty());
    // The master's writer gives up (a full disk: a short write, no error).
    close(masterWriter);
    testing::internal::CaptureStderr();
    // No closing line has been observed, so the notice must come from polling alone, within about
    // 1 s. The dry writer stays open throughout: losing one of the two is enough.
    for (int i = 0; i < 100 && keeper.problem().empty(); ++i) {
        keeper.poll();
        usleep(10000);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(keeper.problem().find("recording stopped"), std::string::npos) << keeper.problem();
    EXPECT_NE(err.find("_mainplus: recording stopped: " + take.master.string()), std::string::npos) << err;
    close(dryWriter);
    fs::remove_all(folder.parent_path());
}

TEST(TakeKeeper, AStartMendsOnlyTheProgramsOwnTakes) {
    const fs::path folder = freshFolder("desk");
    // 4000 bytes of stereo make the 500 frames expected in the messages. The -dry file gets the
    // same stereo bytes, so the frame size has to come from the header and not from the name.
    const std::vector<unsigned char> leftOpen = wav(2, 0, 8 * 500);
    const std::vector<std::string> ours = {"velmoor-take-20261231-120000.wav", "velmoor-take-20261231-120000-dry.wav",
                                           "velmoor-take-20261231-120000-2.wav"};
    // Near misses: a name without a time, an upper-case extension, a prefix in front, and an
    // unrelated name. Their headers are just as wrong as those in `ours`, so only the name can
    // spare them.
    const std::vector<std::string> others = {"velmoor-take-20261231.wav", "velmoor-take-20261231-120000.WAV",
                                             "other-velmoor-take-20261231-120000.wav", "recording.wav"};
    for (const std::string& name : ours) write(folder / name, leftOpen);
    for (const std::string& name : others) write(folder / name, leftOpen);
    write(folder / "velmoor-take-20261231-130000.wav", wav(2, 8 * 10, 8 * 10));  // complete: no line
    fs::create_directory(folder / "velmoor-take-20261231-140000.wav");          // not a file

    TakeKeeper keeper;
    testing::internal::CaptureStdout();
    keeper.mendFolder(folder.string());
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string& name : ours) {
        EXPECT_NE(out.find("_mainplus: take mended: " + (folder / name).string() + " now declares 500 frames"),
                  std::string::npos)
            << out;
        EXPECT_TRUE(inspectTakeFile((folder / name).string()).exact()) << name;
    }
    // Three lines for three mended files: the complete take and the directory add none.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), long(ours.size())) << out;
    for (const std::string& name : others) EXPECT_EQ(read(folder / name), leftOpen) << name << " was touched";
    // A folder that doesn't exist must be passed over without an exception, which would fail the
    // test.
    keeper.mendFolder((folder / "no such folder").string());
    fs::remove_all(folder.parent_path());
}

TEST(TakeKeeper, CannotRecordShowsUntilTheNextRunStarts) {
    TakeKeeper keeper;
    EXPECT_FALSE(keeper.observe("_mainplus: cannot record: no folder /x/y"));
    // The problem is the console line without its "_mainplus: " prefix; the line itself is still
    // left to be printed.
    EXPECT_EQ(keeper.problem(), "cannot record: no folder /x/y");
    keeper.runStarted();
    EXPECT_TRUE(keeper.problem().empty());
    // No take was recording: nothing to wait for.
    EXPECT_TRUE(keeper.poll());
    EXPECT_FALSE(keeper.closing());
}

}  // namespace
