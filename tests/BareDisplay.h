#pragma once

namespace qtx::test
{
/** Xvfb without a window manager lacks the window manager's atoms, and JUCE then sets a
    property with atom 0 on each new window, which X answers with a fatal BadAtom. Holding
    these atoms lets tests open real windows such as dialogs. Create it before JUCE opens the
    display and keep it until JUCE is gone: the server forgets its atoms when its last client
    disconnects. Does nothing without a display. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    bool isConnected() const { return display != nullptr; }

private:
    void* display = nullptr;
};

/** Set by the test main: false when no X display could be opened. */
inline bool displayAvailable = true;

/** The first statement of a test that opens real windows: without a display it skips. */
#define QTX_SKIP_WITHOUT_DISPLAY()                                                        \
    if (! qtx::test::displayAvailable)                                                    \
    GTEST_SKIP() << "no X display: this test opens windows (run it under xvfb-run)"

/** JUCE installs an X error handler only in a JUCE application; without one Xlib ends the
    process on any error. Installs one as the app has: a request about a window that has just
    been destroyed (X cannot rule that race out) is ignored, as the app ignores it, and any
    other error is passed to report. */
void handleXErrors (void (*report) (const char* description));

/** Without a window manager no one gives a new window the input focus: does what a window
    manager does when the window is clicked. False while the window is not yet on screen. */
bool giveInputFocus (void* nativeWindow);
} // namespace qtx::test
