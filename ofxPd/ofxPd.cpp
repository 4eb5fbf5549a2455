/*
 * Puts a PdBase engine behind one process-wide lock, so that audio callbacks and the threads that
 * open patches or send messages can share it. Audio passes in two halves: audioIn stores the
 * caller's samples in inputBuffer_, and audioOut runs Pd over that buffer into the output. Both
 * compare the caller's buffer shape with the stored one and go through adoptShape when it differs.
 * closePatch arms a fade that later audioOut calls mix in.
 */
#include "ofxPd.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "ofLog.h"
#include "ofUtils.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Pd resolves the files a patch names (readsf~, writesf~, soundfiler)
// against the patch's folder, but [file which] and [file mkdir] against the
// working folder when that folder is relative: only an absolute folder makes
// them agree. The working folder is the one at the time of the call.
std::string absoluteFolder(const std::string& path) {
    if (path.empty()) return path;
    std::error_code failed;
    std::filesystem::path full = std::filesystem::absolute(path, failed);
    if (failed) return path;
    // Normalising works on the text alone: "/a/x/../b" becomes "/a/b" without a look at the disk,
    // so symbolic links stay unresolved. The size test below keeps a bare "/" whole.
    std::string text = full.lexically_normal().string();
    // "a/b/" normalises to "a/b/": Pd wants no trailing slash.
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Relative paths are taken from the data folder, absolute ones as they are.
std::string inDataFolder(const std::string& path) {
    return absoluteFolder(std::filesystem::path(path).is_absolute() ? path : ofToDataPath(path));
}

}  // namespace

// Being a function-local static, the mutex is shared by all ofxPd objects. It is recursive so that
// a thread already holding it can enter another locked method.
std::recursive_mutex& ofxPd::mutex() {
    static std::recursive_mutex engineMutex;
    return engineMutex;
}

ofxPd::~ofxPd() {
    Lock lock(mutex());
    release();
}

// Outputs come before inputs here, while PdBase::init and the overload below take inputs first.
bool ofxPd::init(int numOutChannels, int numInChannels, int sampleRate, int ticksPerBuffer, bool queued) {
    Lock lock(mutex());
    if (ticksPerBuffer <= 0) {
        ofLogError("Pd") << "could not init: " << ticksPerBuffer << " blocks per buffer";
        return false;
    }
    if (!PdBase::init(numInChannels, numOutChannels, sampleRate, queued)) return false;
    // The shape is stored only once the engine has accepted it. With 64-frame blocks, 8 ticks and
    // 2 inputs give 512 frames and 1024 zeroed samples, so an audioOut before the first audioIn
    // hears silence.
    ticksPerBuffer_ = ticksPerBuffer;
    bufferFrames_ = ticksPerBuffer * blockSize();
    inputBuffer_.assign(static_cast<size_t>(bufferFrames_) * numInChannels, 0.0f);
    return true;
}

bool ofxPd::init(int numInChannels, int numOutChannels, int sampleRate, bool queued) {
    return init(numOutChannels, numInChannels, sampleRate, ticksPerBuffer_, queued);
}

void ofxPd::clear() {
    Lock lock(mutex());
    PdBase::clear();
}

// The only allocation of the audio path, once per change of shape. The new
// input buffer is made first, so a failure leaves the old shape whole.
void ofxPd::adoptShape(int frames, int numInChannels, int numOutChannels) {
    const size_t inputSize = static_cast<size_t>(frames) * numInChannels;
    // A change of outputs alone leaves this size equal, which preserves the input audioIn has just
    // stored.
    if (inputBuffer_.size() != inputSize) {
        std::vector<float> fresh(inputSize, 0.0f);
        inputBuffer_.swap(fresh);
    }
    // The division rounds down: 500 frames in 64-frame blocks make 7 ticks, or 448 frames.
    // bufferFrames_ still records 500, so the next callback of 500 matches and neither restarts
    // the audio nor logs again.
    ticksPerBuffer_ = frames / blockSize();
    bufferFrames_ = frames;
    if (frames % blockSize() != 0)
        ofLogError("Pd") << "buffer size " << frames << " is not a whole number of " << blockSize()
                         << "-frame blocks: the last " << frames % blockSize() << " frames stay silent";
    restartAudio(numInChannels, numOutChannels, sampleRate());
}

void ofxPd::audioIn(float* input, int frames, int nChannels) {
    Lock lock(mutex());
    // Zero channels is a valid shape, with an empty input buffer.
    if (!isInited() || !input || frames <= 0 || nChannels < 0) return;
    try {
        if (frames != bufferFrames_ || nChannels != numInChannels()) {
            adoptShape(frames, nChannels, numOutChannels());
            ofLogVerbose("Pd") << "buffer size or num input channels updated";
        }
        // Only one buffer is held: a second audioIn before audioOut overwrites the first.
        std::copy(input, input + static_cast<size_t>(frames) * nChannels, inputBuffer_.begin());
    } catch (const std::exception&) {
        ofLogError("Pd") << "could not copy input buffer";
    }
}

