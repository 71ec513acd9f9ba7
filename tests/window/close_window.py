#!/usr/bin/python3
"""Asks every top-level window on $DISPLAY that takes WM_DELETE_WINDOW to close,
as a window manager's close button does. Waits up to 20 s for one to appear.
Exit 0 once a request was sent, 1 if no such window showed up."""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XGetWMProtocols.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.POINTER(Atom)),
                                ctypes.POINTER(ctypes.c_int)]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


def closable_windows(display, delete_atom):
    root = x11.XDefaultRootWindow(display)
    root_ret, parent_ret = Window(), Window()
    children = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_ret), ctypes.byref(parent_ret),
                          ctypes.byref(children), ctypes.byref(count)):
        return []
    found = []
    for i in range(count.value):
        w = children[i]
        protocols = ctypes.POINTER(Atom)()
        n = ctypes.c_int()
        if x11.XGetWMProtocols(display, w, ctypes.byref(protocols), ctypes.byref(n)):
            if any(protocols[k] == delete_atom for k in range(n.value)):
                found.append(w)
            x11.XFree(protocols)
    if children:
        x11.XFree(children)
    return found


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        print("close_window: cannot open the display", file=sys.stderr)
        return 1
    protocols_atom = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete_atom = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        windows = closable_windows(display, delete_atom)
        if windows:
            for w in windows:
                ev = Event()
                ev.client.type = 33  # ClientMessage
                ev.client.window = w
                ev.client.message_type = protocols_atom
                ev.client.format = 32
                ev.client.data[0] = delete_atom
                x11.XSendEvent(display, w, 0, 0, ctypes.byref(ev))
            x11.XFlush(display)
            x11.XCloseDisplay(display)
            return 0
        time.sleep(0.1)
    x11.XCloseDisplay(display)
    print("close_window: no window to close", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
