// Meshes draw through the current window's batch.
#include "ofMesh.h"

#include "ofGLRenderer.h"

void ofMesh::draw() const {
    ofGLRenderer* gl = ofGLRenderer::current();
    if (!gl || vertices.empty()) return;
    // Empty coordinates or indices go as null with count 0; without indices, each three
    // consecutive vertices form a triangle.
    gl->drawTriangles(vertices.data(), vertices.size(), texCoords.empty() ? nullptr : texCoords.data(),
                      texCoords.size(), indices.empty() ? nullptr : indices.data(), indices.size());
}
