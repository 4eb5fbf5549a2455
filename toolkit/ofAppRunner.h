// Creating windows, running the application and the main loop, and the
// services of the current window. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofWindowSettings.h"

// Opens a window and makes it the current one. The first window also makes
// <executable folder>/../Resources the working folder.
std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLFWWindowSettings& settings);

// Binds the app's callbacks to the window's events at OF_EVENT_ORDER_APP,
// makes the window current and runs the app's setup before returning. The
// main loop keeps a reference to the app until it ends.
void ofRunApp(std::shared_ptr<ofAppBaseWindow> window, std::shared_ptr<ofBaseApp> app);

// Runs frames until no window is left or the loop is asked to end (escape in
// a window, ofExitMainLoop, SIGTERM, SIGINT or SIGHUP, which the loop catches
// from its start); then fires the exit event of every open window, unbinds
// the app and lets go of the windows and the app. Returns 0, or 128 plus the
// signal that ended it.
int ofRunMainLoop();
// The signal that ended (or is ending) the main loop; 0 for none.
int ofEndSignal();

// One pass of the main loop: poll input, then for each open window make it
// current, update event, clear to the background, draw event, swap; then
// wait for the frame limiter. False once the loop should end.
bool ofRunOneFrame();
// Tests turn the limiter off to run frames as fast as they can.
void ofSetFrameLimiterEnabled(bool enabled);
// Ends the main loop after the current frame.
void ofExitMainLoop();
// Escape in any window ends the main loop, after that window's own key
// listeners have run (on by default).
void ofSetEscapeQuitsApp(bool quits);

std::shared_ptr<ofAppBaseWindow> ofGetCurrentWindow();
// Whether a window of the loop's has been asked to close (its close button)
// and is still open; allocates nothing.
bool ofAnyWindowShouldClose();
// The windows the loop serves, in creation order.
std::vector<std::shared_ptr<ofAppBaseWindow>> ofGetWindows();

// ---- the current window ----
int ofGetWidth();
int ofGetHeight();
int ofGetWindowWidth();
int ofGetWindowHeight();
int ofGetWindowPositionX();
int ofGetWindowPositionY();
int ofGetScreenWidth();
int ofGetScreenHeight();
float ofGetMouseX();
float ofGetMouseY();
void ofSetWindowTitle(const std::string& title);
void ofSetWindowPosition(int x, int y);
void ofSetWindowShape(int w, int h);
void ofShowCursor();
void ofHideCursor();
// The window system's pointing-hand and arrow cursors.
void ofSetCursorHand();
void ofSetCursorArrow();
void ofSetVerticalSync(bool enabled);

// ---- frames ----
// The loop's target; 60 until set. The limiter sleeps, since a swap need
// not wait for the display.
void ofSetFrameRate(int targetRate);
float ofGetTargetFrameRate();
// Frames per second measured over the last frames.
float ofGetFrameRate();
// Frames the current window has drawn.
uint64_t ofGetFrameNum();
// Seconds the last pass of the loop took.
double ofGetLastFrameTime();
