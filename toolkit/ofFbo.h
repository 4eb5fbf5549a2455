// An off-screen frame buffer with a colour texture, in the context current at
// allocate. With samples it draws into a multisampled renderbuffer and
// resolves into the texture at end().
#pragma once

#if !defined(GL_RGBA)
#include <GL/glew.h>
#endif

#include "ofTexture.h"

class ofFbo {
public:
    ofFbo() = default;
    ~ofFbo();
    ofFbo(const ofFbo&) = delete;
    ofFbo& operator=(const ofFbo&) = delete;

    // Logs and stays unallocated when the buffer cannot be made.
    void allocate(int width, int height, int internalFormat = GL_RGBA, int numSamples = 0);
    bool isAllocated() const { return framebuffer != 0; }

    // Drawing goes into the buffer until end(): flushes, binds, sets the
    // viewport and a y-down projection to the buffer and saves the style.
    void begin();
    // Flushes, resolves samples, restores the previous viewport, projection and style.
    void end();

    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

    float getWidth() const { return static_cast<float>(width); }
    float getHeight() const { return static_cast<float>(height); }
    const ofTexture& getTexture() const { return texture; }

private:
    void release();

    ofTexture texture;
    unsigned framebuffer = 0;         // where drawing goes
    unsigned resolveFramebuffer = 0;  // texture's buffer when multisampled
    unsigned colorRenderbuffer = 0;
    int width = 0, height = 0, samples = 0;
    void* context = nullptr;  // GLFW context the names belong to
    bool inside = false;
    bool warnedForeign = false;
};
