// The program's side of a take: which files, whether the writers are done
// with them, and whether their headers tell the truth.
#include "takeKeeper.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
const std::string recordingPrefix = "_mainplus: recording to ";
const std::string closingPrefix = "_mainplus: take closing: ";
const std::string cannotPrefix = "_mainplus: cannot record: ";
constexpr double sampleRate = 44100;

// Pd's console puts a backslash before a space, comma, semicolon, dollar
// or backslash of a symbol.
std::string unescaped(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

// "<path> and <path minus .wav>-dry.wav": the dry name is four characters
// longer, so the split is found by length, whatever the folder's name holds.
bool splitPaths(const std::string& text, std::string& master, std::string& dry) {
    const std::string joint = " and ";
    if (text.size() < joint.size() + 4 + 8) return false;
    const size_t masterLength = (text.size() - joint.size() - 4) / 2;
    master = text.substr(0, masterLength);
    dry = text.substr(masterLength + joint.size());
    const bool named = text.compare(masterLength, joint.size(), joint) == 0 && master.size() > 4 &&
                       master.compare(master.size() - 4, 4, ".wav") == 0 &&
                       dry == master.substr(0, master.size() - 4) + "-dry.wav";
    master = unescaped(master);
    dry = unescaped(dry);
    return named;
}

// Whether this process still has the file open: the writer threads close
// their files when they are done with them.
bool openHere(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return false;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return false;
    bool found = false;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.') continue;
        struct stat target {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (stat(link.c_str(), &target) == 0 && target.st_dev == file.st_dev && target.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

std::string seconds(uint64_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", double(frames) / sampleRate);
    return text;
}

// "<path>: <frames> frames (<s> s)" or why the file is not readable.
std::string describe(const std::string& path, const TakeFileState& file) {
    if (!file.readable) return path + " (" + file.problem + ")";
    return path + " (" + std::to_string(file.wholeFrames()) + " frames, " + seconds(file.wholeFrames()) + ")";
}
}  // namespace

bool TakeKeeper::observe(const std::string& line) {
    if (line.compare(0, recordingPrefix.size(), recordingPrefix) == 0) {
        if (splitPaths(line.substr(recordingPrefix.size()), master, dry)) {
            state = State::recording;
            writeFailed = false;
            writeError.clear();
            seenOpen[0] = seenOpen[1] = false;
            nextRecordingLook = clock::now();
        }
        return false;
    }
    if (line.compare(0, closingPrefix.size(), closingPrefix) == 0) {
        std::string m, d;
        if (splitPaths(line.substr(closingPrefix.size()), m, d)) {
            master = m;
            dry = d;
            state = State::closing;
            closeAsked = clock::now();
        }
        return true;  // "take closed" follows once it is
    }
    if (line.compare(0, cannotPrefix.size(), cannotPrefix) == 0) {
        setProblem(line.substr(std::string("_mainplus: ").size()));
        return false;
    }
    // The engine's own complaint about a take's file: a full disk, a
    // removed stick. The writer stops there; the run goes on.
    if (line.compare(0, 7, "error: ") == 0 && line.find("writesf~") != std::string::npos) {
        writeFailed = true;
        writeError = line.substr(7);
        setProblem("recording stopped: " + writeError);
    }
    return false;
}

void TakeKeeper::runStarted() { problemText.clear(); }

// The control screen has room for one line of about this many characters;
// the console has the whole of it.
void TakeKeeper::setProblem(const std::string& text) {
    constexpr size_t screenCharacters = 96;
    problemText = text.size() <= screenCharacters ? text : text.substr(0, screenCharacters - 3) + "...";
}

// A writer that meets a full disk (a short write, with no error number)
// closes its file and says nothing: so a recording take's files are looked
// at now and then, and one that is no longer open while the run goes on
// is a take cut short.
void TakeKeeper::watchRecording() {
    const clock::time_point now = clock::now();
    if (now < nextRecordingLook) return;
    nextRecordingLook = now + std::chrono::milliseconds(250);
    for (int k = 0; k < 2; ++k) {
        const std::string& path = k == 0 ? master : dry;
        const bool open = openHere(path);
        if (open) seenOpen[k] = true;
        if (open || !seenOpen[k] || writeFailed) continue;
        writeFailed = true;
        std::string folder = path.substr(0, path.rfind('/'));
        struct statvfs disk {};
        const bool full = statvfs(folder.c_str(), &disk) == 0 &&
                          static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < 1024 * 1024;
        writeError = path + " could not be written further" + (full ? ": the disk is full" : "");
        std::fprintf(stderr, "_mainplus: recording stopped: %s; the run goes on\n", writeError.c_str());
        std::fflush(stderr);
        setProblem("recording stopped: " + writeError);
    }
}

bool TakeKeeper::poll(std::chrono::milliseconds patience) {
    if (state == State::recording) watchRecording();
    if (state != State::closing) return true;
    const bool writersDone = !openHere(master) && !openHere(dry);
    if (!writersDone && clock::now() - closeAsked < patience) return false;
    report(writersDone);
    return true;
}

void TakeKeeper::giveUp() {
    if (state == State::closing) report(false);
}

void TakeKeeper::report(bool writersDone) {
    state = State::idle;
    TakeFileState masterFile = inspectTakeFile(master), dryFile = inspectTakeFile(dry);
    const bool complete = writersDone && !writeFailed && masterFile.exact() && dryFile.exact();
    if (complete) {
        std::printf("_mainplus: take closed: %s and %s\n", master.c_str(), dry.c_str());
        std::fflush(stdout);
        return;
    }
    // Whatever reached the disk is kept, under a header that says so. A
    // file a writer still holds is left to it: the next start mends it.
    if (writersDone) {
        if (masterFile.readable && !masterFile.exact()) mendTakeFile(master, masterFile);
        if (dryFile.readable && !dryFile.exact()) mendTakeFile(dry, dryFile);
    }
    const std::string why = !writersDone ? "the writers did not finish in time; the next start mends the files"
                            : writeFailed ? writeError
                                          : "its files were cut short";
    const std::string line = "take kept in part: " + describe(master, masterFile) + " and " + describe(dry, dryFile) + ": " + why;
    std::fprintf(stderr, "_mainplus: %s\n", line.c_str());
    std::fflush(stderr);
    setProblem(line);
}

void TakeKeeper::mendFolder(const std::string& folder) {
    DIR* entries = opendir(folder.c_str());
    if (!entries) return;  // no folder yet: nothing was left in it
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries))
        if (isTakeFileName(entry->d_name)) names.push_back(entry->d_name);
    closedir(entries);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        TakeFileState file = inspectTakeFile(path);
        if (file.exact()) continue;
        if (!file.readable) {
            // Too short for a header (killed as it opened): nothing to mend.
            std::fprintf(stderr, "_mainplus: take left as it is: %s: %s\n", path.c_str(), file.problem.c_str());
            continue;
        }
        if (mendTakeFile(path, file)) {
            std::printf("_mainplus: take mended: %s now declares %llu frames (%s)\n", path.c_str(),
                        static_cast<unsigned long long>(file.wholeFrames()), seconds(file.wholeFrames()).c_str());
        } else {
            std::fprintf(stderr, "_mainplus: cannot mend take %s: %s\n", path.c_str(), file.problem.c_str());
            setProblem("cannot mend take " + path + ": " + file.problem);
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

void TakeKeeper::refuseFolder(const std::string& why) {
    std::fprintf(stderr, "_mainplus: cannot record: %s\n", why.c_str());
    std::fflush(stderr);
    setProblem("cannot record: " + why);
}
