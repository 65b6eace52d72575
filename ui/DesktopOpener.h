#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <vector>

namespace qtx::ui
{

/** Opens a folder or a web address with the desktop's opener program (xdg-open). The path or
    address goes to the program as one argument, with no shell in between, so spaces, quotes
    and "$(...)" in it stay plain text. A program that cannot be started fails at once; any
    other failure shows later in how the opener ended, which the owner collects on its timer
    with takeFailures. Message thread only. */
class DesktopOpener
{
public:
    explicit DesktopOpener (juce::String openerProgram = "xdg-open");
    /** Openers still running go on, and are waited for elsewhere so none stays a zombie. */
    ~DesktopOpener();

    /** Starts the opener for target; false when it could not be started. */
    bool open (const juce::String& target);

    /** The targets whose opener has ended with a failure (an exit code other than 0, or a
        signal) since the last call. Never waits. */
    juce::StringArray takeFailures();

    /** The openers started and not yet seen to end by takeFailures. */
    int getNumPending() const { return (int) launches.size(); }

private:
    struct Launch
    {
        juce::String target;
        pid_t process;
    };

    juce::String program;
    std::vector<Launch> launches;

    JUCE_DECLARE_NON_COPYABLE (DesktopOpener)
};

} // namespace qtx::ui
