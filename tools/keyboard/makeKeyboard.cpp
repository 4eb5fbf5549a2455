// Draws the control window's keyboard picture, the 88 keys from MIDI note 21
// (A0) to 108 (C8). The control screen turns a pointer at window x into the
// note floor(21 + (x - 10) * 87 / 600), so every semitone owns a slot of
// 600 / 87 pixels starting at picture x 0, and C8's slot begins at 600: the
// picture is 607 pixels wide, C8 one slot wide at its right end.
//
// With equal semitone slots a real keyboard's shape falls out by itself: the
// white keys of C-D-E share five slots and those of F-G-A-B seven, so they
// are all nearly the same width (5/3 and 7/4 slots), and each black key fills
// its own slot, off-centre between its white neighbours as on an instrument.
// Along the top edge, where the pointers point, each x shows the key whose
// note the screen reports.
//
// Usage: makeKeyboard OUTPUT.png
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr int firstNote = 21;
constexpr int lastNote = 108;
constexpr double slot = 600.0 / 87.0;
constexpr int width = 607;  // ceil(88 slots)
constexpr int height = 70;
constexpr int blackHeight = 44;

bool isBlack(int note) {
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Left edge of a white key, in slots from the octave's C: C-D-E split five
// slots in three, F-G-A-B seven slots in four.
double whiteEdgeInOctave(int pc) {
    switch (pc) {
        case 0: return 0;
        case 2: return 5.0 / 3;
        case 4: return 10.0 / 3;
        case 5: return 5;
        case 7: return 5 + 7.0 / 4;
        case 9: return 5 + 14.0 / 4;
        case 11: return 5 + 21.0 / 4;
        default: return 12;  // the next octave's C
    }
}

// Picture x of the left and right edges of a white key.
void whiteSpan(int note, double& left, double& right) {
    const int c = note - note % 12;
    const double octave = (c - firstNote) * slot;
    left = octave + whiteEdgeInOctave(note % 12) * slot;
    int next = note % 12 + 1;
    while (next < 12 && isBlack(c + next)) ++next;
    right = octave + whiteEdgeInOctave(next) * slot;
    if (note == firstNote) left = 0;        // A0 starts the picture
    if (note == lastNote) right = width;    // C8 ends it, one slot wide
}

struct Colour {
    double r, g, b;
};

// The colour at a sub-pixel point of the picture.
Colour shade(double x, int y) {
    const int note = firstNote + static_cast<int>(std::floor(x / slot));
    if (y < blackHeight && note <= lastNote && isBlack(note)) {
        const double left = (note - firstNote) * slot;
        const double inKey = (x - left) / slot;
        if (inKey < 0.08 || inKey > 0.92) return {40, 40, 40};  // side bevels
        if (y >= blackHeight - 5) return {70, 70, 72};          // the front of the key, lit
        const double gloss = 18 * std::exp(-std::pow((inKey - 0.35) / 0.12, 2));
        return {18 + gloss, 18 + gloss, 20 + gloss};
    }
    // A white key: find the one under x.
    for (int n = firstNote; n <= lastNote; ++n) {
        if (isBlack(n)) continue;
        double left = 0, right = 0;
        whiteSpan(n, left, right);
        if (x < left || x >= right) continue;
        if (x < left + 0.9 && n != firstNote) return {120, 120, 120};  // gap between keys
        double grey = 252;
        if (y >= height - 6) grey = 225 - (y - (height - 6)) * 6;  // the rounded front edge
        else if (y < 3) grey = 235;                                // shade under the key bed
        if (n == 60 && y >= height - 16 && y < height - 12 && std::fabs(x - (left + right) / 2) < 2)
            return {200, 40, 60};  // middle C
        if (n % 12 == 0 && n != 60 && y >= height - 14 && y < height - 12 && std::fabs(x - (left + right) / 2) < 2.5)
            grey = 170;  // every other C
        return {grey, grey, grey};
    }
    return {255, 255, 255};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    if (!bitmap) {
        std::fprintf(stderr, "could not allocate the picture\n");
        return 1;
    }
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);  // FreeImage rows run bottom-up
        for (int x = 0; x < width; ++x) {
            // Each pixel shows the key at its left edge, the point the screen's
            // rule reads for a pointer at that whole x; blending the edges
            // would make a pixel look like its neighbour's key.
            const Colour c = shade(x + 0.001, y);
            // The outer frame of the keyboard; its left edge is drawn like the
            // gap between two keys, so that it still reads as the white A0.
            const bool frame = y == height - 1 || x == width - 1;
            const auto channel = [&](double v) {
                if (frame) return static_cast<BYTE>(60);
                if (x == 0) return static_cast<BYTE>(120);
                return static_cast<BYTE>(std::clamp(v, 0.0, 255.0) + 0.5);
            };
            row[x * 3 + FI_RGBA_RED] = channel(c.r);
            row[x * 3 + FI_RGBA_GREEN] = channel(c.g);
            row[x * 3 + FI_RGBA_BLUE] = channel(c.b);
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, argv[1], 0);
    FreeImage_Unload(bitmap);
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
