// A duplex sound stream on the default devices: interleaved 32-bit float
// buffers; the application's audioIn, then its audioOut, are called on the
// audio thread once per buffer. Set up, start, stop and close from the main
// thread.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RtAudio;
class ofBaseApp;

// Where a stream opens. By default the system's default audio interface and
// its default devices; a caller that has already probed the devices names
// them here, which spares the audio server the library's own look-ups (under
// JACK each one is a client connection, about a server period long).
struct ofSoundStreamDevices {
    int api = -1;           // an RtAudio::Api; -1 for the system's default interface
    int outputDevice = -1;  // a device index of that interface; -1 for its default
    int inputDevice = -1;
    std::string clientName;  // the name the JACK or PulseAudio server shows; empty for the library's
    // Channels for this way of opening; -1 for the counts the stream is set up with.
    int outputChannels = -1, inputChannels = -1;
};

// Where a stream opens when the first choice may fail: called on the opening
// thread, first with an empty text, then after each failed open with the
// audio library's reason; it answers the next way to open, or nothing when
// there is none left. It must touch nothing the caller's thread uses
// unguarded: given up on, the opening thread goes on calling it.
using ofSoundStreamChoices = std::function<std::optional<ofSoundStreamDevices>(const std::string& lastFailure)>;

// The stream over RtAudio; ofSoundStream below is what applications hold.
class ofRtAudioSoundStream {
public:
    ofRtAudioSoundStream();
    ~ofRtAudioSoundStream();
    ofRtAudioSoundStream(const ofRtAudioSoundStream&) = delete;
    ofRtAudioSoundStream& operator=(const ofRtAudioSoundStream&) = delete;

    // Opens and starts the stream. An audio library error is printed with
    // its own message and gives false; the program goes on without sound.
    // The device may choose another buffer size (getBufferSize tells).
    bool setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers,
               const ofSoundStreamDevices& devices = {});
    // The same open and start on a thread of its own, returning at once:
    // under JACK they take a few server periods, which the caller need not
    // wait for. Every later call on the stream but the channel counts and
    // the sample rate (fixed here) first waits for them, a few seconds at
    // most; an open that takes longer is given up on like a server gone away.
    void setupInBackground(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize,
                           int nBuffers, const ofSoundStreamDevices& devices = {});
    // The same, trying one way after another until one opens and starts.
    // The library's reasons go to `choices`, not to the console. The channel
    // counts are those of the way that opened, once the open is over.
    void setupInBackground(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize,
                           int nBuffers, ofSoundStreamChoices choices);
    // True while an open in the background has neither ended nor run out of
    // its time; never waits. Once false, the other calls wait for nothing.
    bool isOpening() const;

    bool start();
    // Stop, close and the destructor always return within a few seconds,
    // whatever the audio server did and whenever. When a JACK server goes
    // away, its shutdown notice logs one line and marks the stream; stop
    // then calls nothing in it, and close releases it. Without the notice,
    // stop first waits (bounded) for the next buffer: none coming, the
    // server is gone, and the stream is let go of. A library call that does
    // not return in time is given up on the same way.
    void stop();
    void close();

    bool isOpen();
    bool isRunning();
    int getNumInputChannels() const { return inputChannels; }
    int getNumOutputChannels() const { return outputChannels; }
    int getSampleRate() const { return sampleRate; }
    int getBufferSize();
    // Buffers delivered so far (audio thread writes, relaxed).
    unsigned long long getTickCount() const;

private:
    // What the audio thread reads and writes: its own block, so that a
    // stream given up on can keep it (and the RtAudio object) for good.
    struct CallbackState {
        std::atomic<ofBaseApp*> app{nullptr};
        int inputChannels = 0, outputChannels = 0;
        std::atomic<unsigned long long> tickCount{0};
        std::atomic<bool> serverGone{false}, serverGoneLogged{false};
        std::atomic<bool> inCallback{false};
    };
    enum class ServerState { alive, gone, closedByRtAudio, silent };
    struct Opening;  // an open under way on its own thread

    void prepare(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize);
    void openInBackground(int nBuffers, ofSoundStreamChoices choices, bool printFailures);
    // False when the open failed or was given up on (its time counts from its start).
    bool finishOpening();

    static int callback(void* output, void* input, unsigned int frames, double streamTime, unsigned int status,
                        void* user);
    static void serverShutDown(jack_status_t code, const char* reason, void* user);
    static void takeServerShutdownNotice(RtAudio& audio, CallbackState* state);
    bool serverGone() const;
    ServerState awaitNextBuffer() const;
    void serverWentAway(bool rtAudioClosedTheStream);
    // No application for the callback from here on; waits (bounded) for a
    // buffer already inside it.
    void detachApplication();

    std::unique_ptr<Opening> opening;
    std::unique_ptr<RtAudio> audio;
    std::unique_ptr<CallbackState> callbackState;
    bool streamOpened = false;  // by setup, until our close or the server's end
    ofBaseApp* app = nullptr;
    int inputChannels = 0, outputChannels = 0;
    int sampleRate = 0, bufferSize = 0;
};

class ofSoundStream {
public:
    ofSoundStream();
    ~ofSoundStream();
    ofSoundStream(const ofSoundStream&) = delete;
    ofSoundStream& operator=(const ofSoundStream&) = delete;

    bool setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers,
               const ofSoundStreamDevices& devices = {}) {
        return stream->setup(app, outChannels, inChannels, sampleRate, bufferSize, nBuffers, devices);
    }
    void setupInBackground(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize,
                           int nBuffers, const ofSoundStreamDevices& devices = {}) {
        stream->setupInBackground(app, outChannels, inChannels, sampleRate, bufferSize, nBuffers, devices);
    }
    void setupInBackground(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize,
                           int nBuffers, ofSoundStreamChoices choices) {
        stream->setupInBackground(app, outChannels, inChannels, sampleRate, bufferSize, nBuffers, std::move(choices));
    }
    bool isOpening() const { return stream->isOpening(); }
    bool start() { return stream->start(); }
    void stop() { stream->stop(); }
    void close() { stream->close(); }
    bool isOpen() const { return stream->isOpen(); }
    bool isRunning() const { return stream->isRunning(); }
    int getNumInputChannels() const { return stream->getNumInputChannels(); }
    int getNumOutputChannels() const { return stream->getNumOutputChannels(); }
    int getSampleRate() const { return stream->getSampleRate(); }
    int getBufferSize() const { return stream->getBufferSize(); }
    unsigned long long getTickCount() const { return stream->getTickCount(); }
    ofRtAudioSoundStream& getSoundStream() { return *stream; }

private:
    std::unique_ptr<ofRtAudioSoundStream> stream;
};
