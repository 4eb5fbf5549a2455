/*
 * Collects the text of one log statement in an object and emits it from the destructor, when the
 * statement ends. Threshold and sink are shared by all threads as atomics and read only at that
 * moment. A sink replaces standard error and is called without the write lock.
 */
#include "ofLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<ofLogLevel> currentLevel{OF_LOG_NOTICE};
std::atomic<ofLogSink> currentSink{nullptr};
std::mutex writeMutex;  // keeps lines from two threads whole

const char* levelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return "error";
        case OF_LOG_FATAL_ERROR: return "fatal";
        default: return "";
    }
}
}  // namespace

void ofSetLogLevel(ofLogLevel level) { currentLevel = level; }
ofLogLevel ofGetLogLevel() { return currentLevel; }
void ofSetLogSink(ofLogSink sink) { currentSink = sink; }

ofLog::ofLog(ofLogLevel level, const std::string& module) : level(level), module(module) {}

ofLog::~ofLog() {
    // Silent ranks highest, so it would pass the comparison and is refused separately.
    if (level < currentLevel || level == OF_LOG_SILENT) return;
    const std::string message = text.str();
    // Loaded once, so the pointer tested is the one called.
    if (ofLogSink sink = currentSink) {
        sink(level, module, message);
        return;
    }
    std::lock_guard<std::mutex> hold(writeMutex);
    if (module.empty())
        std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
    else
        std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), module.c_str(), message.c_str());
    std::fflush(stderr);
}
