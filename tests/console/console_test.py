#!/usr/bin/env python3
"""The program on a real Linux text console: the distribution's kernel booted in QEMU on a VGA
text console, keys sent as real PS/2 scan codes, the console's video memory read back and
compared cell by cell with the program's own screen buffer (rv417k_console_frame).

    console_test.py BUILD_DIR      exit 0: passed, 1: failed, 77: skipped (saying why)

The kernel: RV417K_CONSOLE_KERNEL, a folder with boot/vmlinuz-* (a kernel package unpacked,
as .ci/run does). Needs qemu-system-x86_64, a static busybox and cpio.
"""
import base64
import gzip
import json
import lzma
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
FAILURES = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what, flush=True)
    if not ok:
        FAILURES.append(what)
    return ok


def skip(why):
    print("skipped: " + why, flush=True)
    sys.exit(SKIP)


# --- the guest -------------------------------------------------------------------------------

INIT = r"""#!/bin/sh
export PATH=/bin:/usr/bin HOME=/home/tech
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
mkdir -p /home/tech /run
exec </dev/null >/dev/ttyS0 2>&1
for m in parport parport_pc ppdev; do [ -f /lib/modules/$m.ko ] && insmod /lib/modules/$m.ko; done
# A key held past the repeat delay would come twice: a guest kept from running on a busy host
# can see a key stroke's release late.
kbdrate -s -d 1000 -r 2 </dev/tty1
stty -F /dev/ttyS0 raw -echo 115200
echo "guest: ready"
while :; do while IFS= read -r line; do eval "$line"; done </dev/ttyS0 >/dev/ttyS0 2>&1; done
"""

# Runs the program on tty1 in a session of its own, tty1 its controlling terminal.
ONTTY1 = r"""#!/bin/sh
rm -f /run/tty1.rc
chvt 1
cd /home/tech
setsid -c sh -c 'env TERM=linux LANG=C.UTF-8 RV417K_LPT1=sim "$@"; echo $? >/run/tty1.rc' ontty1 "$@" \
    </dev/tty1 >/dev/tty1 2>/run/tty1.err &
"""


def libraries(binaries):
    out = subprocess.run(["ldd"] + binaries, capture_output=True, text=True).stdout
    libs = set()
    for line in out.splitlines():
        parts = line.split()
        if "=>" in parts and len(parts) > parts.index("=>") + 1 and parts[parts.index("=>") + 1].startswith("/"):
            libs.add(parts[parts.index("=>") + 1])
        elif parts and parts[0].startswith("/") and not parts[0].endswith(":"):
            libs.add(parts[0])
    return sorted(libs)


def kernel_module(kernel_dir, name):
    """The module's contents, uncompressed for busybox's insmod; None where the package has none."""
    for top, _, files in os.walk(kernel_dir):
        for f in files:
            if f == name + ".ko":
                with open(os.path.join(top, f), "rb") as m:
                    return m.read()
            if f == name + ".ko.xz":
                with lzma.open(os.path.join(top, f)) as m:
                    return m.read()
    return None


