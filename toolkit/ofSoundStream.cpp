// The sound stream over RtAudio.
#include "ofSoundStream.h"

#include <RtAudio.h>

#include <cstring>

#include "ofBaseApp.h"

ofSoundStream::ofSoundStream() : stream(std::make_unique<ofRtAudioSoundStream>()) {}

ofSoundStream::~ofSoundStream() = default;

ofRtAudioSoundStream::ofRtAudioSoundStream() = default;

ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

bool ofRtAudioSoundStream::setup(ofBaseApp* application, int outChannels, int inChannels, int rate, int frames,
                                 int nBuffers, const ofSoundStreamDevices& devices) {
    close();
    app = application;
    inputChannels = inChannels > 0 ? inChannels : 0;
    outputChannels = outChannels > 0 ? outChannels : 0;
    sampleRate = rate;
    bufferSize = frames;
    tickCount.store(0, std::memory_order_relaxed);
    try {
        audio = devices.api >= 0 ? std::make_unique<RtAudio>(static_cast<RtAudio::Api>(devices.api))
                                 : std::make_unique<RtAudio>();
        RtAudio::StreamParameters output, input;
        output.deviceId = devices.outputDevice >= 0 ? static_cast<unsigned>(devices.outputDevice)
                                                    : audio->getDefaultOutputDevice();
        output.nChannels = static_cast<unsigned>(outputChannels);
        input.deviceId = devices.inputDevice >= 0 ? static_cast<unsigned>(devices.inputDevice)
                                                  : audio->getDefaultInputDevice();
        input.nChannels = static_cast<unsigned>(inputChannels);
        RtAudio::StreamOptions options;
        options.numberOfBuffers = nBuffers > 0 ? static_cast<unsigned>(nBuffers) : 0;
        options.streamName = devices.clientName;
        unsigned bufferFrames = frames > 0 ? static_cast<unsigned>(frames) : 0;
        audio->openStream(outputChannels > 0 ? &output : nullptr, inputChannels > 0 ? &input : nullptr,
                          RTAUDIO_FLOAT32, static_cast<unsigned>(rate), &bufferFrames, &ofRtAudioSoundStream::callback,
                          this, &options);
        // The device may have chosen its own period.
        bufferSize = static_cast<int>(bufferFrames);
        audio->startStream();
    } catch (RtAudioError& error) {
        error.printMessage();
        close();
        return false;
    }
    return true;
}

bool ofRtAudioSoundStream::start() {
    if (!audio || !audio->isStreamOpen()) return false;
    if (audio->isStreamRunning()) return true;
    try {
        audio->startStream();
    } catch (RtAudioError& error) {
        error.printMessage();
        return false;
    }
    return true;
}

void ofRtAudioSoundStream::stop() {
    if (!audio || !audio->isStreamOpen() || !audio->isStreamRunning()) return;
    try {
        audio->stopStream();
    } catch (RtAudioError& error) {
        error.printMessage();
    }
}

void ofRtAudioSoundStream::close() {
    if (!audio) return;
    stop();
    if (audio->isStreamOpen()) {
        try {
            audio->closeStream();
        } catch (RtAudioError& error) {
            error.printMessage();
        }
    }
    audio.reset();
}

bool ofRtAudioSoundStream::isOpen() const { return audio && audio->isStreamOpen(); }

bool ofRtAudioSoundStream::isRunning() const { return audio && audio->isStreamOpen() && audio->isStreamRunning(); }

// Audio thread: no allocation, no lock, no log.
int ofRtAudioSoundStream::callback(void* output, void* input, unsigned int frames, double, unsigned int, void* user) {
    auto* self = static_cast<ofRtAudioSoundStream*>(user);
    ofBaseApp* app = self->app;
    const int n = static_cast<int>(frames);
    if (input && self->inputChannels > 0 && app) app->audioIn(static_cast<float*>(input), n, self->inputChannels);
    if (output && self->outputChannels > 0) {
        float* out = static_cast<float*>(output);
        std::memset(out, 0, sizeof(float) * frames * static_cast<unsigned>(self->outputChannels));
        if (app) app->audioOut(out, n, self->outputChannels);
    }
    self->tickCount.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
