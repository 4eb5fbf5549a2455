// Our C++ face of the Pd engine (libpd's C API). The engine exists once per
// process and cannot be torn down: the first init starts it, later inits
// (from this object or another) only set its audio shape again and make the
// newest PdBase the one the engine's callbacks reach, with only its names
// bound.
//
// PdBase takes no lock, and the engine is built without its own: drive it
// through ofxPd, which takes one global lock around every call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PdReceiver.h"
#include "PdTypes.h"

namespace pd {

class PdBase {
public:
    PdBase();
    virtual ~PdBase();
    PdBase(const PdBase&) = delete;
    PdBase& operator=(const PdBase&) = delete;

    // Starts the engine (once per process) and its audio with these counts.
    // queued: the patch's messages wait until receiveMessages() instead of
    // reaching the receivers from inside the processing. False on bad
    // arguments or when the engine cannot start.
    virtual bool init(int numInChannels, int numOutChannels, int sampleRate, bool queued = false);
    // Closes this object's patches, drops its subscriptions and receivers
    // and switches DSP off. The engine itself stays.
    virtual void clear();
    bool isInited() const { return inited_; }
    bool isQueued() const { return queued_; }

    // Search path of abstractions; relative folders are taken from the
    // working folder.
    virtual void addToSearchPath(const std::string& folder);
    virtual void clearSearchPath();

    // Opens file in folder. A missing or unreadable patch logs an error under
    // "Pd" and returns an invalid Patch.
    virtual Patch openPatch(const std::string& file, const std::string& folder);
    // Closes a patch opened here and clears the handle; anything else
    // (invalid, already closed, not ours) is left alone.
    virtual void closePatch(Patch& patch);

    // DSP on or off.
    virtual void computeAudio(bool state);
    void start() { computeAudio(true); }
    void stop() { computeAudio(false); }
    bool isComputingAudio() const { return dspOn_; }

    // Runs `ticks` blocks of 64 frames over interleaved buffers of the
    // channel counts given at init. False when not initialised.
    virtual bool processFloat(int ticks, const float* inBuffer, float* outBuffer);
    static int blockSize();

    // Names whose messages reach the receivers. Subscribing twice is one
    // subscription.
    virtual void subscribe(const std::string& name);
    virtual void unsubscribe(const std::string& name);
    virtual bool isSubscribed(const std::string& name) const;
    virtual void unsubscribeAll();
    // Whether anything in the engine receives on name (a [r name] or a subscription).
    virtual bool exists(const std::string& name);

    // Receivers see everything sent to every subscribed name. Not owned.
    virtual void addReceiver(PdReceiver& receiver);
    virtual void removeReceiver(PdReceiver& receiver);
    virtual void clearReceivers();
    int numReceivers() const { return static_cast<int>(receivers_.size()); }

    // Queued mode: hands the waiting messages to the receivers on this thread.
    virtual void receiveMessages();

    // Single values.
    virtual void sendBang(const std::string& dest);
    virtual void sendFloat(const std::string& dest, float value);
    virtual void sendSymbol(const std::string& dest, const std::string& symbol);

    // A compound message in steps: start, add atoms, finish as a list or as a
    // message with a selector. A step out of order is refused with a line on
    // standard error and changes nothing.
    virtual void startMessage();
    virtual void addFloat(float value);
    virtual void addSymbol(const std::string& symbol);
    virtual void finishList(const std::string& dest);
    virtual void finishMessage(const std::string& dest, const std::string& msg);
    bool isMessageInProgress() const { return messageInProgress_; }

    // The engine's current audio shape.
    int numInChannels() const { return inChannels_; }
    int numOutChannels() const { return outChannels_; }
    int sampleRate() const { return sampleRate_; }

protected:
    // clear(), and the engine's callbacks no longer reach this object.
    void release();
    // Sets the engine's audio shape again; the patches, subscriptions,
    // receivers and DSP state stay.
    bool restartAudio(int numInChannels, int numOutChannels, int sampleRate);

private:
    friend struct EngineHooks;
    bool engineReady(const char* what) const;
    // Binds or unbinds this object's names in the engine.
    void bindSubscriptions(bool bound);

    // Called from the engine's hooks.
    void dispatchPrint(const char* line);
    void dispatchBang(const char* dest);
    void dispatchFloat(const char* dest, float value);
    void dispatchSymbol(const char* dest, const char* symbol);
    void dispatchList(const char* dest, int argc, void* argv);
    void dispatchMessage(const char* dest, const char* msg, int argc, void* argv);

    struct Subscription {
        std::string name;
        void* binding;  // null while another PdBase owns the engine
    };
    struct MessageBuffer;

    bool inited_ = false;
    bool queued_ = false;
    bool dspOn_ = false;
    int inChannels_ = 0;
    int outChannels_ = 0;
    int sampleRate_ = 0;
    std::vector<PdReceiver*> receivers_;
    std::vector<Subscription> subscriptions_;
    std::vector<void*> openPatches_;
    bool messageInProgress_ = false;
    std::unique_ptr<MessageBuffer> message_;
};

}  // namespace pd
