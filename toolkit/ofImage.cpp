// Pictures through FreeImage: any format it reads, converted to 32-bit RGBA.
#include "ofImage.h"

#include <FreeImage.h>
#include <GL/glew.h>

#include <cstring>

#include "ofLog.h"
#include "ofUtils.h"

namespace {
void initFreeImageOnce() {
    static bool done = false;
    if (!done) {
        FreeImage_Initialise(FALSE);
        done = true;
    }
}
}  // namespace

template <typename T>
bool ofImage_<T>::load(const std::string& path) {
    // Emptied before the file is looked at, so a failed reload does not keep the previous picture.
    // The size is set only at the end, once the texture exists.
    texture.clear();
    pixels.clear();
    width = height = 0;
    initFreeImageOnce();
    const std::string file = ofToDataPath(path);
    // The file's content decides first, so a PNG named .jpg still loads; the name is the fallback
    // for formats without a recognisable signature.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(file.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        ofLogError("ofImage") << "could not load image \"" << file << "\": missing or not a picture";
        return false;
    }
    FIBITMAP* loaded = FreeImage_Load(format, file.c_str(), 0);
    if (!loaded) {
        ofLogError("ofImage") << "could not load image \"" << file << "\"";
        return false;
    }
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(loaded);
    // The conversion made a separate bitmap, so the loaded one is released here whether or not the
    // conversion worked.
    FreeImage_Unload(loaded);
    if (!rgba) {
        ofLogError("ofImage") << "could not convert image \"" << file << "\" to RGBA";
        return false;
    }
    const int w = static_cast<int>(FreeImage_GetWidth(rgba));
    const int h = static_cast<int>(FreeImage_GetHeight(rgba));
    // The cast comes first so that the whole product is computed as size_t; 30000 x 30000 x 4
    // would overflow an int.
    pixels.resize(static_cast<size_t>(w) * h * 4);
    // FreeImage keeps rows bottom-up in BGRA (on little-endian machines);
    // ours are top-down RGBA.
    for (int row = 0; row < h; ++row) {
        const BYTE* src = FreeImage_GetScanLine(rgba, h - 1 - row);
        T* dst = &pixels[static_cast<size_t>(row) * w * 4];
        for (int x = 0; x < w; ++x) {
            dst[4 * x + 0] = src[4 * x + FI_RGBA_RED];
            dst[4 * x + 1] = src[4 * x + FI_RGBA_GREEN];
            dst[4 * x + 2] = src[4 * x + FI_RGBA_BLUE];
            dst[4 * x + 3] = src[4 * x + FI_RGBA_ALPHA];
        }
    }
    // The pixels are copied by now, so a failed upload below has no bitmap left to free.
    FreeImage_Unload(rgba);
    if (!texture.allocate(w, h, GL_RGBA8, GL_RGBA, pixels.data(), false)) {
        pixels.clear();
        return false;
    }
    width = w;
    height = h;
    return true;
}

template <typename T>
void ofImage_<T>::draw(float x, float y) const {
    texture.draw(x, y);
}

template <typename T>
void ofImage_<T>::draw(float x, float y, float w, float h) const {
    texture.draw(x, y, w, h);
}

// The member bodies are visible only in this file, so another pixel type needs its own
// instantiation here.
template class ofImage_<unsigned char>;
