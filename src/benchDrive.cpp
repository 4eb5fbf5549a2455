#include "benchDrive.h"

#include "ofApp.h"
#include "ofBenchProbe.h"

namespace {

struct BenchDrive {
    ofApp* app = nullptr;

    // After the update, which may have moved on to the next section.
    void tagFrame(ofEventArgs&) { ofBenchProbe::setTag(app->running == 1 ? app->currentSection : -1); }
};

}  // namespace

void attachBenchDrive(ofAppBaseWindow& scoreWindow, ofApp& app) {
    if (!ofBenchProbe::active()) return;
    static BenchDrive drive;
    drive.app = &app;
    ofAddListener(scoreWindow.events().draw, &drive, &BenchDrive::tagFrame, OF_EVENT_ORDER_BEFORE_APP);
}
