// Opening the program's documents with the desktop's document opener.
#pragma once

#include <string>

// Starts "xdg-open path" without a shell (a relative path made absolute
// against the working folder first), so no character of the path is
// interpreted, and returns at once: the opener may keep the viewer in the
// foreground (its generic mode), and the windows must go on meanwhile. A
// thread of its own reaps the child when it ends, so none is left as a
// zombie. The child gets no descriptor of ours but 0 to 2. Returns 0 when
// the opener was started, -1 when it could not be (logged). Main thread.
int runDesktopOpener(const std::string& path);

// What the INFO and score buttons call; tests put their own function here so
// that no desktop is launched.
extern int (*documentOpener)(const std::string& path);
