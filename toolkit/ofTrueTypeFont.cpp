// Fonts: FreeType renders every glyph of the character set once, at load,
// into one alpha atlas with an opaque white block that shapes can share;
// fonts loaded together render side by side, and fonts can be rendered
// ahead of their load, before any GL context is needed.
// Strings become meshes of one quad per visible glyph.
#include "ofTrueTypeFont.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ofLog.h"
#include "ofSideBySide.h"
#include "ofUtils.h"

namespace {

struct Glyph {
    bool present = false;
    float advance = 0;
    // Bitmap box relative to the pen on the baseline, y downwards.
    float left = 0, top = 0, width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

constexpr int kPadding = 2;     // texels between glyphs, so scaled glyphs do not bleed
constexpr int kWhiteBlock = 4;  // the opaque block shapes sample
constexpr int kTabSpaces = 4;

// Next code point of UTF-8 text; a byte that does not start a valid sequence
// stands for itself (Latin-1), so plain 8-bit text also works.
unsigned nextCodePoint(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    if (extra <= 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    unsigned cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace

struct ofTrueTypeFont::Atlas {
    Glyph glyphs[256];
    ofTexture texture;
    float lineHeight = 0;
    float spaceAdvance = 0;
    // Pair adjustments from the font's kerning table, [left * 256 + right];
    // empty when the font has none.
    std::vector<float> kerning;
    float kern(unsigned left, unsigned right) const {
        return kerning.empty() ? 0.f : kerning[left * 256 + right];
    }
};

// Walks the text as laid out from (x, y), calling glyphAt(glyph, penX, baselineY)
// for each glyph with a bitmap and lineEnd(penX) at the end of every line.
template <typename GlyphFn, typename LineFn>
static void layout(const ofTrueTypeFont::Atlas& atlas, const std::string& s, float x, float y,
                   float lineStep, float spacing, GlyphFn glyphAt, LineFn lineEnd) {
    float penX = x, baseline = y;
    unsigned previous = 0;  // 0: start of a line, no pair to kern
    size_t i = 0;
    while (i < s.size()) {
        const unsigned cp = nextCodePoint(s, i);
        if (cp == '\n') {
            lineEnd(penX);
            penX = x;
            baseline += lineStep;
            previous = 0;
            continue;
        }
        if (cp == '\t') {
            penX += kTabSpaces * atlas.spaceAdvance * spacing;
            previous = 0;
            continue;
        }
        if (cp > 255 || !atlas.glyphs[cp].present) continue;
        // Kerning belongs to the advance, so letter spacing scales it too.
        if (previous) penX += atlas.kern(previous, cp) * spacing;
        const Glyph& g = atlas.glyphs[cp];
        if (g.width > 0 && g.height > 0) glyphAt(g, penX, baseline);
        penX += g.advance * spacing;
        previous = cp;
    }
    lineEnd(penX);
}

namespace {

// What rendering one font gives: the atlas without its texture, and the
// texels that become the texture; or the log line of why it failed.
struct RenderedFont {
    std::shared_ptr<ofTrueTypeFont::Atlas> atlas;
    int width = 0, height = 0;
    std::vector<unsigned char> texels;
    std::string error;
};

RenderedFont failed(std::string error) {
    RenderedFont out;
    out.error = std::move(error);
    return out;
}

std::string quoted(const std::string& file) { return "\"" + file + "\""; }

// Renders every glyph of the character set and packs them into one atlas no
// wider or taller than maxSize. Touches no GL and no shared state (FreeType
// runs on a library of its own), so fonts may render on several threads.
RenderedFont renderFont(const std::string& file, int size, bool antialiased, bool fullCharacterSet,
                        int dpi, int maxSize) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return failed("could not start FreeType for font " + quoted(file));
    std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> libraryOwner(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return failed("could not load font " + quoted(file));
    std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> faceOwner(face, FT_Done_Face);
    if (dpi <= 0) dpi = 96;
    if (FT_Set_Char_Size(face, size << 6, size << 6, dpi, dpi) != 0)
        return failed("could not set size " + std::to_string(size) + " for font " + quoted(file));

    const std::string tooLarge =
        "could not load font " + quoted(file) + ": size " + std::to_string(size) + " is too large for a glyph atlas";
    const float pixelsPerEm = static_cast<float>(size) * dpi / 72.f;
    // Glyphs larger than a texture can never fit: refuse before rendering them all.
    if (pixelsPerEm * 2 > static_cast<float>(maxSize)) return failed(tooLarge);
    auto built = std::make_shared<ofTrueTypeFont::Atlas>();
    built->lineHeight = face->units_per_EM > 0
                            ? static_cast<float>(face->height) * pixelsPerEm / face->units_per_EM
                            : face->size->metrics.height / 64.f;

    // Render every glyph into its own bitmap first, then pack them.
    struct Rendered {
        unsigned code;
        int width, height;
        std::vector<unsigned char> alpha;
        int x = 0, y = 0;
    };
    std::vector<Rendered> rendered;
    const unsigned last = fullCharacterSet ? 255 : 126;
    const FT_Int32 loadFlags =
        FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
    long area = 0;
    int widest = 0;
    for (unsigned code = 32; code <= last; ++code) {
        if (code >= 127 && code < 160) continue;  // control characters
        if (FT_Get_Char_Index(face, code) == 0 && code != 32) continue;
        if (FT_Load_Char(face, code, loadFlags) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph& g = built->glyphs[code];
        g.present = true;
        g.advance = slot->advance.x / 64.f;
        g.left = static_cast<float>(slot->bitmap_left);
        g.top = -static_cast<float>(slot->bitmap_top);
        g.width = static_cast<float>(bitmap.width);
        g.height = static_cast<float>(bitmap.rows);
        if (bitmap.width == 0 || bitmap.rows == 0) continue;
        Rendered r{code, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
        r.alpha.resize(static_cast<size_t>(r.width) * r.height);
        for (int row = 0; row < r.height; ++row) {
            const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
            unsigned char* dst = &r.alpha[static_cast<size_t>(row) * r.width];
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (int x = 0; x < r.width; ++x)
                    dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                std::copy(src, src + r.width, dst);
            }
        }
        area += static_cast<long>(r.width + kPadding) * (r.height + kPadding);
        if (area > static_cast<long>(maxSize) * maxSize) return failed(tooLarge);
        widest = std::max(widest, r.width);
        rendered.push_back(std::move(r));
    }
    built->spaceAdvance = built->glyphs[32].present ? built->glyphs[32].advance : pixelsPerEm / 4;
    if (FT_HAS_KERNING(face)) {
        built->kerning.assign(256 * 256, 0.f);
        // Each glyph's index looked up once, not once a pair.
        FT_UInt glyphIndex[256] = {};
        for (unsigned code = 32; code <= last; ++code)
            if (built->glyphs[code].present) glyphIndex[code] = FT_Get_Char_Index(face, code);
        for (unsigned left = 32; left <= last; ++left) {
            if (!built->glyphs[left].present) continue;
            for (unsigned right = 32; right <= last; ++right) {
                if (!built->glyphs[right].present) continue;
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, glyphIndex[left], glyphIndex[right], FT_KERNING_UNFITTED, &delta) == 0)
                    built->kerning[left * 256 + right] = delta.x / 64.f;
            }
        }
    }

    // Shelf packing, tallest first, into a power-of-two width.
    std::sort(rendered.begin(), rendered.end(),
              [](const Rendered& a, const Rendered& b) { return a.height > b.height; });
    int atlasWidth = 128;
    while (atlasWidth < maxSize &&
           (static_cast<long>(atlasWidth) * atlasWidth < area * 13 / 10 || atlasWidth < widest + 2 * kPadding + kWhiteBlock))
        atlasWidth *= 2;
    int penX = kWhiteBlock + kPadding, penY = kPadding, shelf = kWhiteBlock;
    for (Rendered& r : rendered) {
        if (penX + r.width + kPadding > atlasWidth) {
            penX = kPadding;
            penY += shelf + kPadding;
            shelf = 0;
        }
        r.x = penX;
        r.y = penY;
        penX += r.width + kPadding;
        shelf = std::max(shelf, r.height);
    }
    const int atlasHeight = penY + shelf + kPadding;
    if (atlasHeight > maxSize)
        return failed("font " + quoted(file) + " at size " + std::to_string(size) +
                      " needs a glyph atlas larger than " + std::to_string(maxSize));
    RenderedFont out;
    out.width = atlasWidth;
    out.height = atlasHeight;
    out.texels.assign(static_cast<size_t>(atlasWidth) * atlasHeight, 0);
    for (int row = 0; row < kWhiteBlock; ++row)
        std::fill_n(&out.texels[static_cast<size_t>(row) * atlasWidth], kWhiteBlock, 255);
    for (const Rendered& r : rendered) {
        for (int row = 0; row < r.height; ++row)
            std::copy_n(&r.alpha[static_cast<size_t>(row) * r.width], r.width,
                        &out.texels[static_cast<size_t>(r.y + row) * atlasWidth + r.x]);
        Glyph& g = built->glyphs[r.code];
        g.u0 = static_cast<float>(r.x) / atlasWidth;
        g.v0 = static_cast<float>(r.y) / atlasHeight;
        g.u1 = static_cast<float>(r.x + r.width) / atlasWidth;
        g.v1 = static_cast<float>(r.y + r.height) / atlasHeight;
    }
    out.atlas = std::move(built);
    return out;
}

}  // namespace

ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;
ofTrueTypeFont::ofTrueTypeFont(const ofTrueTypeFont&) = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(const ofTrueTypeFont&) = default;

bool ofTrueTypeFont::load(const std::string& filename, int size, bool antialiased,
                          bool fullCharacterSet, bool /*makeContours*/, float /*simplifyAmt*/,
                          int dpi) {
    ofLoadFonts({{this, filename, size, antialiased, fullCharacterSet, dpi}});
    return isLoaded();
}

namespace {

// Atlases stay within 8192 texels a side (64 MB), whatever the driver allows.
int largestAtlasSide() {
    GLint maxSize = 4096;
    if (glfwGetCurrentContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return std::min(static_cast<int>(maxSize), 8192);
}

// What a rendering was made from: file (as resolved), size, options and the
// atlas limit it was packed for.
using PreparedKey = std::tuple<std::string, int, bool, bool, int, int>;

PreparedKey keyOf(const std::string& file, const ofFontLoad& l, int maxSize) {
    return {file, l.size, l.antialiased, l.fullCharacterSet, l.dpi, maxSize};
}

// Renderings started by ofPrepareFonts and not yet taken (main thread only).
std::map<PreparedKey, std::future<RenderedFont>>& preparedFonts() {
    static std::map<PreparedKey, std::future<RenderedFont>> prepared;
    return prepared;
}

}  // namespace

void ofPrepareFonts(const std::vector<ofFontLoad>& loads) {
    const int maxSize = largestAtlasSide();
    for (const ofFontLoad& l : loads) {
        if (l.size <= 0) continue;
        const std::string file = ofToDataPath(l.filename);
        PreparedKey key = keyOf(file, l, maxSize);
        if (preparedFonts().count(key)) continue;
        auto render = [file, l, maxSize] {
            return renderFont(file, l.size, l.antialiased, l.fullCharacterSet, l.dpi, maxSize);
        };
        preparedFonts().emplace(std::move(key), ofStartInBackground(render));
    }
}

void ofLoadFonts(const std::vector<ofFontLoad>& loads) {
    for (const ofFontLoad& l : loads) {
        ofTrueTypeFont& font = *l.font;
        font.atlas.reset();
        font.stringMesh.clear();
        font.fontSize = 0;
        font.lineHeight = 0;
        font.letterSpacing = 1;
    }
    const bool haveContext = glfwGetCurrentContext() != nullptr;
    const int maxSize = largestAtlasSide();
    // Renderings this load does not take are dropped with it.
    std::map<PreparedKey, std::future<RenderedFont>> prepared;
    prepared.swap(preparedFonts());

    std::vector<RenderedFont> results(loads.size());
    std::vector<std::string> files(loads.size());
    std::vector<size_t> rendering;
    std::vector<std::function<RenderedFont()>> tasks;
    for (size_t i = 0; i < loads.size(); ++i) {
        const ofFontLoad& l = loads[i];
        const std::string file = files[i] = ofToDataPath(l.filename);
        if (l.size <= 0) {
            results[i] = failed("could not load font " + quoted(file) + ": size " + std::to_string(l.size));
        } else if (!haveContext) {
            results[i] = failed("could not load font " + quoted(file) + ": no GL context is current");
        } else if (auto found = prepared.find(keyOf(file, l, maxSize)); found != prepared.end()) {
            rendering.push_back(i);
            std::shared_ptr<std::future<RenderedFont>> ready =
                std::make_shared<std::future<RenderedFont>>(std::move(found->second));
            prepared.erase(found);
            tasks.push_back([ready] { return ready->get(); });
        } else {
            rendering.push_back(i);
            tasks.push_back([file, l, maxSize] {
                return renderFont(file, l.size, l.antialiased, l.fullCharacterSet, l.dpi, maxSize);
            });
        }
    }
    std::vector<RenderedFont> rendered = ofRunSideBySide(tasks);
    for (size_t k = 0; k < rendering.size(); ++k) results[rendering[k]] = std::move(rendered[k]);

    // In the caller's context, in order, so log lines come as loading one by one gives them.
    for (size_t i = 0; i < loads.size(); ++i) {
        RenderedFont& r = results[i];
        if (!r.atlas) {
            ofLogError("ofTrueTypeFont") << r.error;
            continue;
        }
        if (!r.atlas->texture.allocate(r.width, r.height, GL_ALPHA, GL_ALPHA, r.texels.data(), false)) {
            ofLogError("ofTrueTypeFont") << "could not make the glyph atlas of font " << quoted(files[i]);
            continue;
        }
        r.atlas->texture.setWhiteTexel((kWhiteBlock / 2.f) / r.width, (kWhiteBlock / 2.f) / r.height);
        ofTrueTypeFont& font = *loads[i].font;
        font.atlas = std::move(r.atlas);
        font.fontSize = loads[i].size;
        font.lineHeight = font.atlas->lineHeight;
        // Room for typical strings, so later meshes reuse their storage.
        font.stringMesh.getVertices().reserve(4 * 128);
        font.stringMesh.getTexCoords().reserve(4 * 128);
        font.stringMesh.getIndices().reserve(6 * 128);
    }
}

bool ofTrueTypeFont::isLoaded() const { return atlas != nullptr; }

float ofTrueTypeFont::stringWidth(const std::string& s) const {
    if (!atlas) return 0;
    float widest = 0, lineRight = 0;
    layout(
        *atlas, s, 0, 0, lineHeight, letterSpacing,
        [&](const Glyph& g, float penX, float) { lineRight = std::max(lineRight, penX + g.left + g.width); },
        [&](float penX) {
            widest = std::max(widest, std::max(lineRight, penX));
            lineRight = 0;
        });
    return widest;
}

float ofTrueTypeFont::stringHeight(const std::string& s) const {
    if (!atlas) return 0;
    float top = 0, bottom = 0;
    bool any = false;
    layout(
        *atlas, s, 0, 0, lineHeight, letterSpacing,
        [&](const Glyph& g, float, float baseline) {
            const float t = baseline + g.top, b = t + g.height;
            top = any ? std::min(top, t) : t;
            bottom = any ? std::max(bottom, b) : b;
            any = true;
        },
        [](float) {});
    return any ? bottom - top : 0;
}

const ofMesh& ofTrueTypeFont::getStringMesh(const std::string& s, float x, float y, bool vFlip) const {
    stringMesh.clear();
    if (!atlas) return stringMesh;
    auto& vertices = stringMesh.getVertices();
    auto& texCoords = stringMesh.getTexCoords();
    auto& indices = stringMesh.getIndices();
    // With y upwards the glyphs are mirrored about the baseline and lines go up.
    const float ySign = vFlip ? 1.f : -1.f;
    layout(
        *atlas, s, x, 0, lineHeight, letterSpacing,
        [&](const Glyph& g, float penX, float lineOffset) {
            const unsigned base = static_cast<unsigned>(vertices.size());
            const float x0 = penX + g.left, x1 = x0 + g.width;
            const float y0 = y + ySign * (lineOffset + g.top);
            const float y1 = y + ySign * (lineOffset + g.top + g.height);
            vertices.emplace_back(x0, y0, 0.f);
            vertices.emplace_back(x1, y0, 0.f);
            vertices.emplace_back(x1, y1, 0.f);
            vertices.emplace_back(x0, y1, 0.f);
            texCoords.emplace_back(g.u0, g.v0);
            texCoords.emplace_back(g.u1, g.v0);
            texCoords.emplace_back(g.u1, g.v1);
            texCoords.emplace_back(g.u0, g.v1);
            const unsigned quad[6] = {0, 1, 2, 0, 2, 3};
            for (unsigned k : quad) indices.push_back(base + k);
        },
        [](float) {});
    return stringMesh;
}

void ofTrueTypeFont::drawString(const std::string& s, float x, float y) const {
    if (!atlas || !ofGLRenderer::current()) return;
    const ofMesh& mesh = getStringMesh(s, x, y, true);
    atlas->texture.bind();
    mesh.draw();
    atlas->texture.unbind();
}

const ofTexture& ofTrueTypeFont::getFontTexture() const {
    static const ofTexture none;
    return atlas ? atlas->texture : none;
}
