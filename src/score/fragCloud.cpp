// The fragment cloud (see fragCloud.h).
#include "fragCloud.h"

#include <algorithm>

#include "colourScheme.h"
#include "fragmentStorage.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"

// updateAndDraw keeps using the window size read here, so a window resized later does not move the
// cloud's edges unless width and height are set again.
fragCloud::fragCloud(int rows, int cols, int chunk, const std::vector<std::string>& phrases,
                     const ofTrueTypeFont& font, float x, float y, float xSpread, float ySpread,
                     float scheme, float amplitude)
    : rows(rows), cols(cols), chunk(chunk), fragX(rowCapacity), fragY(rowCapacity),
      width(static_cast<float>(ofGetWidth())), height(static_cast<float>(ofGetHeight())),
      phrases(phrases), fragPos(rowCapacity), scheme(scheme), x(x), y(y), xSpread(xSpread),
      ySpread(ySpread), amplitude(amplitude), font(font), fragText(rowCapacity) {
    for (auto& row : fragPos) row.fill(ofVec3f(0, 0, 0));
    reserveFragmentStorage(fragText, colCapacity, phrases, fragMesh, sourceMesh, this->font);
}

void fragCloud::setup() { colour = {150, 150, 150, 100}; }

void fragCloud::updateAndDraw() {
    if (rows <= 0) return;
    // Beyond the capacities (or the phrases held) the cloud is clamped.
    const int rowCount = std::min({rows, rowCapacity, static_cast<int>(phrases.size())});
    const int colCount = std::min(cols, colCapacity);
    // Scheme 10 shows whole phrases here, whereas in Fragtext it is one of the schemes that cut
    // pieces.
    const bool wholePhrases = scheme == 10;
    const int row = schemeRow(scheme);

    const ofTexture& texture = font.getFontTexture();
    texture.bind();
    for (int i = 0; i < rowCount; ++i) {
        // Set again in every call, so a scale written from outside has no effect.
        rowScale[i] = 1;
        const std::string& phrase = phrases[i];
        const int n = static_cast<int>(phrase.size());
        for (int j = 0; j < colCount; ++j) {
            std::string& text = fragText[i][j];
            if (wholePhrases) {
                text = phrase;
            } else if (n <= chunk) {
                // A phrase no longer than the chunk is cut to its first 4 characters: with chunk
                // 12, "the stile" shows as "the ".
                text.assign(phrase, 0, 4);
            } else {
                // Two nested draws favour the early part of the phrase.
                const int start = static_cast<int>(ofRandom(ofRandom(static_cast<float>(n - chunk))));
                // With 30 characters and chunk 12 the start is at most 17, so a full 12 characters
                // always follow it.
                text.assign(phrase, static_cast<size_t>(start), static_cast<size_t>(std::max(chunk, 0)));
            }

            sourceMesh = font.getStringMesh(text, 0, 0, true);
            fragMesh = sourceMesh;

            // The box is centred on the anchor: with x 400 and xSpread 200, fx runs from 300 to
            // just under 500.
            const float fx = ofRandom(xSpread) + x - 0.5f * xSpread;
            float fy = std::max(50.0f, ofRandom(ySpread) + y - 0.5f * ySpread);
            // The bottom tenth of the screen stays clear.
            if (static_cast<double>(fy) > 0.9 * static_cast<double>(height)) fy = height;
            fragX[i][j] = fx;
            fragY[i][j] = fy;

            // A place moved to height fails this test, which is what keeps the bottom tenth empty:
            // at height 1000, 950 becomes 1000 and is skipped. Skipped fragments take no depth or
            // colour draws, so the number of random draws can vary between frames.
            if (!(0 <= fx && fx < width && 0 <= fy && fy < height)) continue;

            fragPos[i][j] = ofVec3f(fx, fy, ofRandom(200));
            const ofVec3f at = fragPos[i][j];
            const float s = rowScale[i];
            const auto& src = sourceMesh.getVertices();
            auto& dst = fragMesh.getVertices();
            for (size_t k = 0; k < src.size(); ++k) dst[k] = at + src[k] * s;

            const schemeColour c = colourScheme(row, amplitude, 10, 90);
            colour[0] = c.r;
            colour[1] = c.g;
            colour[2] = c.b;
            // Not clamped here: amplitude 45 gives 127.5, while 100 gives 408, which colourChannel
            // holds at 255.
            colour[3] = ofMap(amplitude, 20, 70, 0, 255, false);
            ofSetColor(colourChannel(colour[0]), colourChannel(colour[1]), colourChannel(colour[2]),
                       colourChannel(colour[3]));

            if (0 < fx && fx < width + 40 && 0 < fy && fy < height + 60) fragMesh.draw();
        }
    }
    texture.unbind();
}
