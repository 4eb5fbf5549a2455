// A small JACK client for the end-to-end tests: listens to the ports it is
// given and prints, for every 100 ms of audio (of the server's frames, so a
// server in freewheel gives the same lines, only sooner), the RMS of each
// listened port and the amplitude of the listened ports' mean at each
// frequency asked. It can also play a sine into ports, as an instrument
// would. It ends after the given length of audio.
//
//   sound-probe SECONDS [--listen PORT]... [--at HZ]... [--freewheel]
//               [--tone HZ AMPLITUDE --feed PORT...]
//
// --freewheel runs the server as fast as its clients allow while the probe
// listens (JACK's mode for rendering offline), and back in real time after.
//
// Output: one line "start" once every connection is made, then per window
//   <window end in s> rms <rms of each port>... at <amplitude at each HZ>...
// Exits 1 with a line on stderr when the server, a port or a connection
// cannot be had, or the server goes away.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int maxPorts = 8;
constexpr int maxFrequencies = 16;
constexpr long ringWindows = 1 << 14;

struct Window {
    double rms[maxPorts];
    double amplitude[maxFrequencies];
};

// Everything the audio thread touches is allocated before the client starts.
struct Probe {
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputs;
    int frequencies = 0;
    jack_port_t* tonePort = nullptr;
    double toneHz = 0, toneAmplitude = 0, tonePhase = 0;

    // One window's Hann weights, and per frequency the weighted cos and sin.
    int windowFrames = 0;
    double weightSum = 0;
    std::vector<double> cosTable, sinTable;  // frequencies * windowFrames

    // The window being summed (audio thread only).
    int frame = 0;
    double squares[maxPorts] = {};
    double re[maxFrequencies] = {}, im[maxFrequencies] = {};

    // Finished windows, written by the audio thread, read by the main thread.
    std::vector<Window> ring;
    std::atomic<long> written{0};
    std::atomic<long> read{0};
    std::atomic<bool> overrun{false};
    std::atomic<bool> serverGone{false};
};

void finishWindow(Probe& probe) {
    const long index = probe.written.load(std::memory_order_relaxed);
    if (index - probe.read.load(std::memory_order_acquire) >= ringWindows) {
        probe.overrun.store(true);
    } else {
        Window& window = probe.ring[size_t(index % ringWindows)];
        for (size_t p = 0; p < probe.inputs.size(); ++p)
            window.rms[p] = std::sqrt(probe.squares[p] / probe.windowFrames);
        for (int f = 0; f < probe.frequencies; ++f)
            window.amplitude[f] = 2 * std::hypot(probe.re[f], probe.im[f]) / probe.weightSum;
        probe.written.store(index + 1, std::memory_order_release);
    }
    probe.frame = 0;
    for (double& s : probe.squares) s = 0;
    for (int f = 0; f < maxFrequencies; ++f) probe.re[f] = probe.im[f] = 0;
}

