/*
 * Helpers for window tests on a bare X server. One holds its own connection that creates the
 * window-manager atoms JUCE expects. One routes X errors other than BadWindow to a callback. One
 * gives a viewable window input focus through a short-lived connection.
 */
#include "BareDisplay.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace qtx::test
{
WindowManagerAtoms::WindowManagerAtoms()
{
    // A connection separate from JUCE's, kept open because the server forgets its atoms when its
    // last client disconnects.
    auto* connection = XOpenDisplay (nullptr);

    if (connection == nullptr)
        return;

    // The atoms JUCE looks up without creating them.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (connection, name, False);

    XFlush (connection);
    // Stored only once the atoms are flushed, so the destructor closes only an open connection.
    display = connection;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

namespace
{
void (*reportXError) (const char*) = nullptr;

int onXError (Display* connection, XErrorEvent* event)
{
    // BadWindow is dropped without reporting.
    if (event->error_code == BadWindow)
        return 0;

    // X's text is cut to 159 characters and the description to 199.
    char text[160] {};
    XGetErrorText (connection, event->error_code, text, (int) sizeof (text));
    char description[200] {};
    std::snprintf (description, sizeof (description), "%s, request %d", text, (int) event->request_code);
    reportXError (description);
    return 0;
}
} // namespace

void handleXErrors (void (*report) (const char* description))
{
    reportXError = report;
    // The callback is set before the handler is installed, so onXError always has one to call.
    XSetErrorHandler (onXError);
}

bool giveInputFocus (void* nativeWindow)
{
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return false;

    const auto window = (Window) reinterpret_cast<uintptr_t> (nativeWindow);
    XWindowAttributes attributes {};
    const bool viewable = XGetWindowAttributes (connection, window, &attributes) != 0 && attributes.map_state == IsViewable;
    if (viewable)
        XSetInputFocus (connection, window, RevertToParent, CurrentTime);
    // XSync makes the server handle the focus request before the connection closes.
    XSync (connection, False);
    XCloseDisplay (connection);
    return viewable;
}
} // namespace qtx::test
