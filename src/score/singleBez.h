// A Bezier phrase curve: pieces of one phrase laid glyph after glyph along a
// random cubic path across the score, paced, sized and coloured by the voice
// amplitude that the owner feeds in every frame. Main thread only, drawn
// inside the score window's draw handler; all storage is reserved at
// construction so a frame never allocates.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTrueTypeFont.h"
#include "ofVec.h"

class singleBez {
public:
    // Glyph slots per curve, and glyphs one path may hold (its alpha list).
    // A path whose next glyph step would place glyph number alphaCapacity + 1
    // ends there and a new path begins.
    static constexpr int glyphCapacity = 2000;
    static constexpr int alphaCapacity = 1500;

    singleBez(const std::vector<std::string>& phrases, int maxChunk, const ofTrueTypeFont& font,
              int scheme, float threshold, float maxScale, float amplitude, float brightness,
              float yStart);

    // Once, with the score window current: takes its size and arms the first path.
    void setup();
    // Once per frame while the score frame buffer is the target: advances the
    // curve by one frame and draws its placed glyphs.
    void updateAndDraw();
    // Called every frame by the closing section; nothing to do.
    void frameHook();
    // The cubic Bezier point at t by De Casteljau's construction in single
    // precision; t outside 0..1 extrapolates.
    static ofVec2f bezierPoint(ofVec2f p0, ofVec2f p1, ofVec2f p2, ofVec2f p3, float t);

    // Public fields: the sections set and read them directly.
    float brightness = 0;   // factor on every glyph's alpha
    int stepIndex = 0;      // glyph steps since the path began or the last phrase wrap
    int frameCount = 0;     // calls of updateAndDraw; never reset
    float curveT = 0;       // curve parameter of the current glyph
    float needNewCurve = 0; // 1.0: a new path begins at the next call
    std::array<ofVec3f, glyphCapacity> glyphPos{};
    std::array<float, glyphCapacity> glyphX{};
    std::array<float, glyphCapacity> glyphY{};
    std::array<float, glyphCapacity> glyphAmplitude{}; // amplitude when glyph i became current
    std::array<float, glyphCapacity> chunkLength{};    // characters of glyph i
    float colourR = 0, colourG = 0, colourB = 0;       // colour of the current path
    float sizeFactor = 0;                              // scale of the current glyph
    int glyphCount = 0;                                // glyphs placed; index of the current glyph
    std::vector<ofVboMesh> glyphMesh;                  // glyphCapacity meshes, placed and scaled
    ofVboMesh sourceMesh;                              // the current glyph's unscaled string mesh
    std::vector<std::string> glyphText;                // glyphCapacity texts
    int outsideSeen = 0;
    int phraseCount = 0;
    int phraseIndex = 0;
    float width = 0, height = 0;
    int scheme = 0;
    std::array<float, alphaCapacity> glyphAlpha{}; // alpha of each glyph before brightness
    std::vector<std::string> phrases;
    float threshold = 0; // low end of every amplitude mapping
    int direction = 0;
    float maxScale = 0;
    float maxChunk = 0;
    float minFrames = 0; // frames per glyph at full amplitude; at least 1
    float amplitude = 0;
    float lastDrawnX = 0, lastDrawnY = 0;
    float yStart = 0;
    ofTrueTypeFont font;
    ofVec2f p0, p1, p2, p3;
    int forward = 0; // 1: glyphs walk from p0 toward p3; 0: from p3 toward p0

private:
    const std::string& currentPhrase() const;
    void beginPath();
};
