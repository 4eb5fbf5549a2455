// The monitors the window system reports, in its order.
#pragma once

#include <vector>

struct ofDisplayInfo {
    int width, height;  // pixels of the current video mode
    int x = 0, y = 0;   // position on the virtual desktop
};

// At most maxDisplays entries; empty when there is no display.
std::vector<ofDisplayInfo> ofListDisplays(int maxDisplays);
