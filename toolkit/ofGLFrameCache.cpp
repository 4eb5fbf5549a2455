// The frame cache (see ofGLFrameCache.h): two lists of draws and vertices,
// this frame's and the last one's, compared at the frame's end.
#include "ofGLFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofBenchProbe.h"
#include "ofLog.h"

namespace {
// A control screen's frame takes a few thousand vertices and some hundred
// draws; a larger frame is drawn directly and compared with none.
constexpr size_t kVertexCapacity = 1u << 16;
// Draws and clears share these slots, one each. The arrays never grow, so recordDraw and
// recordClear test for room before they write.
constexpr size_t kCommandCapacity = 2048;
}  // namespace

// Both ways pixel y = 0 is the top of the picture. With topDown it lands in framebuffer row 0,
// otherwise in row height - 1, because GL counts a window's rows from the bottom.
void ofGLSetPixelProjection(int width, int height, bool topDown) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Asked once, at the first call, so GLEW must be initialised by then.
    static const bool clipControl = GLEW_VERSION_4_5 || GLEW_ARB_clip_control;
    if (clipControl) {
        // The projection sends y = 0 to clip y = +1. An upper-left origin turns that into row 0,
        // so the same glOrtho serves both directions.
        glClipControl(topDown ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glOrtho(0, width, height, 0, -1, 1);
    } else if (topDown) {
        // Close, but edges on pixel boundaries may fall to other pixels.
        glOrtho(0, width, 0, height, -1, 1);
    } else {
        glOrtho(0, width, height, 0, -1, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The vertices are read from client memory during the call. Texturing, the texture binding and the
// client arrays stay as set here, so code that follows sets what it needs itself.
void ofGLDrawVertices(const ofGLVertex* vertices, size_t count, GLenum mode, unsigned texture,
                      float lineWidth) {
    if (texture == 0) {
        glDisable(GL_TEXTURE_2D);
    } else {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(ofGLVertex), &vertices->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(ofGLVertex), &vertices->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ofGLVertex), &vertices->r);
    if (mode == GL_LINES) glLineWidth(lineWidth);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    ofBenchProbe::countDraw(count);
}

// Equality covers the state and the vertex range, not the vertices in it: two equal commands may
// still draw different shapes, which changedArea looks for separately.
struct ofGLFrameCache::Command {
    bool isClear = false;
    GLenum mode = GL_TRIANGLES;
    unsigned texture = 0;
    float lineWidth = 1;
    int clear[4] = {0, 0, 0, 0};
    size_t first = 0, count = 0;
    bool operator==(const Command& o) const {
        return isClear == o.isClear && mode == o.mode && texture == o.texture &&
               lineWidth == o.lineWidth && std::memcmp(clear, o.clear, sizeof clear) == 0 &&
               first == o.first && count == o.count;
    }
};

struct ofGLFrameCache::Frame {
    // Default-initialised: untouched pages take no memory.
    std::unique_ptr<ofGLVertex[]> vertices{new ofGLVertex[kVertexCapacity]};
    std::unique_ptr<Command[]> commands{new Command[kCommandCapacity]};
    size_t numVertices = 0, numCommands = 0;
    // Only the counts go back to zero. Old commands and vertices stay in place until they are
    // overwritten, so nothing may read past the counts.
    void reset() { numVertices = numCommands = 0; }
};

ofGLFrameCache::ofGLFrameCache(int samples) : current(new Frame), last(new Frame), samples(std::max(0, samples)) {}

ofGLFrameCache::~ofGLFrameCache() {
    if (cacheFramebuffer) glDeleteFramebuffers(1, &cacheFramebuffer);
    if (cacheRenderbuffer) glDeleteRenderbuffers(1, &cacheRenderbuffer);
    if (resolveFramebuffer) glDeleteFramebuffers(1, &resolveFramebuffer);
    if (pictureTexture) glDeleteTextures(1, &pictureTexture);
}

// Copies the vertices, so the caller may reuse its batch at once. After one refusal every later
// record in the frame is refused too: a list with a gap in it could otherwise match another frame
// that looks different.
bool ofGLFrameCache::recordDraw(const ofGLVertex* vertices, size_t count, GLenum mode,
                                unsigned texture, float lineWidth) {
    Frame& f = *current;
    // With 65000 vertices held, a draw of 600 would make 65600, over the 65536 that fit, and is
    // refused whole.
    if (!listComplete || f.numCommands == kCommandCapacity || f.numVertices + count > kVertexCapacity) {
        listComplete = false;
        return false;
    }
    Command& c = f.commands[f.numCommands++];
    // The slot may still hold a command of an earlier frame. Left-over fields, such as a clear
    // colour, would make equal draws compare as different.
    c = Command{};
    c.mode = mode;
    c.texture = texture;
    // Width matters only to lines. Storing 1 for the rest keeps an unrelated width change from
    // forcing a redraw.
    c.lineWidth = mode == GL_LINES ? lineWidth : 1;
    c.first = f.numVertices;
    c.count = count;
    std::memcpy(&f.vertices[f.numVertices], vertices, count * sizeof(ofGLVertex));
    f.numVertices += count;
    return true;
}

bool ofGLFrameCache::recordClear(const int rgba[4]) {
    Frame& f = *current;
    if (!listComplete || f.numCommands == kCommandCapacity) {
        listComplete = false;
        return false;
    }
    Command& c = f.commands[f.numCommands++];
    c = Command{};
    c.isClear = true;
    std::memcpy(c.clear, rgba, sizeof c.clear);
    return true;
}

// Scans both lists, so the cost grows with the number of recorded commands. Clears are skipped
// because they sample nothing.
bool ofGLFrameCache::uses(unsigned texture) const {
    for (const Frame* f : {current.get(), last.get()})
        for (size_t i = 0; i < f->numCommands; ++i)
            if (!f->commands[i].isClear && f->commands[i].texture == texture) return true;
    return false;
}

void ofGLFrameCache::forget(unsigned texture) {
    // A new texture may get the same name with other texels.
    if (uses(texture)) lastComparable = false;
}

namespace {
// Storage for the single-sample picture that the window shows, sampled texel
// for texel.
void allocatePicture(GLuint& texture, int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, which this texture has none of; without this it
    // would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In a window's order (see ofFbo::allocate): the copy to the window is then a plain copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}
}  // namespace

// Makes the buffers at first use and gives them new storage when the size changes, keeping the GL
// names. The caller's framebuffer binding is put back on success and on failure.
bool ofGLFrameCache::ensureBuffers(int width, int height) {
    if (cacheFramebuffer && cacheWidth == width && cacheHeight == height) return true;
    if (width <= 0 || height <= 0) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!cacheFramebuffer) glGenFramebuffers(1, &cacheFramebuffer);
    allocatePicture(pictureTexture, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer);
    if (samples > 0) {
        if (!cacheRenderbuffer) glGenRenderbuffers(1, &cacheRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, cacheRenderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, cacheRenderbuffer);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureTexture, 0);
    }
    // The check concerns the framebuffer bound now, so it has to come before the resolve
    // framebuffer is bound below.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0) {
        if (!resolveFramebuffer) glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureTexture, 0);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        ofLogError("ofGLFrameCache") << "the " << width << "x" << height << " frame cache is not complete";
        return false;
    }
    cacheWidth = width;
    cacheHeight = height;
    // New storage does not hold the last frame's pixels, so the next frame must be drawn whole
    // even if its list is the same.
    lastComparable = false;
    return true;
}

