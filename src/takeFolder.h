// The folder a take is written to, as the patch must be given it.
#pragma once

#include <string>

// The Desktop folder made absolute: a relative one is relative to the home
// folder, as the XDG user-dirs rule has it. Empty, with `why` set, when no
// absolute folder can be had (a relative or missing home). An absolute
// folder never starts with '-', which the recorder would read as a flag.
std::string absoluteTakeFolder(const std::string& folder, const std::string& home, std::string& why);
