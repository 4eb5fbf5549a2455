// What tools/bench.sh sees of the main loop, off unless the environment asks:
//   VELMOOR_FRAME_LOG=<file>       every window's frame (start and end on the
//                                  monotonic clock, draw calls, meshes, a tag
//                                  the program sets) goes into a memory-mapped
//                                  log that a benchmark reads while we run;
//   VELMOOR_CLOCK_STEP_MS=<ms>     the elapsed-time clock moves by this much at
//                                  every pass of the main loop instead of with
//                                  the wall clock, so a piece can be walked
//                                  faster than real time with every frame drawn;
//   VELMOOR_FRAME_FRAGMENTS=1      with the log, each frame also counts the
//                                  fragments it rasterises (an occlusion query
//                                  around its update and draw), so a breakdown
//                                  run can tell its overdraw.
// While the benchmark sets the log's hold flag, the main loop waits between
// two passes (the audio goes on), so it can measure something else on the
// same machine in the middle of a run.
// Main thread only. When both are unset the loop pays a test of one flag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ofBenchProbe {

// The layout of the log file, shared with the benchmark that reads it.
struct LogHeader {
    char magic[8];          // "VMFRAMES"
    uint32_t recordSize;    // sizeof(FrameRecord)
    uint32_t capacity;      // records the file has room for
    uint64_t count;         // records written; each record is complete before it counts
    uint32_t hold;          // set by the benchmark: the loop waits before its next pass...
    uint32_t held;          // ...and says so here, so a floor can be measured in between
};
struct FrameRecord {
    int64_t startNs, endNs;  // CLOCK_MONOTONIC, update event to swap
    int32_t window;          // index in the main loop's windows: 0 is the first window made
    int32_t tag;             // what the program last set with setTag (-1 until then)
    int32_t drawCalls, meshes;  // the renderer's batches (some only recorded) and shapes
    int32_t glDraws;            // draw commands that reached GL, replays of a cached frame included
    int32_t vertices;           // vertices those commands sent
    int64_t fragments;          // samples rasterised into any frame buffer (a fragment is one
                                // per sample where multisampled); -1 when not counted
};

// True when either variable is set; read once.
bool active();
// Start of a pass of the main loop: waits while held, steps the clock when asked.
void passStarted();
int64_t nowNs();
// A window's update is about to start (its context is the current one).
void windowStarting(size_t windowIndex);
// A window's update and draw are done (its renderer is the current one).
void windowServed(size_t windowIndex, int64_t startNs);
// Every GL draw command of the toolkit, main thread: a plain add.
inline int64_t drawnVertices = 0, glDrawCommands = 0;
inline void countDraw(size_t vertices) {
    drawnVertices += static_cast<int64_t>(vertices);
    ++glDrawCommands;
}
// The program's own label for the frames that follow (for example its section).
void setTag(int tag);

}  // namespace ofBenchProbe
