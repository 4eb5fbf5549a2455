// Where the two windows go: the control window at the top left, the score
// window on the last display (full screen) or beside the control window.
#pragma once

#include <vector>

#include "ofDisplays.h"
#include "ofWindowSettings.h"

ofGLFWWindowSettings controlWindowSettings();
ofGLFWWindowSettings scoreWindowSettings(const std::vector<ofDisplayInfo>& displays);
