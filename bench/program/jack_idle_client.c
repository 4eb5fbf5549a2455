/* A JACK client that does nothing in its process callback but look at the
 * clock: the yardstick for late callbacks on a server. It counts the
 * callbacks, those that began more than half a period after their cycle
 * started (jack_frames_since_cycle_start), those whose wall-clock distance to
 * the previous one exceeded one and a half periods, and the server's xruns.
 * Runs until SIGTERM or SIGINT, then prints key=value lines.
 *   bench_jack_idle_client <client name>
 * The server is JACK_DEFAULT_SERVER's. */
#include <jack/jack.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static jack_client_t* client;
static atomic_long callbacks, lateStarts, longGaps, xruns;
static atomic_llong lastNs;
static long periodNs;
static jack_nframes_t periodFrames;
static volatile sig_atomic_t done;

static long long nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int process(jack_nframes_t frames, void* arg) {
    (void)frames;
    (void)arg;
    const long long now = nowNs();
    const long long last = atomic_exchange_explicit(&lastNs, now, memory_order_relaxed);
    atomic_fetch_add_explicit(&callbacks, 1, memory_order_relaxed);
    if (jack_frames_since_cycle_start(client) > periodFrames / 2)
        atomic_fetch_add_explicit(&lateStarts, 1, memory_order_relaxed);
    if (last > 0 && now - last > periodNs * 3 / 2) atomic_fetch_add_explicit(&longGaps, 1, memory_order_relaxed);
    return 0;
}

static int xrun(void* arg) {
    (void)arg;
    atomic_fetch_add_explicit(&xruns, 1, memory_order_relaxed);
    return 0;
}

static void stop(int sig) {
    (void)sig;
    done = 1;
}

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "idle";
    jack_status_t status;
    client = jack_client_open(name, JackNoStartServer, &status);
    if (!client) {
        fprintf(stderr, "no JACK server (status 0x%x)\n", (unsigned)status);
        return 1;
    }
    periodFrames = jack_get_buffer_size(client);
    periodNs = (long)((double)periodFrames * 1e9 / jack_get_sample_rate(client));
    jack_set_process_callback(client, process, NULL);
    jack_set_xrun_callback(client, xrun, NULL);
    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    if (jack_activate(client) != 0) {
        fprintf(stderr, "could not activate\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    while (!done) pause();
    jack_deactivate(client);
    jack_client_close(client);
    printf("callbacks=%ld\nlate_starts=%ld\nlong_gaps=%ld\nxruns=%ld\n", atomic_load(&callbacks),
           atomic_load(&lateStarts), atomic_load(&longGaps), atomic_load(&xruns));
    return 0;
}
