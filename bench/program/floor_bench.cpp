// The floor of a window size: a frame that only clears, draws one unblended
// full-window textured quad and swaps, in a single-sample GL 2.1 window,
// timed from the clear to the end of the swap as the program's frames are.
// Plain GLFW and GL, so the floor does not move when the toolkit does.
// Prints one frame time in ms a line, and on standard error the CPU time of
// the whole process (the renderer's threads too) per frame, in ms.
//   bench_floor <width> <height> <frames> [x y]
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_floor <width> <height> <frames> [x y]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    if (!glfwInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window = glfwCreateWindow(width, height, "floor", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "could not open a GL 2.1 window\n");
        return 1;
    }
    if (argc > 5) glfwSetWindowPos(window, std::atoi(argv[4]), std::atoi(argv[5]));
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    if (glewInit() != GLEW_OK) return 1;

    // A texture of the window's size with something in every pixel.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    using clock = std::chrono::steady_clock;
    timespec cpuStart{}, cpuEnd{};
    for (int f = 0; f < frames + 3; ++f) {
        glfwPollEvents();
        if (f == 3) clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
        const clock::time_point start = clock::now();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(static_cast<float>(width), 0);
        glTexCoord2f(1, 1);
        glVertex2f(static_cast<float>(width), static_cast<float>(height));
        glTexCoord2f(0, 1);
        glVertex2f(0, static_cast<float>(height));
        glEnd();
        glfwSwapBuffers(window);
        const double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        if (f >= 3) std::printf("%.3f\n", ms);  // the first frames set the context up
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    const double cpuMs = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 +
                         static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6;
    if (frames > 0) std::fprintf(stderr, "%.3f\n", cpuMs / frames);
    glDeleteTextures(1, &texture);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