// Audio thread: sums each window as it goes, no allocation, no lock.
int process(jack_nframes_t frames, void* argument) {
    Probe& probe = *static_cast<Probe*>(argument);
    if (probe.tonePort) {
        auto* out = static_cast<float*>(jack_port_get_buffer(probe.tonePort, frames));
        const double step = 2 * pi * probe.toneHz / jack_get_sample_rate(probe.client);
        for (jack_nframes_t i = 0; i < frames; ++i) {
            out[i] = float(probe.toneAmplitude * std::sin(probe.tonePhase));
            probe.tonePhase = std::fmod(probe.tonePhase + step, 2 * pi);
        }
    }
    const int ports = int(probe.inputs.size());
    if (ports == 0) return 0;
    const float* in[maxPorts];
    for (int p = 0; p < ports; ++p) in[p] = static_cast<const float*>(jack_port_get_buffer(probe.inputs[p], frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        double mix = 0;
        for (int p = 0; p < ports; ++p) {
            probe.squares[p] += double(in[p][i]) * in[p][i];
            mix += in[p][i];
        }
        mix /= ports;
        const size_t at = size_t(probe.frame);
        for (int f = 0; f < probe.frequencies; ++f) {
            probe.re[f] += mix * probe.cosTable[size_t(f) * probe.windowFrames + at];
            probe.im[f] -= mix * probe.sinTable[size_t(f) * probe.windowFrames + at];
        }
        if (++probe.frame == probe.windowFrames) finishWindow(probe);
    }
    return 0;
}

void serverShutDown(void* argument) { static_cast<Probe*>(argument)->serverGone.store(true); }

int usage() {
    std::fprintf(stderr, "usage: sound-probe SECONDS [--listen PORT]... [--at HZ]... [--freewheel] "
                         "[--tone HZ AMPLITUDE --feed PORT...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const double seconds = std::atof(argv[1]);
    std::vector<std::string> listen, feed;
    std::vector<double> hz;
    bool freewheel = false;
    Probe probe;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--listen" && i + 1 < argc) {
            listen.push_back(argv[++i]);
        } else if (option == "--feed" && i + 1 < argc) {
            feed.push_back(argv[++i]);
        } else if (option == "--at" && i + 1 < argc) {
            hz.push_back(std::atof(argv[++i]));
        } else if (option == "--tone" && i + 2 < argc) {
            probe.toneHz = std::atof(argv[++i]);
            probe.toneAmplitude = std::atof(argv[++i]);
        } else if (option == "--freewheel") {
            freewheel = true;
        } else {
            return usage();
        }
    }
    if (seconds <= 0 || listen.size() > size_t(maxPorts) || hz.size() > size_t(maxFrequencies) ||
        (!feed.empty() && probe.toneHz <= 0))
        return usage();

    jack_status_t status;
    probe.client = jack_client_open("sound-probe", JackNoStartServer, &status);
    if (!probe.client) {
        std::fprintf(stderr, "sound-probe: no JACK server (status 0x%x)\n", unsigned(status));
        return 1;
    }
    const double rate = jack_get_sample_rate(probe.client);
    probe.windowFrames = int(rate / 10);
    probe.frequencies = int(hz.size());
    probe.cosTable.resize(hz.size() * size_t(probe.windowFrames));
    probe.sinTable.resize(hz.size() * size_t(probe.windowFrames));
    for (int i = 0; i < probe.windowFrames; ++i) {
        const double weight = 0.5 - 0.5 * std::cos(2 * pi * i / probe.windowFrames);
        probe.weightSum += weight;
        for (size_t f = 0; f < hz.size(); ++f) {
            probe.cosTable[f * probe.windowFrames + i] = weight * std::cos(2 * pi * hz[f] * i / rate);
            probe.sinTable[f * probe.windowFrames + i] = weight * std::sin(2 * pi * hz[f] * i / rate);
        }
    }
    probe.ring.resize(size_t(ringWindows));
    for (size_t p = 0; p < listen.size(); ++p) {
        const std::string name = "in" + std::to_string(p);
        jack_port_t* port = jack_port_register(probe.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!port) {
            std::fprintf(stderr, "sound-probe: could not register %s\n", name.c_str());
            return 1;
        }
        probe.inputs.push_back(port);
    }
    if (!feed.empty())
        probe.tonePort = jack_port_register(probe.client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(probe.client, process, &probe);
    jack_on_shutdown(probe.client, serverShutDown, &probe);
    if (jack_activate(probe.client) != 0) {
        std::fprintf(stderr, "sound-probe: could not activate\n");
        return 1;
    }
    for (size_t p = 0; p < listen.size(); ++p)
        if (jack_connect(probe.client, listen[p].c_str(), jack_port_name(probe.inputs[p])) != 0) {
            std::fprintf(stderr, "sound-probe: could not connect %s\n", listen[p].c_str());
            return 1;
        }
    for (const std::string& port : feed)
        if (jack_connect(probe.client, jack_port_name(probe.tonePort), port.c_str()) != 0) {
            std::fprintf(stderr, "sound-probe: could not feed %s\n", port.c_str());
            return 1;
        }
    std::printf("start\n");
    std::fflush(stdout);
    if (freewheel && jack_set_freewheel(probe.client, 1) != 0) {
        std::fprintf(stderr, "sound-probe: the server would not freewheel\n");
        return 1;
    }

    int result = 0;
    const long windows = std::lround(seconds * 10);
    const int ports = int(listen.size());
    // With nothing to listen to, the tone plays for the length asked, in real time.
    const auto toneEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    long done = 0;
    while (ports == 0 ? std::chrono::steady_clock::now() < toneEnd : done < windows) {
        if (probe.serverGone.load()) {
            std::fprintf(stderr, "sound-probe: the server went away after %ld windows\n", done);
            return 1;
        }
        if (probe.overrun.load()) {
            std::fprintf(stderr, "sound-probe: windows were lost: the reader fell behind\n");
            result = 1;
            break;
        }
        if (ports == 0 || probe.written.load(std::memory_order_acquire) <= done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const Window& window = probe.ring[size_t(done % ringWindows)];
        std::printf("%.1f rms", double(done + 1) / 10);
        for (int p = 0; p < ports; ++p) std::printf(" %.6f", window.rms[p]);
        std::printf(" at");
        for (int f = 0; f < probe.frequencies; ++f) std::printf(" %.6f", window.amplitude[f]);
        std::printf("\n");
        ++done;
        probe.read.store(done, std::memory_order_release);
    }
    std::fflush(stdout);
    if (freewheel) jack_set_freewheel(probe.client, 0);
    jack_client_close(probe.client);
    return result;
}
