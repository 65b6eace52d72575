// Asks every top-level X11 window whose title matches to close, as a window manager's close
// button does (WM_DELETE_WINDOW), so the application can save its state and quit.
// usage: qtx_close_window <window title>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace
{
int closeMatching (Display* display, Window window, const char* title, Atom protocols, Atom deleteWindow)
{
    int closed = 0;
    XTextProperty name {};

    // The title may be stored as UTF8_STRING, which XFetchName does not return.
    if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
    {
        if (std::strcmp (reinterpret_cast<const char*> (name.value), title) == 0)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteWindow;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            ++closed;
        }

        XFree (name.value);
    }

    Window root, parent, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            closed += closeMatching (display, children[i], title, protocols, deleteWindow);

        if (children != nullptr)
            XFree (children);
    }

    return closed;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: qtx_close_window <window title>\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "qtx_close_window: no display\n");
        return 1;
    }

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    const int closed = closeMatching (display, DefaultRootWindow (display), argv[1], protocols, deleteWindow);
    XFlush (display);
    XCloseDisplay (display);

    if (closed == 0)
        std::fprintf (stderr, "qtx_close_window: no window titled \"%s\"\n", argv[1]);

    return closed > 0 ? 0 : 1;
}
