#!/usr/bin/env python3
"""Sends an X window the close a window manager sends when its close button is pressed: the
ICCCM WM_DELETE_WINDOW message in WM_PROTOCOLS. Fails when the window does not take it.
Usage: send-window-close.py WINDOW_ID"""
import sys

from Xlib import X, display, protocol


def main():
    screen = display.Display()
    window = screen.create_resource_object("window", int(sys.argv[1], 0))
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    if delete not in (window.get_wm_protocols() or []):
        sys.exit("window %s does not take WM_DELETE_WINDOW" % sys.argv[1])
    message = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    screen.flush()


if __name__ == "__main__":
    main()
