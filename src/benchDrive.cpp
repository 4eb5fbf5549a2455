#include "benchDrive.h"

#include <cmath>
#include <cstdlib>

#include "ofApp.h"
#include "ofBenchProbe.h"

namespace {

struct BenchDrive {
    ofApp* app = nullptr;
    int loudVoices = -1;  // -1: the voices are the patch's
    long frame = 0;

    // Before the score's update, so its sections see this frame's voices.
    void setVoices(ofEventArgs&) {
        ++frame;
        for (int k = 0; k < 8; ++k) {
            const bool loud = k < loudVoices;
            app->voiceAmplitudes[k] = loud ? 85.0f : 0.0f;
            app->voicePitches[k] =
                loud ? static_cast<float>(73 + 17 * std::sin(static_cast<double>(frame) / (30.0 + 5 * k))) : 0.0f;
        }
    }

    // After the update, which may have moved on to the next section.
    void tagFrame(ofEventArgs&) { ofBenchProbe::setTag(app->running == 1 ? app->currentSection : -1); }
};

}  // namespace

void attachBenchDrive(ofAppBaseWindow& scoreWindow, ofApp& app) {
    const char* voices = std::getenv("VELMOOR_BENCH_VOICES");
    if (!voices && !ofBenchProbe::active()) return;
    static BenchDrive drive;
    drive.app = &app;
    if (voices) {
        drive.loudVoices = std::atoi(voices);
        ofAddListener(scoreWindow.events().update, &drive, &BenchDrive::setVoices, OF_EVENT_ORDER_BEFORE_APP);
    }
    if (ofBenchProbe::active())
        ofAddListener(scoreWindow.events().draw, &drive, &BenchDrive::tagFrame, OF_EVENT_ORDER_BEFORE_APP);
}
