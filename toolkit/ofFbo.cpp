// Frame buffer objects: a colour texture attachment, or a multisampled
// renderbuffer resolved into that texture at end().
#include "ofFbo.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "ofLog.h"

ofFbo::~ofFbo() { release(); }

void ofFbo::release() {
    // Names belong to the context current at allocate; elsewhere they mean nothing.
    if (framebuffer && glfwGetCurrentContext() == context) {
        glDeleteFramebuffers(1, &framebuffer);
        if (resolveFramebuffer) glDeleteFramebuffers(1, &resolveFramebuffer);
        if (colorRenderbuffer) glDeleteRenderbuffers(1, &colorRenderbuffer);
    }
    framebuffer = resolveFramebuffer = colorRenderbuffer = 0;
    texture.clear();
    width = height = samples = 0;
}

void ofFbo::allocate(int w, int h, int internalFormat, int numSamples) {
    release();
    if (!glfwGetCurrentContext()) {
        ofLogError("ofFbo") << "allocate needs a current GL context";
        return;
    }
    // No pixels go up; BGRA lets the driver keep the buffer in a window's
    // order, which a software driver draws into by faster paths. Drawing,
    // reading and sampling give the same values either way.
    if (!texture.allocate(w, h, internalFormat, GL_BGRA, nullptr, true)) {
        ofLogError("ofFbo") << "could not allocate a " << w << "x" << h << " frame buffer";
        return;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = numSamples > 0 ? std::min(numSamples, static_cast<int>(maxSamples)) : 0;
    context = glfwGetCurrentContext();
    width = w;
    height = h;

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    bool complete = true;
    if (samples > 0) {
        glGenRenderbuffers(1, &colorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
        // Renderbuffers want a sized format.
        const GLenum storage = internalFormat == GL_RGBA ? GL_RGBA8 : static_cast<GLenum>(internalFormat);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, storage, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colorRenderbuffer);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture.getTextureId(), 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A fresh buffer starts transparent black, whatever the driver left in it.
    if (complete) {
        GLuint toClear[2] = {framebuffer, resolveFramebuffer};
        for (GLuint fb : toClear) {
            if (!fb) continue;
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        ofLogError("ofFbo") << "frame buffer " << w << "x" << h << " with " << samples
                            << " samples is not complete";
        release();
    }
}

void ofFbo::begin() {
    ofGLRenderer* gl = ofGLRenderer::current();
    if (!gl || !framebuffer) return;
    // A begin left without its end in an earlier frame was undone by that
    // frame's start; only a buffer still being drawn into refuses a second begin.
    if (inside && gl->currentTarget() == framebuffer) return;
    if (glfwGetCurrentContext() != context) {
        if (!warnedForeign) ofLogError("ofFbo") << "a frame buffer made for another window is not drawn into in this one";
        warnedForeign = true;
        return;
    }
    gl->beginTarget(framebuffer, width, height, resolveFramebuffer);
    inside = true;
}

void ofFbo::end() {
    ofGLRenderer* gl = ofGLRenderer::current();
    if (!gl || !inside || gl->currentTarget() != framebuffer) {
        inside = false;
        return;
    }
    gl->flush();
    if (resolveFramebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl->endTarget();
    inside = false;
}

void ofFbo::draw(float x, float y) const { texture.draw(x, y); }

void ofFbo::draw(float x, float y, float w, float h) const { texture.draw(x, y, w, h); }
