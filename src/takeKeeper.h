// The recorder's takes, seen from the program: the patch names a take's two
// files when it starts and when it is asked to finish them; the keeper
// waits (across frames, the engine free) until the writer threads have
// closed both, checks each header against the frames on disk, mends it
// where it is wrong, and says what was kept. At start-up it mends the takes
// a killed run left in the Desktop folder. Main thread only: it touches files.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "takeFile.h"

class TakeKeeper {
public:
    using clock = std::chrono::steady_clock;

    // A console line of the patch's (or of the engine's): the keeper takes
    // what concerns the take from it. True when the line is the keeper's
    // own business and is not to be written out as it is.
    bool observe(const std::string& line);
    // A run starts: the last run's recording problem is cleared.
    void runStarted();
    // Until the take's files are closed, checked and reported.
    bool closing() const { return state == State::closing; }
    // One step of the wait; true once nothing is being closed any more.
    // Gives up waiting after `patience`: the take is then said to be kept in
    // part, its files are left to the writers, and the next start mends them.
    // While a take records, also notices a writer that stopped.
    bool poll(std::chrono::milliseconds patience = std::chrono::seconds(10));
    // Waits (bounded) for the take to close, pumping the engine's console
    // through `drain` between looks; for the ways out of the program.
    template <class Drain>
    void finishWithin(std::chrono::milliseconds limit, Drain&& drain) {
        const clock::time_point deadline = clock::now() + limit;
        drain();
        while (!poll(limit)) {
            if (clock::now() >= deadline) {
                giveUp();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            drain();
        }
    }
    // Mends every take file of ours in the folder whose header is wrong,
    // one line each; leaves every other file alone.
    void mendFolder(const std::string& folder);
    // A folder the recorder must not be given (relative, say): the run
    // cannot record, and says so.
    void refuseFolder(const std::string& why);

    // What the control screen shows of recording: empty when all is well.
    const std::string& problem() const { return problemText; }

private:
    enum class State { idle, recording, closing };
    void giveUp();
    void watchRecording();
    void report(bool writersDone);
    void setProblem(const std::string& text);

    State state = State::idle;
    std::string master, dry;
    bool writeFailed = false;
    std::string writeError;
    clock::time_point closeAsked{}, nextRecordingLook{};
    bool seenOpen[2] = {false, false};
    std::string problemText;
};
