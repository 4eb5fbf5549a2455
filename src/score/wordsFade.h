// One phrase on the score that fades in, holds and fades out when its trigger
// is set: the phases follow the wall clock, the alpha steps follow the drawn
// frames. Main thread only. Buffers are reserved at construction, so update
// and draw do not allocate for texts up to a few hundred characters.
#pragma once

#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTrueTypeFont.h"
#include "ofVec.h"

class wordsFade {
public:
    wordsFade(const std::string& text, const ofTrueTypeFont& font, const std::vector<float>& colour,
              int mode, float x, float y, float size, float alphaMax, float fadeInMs, float holdMs,
              float fadeOutMs);

    // Once, with the score window current: takes its width for wrapping.
    void setup();
    // Fade steps, scale, wrapping and the placed mesh from the current fields.
    void update();
    // Draws the mesh at the current alpha, then advances the fade by one frame.
    void draw();
    // Greedy word wrap at single spaces: a break goes before the word that
    // brings the line to maxWidth or beyond (measured at the font's own size);
    // a word wider than maxWidth stands on its own line.
    static std::string wrapWords(const std::string& text, int maxWidth, const ofTrueTypeFont& font);

    // Public fields: the sections and the slot cycle set them directly.
    float trigger = 0;   // non-zero: the fade runs
    float startMs = 0;   // now at the first draw that saw the trigger; 0 = not latched
    float fadeInStep = 0;
    float fadeOutStep = 0;
    int mode = 0;
    std::string text;
    float x = 0, y = 0; // baseline start of the first line, y downwards
    float size = 0;     // wanted text size in pixels
    float alphaMax = 0;
    float fadeInMs = 0;
    float holdMs = 0;
    float fadeOutMs = 0;
    float alpha = 0;
    std::vector<float> colour; // red, green, blue on 0..255
    ofTrueTypeFont font;
    float wrapFraction = 0;
    ofVboMesh mesh;    // scaled and placed
    ofVboMesh srcMesh; // the font's string mesh at the origin
    ofVec3f position;
    float scale = 0;
    std::string wrappedText;
    float windowWidth = 0;

private:
    // wrapWords into `out` through reserved buffers (no allocation in the frame).
    void wrapInto(const std::string& source, int maxWidth, std::string& out);
    std::string testLine;
};
