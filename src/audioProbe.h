// The audio device probe of the performance set-up: the system's default
// audio interface and one record per device. Under JACK every question to
// the server is a client connection about one server period long, so the
// probe asks each question once, and runs on a helper thread from the moment
// the application object is made: the server's slow answers then overlap the
// opening of the windows and the score set-up, and the performance set-up
// takes the result at its probe step.
#pragma once

#include <RtAudio.h>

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

// Any thread; touches nothing but the audio library.
AudioProbe probeAudioDevices();
std::future<AudioProbe> startAudioProbe();
