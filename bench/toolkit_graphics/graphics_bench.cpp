// Draws 12000 glyph meshes per frame into a 1920x1080 frame buffer, as the
// score's grids and curves do (copy the font's string mesh, move and scale
// every vertex, draw it with the glyph texture bound), and reports the time per
// frame against the 16.7 ms of a 60 Hz frame, the part of it spent on the
// CPU building and batching, and the draw calls per frame.
// Usage: toolkit_graphics_bench [frames] [meshes per frame]
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMesh.h"
#include "ofTrueTypeFont.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    const int meshesPerFrame = argc > 2 ? std::atoi(argv[2]) : 12000;
    if (!glfwInit()) {
        std::fprintf(stderr, "no display: set DISPLAY\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_SAMPLES, 4);
    GLFWwindow* window = glfwCreateWindow(640, 360, "graphics bench", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "could not open a GL 2.1 window\n");
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    if (glewInit() != GLEW_OK) return 1;
    {
        ofGLRenderer renderer;
        ofGLRenderer::setCurrent(&renderer);
        renderer.setWindowSize(640, 360);

        // The score's eleven fonts at their sizes on a 1920 pixel wide window.
        {
            const std::string adf = "/usr/share/fonts/truetype/adf/AccanthisADFStd-";
            const std::pair<const char*, int> scoreFonts[] = {
                {"Regular", 150}, {"Regular", 55},    {"BoldItalic", 75}, {"BoldItalic", 37},
                {"Bold", 45},     {"BoldItalic", 52}, {"Regular", 49},    {"Regular", 40},
                {"Bold", 40},     {"Regular", 67},    {"Regular", 52}};
            std::vector<ofTrueTypeFont> loaded(std::size(scoreFonts));
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < loaded.size(); ++i)
                loaded[i].load(adf + scoreFonts[i].first + ".otf", scoreFonts[i].second);
            std::printf("loading the 11 score fonts at 1920 px: %.0f ms\n",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }

        ofTrueTypeFont font;
        if (!font.load("/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 55)) return 1;
        font.setLetterSpacing(1.5555f);
        ofFbo fbo;
        fbo.allocate(1920, 1080, GL_RGBA, 0);
        if (!fbo.isAllocated()) return 1;

        // Fragments of one to four characters, like the grids' chunks.
        const char* const words[] = {"a", "of", "the", "wind", "s", "tone", "in", "air"};
        std::vector<ofVboMesh> source(meshesPerFrame), placed(meshesPerFrame);
        for (int i = 0; i < meshesPerFrame; ++i) source[i] = font.getStringMesh(words[i % 8], 0, 0);

        double totalMs = 0, buildMs = 0;
        int drawCalls = 0;
        long glyphs = 0;
        for (int f = 0; f < frames + 1; ++f) {
            const auto start = std::chrono::steady_clock::now();
            renderer.startFrame();
            fbo.begin();
            ofSetColor(0, 0, 0, 20);
            ofDrawRectangle(0, 0, 1920, 1080);  // the trail rectangle
            for (int i = 0; i < meshesPerFrame; ++i) {
                const ofVec3f at(static_cast<float>((i * 37 + f * 3) % 1920),
                                 static_cast<float>((i * 53) % 1080), 0);
                const float scale = 0.2f + 0.6f * static_cast<float>(i % 10) / 10;
                placed[i] = source[i];
                for (size_t v = 0; v < source[i].getNumVertices(); ++v)
                    placed[i].setVertex(v, at + source[i].getVertex(v) * scale);
                ofSetColor(255, (i * 7) % 256, 128, 200);
                font.getFontTexture().bind();
                placed[i].draw();
                font.getFontTexture().unbind();
                if (f == 0) glyphs += static_cast<long>(source[i].getNumVertices() / 4);
            }
            if (f > 0)
                buildMs += std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start).count();
            fbo.end();
            ofSetColor(255);
            fbo.draw(0, 0);
            renderer.finishFrame();
            glFinish();  // count the GPU's (llvmpipe's) work in the frame
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (f == 0) continue;  // the first frame grows the placed meshes
            totalMs += ms;
            drawCalls = renderer.getDrawCallCount();
            glfwSwapBuffers(window);
        }
        const double perFrame = totalMs / frames;
        std::printf("glyph meshes per frame: %d (%ld glyph quads)\n", meshesPerFrame, glyphs);
        std::printf("ms per frame: %.2f (%.0f%% of 16.7 ms)\n", perFrame, 100.0 * perFrame / 16.7);
        std::printf("draw calls per frame: %d\n", drawCalls);
        // The rest is the rasteriser's fill (llvmpipe under Xvfb is software).
        std::printf("of which building meshes and batching: %.2f ms (%.0f%% of 16.7 ms)\n",
                    buildMs / frames, 100.0 * buildMs / frames / 16.7);
        ofGLRenderer::setCurrent(nullptr);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
