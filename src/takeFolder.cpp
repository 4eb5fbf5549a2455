// The recorder resolves a relative folder against the working folder (for
// [file mkdir]) and against the patch's folder (for writesf~): two places,
// neither the Desktop. So it only ever gets an absolute folder.
#include "takeFolder.h"

std::string absoluteTakeFolder(const std::string& folder, const std::string& home, std::string& why) {
    why.clear();
    if (folder.empty()) return folder;  // no home at all: the patch says so
    if (folder.front() == '/') return folder;
    if (home.empty() || home.front() != '/') {
        why = "the desktop folder \"" + folder + "\" is relative, and the home folder \"" + home +
              "\" is not absolute";
        return "";
    }
    std::string relative = folder;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    if (relative == ".") relative.clear();
    return relative.empty() ? home : (home.back() == '/' ? home : home + "/") + relative;
}
