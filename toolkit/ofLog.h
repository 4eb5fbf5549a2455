// Logger with module names: `ofLogError("Pd") << "could not init";`
// Each statement writes one line to standard error when it ends:
// "[level] module: message". Not for the audio thread (it formats and writes).
#pragma once

#include <sstream>
#include <string>

enum ofLogLevel { OF_LOG_VERBOSE, OF_LOG_NOTICE, OF_LOG_WARNING, OF_LOG_ERROR, OF_LOG_FATAL_ERROR, OF_LOG_SILENT };

// Lines below this level are dropped; the default is OF_LOG_NOTICE.
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// Tests capture what was logged through this hook; nullptr restores standard error.
using ofLogSink = void (*)(ofLogLevel level, const std::string& module, const std::string& message);
void ofSetLogSink(ofLogSink sink);

class ofLog {
public:
    ofLog(ofLogLevel level, const std::string& module);
    ~ofLog();
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;

    template <typename T>
    ofLog& operator<<(const T& value) {
        text << value;
        return *this;
    }

private:
    ofLogLevel level;
    std::string module;
    std::ostringstream text;
};

class ofLogVerbose : public ofLog {
public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module) {}
};
class ofLogNotice : public ofLog {
public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module) {}
};
class ofLogWarning : public ofLog {
public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module) {}
};
class ofLogError : public ofLog {
public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module) {}
};
