/*
 * Builds a callable that yields, one call at a time, the next device setup on which a sound stream
 * may open. Each call takes a probed interface, checks its default devices for channels and sample
 * rate, and either returns a setup or notes a refusal and moves on. The caller passes back the
 * error text of a failed opening, which is logged against the setup offered last. Refusals and the
 * current offer go into a record shared with the reader, under its lock. An empty answer ends the
 * search.
 */
#include "audioChoice.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int askedOutputs = 2;

// Keeps its place between calls: `current` is filled by the set-up probe or on demand, and
// `nextApi` only moves forward, so no interface is offered twice.
struct Chooser {
    std::optional<AudioProbe> current;  // the interface to offer next, probed
    std::vector<RtAudio::Api> apis;
    size_t nextApi = 0;                 // the interface after `current`
    int sampleRate = 0;
    std::string clientName;
    std::shared_ptr<AudioChoiceRecord> record;
    std::string offeredServer;          // the last way offered

    // Takes the record's lock itself, and std::mutex is not recursive, so it must not be called
    // with that lock held. Only the first screen text is kept; later ones reach the list alone.
    void refuse(const std::string& line, const std::string& forScreen) {
        std::lock_guard<std::mutex> hold(record->lock);
        record->refusals.push_back(line);
        if (record->screenReason.empty()) record->screenReason = forScreen;
    }
    // Leaves screenReason empty, so a later refusal that tells more can still fill it.
    void refuseQuietly(const std::string& line) {
        std::lock_guard<std::mutex> hold(record->lock);
        record->refusals.push_back(line);
    }

    static bool offersRate(const RtAudio::DeviceInfo& device, int rate) {
        // A record whose rates were not found out says nothing against it.
        return device.sampleRates.empty() ||
               std::find(device.sampleRates.begin(), device.sampleRates.end(), static_cast<unsigned>(rate)) !=
                   device.sampleRates.end();
    }

    // Why a device cannot run at the piece's rate, for the console and the screen.
    void refuseRate(const std::string& server, const RtAudio::DeviceInfo& device) {
        const std::string needs = std::to_string(sampleRate) + " Hz";
        // A single listed rate is reported as the rate the server runs at: 48000 listed and 44100
        // needed gives "JACK runs at 48000 Hz and the piece needs 44100 Hz". With several rates
        // the device is named instead.
        if (device.sampleRates.size() == 1) {
            const std::string runs = server + " runs at " + std::to_string(device.sampleRates.front()) + " Hz";
            refuse(runs + " and the piece needs " + needs, runs + ",\n the piece needs " + needs);
        } else {
            refuse(server + ": the device " + device.name + " cannot run at " + needs,
                   server + " cannot run\n at " + needs);
        }
    }

    // The way to open on the probed interface, or nothing (its refusal kept).
    std::optional<ofSoundStreamDevices> wayOn(const AudioProbe& probe) {
        if (probe.constructionError || !probe.audio) {
            refuseQuietly("the audio library could not be made: " +
                          (probe.constructionError ? probe.constructionError->getMessage() : std::string()));
            return std::nullopt;
        }
        const RtAudio::Api api = probe.audio->getCurrentApi();
        const std::string server = audioServerName(api);
        const unsigned output = probe.defaultOutputDevice(), input = probe.defaultInputDevice();
        // The listing can stop early on an error, so the default index may lie past the records;
        // this check must come before the indexing below.
        if (probe.devices.empty() || output >= probe.devices.size()) {
            refuseQuietly(server + ": no server or device");
            return std::nullopt;
        }
        const RtAudio::DeviceInfo& outputDevice = probe.devices[output];
        // A missing input device is no refusal: the pointer stays null and the way opens with 0
        // inputs.
        const RtAudio::DeviceInfo* inputDevice = input < probe.devices.size() ? &probe.devices[input] : nullptr;
        if (outputDevice.outputChannels == 0) {
            refuse(server + ": the device " + outputDevice.name + " has no outputs",
                   server + "'s device has\n no outputs");
            return std::nullopt;
        }
        if (!offersRate(outputDevice, sampleRate)) {
            refuseRate(server, outputDevice);
            return std::nullopt;
        }
        const int askedInputs = inputDevice && inputDevice->inputChannels >= 4 ? 4 : 2;
        // 8 inputs ask for 4 and get 4; 3 ask for 2 and get 2; 1 asks for 2 and gets 1.
        int inputs = inputDevice ? std::min<int>(askedInputs, static_cast<int>(inputDevice->inputChannels)) : 0;
        if (inputs > 0 && !offersRate(*inputDevice, sampleRate)) {
            refuseRate(server, *inputDevice);
            return std::nullopt;
        }
        ofSoundStreamDevices way;
        way.api = api;
        way.outputDevice = static_cast<int>(output);
        way.inputDevice = static_cast<int>(input);
        way.clientName = clientName;
        way.outputChannels = std::min<int>(askedOutputs, static_cast<int>(outputDevice.outputChannels));
        way.inputChannels = inputs;
        // Locked only now, after the last possible refusal, and held to the return so that names
        // and counts change together.
        std::lock_guard<std::mutex> hold(record->lock);
        record->serverName = server;
        record->outputName = outputDevice.name;
        record->inputName = inputDevice ? inputDevice->name : std::string();
        record->askedInputs = askedInputs;
        record->inputs = way.inputChannels;
        record->outputs = way.outputChannels;
        return way;
    }

