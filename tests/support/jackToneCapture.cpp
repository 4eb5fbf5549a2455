// A JACK client for the end-to-end tests: plays a steady sine into a
// program's first input port and records the program's first two output
// ports, from the moment it has connected to them until it is told to stop
// (SIGTERM or SIGINT) or its buffer is full. Then it writes what it recorded
// as raw 32-bit float stereo, interleaved, at the server's rate.
//
// Usage: jack_tone_capture CLIENT OUT.raw SECONDS HZ AMPLITUDE
//   CLIENT   the program's JACK client name (its ports are CLIENT:...)
//   SECONDS  the most it records
// Prints "connected" (flushed) once it records, and at the end the frames
// it wrote. Exits 1, saying why, when the program's ports never appear.
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};
void requestStop(int) { stopRequested = true; }

struct Capture {
    jack_port_t* tone = nullptr;
    jack_port_t* in[2] = {nullptr, nullptr};
    double phase = 0, step = 0, amplitude = 0;
    std::vector<float> recorded;  // made before the client runs: the callback never allocates
    std::atomic<size_t> frames{0};
    std::atomic<bool> recording{false};
};

// The JACK process thread.
int process(jack_nframes_t n, void* arg) {
    auto& c = *static_cast<Capture*>(arg);
    auto* tone = static_cast<float*>(jack_port_get_buffer(c.tone, n));
    for (jack_nframes_t i = 0; i < n; ++i) {
        tone[i] = float(c.amplitude * std::sin(c.phase));
        c.phase = std::fmod(c.phase + c.step, 2 * M_PI);
    }
    if (!c.recording.load(std::memory_order_acquire)) return 0;
    const auto* left = static_cast<const float*>(jack_port_get_buffer(c.in[0], n));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(c.in[1], n));
    size_t at = c.frames.load(std::memory_order_relaxed);
    for (jack_nframes_t i = 0; i < n && (at + 1) * 2 <= c.recorded.size(); ++i, ++at) {
        c.recorded[at * 2] = left[i];
        c.recorded[at * 2 + 1] = right[i];
    }
    c.frames.store(at, std::memory_order_release);
    return 0;
}

// The program's audio ports of one direction, by name; empty until it has them.
std::vector<std::string> programPorts(jack_client_t* client, const std::string& program, unsigned long flags) {
    std::vector<std::string> names;
    const std::string pattern = "^" + program + ":";
    if (const char** ports = jack_get_ports(client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags)) {
        for (const char** p = ports; *p; ++p) names.emplace_back(*p);
        jack_free(ports);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s CLIENT OUT.raw SECONDS HZ AMPLITUDE\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1], outFile = argv[2];
    const double seconds = std::atof(argv[3]), hz = std::atof(argv[4]);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    jack_status_t status;
    jack_client_t* client = jack_client_open("velmoor-tone-capture", JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "jack_tone_capture: no JACK server (status 0x%x)\n", unsigned(status));
        return 1;
    }
    Capture c;
    const double rate = jack_get_sample_rate(client);
    c.step = 2 * M_PI * hz / rate;
    c.amplitude = std::atof(argv[5]);
    c.recorded.assign(size_t(seconds * rate) * 2, 0.0f);
    c.tone = jack_port_register(client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    c.in[0] = jack_port_register(client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    c.in[1] = jack_port_register(client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (!c.tone || !c.in[0] || !c.in[1] || jack_set_process_callback(client, process, &c) != 0 ||
        jack_activate(client) != 0) {
        std::fprintf(stderr, "jack_tone_capture: could not set up its ports\n");
        jack_client_close(client);
        return 1;
    }

    // The program opens its stream a moment after its windows: wait (bounded).
    std::vector<std::string> outs, ins;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((outs.size() < 2 || ins.empty()) && !stopRequested) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "jack_tone_capture: waited 30 s in vain for the ports of %s\n", program.c_str());
            jack_client_close(client);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        outs = programPorts(client, program, JackPortIsOutput);
        ins = programPorts(client, program, JackPortIsInput);
    }
    if (jack_connect(client, outs[0].c_str(), jack_port_name(c.in[0])) != 0 ||
        jack_connect(client, outs[1].c_str(), jack_port_name(c.in[1])) != 0 ||
        jack_connect(client, jack_port_name(c.tone), ins[0].c_str()) != 0) {
        std::fprintf(stderr, "jack_tone_capture: could not connect to %s\n", program.c_str());
        jack_client_close(client);
        return 1;
    }
    c.recording.store(true, std::memory_order_release);
    std::printf("connected\n");
    std::fflush(stdout);

    while (!stopRequested && (c.frames.load(std::memory_order_acquire) + 1) * 2 <= c.recorded.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    c.recording.store(false, std::memory_order_release);
    jack_deactivate(client);
    jack_client_close(client);

    const size_t frames = c.frames.load(std::memory_order_acquire);
    FILE* out = std::fopen(outFile.c_str(), "wb");
    if (!out || std::fwrite(c.recorded.data(), sizeof(float), frames * 2, out) != frames * 2) {
        std::fprintf(stderr, "jack_tone_capture: could not write %s\n", outFile.c_str());
        if (out) std::fclose(out);
        return 1;
    }
    std::fclose(out);
    std::printf("%zu frames\n", frames);
    return 0;
}
