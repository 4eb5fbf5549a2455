// The audio device probe of the performance set-up: the system's default
// audio interface and one record per device. Under JACK every question to
// the server is a client connection about one server period long, so the
// probe asks each question once, and runs on a helper thread from the moment
// the application object is made: the server's slow answers then overlap the
// opening of the windows and the score set-up, and the performance set-up
// takes the result at its probe step. A server that never answers (a JACK
// server stopped with SIGSTOP blocks the client's connection for good) holds
// only that helper thread: whoever waits for the probe waits with a bound.
#pragma once

#include <RtAudio.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

struct AudioProbe {
    std::shared_ptr<RtAudio> audio;  // null when the library could not be made
    unsigned deviceCount = 0;
    std::vector<RtAudio::DeviceInfo> devices;  // short of deviceCount when the listing failed
    // Kept, not printed, so that they are printed where the set-up reaches the probe.
    std::optional<RtAudioError> constructionError, listingError;

    // The library's default devices, read off the records already listed.
    unsigned defaultOutputDevice() const;
    unsigned defaultInputDevice() const;
};

// A probe under way on a thread of its own. Dropping it never waits: a probe
// that does not return is left to its thread.
class PendingAudioProbe {
public:
    PendingAudioProbe() = default;
    bool valid() const { return result.valid(); }
    // Waits at most `wait`; true once the probe's result is in.
    bool ready(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
    // The result; only once ready.
    AudioProbe take();
    // The interface the probe is asking now (while it has not returned).
    RtAudio::Api asking() const;

private:
    friend PendingAudioProbe startAudioProbe();
    std::future<AudioProbe> result;
    std::shared_ptr<std::atomic<int>> askingNow;
};

// Any thread; touches nothing but the audio library.
AudioProbe probeAudioDevices();
// One interface's records, whether it lists devices or not.
AudioProbe probeAudioInterface(RtAudio::Api api);
PendingAudioProbe startAudioProbe();
