// The word fade (see wordsFade.h).
#include "wordsFade.h"

#include <algorithm>

#include "colourScheme.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"

namespace {

// Characters the meshes and text buffers hold without growing.
constexpr size_t reserveChars = 512;

// Each glyph is a quad: four corners shared by two triangles, so 512 characters take 2048 vertices
// and 3072 indices.
void reserveMesh(ofMesh& mesh, size_t chars) {
    mesh.getVertices().reserve(4 * chars);
    mesh.getTexCoords().reserve(4 * chars);
    mesh.getIndices().reserve(6 * chars);
}

float now() { return static_cast<float>(ofGetElapsedTimeMillis()); }

// Alpha per frame for a phase of the given length at 60 frames per second. A
// phase of no length (or a negative one) takes one frame instead of dividing by zero.
float stepFor(float range, float ms) {
    // With a range of 255 and 2000 ms this gives 120 frames and a step of 2.125.
    const float frames = ms / 1000 * 60;
    return frames > 0 ? range / frames : range;
}

// The greedy wrap: `testLine` and `out` are the caller's buffers.
void wrapText(const std::string& source, int maxWidth, const ofTrueTypeFont& font,
              std::string& testLine, std::string& out) {
    out.clear();
    testLine.clear();
    // Consecutive or trailing spaces yield empty words, so every space of the source comes out
    // again as a space or a line break.
    size_t start = 0;
    for (int i = 0;; ++i) {
        size_t end = source.find(' ', start);
        if (end == std::string::npos) end = source.size();
        const size_t length = end - start;
        if (i > 0) testLine += ' ';
        testLine.append(source, start, length);
        const int width = static_cast<int>(font.stringWidth(testLine));
        if (width >= maxWidth) {
            out += '\n';
            // The word that moves down starts the new line, so the next width is measured from it
            // alone.
            testLine.assign(source, start, length);
        } else if (i > 0) {
            out += ' ';
        }
        out.append(source, start, length);
        if (end == source.size()) break;
        start = end + 1;
    }
}

} // namespace

wordsFade::wordsFade(const std::string& text, const ofTrueTypeFont& font,
                     const std::vector<float>& colour, int mode, float x, float y, float size,
                     float alphaMax, float fadeInMs, float holdMs, float fadeOutMs)
    : mode(mode), text(text), x(x), y(y), size(size), alphaMax(alphaMax), fadeInMs(fadeInMs),
      holdMs(holdMs), fadeOutMs(fadeOutMs), alpha(0), colour(colour), font(font) {
    // The parameter hides the member of the same name, hence this->.
    this->text.reserve(reserveChars);
    wrappedText.reserve(2 * reserveChars);
    testLine.reserve(2 * reserveChars);
    reserveMesh(mesh, reserveChars);
    reserveMesh(srcMesh, reserveChars);
}

// Overwrites wrapFraction, so a caller's own value has to be set after this call.
void wordsFade::setup() {
    wrapFraction = 0.5f;
    alpha = 0;
    windowWidth = static_cast<float>(ofGetWidth());
    trigger = 0;
}

std::string wordsFade::wrapWords(const std::string& text, int maxWidth, const ofTrueTypeFont& font) {
    std::string testLine, out;
    wrapText(text, maxWidth, font, testLine, out);
    return out;
}

void wordsFade::wrapInto(const std::string& source, int maxWidth, std::string& out) {
    wrapText(source, maxWidth, font, testLine, out);
}

// Must run before the first draw, which relies on the steps and the mesh made here. A changed
// text, size or place shows only after the next update.
void wordsFade::update() {
    fadeInStep = stepFor(alphaMax, fadeInMs);
    fadeOutStep = stepFor(alphaMax, fadeOutMs);
    // An unloaded font has size 0 and no glyphs to scale.
    scale = font.getSize() > 0 ? size / static_cast<float>(font.getSize()) : 0.0f;

    const bool wraps = mode == -4 || mode == 2 || mode == 4 || mode == 5;
    if (wraps) {
        // The limit applies before scaling: with a font of size 20 drawn at size 40, a limit of
        // 500 allows lines of nearly 1000 pixels on screen.
        const int maxWidth =
            static_cast<int>(wrapFraction * static_cast<float>(static_cast<int>(windowWidth)));
        wrapInto(text, maxWidth, wrappedText);
    }
    srcMesh = font.getStringMesh(wraps ? wrappedText : text, 0, 0, true);
    // The copy brings texture coordinates and indices along and gives both meshes equal length, so
    // the loop below only rewrites vertices.
    mesh = srcMesh;

    position = ofVec3f(x, y, 0);
    const auto& src = srcMesh.getVertices();
    auto& dst = mesh.getVertices();
    for (size_t k = 0; k < src.size(); ++k) dst[k] = position + src[k] * scale;
}

void wordsFade::draw() {
    const auto channel = [this](size_t i) { return i < colour.size() ? colourChannel(colour[i]) : 0; };
    ofSetColor(channel(0), channel(1), channel(2), colourChannel(alpha));
    const ofTexture& texture = font.getFontTexture();
    texture.bind();
    mesh.draw();
    texture.unbind();

    // Clearing the start here lets the next trigger latch a fresh one; alpha keeps its value.
    if (trigger == 0) {
        startMs = 0;
        return;
    }
    if (startMs == 0) startMs = now();

    // Each test of a phase reads the clock afresh.
    const auto inFadeIn = [this] { return startMs + fadeInMs > now(); };
    // Started at 5000 with a fade-in of 1000 and a hold of 2000, alpha rises until 6000, stands
    // until 8000, then falls.
    const auto pastHold = [this] { return now() > startMs + fadeInMs + holdMs; };
    if (mode < 0 || mode == 2) {
        if (inFadeIn()) {
            if (alpha < alphaMax) alpha += fadeInStep;
        } else if (pastHold()) {
            // The fall ends when alpha is used up, not when fadeOutMs has passed; only then is the
            // trigger cleared.
            if (alpha > 0)
                alpha -= fadeOutStep;
            else
                trigger = 0;
        }
    } else if (mode == 0) {
        if (alpha <= alphaMax) alpha += 1;
    } else if (mode == 1) {
        if (alpha > 0) {
            alpha -= 1;
        } else if (alpha == 0) {
            // Switching to mode 0 makes the next trigger raise the phrase again.
            alpha = 0;
            mode = 0;
            trigger = 0;
        }
    } else if (mode == 3 || mode == 4) {
        if (inFadeIn()) {
            if (mode == 3) {
                // With alphaMax 255 the rise takes five frames and stops at 250, which is no
                // longer below 235.
                if (alpha < alphaMax - 20) alpha += 50;
            } else if (alpha < alphaMax) {
                alpha += 20;
            }
        } else if (pastHold()) {
            if (alpha >= 0)
                alpha -= 20;
            else
                trigger = 0;
        }
    }
    // Modes above 4 leave alpha as it is.
}
