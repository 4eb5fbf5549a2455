// The Pd engine as the program uses it: PdBase with one global recursive
// lock around every call into the engine, file paths taken from the data
// folder, and audio callbacks that follow the sound stream's buffer shape.
//
// Each message step (start, add, finish) takes the lock on its own, so audio
// may run between the steps of one message without disturbing it. The lock
// is recursive: a receiver that calls back into the wrapper does not block.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "PdBase.h"
#include "PdReceiver.h"
#include "PdTypes.h"

class ofxPd : public pd::PdBase {
public:
    ofxPd() = default;
    ~ofxPd() override;

    // Starts the engine with ticksPerBuffer blocks of 64 frames per audio
    // buffer. Logs "could not init" under "Pd" and returns false on failure.
    bool init(int numOutChannels, int numInChannels, int sampleRate, int ticksPerBuffer = 32,
              bool queued = false);
    void clear() override;

    // Sound stream callbacks, on the audio thread. Before init they do
    // nothing. A buffer of another frame count or channel count than the
    // engine runs with restarts the engine's audio with that shape first
    // (once; the patch, subscriptions, receivers and DSP state stay).
    void audioIn(float* input, int bufferSize, int nChannels);
    void audioOut(float* output, int bufferSize, int nChannels);
    int ticksPerBuffer() const { return ticksPerBuffer_; }
    // Frames per buffer the engine's audio runs with.
    int bufferSize() const { return bufferFrames_; }

    // A path in the data folder (or absolute). The patch is opened by an
    // absolute folder, so every object of it resolves files alike.
    pd::Patch openPatch(const std::string& patchFile);
    // A folder relative to the working folder (or absolute), made absolute.
    pd::Patch openPatch(const std::string& file, const std::string& folder) override;
    void closePatch(pd::Patch& patch) override;
    // A folder in the data folder (or absolute), made absolute.
    void addToSearchPath(const std::string& folder) override;
    void clearSearchPath() override;

    void computeAudio(bool state) override;
    bool processFloat(int ticks, const float* inBuffer, float* outBuffer) override;

    void subscribe(const std::string& name) override;
    void unsubscribe(const std::string& name) override;
    bool isSubscribed(const std::string& name) const override;
    void unsubscribeAll() override;
    bool exists(const std::string& name) override;

    void addReceiver(pd::PdReceiver& receiver) override;
    void removeReceiver(pd::PdReceiver& receiver) override;
    void clearReceivers() override;
    void receiveMessages() override;

    void sendBang(const std::string& dest) override;
    void sendFloat(const std::string& dest, float value) override;
    void sendSymbol(const std::string& dest, const std::string& symbol) override;

    void startMessage() override;
    void addFloat(float value) override;
    void addSymbol(const std::string& symbol) override;
    void finishList(const std::string& dest) override;
    void finishMessage(const std::string& dest, const std::string& msg) override;

    // The one lock of the engine, shared by every wrapper in the process.
    static std::recursive_mutex& mutex();

private:
    // Through a PdBase reference: keeps the current blocks per buffer.
    bool init(int numInChannels, int numOutChannels, int sampleRate, bool queued) override;
    // Restarts audio for a buffer of this shape; called with the lock held.
    void adoptShape(int bufferSize, int numInChannels, int numOutChannels);

    // Ends the closed patch's sound in a short ramp from the last frame it
    // played, added to what follows: a close never steps the output to 0.
    void fadeOutAfterClose(float* output, int frames, int nChannels);

    static constexpr int closeFadeFrames = 512;
    static constexpr int maxFadeChannels = 8;
    std::array<float, maxFadeChannels> lastFrame_{};
    std::array<float, maxFadeChannels> fadeFrom_{};
    int fadeFramesLeft_ = 0;

    int ticksPerBuffer_ = 32;
    int bufferFrames_ = 32 * 64;
    std::vector<float> inputBuffer_;
};
