// Drawing calls forwarded to the current window's renderer; no renderer, no drawing.
#include "ofGraphics.h"

#include "ofGLRenderer.h"
#include "ofTexture.h"

namespace {
// Looked up on each call and never kept, because the window layer changes the current renderer
// along with the context; a stored pointer could draw into another window.
inline ofGLRenderer* renderer() { return ofGLRenderer::current(); }
}  // namespace

void ofSetColor(int r, int g, int b, int a) {
    if (auto* gl = renderer()) gl->setColor(r, g, b, a);
}
// Alpha is set as well, so an earlier transparency does not carry over: ofSetColor(128) gives 128,
// 128, 128, 255.
void ofSetColor(int grey) { ofSetColor(grey, grey, grey, 255); }
void ofSetColor(int grey, int alpha) { ofSetColor(grey, grey, grey, alpha); }

void ofFill() {
    if (auto* gl = renderer()) gl->setFill(true);
}
void ofNoFill() {
    if (auto* gl = renderer()) gl->setFill(false);
}
void ofSetLineWidth(float width) {
    if (auto* gl = renderer()) gl->setLineWidth(width);
}
void ofSetRectMode(ofRectMode mode) {
    if (auto* gl = renderer()) gl->setRectMode(mode);
}

void ofDrawRectangle(float x, float y, float w, float h) {
    if (auto* gl = renderer()) gl->drawRectangle(x, y, w, h);
}
void ofDrawRectRounded(float x, float y, float w, float h, float r) {
    if (auto* gl = renderer()) gl->drawRectRounded(x, y, w, h, r);
}
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    if (auto* gl = renderer()) gl->drawTriangle(x1, y1, x2, y2, x3, y3);
}
void ofDrawLine(float x1, float y1, float x2, float y2) {
    if (auto* gl = renderer()) gl->drawLine(x1, y1, x2, y2);
}

// Stores the colour and also clears the current target at once. Between a frame buffer's begin and
// end the clear therefore hits that buffer, while the stored colour still applies to the window.
// ofClear leaves the stored colour alone.
void ofBackground(int r, int g, int b, int a) {
    if (auto* gl = renderer()) {
        gl->setBackgroundColor(r, g, b, a);
        gl->clear(r, g, b, a);
    }
}
void ofBackground(int grey, int a) { ofBackground(grey, grey, grey, a); }
void ofSetBackgroundColor(int r, int g, int b, int a) {
    if (auto* gl = renderer()) gl->setBackgroundColor(r, g, b, a);
}
void ofSetBackgroundColor(int grey, int a) { ofSetBackgroundColor(grey, grey, grey, a); }
void ofClear(int r, int g, int b, int a) {
    if (auto* gl = renderer()) gl->clear(r, g, b, a);
}

void ofEnableAlphaBlending() {
    if (auto* gl = renderer()) gl->enableAlphaBlending();
}
void ofPushStyle() {
    if (auto* gl = renderer()) gl->pushStyle();
}
void ofPopStyle() {
    if (auto* gl = renderer()) gl->popStyle();
}

void ofSetFrameCache(bool on, int samples) {
    if (auto* gl = renderer()) gl->setFrameCache(on, samples);
}

void ofPrepareDrawing(const std::vector<const ofTexture*>& textures) {
    auto* gl = renderer();
    if (!gl) return;
    std::vector<ofGLRenderer::TextureRef> refs;
    // Null and unallocated textures are skipped. The call below is made even when no texture
    // remains, since untextured drawing is prepared too.
    for (const ofTexture* texture : textures)
        if (texture && texture->isAllocated()) refs.push_back(texture->getRef());
    gl->prepareDrawing(refs);
}

int ofGetDrawCallCount() {
    auto* gl = renderer();
    // Without a renderer the count is 0, the same as for a frame that has issued nothing yet.
    return gl ? gl->getDrawCallCount() : 0;
}

void ofReadPixelsRGBA(int x, int y, int w, int h, std::vector<unsigned char>& out) {
    // With no renderer the vector is emptied, so pixels from an earlier read cannot pass for new
    // ones; check its size before indexing.
    if (auto* gl = renderer())
        gl->readPixelsRGBA(x, y, w, h, out);
    else
        out.clear();
}
