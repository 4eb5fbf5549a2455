// Performance set-up of the control window, and its per-frame background.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "audioChoice.h"
#include "audioProbe.h"
#include "ofApp.h"

namespace {
constexpr int pdBlockSize = 64;
constexpr int pdTicksPerBuffer = 32;
constexpr int sampleRate = 44100;
}  // namespace

void ofApp::setup() {
    ofSetDataPathRoot("../Resources/data/");
    // The control screen shows the same picture in most frames: those are
    // not drawn again (its logic still runs in every draw). Its 4 samples
    // are the cache's; the window has none.
    ofSetFrameCache(true, 4);

    rangeBlockY = 425;
    mixerOffsetY = -40;
    buttonsOffsetX = 60;
    const float Y = mixerOffsetY;

    openingHeadingsDone = 0;
    rangeWarningSteady = 0;
    inputMeter = 0;
    resetRequested = 0;
    soundfileMode = 0;
    liveRun = 0;
    fxMeterL = 0;
    masterMeterR = 0;
    fxMeterR = 0;
    instMeter = 0;
    masterMeterL = 0;
    introOffset = 5000;
    recordArmed = 0;
    hover = 0;
    triggerLevel = 30;

    ofLoadFonts({{&fontMedium, "SourceSansPro-Regular.ttf", 15},
                 {&fontLarge, "SourceSansPro-Regular.ttf", 20},
                 {&fontSmall, "SourceSansPro-Regular.ttf", 10},
                 {&fontHuge, "SourceSansPro-Regular.ttf", 25}});

    currentSection = -1;
    jumpFlag = 0;
    lowPitch = 55;
    highPitch = 91;
    lowMarkerX = ofMap(55, 21, 108, 10, 610, false);
    highMarkerX = ofMap(highPitch, 21, 108, 10, 610, false);
    committedLowX = lowMarkerX;
    committedHighX = highMarkerX;
    draggingLow = draggingHigh = 0;
    testTone = 0;
    pieceClock = 0;
    running = 0;
    faderResetArmed = 0;

    masterGain = 1.0f;
    inputGain = 1.0f;
    instGain = 0.2f;
    fxGain = 1.0f;
    inputKnobY = ofMap(inputGain, 0, 1.43f, Y + 550, Y + 350);
    fxKnobY = ofMap(fxGain, 0, 1.43f, Y + 550, Y + 350);
    instKnobY = ofMap(instGain, 0, 1.43f, Y + 550, Y + 350);
    masterKnobY = ofMap(masterGain, 0, 1.43f, Y + 550, Y + 350);

    reverbDecay = 80;
    decayKnobY = ofMap(80, 0, 100, Y + 540, Y + 420);
    reverbDry = 0.9f;
    dryKnobY = ofMap(0.9f, 0, 1, Y + 540, Y + 420);
    reverbWet = 0.8f;
    wetKnobY = ofMap(0.8f, 0, 1, Y + 540, Y + 420);

    keyboardImage.load("keyboardmc.png");
    initialSent = 0;

    pdWrapper.init(2, 2, sampleRate, pdTicksPerBuffer, false);
    pdWrapper.subscribe("data");
    pdWrapper.addReceiver(*this);
    pdWrapper.addToSearchPath("pd");
    for (const char* name : {"AmplitudeF", "PitchF", "PitchmL", "PitchmR", "AmplitudemL", "AmplitudemR"})
        pdWrapper.subscribe(name);

    pitchNames.clear();
    amplitudeNames.clear();
    for (int i = 0; i < 8; ++i) {
        const std::string index = std::to_string(i);
        pdWrapper.subscribe("Pitch" + index);
        pdWrapper.subscribe("Amplitude" + index);
        pdWrapper.subscribe("pit" + index);
        pitchNames.push_back("Pitch" + index);
        amplitudeNames.push_back("Amplitude" + index);
        voiceAmplitudes[i] = 0;
        voicePitches[i] = 0;
    }
    for (const char* name : {"inlev", "amplev", "fxRlev", "fxLlev", "masterlevL", "masterlevR", "r0l", "rl1l",
                             "playrecsig0on", "playrecsig1on", "playsound0amp", "playsound1amp"})
        pdWrapper.subscribe(name);

    pdWrapper.start();
    patch = pdWrapper.openPatch("pd/_mainplus.pd");

    if (startAudio()) {
        sendToPd("TO_PD_LEVS", "inputlev", inputGain);
        sendToPd("TO_PD_LEVS", "masterlev", masterGain);
        sendToPd("TO_PD_LEVS", "ampinstlev", instGain);
        sendToPd("TO_PD_LEVS", "fxlev", fxGain);
        sendToPd("TO_PD_LEVS", "rvblev", reverbDecay);
        sendToPd("TO_PD_LEVS", "rvbwetlev", reverbWet);
        sendToPd("TO_PD_LEVS", "rvbdrylev", reverbDry);
    }
    // The score set-up sent these before the patch existed; the patch needs them.
    sendScorePositions();
}

