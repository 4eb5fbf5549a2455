// A duplex sound stream on the default devices: interleaved 32-bit float
// buffers; the application's audioIn, then its audioOut, are called on the
// audio thread once per buffer. Set up, start, stop and close from the main
// thread.
#pragma once

#include <atomic>
#include <memory>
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
};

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

    bool start();
    // Both check that the stream is open and running first: stopping a
    // stream whose server went away is not safe.
    void stop();
    void close();

    bool isOpen() const;
    bool isRunning() const;
    int getNumInputChannels() const { return inputChannels; }
    int getNumOutputChannels() const { return outputChannels; }
    int getSampleRate() const { return sampleRate; }
    int getBufferSize() const { return bufferSize; }
    // Buffers delivered so far (audio thread writes, relaxed).
    unsigned long long getTickCount() const { return tickCount.load(std::memory_order_relaxed); }

private:
    static int callback(void* output, void* input, unsigned int frames, double streamTime, unsigned int status,
                        void* user);

    std::unique_ptr<RtAudio> audio;
    ofBaseApp* app = nullptr;
    int inputChannels = 0, outputChannels = 0;
    int sampleRate = 0, bufferSize = 0;
    std::atomic<unsigned long long> tickCount{0};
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
