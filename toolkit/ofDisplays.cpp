// The display list from GLFW's monitors.
#include "ofDisplays.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "ofAppGLFWWindow.h"

std::vector<ofDisplayInfo> ofListDisplays(int maxDisplays) {
    std::vector<ofDisplayInfo> displays;
    // The window system must be up before GLFW can be asked for monitors.
    if (maxDisplays <= 0 || !ofInitWindowSystem()) return displays;
    int count = 0;
    // GLFW owns this array, so it is not freed here.
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    count = std::min(count, maxDisplays);
    for (int i = 0; i < count; ++i) {
        ofDisplayInfo display{0, 0};
        // Without a video mode the monitor is still listed, with size 0 by 0, so the order is
        // kept.
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitors[i])) {
            display.width = mode->width;
            display.height = mode->height;
        }
        glfwGetMonitorPos(monitors[i], &display.x, &display.y);
        displays.push_back(display);
    }
    return displays;
}
