// The bridge to the Pd patch: audio through the engine, control messages
// out, analysis and level values in.
#include <cstdio>

#include "ofApp.h"

// Audio thread. The wrapper takes its lock and adapts to the buffer's shape.
void ofApp::audioIn(float* input, int bufferSize, int nChannels) {
    pdWrapper.audioIn(input, bufferSize, nChannels);
}

// Audio thread, right after audioIn: runs the patch and fills the output.
void ofApp::audioOut(float* output, int bufferSize, int nChannels) {
    pdWrapper.audioOut(output, bufferSize, nChannels);
    framesPlayed.fetch_add(bufferSize, std::memory_order_relaxed);
}

// Main thread only: the four message steps, each under the wrapper's lock.
void ofApp::sendToPd(const std::string& receiver, const std::string& key, float value) {
    pdWrapper.startMessage();
    pdWrapper.addSymbol(key);
    pdWrapper.addFloat(value);
    pdWrapper.finishList(receiver);
}

void ofApp::sendToPd(const std::string& receiver, const std::string& key, const std::string& value) {
    pdWrapper.startMessage();
    pdWrapper.addSymbol(key);
    pdWrapper.addSymbol(value);
    pdWrapper.finishList(receiver);
}

void ofApp::receiveBang(const std::string&) {}
void ofApp::receiveSymbol(const std::string&, const std::string&) {}

// Runs inside the engine with the wrapper's lock held, mostly on the audio
// thread: it only stores. Comparisons with NaN fail, so NaN is never stored
// and the first four meters read 0 for it.
void ofApp::receiveFloat(const std::string& dest, float value) {
    for (int i = 0; i < 8; ++i) {
        if (dest == amplitudeNames[i] && value > 0) voiceAmplitudes[i] = value;
        if (dest == pitchNames[i] && value > 0) voicePitches[i] = value;
    }
    if (dest == "inlev") inputMeter = value >= 0 ? value : 0;
    if (dest == "amplev") instMeter = value >= 0 ? value : 0;
    if (dest == "fxLlev") fxMeterL = value >= 0 ? value : 0;
    if (dest == "fxRlev") fxMeterR = value >= 0 ? value : 0;
    if (dest == "masterlevL" && value >= 0) masterMeterL = value;
    if (dest == "masterlevR" && value >= 0) masterMeterR = value;
}

// The patch's console lines go to standard output, one per line.
void ofApp::print(const std::string& message) {
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
