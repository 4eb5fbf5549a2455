// A take's WAV file on disk: what its header declares, what the file holds,
// and the header rewritten to declare exactly the whole frames on disk.
// Main thread only; touches files, so never on the audio thread or in a
// score frame.
#pragma once

#include <cstdint>
#include <string>

struct TakeFileState {
    bool readable = false;        // a RIFF/WAVE header with fmt and data chunks
    std::string problem;          // why not, when not readable
    uint32_t frameBytes = 0;      // block align: bytes of one frame
    uint32_t sampleRate = 0;
    uint64_t dataStart = 0;       // offset of the first sample byte
    uint64_t declaredBytes = 0;   // the data chunk's size as the header says
    uint64_t declaredRiff = 0;    // the RIFF chunk's size as the header says
    uint64_t bytesOnDisk = 0;     // sample bytes that follow the header
    uint64_t wholeFrames() const { return frameBytes ? bytesOnDisk / frameBytes : 0; }
    // The header declares exactly the whole frames on disk, and nothing
    // trails them.
    bool exact() const {
        return readable && declaredBytes == bytesOnDisk && bytesOnDisk % frameBytes == 0 &&
               declaredRiff == dataStart - 8 + declaredBytes;
    }
};

TakeFileState inspectTakeFile(const std::string& path);

// Rewrites the RIFF and data sizes to declare the whole frames on disk and
// cuts a trailing partial frame. True when the file is exact afterwards;
// otherwise problem says why.
bool mendTakeFile(const std::string& path, TakeFileState& state);

// velmoor-take-YYYYMMDD-HHMMSS[-N][-dry].wav: the names the recorder gives.
bool isTakeFileName(const std::string& name);
