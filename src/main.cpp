// Entry point: makes the application object, finds the displays, opens the
// control and score windows and runs the main loop.
#include <memory>

#include "benchDrive.h"
#include "ofApp.h"
#include "ofMain.h"
#include "windowLayout.h"

int main(int, char**) {
    // Made first: its audio device probe then asks the server, and the
    // score's curves and grids are made, while the windows open.
    // Value-initialised: every scalar member reads 0 until a set-up writes it.
    std::shared_ptr<ofApp> app(new ofApp());
    app->startScoreObjects();
    const std::vector<ofDisplayInfo> displays = ofListDisplays(32);

    const ofGLFWWindowSettings scoreSettings = scoreWindowSettings(displays);
    std::shared_ptr<ofAppBaseWindow> controlWindow = ofCreateWindow(controlWindowSettings());
    // The score's fonts render while its window opens.
    app->prepareScoreFonts(scoreSettings.getWidth());
    // Created last, the score window is current while the score sets itself up.
    std::shared_ptr<ofAppBaseWindow> scoreWindow = ofCreateWindow(scoreSettings);

    app->setupScore();

    ofAddListener(scoreWindow->events().draw, app.get(), &ofApp::drawScore, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(scoreWindow->events().update, app.get(), &ofApp::updateScore, OF_EVENT_ORDER_AFTER_APP);
    attachBenchDrive(*scoreWindow, *app);

    ofRunApp(controlWindow, app);
    ofRunMainLoop();

    app.reset();
    scoreWindow.reset();
    controlWindow.reset();
    return 0;
}
