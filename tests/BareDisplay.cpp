#include "BareDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace qtx::test
{
void createWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // The atoms JUCE looks up without creating them.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    // Left open: the server forgets its atoms when its last client disconnects.
    XFlush (display);
}
} // namespace qtx::test
