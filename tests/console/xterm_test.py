#!/usr/bin/env python3
"""The program in a real xterm under a virtual X display (Xvfb), with real key events (xdotool,
through the X test extension): the first frame sampled cell by cell from a screenshot (xwd) and
read back through xterm's own print of its screen, compared with the program's own buffer
(rv417k_console_frame --buffer); Alt keys; the palette and the modes after the end.

    xterm_test.py BUILD_DIR      exit 0: passed, 1: failed, 77: skipped (saying why)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
FAILURES = []
HERE = os.path.dirname(os.path.abspath(__file__))
CELL_W, CELL_H = 6, 13  # the "fixed" font
# The design's colours, as the program sets them through xterm's initc (CGA numbering).
CGA = [(0, 0, 0), (0, 0, 0xAA), (0, 0xAA, 0), (0, 0xAA, 0xAA), (0xAA, 0, 0), (0xAA, 0, 0xAA), (0xAA, 0x55, 0),
       (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
       (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
XTERM_BLUE = (0, 0, 0xEE)  # xterm's own blue (blue2), which must be back after the end


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what, flush=True)
    if not ok:
        FAILURES.append(what)
    return ok


def skip(why):
    print("skipped: " + why, flush=True)
    sys.exit(SKIP)


class Display:
    def __init__(self, work):
        self.work = work
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True).stdout

    def pixels(self):
        """The screen as rows of (r, g, b), from xwd's picture of the root window."""
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True).stdout
        header = struct.unpack(">25I", data[:100])
        size, width, height, order, bpp, line = header[0], header[4], header[5], header[7], header[11], header[12]
        ncolors = header[19]
        pixels = data[size + ncolors * 12:]
        assert bpp == 32, "xwd: %d bits a pixel" % bpp
        fmt = "<I" if order == 0 else ">I"
        return lambda x, y: (lambda v: (v >> 16 & 255, v >> 8 & 255, v & 255))(
            struct.unpack_from(fmt, pixels, y * line + x * 4)[0])

    def quit(self):
        self.xvfb.terminate()
        self.xvfb.wait(10)


def buffer(build, work, keys):
    path = os.path.join(work, "buffer")
    subprocess.run([os.path.join(build, "rv417k_console_frame"), "--buffer", path] + ["%x" % k for k in keys],
                   check=True)
    with open(path, "rb") as f:
        return f.read()


def cell_colours(pixel, r, c):
    return {pixel(c * CELL_W + x, r * CELL_H + y) for y in range(CELL_H) for x in range(CELL_W)}


def colour_differences(pixel, cells):
    """Cells whose picture holds another colour than the design's two, or whose blank shows its
    foreground: each must be drawn in exactly the colours of its attribute."""
    bad = []
    for r in range(25):
        for c in range(80):
            ch, attr = cells[(r * 80 + c) * 2], cells[(r * 80 + c) * 2 + 1]
            want = {CGA[attr >> 4]} if ch in (0, 0x20) else {CGA[attr >> 4], CGA[attr & 15]}
            got = cell_colours(pixel, r, c)
            if not got <= want or CGA[attr >> 4] not in got:
                bad.append("row %d col %d: %s, design %02x" % (r, c, sorted(got), attr))
    return bad


def printed_text(display, window_file):
    """xterm's own print of its screen (the print() action on Ctrl-Shift-F12), as text rows."""
    if os.path.exists(window_file):
        os.unlink(window_file)
    display.run("xdotool", "key", "ctrl+shift+F12")
    for _ in range(50):
        if os.path.exists(window_file) and os.path.getsize(window_file) > 0:
            time.sleep(0.2)
            break
        time.sleep(0.1)
    with open(window_file, encoding="utf-8", errors="replace") as f:
        return f.read().split("\n")


def text_differences(rows, cells):
    bad = []
    for r in range(25):
        want = "".join(" " if cells[(r * 80 + c) * 2] == 0 else bytes([cells[(r * 80 + c) * 2]]).decode("cp437")
                       for c in range(80)).rstrip()
        got = rows[r].rstrip() if r < len(rows) else ""
        if got != want:
            bad.append("row %d: %r, design %r" % (r, got, want))
    return bad


def settle(display, cells, timeout=20):
    """The picture once it shows `cells` in their colours, or as it is at the timeout."""
    end = time.monotonic() + timeout
    while True:
        pixel = display.pixels()
        bad = colour_differences(pixel, cells)
        if not bad or time.monotonic() > end:
            return bad
        time.sleep(0.3)


