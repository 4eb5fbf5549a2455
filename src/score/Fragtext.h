// A fragment grid: rows x cols pieces of phrases scattered near an anchor,
// rebuilt from nothing in every frame. Main thread only, drawn inside the
// score window's draw handler; storage is reserved at construction and a
// frame within the 12 columns the score uses never allocates.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTrueTypeFont.h"
#include "ofVec.h"

class Fragtext {
public:
    // Row and column capacities; larger rows/cols (and more rows than
    // phrases) are clamped to them in the frame.
    static constexpr int rowCapacity = 10;
    static constexpr int colCapacity = 2000;

    Fragtext(int rows, int cols, int chunk, const std::vector<std::string>& phrases,
             const ofTrueTypeFont& font, float x, float y, float xSpread, float ySpread, float scheme,
             float amplitude, float mapLo, float mapHi);

    // Once, with the score window current.
    void setup();
    // The frame's colour from the scheme table over mapLo..mapHi; the owner
    // calls it just before updateAndDraw.
    void applyColourScheme();
    // Rebuilds and draws the grid while the score frame buffer is the target.
    void updateAndDraw();

    // Public fields: the sections set them directly.
    std::array<float, rowCapacity> rowScale{};
    std::array<float, 4> colour{}; // R, G, B, alpha
    int rows = 0;
    int cols = 0;
    int chunk = 0; // characters per fragment under schemes 10 to 12
    float width = 0, height = 0;
    float alphaMax = 0;
    float alphaMin = 0;
    std::vector<std::array<float, colCapacity>> fragX; // [row][col], this frame's places
    std::vector<std::array<float, colCapacity>> fragY;
    std::vector<std::string> phrases;                   // phrase i serves row i
    std::vector<std::array<ofVec3f, colCapacity>> fragPos; // last on-screen place of each fragment
    float scheme = 0;
    float x = 0, y = 0;
    float xSpread = 0, ySpread = 0;
    float mapLo = 0, mapHi = 0;
    float amplitude = 0;
    ofTrueTypeFont font;
    // One fragment is built, placed and drawn at a time, so one working pair
    // of meshes serves the whole grid.
    ofVboMesh fragMesh;
    ofVboMesh sourceMesh;
    std::vector<std::vector<std::string>> fragText; // [row][col], this frame's texts
};
