// The score's drawing classes at their largest, into a 1920x1080 frame
// buffer: 8 curves each holding a full path of 1500 glyphs, 8 fragment grids
// of 10 rows x 12 columns and a cloud of 10 x 12. Reports the time per frame
// against the 16.7 ms of a 60 Hz frame, the part spent in the classes'
// calls, and the GL draw calls per frame against the meshes drawn.
// Usage: score_classes_bench [frames]
#include <GL/glew.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Fragtext.h"
#include "fragCloud.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"
#include "phraseTables.h"
#include "singleBez.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float W = 1920, H = 1080;
const std::string adf = "/usr/share/fonts/truetype/adf/AccanthisADFStd-";

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident memory of the process in MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096 / (1024.0 * 1024.0);
}

// CPU time of this thread: what the classes cost without the waits for the
// rasteriser's threads when a full batch is handed over.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A curve whose path already holds all its glyphs: pieces of one to five
// characters of its phrase, as section 0 begins, scattered over the screen.
void fillPath(singleBez& curve, int seed) {
    const std::string& phrase = curve.phrases[1];
    curve.needNewCurve = 0;
    curve.glyphCount = singleBez::alphaCapacity;
    curve.stepIndex = 0;
    curve.amplitude = 90;
    curve.minFrames = 1e9f;  // no glyph step: the path stays full
    curve.brightness = 1;
    curve.colourR = 80;
    curve.colourG = 200;
    curve.colourB = 10;
    for (int g = 0; g < singleBez::alphaCapacity; ++g) {
        const size_t length = 1 + static_cast<size_t>((g + seed) % 5);
        curve.glyphText[g] = phrase.substr(static_cast<size_t>(g) % (phrase.size() - 5), length);
        const float x = static_cast<float>((g * 37 + seed * 101) % 1900);
        const float y = static_cast<float>(40 + (g * 53 + seed * 67) % 1030);
        const float scale = 0.3f + 0.7f * static_cast<float>(g % 10) / 10;
        curve.glyphX[g] = x;
        curve.glyphY[g] = y;
        curve.glyphAlpha[g] = 255;
        ofVboMesh& mesh = curve.glyphMesh[g];
        mesh = curve.font.getStringMesh(curve.glyphText[g], 0, 0);
        for (size_t v = 0; v < mesh.getNumVertices(); ++v)
            mesh.setVertex(v, ofVec3f(x, y) + mesh.getVertex(v) * scale);
    }
}

