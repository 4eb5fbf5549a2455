// GL textures shared by copies; deleted in their own context only.
#include "ofTexture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "ofLog.h"

struct ofTexture::Handle {
    GLuint id = 0;
    GLFWwindow* context = nullptr;
    bool warnedForeign = false;
    ~Handle() {
        // Another window's context (or none, at exit) must not delete a name
        // that means something else there; the driver frees it with its context.
        if (id == 0 || glfwGetCurrentContext() != context) return;
        if (ofGLRenderer* gl = ofGLRenderer::current()) gl->forgetTexture(id);
        glDeleteTextures(1, &id);
    }
};

bool ofTexture::allocate(int w, int h, int glInternalFormat, int glFormat,
                         const unsigned char* pixels, bool rowsBottomUp) {
    clear();
    if (!glfwGetCurrentContext()) {
        ofLogError("ofTexture") << "cannot make a texture: no GL context is current";
        return false;
    }
    if (w <= 0 || h <= 0) {
        ofLogError("ofTexture") << "cannot allocate a " << w << "x" << h << " texture";
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (w > maxSize || h > maxSize)) {
        ofLogError("ofTexture") << "a " << w << "x" << h << " texture exceeds the limit of "
                                << maxSize;
        return false;
    }
    auto created = std::make_shared<Handle>();
    created->context = glfwGetCurrentContext();
    glGenTextures(1, &created->id);
    glBindTexture(GL_TEXTURE_2D, created->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, glInternalFormat, w, h, 0, static_cast<GLenum>(glFormat),
                 GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    handle = std::move(created);
    width = w;
    height = h;
    bottomUp = rowsBottomUp;
    return true;
}

void ofTexture::clear() {
    handle.reset();
    width = height = 0;
    whiteU = whiteV = -1;
}

// Windows share no context: another window's texture name means nothing here.
bool ofTexture::usableHere() const {
    if (!handle) return false;
    if (glfwGetCurrentContext() == handle->context) return true;
    if (!handle->warnedForeign) {
        handle->warnedForeign = true;
        ofLogError("ofTexture") << "a texture made for another window is not drawn in this one";
    }
    return false;
}

void ofTexture::bind() const {
    ofGLRenderer* gl = ofGLRenderer::current();
    if (!gl || !handle) return;
    if (usableHere()) {
        gl->bindTexture(getRef());
    } else {
        // Meshes drawn until unbind are dropped rather than shown untextured.
        gl->bindTexture(ofGLRenderer::TextureRef{});
    }
}

void ofTexture::unbind() const {
    if (ofGLRenderer* gl = ofGLRenderer::current()) gl->unbindTexture();
}

void ofTexture::draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }

void ofTexture::draw(float x, float y, float w, float h) const {
    ofGLRenderer* gl = ofGLRenderer::current();
    if (!gl || !usableHere()) return;
    // The top edge of the picture is v = 1 when its rows are stored bottom-up.
    const float top = bottomUp ? 1.f : 0.f;
    gl->drawTexturedQuad(getRef(), x, y, w, h, 0.f, top, 1.f, 1.f - top);
}

unsigned ofTexture::getTextureId() const { return handle ? handle->id : 0; }

void ofTexture::setWhiteTexel(float u, float v) {
    whiteU = u;
    whiteV = v;
}

ofGLRenderer::TextureRef ofTexture::getRef() const {
    ofGLRenderer::TextureRef ref;
    ref.id = getTextureId();
    ref.whiteU = whiteU;
    ref.whiteV = whiteV;
    ref.width = width;
    ref.height = height;
    return ref;
}
