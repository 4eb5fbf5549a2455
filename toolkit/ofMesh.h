// Triangle meshes: vertices, texture coordinates and faces (indices).
// draw() adds filled triangles to the current window's batch.
#pragma once

#include <vector>

#include "ofVec.h"

class ofMesh {
public:
    void addVertex(const ofVec3f& v) { vertices.push_back(v); }
    void addTexCoord(const ofVec2f& t) { texCoords.push_back(t); }
    void addIndex(unsigned i) { indices.push_back(i); }

    size_t getNumVertices() const { return vertices.size(); }
    size_t getNumTexCoords() const { return texCoords.size(); }
    size_t getNumIndices() const { return indices.size(); }
    ofVec3f getVertex(size_t i) const { return vertices[i]; }
    void setVertex(size_t i, const ofVec3f& v) { vertices[i] = v; }

    std::vector<ofVec3f>& getVertices() { return vertices; }
    const std::vector<ofVec3f>& getVertices() const { return vertices; }
    std::vector<ofVec2f>& getTexCoords() { return texCoords; }
    const std::vector<ofVec2f>& getTexCoords() const { return texCoords; }
    std::vector<unsigned>& getIndices() { return indices; }
    const std::vector<unsigned>& getIndices() const { return indices; }

    // Empties the mesh and keeps its capacity.
    void clear() {
        vertices.clear();
        texCoords.clear();
        indices.clear();
    }

    // Filled triangles from the indices (consecutive vertices when there are
    // none), in the current colour, sampling the bound texture or, when none
    // is bound, a white texel.
    void draw() const;

private:
    // Copy-assignment into vectors with enough capacity reuses their storage.
    std::vector<ofVec3f> vertices;
    std::vector<ofVec2f> texCoords;
    std::vector<unsigned> indices;
};

// Same behaviour: vertices go through the renderer's batch either way.
class ofVboMesh : public ofMesh {
public:
    ofVboMesh() = default;
    ofVboMesh(const ofMesh& mesh) : ofMesh(mesh) {}
    ofVboMesh& operator=(const ofMesh& mesh) {
        ofMesh::operator=(mesh);
        return *this;
    }
};
