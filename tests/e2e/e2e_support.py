"""Helpers of the end-to-end scripts: running the program headless on the
fixed clock, reading its trace and the pixels of its saved frames."""
import os
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATAKIT = ROOT / "tools" / "datakit" / "datakit.py"
SETTINGS = ROOT / "scripts" / "zibexDX.ini"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def build_kit(system):
    """Writes the data kit into the folder `system`."""
    result = subprocess.run([sys.executable, str(DATAKIT), "--quiet", str(system)], capture_output=True, text=True)
    check(result.returncode == 0, "the data kit failed: " + result.stderr)


def prepare_run_folder(folder, system):
    """A working folder with the settings file and SYSTEM pointing at a kit."""
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(SETTINGS, folder / "zibexDX.ini")
    link = folder / "SYSTEM"
    if not link.exists():
        link.symlink_to(system.resolve(), target_is_directory=True)
    (folder / "SAVEDATA").mkdir(exist_ok=True)


def run_program(program, folder, frames, shots, input_script=None, timeout=240, audio="memory"):
    """Runs the program headless on the fixed clock in `folder`, its sound
    to `audio` (a ZX_AUDIO value); returns its standard error. The software GL driver keeps objects it never frees once
    it is unloaded at exit; leak checking is the unit tests' job, not this one's."""
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy", "ZX_AUDIO": audio,
                "ZX_HEADLESS": "1", "ZX_FRAMES": str(frames), "ZX_CLOCK": "fixed", "ZX_TRACE": "trace.txt",
                "ZX_SHOT": ",".join(str(s) for s in shots), "ZX_SHOT_DIR": "."})
    # The single-copy lock lives in the run's own folder, so that runs of
    # other tests or other checkouts on the machine do not turn this one away.
    env["XDG_RUNTIME_DIR"] = str(folder.resolve())
    if input_script is not None:
        env["ZX_INPUT"] = str(input_script)
    result = subprocess.run([str(program)], cwd=folder, env=env, capture_output=True, text=True, timeout=timeout)
    check(result.returncode == 0, "the program exited with %d:\n%s" % (result.returncode, result.stderr[-4000:]))
    return result.stderr


def read_trace(folder):
    """The trace as (frame, topic, text) rows, without the per-frame graphics lines."""
    rows = []
    for line in (folder / "trace.txt").read_text().splitlines():
        frame, topic, text = (line.split(" ", 2) + [""])[:3]
        if topic != "gfx":
            rows.append((int(frame), topic, text))
    return rows


def modes(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "mode"]


def read_png(path):
    """Width, height and the rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = Path(path).read_bytes()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    pos, idat = 8, b""
    width = height = channels = None
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0, "%s: unexpected PNG format" % path)
            channels = 3 if colour == 2 else 4
        elif tag == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(colour, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def main(body):
    try:
        body(sys.argv[1:])
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
