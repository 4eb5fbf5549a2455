// One 1280x720 window for the whole test process, its renderer current, the
// score fonts loaded in it, frames drawn and read back by hand, and a count
// of heap allocations to show that a steady frame makes none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "allocationCount.h"
#include "ofTrueTypeFont.h"

constexpr int kScoreWidth = 1280, kScoreHeight = 720;

struct Rgba {
    int r, g, b, a;
};

struct Frame {
    std::vector<unsigned char> pixels;
    Rgba at(int x, int y) const;
    bool lit(int x, int y) const;  // any channel above 40
    int litCount() const;
    // Bounding box of lit pixels; false when nothing is lit.
    bool litBox(int& x0, int& y0, int& x1, int& y1) const;
    int brightest() const;  // largest channel value anywhere
};

// Opens the test window once (the classes read its size at set-up).
void openScoreWindow();
// Clears to black, runs draw, reads the whole window back.
Frame drawFrame(const std::function<void()>& draw);
// The same without reading back, for frames whose pixels are not looked at.
void runFrame(const std::function<void()>& draw);
// Draw calls of the frame last drawn.
int lastDrawCalls();

// A score font at the given size, loaded once per size in the test window.
const ofTrueTypeFont& scoreFont(int size);

// Ten phrases; phrase k is the letter 'a' + k repeated `length` times.
std::vector<std::string> letterPhrases(int length);
