#include "audioProbe.h"

namespace {

// The system's default interface, chosen as RtAudio's own constructor
// chooses it (the first compiled interface that lists a device, else the
// last one), but keeping the count that choice asks for.
std::shared_ptr<RtAudio> openDefaultInterface(unsigned& deviceCount) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::shared_ptr<RtAudio> audio;
    for (RtAudio::Api api : apis) {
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

}  // namespace

unsigned AudioProbe::defaultOutputDevice() const {
    return defaultDevice(*this, &RtAudio::DeviceInfo::isDefaultOutput, &RtAudio::getDefaultOutputDevice);
}

unsigned AudioProbe::defaultInputDevice() const {
    return defaultDevice(*this, &RtAudio::DeviceInfo::isDefaultInput, &RtAudio::getDefaultInputDevice);
}

AudioProbe probeAudioDevices() {
    AudioProbe probe;
    try {
        probe.audio = openDefaultInterface(probe.deviceCount);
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

// Where no thread can be started, the probe runs when its result is asked for.
std::future<AudioProbe> startAudioProbe() { return std::async(&probeAudioDevices); }
