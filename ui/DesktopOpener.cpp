#include "ui/DesktopOpener.h"

namespace qtx::ui
{

DesktopOpener::DesktopOpener (juce::String openerProgram)
    : program (std::move (openerProgram))
{
}

bool DesktopOpener::open (const juce::String& target)
{
    // The child drops empty arguments, and one starting with '-' would read as an option.
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    auto process = std::make_unique<juce::ChildProcess>();

    // No output streams: the child writes to /dev/null and can never block on a full pipe.
    if (! process->start (juce::StringArray { program, target }, 0))
        return false;

    launches.push_back ({ target, std::move (process) });
    return true;
}

juce::StringArray DesktopOpener::takeFailures()
{
    juce::StringArray failures;

    // isRunning reaps the child and keeps its exit code; asking it again after that would
    // read a stale status as success, so a finished launch is asked once and dropped.
    for (auto it = launches.begin(); it != launches.end();)
    {
        if (it->process->isRunning())
        {
            ++it;
            continue;
        }

        if (it->process->getExitCode() != 0)
            failures.add (it->target);

        it = launches.erase (it);
    }

    return failures;
}

} // namespace qtx::ui
