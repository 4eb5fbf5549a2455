// A score class's own copy of a font shares the glyph atlas but brings only
// the storage of the text its source laid last in its string mesh; the first
// longer text in a frame, which only some random draws reach, would grow it.
#pragma once

#include <cstddef>

#include "ofTrueTypeFont.h"

// Lays one line of `glyphs` glyphs, so that the font's string mesh holds that
// many without growing. At construction, never in a frame.
void reserveStringMesh(const ofTrueTypeFont& font, std::size_t glyphs);
