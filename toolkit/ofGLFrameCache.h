// A window's frames kept as a list of draws: a frame that draws exactly what
// the last one drew is not drawn again. The picture is drawn into a frame
// buffer with the given sample count, resolved once per drawn frame, and the
// resolved picture is copied to a single-sample window with one quad per
// frame: the same pixels as drawing into a window of that sample count. The
// buffer holds its rows top-down, as the driver stores a window's: drawn the
// other way up, edges would meet the samples mirrored and antialias otherwise.
// The copy to the window turns it the right way up.
// Used by ofGLRenderer; needs the window's GL context current.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// One vertex of the renderer's batch.
struct ofGLVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

// Viewport and a y-down pixel projection for the bound target. topDown: the
// target keeps its rows top-down as the driver keeps a window's; drawn with
// the window's clip origin, it rasterises (edges, samples) as the window does.
void ofGLSetPixelProjection(int width, int height, bool topDown);

// Issues vertices as the renderer's batch does: client arrays, the texture
// bound (0: texturing off), line width for lines.
void ofGLDrawVertices(const ofGLVertex* vertices, size_t count, GLenum mode, unsigned texture,
                      float lineWidth);

class ofGLFrameCache {
public:
    explicit ofGLFrameCache(int samples);
    ~ofGLFrameCache();
    ofGLFrameCache(const ofGLFrameCache&) = delete;
    ofGLFrameCache& operator=(const ofGLFrameCache&) = delete;

    // Whether draws aimed at the window are only recorded now. After
    // materialize they are recorded and also drawn straight into framebuffer().
    bool deferring() const { return isDeferring; }
    // False when the frame's list is full: the frame is then compared with
    // none, and a deferring caller must materialize and draw directly.
    bool recordDraw(const ofGLVertex* vertices, size_t count, GLenum mode, unsigned texture,
                    float lineWidth);
    bool recordClear(const int rgba[4]);
    // Something the list does not hold (a frame buffer drawn into) may show
    // in this frame: it is compared with none.
    void markIncomparable() { listComplete = false; }
    // Whether anything recorded in this frame or the last samples the texture.
    bool uses(unsigned texture) const;
    // A texture is going: the last frame's list can no longer be compared.
    void forget(unsigned texture);

    // Draws what this frame recorded into the cache now; the rest of the
    // frame draws directly. Leaves the cache bound with the window's viewport.
    void materialize(int width, int height);
    // Ends the frame: draws it into the cache unless it repeats the last one,
    // then copies the cache to the window and starts recording the next frame.
    // Leaves the window's framebuffer (the cache) bound.
    void present(int width, int height);
    // The framebuffer that stands for the window while drawing directly.
    unsigned framebuffer() const { return cacheFramebuffer; }
    // The single-sample framebuffer holding the frame drawn so far, resolved;
    // its rows are top-down.
    unsigned resolved(int width, int height);
    // Frames drawn into the cache since construction (for tests and benchmarks).
    long redrawCount() const { return redraws; }

private:
    struct Command;
    struct Frame;
    bool ensureBuffers(int width, int height);
    // The part of the picture that differs from the last frame's, or false
    // when the two frames differ in their draws and not only in vertices.
    struct Rect {
        int x0, y0, x1, y1;  // pixels, rows top-down, x1 and y1 past the end
    };
    bool changedArea(Rect& area, int width, int height) const;
    void replay(const Frame& frame, int width, int height);
    void resolve(int x0, int y0, int x1, int y1);
    void show(int width, int height);

    std::unique_ptr<Frame> current, last;
    bool isDeferring = true;
    bool listComplete = true;     // current holds everything this frame drew
    bool lastComparable = false;  // last holds a whole frame that the cache shows
    bool warnedCopy = false;
    unsigned cacheFramebuffer = 0, cacheRenderbuffer = 0;  // the renderbuffer only with samples
    unsigned resolveFramebuffer = 0;                         // only with samples
    unsigned pictureTexture = 0;                             // single-sample: what the window shows
    int cacheWidth = 0, cacheHeight = 0;
    const int samples;
    long redraws = 0;
};
