// Opening the program's documents with the desktop's document opener.
#pragma once

#include <string>

// Runs "xdg-open path" without a shell, so no character of the path is
// interpreted, and waits for it to return. Returns the opener's exit status,
// or -1 when it could not be started (logged). Main thread.
int runDesktopOpener(const std::string& path);

// What the INFO and score buttons call; tests put their own function here so
// that no desktop is launched.
extern int (*documentOpener)(const std::string& path);
