#pragma once

namespace qtx::test
{
/** Xvfb without a window manager lacks the window manager's atoms, and JUCE then sets a
    property with atom 0 on each new window, which X answers with a fatal BadAtom. Creating
    the atoms first (they live as long as the server) lets tests open real windows such as
    dialogs. Call before JUCE opens the display; does nothing without a display. */
void createWindowManagerAtoms();
} // namespace qtx::test
