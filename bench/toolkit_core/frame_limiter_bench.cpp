// Frame limiter benchmark: the control and score windows as the program
// opens them, cleared to white and black, run for a number of frames at the
// default target of 60 per second. Reports the rate held and how even the
// frame intervals are. Usage: frame_limiter_bench [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ofMain.h"

namespace {
ofGLFWWindowSettings windowAt(int w, int h, float x, float y) {
    ofGLFWWindowSettings s;
    s.setGLVersion(2, 1);
    s.numSamples = 4;
    s.setSize(w, h);
    s.setPosition(ofVec2f(x, y));
    return s;
}

struct WhiteControl {
    void onUpdate(ofEventArgs&) { ofBackground(255, 255); }
};
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::printf("frame_limiter_bench: no DISPLAY, skipped\n");
        return 77;
    }
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    auto control = ofCreateWindow(windowAt(850, 700, 0, 0));
    auto score = ofCreateWindow(windowAt(1280, 720, 350, 0));
    ofSetBackgroundColor(0);
    WhiteControl white;
    ofAddListener(control->events().update, &white, &WhiteControl::onUpdate, OF_EVENT_ORDER_APP);

    using clock = std::chrono::steady_clock;
    std::vector<double> intervals;
    intervals.reserve(static_cast<size_t>(frames));
    ofRunOneFrame();
    clock::time_point last = clock::now();
    const clock::time_point start = last;
    for (int i = 0; i < frames && ofRunOneFrame(); ++i) {
        const clock::time_point now = clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    const double seconds = std::chrono::duration<double>(last - start).count();
    const double target = 1000.0 / ofGetTargetFrameRate();
    int within = 0;
    for (double ms : intervals) within += (ms > target * 0.9 && ms < target * 1.1) ? 1 : 0;
    std::sort(intervals.begin(), intervals.end());
    std::printf("frame limiter: %zu frames, %.2f frames per second (target %.0f)\n", intervals.size(),
                static_cast<double>(intervals.size()) / seconds, static_cast<double>(ofGetTargetFrameRate()));
    std::printf("frame interval ms: median %.2f, 95th %.2f, max %.2f; %.0f%% within 10%% of %.2f\n",
                intervals[intervals.size() / 2], intervals[intervals.size() * 95 / 100], intervals.back(),
                100.0 * within / static_cast<double>(intervals.size()), target);

    ofExitMainLoop();
    ofRunMainLoop();
    return 0;
}