def make_initramfs(work, build, kernel_dir, font):
    root = os.path.join(work, "root")
    for d in ("bin", "usr/bin", "proc", "sys", "dev", "run", "tmp", "etc", "home/tech", "lib/terminfo/l"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    busybox = shutil.which("busybox")
    shutil.copy(busybox, os.path.join(root, "bin/busybox"))
    for applet in subprocess.run([busybox, "--list"], capture_output=True, text=True).stdout.split():
        link = os.path.join(root, "bin", applet)
        if not os.path.exists(link):
            os.symlink("busybox", link)
    programs = [os.path.join(build, "rv417k")]
    programs.append(os.path.join(build, "rv417k-image"))
    programs += [shutil.which(tool) for tool in ("kbd_mode", "setvtrgb", "setfont", "kbdrate")]
    for p in programs:
        shutil.copy(p, os.path.join(root, "usr/bin"))
    for lib in libraries(programs):
        dest = root + lib
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copy(lib, dest)
    for base in ("/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"):
        if os.path.exists(base + "/l/linux"):
            shutil.copy(base + "/l/linux", os.path.join(root, "lib/terminfo/l/linux"))
            break
    if os.path.isdir("/usr/lib/locale/C.utf8"):
        shutil.copytree("/usr/lib/locale/C.utf8", os.path.join(root, "usr/lib/locale/C.utf8"))
    os.makedirs(os.path.join(root, "lib/modules"), exist_ok=True)
    for name in ("parport", "parport_pc", "ppdev"):
        module = kernel_module(kernel_dir, name)
        if module:
            with open(os.path.join(root, "lib/modules", name + ".ko"), "wb") as f:
                f.write(module)
    if font:
        with gzip.open(font) as g, open(os.path.join(root, "etc/Lat15-Fixed16.psf"), "wb") as f:
            f.write(g.read())
    for name, text in (("init", INIT), ("bin/ontty1", ONTTY1)):
        with open(os.path.join(root, name), "w") as f:
            f.write(text)
        os.chmod(os.path.join(root, name), 0o755)
    image = os.path.join(work, "initrd.cpio")
    names = subprocess.run(["find", "."], cwd=root, capture_output=True, text=True).stdout
    with open(image, "wb") as f:
        subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=names.encode(), stdout=f, check=True)
    return image


# --- the virtual machine ---------------------------------------------------------------------

