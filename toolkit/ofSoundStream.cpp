// The sound stream over RtAudio.
#include "ofSoundStream.h"

#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "ofBaseApp.h"
#include "ofLog.h"
#include "ofRtAudioJackClient.h"

namespace {

// How long stop and close wait for the next buffer, and for a call into the
// audio library, before they take the server for gone. A buffer comes every
// 46 ms at 2048 frames; a loaded machine can be a few of them late.
constexpr std::chrono::milliseconds serverWait{1500};

// How long a call waits for an open under way on its own thread: an open is
// a handful of round trips to the server (client, ports, latencies,
// activation), which a loaded machine can make last seconds.
constexpr std::chrono::milliseconds openWait{10000};

// A call on a thread of its own, waited for at most a given time.
class BoundedCall {
public:
    explicit BoundedCall(std::function<void()> call) {
        worker = std::thread([done = done, call = std::move(call)] {
            try {
                call();
            } catch (RtAudioError& error) {
                error.printMessage();
            }
            std::lock_guard<std::mutex> lock(done->mutex);
            done->done = true;
            done->signal.notify_all();
        });
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;
    ~BoundedCall() {
        if (worker.joinable()) worker.detach();
    }

    // True once the call has returned. False if it has not within `wait`:
    // the thread is left to itself, and the caller must leave alone what the
    // call uses.
    bool finish(std::chrono::steady_clock::duration wait) {
        std::unique_lock<std::mutex> lock(done->mutex);
        const bool inTime = done->signal.wait_for(lock, wait, [&] { return done->done; });
        lock.unlock();
        if (inTime)
            worker.join();
        else
            worker.detach();
        return inTime;
    }

    // Whether the call has returned, without waiting.
    bool hasReturned() const {
        std::lock_guard<std::mutex> lock(done->mutex);
        return done->done;
    }

private:
    struct Done {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    };
    std::shared_ptr<Done> done = std::make_shared<Done>();
    std::thread worker;
};

bool returnsInTime(std::function<void()> call) { return BoundedCall(std::move(call)).finish(serverWait); }

}  // namespace

ofSoundStream::ofSoundStream() : stream(std::make_unique<ofRtAudioSoundStream>()) {}

ofSoundStream::~ofSoundStream() = default;

ofRtAudioSoundStream::ofRtAudioSoundStream() = default;

ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

// What the opening thread makes. The main thread takes it only once that
// thread has returned; given up on, the thread keeps it.
struct ofRtAudioSoundStream::Opening {
    struct Made {
        std::unique_ptr<RtAudio> audio;  // open and running when `running`
        unsigned bufferFrames = 0;
        int outputChannels = 0, inputChannels = 0;
        bool running = false;
    };
    Opening(std::shared_ptr<Made> made, std::function<void()> open)
        : made(std::move(made)), deadline(std::chrono::steady_clock::now() + openWait), call(std::move(open)) {}
    std::shared_ptr<Made> made;
    // The open's time counts from its start, not from the call that waits.
    std::chrono::steady_clock::time_point deadline;
    BoundedCall call;
};

void ofRtAudioSoundStream::prepare(ofBaseApp* application, int outChannels, int inChannels, int rate, int frames) {
    close();
    app = application;
    inputChannels = inChannels > 0 ? inChannels : 0;
    outputChannels = outChannels > 0 ? outChannels : 0;
    sampleRate = rate;
    bufferSize = frames;
    callbackState = std::make_unique<CallbackState>();
    callbackState->app.store(app, std::memory_order_relaxed);
    callbackState->inputChannels = inputChannels;
    callbackState->outputChannels = outputChannels;
}

bool ofRtAudioSoundStream::setup(ofBaseApp* application, int outChannels, int inChannels, int rate, int frames,
                                 int nBuffers, const ofSoundStreamDevices& devices) {
    setupInBackground(application, outChannels, inChannels, rate, frames, nBuffers, devices);
    return finishOpening();
}

void ofRtAudioSoundStream::setupInBackground(ofBaseApp* application, int outChannels, int inChannels, int rate,
                                             int frames, int nBuffers, const ofSoundStreamDevices& devices) {
    prepare(application, outChannels, inChannels, rate, frames);
    // One way only, whose failure is printed as the library words it.
    ofSoundStreamChoices once = [devices, asked = false](const std::string&) mutable {
        std::optional<ofSoundStreamDevices> next;
        if (!asked) next = devices;
        asked = true;
        return next;
    };
    openInBackground(nBuffers, std::move(once), true);
}

void ofRtAudioSoundStream::setupInBackground(ofBaseApp* application, int outChannels, int inChannels, int rate,
                                             int frames, int nBuffers, ofSoundStreamChoices choices) {
    prepare(application, outChannels, inChannels, rate, frames);
    openInBackground(nBuffers, std::move(choices), false);
}

void ofRtAudioSoundStream::openInBackground(int nBuffers, ofSoundStreamChoices choices, bool printFailures) {
    auto made = std::make_shared<Opening::Made>();
    // The thread touches only what it is given here, never this object. The
    // audio thread starts only with startStream, after the counts are set.
    CallbackState* state = callbackState.get();
    const int outputs = outputChannels, inputs = inputChannels, rate = sampleRate, frames = bufferSize;
    opening = std::make_unique<Opening>(made, [made, state, outputs, inputs, rate, frames, nBuffers, choices,
                                               printFailures] {
        std::unique_ptr<RtAudio>& audio = made->audio;
        std::string failure;
        while (std::optional<ofSoundStreamDevices> devices = choices(failure)) {
            const int outs = devices->outputChannels >= 0 ? devices->outputChannels : outputs;
            const int ins = devices->inputChannels >= 0 ? devices->inputChannels : inputs;
            state->outputChannels = outs;
            state->inputChannels = ins;
            try {
                audio = devices->api >= 0 ? std::make_unique<RtAudio>(static_cast<RtAudio::Api>(devices->api))
                                          : std::make_unique<RtAudio>();
                RtAudio::StreamParameters output, input;
                output.deviceId = devices->outputDevice >= 0 ? static_cast<unsigned>(devices->outputDevice)
                                                             : audio->getDefaultOutputDevice();
                output.nChannels = static_cast<unsigned>(outs);
                input.deviceId = devices->inputDevice >= 0 ? static_cast<unsigned>(devices->inputDevice)
                                                           : audio->getDefaultInputDevice();
                input.nChannels = static_cast<unsigned>(ins);
                RtAudio::StreamOptions options;
                options.numberOfBuffers = nBuffers > 0 ? static_cast<unsigned>(nBuffers) : 0;
                options.streamName = devices->clientName;
                unsigned bufferFrames = frames > 0 ? static_cast<unsigned>(frames) : 0;
                audio->openStream(outs > 0 ? &output : nullptr, ins > 0 ? &input : nullptr, RTAUDIO_FLOAT32,
                                  static_cast<unsigned>(rate), &bufferFrames, &ofRtAudioSoundStream::callback, state,
                                  &options);
                // The device may have chosen its own period.
                made->bufferFrames = bufferFrames;
                made->outputChannels = outs;
                made->inputChannels = ins;
                takeServerShutdownNotice(*audio, state);
                audio->startStream();
                made->running = true;
                return;
            } catch (RtAudioError& error) {
                if (printFailures) error.printMessage();
                failure = error.getMessage();
                if (failure.empty()) failure = "the audio library gave no reason";
                // No audio runs: a stream that opened but did not start is closed here.
                try {
                    if (audio && audio->isStreamOpen()) audio->closeStream();
                } catch (RtAudioError& closeError) {
                    if (printFailures) closeError.printMessage();
                }
                audio.reset();
            }
        }
    });
}

bool ofRtAudioSoundStream::isOpening() const {
    return opening && !opening->call.hasReturned() && std::chrono::steady_clock::now() < opening->deadline;
}

bool ofRtAudioSoundStream::finishOpening() {
    if (!opening) return audio != nullptr;
    const std::unique_ptr<Opening> pending = std::move(opening);
    const auto left = pending->deadline - std::chrono::steady_clock::now();
    if (!pending->call.finish(std::max(left, std::chrono::steady_clock::duration::zero()))) {
        serverWentAway(false);
        return false;
    }
    Opening::Made& made = *pending->made;
    if (!made.running) return false;
    audio = std::move(made.audio);
    // The device may have chosen its own period, and the way that opened its channels.
    bufferSize = static_cast<int>(made.bufferFrames);
    outputChannels = made.outputChannels;
    inputChannels = made.inputChannels;
    streamOpened = true;
    return true;
}

bool ofRtAudioSoundStream::start() {
    finishOpening();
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

// RtAudio answers JACK's shutdown notice by closing the stream on a thread
// of its own, and that close now and then deadlocks inside libjack, which
// then refuses every later client of the process. So the stream takes the
// notice itself, before the client is activated (JACK allows no later), and
// closes the stream when its owner stops or closes it.
void ofRtAudioSoundStream::takeServerShutdownNotice(RtAudio& audio, CallbackState* state) {
    jack_client_t* client = ofRtAudioJackClient(audio);
    if (!client) return;
    jack_on_shutdown(client, nullptr, nullptr);
    jack_on_info_shutdown(client, &ofRtAudioSoundStream::serverShutDown, state);
}

// A thread of libjack's, once: no call into JACK or RtAudio here.
void ofRtAudioSoundStream::serverShutDown(jack_status_t, const char*, void* user) {
    auto* state = static_cast<CallbackState*>(user);
    state->serverGone.store(true, std::memory_order_relaxed);
    if (!state->serverGoneLogged.exchange(true)) ofLogWarning("ofSoundStream") << "the audio server went away";
}

void ofRtAudioSoundStream::stop() {
    finishOpening();
    if (!audio || !streamOpened || serverGone()) return;
    // Open in our view but not in RtAudio's: it closed the stream itself.
    if (!audio->isStreamOpen()) return serverWentAway(true);
    if (!audio->isStreamRunning()) return;
    switch (awaitNextBuffer()) {
        case ServerState::gone:
            return;
        case ServerState::closedByRtAudio:
            return serverWentAway(true);
        case ServerState::silent:
            return serverWentAway(false);
        case ServerState::alive:
            break;
    }
    // Aborted rather than stopped: a stop waits for the callback to drain
    // the buffers, which a server that dies now never calls again.
    RtAudio* stream = audio.get();
    if (!returnsInTime([stream] { stream->abortStream(); })) serverWentAway(false);
}

void ofRtAudioSoundStream::close() {
    finishOpening();
    if (!audio) return;
    // The application is detached from the callback, and a buffer under way
    // is waited for (bounded), before anything else: whatever happens next
    // (a stop that times out, a server gone, the client's release, which
    // cancels the audio thread), the application may then be destroyed.
    detachApplication();
    stop();
    if (audio && streamOpened && audio->isStreamOpen()) {
        RtAudio* stream = audio.get();
        if (!returnsInTime([stream] { stream->closeStream(); })) serverWentAway(false);
    }
    audio.reset();
    streamOpened = false;
}

// Both sides order their two steps fully: either a starting buffer sees no
// application, or this sees it under way.
void ofRtAudioSoundStream::detachApplication() {
    if (!callbackState) return;
    callbackState->app.store(nullptr, std::memory_order_seq_cst);
    const auto deadline = std::chrono::steady_clock::now() + serverWait;
    while (callbackState->inCallback.load(std::memory_order_seq_cst) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool ofRtAudioSoundStream::serverGone() const {
    return callbackState && callbackState->serverGone.load(std::memory_order_relaxed);
}

ofRtAudioSoundStream::ServerState ofRtAudioSoundStream::awaitNextBuffer() const {
    const unsigned long long ticks = callbackState->tickCount.load(std::memory_order_relaxed);
    const auto deadline = std::chrono::steady_clock::now() + serverWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (callbackState->tickCount.load(std::memory_order_relaxed) != ticks) return ServerState::alive;
        if (serverGone()) return ServerState::gone;
        if (!audio->isStreamOpen()) return ServerState::closedByRtAudio;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ServerState::silent;
}

// For a stream whose server's end came without the notice (another audio
// API, or the notice not taken).
void ofRtAudioSoundStream::serverWentAway(bool rtAudioClosedTheStream) {
    if (!callbackState->serverGoneLogged.exchange(true))
        ofLogWarning("ofSoundStream") << "the audio server went away";
    detachApplication();
    streamOpened = false;
    if (rtAudioClosedTheStream) {
        // Its close is done: nothing of RtAudio's runs in the object now.
        audio.reset();
        return;
    }
    // RtAudio's close, or our call, is still under way and may never end:
    // the object and the audio thread's block are left to it, for good.
    (void)audio.release();
    (void)callbackState.release();
}

bool ofRtAudioSoundStream::isOpen() {
    finishOpening();
    return audio && audio->isStreamOpen();
}

bool ofRtAudioSoundStream::isRunning() {
    finishOpening();
    return audio && !serverGone() && audio->isStreamOpen() && audio->isStreamRunning();
}

int ofRtAudioSoundStream::getBufferSize() {
    finishOpening();
    return bufferSize;
}

unsigned long long ofRtAudioSoundStream::getTickCount() const {
    return callbackState ? callbackState->tickCount.load(std::memory_order_relaxed) : 0;
}

// Audio thread: no allocation, no lock, no log.
int ofRtAudioSoundStream::callback(void* output, void* input, unsigned int frames, double, unsigned int, void* user) {
    auto* state = static_cast<CallbackState*>(user);
    state->inCallback.store(true, std::memory_order_seq_cst);
    ofBaseApp* app = state->app.load(std::memory_order_seq_cst);
    const int n = static_cast<int>(frames);
    if (input && state->inputChannels > 0 && app) app->audioIn(static_cast<float*>(input), n, state->inputChannels);
    if (output && state->outputChannels > 0) {
        float* out = static_cast<float*>(output);
        std::memset(out, 0, sizeof(float) * frames * static_cast<unsigned>(state->outputChannels));
        if (app) app->audioOut(out, n, state->outputChannels);
    }
    state->tickCount.fetch_add(1, std::memory_order_relaxed);
    state->inCallback.store(false, std::memory_order_seq_cst);
    return 0;
}
