// A 2D GL texture of one window's context. Copies share the GL texture; the
// last copy deletes it, when its own context is current (at exit the context
// may be gone, and the driver frees it with the context).
#pragma once

#include <memory>

#include "ofGLRenderer.h"

class ofTexture {
public:
    // Uploads pixels (or leaves them undefined when null) in the current
    // context. glFormat/glType describe the pixel data; bottomUp says the first
    // row in memory is the bottom row of the picture (GL's and FreeImage's order).
    bool allocate(int width, int height, int glInternalFormat, int glFormat,
                  const unsigned char* pixels, bool bottomUp);
    void clear();

    // Meshes drawn until unbind sample this texture with their texture coordinates.
    void bind() const;
    void unbind() const;

    float getWidth() const { return static_cast<float>(width); }
    float getHeight() const { return static_cast<float>(height); }
    bool isAllocated() const { return handle != nullptr; }

    // At its own size, top-left corner at (x, y), tinted by the current colour.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

    unsigned getTextureId() const;
    // A fully opaque white texel that untextured shapes may share (font atlases).
    void setWhiteTexel(float u, float v);
    ofGLRenderer::TextureRef getRef() const;

private:
    bool usableHere() const;

    struct Handle;
    std::shared_ptr<Handle> handle;
    int width = 0, height = 0;
    bool bottomUp = false;
    float whiteU = -1, whiteV = -1;
};
