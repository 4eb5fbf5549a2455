// Performance set-up of the control window, and its per-frame background.
#include <cstdio>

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

bool ofApp::startAudio() {
    // Started with the object; a second set-up probes again.
    AudioProbe probe = pendingAudioProbe.valid() ? pendingAudioProbe.get() : probeAudioDevices();
    if (probe.constructionError) {
        probe.constructionError->printMessage();
        return false;
    }
    if (probe.listingError) probe.listingError->printMessage();
    const unsigned defaultOutput = probe.defaultOutputDevice();
    const unsigned defaultInput = probe.defaultInputDevice();
    deviceProbe = probe.audio;
    deviceCount = static_cast<int>(probe.deviceCount);
    audioDevices = std::move(probe.devices);

    // With no audio server the library lists no devices but still reports
    // default index 0: the names then stay empty instead of reading past the list.
    const bool inputListed = defaultInput < audioDevices.size();
    if (defaultOutput < audioDevices.size()) outputDeviceName = audioDevices[defaultOutput].name;
    if (inputListed) inputDeviceName = audioDevices[defaultInput].name;

    // Under JACK, PulseAudio and ALSA the default input is nearly always
    // device 0, so its index says nothing: its own inputs decide.
    inputChannels = inputListed && audioDevices[defaultInput].inputChannels >= 4 ? 4 : 2;
    outputChannels = 2;

    // The stream opens on the devices just found, under the program's name.
    ofSoundStreamDevices devices;
    devices.api = deviceProbe->getCurrentApi();
    devices.outputDevice = static_cast<int>(defaultOutput);
    devices.inputDevice = static_cast<int>(defaultInput);
    devices.clientName = "Velmoor";
    // Opened and started on a thread of the stream's own: the JACK server's
    // answers take a few of its periods, and nothing until the first
    // callback needs the stream. Whatever touches the stream later waits for it.
    soundStream.setupInBackground(this, outputChannels, inputChannels, sampleRate, pdBlockSize * pdTicksPerBuffer, 3,
                                  devices);
    return true;
}

void ofApp::update() {
    ofBackground(255, 255);
}
