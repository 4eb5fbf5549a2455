#include "audioProbe.h"

#include <system_error>
#include <thread>

namespace {

// The system's default interface, chosen as RtAudio's own constructor
// chooses it (the first compiled interface that lists a device, else the
// last one), but keeping the count that choice asks for. `asking` names the
// interface being asked, for a caller that waits in vain.
std::shared_ptr<RtAudio> openDefaultInterface(unsigned& deviceCount, std::atomic<int>* asking) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::shared_ptr<RtAudio> audio;
    for (RtAudio::Api api : apis) {
        if (asking) asking->store(api, std::memory_order_relaxed);
        audio = std::make_shared<RtAudio>(api);
        deviceCount = audio->getDeviceCount();
        if (deviceCount > 0) return audio;
    }
    if (!audio) {
        audio = std::make_shared<RtAudio>();
        deviceCount = audio->getDeviceCount();
    }
    return audio;
}

// RtAudio's default-device queries fetch every record again (no Linux
// interface of it knows a default of its own) and answer the first record
// marked default, else 0. The library is asked only when the listing stopped
// before the end.
unsigned defaultDevice(const AudioProbe& probe, bool RtAudio::DeviceInfo::*isDefault,
                       unsigned (RtAudio::*ask)()) {
    for (unsigned i = 0; i < probe.devices.size(); ++i)
        if (probe.devices[i].*isDefault) return i;
    return probe.devices.size() < probe.deviceCount && probe.audio ? ((*probe.audio).*ask)() : 0;
}

// A probe of the interface that `open` makes (and counts the devices of);
// a library error while it is made leaves a probe with no interface.
template <class Open>
AudioProbe probeWith(Open open) {
    AudioProbe probe;
    try {
        probe.audio = open(probe.deviceCount);
    } catch (RtAudioError& error) {
        probe.audio.reset();
        probe.deviceCount = 0;
        probe.constructionError = error;
        return probe;
    }
    try {
        for (unsigned i = 0; i < probe.deviceCount; ++i) probe.devices.push_back(probe.audio->getDeviceInfo(i));
    } catch (RtAudioError& error) {
        probe.listingError = error;
    }
    return probe;
}

AudioProbe probeDefaultInterface(std::atomic<int>* asking) {
    return probeWith([asking](unsigned& count) { return openDefaultInterface(count, asking); });
}

}  // namespace

unsigned AudioProbe::defaultOutputDevice() const {
    return defaultDevice(*this, &RtAudio::DeviceInfo::isDefaultOutput, &RtAudio::getDefaultOutputDevice);
}

unsigned AudioProbe::defaultInputDevice() const {
    return defaultDevice(*this, &RtAudio::DeviceInfo::isDefaultInput, &RtAudio::getDefaultInputDevice);
}

AudioProbe probeAudioDevices() { return probeDefaultInterface(nullptr); }

AudioProbe probeAudioInterface(RtAudio::Api api) {
    return probeWith([api](unsigned& count) {
        auto audio = std::make_shared<RtAudio>(api);
        count = audio->getDeviceCount();
        return audio;
    });
}

bool PendingAudioProbe::ready(std::chrono::milliseconds wait) const {
    return result.valid() && result.wait_for(wait) != std::future_status::timeout;
}

AudioProbe PendingAudioProbe::take() { return result.get(); }

RtAudio::Api PendingAudioProbe::asking() const {
    return askingNow ? static_cast<RtAudio::Api>(askingNow->load(std::memory_order_relaxed))
                     : RtAudio::UNSPECIFIED;
}

// A detached thread, not std::async: the future of an async call waits for
// its thread when dropped, which a probe stuck in the server would make for
// ever. Where no thread can be started, the probe runs when its result is
// asked for.
PendingAudioProbe startAudioProbe() {
    PendingAudioProbe pending;
    pending.askingNow = std::make_shared<std::atomic<int>>(RtAudio::UNSPECIFIED);
    auto promise = std::make_shared<std::promise<AudioProbe>>();
    pending.result = promise->get_future();
    try {
        std::thread([promise, asking = pending.askingNow] {
            promise->set_value(probeDefaultInterface(asking.get()));
        }).detach();
    } catch (const std::system_error&) {
        pending.result = std::async(std::launch::deferred, [asking = pending.askingNow] {
            return probeDefaultInterface(asking.get());
        });
    }
    return pending;
}
