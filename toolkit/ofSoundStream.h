// A duplex sound stream on the default devices: interleaved 32-bit float
// buffers; the application's audioIn, then its audioOut, are called on the
// audio thread once per buffer. Set up, start, stop and close from the main
// thread.
#pragma once

#include <atomic>
#include <memory>

class RtAudio;
class ofBaseApp;

class ofSoundStream {
public:
    ofSoundStream();
    ~ofSoundStream();
    ofSoundStream(const ofSoundStream&) = delete;
    ofSoundStream& operator=(const ofSoundStream&) = delete;

    // Opens and starts the stream. An audio library error is printed with
    // its own message and gives false; the program goes on without sound.
    // The device may choose another buffer size (getBufferSize tells).
    bool setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int bufferSize, int nBuffers);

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
