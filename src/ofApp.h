// The application object: owns the whole program's state for both windows.
// Its callbacks serve the control window; updateScore/drawScore serve the
// score window; audioIn/audioOut and the Pd receivers run on the audio
// thread (and on the main thread when the patch answers a message at once).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <RtAudio.h>

#include "ofMain.h"
#include "ofxPd.h"
#include "relaxedFloat.h"

class singleBez;
class Fragtext;
class wordsFade;
class fragCloud;

class ofApp : public ofBaseApp, public pd::PdReceiver {
public:
    // Stops the audio thread before the members it reaches are destroyed.
    ~ofApp() override;

    // ---- control window (main thread) ----
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseScrolled(int x, int y, float scrollX, float scrollY) override;
    void mouseEntered(int x, int y) override;
    void mouseExited(int x, int y) override;
    void dragEvent(ofDragInfo info) override;
    void gotMessage(ofMessage message) override;

    // ---- audio thread: every buffer of the sound stream ----
    void audioIn(float* input, int bufferSize, int nChannels) override;
    void audioOut(float* output, int bufferSize, int nChannels) override;

    // ---- Pd receivers: audio thread, or main thread when the patch answers at once ----
    void receiveBang(const std::string& dest) override;
    void receiveFloat(const std::string& dest, float value) override;
    void receiveSymbol(const std::string& dest, const std::string& symbol) override;
    void print(const std::string& message) override;

    // ---- score window (main thread) ----
    void setupScore();
    void updateScore(ofEventArgs& args);
    void drawScore(ofEventArgs& args);

    // A control message to the patch: key and value as a two-atom list.
    void sendToPd(const std::string& receiver, const std::string& key, float value);
    void sendToPd(const std::string& receiver, const std::string& key, const std::string& value);

    // Probes the devices and starts the sound stream; false when the audio
    // library could not even be constructed.
    bool startAudio();
    // The ten window positions and sound times the patch is told.
    void sendScorePositions();

    // ---- transport (main thread) ----
    void requestSection(int section);
    void setInstrumentGain(float gain);
    void stopReset();
    // Run as the first step of the control window's draw while a reset is due.
    void deferredReset();
    void sendAllLevels();
    // The test-tone, reset-faders, INFO and score buttons; only while idle.
    void pressControlButtons(int x, int y);

    // ---- owned objects ----
    std::vector<ofVec2f> slotPositions;
    ofImage_<unsigned char> keyboardImage;
    pd::Patch patch;
    std::vector<RtAudio::DeviceInfo> audioDevices;
    std::shared_ptr<RtAudio> deviceProbe;
    std::string outputDeviceName, inputDeviceName;
    std::vector<int> curveOn;
    ofFbo scoreFbo;
    std::array<relaxedFloat, 8> voiceAmplitudes;
    std::array<relaxedFloat, 8> voicePitches;
    std::vector<std::string> pitchNames, amplitudeNames;
    std::vector<bool> sectionInitDone;
    ofSoundStream soundStream;
    ofTrueTypeFont fontMedium, fontLarge, fontSmall, fontHuge;
    std::string pdfPath;
    ofxPd pdWrapper;

    // ---- layout origins and devices (set-up) ----
    float rangeBlockY, mixerOffsetY, buttonsOffsetX;
    int deviceCount;
    int inputChannels, outputChannels;

    // ---- meters, written by the Pd receiver ----
    relaxedFloat inputMeter, instMeter, fxMeterL, fxMeterR, masterMeterL, masterMeterR;

    // ---- transport ----
    int resetRequested;
    float liveRun, soundfileMode, recordArmed;
    int running;
    int jumpFlag;

    // ---- control screen ----
    float lowPitch, highPitch;
    float clockMinutes, clockSeconds, sectionMinutes, sectionSeconds;
    int rangeWarningSteady;

    // ---- faders, pointers, trigger ----
    float inputGain, inputKnobY, instKnobY, instGain, masterKnobY, masterGain, fxKnobY, fxGain;
    float reverbDecay;
    int hover;
    float decayKnobY, reverbWet, wetKnobY, reverbDry, dryKnobY;
    float lowMarkerX, highMarkerX, committedLowX, committedHighX;
    float draggingLow, draggingHigh;
    float triggerLevel;

    // ---- control buttons ----
    float testTone;
    int faderResetArmed;

    // ---- score state shared with the control window ----
    float introOffset;
    int openingHeadingsDone;
    int requestedSection, currentSection;
    std::array<float, 3> sectionDurations;
    float pieceClock, runStart;
    std::array<float, 3> sectionStart;
    float sectionTime;
    int initialSent;
    int scoreFrameCounter;
    float scoreWidth, scoreHeight, scoreScale;
    float scoreThreshold, scoreAmplitudeMax;
    float headingAlpha, headingRamp;
    float startSound0Time, startSound1Time;
};