namespace {
// How long the set-up waits for the device probe, which started with the
// application object and has had the opening of the windows to answer. A
// server that has not answered by then may never (a JACK server stopped
// with SIGSTOP): the program goes on, and takes the probe if it comes.
constexpr std::chrono::milliseconds probeWait{3000};

std::string serverPhrase(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK:
        case RtAudio::LINUX_PULSE: return "the " + audioServerName(api) + " server";
        case RtAudio::LINUX_ALSA: return "the ALSA devices";
        default: return "the audio server";
    }
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

std::string channels(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}
}  // namespace

bool ofApp::startAudio() {
    // Started with the object; a second set-up probes again.
    if (!pendingAudioProbe.valid()) pendingAudioProbe = startAudioProbe();
    soundStage = SoundStage::probing;
    if (!pendingAudioProbe.ready(probeWait)) {
        const std::string server = serverPhrase(pendingAudioProbe.asking());
        noSoundText = "NO SOUND: " + server + "\n does not answer (still waiting)";
        ofLogWarning("Velmoor") << "NO SOUND: " << server << " does not answer; the program goes on without sound"
                                << " (a run can still be started) and opens the sound if it answers";
        return true;
    }
    return openSound(pendingAudioProbe.take());
}

bool ofApp::openSound(AudioProbe probe) {
    if (probe.constructionError) {
        probe.constructionError->printMessage();
        soundStage = SoundStage::silent;
        noSoundText = "NO SOUND - no audio stream:\n the audio library failed";
        ofLogWarning("Velmoor") << "NO SOUND: the audio library could not be made (a run can still be started)";
        return false;
    }
    if (probe.listingError) probe.listingError->printMessage();
    const unsigned defaultOutput = probe.defaultOutputDevice();
    const unsigned defaultInput = probe.defaultInputDevice();
    deviceProbe = probe.audio;
    deviceCount = static_cast<int>(probe.deviceCount);
    audioDevices = probe.devices;

    // With no audio server the library lists no devices but still reports
    // default index 0: the names then stay empty instead of reading past the list.
    const bool inputListed = defaultInput < audioDevices.size();
    if (defaultOutput < audioDevices.size()) outputDeviceName = audioDevices[defaultOutput].name;
    if (inputListed) inputDeviceName = audioDevices[defaultInput].name;

    // Under JACK, PulseAudio and ALSA the default input is nearly always
    // device 0, so its index says nothing: its own inputs decide. The stream
    // may open with fewer (see audioChoice.h); these become what it opened.
    inputChannels = inputListed && audioDevices[defaultInput].inputChannels >= 4 ? 4 : 2;
    outputChannels = 2;

    // Opened and started on a thread of the stream's own, one server after
    // another until one opens: the JACK server's answers take a few of its
    // periods, and nothing until the first callback needs the stream.
    // followSound takes the outcome when the open is over.
    soundChoices = std::make_shared<AudioChoiceRecord>();
    soundStream.setupInBackground(this, outputChannels, inputChannels, sampleRate, pdBlockSize * pdTicksPerBuffer, 3,
                                  audioChoices(std::move(probe), sampleRate, "Velmoor", soundChoices));
    soundStage = SoundStage::opening;
    noSoundText.clear();
    return true;
}

void ofApp::followSound() {
    if (soundStage == SoundStage::probing && pendingAudioProbe.ready()) {
        ofLogNotice("Velmoor") << "the audio server answered: opening the sound";
        openSound(pendingAudioProbe.take());
        return;
    }
    if (soundStage != SoundStage::opening || soundStream.isOpening()) return;

    // The open is over (or out of time): these wait for nothing now.
    const bool open = soundStream.isOpen();
    std::lock_guard<std::mutex> hold(soundChoices->lock);
    const AudioChoiceRecord& record = *soundChoices;
    if (open) {
        soundStage = SoundStage::running;
        inputDeviceName = record.inputName;
        outputDeviceName = record.outputName;
        inputChannels = soundStream.getNumInputChannels();
        outputChannels = soundStream.getNumOutputChannels();
        if (!record.screenReason.empty())
            ofLogWarning("Velmoor") << joined(record.refusals) << ": the sound goes through " << record.serverName;
        if (inputChannels < record.askedInputs)
            ofLogNotice("Velmoor") << "the input device " << record.inputName << " has "
                                   << (inputChannels == 0 ? "no inputs: the stream opens without any"
                                       : channels(inputChannels, "input") + ": the stream opens with " +
                                             (inputChannels == 1 ? "it (the instrument is on input 1)" : "those"));
        if (outputChannels < 2)
            ofLogNotice("Velmoor") << "the output device " << record.outputName << " has "
                                   << channels(outputChannels, "output") << ": the stream opens with it";
        return;
    }
    soundStage = SoundStage::silent;
    std::string reason = record.screenReason, line = joined(record.refusals);
    if (!record.exhausted) {
        reason = "the audio server\n does not answer";
        line = "the audio server does not answer" + (line.empty() ? "" : " (" + line + ")");
    } else if (reason.empty()) {
        reason = "no audio server or device\n (JACK, PulseAudio, ALSA)";
    }
    noSoundText = "NO SOUND - no audio stream:\n " + reason;
    ofLogWarning("Velmoor") << "NO SOUND: " << line << ". A run can still be started, in silence.";
}

void ofApp::update() {
    followSound();
    ofBackground(255, 255);
}
