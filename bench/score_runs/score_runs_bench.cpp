// Section 0 with all eight voices loud on score windows of 1280x720 and
// 1920x1080: the worst and median frame times as shares of a 60 Hz frame,
// the resident memory after the score set-up, and the time from the start to
// the first drawn score frame. The engine is not started: the score's
// messages go nowhere, which costs nothing worth measuring.
//
//   score_runs_bench [frames per sample point]   (default 600)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ofApp.h"
#include "ofMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

uint64_t clockMs = 1000;

void runSize(int width, int height, int framesPerPoint) {
    const Clock::time_point start = Clock::now();
    const double rssBefore = residentMegabytes();
    ofGLFWWindowSettings settings;
    settings.setSize(width, height);
    settings.setPosition(ofVec2f(0, 0));
    std::shared_ptr<ofAppBaseWindow> window = ofCreateWindow(settings);
    const double windowMs = millisSince(start);
    // What the window costs by itself: clear, multisample resolve, swap.
    std::vector<double> empty;
    for (int i = 0; i < 60; ++i) {
        const Clock::time_point frameStart = Clock::now();
        ofRunOneFrame();
        empty.push_back(millisSince(frameStart));
    }
    std::sort(empty.begin(), empty.end());
    const double emptyMedian = empty[empty.size() / 2];
    const Clock::time_point setupStart = Clock::now();

    auto app = std::make_unique<ofApp>();
    app->setupScore();
    const double rssAfter = residentMegabytes();
    ofAddListener(window->events().update, app.get(), &ofApp::updateScore, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(window->events().draw, app.get(), &ofApp::drawScore, OF_EVENT_ORDER_AFTER_APP);

    // What the performance set-up and a space start would have set.
    app->introOffset = 5000;
    app->lowPitch = 55;
    app->highPitch = 91;
    app->running = 1;
    app->requestedSection = 0;
    app->runStart = static_cast<float>(clockMs);

    ofSetElapsedTimeMillis(clockMs += 17);
    ofRunOneFrame();
    const double firstFrameMs = millisSince(setupStart);

    const double frameBudget = 1000.0 / 60;
    int frameIndex = 0;
    // Frames at section time T with every voice at amplitude; the median per
    // point shows where in the section the cost lies.
    auto sample = [&](float T, float amplitude, std::vector<double>& times) {
        std::vector<double> here;
        app->sectionStart[0] = app->pieceClock - T;
        for (int i = 0; i < framesPerPoint; ++i, ++frameIndex) {
            for (int k = 0; k < 8; ++k) {
                app->voiceAmplitudes[k] = amplitude;
                app->voicePitches[k] = static_cast<float>(73 + 17 * std::sin(frameIndex / (30.0 + 5 * k)));
            }
            ofSetElapsedTimeMillis(clockMs += (frameIndex % 3 == 2 ? 16 : 17));
            const Clock::time_point frameStart = Clock::now();
            ofRunOneFrame();
            here.push_back(millisSince(frameStart));
        }
        times.insert(times.end(), here.begin(), here.end());
        std::sort(here.begin(), here.end());
        return here[here.size() / 2];
    };
    std::vector<double> quiet, times;
    // Curves creep with single small glyphs: mostly the frame buffer pass.
    const double quietMedian = sample(10000, 0, quiet);
    std::string perPoint;
    for (float T : {10000.0f, 60000.0f, 120000.0f, 165000.0f, 180000.0f, 198000.0f}) {
        char text[64];
        std::snprintf(text, sizeof text, " %.0fs %.1f", T / 1000, sample(T, 85, times));
        perPoint += text;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], worst = times.back();
    std::printf("section 0, 8 loud voices, %dx%d: median %.2f ms (%.0f%% of 16.7 ms), worst %.2f ms (%.0f%%), %zu frames\n",
                width, height, median, 100 * median / frameBudget, worst, 100 * worst / frameBudget, times.size());
    std::printf("  median by section time (ms):%s; every voice silent %.2f ms; the empty window alone %.2f ms\n",
                perPoint.c_str(), quietMedian, emptyMedian);
    std::printf("  resident memory after the score set-up: %.0f MB (the set-up added %.0f MB; against a budget of ~450 MB)\n",
                rssAfter, rssAfter - rssBefore);
    std::printf("  start to the first score frame: %.0f ms (window %.0f ms, then set-up and the first frame)\n",
                windowMs + firstFrameMs, windowMs);
    std::fflush(stdout);
    ofRemoveListener(window->events().update, app.get(), &ofApp::updateScore, OF_EVENT_ORDER_AFTER_APP);
    ofRemoveListener(window->events().draw, app.get(), &ofApp::drawScore, OF_EVENT_ORDER_AFTER_APP);
    app.reset();  // its fonts go while their window's context is current
    window->setWindowShouldClose();
    ofRunOneFrame();
}

}  // namespace

int main(int argc, char** argv) {
    const int framesPerPoint = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    // "../Resources/data/" from the working folder must reach the fonts.
    char pattern[] = "/tmp/velmoor-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path folder = pattern;
    fs::create_directories(folder / "Resources");
    fs::create_directory_symlink(SCORE_BENCH_DATA, folder / "Resources" / "data");
    if (chdir((folder / "Resources").c_str()) != 0) return 1;

    ofSetTimeModeManual(true);
    ofSetFrameLimiterEnabled(false);
    runSize(1280, 720, framesPerPoint);
    runSize(1920, 1080, framesPerPoint);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