template <class Fragments>
int fragmentsDrawn(const Fragments& f, bool needsScreen) {
    int drawn = 0;
    const int rows = std::min({f.rows, 10, static_cast<int>(f.phrases.size())});
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < std::min(f.cols, 2000); ++j) {
            const float x = f.fragX[i][j], y = f.fragY[i][j];
            const bool screen = 0 <= x && x < f.width && 0 <= y && y < f.height;
            if ((screen || !needsScreen) && 0 < x && x < f.width + 40 && 0 < y && y < f.height + 60) ++drawn;
        }
    return drawn;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no display: set DISPLAY\n");
        return 1;
    }
    ofSetFrameLimiterEnabled(false);
    ofGLFWWindowSettings settings;
    settings.setSize(640, 360);
    settings.numSamples = 0;
    auto window = ofCreateWindow(settings);
    ofGLRenderer& renderer = *ofGLRenderer::current();

    std::vector<std::vector<std::string>> longPhrases, mediumPhrases, shortPhrases;
    fillPhraseTablesInListedOrder(longPhrases, mediumPhrases, shortPhrases);

    // The score's fonts at a 1920 pixel wide window (scale 1.5).
    ofTrueTypeFont curveFont, cloudFont;
    curveFont.load(adf + "Regular.otf", 55);
    cloudFont.load(adf + "Bold.otf", 45);
    const int gridSizes[] = {150, 55, 40, 40, 49, 40, 45, 45};
    std::vector<ofTrueTypeFont> gridFonts(8);
    for (int k = 0; k < 8; ++k) gridFonts[k].load(adf + (k < 6 ? "Regular.otf" : "Bold.otf"), gridSizes[k]);
    if (!curveFont.isLoaded()) {
        std::fprintf(stderr, "score fonts missing: run tools/setup.sh\n");
        return 1;
    }

    const double memoryBefore = residentMb();
    std::vector<std::unique_ptr<singleBez>> curves;
    std::vector<std::unique_ptr<Fragtext>> grids;
    for (int k = 0; k < 8; ++k) {
        curves.push_back(std::make_unique<singleBez>(longPhrases[k % 2], 5, curveFont, 1, 30, 1, 0, 1, 0));
        curves[k]->setup();
        curves[k]->width = W;
        curves[k]->height = H;
        fillPath(*curves[k], k);

        // Section 1 gives its grids the short tables; half the grids show
        // whole phrases, half pieces of them (schemes 10 to 12).
        const float scheme = k % 2 ? 3.0f : 11.0f;
        grids.push_back(std::make_unique<Fragtext>(10, 12, 8, shortPhrases[k % 5], gridFonts[k],
                                                   W * (k + 0.5f) / 8, H * 0.3f, 0.3f * W, 0.5f * H,
                                                   scheme, 60, 20, 90));
        grids[k]->setup();
        grids[k]->width = W;
        grids[k]->height = H;
    }
    std::vector<std::string> cloudPhrases = longPhrases[2];
    while (cloudPhrases.size() < 10) cloudPhrases.push_back(cloudPhrases[cloudPhrases.size() % 5]);
    fragCloud cloud(10, 12, 9, cloudPhrases, cloudFont, W / 2, H / 2, W, H, 3, 70);
    cloud.setup();
    cloud.width = W;
    cloud.height = H;
    const double memoryObjects = residentMb() - memoryBefore;

    ofFbo fbo;
    fbo.allocate(1920, 1080, GL_RGBA, 0);
    if (!fbo.isAllocated()) return 1;

    double totalMs = 0, buildMs = 0, classMs = 0, curveMs = 0, gridMs = 0, cloudMs = 0, worstMs = 0;
    long drawCalls = 0, meshes = 0, glyphMeshes = 0, fragmentMeshes = 0;
    for (int f = 0; f < frames + 1; ++f) {
        const auto start = Clock::now();
        renderer.startFrame();
        fbo.begin();
        ofSetColor(0, 0, 0, 12);
        ofDrawRectangle(0, 0, W, H);  // the trail rectangle
        const auto classesStart = Clock::now();
        const double cpu0 = threadCpuMs();
        for (auto& curve : curves) curve->updateAndDraw();
        const double cpu1 = threadCpuMs();
        for (auto& grid : grids) {
            grid->applyColourScheme();
            grid->updateAndDraw();
        }
        const double cpu2 = threadCpuMs();
        cloud.updateAndDraw();
        const double cpu3 = threadCpuMs();
        const double inClasses = msSince(classesStart);
        fbo.end();
        ofSetColor(255);
        fbo.draw(0, 0, 640, 360);
        renderer.finishFrame();
        glFinish();  // count llvmpipe's rasterising in the frame
        const double ms = msSince(start);
        window->swapBuffers();
        if (f == 0) continue;  // the first frame grows the fonts' own meshes

        // The same calls again with no renderer current, where drawing does
        // nothing: what building texts and meshes and placing them costs alone.
        ofGLRenderer::setCurrent(nullptr);
        const double build0 = threadCpuMs();
        for (auto& curve : curves) curve->updateAndDraw();
        for (auto& grid : grids) {
            grid->applyColourScheme();
            grid->updateAndDraw();
        }
        cloud.updateAndDraw();
        buildMs += threadCpuMs() - build0;
        ofGLRenderer::setCurrent(&renderer);

        totalMs += ms;
        classMs += inClasses;
        curveMs += cpu1 - cpu0;
        gridMs += cpu2 - cpu1;
        cloudMs += cpu3 - cpu2;
        worstMs = std::max(worstMs, ms);
        drawCalls += renderer.getDrawCallCount();
        long glyphs = 0, fragments = 0;
        for (auto& curve : curves) glyphs += std::min(curve->glyphCount, singleBez::alphaCapacity);
        for (auto& grid : grids) fragments += fragmentsDrawn(*grid, false);
        fragments += fragmentsDrawn(cloud, true);
        glyphMeshes += glyphs;
        fragmentMeshes += fragments;
        meshes += glyphs + fragments;
    }
    const double perFrame = totalMs / frames;
    std::printf("score classes: 8 curves x 1500 glyphs, 8 grids and a cloud of 10 x 12, 1920x1080, %d frames\n",
                frames);
    std::printf("memory of the 8 curves (paths filled), 8 grids and the cloud: %.0f MB\n", memoryObjects);
    std::printf("ms per frame: %.2f (%.0f%% of 16.7 ms), worst %.2f ms\n", perFrame, 100.0 * perFrame / 16.7,
                worstMs);
    std::printf("of which in the classes' calls: %.2f ms (%.0f%% of 16.7 ms), waits for the rasteriser included\n",
                classMs / frames, 100.0 * classMs / frames / 16.7);
    const double cpuMs = (curveMs + gridMs + cloudMs) / frames;
    std::printf("main-thread CPU in the classes (texts, meshes, placing, batching): %.2f ms (%.0f%% of 16.7 ms):"
                " curves %.2f, grids %.2f, cloud %.2f\n",
                cpuMs, 100.0 * cpuMs / 16.7, curveMs / frames, gridMs / frames, cloudMs / frames);
    std::printf("  of which building texts and meshes and placing them, without GL: %.2f ms (%.0f%% of 16.7 ms)\n",
                buildMs / frames, 100.0 * buildMs / frames / 16.7);
    std::printf("  the rest of it is llvmpipe's vertex work and binning on the calling thread\n");
    std::printf("the rest of the frame is llvmpipe's fill of the 1920x1080 buffer (software rasteriser under Xvfb)\n");
    std::printf("meshes drawn per frame: %ld (%ld glyphs, %ld fragments)\n", meshes / frames,
                glyphMeshes / frames, fragmentMeshes / frames);
    std::printf("GL draw calls per frame: %ld (%.4f per mesh)\n", drawCalls / frames,
                static_cast<double>(drawCalls) / static_cast<double>(std::max(1L, meshes)));
    return 0;
}
