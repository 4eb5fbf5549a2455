// The fragment grid (see Fragtext.h).
#include "Fragtext.h"

#include <algorithm>

#include "colourScheme.h"
#include "fragmentStorage.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"

// The phrases and the font are copied in, so later changes to the caller's phrase list do not
// reach the grid. Width, height and the alpha limits stay 0 until setup runs, so setup must come
// before the first frame.
Fragtext::Fragtext(int rows, int cols, int chunk, const std::vector<std::string>& phrases,
                   const ofTrueTypeFont& font, float x, float y, float xSpread, float ySpread,
                   float scheme, float amplitude, float mapLo, float mapHi)
    : rows(rows), cols(cols), chunk(chunk), fragX(rowCapacity), fragY(rowCapacity),
      phrases(phrases), fragPos(rowCapacity), scheme(scheme), x(x), y(y), xSpread(xSpread),
      ySpread(ySpread), mapLo(mapLo), mapHi(mapHi), amplitude(amplitude), font(font),
      fragText(rowCapacity) {
    for (auto& row : fragPos) row.fill(ofVec3f(0, 0, 0));
    // The member font is named, not the parameter, because updateAndDraw lays its texts with the
    // member's own string mesh.
    reserveFragmentStorage(fragText, colCapacity, phrases, fragMesh, sourceMesh, this->font);
}

void Fragtext::setup() {
    colour = {150, 150, 150, 100};
    width = static_cast<float>(ofGetWidth());
    height = static_cast<float>(ofGetHeight());
    alphaMax = 255;
    alphaMin = 155;
}

// Alpha is left alone, since updateAndDraw works it out. A random scheme is drawn once per call,
// so all fragments of the next updateAndDraw share one colour.
void Fragtext::applyColourScheme() {
    const schemeColour c = colourScheme(schemeRow(scheme), amplitude, mapLo, mapHi);
    colour[0] = c.r;
    colour[1] = c.g;
    colour[2] = c.b;
}

void Fragtext::updateAndDraw() {
    if (rows <= 0) return;
    // Beyond the capacities (or the phrases held) the grid is clamped.
    const int rowCount = std::min({rows, rowCapacity, static_cast<int>(phrases.size())});
    const int colCount = std::min(cols, colCapacity);
    const bool pieces = scheme == 10 || scheme == 11 || scheme == 12;

    const ofTexture& texture = font.getFontTexture();
    texture.bind();
    for (int i = 0; i < rowCount; ++i) {
        const float r = ofRandom(70);
        // r runs from 0 to just under 70, so pieces get a scale of about 0.07 to 1.23 and whole
        // phrases 0.01 to 0.79. Each row draws anew in every call.
        rowScale[i] = pieces ? (r + 4) / 60 : (r + 1) / 90;
        const std::string& phrase = phrases[i];
        const int n = static_cast<int>(phrase.size());
        for (int j = 0; j < colCount; ++j) {
            std::string& text = fragText[i][j];
            if (!pieces) {
                text = phrase;
            } else if (n > 12) {
                // Two nested draws favour the early part of the phrase; a piece
                // that runs into the phrase's end is shorter.
                const int start = static_cast<int>(ofRandom(ofRandom(static_cast<float>(n - 12))));
                // With 20 characters the inner draw stays below 8; if it gives 6, the outer one
                // stays below 6, and 2.7 starts the piece at index 2. The start never passes the
                // phrase's end, where assign would throw.
                text.assign(phrase, static_cast<size_t>(start), static_cast<size_t>(std::max(chunk, 0)));
            } else {
                // A phrase under 4 characters shows whole.
                const int start = std::clamp(static_cast<int>(ofRandom(static_cast<float>(n - 4))), 0, n);
                // For 9 characters the start runs from 0 to 4. For 2 the draw is 0 or negative and
                // the clamp brings it to 0.
                text.assign(phrase, static_cast<size_t>(start), 4);
            }

            sourceMesh = font.getStringMesh(text, 0, 0, true);
            // The copy brings texture coordinates and indices along and gives fragMesh as many
            // vertices as the source, so dst[k] below stays in range.
            fragMesh = sourceMesh;

            const float xBack = ofRandom(xSpread / 3);
            const float xBackRight = ofRandom(xSpread / 3);
            const float xScatter = ofRandom(xSpread);
            // With width 1000, x 500 and backs of 30 and 60, the anchor maps to 455 before the
            // scatter is added.
            const float fx = ofMap(x, 0, width, -xBack, width - xBackRight) + xScatter;
            const float yBack = ofRandom(ySpread / 3);
            const float yBackBottom = ofRandom(ySpread / 3);
            const float yScatter = ofRandom(ySpread);
            const float fy = ofMap(y, 0, height, -yBack, height - yBackBottom) + yScatter;
            fragX[i][j] = fx;
            fragY[i][j] = fy;

            if (0 <= fx && fx < width && 0 <= fy && fy < height) fragPos[i][j] = ofVec3f(fx, fy, 0);

            const ofVec3f at = fragPos[i][j];
            const float s = rowScale[i];
            const auto& src = sourceMesh.getVertices();
            auto& dst = fragMesh.getVertices();
            for (size_t k = 0; k < src.size(); ++k) dst[k] = at + src[k] * s;

            colour[3] = ofMap(amplitude, mapLo, mapHi, alphaMin, alphaMax);
            ofSetColor(colourChannel(colour[0]), colourChannel(colour[1]), colourChannel(colour[2]),
                       colourChannel(colour[3]));

            // A place in the band right of or below the screen draws the
            // fragment at its last on-screen place.
            if (0 < fx && fx < width + 40 && 0 < fy && fy < height + 60) fragMesh.draw();
        }
    }
    texture.unbind();
}
