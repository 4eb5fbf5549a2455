// Which audio server and devices the program's sound stream opens on: the
// probed default interface first, then each later interface in the audio
// library's order (JACK, PulseAudio, ALSA) whose devices can run at the
// piece's rate. A device with fewer inputs or outputs than asked opens with
// those it has (the instrument is mono, on input 1). What was refused, and
// why, is kept for the control screen and the console.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audioProbe.h"
#include "ofSoundStream.h"

// Where the sound is on its way from the probe to a running stream.
enum class SoundStage { notStarted, probing, opening, running, silent };

// Written by the opening thread while it chooses, read by the main thread:
// both under `lock`.
struct AudioChoiceRecord {
    std::mutex lock;
    // One line per interface that could not open, in the order tried.
    std::vector<std::string> refusals;
    // The first refusal that says more than "nothing there", in a few short
    // lines for the control screen; empty when none does.
    std::string screenReason;
    // The last way offered; once the stream runs, the one that opened.
    std::string serverName, inputName, outputName;
    int askedInputs = 0, inputs = 0, outputs = 0;
    // Every way was tried (the chooser answered "no more").
    bool exhausted = false;
};

// The interface's name as a performer knows it.
std::string audioServerName(RtAudio::Api api);

// The stream's choices, starting from the probe the set-up took. Outputs
// are asked for two; inputs for four when the input device has four or
// more, else two.
ofSoundStreamChoices audioChoices(AudioProbe first, int sampleRate, const std::string& clientName,
                                  std::shared_ptr<AudioChoiceRecord> record);
