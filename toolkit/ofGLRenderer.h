// The fixed-function renderer of one window (one per GL context).
// Shapes, glyph meshes and images are collected into one preallocated vertex
// batch; a draw call is issued only when the texture or the primitive mode
// changes, and at the end of a frame, so the drawing order is kept.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct ofVec2f;
struct ofVec3f;

class ofGLRenderer {
public:
    // Needs the window's GL context current and GLEW initialised.
    ofGLRenderer();
    ~ofGLRenderer();
    ofGLRenderer(const ofGLRenderer&) = delete;
    ofGLRenderer& operator=(const ofGLRenderer&) = delete;

    // The window's drawable size, used for the projection outside a frame buffer.
    void setWindowSize(int width, int height);
    int getWindowWidth() const;
    int getWindowHeight() const;

    // Called by the main loop with the window current: viewport and a y-down
    // pixel projection for the window; the clear to the background colour
    // follows before the first thing drawn into the window, or at the end.
    void startFrame();
    // Flushes what is still batched; called before the buffers are swapped.
    void finishFrame();

    void setBackgroundColor(int r, int g, int b, int a);

    // On: the window's frames are recorded, and one that draws exactly what
    // the last one drew is not drawn again; the window shows the last picture,
    // drawn with `samples` samples into a frame buffer of its own (see
    // ofGLFrameCache.h). The window itself then needs no samples.
    void setFrameCache(bool on, int samples);
    // Frames drawn into that cache so far (0 without one).
    long getFrameCacheRedraws() const;

    // The renderer of the window whose context is current (set by the window layer).
    static void setCurrent(ofGLRenderer* renderer);
    static ofGLRenderer* current();

    struct State;
    State& state();

    // ---- drawing state (what ofGraphics.h forwards to) ----
    void setColor(int r, int g, int b, int a);  // clamped to 0..255
    void setFill(bool fill);
    void setLineWidth(float width);
    void setRectMode(int mode);  // an ofRectMode
    bool isFilled() const;
    float getLineWidth() const;
    int getRectMode() const;
    void getColor(unsigned char rgba[4]) const;
    void pushStyle();
    void popStyle();
    void enableAlphaBlending();
    void getBackgroundColor(int rgba[4]) const;

    // ---- shapes, in the current style ----
    void drawRectangle(float x, float y, float w, float h);
    void drawRectRounded(float x, float y, float w, float h, float r);
    void drawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
    void drawLine(float x1, float y1, float x2, float y2);
    // Clears the current target (window or bound frame buffer) now.
    void clear(int r, int g, int b, int a);

    // ---- textures ----
    // A texture reference as the batch sees it; whiteU/V is a fully opaque
    // white texel inside the texture (font atlases have one) or < 0 for none.
    struct TextureRef {
        unsigned id = 0;
        float whiteU = -1, whiteV = -1;
        int width = 0, height = 0;  // texels; 0 when not known
    };
    // Meshes drawn while a texture is bound sample it with their own texture
    // coordinates; without one they use a white texel. Binding id 0 drops the
    // meshes drawn until unbind (a texture that cannot be used here).
    void bindTexture(const TextureRef& texture);
    void unbindTexture();
    // A texture is being deleted: nothing batched or bound may refer to it any more.
    void forgetTexture(unsigned id);
    // Filled triangles from indices (or consecutive vertices when there are
    // none), in the current colour. texCoords may be null or shorter than the
    // vertices: then the white texel is used.
    void drawTriangles(const ofVec3f* vertices, size_t numVertices, const ofVec2f* texCoords,
                       size_t numTexCoords, const unsigned* indices, size_t numIndices);
    // A textured quad; (u0, v0) at the top-left corner, (u1, v1) at the bottom-right.
    void drawTexturedQuad(const TextureRef& texture, float x, float y, float w, float h, float u0,
                          float v0, float u1, float v1);

    // Draws nothing, in each way the batch draws into the current target:
    // untextured, and sampling each of the textures; into the window also the
    // unblended full-window copy of a texture of the window's size. A
    // software driver builds its program for a way of drawing when that way
    // is first drawn, which can take longer than a frame: this lets the
    // caller choose the moment. Changes no pixel.
    void prepareDrawing(const std::vector<TextureRef>& textures);

    // ---- frame buffers ----
    // Flushes, binds the buffer, sets viewport and y-down projection to its
    // size and saves the style; endTarget flushes and restores all of it.
    // A multisampled buffer names the single-sample buffer it resolves into,
    // so that reading pixels can resolve first.
    void beginTarget(unsigned framebuffer, int width, int height, unsigned resolveFramebuffer = 0);
    void endTarget();
    // The frame buffer drawing goes into now (0: the window).
    unsigned currentTarget() const;

    // Issues the batched vertices now.
    void flush();
    // Clears the window to the background colour now if this frame's clear
    // is still held back (anything drawn into the window does this first).
    void clearWindowIfPending();
    // Draw calls issued since the last startFrame.
    int getDrawCallCount() const;
    // Shapes, meshes and quads handed to the batch since the last startFrame.
    int getMeshCount() const;
    // Reads the current target, rows top-down, y from the top (see ofGraphics.h).
    void readPixelsRGBA(int x, int y, int w, int h, std::vector<unsigned char>& out);

private:
    static bool coversHeldBackBlackClear(const State& s, const TextureRef& texture, float x, float y,
                                         float w, float h, float u0, float v0, float u1, float v1);
    void copyOverBlack(State& s, const TextureRef& texture, float u0, float v0, float u1, float v1);
    static void beginCopyOverBlack(unsigned texture);
    static void endCopyOverBlack();
    std::unique_ptr<State> impl;
};
