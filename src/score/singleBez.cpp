// The Bezier phrase curve (see singleBez.h).
#include "singleBez.h"

#include <algorithm>

#include "colourScheme.h"
#include "fontStorage.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"

namespace {

// Characters a glyph mesh and text hold without growing; the sections raise
// maxChunk to at most 33.
constexpr size_t glyphReserveChars = 40;

// Each character is a quad: four vertices, four texture coordinates and six indices for its two
// triangles.
void reserveMesh(ofMesh& mesh, size_t chars) {
    mesh.getVertices().reserve(4 * chars);
    mesh.getTexCoords().reserve(4 * chars);
    mesh.getIndices().reserve(6 * chars);
}

int flipped(int flag) { return flag == 1 ? 0 : 1; }

} // namespace

// Storage is sized once from the starting maxChunk: 25 still gives 40 characters, 50 gives 51, and
// a negative value counts as 0.
singleBez::singleBez(const std::vector<std::string>& phrases, int maxChunk,
                     const ofTrueTypeFont& font, int scheme, float threshold, float maxScale,
                     float amplitude, float brightness, float yStart)
    : brightness(brightness), scheme(scheme), phrases(phrases), threshold(threshold),
      maxScale(maxScale), maxChunk(static_cast<float>(maxChunk)), amplitude(amplitude),
      yStart(yStart), font(font) {
    const size_t chars = std::max(glyphReserveChars, static_cast<size_t>(std::max(maxChunk, 0)) + 1);
    glyphMesh.resize(glyphCapacity);
    glyphText.resize(glyphCapacity);
    // Only the slots a path can reach are given room: it ends at alphaCapacity glyphs.
    for (int i = 0; i < alphaCapacity; ++i) {
        reserveMesh(glyphMesh[i], chars);
        glyphText[i].reserve(chars);
    }
    reserveMesh(sourceMesh, chars);
    reserveStringMesh(this->font, chars);
}

// Leaves needNewCurve set, so the first updateAndDraw lays a path before it uses any point. Slot 0
// of glyphAmplitude and chunkLength is filled here because glyph steps write from slot 1 on.
void singleBez::setup() {
    width = static_cast<float>(ofGetWidth());
    height = static_cast<float>(ofGetHeight());
    forward = 1;
    needNewCurve = 1.0f;
    phraseCount = static_cast<int>(phrases.size());
    phraseIndex = 0;
    glyphAlpha.fill(0);
    glyphAmplitude[0] = 0;
    chunkLength[0] = 1;
    minFrames = 10;
    outsideSeen = 0;
}

void singleBez::frameHook() {}

// De Casteljau's repeated interpolation. A t above 1 is not clamped and carries the point on
// beyond the last control point.
ofVec2f singleBez::bezierPoint(ofVec2f p0, ofVec2f p1, ofVec2f p2, ofVec2f p3, float t) {
    const ofVec2f q0 = p0 + (p1 - p0) * t;
    const ofVec2f q1 = p1 + (p2 - p1) * t;
    const ofVec2f q2 = p2 + (p3 - p2) * t;
    const ofVec2f r0 = q0 + (q1 - q0) * t;
    const ofVec2f r1 = q1 + (q2 - q1) * t;
    return r0 + (r1 - r0) * t;
}

const std::string& singleBez::currentPhrase() const {
    static const std::string none;
    if (phrases.empty() || phraseIndex < 0) return none;
    // A list shorter than phraseCount wraps rather than reading past its end.
    return phrases[static_cast<size_t>(phraseIndex) % phrases.size()];
}

// The end the new walk starts from takes the other end's old x, and the far end gets a fresh one.
// Resetting glyphCount drops the old path's glyphs from the screen at once.
void singleBez::beginPath() {
    stepIndex = 0;
    // Truncation toward zero makes about half the draws 0, which cancels the dir terms below
    // though their random numbers are still drawn.
    direction = static_cast<int>(ofRandom(-2, 2));
    const float q = width / ofRandom(10);
    if (forward != 0) {
        p3.x = p0.x;
        p0.x = direction > 0 ? q : width - q;
    } else {
        p0.x = p3.x;
        p3.x = direction > 0 ? width - q : q;
    }
    glyphCount = 0;
    forward = flipped(forward);
    p0.y = forward == 1 ? std::max(yStart, 0.0f) : 0.0f;
    // One draw per statement: the order of the draws is part of the path.
    const float dir = static_cast<float>(direction);
    p1.x = ofRandom(220);
    p1.x += 6 * dir * ofRandom(100);
    p1.y = ofRandom(600 + 300 * forward);
    p1.y -= 5 * dir * ofRandom(100);
    p2.x = ofRandom(420);
    p2.x -= 6 * dir * ofRandom(100);
    p2.y = 100 + 3 * dir * ofRandom(100);
    p3.y = (yStart > 0 && forward == 0) ? yStart : height + 30;
    needNewCurve = 0;
    // Steps before the phrase is read, so after setup a list of three runs 1, 2, 0.
    phraseIndex = phraseIndex < phraseCount - 1 ? phraseIndex + 1 : 0;
    const schemeColour c = colourScheme(scheme, amplitude, threshold, 80);
    colourR = c.r;
    colourG = c.g;
    colourB = c.b;
}

