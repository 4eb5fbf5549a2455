// What the fragment grid and the fragment cloud reserve at construction, so
// that the texts and meshes they rebuild every frame never grow.
#pragma once

#include <string>
#include <vector>

#include "ofMesh.h"
#include "ofTrueTypeFont.h"

// Room for a text as long as the longest phrase at each place of the columns
// the score uses, for the two working meshes and for the class's own font's
// string mesh.
void reserveFragmentStorage(std::vector<std::vector<std::string>>& fragText, int colCapacity,
                            const std::vector<std::string>& phrases, ofMesh& fragMesh, ofMesh& sourceMesh,
                            const ofTrueTypeFont& font);
