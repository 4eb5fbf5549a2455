// The application object: owns the whole program's state for both windows.
// Its callbacks serve the control window; updateScore/drawScore serve the
// score window; audioIn/audioOut and the Pd receivers run on the audio
// thread (and on the main thread when the patch answers a message at once).
#pragma once

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <RtAudio.h>

#include "audioChoice.h"
#include "audioProbe.h"
#include "consoleQueue.h"
#include "ofMain.h"
#include "ofxPd.h"
#include "relaxedFloat.h"
#include "takeKeeper.h"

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
    // Starts making the score's curves and grids on helper threads, and
    // fills the phrase tables; needs no window. setupScore takes the objects,
    // and starts them itself when this was not called. Until then the phrase
    // tables, curves and grids are the helpers' to read and write.
    void startScoreObjects();
    // Starts rendering the score's fonts for a score window of this width
    // (main thread, a GL context current); setupScore takes them when its
    // window has that width.
    void prepareScoreFonts(int width);
    void setupScore();
    void updateScore(ofEventArgs& args);
    void drawScore(ofEventArgs& args);
    void prepareScoreDrawing();

    // A control message to the patch: key and value as a two-atom list.
    void sendToPd(const std::string& receiver, const std::string& key, float value);
    void sendToPd(const std::string& receiver, const std::string& key, const std::string& value);

    // Probes the devices and starts the sound stream; false when the audio
    // library could not even be constructed. The probe is waited for with a
    // bound, the stream opens in the background: followSound (every update)
    // takes what comes later, and noSoundText says when there is no sound.
    bool startAudio();
    bool openSound(AudioProbe probe);
    void followSound();
    // The ten window positions and sound times the patch is told.
    void sendScorePositions();

    // ---- transport (main thread) ----
    void requestSection(int section);
    void sendWidthAndRange();
    void setInstrumentGain(float gain);
    void stopReset();
    // Run as the first step of the control window's draw while a reset is due;
    // it acts once the stop's fades have played (see transport.cpp).
    void deferredReset();
    void sendAllLevels();
    // The four ways a run starts and the four ways it stops, each with its
    // own messages to the patch (in the order the patch is used to).
    enum class RunStart { spaceKey, sectionKey, liveButton, soundfileButton };
    enum class RunStop { spaceKey, sKey, liveButton, soundfileButton };
    void startRun(RunStart how, int section = 0);
    void stopRun(RunStop how);
    // Escape: the take closed first, then out without static destructors,
    // which the audio thread may still be running under.
    [[noreturn]] void leaveNow(int status);

    // ---- takes (main thread; see takeControl.cpp) ----
    // Writes the engine's console lines that the audio thread queued, and
    // hands the take's to the keeper.
    void drainConsole();
    // The Desktop folder, absolute, for the patch; empty (and said) when none.
    std::string recordingFolder();
    // First in every control frame: start-up mend, console, the take's close.
    void serviceTake();
    // A stop: the fades and the take's close are waited for from here.
    void takeStopped();
    // The reset after a stop waits for the take's files and the fades.
    bool resetMayRun();
    void resetDone();
    // Every way out: the take is stopped and waited for (bounded).
    void closeTakeForExit();

    // The test-tone, reset-faders, INFO and score buttons; only while idle.
    void pressControlButtons(int x, int y);

    // ---- owned objects ----
    std::vector<ofVec2f> slotPositions;
    ofImage_<unsigned char> keyboardImage;
    pd::Patch patch;
    std::vector<RtAudio::DeviceInfo> audioDevices;
    std::shared_ptr<RtAudio> deviceProbe;
    // Running from construction on; the set-up takes it at its probe step.
    PendingAudioProbe pendingAudioProbe = startAudioProbe();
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

    // ---- takes and console ----
    ConsoleQueue consoleLines;  // engine (lock held) to main thread
    TakeKeeper take;
    bool drainingConsole = false, startupTakesMended = false;
    // Frames the audio callback has run, and its worst gap between two
    // starts since the main thread last asked it to forget (audio thread writes).
    std::atomic<unsigned long long> audioFramesDone{0};
    std::atomic<long long> worstCallbackGapNs{0};
    std::atomic<bool> forgetCallbackGaps{false};
    long long lastCallbackNs = 0;  // audio thread only
    unsigned long long stopAudioFrames = 0;
    double stopWallMs = 0, gapReportDueMs = 0;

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
    // Texts rebuilt every frame into buffers kept here, so a frame allocates nothing.
    std::string inputDeviceText, outputDeviceText, sectionText, pieceClockText, sectionClockText;
    std::string decayText, wetText;
    // The sound's way to a running stream; the plain words shown in place of
    // the device lines while there is no sound (empty otherwise).
    SoundStage soundStage = SoundStage::notStarted;
    std::shared_ptr<AudioChoiceRecord> soundChoices;
    std::string noSoundText;
    // The last stage of draw: reverb, strips, meters, scale and trigger slider.
    void drawMixer();

    // ---- faders, pointers, trigger ----
    float inputGain, inputKnobY, instKnobY, instGain, masterKnobY, masterGain, fxKnobY, fxGain;
    float reverbDecay;
    int hover;
    // The control window, taken in its own draw: mouse events can arrive while
    // the score window is the current one, and the cursor belongs to this window.
    std::weak_ptr<ofAppBaseWindow> controlWindowHandle;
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

    // ---- score: objects built once by setupScore, fields changed by the sections ----
    std::vector<float> leadSlotColour;  // r, g, b of word slot 7
    ofTrueTypeFont fontBoldItalic50, fontBoldItalic35, fontRegular100, fontRegular37, fontBold30,
        fontBoldItalic25, fontRegular33, fontBold27, fontRegular27, fontRegular45, fontRegular35;
    std::vector<ofTrueTypeFont> fontChoices;
    std::vector<float> cueTimes;  // 7 cue times of the current section, ms
    std::vector<std::shared_ptr<singleBez>> curves;
    std::vector<std::shared_ptr<Fragtext>> fragGrids;
    std::vector<std::shared_ptr<wordsFade>> wordSlots;  // slot 7 is the lead slot
    std::vector<fragCloud*> clouds;  // made by setupScore, deleted with the app
    std::future<void> scoreObjectsMade;  // curves and grids, while startScoreObjects makes them
    std::vector<float> slotState;     // 0 idle, 1 fired, 2 fading
    std::vector<float> slotEndTimes;  // ms of section time; 0 = none
    float blackFadeAlpha, trailAlpha;
    // Whether the driver has been shown the score's ways of drawing (see drawScore).
    bool scoreDrawingPrepared = false;
    int stage;
    // Section 1's grids: the section time at which they were armed, whether
    // they are, the following grids' spread, and the frame counters that the
    // stage lets run (grid k reads counter min(k, 5)).
    float gridCueBase = 0;
    int gridsArmed = 0;
    float spreadWidth = 0;
    std::array<float, 6> gridCounters{};

    // ---- score: phrase tables (index 0..4 = groups A..E) and heading lines ----
    std::vector<std::vector<std::string>> longPhrases, mediumPhrases, shortPhrases;
    std::vector<std::vector<std::string>> shuffledShortCopies;  // 8 lists, filled by section starts
    std::vector<std::string> headingText;                       // 3 lines
    int earlySlotCounter;
    float leadSlotCounter, lateSlotCounter, slotCounter, slotPositionCounter;

    // A copy of list shuffled twice with rand(); draws 2n numbers.
    std::vector<std::string> shuffledCopy(std::vector<std::string> list);

    // ---- score: sections (main thread, from updateScore/drawScore) ----
    void updateSection0();
    void drawSection0();
    void updateSection1();
    void drawSection1();
    // Section 1's parts of its draw: grid k of 0 to 6, grid 7, and the
    // firing of slot k of 0 to 6 (phrase, font, place, size, colour).
    void drawSection1Grid(int k);
    void drawSection1LeadGrid();
    void fireSection1Slot(int k);
    void updateSection2();
    void drawSection2();
    // What every section's one-time initialisation shares: the flag and the
    // four phrase counters first; later the slot end times, then the stamps
    // and T back to 0.
    void beginSectionInit(int section);
    void setSlotEndTimesAndZeroClock();
    // Takes the section's stamp when it is still 0 and sets T from the piece clock.
    void latchSectionClock(int section);
    // The user's Desktop folder for the patch; empty when there is none.
    static std::string desktopFolder();

    // ---- score: word slots and headings ----
    // Phrase counters: "advance first" steps then reads, "take first" reads
    // then steps; both wrap to 0 before reading past the table's end.
    const std::string& phraseAdvanceFirst(int& counter, const std::vector<std::string>& table);
    const std::string& phraseAdvanceFirst(float& counter, const std::vector<std::string>& table);
    const std::string& phraseTakeFirst(float& counter, const std::vector<std::string>& table);
    // Slot k at its slotPositions place, wrapped to the right edge when far
    // right, at size random(5) + baseSize.
    void placeSlotByPosition(int k, float baseSize);
    // The lead slot's place and size in sections 0 and 2.
    void placeLeadSlot();
    // Slot k fires: hands it the phrase (text only) and marks it fired.
    void fireSlot(int k, const std::string& phrase);
    // One frame of the end-margin cycle (section 0) for a slot already fired.
    void slotEndMarginStep(int k);
    // One frame of the fading cycle (sections 1 and 2); draw = false updates
    // and fades the slot without drawing it.
    void slotFadingStep(int k, bool draw = true);
    // One frame of the heading fade: ramps up by step once fadeInBegun,
    // otherwise falls by fallStep while fadeOutDue.
    void headingFadeStep(bool fadeInBegun, float step, bool fadeOutDue, float fallStep);
};
