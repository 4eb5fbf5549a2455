// The fixed-function renderer of one window (one per GL context).
// Shapes, glyph meshes and images are collected into one preallocated vertex
// batch; a draw call is issued only when the texture or the primitive mode
// changes, and at the end of a frame, so the drawing order is kept.
#pragma once

#include <memory>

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
    // pixel projection for the window, then clear to the background colour.
    void startFrame();
    // Flushes what is still batched; called before the buffers are swapped.
    void finishFrame();

    void setBackgroundColor(int r, int g, int b, int a);

    // The renderer of the window whose context is current (set by the window layer).
    static void setCurrent(ofGLRenderer* renderer);
    static ofGLRenderer* current();

    struct State;
    State& state();

private:
    std::unique_ptr<State> impl;
};
