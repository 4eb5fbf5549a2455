// WAV headers of the recorder's takes: read and, where a take ended without
// its header (a kill, a crash, a full disk), rewritten from what is on disk.
#include "takeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {
// Walks a take's header from the file itself, records the sizes it declares beside the bytes
// present, and corrects those sizes in place. Inspecting and mending share one walk over an open
// descriptor; mending runs it before writing, to find the offsets, and again afterwards, so its
// result rests on what was read back. A file whose walk fails is never written to.
uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift: a plain int would overflow for a top byte of 0x80 or
    // more.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
void putLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool readAt(int fd, void* buffer, size_t size, uint64_t offset) {
    return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

bool writeAt(int fd, const void* buffer, size_t size, uint64_t offset) {
    return pwrite(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Walks the chunks after "RIFF....WAVE" to fmt and data; data is the last
// chunk of a recorder's file, so whatever follows its header is samples.
TakeFileState inspect(int fd) {
    TakeFileState state;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        state.problem = std::strerror(errno);
        return state;
    }
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    unsigned char riff[12];
    if (size < 12 || !readAt(fd, riff, 12, 0) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        state.problem = "no WAV header";
        return state;
    }
    state.declaredRiff = le32(riff + 4);
    uint64_t offset = 12;
    bool haveFormat = false;
    while (offset + 8 <= size) {
        unsigned char chunk[8];
        if (!readAt(fd, chunk, 8, offset)) break;
        const uint32_t chunkSize = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (chunkSize < 16 || !readAt(fd, format, 16, offset + 8)) break;
            state.sampleRate = le32(format + 4);
            state.frameBytes = le16(format + 12);
            // A zero frame size must not pass as a format, because exact() and the mending divide
            // by it.
            haveFormat = state.frameBytes > 0;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // fmt has to come before data, since bytes cannot be counted as frames without it.
            if (!haveFormat) break;
            state.dataStart = offset + 8;
            state.declaredBytes = chunkSize;
            // Cannot go below zero: the loop condition guarantees the eight header bytes lie
            // within the file.
            state.bytesOnDisk = size - state.dataStart;
            state.readable = true;
            return state;
        }
        offset += 8 + chunkSize + (chunkSize & 1);
    }
    state.problem = "no format or data chunk in its header";
    return state;
}
}  // namespace

TakeFileState inspectTakeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        TakeFileState state;
        state.problem = std::strerror(errno);
        return state;
    }
    TakeFileState state = inspect(fd);
    close(fd);
    return state;
}

// The incoming state is overwritten, not used. A file that is already exact returns true without a
// write.
bool mendTakeFile(const std::string& path, TakeFileState& state) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        state = TakeFileState{};
        state.problem = std::strerror(errno);
        return false;
    }
    state = inspect(fd);
    if (state.readable && !state.exact()) {
        // With 1003 bytes on disk and 4-byte frames, 250 frames make 1000 bytes; the last 3 are
        // cut below.
        const uint64_t dataBytes = state.wholeFrames() * state.frameBytes;
        // A WAV header declares at most 4 GiB: a longer take keeps its
        // samples, and its header declares what fits.
        const uint64_t most = (0xFFFFFFFFull - state.dataStart) / state.frameBytes * state.frameBytes;
        const uint64_t declared = dataBytes < most ? dataBytes : most;
        unsigned char size[4];
        putLe32(size, static_cast<uint32_t>(declared));
        bool ok = writeAt(fd, size, 4, state.dataStart - 4);
        // The RIFF size leaves out its own first eight bytes: 1000 data bytes starting at 44 give
        // 1036.
        putLe32(size, static_cast<uint32_t>(state.dataStart - 8 + declared));
        ok = ok && writeAt(fd, size, 4, 4);
        // The cut uses dataBytes, not declared, so an overlong take loses only a partial frame.
        if (ok && state.bytesOnDisk != dataBytes)
            ok = ftruncate(fd, static_cast<off_t>(state.dataStart + dataBytes)) == 0;
        if (ok) ok = fsync(fd) == 0;
        if (!ok) {
            state.problem = std::strerror(errno);
        } else {
            state = inspect(fd);
            if (!state.exact()) state.problem = "longer than a WAV header can declare";
            else state.problem.clear();
        }
    }
    close(fd);
    // After a failed write, state still holds the first, inexact inspection, so this returns
    // false.
    return state.exact();
}

bool isTakeFileName(const std::string& name) {
    const std::string prefix = "velmoor-take-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    size_t i = prefix.size();
    // Moves the shared i forward, so the checks below must run left to right.
    auto digits = [&](size_t count) {
        for (size_t k = 0; k < count; ++k, ++i)
            if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        return true;
    };
    if (!digits(8) || i >= name.size() || name[i++] != '-' || !digits(6)) return false;
    std::string rest = name.substr(i);
    // An optional -N (N from 2 on), then an optional -dry, then .wav.
    if (rest.size() > 1 && rest[0] == '-' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
        size_t end = 1;
        while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) ++end;
        if (rest[1] == '0') return false;
        rest = rest.substr(end);
    }
    // Comparing the whole remainder rejects anything after the extension, such as .wav.bak.
    return rest == ".wav" || rest == "-dry.wav";
}