class Machine:
    def __init__(self, work, kernel, initrd):
        self.work = work
        qmp, serial = os.path.join(work, "qmp"), os.path.join(work, "serial")
        self.proc = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", "tcg", "-m", "384", "-kernel", kernel, "-initrd", initrd,
             "-append", "console=tty1 vga=normal quiet consoleblank=0", "-vga", "std", "-display", "none",
             "-no-reboot", "-net", "none", "-parallel", "null", "-qmp", "unix:%s,server=on,wait=off" % qmp,
             "-serial", "unix:%s,server=on,wait=off" % serial],
            stdin=subprocess.DEVNULL, stdout=open(os.path.join(work, "qemu.log"), "wb"), stderr=subprocess.STDOUT)
        self.qmp_sock = self.connect(qmp)
        self.qmp_in = self.qmp_sock.makefile("rb")
        self.qmp_in.readline()
        self.qmp("qmp_capabilities")
        self.serial = self.connect(serial)
        self.serial.settimeout(0.2)
        self.pending = b""
        self.read_serial_until(b"guest: ready", 240)

    def connect(self, path):
        for _ in range(400):
            try:
                s = socket.socket(socket.AF_UNIX)
                s.connect(path)
                return s
            except OSError:
                if self.proc.poll() is not None:
                    raise RuntimeError("qemu ended: see qemu.log")
                time.sleep(0.05)
        raise RuntimeError("no socket " + path)

    def quit(self):
        if self.proc.poll() is None:
            try:
                self.qmp("quit")
                self.proc.wait(10)
            except Exception:
                self.proc.kill()

    def qmp(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.qmp_sock.sendall(json.dumps(message).encode() + b"\n")
        while True:
            reply = json.loads(self.qmp_in.readline())
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError("%s: %s" % (command, reply["error"]))

    def monitor(self, line):
        return self.qmp("human-monitor-command", **{"command-line": line})

    def key(self, name, settle=0.2):
        """A real key stroke, as QEMU names keys: ctrl-f2, alt-f2, shift-tab, f10."""
        self.monitor("sendkey %s 80" % name)
        time.sleep(settle)

    def video_memory(self):
        """The 4000 bytes the VGA shows: text memory from the CRTC's start address."""
        self.qmp("stop")
        try:
            start = 0
            for register in (0x0C, 0x0D):
                self.monitor("o /b 0x3d4 0x%x" % register)
                start = start << 8 | int(self.monitor("i /b 0x3d5").split()[-1], 16)
            path = os.path.join(self.work, "vram")
            self.qmp("pmemsave", val=0xB8000, size=0x8000, filename=path)
            with open(path, "rb") as f:
                memory = f.read()
        finally:
            self.qmp("cont")
        return memory[start * 2:start * 2 + 4000]

    def dac(self, index):
        """One colour of the VGA's colour table (6 bits each of red, green, blue)."""
        self.monitor("o /b 0x3c7 0x%x" % index)
        return tuple(int(self.monitor("i /b 0x3c9").split()[-1], 16) for _ in range(3))

    def read_serial_until(self, marker, timeout):
        end = time.monotonic() + timeout
        while marker not in self.pending:
            if time.monotonic() > end:
                raise TimeoutError("guest: no %r in %r" % (marker, self.pending[-300:]))
            try:
                self.pending += self.serial.recv(65536)
            except socket.timeout:
                pass
        before, _, self.pending = self.pending.partition(marker)
        return before

    def sh(self, command, timeout=30):
        """A command of the guest's shell; its output."""
        tag = "@@%d@@" % int(time.monotonic() * 1e6)
        self.serial.sendall(("{ %s; } 2>&1; echo %s\n" % (command, tag)).encode())
        return self.read_serial_until(tag.encode() + b"\n", timeout).decode("utf-8", "replace")


# --- the checks ------------------------------------------------------------------------------

def expected_cells(build, work, keys):
    path = os.path.join(work, "expected")
    subprocess.run([os.path.join(build, "rv417k_console_frame"), path] + ["%x" % k for k in keys], check=True)
    with open(path, "rb") as f:
        return f.read()


def differences(expected, shown):
    """The cells that differ; a blank shows no foreground, so only its background counts."""
    cells = []
    for i in range(0, 4000, 2):
        blank = expected[i] == shown[i] == 0x20
        if (expected[i + 1] ^ shown[i + 1]) & (0xF0 if blank else 0xFF) or expected[i] != shown[i]:
            cells.append("row %d col %d: %02x/%02x, expected %02x/%02x" % (
                i // 160, i % 160 // 2, shown[i], shown[i + 1], expected[i], expected[i + 1]))
    return cells


def wait_for(machine, expected, timeout=30):
    """The video memory once it shows `expected`, or as it is at the timeout."""
    end = time.monotonic() + timeout
    while True:
        shown = machine.video_memory()
        if not differences(expected, shown) or time.monotonic() > end:
            return shown
        time.sleep(0.3)


def until(condition, timeout=20):
    """Whether `condition` came true within `timeout` seconds: the guest is slow under load."""
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.3)
    return True


def active_console(machine):
    return machine.sh("cat /sys/class/tty/tty0/active").strip()


def keyboard_mode(machine, tty="tty1"):
    return machine.sh("kbd_mode -C /dev/" + tty).strip()


def line_settings(machine):
    return machine.sh("stty -F /dev/tty1").strip()


# A default palette whose brown is dark yellow, as some set-ups have it: the program shows the
# design's brown for its run and gives this one back. setvtrgb's lines: red, green, blue.
FORMER_PALETTE = (r"0,170,0,170,0,170,0,170,85,255,85,255,85,255,85,255\n"
                  r"0,0,170,170,0,0,170,170,85,85,255,255,85,85,255,255\n"
                  r"0,0,0,0,170,170,170,170,85,85,85,85,255,255,255,255\n")
CGA_BROWN, DARK_YELLOW = (42, 21, 0), (42, 42, 0)  # the VGA's colour 6, 6 bits a primary


def brown(machine):
    machine.qmp("stop")
    try:
        return machine.dac(6)
    finally:
        machine.qmp("cont")


def program_pid(machine):
    """The program's own process: the older of the two (the guardian is its child)."""
    return machine.sh("pidof rv417k | tr ' ' '\\n' | sort -n | head -1").strip()


def start_program(machine, build, work, env=""):
    machine.sh("ontty1 %s rv417k" % env)
    expected = expected_cells(build, work, [])
    return not differences(expected, wait_for(machine, expected))


# The keys of the README's table that open a window or a menu, as QEMU names them, and the BIOS
# key each must be for the program.
KEYS = [("ctrl-f2", 0x5F00), ("alt-f2", 0x6900), ("ctrl-f1", 0x5E00), ("alt-f1", 0x6800), ("alt-f3", 0x6A00),
        ("ctrl-f6", 0x6300), ("ctrl-f7", 0x6400), ("ctrl-f8", 0x6500), ("ctrl-f3", 0x6000),
        ("shift-tab", 0x0F00), ("tab", 0x0F09), ("down", 0x5000), ("insert", 0x5200), ("delete", 0x5300),
        ("spc", 0x3920), ("minus", 0x0C2D), ("shift-equal", 0x0D2B), ("up", 0x4800), ("right", 0x4D00),
        ("left", 0x4B00), ("1", 0x0231), ("2", 0x0332), ("alt-z", 0x2C00), ("esc", 0x011B), ("alt-f", 0x2100),
        ("esc", 0x011B), ("alt-o", 0x1800), ("down", 0x5000), ("esc", 0x011B), ("alt-p", 0x1900),
        ("esc", 0x011B)]
# Not Alt-S: the System menu shows the addresses of the machine's own ports.


def run_keys(machine, build, work):
    """The first frame and the screen after each key, cell by cell."""
    if not check(start_program(machine, build, work), "the first frame, cell by cell"):
        return
    pressed = []
    for name, key in KEYS:
        machine.key(name)
        pressed.append(key)
        expected = expected_cells(build, work, pressed)
        diff = differences(expected, wait_for(machine, expected))
        if not check(not diff, "the screen after %s, cell by cell%s" % (
                name, "" if not diff else ": %d cells differ, first %s" % (len(diff), diff[0]))):
            return  # the keys after it would find another screen than theirs


def run_switch(machine, other_before):
    check(active_console(machine) == "tty1", "the program runs on tty1")
    machine.key("ctrl-alt-f2")
    check(until(lambda: active_console(machine) == "tty2"), "Ctrl-Alt-F2 switches consoles")
    check(keyboard_mode(machine, "tty2") == other_before, "the other console's keyboard is as it was")
    machine.sh("chvt 1")


def run_endings(machine, build, work, before):
    """F10, SIGTERM and kill -9: the console's keyboard, palette and line as before."""
    settings = before["line"]
    for ending, act in (("F10", lambda: machine.key("f10")),
                        ("SIGTERM", lambda: machine.sh("kill -TERM " + program_pid(machine))),
                        ("kill -9", lambda: machine.sh("kill -9 " + program_pid(machine)))):
        if ending != "F10":
            check(start_program(machine, build, work), "started again for %s" % ending)
        mode = keyboard_mode(machine)
        check("raw" in mode, "%s: while the program runs the keyboard is in its own mode (%s)" % (ending, mode))
        check(brown(machine) == CGA_BROWN, "%s: while the program runs brown is the design's" % ending)
        act()
        check(until(lambda: machine.sh("pidof rv417k").strip() == ""),
              "after %s no process of the program is left" % ending)
        check(keyboard_mode(machine) == before["mode"], "after %s the keyboard's mode is back" % ending)
        check(brown(machine) == DARK_YELLOW, "after %s the former palette is back" % ending)
        if ending == "kill -9":  # the program's own endings put the line back as the tests expect
            check(line_settings(machine) == settings, "after kill -9 the line's settings are back")
        machine.key("alt-f2")
        check(until(lambda: active_console(machine) == "tty2"), "after %s Alt-F2 switches consoles again" % ending)
        machine.sh("chvt 1")


def run_keep(machine, build, work):
    machine.sh("setvtrgb -C /dev/tty1 /run/palette")
    check(start_program(machine, build, work, "RV417K_PALETTE=keep"), "started with RV417K_PALETTE=keep")
    check(brown(machine) == DARK_YELLOW, "RV417K_PALETTE=keep keeps the console's palette")
    machine.key("f10")
    until(lambda: machine.sh("pidof rv417k").strip() == "")


def vcsu_cells(machine):
    """The characters of tty1 as the console holds them in Unicode."""
    data = base64.b64decode(machine.sh("base64 /dev/vcsu1 | tr -d '\\n'").strip())
    return struct.unpack("<2000I", data[:8000])


def run_font(machine, build, work, have_font):
    """With Debian's Lat15 font, which lacks the half block and the dark shade."""
    if not have_font:
        print("skipped: the font check: no Lat15-Fixed16 font (RV417K_CONSOLE_FONT)", flush=True)
        return
    machine.sh("setfont -C /dev/tty1 /etc/Lat15-Fixed16.psf")
    frame = expected_cells(build, work, [])
    half_blocks = [i for i in range(2000) if frame[i * 2] == 0xDF]
    machine.sh("ontty1 rv417k")
    # The frame is drawn once every shadow cell holds something.
    until(lambda: all(vcsu_cells(machine)[i] != 0x20 for i in half_blocks))
    cells = vcsu_cells(machine)
    check(half_blocks and all(cells[i] == 0x00AF for i in half_blocks),
          "the shadows' half blocks are drawn with the macron the font has")
    check(not any(c in (0xFFFD, 0x25C6, 0x2580, 0x2593) for c in cells),
          "no cell shows the replacement diamond or a glyph the font lacks")
    machine.key("f10")
    until(lambda: machine.sh("pidof rv417k").strip() == "")


def run_port(machine):
    """The kernel's own parallel port driver on QEMU's emulated port, with no pager on it."""
    doctor = machine.sh("rv417k-image doctor; echo status=$?")
    check("LPT1: /dev/parport0, address 0x0378" in doctor and "may open and claim it" in doctor
          and "status=0" in doctor, "doctor names the kernel's port and that it may be claimed:\n" + doctor)
    read = machine.sh("rv417k-image read -o /tmp/image; echo status=$?; ls /tmp/image 2>&1")
    check("Error!" in read and "read failed: the pager stopped answering" in read and "status=3" in read,
          "a read with no pager on the port fails with Error! and the reason:\n" + read)
    check("No such file" in read, "the failed read writes no image")
    active = machine.sh("cat /proc/sys/dev/parport/parport0/devices/active").strip()
    check(active == "none", "the failed read released its claim of the port (active: %s)" % active)


def main():
    build = os.path.abspath(sys.argv[1])
    kernel_dir = os.environ.get("RV417K_CONSOLE_KERNEL", "")
    kernels = sorted(f for f in os.listdir(os.path.join(kernel_dir, "boot"))
                     if f.startswith("vmlinuz")) if kernel_dir and os.path.isdir(kernel_dir + "/boot") else []
    if not kernels:
        skip("no kernel: RV417K_CONSOLE_KERNEL names no unpacked kernel package (.ci/run unpacks one)")
    for tool in ("qemu-system-x86_64", "busybox", "cpio"):
        if not shutil.which(tool):
            skip("%s is not installed" % tool)
    for tool in ("kbd_mode", "setvtrgb", "setfont", "kbdrate"):
        if not shutil.which(tool):
            skip("%s (kbd) is not installed" % tool)
    font = os.environ.get("RV417K_CONSOLE_FONT", "/usr/share/consolefonts/Lat15-Fixed16.psf.gz")
    font = font if os.path.isfile(font) else None
    work = tempfile.mkdtemp(prefix="rv417k-console.")
    machine = None
    try:
        initrd = make_initramfs(work, build, kernel_dir, font)
        machine = Machine(work, os.path.join(kernel_dir, "boot", kernels[-1]), initrd)
        machine.sh("printf '%s' >/run/palette; setvtrgb -C /dev/tty1 /run/palette" % FORMER_PALETTE)
        before = {"mode": keyboard_mode(machine), "line": line_settings(machine)}
        other_before = keyboard_mode(machine, "tty2")
        check(brown(machine) == DARK_YELLOW, "the console's palette before: brown is dark yellow")
        run_keys(machine, build, work)
        run_switch(machine, other_before)
        run_endings(machine, build, work, before)
        run_keep(machine, build, work)
        run_font(machine, build, work, font is not None)
        run_port(machine)
    finally:
        if machine:
            machine.quit()
        shutil.rmtree(work, ignore_errors=True)
    print("%d failed" % len(FAILURES) if FAILURES else "all passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
