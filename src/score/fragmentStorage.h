// What the fragment grid and the fragment cloud reserve at construction, so
// that the texts and meshes they rebuild every frame never grow.
#pragma once

#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTrueTypeFont.h"

// Room for a text of each place, as long as the longest phrase, and for the
// two working meshes and the class's own font's string mesh.
void reserveFragmentStorage(std::vector<std::vector<std::string>>& fragText, int colCapacity,
                            const std::vector<std::string>& phrases, ofMesh& fragMesh, ofMesh& sourceMesh,
                            const ofTrueTypeFont& font);
