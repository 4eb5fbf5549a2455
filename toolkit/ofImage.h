// Pictures loaded with FreeImage into 32-bit RGBA and a texture of the
// context current at load.
#pragma once

#include <string>
#include <vector>

#include "ofTexture.h"

template <typename T>
class ofImage_ {
public:
    // Resolved through ofToDataPath; a missing or unreadable file logs a line,
    // returns false and leaves the image empty (drawing it does nothing).
    bool load(const std::string& path);

    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

    float getWidth() const { return static_cast<float>(width); }
    float getHeight() const { return static_cast<float>(height); }
    bool isAllocated() const { return texture.isAllocated(); }

    const ofTexture& getTexture() const { return texture; }
    // RGBA rows, top row first.
    const std::vector<T>& getPixels() const { return pixels; }

private:
    ofTexture texture;
    std::vector<T> pixels;
    int width = 0, height = 0;
};

extern template class ofImage_<unsigned char>;
using ofImage = ofImage_<unsigned char>;
