// A fragment cloud: rows x cols phrase fragments scattered over a box, each
// coloured on its own from the scheme table and drawn at natural size only
// where it lands on the screen. Main thread only; storage is reserved at
// construction and a frame within the 12 columns the score uses never
// allocates.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTrueTypeFont.h"
#include "ofVec.h"

class fragCloud {
public:
    // Row and column capacities; larger rows/cols (and more rows than
    // phrases) are clamped to them in the frame.
    static constexpr int rowCapacity = 10;
    static constexpr int colCapacity = 2000;

    // Reads width and height from the window current now.
    fragCloud(int rows, int cols, int chunk, const std::vector<std::string>& phrases,
              const ofTrueTypeFont& font, float x, float y, float xSpread, float ySpread,
              float scheme, float amplitude);

    void setup();
    // Rebuilds and draws the cloud while the score frame buffer is the target.
    void updateAndDraw();

    // Public fields: the sections set them directly.
    std::array<float, rowCapacity> rowScale{};
    std::array<float, 4> colour{}; // R, G, B, alpha
    int rows = 0;
    int cols = 0;
    int chunk = 0;
    std::vector<std::array<float, colCapacity>> fragX; // [row][col], this frame's places
    std::vector<std::array<float, colCapacity>> fragY;
    float width = 0, height = 0;
    std::vector<std::string> phrases;
    std::vector<std::array<ofVec3f, colCapacity>> fragPos; // with a random depth
    float scheme = 0;
    float x = 0, y = 0;
    float xSpread = 0, ySpread = 0;
    float amplitude = 0;
    ofTrueTypeFont font;
    // One fragment is built, placed and drawn at a time, so one working pair
    // of meshes serves the whole cloud.
    ofVboMesh fragMesh;
    ofVboMesh sourceMesh;
    std::vector<std::vector<std::string>> fragText; // [row][col], this frame's texts
};
