#!/usr/bin/env python3
"""Stirs the cauldron: moves the pointer round the sectors of the cauldron, one move a frame
of the game, until the brew's log shows a step or the game ended.

Each move goes to the X server as real pointer input (XTest, as xdotool sends it); then the
game is asked for its active sequences over its debug link, a read-only request it answers in
its frame loop after the frame's updates: the move has been judged once the answer is in. One
process for the whole stirring keeps a move to about one frame, where a step asks for the
liquid to spin fast before a timer runs out.

usage: stir.py PORT LOG DIRECTION SECTOR STEP ENDS CAREFUL X0 Y0 ... X7 Y7
prints the sector the pointer rests in; status 1 when the game ended or the step was not
reached in 3000 moves, 2 when the game did not answer.
"""
import ctypes
import socket
import struct
import sys

NOTIFICATION, GET_ACTIVE, ACTIVE_LIST = 2, 19, 35


def main():
    port, log, direction, sector, step, ends, careful = sys.argv[1:8]
    direction, sector, ends, careful = int(direction), int(sector), int(ends), careful == "1"
    points = [int(v) for v in sys.argv[8:24]]
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x11.XOpenDisplay(None))
    if not display:
        print("stir.py: no X display", file=sys.stderr)
        return 2
    link = socket.create_connection(("127.0.0.1", int(port)), timeout=120)
    buffered = b""

    def frame():
        nonlocal buffered
        link.sendall(struct.pack("<iii", NOTIFICATION, 4, GET_ACTIVE))
        while True:
            while len(buffered) >= 8:
                kind, size = struct.unpack("<ii", buffered[:8])
                if len(buffered) < 8 + size:
                    break
                payload, buffered = buffered[8:8 + size], buffered[8 + size:]
                if kind == NOTIFICATION and size >= 4 and struct.unpack("<i", payload[:4])[0] == ACTIVE_LIST:
                    return
            data = link.recv(65536)
            if not data:
                raise OSError("the game closed the link")
            buffered += data

    def brew():
        """The step reached by the brew running now, and whether the game ended since the start."""
        reached, ended = False, 0
        with open(log, errors="replace") as f:
            for line in f:
                if "Minigame 'minigames_kopftopf' starts" in line:
                    reached = False
                elif "Minigame 'minigames_kopftopf' ended" in line:
                    ended += 1
                elif line.rstrip().endswith("Cauldron step " + step):
                    reached = True
        return reached, ended > ends

    try:
        for _ in range(3000):
            reached, ended = brew()
            if reached or ended:
                print(sector)
                return 0 if reached else 1
            sector = (sector + 2 * direction) % 8
            xtest.XTestFakeMotionEvent(display, -1, points[2 * sector], points[2 * sector + 1], 0)
            x11.XFlush(display)
            frame()
            if careful:
                frame()
        reached, _ = brew()
        print(sector)
        return 0 if reached else 1
    except OSError as error:
        print("stir.py: %s" % error, file=sys.stderr)
        print(sector)
        return 2
    finally:
        try:
            link.sendall(struct.pack("<ii", 1024, 0))
        except OSError:
            pass
        link.close()


if __name__ == "__main__":
    sys.exit(main())
