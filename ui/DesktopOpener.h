#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace qtx::ui
{

/** Opens a folder or a web address with the desktop's opener program (xdg-open). The path or
    address goes to the program as one argument, with no shell in between, so spaces, quotes
    and "$(...)" in it stay plain text. Starting only proves the fork worked: a failure shows
    later in the opener's exit code, which the owner collects on its timer with takeFailures.
    Message thread only. */
class DesktopOpener
{
public:
    explicit DesktopOpener (juce::String openerProgram = "xdg-open");

    /** Starts the opener for target; false when it could not be started. */
    bool open (const juce::String& target);

    /** The targets whose opener has ended with a failure since the last call. Never waits. */
    juce::StringArray takeFailures();

    /** The openers started and not yet seen to end by takeFailures. */
    int getNumPending() const { return (int) launches.size(); }

private:
    struct Launch
    {
        juce::String target;
        std::unique_ptr<juce::ChildProcess> process;
    };

    juce::String program;
    std::vector<Launch> launches;

    JUCE_DECLARE_NON_COPYABLE (DesktopOpener)
};

} // namespace qtx::ui
