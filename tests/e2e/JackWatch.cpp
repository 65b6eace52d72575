// Watches a JACK server from clients of its own: the xruns the server reports and, given an app's
// client name, how long each of the app's blocks took. For that, one client feeds silence into the
// app's first input and another listens to its first output, so the graph runs them just before
// and just after the app: the time from one to the other bounds the app's own time for the block.
// Silence added to an input leaves the sound unchanged, and nothing of this lives in the app.
// Runs until SIGINT or SIGTERM, then prints one line.
// usage: qtx_jack_watch [app client name, e.g. QUENTARIX-7730H]

#include <jack/jack.h>
#include <jack/statistics.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct Watch
{
    jack_client_t* before = nullptr;
    jack_client_t* after = nullptr;
    jack_port_t* silence = nullptr;
    std::atomic<jack_time_t> cycleStart { 0 };
    std::atomic<jack_time_t> worst { 0 }, total { 0 };
    std::atomic<long> blocks { 0 }, overPeriod { 0 }, xruns { 0 };
};

int beforeApp (jack_nframes_t frames, void* arg)
{
    auto& watch = *static_cast<Watch*> (arg);
    std::memset (jack_port_get_buffer (watch.silence, frames), 0, frames * sizeof (jack_default_audio_sample_t));
    watch.cycleStart = jack_get_time();
    return 0;
}

int afterApp (jack_nframes_t frames, void* arg)
{
    auto& watch = *static_cast<Watch*> (arg);
    const auto start = watch.cycleStart.exchange (0);
    if (start == 0)
        return 0; // the client before the app did not run in this cycle

    const auto used = jack_get_time() - start;
    const auto period = (jack_time_t) (1.0e6 * frames / jack_get_sample_rate (watch.after));
    watch.total += used;
    ++watch.blocks;
    if (used > period)
        ++watch.overPeriod;
    if (used > watch.worst.load())
        watch.worst = used;
    return 0;
}

int xrun (void* arg)
{
    ++static_cast<Watch*> (arg)->xruns;
    return 0;
}

jack_client_t* openClient (const char* name)
{
    auto* client = jack_client_open (name, JackNoStartServer, nullptr);
    if (client == nullptr)
        std::fprintf (stderr, "qtx_jack_watch: no JACK server\n");
    return client;
}

bool followApp (Watch& watch, const std::string& app)
{
    watch.after = openClient ("qtx_watch_after");
    if (watch.after == nullptr)
        return false;

    watch.silence = jack_port_register (watch.before, "silence", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    auto* listen = jack_port_register (watch.after, "listen", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (watch.before, beforeApp, &watch);
    jack_set_process_callback (watch.after, afterApp, &watch);

    return watch.silence != nullptr && listen != nullptr
        && jack_activate (watch.before) == 0 && jack_activate (watch.after) == 0
        && jack_connect (watch.before, jack_port_name (watch.silence), (app + ":in_1").c_str()) == 0
        && jack_connect (watch.after, (app + ":out_1").c_str(), jack_port_name (listen)) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2)
    {
        std::fprintf (stderr, "usage: qtx_jack_watch [app client name]\n");
        return 2;
    }

    // Blocked before the clients' threads start, so they inherit the mask and sigwait gets them.
    sigset_t stop;
    sigemptyset (&stop);
    sigaddset (&stop, SIGINT);
    sigaddset (&stop, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stop, nullptr);

    Watch watch;
    watch.before = openClient ("qtx_watch");
    if (watch.before == nullptr)
        return 1;
    jack_set_xrun_callback (watch.before, xrun, &watch);

    const bool following = argc == 2;
    if (following ? ! followApp (watch, argv[1]) : jack_activate (watch.before) != 0)
    {
        std::fprintf (stderr, "qtx_jack_watch: cannot watch %s\n", following ? argv[1] : "the server");
        return 1;
    }

    int signal = 0;
    sigwait (&stop, &signal);

    const auto maxDelay = jack_get_max_delayed_usecs (watch.before);
    if (watch.after != nullptr)
        jack_client_close (watch.after);
    jack_client_close (watch.before);

    if (following)
    {
        const long blocks = watch.blocks;
        std::printf ("%ld blocks: worst %lu us from the app's input to its output, mean %lu us, %ld over a period; ",
                     blocks, (unsigned long) watch.worst.load(),
                     (unsigned long) (watch.total / (jack_time_t) std::max (blocks, 1L)), watch.overPeriod.load());
    }

    std::printf ("%ld xruns reported, server's max delay %.0f us\n", watch.xruns.load(), (double) maxDelay);
    return 0;
}
