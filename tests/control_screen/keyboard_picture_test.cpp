// The keyboard picture must agree with the control screen's rule from a
// pointer's x to a note: along its top edge, under every x the key of the
// note the screen reports.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ofUtils.h"

namespace {

bool isBlack(int note) {
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

TEST(KeyboardPicture, TheTopEdgeShowsTheNoteThePointerGives) {
    const std::string path = std::string(VELMOOR_DATA_SOURCE) + "/keyboardmc.png";
    FIBITMAP* picture = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(picture, nullptr) << path;
    const int width = static_cast<int>(FreeImage_GetWidth(picture));
    const int height = static_cast<int>(FreeImage_GetHeight(picture));
    EXPECT_GE(width, 601);  // C8 begins at picture x 600
    EXPECT_LE(height, 100);  // it must fit between its top at y 600 and the window's bottom

    // Window x from 10 (the picture's left edge) to 609, the high pointer's reach,
    // a few pixels down from the top edge.
    const int row = 8;
    int wrong = 0;
    for (int x = 10; x <= 610; ++x) {
        const int note = static_cast<int>(std::floor(ofMap(x, 10, 610, 21, 108, false)));
        RGBQUAD colour;
        FreeImage_GetPixelColor(picture, x - 10, height - 1 - row, &colour);  // rows run bottom-up
        const int grey = (colour.rgbRed + colour.rgbGreen + colour.rgbBlue) / 3;
        // A key's edge pixel may be a blend; the body is clearly dark or light.
        const bool dark = grey < 90, light = grey > 200;
        if (isBlack(note) ? light : dark) {
            ++wrong;
            ADD_FAILURE() << "x " << x << " gives note " << note << " but shows grey " << grey;
        }
    }
    EXPECT_EQ(wrong, 0);
    FreeImage_Unload(picture);
}

}  // namespace