    std::optional<ofSoundStreamDevices> operator()(const std::string& lastFailure) {
        // Must run before the loop, while offeredServer still names the way that failed.
        if (!lastFailure.empty())
            refuse(offeredServer + " did not open: " + lastFailure, offeredServer + " did not open");
        while (true) {
            if (!current) {
                if (nextApi >= apis.size()) break;
                // Later interfaces are probed only when the earlier ones have been used up.
                current = probeAudioInterface(apis[nextApi++]);
            }
            const std::optional<ofSoundStreamDevices> way = wayOn(*current);
            if (way) offeredServer = audioServerName(static_cast<RtAudio::Api>(way->api));
            // Cleared whether offered or refused, so the next call goes on to another interface.
            current.reset();
            if (way) return way;
        }
        std::lock_guard<std::mutex> hold(record->lock);
        record->exhausted = true;
        return std::nullopt;
    }
};

}  // namespace

std::string audioServerName(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK: return "JACK";
        case RtAudio::LINUX_PULSE: return "PulseAudio";
        case RtAudio::LINUX_ALSA: return "ALSA";
        case RtAudio::LINUX_OSS: return "OSS";
        default: return RtAudio::getApiDisplayName(api);
    }
}

ofSoundStreamChoices audioChoices(AudioProbe first, int sampleRate, const std::string& clientName,
                                  std::shared_ptr<AudioChoiceRecord> record) {
    auto chooser = std::make_shared<Chooser>();
    RtAudio::getCompiledApi(chooser->apis);
    chooser->sampleRate = sampleRate;
    chooser->clientName = clientName;
    chooser->record = std::move(record);
    // The probe asked the interfaces before its own and found nothing there;
    // the ones after it are still to be asked.
    chooser->nextApi = chooser->apis.size();
    if (first.audio && !first.constructionError && first.deviceCount > 0) {
        const auto at = std::find(chooser->apis.begin(), chooser->apis.end(), first.audio->getCurrentApi());
        for (auto api = chooser->apis.begin(); api != at; ++api)
            chooser->refuseQuietly(audioServerName(*api) + ": no server or device");
        // With JACK, PulseAudio, ALSA compiled in and the probe on PulseAudio, `at` is index 1:
        // JACK is noted as empty and nextApi becomes 2, ALSA.
        if (at != chooser->apis.end()) chooser->nextApi = static_cast<size_t>(at - chooser->apis.begin()) + 1;
    } else if (!first.constructionError) {
        // No interface listed a device, so `current` stays empty and the first call reports
        // exhaustion.
        for (RtAudio::Api api : chooser->apis) chooser->refuseQuietly(audioServerName(api) + ": no server or device");
    }
    // The probe's own interface is offered first (or refused for its error).
    if (first.constructionError || first.deviceCount > 0) chooser->current = std::move(first);
    // The shared pointer lets copies of the callable advance one common Chooser.
    return [chooser](const std::string& lastFailure) { return (*chooser)(lastFailure); };
}
