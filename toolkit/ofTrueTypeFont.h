// TrueType/OpenType fonts rendered by FreeType into one glyph atlas per font,
// in the GL context current at load. Copies share the atlas and metrics and
// each keeps its own reusable string mesh.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTexture.h"

class ofTrueTypeFont;

// One font for ofLoadFonts: the arguments of ofTrueTypeFont::load.
struct ofFontLoad {
    ofTrueTypeFont* font;
    std::string filename;
    int size;
    bool antialiased = true;
    bool fullCharacterSet = true;
    int dpi = 0;
};
// Loads each font as its own load would, with the same results and log
// lines in the same order; their glyphs render at once, on helper threads,
// and the atlases are made in the current GL context.
void ofLoadFonts(const std::vector<ofFontLoad>& loads);
// Starts rendering these fonts' glyphs on helper threads, for the GL context
// current now (or for none). The next ofLoadFonts takes the rendering of each
// font it loads with the same file, size and options instead of rendering it
// again, and drops those it does not take. Main thread.
void ofPrepareFonts(const std::vector<ofFontLoad>& loads);

class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&);
    ofTrueTypeFont& operator=(const ofTrueTypeFont&);

    // fontSize in points; dpi 0 means 96. The file is resolved through
    // ofToDataPath. On failure logs a line, returns false, and the font
    // measures 0 and draws nothing. Contours are not made.
    bool load(const std::string& filename, int fontSize, bool antialiased = true,
              bool fullCharacterSet = true, bool makeContours = false, float simplifyAmt = 0.3f,
              int dpi = 0);
    bool isLoaded() const;
    int getSize() const { return fontSize; }

    // The distance a line break moves down, in pixels.
    float getLineHeight() const { return lineHeight; }
    void setLineHeight(float height) { lineHeight = height; }
    // A factor on every glyph advance (1 = the font's own spacing).
    float getLetterSpacing() const { return letterSpacing; }
    void setLetterSpacing(float spacing) { letterSpacing = spacing; }

    // Width of the widest line, from the start point to the furthest of the
    // last advance and the last glyph's right edge.
    float stringWidth(const std::string& s) const;
    // From the top of the highest glyph to the bottom of the lowest.
    float stringHeight(const std::string& s) const;

    // The text laid from the baseline start (x, y), y downwards (vFlip) or
    // upwards; "\n" moves to the next line by the line height. 4 vertices and
    // 2 triangles per visible glyph. The mesh is this font's own and is
    // overwritten by the next call.
    const ofMesh& getStringMesh(const std::string& s, float x, float y, bool vFlip = true) const;
    // The string mesh drawn with the glyph texture bound, in the current colour.
    void drawString(const std::string& s, float x, float y) const;

    const ofTexture& getFontTexture() const;

    struct Atlas;

private:
    friend void ofLoadFonts(const std::vector<ofFontLoad>& loads);
// Starts rendering these fonts' glyphs on helper threads, for the GL context
// current now (or for none). The next ofLoadFonts takes the rendering of each
// font it loads with the same file, size and options instead of rendering it
// again, and drops those it does not take. Main thread.
void ofPrepareFonts(const std::vector<ofFontLoad>& loads);
    std::shared_ptr<const Atlas> atlas;
    mutable ofMesh stringMesh;
    int fontSize = 0;
    float lineHeight = 0;
    float letterSpacing = 1;
};
