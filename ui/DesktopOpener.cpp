#include "ui/DesktopOpener.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qtx::ui
{
namespace
{
/** Starts program with the one argument; 0 when it could not be started. */
pid_t spawn (const juce::String& program, const juce::String& argument)
{
    // No output streams: the child writes to /dev/null and can never block on a full pipe.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    char* const argv[] { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()), nullptr };
    pid_t process = 0;
    const int error = posix_spawnp (&process, argv[0], &actions, nullptr, argv, environ);

    posix_spawn_file_actions_destroy (&actions);
    return error == 0 ? process : 0;
}

void waitForEnd (pid_t process)
{
    while (waitpid (process, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace

DesktopOpener::DesktopOpener (juce::String openerProgram)
    : program (std::move (openerProgram))
{
}

DesktopOpener::~DesktopOpener()
{
    if (launches.empty())
        return;

    // Killing them would cancel a browser or file manager the user asked for: they run on, and
    // a thread of their own reaps them when they end.
    std::vector<pid_t> running;
    for (const auto& launch : launches)
        running.push_back (launch.process);

    std::thread ([running]
                 {
                     for (const auto process : running)
                         waitForEnd (process);
                 })
        .detach();
}

bool DesktopOpener::open (const juce::String& target)
{
    // An empty target names nothing, and one starting with '-' would read as an option.
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    const auto process = spawn (program, target);
    if (process == 0)
        return false;

    launches.push_back ({ target, process });
    return true;
}

juce::StringArray DesktopOpener::takeFailures()
{
    juce::StringArray failures;

    for (auto it = launches.begin(); it != launches.end();)
    {
        int status = 0;
        const auto ended = waitpid (it->process, &status, WNOHANG);

        if (ended == 0)
        {
            ++it;
            continue;
        }

        // An opener killed by a signal has failed too. One that cannot be asked (-1) tells nothing.
        if (ended > 0 && ! (WIFEXITED (status) && WEXITSTATUS (status) == 0))
            failures.add (it->target);

        it = launches.erase (it);
    }

    return failures;
}

} // namespace qtx::ui
