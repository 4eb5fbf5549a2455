/*
 * Lays out and discards one line of text, purely to grow the font's string mesh.
 */
#include "fontStorage.h"

#include <string>

void reserveStringMesh(const ofTrueTypeFont& font, std::size_t glyphs) {
    font.getStringMesh(std::string(glyphs, 'm'), 0, 0);
}
