#include "fragmentStorage.h"

#include <algorithm>

#include "fontStorage.h"

namespace {

// Characters the working meshes hold without growing: a whole long phrase.
constexpr size_t meshReserveChars = 512;
// The score keeps grids and the cloud to at most 12 columns: only those texts
// get room for a whole phrase now. Room for all 2000 would take some 5 MB
// per grid; a column past 12 grows its text once, on first use.
constexpr int reservedColumns = 12;

void reserveMesh(ofMesh& mesh, size_t chars) {
    mesh.getVertices().reserve(4 * chars);
    mesh.getTexCoords().reserve(4 * chars);
    mesh.getIndices().reserve(6 * chars);
}

size_t longestPhrase(const std::vector<std::string>& phrases) {
    size_t longest = 0;
    for (const std::string& p : phrases) longest = std::max(longest, p.size());
    return longest;
}

}  // namespace

void reserveFragmentStorage(std::vector<std::vector<std::string>>& fragText, int colCapacity,
                            const std::vector<std::string>& phrases, ofMesh& fragMesh, ofMesh& sourceMesh,
                            const ofTrueTypeFont& font) {
    const size_t chars = std::max<size_t>(64, longestPhrase(phrases) + 1);
    for (auto& row : fragText) {
        row.resize(colCapacity);
        for (int j = 0; j < std::min(colCapacity, reservedColumns); ++j) row[j].reserve(chars);
    }
    reserveMesh(fragMesh, meshReserveChars);
    reserveMesh(sourceMesh, meshReserveChars);
    reserveStringMesh(font, meshReserveChars);
}
