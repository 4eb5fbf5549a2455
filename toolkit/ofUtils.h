// Time, numbers, text and paths shared by every part of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- elapsed time ----
// Whole milliseconds since the toolkit started (ofInitToolkit, or first call).
uint64_t ofGetElapsedTimeMillis();
float ofGetElapsedTimef();
// Test seam: while manual, the clock only moves through ofSetElapsedTimeMillis.
void ofSetTimeModeManual(bool manual);
void ofSetElapsedTimeMillis(uint64_t millis);
uint64_t ofGetElapsedTimeMicros();
// Wall-clock milliseconds (not affected by the manual mode).
uint64_t ofGetSystemTimeMillis();
void ofSleepMillis(int millis);
// Starts the clock and seeds rand(), once per process; window creation calls
// it, so does a static initialiser.
void ofInitToolkit();

// ---- numbers ----
// c + (v - a)(d - c)/(b - a), limited to [min(c,d), max(c,d)] unless clamp is false;
// yields c when |a - b| < FLT_EPSILON.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp = true);
// n * rand() / RAND_MAX
float ofRandom(float max);
// Even draw between the smaller and the larger bound.
float ofRandom(float a, float b);
// Seeds rand() once from the time of day and the process number (ofInitToolkit calls it).
void ofSeedRandom();
void ofSeedRandom(unsigned seed);
float ofDist(float x1, float y1, float x2, float y2);

// ---- text ----
// Six significant digits, no trailing zeros ("80", "0.8", "0.47", "244.48").
std::string ofToString(float value);
std::string ofToString(double value);
std::string ofToString(int value);
std::string ofToString(long value);
std::string ofToString(long long value);
std::string ofToString(unsigned value);
std::string ofToString(unsigned long value);
std::string ofToString(unsigned long long value);
std::string ofToString(const std::string& value);
std::string ofToString(const char* value);
// Fixed notation with this many digits after the point.
std::string ofToString(float value, int precision);
std::string ofToString(double value, int precision);
// Splits at every occurrence of delimiter; empty pieces are kept.
// An empty delimiter gives the whole source as the one piece.
std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter,
                                       bool ignoreEmpty = false, bool trim = false);

// ---- paths ----
// Relative names are resolved against this root ("../Resources/data/" in the program).
void ofSetDataPathRoot(const std::string& root);
std::string ofToDataPath(const std::string& path);
// Makes <folder of the executable>/../Resources the working folder, as an app bundle would start.
// Without that folder it logs an error and makes the executable's own folder the working folder,
// so that "../Resources/..." still names the missing folder and nothing is loaded from the caller's.
void ofSetWorkingFolderToResources();
