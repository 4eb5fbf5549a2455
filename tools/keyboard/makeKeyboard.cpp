// Draws the control window's keyboard picture: the 88 keys from MIDI note 21
// (A0) to 108 (C8) across 600 pixels, so x = 10 + (note - 21) * 600 / 87 on
// the control screen lands on the key of that note.
// Usage: makeKeyboard OUTPUT.png
#include <FreeImage.h>

#include <cstdio>
#include <vector>

namespace {
constexpr int width = 600;
constexpr int height = 70;
constexpr int firstNote = 21;
constexpr int lastNote = 108;

bool isBlack(int note) {
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

struct Canvas {
    std::vector<unsigned char> rgba = std::vector<unsigned char>(width * height * 4, 255);
    void fill(int x0, int y0, int x1, int y1, unsigned char grey) {
        for (int y = y0; y < y1 && y < height; ++y)
            for (int x = x0; x < x1 && x < width; ++x) {
                if (x < 0 || y < 0) continue;
                unsigned char* p = &rgba[(y * width + x) * 4];
                p[0] = p[1] = p[2] = grey;
                p[3] = 255;
            }
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    Canvas canvas;
    // Each note owns an equal slice of the width, so the screen's linear
    // note-to-x rule points at the right key; white keys fill the slices of
    // their own note and the half slices of neighbouring black keys.
    const double slice = static_cast<double>(width) / (lastNote - firstNote + 1);
    auto left = [&](int note) { return static_cast<int>((note - firstNote) * slice); };
    for (int note = firstNote; note <= lastNote; ++note) {
        if (isBlack(note)) continue;
        int x0 = left(note), x1 = left(note + 1);
        if (note > firstNote && isBlack(note - 1)) x0 = left(note) - static_cast<int>(slice / 2);
        if (note < lastNote && isBlack(note + 1)) x1 = left(note + 1) + static_cast<int>(slice / 2);
        canvas.fill(x0, 0, x1, height, 250);
        canvas.fill(x1 - 1, 0, x1, height, 90);  // key edge
        if (note % 12 == 0) canvas.fill(x0 + 1, height - 8, x1 - 2, height - 5, 180);  // C marks
    }
    for (int note = firstNote; note <= lastNote; ++note)
        if (isBlack(note)) canvas.fill(left(note), 0, left(note + 1), height * 62 / 100, 20);
    canvas.fill(0, 0, width, 1, 60);
    canvas.fill(0, height - 1, width, height, 60);
    canvas.fill(0, 0, 1, height, 60);

    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);  // FreeImage rows run bottom-up
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &canvas.rgba[(y * width + x) * 4];
            row[x * 4 + FI_RGBA_RED] = p[0];
            row[x * 4 + FI_RGBA_GREEN] = p[1];
            row[x * 4 + FI_RGBA_BLUE] = p[2];
            row[x * 4 + FI_RGBA_ALPHA] = p[3];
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
