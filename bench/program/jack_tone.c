/* A JACK client that plays a loud gliding tone into other clients' inputs,
 * as a singer or an instrument into the program's first input: a sine at
 * half of full scale (-9 dBFS RMS, which the patch reads as loudness 94,
 * above every trigger range) whose pitch glides up and down between 220 and
 * 880 Hz (MIDI 57 to 81, inside the default instrument range) on a
 * logarithmic path, a glide each way every <glide seconds>.
 *   bench_jack_tone <client name> <glide seconds> <input port>...
 * Connects its output to each named port as soon as that port exists (the
 * program may start after it), says "connected" once all are, and runs until
 * SIGTERM or SIGINT. The server is JACK_DEFAULT_SERVER's. */
#include <jack/jack.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static jack_port_t* out;
static double sampleRate, glideSamples, phase, position;
static volatile sig_atomic_t done;

static int process(jack_nframes_t frames, void* arg) {
    (void)arg;
    jack_default_audio_sample_t* buffer = jack_port_get_buffer(out, frames);
    for (jack_nframes_t i = 0; i < frames; ++i) {
        /* A triangle from 0 to 1 and back over two glides: two octaves. */
        const double t = fmod(position / glideSamples, 2.0);
        const double along = t < 1.0 ? t : 2.0 - t;
        const double hz = 220.0 * pow(2.0, 2.0 * along);
        phase += 2.0 * M_PI * hz / sampleRate;
        if (phase > 2.0 * M_PI) phase -= 2.0 * M_PI;
        buffer[i] = (jack_default_audio_sample_t)(0.5 * sin(phase));
        position += 1.0;
    }
    return 0;
}

static void stop(int sig) {
    (void)sig;
    done = 1;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bench_jack_tone <client name> <glide seconds> <input port>...\n");
        return 2;
    }
    jack_status_t status;
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (!client) {
        fprintf(stderr, "no JACK server (status 0x%x)\n", (unsigned)status);
        return 1;
    }
    sampleRate = jack_get_sample_rate(client);
    glideSamples = atof(argv[2]) * sampleRate;
    if (glideSamples < 1) glideSamples = sampleRate;
    out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, process, NULL);
    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    if (!out || jack_activate(client) != 0) {
        fprintf(stderr, "could not activate\n");
        return 1;
    }
    const int wanted = argc - 3;
    int* linked = calloc((size_t)wanted, sizeof(int));
    int said = 0;
    while (!done) {
        int all = 1;
        for (int k = 0; k < wanted; ++k) {
            if (!linked[k]) {
                jack_port_t* port = jack_port_by_name(client, argv[3 + k]);
                if (port && jack_connect(client, jack_port_name(out), argv[3 + k]) == 0) linked[k] = 1;
                /* The program may have gone and come back: a port that is gone is linked anew. */
            } else if (!jack_port_by_name(client, argv[3 + k])) {
                linked[k] = 0;
            }
            all = all && linked[k];
        }
        if (all && !said) {
            printf("connected\n");
            fflush(stdout);
            said = 1;
        }
        if (!all) said = 0;
        usleep(100000);
    }
    jack_deactivate(client);
    jack_client_close(client);
    free(linked);
    return 0;
}
