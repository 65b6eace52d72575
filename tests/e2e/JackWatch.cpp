// Watches a JACK server's cycles from a client of its own: how late in its cycle each block was
// done and how many xruns the server reported. Following an app's output port puts this client
// after the app in the graph, so the block times include the app's. Nothing of this lives in the
// app. Runs until SIGINT or SIGTERM, then prints one line.
// usage: qtx_jack_watch [output port to follow, e.g. "QUENTARIX-7730H:out_1"]

#include <jack/jack.h>
#include <jack/statistics.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
struct Watch
{
    jack_client_t* client = nullptr;
    std::atomic<jack_time_t> latest { 0 }, total { 0 };
    std::atomic<long> cycles { 0 }, late { 0 }, xruns { 0 };
    jack_time_t periodUsecs = 0;
};

// Our client's callback runs once the app upstream has written its block, so the time since the
// cycle began is an upper bound of the app's own time for that block.
int process (jack_nframes_t, void* arg)
{
    auto& watch = *static_cast<Watch*> (arg);
    jack_nframes_t frames = 0;
    jack_time_t start = 0, next = 0;
    float periodUsecs = 0;

    if (jack_get_cycle_times (watch.client, &frames, &start, &next, &periodUsecs) != 0)
        return 0;

    const auto used = jack_get_time() - start;
    watch.periodUsecs = (jack_time_t) periodUsecs;
    watch.total += used;
    ++watch.cycles;
    if (used > watch.periodUsecs)
        ++watch.late;
    if (used > watch.latest.load())
        watch.latest = used;
    return 0;
}

int xrun (void* arg)
{
    ++static_cast<Watch*> (arg)->xruns;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2)
    {
        std::fprintf (stderr, "usage: qtx_jack_watch [output port to follow]\n");
        return 2;
    }

    // Blocked before the client's threads start, so they inherit the mask and sigwait gets them.
    sigset_t stop;
    sigemptyset (&stop);
    sigaddset (&stop, SIGINT);
    sigaddset (&stop, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stop, nullptr);

    Watch watch;
    watch.client = jack_client_open ("qtx_watch", JackNoStartServer, nullptr);
    if (watch.client == nullptr)
    {
        std::fprintf (stderr, "qtx_jack_watch: no JACK server\n");
        return 1;
    }

    auto* port = jack_port_register (watch.client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (watch.client, process, &watch);
    jack_set_xrun_callback (watch.client, xrun, &watch);

    if (port == nullptr || jack_activate (watch.client) != 0
        || (argc == 2 && jack_connect (watch.client, argv[1], jack_port_name (port)) != 0))
    {
        std::fprintf (stderr, "qtx_jack_watch: cannot follow %s\n", argv[1]);
        jack_client_close (watch.client);
        return 1;
    }

    int signal = 0;
    sigwait (&stop, &signal);

    const long cycles = watch.cycles;
    const auto maxDelayed = jack_get_max_delayed_usecs (watch.client);
    jack_client_close (watch.client);
    std::printf ("%ld cycles of %lu us: worst block done %lu us into its cycle, mean %lu us, %ld late; "
                 "%ld xruns reported, server's max delay %.0f us\n",
                 cycles, (unsigned long) watch.periodUsecs, (unsigned long) watch.latest.load(),
                 (unsigned long) (watch.total / (jack_time_t) std::max (cycles, 1L)), watch.late.load(),
                 watch.xruns.load(), (double) maxDelayed);
    return 0;
}
