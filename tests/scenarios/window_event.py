#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What another program does to the game's window on the X display $DISPLAY (Debian's
python3-xlib, so the system's python3 runs it):

  window_event.py close    the close a window manager sends when its close button is pressed:
                           the ICCCM WM_DELETE_WINDOW message in WM_PROTOCOLS
  window_event.py destroy  the window destroyed under the game, which loses its display

The window is the last top-level one titled "Orvanta" (the device may have made it anew).
Fails when there is none, or when it does not take WM_DELETE_WINDOW."""
import sys

from Xlib import X, display, protocol

TITLE = "Orvanta"


def game_window(screen):
    windows = [w for w in screen.screen().root.query_tree().children if w.get_wm_name() == TITLE]
    if not windows:
        sys.exit(f"no window titled {TITLE}")
    return windows[-1]


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("close", "destroy"):
        sys.exit(__doc__)
    screen = display.Display()
    window = game_window(screen)
    if sys.argv[1] == "destroy":
        window.destroy()
    else:
        protocols = screen.intern_atom("WM_PROTOCOLS")
        delete = screen.intern_atom("WM_DELETE_WINDOW")
        if delete not in (window.get_wm_protocols() or []):
            sys.exit(f"window {window.id:#x} does not take WM_DELETE_WINDOW")
        window.send_event(protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])),
            event_mask=X.NoEventMask)
    screen.sync()


if __name__ == "__main__":
    main()