void ofxPd::audioOut(float* output, int frames, int nChannels) {
    Lock lock(mutex());
    if (!isInited() || !output || frames <= 0 || nChannels < 0) return;
    try {
        if (frames != bufferFrames_ || nChannels != numOutChannels()) {
            adoptShape(frames, numInChannels(), nChannels);
            ofLogVerbose("Pd") << "buffer size or num output channels updated";
        }
        // Read after adoptShape, which may have changed it.
        const int ticks = ticksPerBuffer_;
        if (!PdBase::processFloat(ticks, inputBuffer_.data(), output)) {
            ofLogError("Pd") << "could not process output buffer";
            return;
        }
        // For 500 frames of 2 channels Pd writes 896 samples and the fill clears the other 104.
        // The fade comes last because it adds to the finished output.
        const size_t done = static_cast<size_t>(ticks) * blockSize() * nChannels;
        std::fill(output + done, output + static_cast<size_t>(frames) * nChannels, 0.0f);
        fadeOutAfterClose(output, frames, nChannels);
    } catch (const std::exception&) {
        ofLogError("Pd") << "could not process output buffer";
    }
}

pd::Patch ofxPd::openPatch(const std::string& patchFile) {
    std::filesystem::path full(inDataFolder(patchFile));
    std::string folder = full.parent_path().string();
    return openPatch(full.filename().string(), folder.empty() ? "." : folder);
}

pd::Patch ofxPd::openPatch(const std::string& file, const std::string& folder) {
    // Resolved before locking, so the file system query does not hold up the audio thread.
    const std::string absolute = absoluteFolder(folder);
    Lock lock(mutex());
    return PdBase::openPatch(file, absolute);
}

void ofxPd::closePatch(pd::Patch& patch) {
    Lock lock(mutex());
    PdBase::closePatch(patch);
    // Still under the lock, so no buffer can run between the close and the arming of the fade from
    // the last frame heard.
    fadeFrom_ = lastFrame_;
    fadeFramesLeft_ = closeFadeFrames;
}

// Audio thread, lock held.
void ofxPd::fadeOutAfterClose(float* output, int frames, int nChannels) {
    const int channels = std::min(nChannels, maxFadeChannels);
    for (int i = 0; i < frames && fadeFramesLeft_ > 0; ++i, --fadeFramesLeft_) {
        // The share starts at 1: over 4 frames, a held 0.8 would add 0.8, 0.6, 0.4 and 0.2. The
        // countdown is a member, so a fade can span several buffers.
        const float share = float(fadeFramesLeft_) / closeFadeFrames;
        for (int c = 0; c < channels; ++c) output[size_t(i) * nChannels + c] += fadeFrom_[c] * share;
    }
    // Saved with the fade mixed in, so another close during a fade starts from the level actually
    // heard.
    if (frames > 0)
        for (int c = 0; c < channels; ++c) lastFrame_[c] = output[size_t(frames - 1) * nChannels + c];
}

void ofxPd::addToSearchPath(const std::string& folder) {
    std::string resolved = inDataFolder(folder);
    Lock lock(mutex());
    PdBase::addToSearchPath(resolved);
}

void ofxPd::clearSearchPath() {
    Lock lock(mutex());
    PdBase::clearSearchPath();
}

void ofxPd::computeAudio(bool state) {
    Lock lock(mutex());
    PdBase::computeAudio(state);
}

// Bypasses inputBuffer_ and the close fade; the caller supplies both buffers.
bool ofxPd::processFloat(int ticks, const float* inBuffer, float* outBuffer) {
    Lock lock(mutex());
    return PdBase::processFloat(ticks, inBuffer, outBuffer);
}

void ofxPd::subscribe(const std::string& name) {
    Lock lock(mutex());
    PdBase::subscribe(name);
}

void ofxPd::unsubscribe(const std::string& name) {
    Lock lock(mutex());
    PdBase::unsubscribe(name);
}

bool ofxPd::isSubscribed(const std::string& name) const {
    Lock lock(mutex());
    return PdBase::isSubscribed(name);
}

void ofxPd::unsubscribeAll() {
    Lock lock(mutex());
    PdBase::unsubscribeAll();
}

bool ofxPd::exists(const std::string& name) {
    Lock lock(mutex());
    return PdBase::exists(name);
}

void ofxPd::addReceiver(pd::PdReceiver& receiver) {
    Lock lock(mutex());
    PdBase::addReceiver(receiver);
}

void ofxPd::removeReceiver(pd::PdReceiver& receiver) {
    Lock lock(mutex());
    PdBase::removeReceiver(receiver);
}

void ofxPd::clearReceivers() {
    Lock lock(mutex());
    PdBase::clearReceivers();
}

void ofxPd::receiveMessages() {
    // Receivers called from here run with the lock held, so a slow one delays the audio callbacks.
    Lock lock(mutex());
    PdBase::receiveMessages();
}

void ofxPd::sendBang(const std::string& dest) {
    Lock lock(mutex());
    PdBase::sendBang(dest);
}

void ofxPd::sendFloat(const std::string& dest, float value) {
    Lock lock(mutex());
    PdBase::sendFloat(dest, value);
}

void ofxPd::sendSymbol(const std::string& dest, const std::string& symbol) {
    Lock lock(mutex());
    PdBase::sendSymbol(dest, symbol);
}

// A message is built over several calls: startMessage, an add call per element, then finishList or
// finishMessage. The lock covers each call singly, so one thread at a time must own the whole
// sequence.
void ofxPd::startMessage() {
    Lock lock(mutex());
    PdBase::startMessage();
}

void ofxPd::addFloat(float value) {
    Lock lock(mutex());
    PdBase::addFloat(value);
}

void ofxPd::addSymbol(const std::string& symbol) {
    Lock lock(mutex());
    PdBase::addSymbol(symbol);
}

void ofxPd::finishList(const std::string& dest) {
    Lock lock(mutex());
    PdBase::finishList(dest);
}

void ofxPd::finishMessage(const std::string& dest, const std::string& msg) {
    Lock lock(mutex());
    PdBase::finishMessage(dest, msg);
}
