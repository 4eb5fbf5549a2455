// The score's colour table: a scheme number and a voice amplitude give the
// red, green and blue of a curve path, a fragment grid or a cloud fragment.
// Each drawing class applies it with its own amplitude range and at its own
// moment; transparency is left to the class.
#pragma once

struct schemeColour {
    float r = 0, g = 0, b = 0;
};

// R, G, B on 0..255 for the given scheme. Amplitude terms map `amplitude`
// from ampLo..ampHi onto their channel range, clamped; random terms are drawn
// afresh on every call (R before B where a row draws two). Numbers outside
// the table take its default row. Main thread only (draws from rand()).
schemeColour colourScheme(int scheme, float amplitude, float ampLo, float ampHi);

// A float scheme number as a table row: truncated toward zero; values no int
// can hold (and NaN) give -1, which selects the default row.
int schemeRow(float scheme);

// A colour channel or alpha on the 0..255 float scale as the int the drawing
// calls take: truncated toward zero and held within 0..255 (NaN gives 0).
int colourChannel(float value);
