// Drawing calls on the current window's renderer (ofGLRenderer::current()).
// With no renderer current they do nothing.
#pragma once

#include <vector>

class ofTexture;

enum ofRectMode { OF_RECTMODE_CORNER, OF_RECTMODE_CENTER };

// Channels outside 0..255 are clamped.
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(int grey);
void ofSetColor(int grey, int alpha);

void ofFill();
void ofNoFill();
void ofSetLineWidth(float width);
void ofSetRectMode(ofRectMode mode);

void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectRounded(float x, float y, float w, float h, float r);
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofDrawLine(float x1, float y1, float x2, float y2);

// Sets the colour the window is cleared to each frame and clears now.
void ofBackground(int r, int g, int b, int a = 255);
void ofBackground(int grey, int a = 255);
// Only sets the colour the window is cleared to each frame.
void ofSetBackgroundColor(int r, int g, int b, int a = 255);
void ofSetBackgroundColor(int grey, int a = 255);
// Clears the current target (the window, or the frame buffer between begin and end).
void ofClear(int r, int g, int b, int a = 0);

void ofEnableAlphaBlending();
// Colour, fill, line width and rectangle mode.
void ofPushStyle();
void ofPopStyle();

// On: the current window's frames are recorded and drawn with `samples`
// samples into a frame buffer that a single-sample window shows; a frame that
// draws exactly what the last one drew is not drawn again.
void ofSetFrameCache(bool on, int samples = 4);

// Draws nothing, in each way the current target is drawn into: shapes, and
// meshes or pictures with each of these textures. A software GL driver
// builds the program of a way of drawing at its first use, which can take
// longer than a frame; this lets that happen at a quiet moment.
void ofPrepareDrawing(const std::vector<const ofTexture*>& textures);

// GL draw calls issued so far in the current frame of the current window.
int ofGetDrawCallCount();

// For tests: reads the current window's back buffer, or the bound frame
// buffer, as RGBA rows top-down with y measured down from the top; flushes the
// batch and resolves multisampling first.
void ofReadPixelsRGBA(int x, int y, int w, int h, std::vector<unsigned char>& out);