void ofGLFrameCache::resolve(int x0, int y0, int x1, int y1) {
    // Without samples the cache draws straight into the picture texture, and there is nothing to
    // resolve.
    if (samples == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    // Source and target rectangles are equal because a multisample resolve may not scale.
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer);
}

void ofGLFrameCache::replay(const Frame& frame, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer);
    ofGLSetPixelProjection(width, height, true);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (size_t i = 0; i < frame.numCommands; ++i) {
        const Command& c = frame.commands[i];
        if (c.isClear) {
            glClearColor(c.clear[0] / 255.f, c.clear[1] / 255.f, c.clear[2] / 255.f, c.clear[3] / 255.f);
            glClear(GL_COLOR_BUFFER_BIT);
        } else {
            ofGLDrawVertices(&frame.vertices[c.first], c.count, c.mode, c.texture, c.lineWidth);
        }
    }
    // A partial redraw counts like a full one; a frame in which nothing changed does not count.
    ++redraws;
}

// The replay puts everything recorded so far into the cache first, so what the caller then draws
// directly lands on top in the right order. A second call in the same frame does nothing.
void ofGLFrameCache::materialize(int width, int height) {
    if (!isDeferring) return;
    isDeferring = false;
    if (!ensureBuffers(width, height)) return;
    replay(*current, width, height);
}

namespace {
// Grows the box to whole pixels around the vertices. With margin 1, x from 10.2 to 20.6 gives
// floor(9.2) = 9 and ceil(21.6) = 22, the end being exclusive.
void includePrimitive(int& x0, int& y0, int& x1, int& y1, const ofGLVertex* v, size_t n, float margin) {
    for (size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, static_cast<int>(std::floor(v[i].x - margin)));
        y0 = std::min(y0, static_cast<int>(std::floor(v[i].y - margin)));
        x1 = std::max(x1, static_cast<int>(std::ceil(v[i].x + margin)));
        y1 = std::max(y1, static_cast<int>(std::ceil(v[i].y + margin)));
    }
}
}  // namespace

