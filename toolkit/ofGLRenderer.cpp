// The per-window fixed-function renderer: one preallocated interleaved vertex
// batch drawn with client-side arrays, flushed only when the texture, the
// primitive mode or the line width changes, when it is full, and at frame end.
// Depends on GLEW (GL 2.1 plus framebuffer objects) and GLFW for the context.
#include "ofGLRenderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ofGLFrameCache.h"
#include "ofLog.h"
#include "ofVec.h"

namespace {

using Vertex = ofGLVertex;

struct Style {
    uint8_t color[4] = {255, 255, 255, 255};
    bool fill = true;
    float lineWidth = 1;
    int rectMode = 0;  // OF_RECTMODE_CORNER
};

struct Target {
    unsigned framebuffer = 0;
    unsigned resolve = 0;
    int width = 0, height = 0;
    Style savedStyle;
};

// Room for a frame of several thousand glyph meshes; a fuller frame flushes.
// The storage is left untouched until used, so only what frames fill is resident.
constexpr size_t kBatchCapacity = 1u << 18;
constexpr int kStyleStackDepth = 64;
constexpr int kTargetStackDepth = 16;
constexpr int kCornerSegments = 8;
// The batch's texture name for primitives drawn with texturing off: large
// fills, where sampling a white texel for every pixel would cost fill time
// (modulating by white changes no channel, so the pixels are the same).
constexpr unsigned kUntextured = 0;
constexpr float kUntexturedArea = 256 * 256;

ofGLRenderer* currentRenderer = nullptr;

uint8_t clampChannel(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

}  // namespace

struct ofGLRenderer::State {
    int windowWidth = 0, windowHeight = 0;
    int background[4] = {0, 0, 0, 255};
    Style style;
    Style styleStack[kStyleStackDepth];
    int styleDepth = 0;

    std::unique_ptr<Vertex[]> batch;
    size_t count = 0;
    GLenum batchMode = GL_TRIANGLES;
    TextureRef batchTexture;
    float batchLineWidth = 1;

    TextureRef bound;
    bool hasBound = false;
    GLuint whiteTexture = 0;

    int drawCalls = 0;
    int meshes = 0;
    bool alphaBlending = true;
    // The window's clear of this frame, held back until something is drawn
    // into the window: a full-window copy that covers it makes it unneeded.
    bool windowClearPending = false;
    int pendingClear[4] = {0, 0, 0, 255};  // the background when the frame began

    Target targets[kTargetStackDepth];
    int targetDepth = 0;

    // Single-sample copy of a multisampled window for reading pixels.
    GLuint readFramebuffer = 0, readRenderbuffer = 0;
    int readWidth = 0, readHeight = 0;

    // Set for a window whose frames are redrawn only when they change.
    std::unique_ptr<ofGLFrameCache> cache;
    // Draws aimed at a cached window are recorded (and, once it has
    // materialized, also drawn).
    bool cachedWindow() const { return cache && targetDepth == 0; }
    unsigned windowFramebuffer() const { return cache ? cache->framebuffer() : 0; }

    // The last texture with a white texel that a batch used (a font atlas).
    TextureRef lastWithWhite;

