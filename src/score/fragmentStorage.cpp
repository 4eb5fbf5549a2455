#include "fragmentStorage.h"

#include <algorithm>

#include "fontStorage.h"

namespace {

// Characters the working meshes hold without growing: a whole long phrase.
constexpr size_t meshReserveChars = 512;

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
        for (std::string& s : row) s.reserve(chars);
    }
    reserveMesh(fragMesh, meshReserveChars);
    reserveMesh(sourceMesh, meshReserveChars);
    reserveStringMesh(font, meshReserveChars);
}