bool ofGLFrameCache::changedArea(Rect& area, int width, int height) const {
    const Frame& a = *current;
    const Frame& b = *last;
    if (!lastComparable || a.numCommands != b.numCommands || a.numVertices != b.numVertices) return false;
    // Once all commands match, their first and count match too, so one index finds the same
    // primitive in both vertex arrays.
    for (size_t i = 0; i < a.numCommands; ++i)
        if (!(a.commands[i] == b.commands[i])) return false;
    // Every primitive that moved or changed colour covers pixels only within
    // its old and its new bounds (wide lines half their width beyond, and a
    // pixel more for the samples): nothing outside those changes.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (size_t i = 0; i < a.numCommands; ++i) {
        const Command& c = a.commands[i];
        if (c.isClear) continue;
        const size_t step = c.mode == GL_LINES ? 2 : c.mode == GL_TRIANGLES ? 3 : 0;
        if (step == 0) {
            // A strip or fan shares vertices between primitives: take it whole.
            if (std::memcmp(&a.vertices[c.first], &b.vertices[c.first], c.count * sizeof(ofGLVertex)) == 0) continue;
            x0 = y0 = 0;
            x1 = width;
            y1 = height;
            break;
        }
        const float margin = (c.mode == GL_LINES ? c.lineWidth * 0.5f : 0.f) + 1.f;
        // Vertices left over at the end that make no whole primitive are passed over, as GL does
        // not draw them either.
        for (size_t p = c.first; p + step <= c.first + c.count; p += step) {
            if (std::memcmp(&a.vertices[p], &b.vertices[p], step * sizeof(ofGLVertex)) == 0) continue;
            includePrimitive(x0, y0, x1, y1, &a.vertices[p], step, margin);
            // The old place counts as well as the new one, or a shape that moved would leave its
            // former picture behind.
            includePrimitive(x0, y0, x1, y1, &b.vertices[p], step, margin);
        }
    }
    // If nothing changed, x0 is still width and x1 still 0, which present takes as empty. A change
    // wholly off-screen also ends empty: in a window 800 wide, x from 805 to 810 gives x0 = 800
    // and x1 = 800.
    area.x0 = std::max(0, x0);
    area.y0 = std::max(0, y0);
    area.x1 = std::min(width, x1);
    area.y1 = std::min(height, y1);
    return true;
}

void ofGLFrameCache::present(int width, int height) {
    if (ensureBuffers(width, height)) {
        // A frame that materialized was drawn already. A frame that differs
        // from the last only in some vertices is drawn again only where they
        // fall: the rest of the cache already holds those pixels.
        Rect area{0, 0, width, height};
        // changedArea writes the area only when it returns true; otherwise it stays the whole
        // picture, which the redraw and the resolve then cover.
        const bool partial = isDeferring && listComplete && changedArea(area, width, height);
        const bool redraw = !partial || (area.x0 < area.x1 && area.y0 < area.y1);
        if (isDeferring && redraw) {
            if (partial) {
                // The scissor limits glClear as well as draws, so the full list can be replayed
                // and pixels outside the area survive. The cache's rows run top-down, so y needs
                // no flipping here.
                glEnable(GL_SCISSOR_TEST);
                glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
            }
            replay(*current, width, height);
            if (partial) glDisable(GL_SCISSOR_TEST);
        }
        // Also runs for a materialized frame, whose pixels are in the cache but perhaps not yet in
        // the picture texture.
        if (redraw) resolve(area.x0, area.y0, area.x1, area.y1);
        lastComparable = listComplete;
        show(width, height);
    }
    // The frame just ended becomes the one to compare with, and the older one's storage is reused,
    // so no frame allocates lists.
    std::swap(current, last);
    current->reset();
    isDeferring = true;
    listComplete = true;
}

// The picture drawn into the window as one unblended quad, sampled texel for
// texel and turned the right way up: the pixels a flipped blit gives. A
// software driver builds its blits' programs anew in every process, while a
// quad's program comes from its shader cache, which saves a long first frame.
void ofGLFrameCache::show(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ofGLSetPixelProjection(width, height, false);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    GLint environment = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    // GL_REPLACE takes the texel alone, leaving out the vertex colour. The caller's mode is put
    // back after the quad.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Texture row 0 is the picture's top, so v = 0 goes with y = 0. At width 800 the centre of
    // pixel 10 samples u = 10.5 / 800, the centre of texel 10.
    const ofGLVertex quad[6] = {
        {0, 0, 0, 0, 255, 255, 255, 255}, {w, 0, 1, 0, 255, 255, 255, 255}, {w, h, 1, 1, 255, 255, 255, 255},
        {0, 0, 0, 0, 255, 255, 255, 255}, {w, h, 1, 1, 255, 255, 255, 255}, {0, h, 0, 1, 255, 255, 255, 255},
    };
    ofGLDrawVertices(quad, 6, GL_TRIANGLES, pictureTexture, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environment);
    if (blending) glEnable(GL_BLEND);
    if (glGetError() != GL_NO_ERROR && !warnedCopy) {
        warnedCopy = true;
        ofLogError("ofGLFrameCache") << "the window refused the frame cache's copy";
    }
    // Later direct draws go to the cache again, so its binding and top-down projection must
    // replace the window's.
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer);
    ofGLSetPixelProjection(width, height, true);
}

// Does not replay the list: draws that are still only recorded are missing from the result until
// materialize has run. Returns 0 when the buffers cannot be made, which is also GL's name for the
// window's framebuffer.
unsigned ofGLFrameCache::resolved(int width, int height) {
    if (!ensureBuffers(width, height)) return 0;
    resolve(0, 0, width, height);
    return samples > 0 ? resolveFramebuffer : cacheFramebuffer;
}