    // Untextured shapes sample a white texel. A font atlas's (the last one
    // drawn with) keeps them on the text's GL program: a software driver with
    // an empty shader cache builds each other program when first used, which
    // delays a first frame.
    TextureRef whiteSource() const {
        if (batchTexture.whiteU >= 0) return batchTexture;
        if (hasBound && bound.whiteU >= 0) return bound;
        if (lastWithWhite.whiteU >= 0) return lastWithWhite;
        TextureRef white;
        white.id = whiteTexture;
        white.whiteU = 0.5f;
        white.whiteV = 0.5f;
        return white;
    }
};

ofGLRenderer::ofGLRenderer() : impl(new State) {
    State& s = *impl;
    // Default-initialised: the pages stay unmapped until a frame writes them.
    s.batch.reset(new Vertex[kBatchCapacity]);
    s.batchTexture = TextureRef{};

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    s.batchTexture.id = s.whiteTexture;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

ofGLRenderer::~ofGLRenderer() {
    State& s = *impl;
    if (s.whiteTexture) glDeleteTextures(1, &s.whiteTexture);
    if (s.readFramebuffer) glDeleteFramebuffers(1, &s.readFramebuffer);
    if (s.readRenderbuffer) glDeleteRenderbuffers(1, &s.readRenderbuffer);
    if (currentRenderer == this) currentRenderer = nullptr;
}

void ofGLRenderer::setWindowSize(int width, int height) {
    impl->windowWidth = width;
    impl->windowHeight = height;
}
int ofGLRenderer::getWindowWidth() const { return impl->windowWidth; }
int ofGLRenderer::getWindowHeight() const { return impl->windowHeight; }

// topDown: the target is a frame cache, whose rows run as a window's.
static void setViewportAndProjection(int width, int height, bool topDown = false) {
    ofGLSetPixelProjection(width, height, topDown);
}

void ofGLRenderer::startFrame() {
    State& s = *impl;
    flush();  // whatever was drawn between frames goes where it was aimed
    s.drawCalls = 0;
    s.meshes = 0;
    // A frame buffer left open in the last frame must not swallow this one.
    s.targetDepth = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, s.windowFramebuffer());
    setViewportAndProjection(s.windowWidth, s.windowHeight, s.cache != nullptr);
    glDisable(GL_DEPTH_TEST);
    if (s.alphaBlending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Nothing tests depth, so only the colour is cleared, and only once
    // something lands in the window.
    s.windowClearPending = true;
    std::memcpy(s.pendingClear, s.background, sizeof(s.background));
}

void ofGLRenderer::finishFrame() {
    flush();
    clearWindowIfPending();
    State& s = *impl;
    if (s.cache) {
        s.targetDepth = 0;
        s.cache->present(s.windowWidth, s.windowHeight);
    }
}

void ofGLRenderer::setFrameCache(bool on, int samples) {
    State& s = *impl;
    flush();
    if (on && !s.cache) s.cache = std::make_unique<ofGLFrameCache>(samples);
    if (!on && s.cache) {
        s.cache.reset();
        if (s.targetDepth == 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

long ofGLRenderer::getFrameCacheRedraws() const { return impl->cache ? impl->cache->redrawCount() : 0; }

// A recorded frame cannot go on: what it drew so far goes into the cache now,
// and the rest of the frame draws there directly.
static void materializeWindow(ofGLRenderer::State& s, int width, int height) {
    if (s.cachedWindow()) s.cache->materialize(width, height);
}

void ofGLRenderer::clearWindowIfPending() {
    State& s = *impl;
    if (!s.windowClearPending) return;
    s.windowClearPending = false;
    const int* c = s.pendingClear;
    if (s.cachedWindow() && s.cache->recordClear(c) && s.cache->deferring()) return;
    materializeWindow(s, s.windowWidth, s.windowHeight);
    glClearColor(c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ofGLRenderer::setBackgroundColor(int r, int g, int b, int a) {
    int* bg = impl->background;
    bg[0] = clampChannel(r);
    bg[1] = clampChannel(g);
    bg[2] = clampChannel(b);
    bg[3] = clampChannel(a);
}

void ofGLRenderer::getBackgroundColor(int rgba[4]) const {
    std::memcpy(rgba, impl->background, sizeof(impl->background));
}

void ofGLRenderer::setCurrent(ofGLRenderer* renderer) { currentRenderer = renderer; }
ofGLRenderer* ofGLRenderer::current() { return currentRenderer; }
ofGLRenderer::State& ofGLRenderer::state() { return *impl; }

// ---- style ----

void ofGLRenderer::setColor(int r, int g, int b, int a) {
    uint8_t* c = impl->style.color;
    c[0] = clampChannel(r);
    c[1] = clampChannel(g);
    c[2] = clampChannel(b);
    c[3] = clampChannel(a);
}
void ofGLRenderer::setFill(bool fill) { impl->style.fill = fill; }
void ofGLRenderer::setLineWidth(float width) { impl->style.lineWidth = width > 0 ? width : 1; }
void ofGLRenderer::setRectMode(int mode) { impl->style.rectMode = mode; }
bool ofGLRenderer::isFilled() const { return impl->style.fill; }
float ofGLRenderer::getLineWidth() const { return impl->style.lineWidth; }
int ofGLRenderer::getRectMode() const { return impl->style.rectMode; }
void ofGLRenderer::getColor(unsigned char rgba[4]) const { std::memcpy(rgba, impl->style.color, 4); }

void ofGLRenderer::pushStyle() {
    State& s = *impl;
    // Past the fixed depth a push is dropped; the matching pop then restores
    // the deepest saved style, which is the least surprising outcome.
    if (s.styleDepth < kStyleStackDepth) s.styleStack[s.styleDepth] = s.style;
    ++s.styleDepth;
}

void ofGLRenderer::popStyle() {
    State& s = *impl;
    if (s.styleDepth == 0) return;
    --s.styleDepth;
    s.style = s.styleStack[std::min(s.styleDepth, kStyleStackDepth - 1)];
}

void ofGLRenderer::enableAlphaBlending() {
    flush();
    impl->alphaBlending = true;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// ---- the batch ----

void ofGLRenderer::flush() {
    State& s = *impl;
    if (s.count == 0) return;
    if (s.targetDepth == 0) clearWindowIfPending();
    ++s.drawCalls;
    if (s.cachedWindow() &&
        s.cache->recordDraw(s.batch.get(), s.count, s.batchMode, s.batchTexture.id, s.batchLineWidth) &&
        s.cache->deferring()) {
        s.count = 0;
        return;
    }
    materializeWindow(s, s.windowWidth, s.windowHeight);
    ofGLDrawVertices(s.batch.get(), s.count, s.batchMode, s.batchTexture.id, s.batchLineWidth);
    s.count = 0;
}

// Room for n vertices of this mode and texture at the end of the batch.
static Vertex* reserveVertices(ofGLRenderer& renderer, ofGLRenderer::State& s, GLenum mode,
                               const ofGLRenderer::TextureRef& texture, size_t n) {
    bool sameBatch = s.batchMode == mode && s.batchTexture.id == texture.id &&
                     (mode != GL_LINES || s.batchLineWidth == s.style.lineWidth);
    if (!sameBatch || s.count + n > kBatchCapacity) renderer.flush();
    ++s.meshes;
    s.batchMode = mode;
    s.batchTexture = texture;
    if (texture.whiteU >= 0 && texture.id != s.whiteTexture) s.lastWithWhite = texture;
    s.batchLineWidth = s.style.lineWidth;
    Vertex* out = s.batch.get() + s.count;
    s.count += n;
    return out;
}

static inline void putVertex(Vertex* v, float x, float y, float u, float t, const uint8_t* c) {
    v->x = x;
    v->y = y;
    v->u = u;
    v->v = t;
    v->r = c[0];
    v->g = c[1];
    v->b = c[2];
    v->a = c[3];
}

// Blended at alpha 0, a primitive leaves every channel of its target as it
// was (source factor 0, destination factor 1): drawing it is wasted fill.
static bool invisible(const ofGLRenderer::State& s) { return s.alphaBlending && s.style.color[3] == 0; }

// Untextured primitives from a point list: filled triangles (3 points each)
// or line segments at the current line width (2 points each).
static void emitWhite(ofGLRenderer& renderer, ofGLRenderer::State& s, GLenum mode, const float* xy,
                      size_t numPoints) {
    if (invisible(s)) return;
    ofGLRenderer::TextureRef tex = s.whiteSource();
    Vertex* v = reserveVertices(renderer, s, mode, tex, numPoints);
    for (size_t i = 0; i < numPoints; ++i)
        putVertex(v + i, xy[2 * i], xy[2 * i + 1], tex.whiteU, tex.whiteV, s.style.color);
}

// A closed outline as line segments.
static void emitOutline(ofGLRenderer& renderer, ofGLRenderer::State& s, const float* xy,
                        size_t numPoints) {
    if (invisible(s)) return;
    ofGLRenderer::TextureRef tex = s.whiteSource();
    Vertex* v = reserveVertices(renderer, s, GL_LINES, tex, 2 * numPoints);
    for (size_t i = 0; i < numPoints; ++i) {
        size_t j = (i + 1) % numPoints;
        putVertex(v + 2 * i, xy[2 * i], xy[2 * i + 1], tex.whiteU, tex.whiteV, s.style.color);
        putVertex(v + 2 * i + 1, xy[2 * j], xy[2 * j + 1], tex.whiteU, tex.whiteV, s.style.color);
    }
}

// ---- shapes ----

void ofGLRenderer::drawRectangle(float x, float y, float w, float h) {
    State& s = *impl;
    if (s.style.rectMode == 1) {  // OF_RECTMODE_CENTER
        x -= w / 2;
        y -= h / 2;
    }
    const float x2 = x + w, y2 = y + h;
    if (s.style.fill && std::fabs(w * h) >= kUntexturedArea) {
        if (invisible(s)) return;
        Vertex* v = reserveVertices(*this, s, GL_TRIANGLES, TextureRef{kUntextured}, 6);
        const float xy[12] = {x, y, x2, y, x2, y2, x, y, x2, y2, x, y2};
        for (int i = 0; i < 6; ++i) putVertex(v + i, xy[2 * i], xy[2 * i + 1], 0, 0, s.style.color);
    } else if (s.style.fill) {
        const float xy[12] = {x, y, x2, y, x2, y2, x, y, x2, y2, x, y2};
        emitWhite(*this, s, GL_TRIANGLES, xy, 6);
    } else {
        const float xy[8] = {x, y, x2, y, x2, y2, x, y2};
        emitOutline(*this, s, xy, 4);
    }
}

void ofGLRenderer::drawRectRounded(float x, float y, float w, float h, float r) {
    State& s = *impl;
    if (s.style.rectMode == 1) {
        x -= w / 2;
        y -= h / 2;
    }
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    r = std::min(std::fabs(r), std::min(w, h) / 2);
    if (r <= 0) {
        int mode = s.style.rectMode;
        s.style.rectMode = 0;
        drawRectangle(x, y, w, h);
        s.style.rectMode = mode;
        return;
    }
    // Outline: four quarter circles, clockwise on screen from the top-left corner.
    constexpr int kPoints = 4 * (kCornerSegments + 1);
    float xy[2 * kPoints];
    const float cx[4] = {x + w - r, x + w - r, x + r, x + r};
    const float cy[4] = {y + r, y + h - r, y + h - r, y + r};
    // Quarter-circle directions, computed once: corner k starts at k quarter turns
    // from "up" (screen y points down, so this runs clockwise).
    static const auto quarter = [] {
        std::array<std::array<float, 2>, kCornerSegments + 1> dirs{};
        for (int i = 0; i <= kCornerSegments; ++i) {
            const double a = (3.14159265358979323846 / 2) * i / kCornerSegments;
            dirs[i] = {static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a))};
        }
        return dirs;
    }();
    int n = 0;
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kCornerSegments; ++i) {
            float dx = quarter[i][0], dy = quarter[i][1];
            for (int turn = 0; turn < corner; ++turn) {  // rotate a quarter turn clockwise
                const float t = dx;
                dx = -dy;
                dy = t;
            }
            xy[2 * n] = cx[corner] + r * dx;
            xy[2 * n + 1] = cy[corner] + r * dy;
            ++n;
        }
    }
    if (!s.style.fill) {
        emitOutline(*this, s, xy, kPoints);
        return;
    }
    // Convex: a fan around the centre.
    if (invisible(s)) return;
    const float mx = x + w / 2, my = y + h / 2;
    TextureRef tex = s.whiteSource();
    Vertex* v = reserveVertices(*this, s, GL_TRIANGLES, tex, 3 * kPoints);
    for (int i = 0; i < kPoints; ++i) {
        int j = (i + 1) % kPoints;
        putVertex(v++, mx, my, tex.whiteU, tex.whiteV, s.style.color);
        putVertex(v++, xy[2 * i], xy[2 * i + 1], tex.whiteU, tex.whiteV, s.style.color);
        putVertex(v++, xy[2 * j], xy[2 * j + 1], tex.whiteU, tex.whiteV, s.style.color);
    }
}

void ofGLRenderer::drawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    State& s = *impl;
    const float xy[6] = {x1, y1, x2, y2, x3, y3};
    if (s.style.fill)
        emitWhite(*this, s, GL_TRIANGLES, xy, 3);
    else
        emitOutline(*this, s, xy, 3);
}

void ofGLRenderer::drawLine(float x1, float y1, float x2, float y2) {
    const float xy[4] = {x1, y1, x2, y2};
    emitWhite(*this, *impl, GL_LINES, xy, 2);
}

void ofGLRenderer::clear(int r, int g, int b, int a) {
    State& s = *impl;
    flush();
    // Clearing the window now covers its held-back clear.
    if (s.targetDepth == 0) s.windowClearPending = false;
    if (s.cachedWindow()) {
        const int rgba[4] = {clampChannel(r), clampChannel(g), clampChannel(b), clampChannel(a)};
        if (s.cache->recordClear(rgba) && s.cache->deferring()) return;
        materializeWindow(s, s.windowWidth, s.windowHeight);
    }
    glClearColor(clampChannel(r) / 255.f, clampChannel(g) / 255.f, clampChannel(b) / 255.f,
                 clampChannel(a) / 255.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---- textures and meshes ----

void ofGLRenderer::bindTexture(const TextureRef& texture) {
    impl->bound = texture;
    impl->hasBound = true;
}

void ofGLRenderer::unbindTexture() { impl->hasBound = false; }

void ofGLRenderer::forgetTexture(unsigned id) {
    State& s = *impl;
    if (s.cache) {
        // What this frame recorded with it must be drawn while it still exists.
        if (s.cache->deferring() && s.cache->uses(id)) {
            flush();
            materializeWindow(s, s.windowWidth, s.windowHeight);
        }
        s.cache->forget(id);
    }
    if (s.batchTexture.id == id) {
        flush();
        s.batchTexture = TextureRef{};
        s.batchTexture.id = s.whiteTexture;
    }
    if (s.hasBound && s.bound.id == id) s.hasBound = false;
    if (s.lastWithWhite.id == id) s.lastWithWhite = TextureRef{};
}

void ofGLRenderer::drawTriangles(const ofVec3f* vertices, size_t numVertices,
                                 const ofVec2f* texCoords, size_t numTexCoords,
                                 const unsigned* indices, size_t numIndices) {
    State& s = *impl;
    if (s.hasBound && s.bound.id == 0) return;
    if (invisible(s)) return;
    const bool useCoords = s.hasBound && texCoords != nullptr && numTexCoords >= numVertices;
    const TextureRef tex = useCoords ? s.bound : s.whiteSource();
    const uint8_t* c = s.style.color;
    const size_t numCorners = indices ? numIndices : numVertices;
    const size_t numTriangles = numCorners / 3;
    // A triangle wholly beyond one edge of the target covers no pixel there.
    const float targetWidth = static_cast<float>(s.targetDepth > 0 ? s.targets[s.targetDepth - 1].width : s.windowWidth);
    const float targetHeight = static_cast<float>(s.targetDepth > 0 ? s.targets[s.targetDepth - 1].height : s.windowHeight);
    const auto offTarget = [&](const unsigned* corner) {
        const ofVec3f& a = vertices[corner[0]];
        const ofVec3f& b = vertices[corner[1]];
        const ofVec3f& d = vertices[corner[2]];
        return (a.x < 0 && b.x < 0 && d.x < 0) || (a.y < 0 && b.y < 0 && d.y < 0) ||
               (a.x > targetWidth && b.x > targetWidth && d.x > targetWidth) ||
               (a.y > targetHeight && b.y > targetHeight && d.y > targetHeight);
    };
    // Whole triangles per chunk, so a mesh larger than the batch still draws.
    const size_t maxPerChunk = kBatchCapacity / 3;
    size_t t = 0;
    while (t < numTriangles) {
        size_t chunk = std::min(numTriangles - t, maxPerChunk);
        Vertex* v = reserveVertices(*this, s, GL_TRIANGLES, tex, 3 * chunk);
        size_t written = 0;
        for (size_t k = 0; k < chunk; ++k, ++t) {
            unsigned corner[3];
            bool valid = true;
            for (int i = 0; i < 3; ++i) {
                size_t at = 3 * t + i;
                corner[i] = indices ? indices[at] : static_cast<unsigned>(at);
                if (corner[i] >= numVertices) valid = false;
            }
            if (!valid) continue;  // a face naming a vertex that is not there
            if (offTarget(corner)) continue;
            for (int i = 0; i < 3; ++i) {
                const ofVec3f& p = vertices[corner[i]];
                float u = tex.whiteU, w = tex.whiteV;
                if (useCoords) {
                    u = texCoords[corner[i]].x;
                    w = texCoords[corner[i]].y;
                }
                putVertex(v + written++, p.x, p.y, u, w, c);
            }
        }
        s.count -= 3 * chunk - written;
    }
}

void ofGLRenderer::drawTexturedQuad(const TextureRef& texture, float x, float y, float w, float h,
                                    float u0, float v0, float u1, float v1) {
    State& s = *impl;
    if (invisible(s)) return;
    const uint8_t* c = s.style.color;
    if (coversHeldBackBlackClear(s, texture, x, y, w, h, u0, v0, u1, v1)) {
        copyOverBlack(s, texture, u0, v0, u1, v1);
        return;
    }
    Vertex* v = reserveVertices(*this, s, GL_TRIANGLES, texture, 6);
    const float x2 = x + w, y2 = y + h;
    putVertex(v + 0, x, y, u0, v0, c);
    putVertex(v + 1, x2, y, u1, v0, c);
    putVertex(v + 2, x2, y2, u1, v1, c);
    putVertex(v + 3, x, y, u0, v0, c);
    putVertex(v + 4, x2, y2, u1, v1, c);
    putVertex(v + 5, x, y2, u0, v1, c);
}

// An untinted picture blended over the window's black clear gives each pixel
// the picture's colour times its own alpha; nothing behind it shows. So the
// clear is skipped and the quad drawn without reading the window. (The
// window's alpha channel, which is never shown, then holds the picture's alpha
// times itself instead of that plus the clear's share.)
bool ofGLRenderer::coversHeldBackBlackClear(const State& s, const TextureRef& texture, float x,
                                            float y, float w, float h, float u0, float v0, float u1,
                                            float v1) {
    const uint8_t* c = s.style.color;
    const int* bg = s.pendingClear;
    const bool wholeWindow = x == 0 && y == 0 && w == static_cast<float>(s.windowWidth) &&
                             h == static_cast<float>(s.windowHeight);
    // Texel for pixel: the texture has the window's size and is drawn whole.
    const bool texelForPixel = texture.width == s.windowWidth && texture.height == s.windowHeight &&
                               u0 == 0 && u1 == 1 && ((v0 == 0 && v1 == 1) || (v0 == 1 && v1 == 0));
    return !s.cache && s.targetDepth == 0 && s.windowClearPending && s.count == 0 && s.alphaBlending &&
           c[0] == 255 && c[1] == 255 && c[2] == 255 && c[3] == 255 && bg[0] == 0 && bg[1] == 0 &&
           bg[2] == 0 && wholeWindow && texelForPixel;
}

void ofGLRenderer::copyOverBlack(State& s, const TextureRef& texture, float u0, float v0, float u1,
                                 float v1) {
    s.windowClearPending = false;
    Vertex* v = reserveVertices(*this, s, GL_TRIANGLES, texture, 6);
    const float x2 = static_cast<float>(s.windowWidth), y2 = static_cast<float>(s.windowHeight);
    const uint8_t* c = s.style.color;
    putVertex(v + 0, 0, 0, u0, v0, c);
    putVertex(v + 1, x2, 0, u1, v0, c);
    putVertex(v + 2, x2, y2, u1, v1, c);
    putVertex(v + 3, 0, 0, u0, v0, c);
    putVertex(v + 4, x2, y2, u1, v1, c);
    putVertex(v + 5, 0, y2, u0, v1, c);
    beginCopyOverBlack(texture.id);
    flush();
    endCopyOverBlack();
}

// Every pixel centre falls on a texel centre, where filtering returns that
// texel: nearest sampling gives the same colour for less work. The same blend
// arithmetic as over black, without the destination term. (Working the
// product out before blending rounds otherwise.)
void ofGLRenderer::beginCopyOverBlack(unsigned texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
}

void ofGLRenderer::endCopyOverBlack() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void ofGLRenderer::prepareDrawing(const std::vector<TextureRef>& textures) {
    State& s = *impl;
    flush();
    // A triangle of no area: the draw reaches the driver, no pixel is touched.
    Vertex none[3] = {};
    ofGLDrawVertices(none, 3, GL_TRIANGLES, kUntextured, 1);
    for (const TextureRef& texture : textures) {
        if (texture.id == 0) continue;
        ofGLDrawVertices(none, 3, GL_TRIANGLES, texture.id, 1);
        if (s.targetDepth > 0 || s.cache || !s.alphaBlending || texture.width != s.windowWidth ||
            texture.height != s.windowHeight)
            continue;
        beginCopyOverBlack(texture.id);
        ofGLDrawVertices(none, 3, GL_TRIANGLES, texture.id, 1);
        endCopyOverBlack();
    }
}

// ---- frame buffers ----

void ofGLRenderer::beginTarget(unsigned framebuffer, int width, int height,
                               unsigned resolveFramebuffer) {
    State& s = *impl;
    flush();
    if (s.cache) {
        // The window may show what goes into the buffer, which no list holds.
        materializeWindow(s, s.windowWidth, s.windowHeight);
        s.cache->markIncomparable();
    }
    if (s.targetDepth >= kTargetStackDepth) {
        ofLogError("ofGLRenderer") << "frame buffers nested deeper than " << kTargetStackDepth;
        return;
    }
    Target& t = s.targets[s.targetDepth++];
    t.framebuffer = framebuffer;
    t.resolve = resolveFramebuffer;
    t.width = width;
    t.height = height;
    t.savedStyle = s.style;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    setViewportAndProjection(width, height);
}

void ofGLRenderer::endTarget() {
    State& s = *impl;
    flush();
    if (s.targetDepth == 0) return;
    s.style = s.targets[--s.targetDepth].savedStyle;
    if (s.targetDepth > 0) {
        const Target& outer = s.targets[s.targetDepth - 1];
        glBindFramebuffer(GL_FRAMEBUFFER, outer.framebuffer);
        setViewportAndProjection(outer.width, outer.height);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, s.windowFramebuffer());
        setViewportAndProjection(s.windowWidth, s.windowHeight, s.cache != nullptr);
    }
}

unsigned ofGLRenderer::currentTarget() const {
    const State& s = *impl;
    return s.targetDepth > 0 ? s.targets[s.targetDepth - 1].framebuffer : 0;
}

int ofGLRenderer::getDrawCallCount() const { return impl->drawCalls; }
int ofGLRenderer::getMeshCount() const { return impl->meshes; }

void ofGLRenderer::readPixelsRGBA(int x, int y, int w, int h, std::vector<unsigned char>& out) {
    State& s = *impl;
    flush();
    out.assign(static_cast<size_t>(std::max(0, w)) * std::max(0, h) * 4, 0);
    if (w <= 0 || h <= 0) return;

    GLuint readFrom = 0;
    int targetHeight = s.windowHeight;
    if (s.targetDepth > 0) {
        const Target& t = s.targets[s.targetDepth - 1];
        targetHeight = t.height;
        readFrom = t.framebuffer;
        if (t.resolve) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolve);
            glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            readFrom = t.resolve;
        }
    } else if (s.cache) {
        clearWindowIfPending();
        materializeWindow(s, s.windowWidth, s.windowHeight);
        readFrom = s.cache->resolved(s.windowWidth, s.windowHeight);
    } else {
        clearWindowIfPending();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint sampleBuffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        if (sampleBuffers > 0) {
            // A multisampled back buffer reads unresolved: resolve into our own buffer.
            if (!s.readFramebuffer || s.readWidth != s.windowWidth ||
                s.readHeight != s.windowHeight) {
                if (!s.readFramebuffer) glGenFramebuffers(1, &s.readFramebuffer);
                if (!s.readRenderbuffer) glGenRenderbuffers(1, &s.readRenderbuffer);
                glBindRenderbuffer(GL_RENDERBUFFER, s.readRenderbuffer);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.windowWidth, s.windowHeight);
                glBindFramebuffer(GL_FRAMEBUFFER, s.readFramebuffer);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          s.readRenderbuffer);
                s.readWidth = s.windowWidth;
                s.readHeight = s.windowHeight;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.readFramebuffer);
            glBlitFramebuffer(0, 0, s.windowWidth, s.windowHeight, 0, 0, s.windowWidth,
                              s.windowHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            readFrom = s.readFramebuffer;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, readFrom);
    if (readFrom == 0) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (s.targetDepth == 0 && s.cache) {
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());  // rows already top-down
    } else {
        std::vector<unsigned char> bottomUp(out.size());
        glReadPixels(x, targetHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        for (int row = 0; row < h; ++row)
            std::memcpy(&out[row * rowBytes], &bottomUp[(h - 1 - row) * rowBytes], rowBytes);
    }

    // Back to where drawing was going.
    glBindFramebuffer(GL_FRAMEBUFFER,
                      s.targetDepth > 0 ? s.targets[s.targetDepth - 1].framebuffer : s.windowFramebuffer());
}