// Slot g is rebuilt in every frame, with new random text, until a glyph step moves glyphCount past
// it; only then is it drawn, with its last build frozen.
void singleBez::updateAndDraw() {
    if (needNewCurve == 1.0f) beginPath();

    const std::string& phrase = currentPhrase();
    const int len = static_cast<int>(phrase.size());
    const int g = glyphCount;
    // A path holds at most alphaCapacity glyphs: once they are all placed the
    // next slot is not built, and the next glyph step ends the path.
    const bool building = g < alphaCapacity && len > 0;

    if (building) {
        const float c = chunkLength[g];
        std::string& text = glyphText[g];
        // With 20 characters and c = 7.6, 7 characters start somewhere from 0 to 12, so the cut
        // stays inside the phrase. A c below 1 gives empty text.
        if (c <= static_cast<float>(len)) {
            const int count = std::max(static_cast<int>(c), 0);
            const int start = std::min(static_cast<int>(ofRandom(static_cast<float>(len) - c)), len);
            text.assign(phrase, static_cast<size_t>(start), static_cast<size_t>(count));
        } else {
            const int at = std::min(static_cast<int>(ofRandom(0, static_cast<float>(len))), len - 1);
            text.assign(phrase, static_cast<size_t>(at), 1);
        }
    }

    if (yStart > 0) forward = yStart > 0.5f * height ? 0 : 1;

    // stepIndex wraps at the phrase length while glyphCount runs on: with 12 characters, slot 14
    // reuses text and amplitude 2.
    if (stepIndex >= len) {
        stepIndex = 0;
        forward = flipped(forward);
    }

    if (building) {
        sourceMesh = font.getStringMesh(glyphText[stepIndex], 0, 0, true);
        ofVboMesh& mesh = glyphMesh[g];
        mesh = sourceMesh;

        const float fl = static_cast<float>(len);
        // Louder glyphs lie further along the curve: for 20 characters, threshold 10 and amplitude
        // 50, n is 15, so slot 4 sits at t = 5/15.
        const float n = ofMap(glyphAmplitude[stepIndex], threshold, 90, fl, 0.5f * fl);
        curveT = static_cast<float>(g + 1) / n;
        const ofVec2f at = forward == 1 ? bezierPoint(p0, p1, p2, p3, curveT)
                                        : bezierPoint(p3, p2, p1, p0, curveT);
        glyphX[g] = at.x;
        glyphY[g] = at.y;

        // Off screen on both axes ends the path at the next call. beginPath flips forward again,
        // which cancels this flip.
        if ((glyphY[g] < 0 || glyphY[g] > height) && (glyphX[g] < 0 || glyphX[g] > width)) {
            forward = flipped(forward);
            needNewCurve = 1.0f;
        }

        glyphPos[g] = ofVec3f(glyphX[g], glyphY[g], 0);
        glyphAlpha[g] = ofMap(amplitude, threshold, 70, 90, 255);

        const auto& src = sourceMesh.getVertices();
        auto& dst = mesh.getVertices();
        // The source was laid at the origin, so scaling before adding the position keeps the glyph
        // anchored there.
        for (size_t k = 0; k < src.size(); ++k) dst[k] = glyphPos[g] + src[k] * sizeFactor;
    }

    if (g > 0) {
        const ofTexture& texture = font.getFontTexture();
        texture.bind();
        const int r = colourChannel(colourR), gr = colourChannel(colourG), b = colourChannel(colourB);
        const int placed = std::min(g, alphaCapacity);
        for (int i = 0; i < placed; ++i) {
            ofSetColor(r, gr, b, colourChannel(glyphAlpha[i] * brightness));
            if (-30 < glyphY[i] && glyphY[i] < height + 30 && -30 < glyphX[i] &&
                glyphX[i] < width + 30) {
                outsideSeen = 0;
                if (glyphAlpha[i] > 40) glyphAlpha[i] -= 1;
                lastDrawnX = glyphX[i];
                lastDrawnY = glyphY[i];
                glyphMesh[i].draw();
            } else if (outsideSeen == 0) {
                outsideSeen = 1;
                needNewCurve = 1.0f;
            }
        }
        texture.unbind();
    }

    frameCount += 1;
    // Fewer than one frame per glyph would divide by zero: a step every frame.
    const int f = std::max(static_cast<int>(ofMap(amplitude, threshold, 90, 10, minFrames)), 1);
    if (frameCount % f == 0) {
        if (glyphCount >= alphaCapacity) {
            needNewCurve = 1.0f;
        } else {
            stepIndex += 1;
            glyphCount += 1;
            // The count is raised first, so these writes reach index alphaCapacity and both arrays
            // need that extra slot.
            glyphAmplitude[glyphCount] = amplitude;
            chunkLength[glyphCount] = ofMap(amplitude, threshold, 90, 1, maxChunk);
            sizeFactor = ofMap(amplitude, threshold, 85, 0.001f, maxScale);
        }
    }
}