def compare(display, build, work, keys, what):
    cells = buffer(build, work, keys)
    bad = settle(display, cells)
    check(not bad, "%s: every cell in the design's colours%s" % (what, "" if not bad else ": %d differ, first %s" % (
        len(bad), bad[0])))
    bad = printed_text(display, os.path.join(work, "print.txt"))
    bad = text_differences(bad, cells)
    check(not bad, "%s: xterm's print of its screen is the program's text%s" % (
        what, "" if not bad else ": %d rows differ, first %s" % (len(bad), bad[0])))


def start_xterm(display, build, work, name):
    """xterm running the program through xterm_session.py; the file its session writes."""
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    modes_file = os.path.join(work, name)
    env = dict(display.env, HOME=home, XDG_DATA_HOME=home, LC_ALL="C.UTF-8", TERM="xterm-256color",
               RV417K_LPT1="sim", ESCDELAY="25")
    env.pop("RV417K_LEDGER", None)
    xterm = subprocess.Popen(
        ["xterm", "-b", "0", "-bw", "0", "-fn", "fixed", "-geometry", "80x25+0+0",
         "-xrm", "XTerm*printerCommand: cat > %s" % os.path.join(work, "print.txt"),
         "-xrm", "XTerm*printAttributes: 0",
         "-xrm", "XTerm*VT100.translations: #override Ctrl Shift <Key>F12: print()",
         "-e", sys.executable, os.path.join(HERE, "xterm_session.py"), modes_file, os.path.join(build, "rv417k")],
        env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=open(modes_file + ".log", "w"))
    # No window manager: the focus follows the pointer, which waits over the window.
    display.run("timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--class", "xterm")
    display.run("xdotool", "mousemove", "100", "100")
    if xterm.poll() is not None:
        with open(modes_file + ".log") as f:
            print("xterm ended: " + f.read(), flush=True)
    return xterm, modes_file


def session_end(modes_file):
    for _ in range(100):
        if os.path.exists(modes_file):
            break
        time.sleep(0.1)
    with open(modes_file) as f:
        return f.read().split("\n")[:3]


def run_keys_and_f10(display, build, work):
    xterm, modes_file = start_xterm(display, build, work, "f10")
    try:
        compare(display, build, work, [], "the first frame")
        pressed = []
        for name, key in (("alt+o", 0x1800), ("Escape", 0x011B), ("alt+F2", 0x6900), ("ctrl+F2", 0x5F00),
                          ("alt+z", 0x2C00)):
            display.run("xdotool", "key", name)
            pressed.append(key)
            compare(display, build, work, pressed, "after %s" % name)
        display.run("xdotool", "key", "F10")
        before, after, status = session_end(modes_file)
        check(status == "0", "F10 ends the program with status 0 (%s)" % status)
        check(before == after and "1036" in before, "the modes after the end are those before: %r" % after)
        time.sleep(0.5)
        pixel = display.pixels()
        check(pixel(2, 2) == XTERM_BLUE, "xterm's own palette is back after F10: %s" % (pixel(2, 2),))
        rows = printed_text(display, os.path.join(work, "print.txt"))
        check(not any("Brindlecot" in r for r in rows), "the frame is gone with the alternate screen")
    finally:
        xterm.kill()
        xterm.wait()


def run_kill(display, build, work):
    """kill -9: the program's guardian gives xterm its own colours back."""
    xterm, modes_file = start_xterm(display, build, work, "kill")
    try:
        cells = buffer(build, work, [])
        bad = settle(display, cells)
        check(not bad, "started again, in the design's colours")
        with open(modes_file + ".pid") as f:
            os.kill(int(f.read()), 9)
        status = session_end(modes_file)[2]
        check(status == "-9", "the program was killed (%s)" % status)
        time.sleep(0.5)
        pixel = display.pixels()
        check(pixel(2, 2) == XTERM_BLUE, "xterm's own palette is back after kill -9: %s" % (pixel(2, 2),))
    finally:
        xterm.kill()
        xterm.wait()


def main():
    build = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xterm", "xdotool", "xwd"):
        if not shutil.which(tool):
            skip("%s is not installed" % tool)
    work = tempfile.mkdtemp(prefix="rv417k-xterm.")
    display = Display(work)
    try:
        run_keys_and_f10(display, build, work)
        run_kill(display, build, work)
    finally:
        display.quit()
        shutil.rmtree(work, ignore_errors=True)
    print("%d failed" % len(FAILURES) if FAILURES else "all passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
