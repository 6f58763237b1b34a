#!/usr/bin/env python3
"""Runs inside the xterm of xterm_test.py: asks xterm for its modes (DECRQM), runs the program,
asks again, and writes both answers and the exit status to OUT (the program's process id to
OUT.pid while it runs); then shows a block in the blue of xterm's own
palette and waits to be looked at.

    xterm_session.py OUT PROGRAM [ARGS]
"""
import os
import select
import subprocess
import sys
import termios
import time
import tty

# Meta sends escape, the alternate screen, the cursor shown, application cursor keys and keypad.
MODES = (1036, 1049, 25, 1, 66)


def modes():
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        os.write(sys.stdout.fileno(), b"".join(b"\x1b[?%d$p" % m for m in MODES))
        answer = b""
        while select.select([fd], [], [], 0.5)[0]:
            answer += os.read(fd, 256)
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    return answer.decode("ascii", "replace")


def main():
    out = sys.argv[1]
    before = modes()
    program = subprocess.Popen(sys.argv[2:])
    with open(out + ".pid", "w") as f:
        f.write("%d\n" % program.pid)
    status = program.wait()
    after = modes()
    with open(out + ".tmp", "w") as f:
        f.write("%s\n%s\n%d\n" % (before, after, status))
    os.rename(out + ".tmp", out)
    sys.stdout.write("\x1b[H\x1b[2J\x1b[44m      \x1b[0m after\n")
    sys.stdout.flush()
    time.sleep(600)


if __name__ == "__main__":
    main()
