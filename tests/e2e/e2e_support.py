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


# The road to the stage select from a fresh start: Return skips the movie, the
# two buttons pressed together on the menus' title screen lead to the title
# sequence, and held there they open the stage select, whose grid takes
# cursor moves from STAGE_SELECT_READY on.
STAGE_SELECT_SKIP, STAGE_SELECT_BACK, STAGE_SELECT_HOLD = 450, 630, 700
STAGE_SELECT_READY = 800


def press(lines, frame, key):
    lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + 2, key)]


def stage_select_road(lines):
    """Appends the key lines that open the stage select (see above)."""
    lines.append("# skip the movie; the two buttons on the menus' title screen lead to the title sequence")
    press(lines, STAGE_SELECT_SKIP, "Return")
    press(lines, STAGE_SELECT_BACK, "A")
    press(lines, STAGE_SELECT_BACK, "S")
    lines += ["# the two buttons of 0x600 held on the title",
              "%d key A down" % STAGE_SELECT_HOLD, "%d key S down" % STAGE_SELECT_HOLD,
              "%d key A up" % (STAGE_SELECT_HOLD + 20), "%d key S up" % (STAGE_SELECT_HOLD + 20)]


def choose_stage_select_entry(lines, entry, confirm):
    """Appends the key lines that open the stage select and choose its
    entry `entry`: Down that many times from the first, then X at `confirm`."""
    stage_select_road(lines)
    for i in range(entry):
        press(lines, STAGE_SELECT_READY + 4 * i, "Down")
    press(lines, confirm, "X")


def play_stage_select_entry(program, work, entry, frames, shots=(), hold_from=None, release_at=None,
                            timeout=240):
    """A fresh kit run that chooses stage-select entry `entry`, holds Up
    from `hold_from` frames after the choice (and lets go at frame
    `release_at`), for `frames` frames, saving `shots` (drawing only then);
    returns (run folder, trace rows, the frame the stage mode began)."""
    _, run = fresh_kit_run(work)
    lines = []
    confirm = STAGE_SELECT_READY + 4 * entry + 10
    choose_stage_select_entry(lines, entry, confirm)
    if hold_from is not None:
        lines += ["%d key Up down" % (confirm + hold_from)]
    if release_at is not None:
        lines += ["%d key Up up" % release_at]
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    run_program(program, run, frames, list(shots), run / "input.txt", timeout=timeout,
                graphics=None if shots else "recording")
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > confirm,
          "no stage started after the choice: %s" % modes(rows))
    return run, rows, entered["StoryStage"]


def check(condition, message):
    if not condition:
        raise Failure(message)


# The kit the end-to-end runs share: built once before them (the test
# E2E.SharedDataKit) into this folder, as <folder>/SYSTEM and the files the
# kit writes beside it. Writing the kit takes longer than most runs.
SHARED_KIT = "ZX_E2E_KIT"


def build_kit(system, own=False):
    """Writes the data kit into the folder `system`, or, when the runs share
    a kit (SHARED_KIT) and `own` is not asked for, links `system` and its
    siblings (the kit's saves) to the shared one. A run only reads its kit;
    a test of the kit itself asks for its own."""
    system = Path(system)
    shared = os.environ.get(SHARED_KIT)
    if shared and not own:
        shared = Path(shared).resolve()
        check((shared / "SYSTEM").is_dir(), "the shared kit %s has no SYSTEM folder" % shared)
        system.parent.mkdir(parents=True, exist_ok=True)
        for entry in shared.iterdir():
            link = system.parent / entry.name
            if link.is_symlink() or link.is_file():
                link.unlink()
            elif link.exists():
                shutil.rmtree(link)
            link.symlink_to(shared / entry.name, target_is_directory=entry.is_dir())
        if system.name != "SYSTEM":
            system.symlink_to(shared / "SYSTEM", target_is_directory=True)
        return
    result = subprocess.run([sys.executable, str(DATAKIT), "--quiet", str(system)], capture_output=True, text=True)
    check(result.returncode == 0, "the data kit failed: " + result.stderr)


def build_shared_kit(args):
    """The shared kit, written afresh into the folder args[0]."""
    folder = Path(args[0])
    shutil.rmtree(folder, ignore_errors=True)
    build_kit(folder / "SYSTEM", own=True)
    print("PASS: the shared kit is in %s" % folder)


def prepare_run_folder(folder, system):
    """A working folder with the settings file and SYSTEM pointing at a kit."""
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(SETTINGS, folder / "zibexDX.ini")
    link = folder / "SYSTEM"
    if not link.exists():
        link.symlink_to(system.resolve(), target_is_directory=True)
    (folder / "SAVEDATA").mkdir(exist_ok=True)


def fresh_kit_run(work):
    """Empties `work`, writes the kit into work/kit/SYSTEM and a run folder on
    it into work/run; returns (kit, run)."""
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    return kit, run


def kit_run_environment(run, **extra):
    """The environment of a kit run in folder `run`: headless, sound mixed in
    memory, the single-copy lock in the run's folder, no leak checks (the
    software GL driver keeps objects it never frees once it is unloaded at
    exit; leak checking is the unit tests' job), and `extra` on top."""
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "XDG_RUNTIME_DIR": str(run.resolve())})
    env.update(extra)
    return env


def run_kit_stage(program, work, flags, shots, trace=False):
    """Writes the kit and a run folder into `work` (fresh_kit_run) and runs
    kit_stage_run on it headless with these flags, saving the frames `shots`
    into the run folder and, with `trace`, the trace as run/trace.txt;
    returns (run, the finished process)."""
    _, run = fresh_kit_run(work)
    extra = {"ZX_SHOT": ",".join(str(s) for s in shots), "ZX_SHOT_DIR": str(run.resolve())}
    if trace:
        extra["ZX_TRACE"] = str((run / "trace.txt").resolve())
    env = kit_run_environment(run, **extra)
    result = subprocess.run([str(program), str(run)] + list(flags), env=env, capture_output=True, text=True,
                            timeout=560)
    if trace:
        check_nothing_undrawn(read_trace(run))
    return run, result


def run_program(program, folder, frames, shots, input_script=None, timeout=240, audio="memory", graphics=None):
    """Runs the program headless on the fixed clock in `folder`, its sound
    to `audio` (a ZX_AUDIO value), its drawing to `graphics` (a ZX_GFX value;
    "recording" for a run that reads no pictures: the software GL driver's
    rasterising is most of a run's time); returns its standard error. The
    software GL driver keeps objects it never frees once it is unloaded at
    exit; leak checking is the unit tests' job, not this one's."""
    env = dict(os.environ)
    if graphics is not None:
        check(not shots, "a run that saves frames must draw them")
        env["ZX_GFX"] = graphics
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy", "ZX_AUDIO": audio,
                "ZX_HEADLESS": "1", "ZX_FRAMES": str(frames), "ZX_CLOCK": "fixed", "ZX_TRACE": "trace.txt",
                "ZX_SHOT": ",".join(str(s) for s in shots), "ZX_SHOT_DIR": "."})
    if shots:
        # Only the frames just before a saved one are drawn: the rest are
        # counted as drawn and seen by nobody.
        env["ZX_SHOT_LEAD"] = "2"
    # The single-copy lock lives in the run's own folder, so that runs of
    # other tests or other checkouts on the machine do not turn this one away.
    env["XDG_RUNTIME_DIR"] = str(folder.resolve())
    if input_script is not None:
        env["ZX_INPUT"] = str(input_script)
    result = subprocess.run([str(program)], cwd=folder, env=env, capture_output=True, text=True, timeout=timeout)
    check(result.returncode == 0, "the program exited with %d:\n%s" % (result.returncode, result.stderr[-4000:]))
    rows = read_trace(folder)
    check_nothing_unbound(rows)
    check_nothing_undrawn(rows)
    return result.stderr


STICK_CENTRE = 32767


def answer_legs(path):
    """The stick legs an answers file recorded, "START END X Y [JUMP]" a line."""
    return [tuple(int(v) for v in line.split()) for line in path.read_text().splitlines() if line.strip()]


def hold_stick(lines, start, end, x, y):
    """Appends the lines that hold pad 0's stick at (x, y) from `start` and
    let it go at `end`."""
    lines += ["%d pad 0 axis x %d" % (start, x), "%d pad 0 axis y %d" % (start, y)]
    lines += ["%d pad 0 axis x %d" % (end, STICK_CENTRE), "%d pad 0 axis y %d" % (end, STICK_CENTRE)]


def lock_on_script(entry, presses, holds, hold):
    """The stage select's road to `entry` with Q-702 (`presses` presses of
    Z pick him), then the attack held `hold` frames from each frame of
    `holds`: his sweep marks a robot and his volley strikes it."""
    lines = []
    confirm = STAGE_SELECT_READY + 4 * entry + 40
    choose_stage_select_entry(lines, entry, confirm)
    for i in range(presses):
        press(lines, STAGE_SELECT_READY + 4 * entry + 10 + 4 * i, "Z")
    for start in holds:
        lines += ["%d key Z down" % start, "%d key Z up" % (start + hold)]
    return "\n".join(lines) + "\n"


def segments_script(entry, presses, segments):
    """The stage select's road to `entry` with the character `presses`
    presses of Z pick, then each segment (key, first frame, frames): the
    key held from that frame for so many frames."""
    lines = []
    choose_stage_select_entry(lines, entry, STAGE_SELECT_READY + 4 * entry + 40)
    for i in range(presses):
        press(lines, STAGE_SELECT_READY + 4 * entry + 10 + 4 * i, "Z")
    for key, start, frames in segments:
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (start + frames, key)]
    return "\n".join(lines) + "\n"


def encode_segments(segments):
    """Segments as an answers file holds them: "KEY:FRAME:FRAMES" words."""
    return " ".join("%s:%d:%d" % s for s in segments) + "\n"


def decode_segments(text):
    return [(key, int(start), int(frames)) for key, start, frames in (word.split(":") for word in text.split())]


def restarts_after(rows, confirm):
    """Frames at which the stage started again after its first start past
    `confirm` (the player was beaten)."""
    return [frame for frame, topic, text in rows if topic == "stage" and " entrance " in text and frame > confirm][1:]


def check_result_screen(run, frame, pack, least=0.5):
    """The saved frame shows the result screen: at least `least` of it in
    the colours of its back picture `pack`; returns that share."""
    picture = read_png(run / ("frame-%06d.png" % frame))[2]
    back = pack_share(picture, range(len(picture)), pack)
    check(back > least, "frame %d: the result screen is not shown (%.2f of %s's colours)" % (frame, back, pack))
    return back


def play_script(program, run, text, frames, shots=(), timeout=240):
    """Writes `text` as the run's input script, plays it for `frames` frames
    and returns the trace. A run that saves no frame only records its
    drawing, which is most of a run's time saved."""
    script = run / "input.txt"
    script.write_text(text)
    run_program(program, run, frames, list(shots), script, timeout=timeout,
                graphics=None if shots else "recording")
    return read_trace(run)


def check_nothing_unbound(rows):
    """Every stage the run started had each model, motion, action and
    texture-list slot its placed kinds read filled: its "unbound" line names
    none."""
    for frame, topic, text in rows:
        check(topic != "unbound" or text == "", "frame %d: a stage started with slots unbound: %s" % (frame, text))


# Displays the paused-only check names that are still to be mended, or
# whose picture another task draws in play, by the display's function
# name: a run notes them and passes; any other name fails it.
PENDING_UNDRAWN = {
    "MurkoForm4LevelDisplay": "the pond fight's level task: its paused display repeats the sky, which the "
                              "background task draws in play",
}


def display_name(text):
    """The bare function name of an "undrawn" line's display."""
    return text.split("(Task*)")[0].split("::")[-1]


def check_nothing_undrawn(rows):
    """No task of the run drew only while the game was paused: the test
    build traces "undrawn NAME" for a task whose display draws when called
    but whose exec drew nothing over 60 unpaused drawing passes."""
    undrawn = [(frame, text) for frame, topic, text in rows if topic == "undrawn"]
    pending = ["frame %d: %s" % (f, t) for f, t in undrawn if display_name(t) in PENDING_UNDRAWN]
    if pending:
        print("note: displays drawn only while paused, known (PENDING_UNDRAWN): %s" % "; ".join(pending))
    new = ["frame %d: %s" % (f, t) for f, t in undrawn if display_name(t) not in PENDING_UNDRAWN]
    check(not new, "displays drawn only while the game is paused: %s" % "; ".join(new))


def read_trace(folder):
    """The trace as (frame, topic, text) rows, without the per-frame graphics lines."""
    rows = []
    # A line the game shows in the developers' Shift-JIS is traced as it is.
    for line in (folder / "trace.txt").read_text(errors="replace").splitlines():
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


def colour_counts(path):
    """How many pixels of a saved frame have each (r, g, b)."""
    _, _, picture = read_png(path)
    seen = {}
    for row in picture:
        for pixel in row:
            seen[pixel] = seen.get(pixel, 0) + 1
    return seen


def pixels_near(seen, colour, tolerance=3):
    """The pixels of `colour_counts` within `tolerance` of a colour on every
    channel: a stand-in's flat colour comes back a step off where the field's
    light or a blend rounds it."""
    return sum(n for pixel, n in seen.items() if near(pixel, colour, tolerance))


def rgb565(colour):
    return ((colour >> 11) << 3, ((colour >> 5) & 0x3F) << 2, (colour & 0x1F) << 3)


def pack_share(picture, rows, pack, columns=None, tolerance=12):
    """The share of the pixels of these rows (and columns) of a saved frame
    in one of the two colours of a kit pack's pictures (its frame and its
    paper, or its checkerboard's two squares)."""
    sys.path.insert(0, str(DATAKIT.parent))
    import textures
    colours = [rgb565(c) for c in textures.colours_of(pack)]
    pixels = [p for y in rows for x, p in enumerate(picture[y]) if columns is None or x in columns]
    return sum(1 for p in pixels if any(near(p, c, tolerance) for c in colours)) / len(pixels)


def new_colours(before, after, tolerance=12):
    """The number of pixels of a saved frame `after` in colours near none of
    the colours of the frame `before`."""
    palette = list({p for row in before for p in row})
    new = {}
    count = 0
    for row in after:
        for p in row:
            if p not in new:
                new[p] = not any(near(p, q, tolerance) for q in palette)
            count += new[p]
    return count


def presented_frames(run):
    """The frame each of the game's passes was presented in, from a run's
    trace of a drawing device: a pass's lines come before the device's line
    of its present ("gfx", numbered by presented frames from 0, where saved
    frames count from 1). A function of the
    pass: the present after the last traced pass at or before it, and one
    frame for each pass since."""
    first_present = {}
    last_pass = 0
    for line in (run / "trace.txt").read_text(errors="replace").splitlines():
        frame, topic = (line.split(" ", 2) + [""])[:2]
        if topic == "gfx":
            first_present.setdefault(last_pass, int(frame) + 1)
        else:
            last_pass = max(last_pass, int(frame))
    known = sorted(first_present)
    check(known, "the run traced no presented frame")

    def presented(frame):
        earlier = [p for p in known if p <= frame]
        check(earlier, "no frame was presented by pass %d" % frame)
        return first_present[earlier[-1]] + frame - earlier[-1]
    return presented


def check_stage_started(rows, after, stage, packs, kinds):
    """Checks that the first stage to start after frame `after` is `stage`
    ("level-act"), that it loaded every pack of `packs` and spawned every
    kind of `kinds`; returns the frame it started on."""
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > after]
    check(stages and stages[0][1].startswith(stage), "the stage select did not start %s: %s" % (stage, stages))
    start = stages[0][0]
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= start - 10]
    for pack in packs:
        check(pack in loads, "stage %s did not load %s: %s" % (stage, pack, loads))
    spawned = {text for frame, topic, text in rows if topic == "spawn" and frame >= start}
    missing = [name for name in kinds if name not in spawned]
    check(not missing, "kinds of stage %s never spawned: %s" % (stage, missing))
    return start


def boss_lines(rows, name):
    """(frame, state, points) of every "boss NAME state S hp P" trace line."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "boss" and words[:1] == [name]:
            out.append((frame, int(words[2]), float(words[4])))
    return out


def machine_state_lines(rows, name):
    """(frame, state, points) of every "boss NAME state S hp P" trace line,
    where NAME may be several words ("Stompax stamp")."""
    out = []
    prefix = name + " state "
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith(prefix):
            words = text[len(prefix):].split()
            out.append((frame, int(words[0]), float(words[2])))
    return out


def first_frame(rows, topic, prefix, after=0):
    """The first frame, not before `after`, of a trace row of this topic
    whose text starts with `prefix`; None when there is none."""
    frames = [frame for frame, t, text in rows if t == topic and text.startswith(prefix) and frame >= after]
    return frames[0] if frames else None


def line_of(stdout, prefix):
    """The words of the first line of a run's output that starts with prefix."""
    line = next((line for line in stdout.splitlines() if line.startswith(prefix)), None)
    check(line is not None, "the run printed no line %r:\n%s" % (prefix, stdout[-4000:]))
    return line.split()


def project(stdout, frame, point):
    """Where a world point shows on a saved frame of a kit run (its printed
    view: kvProjectToScreen)."""
    words = line_of(stdout, "kit view: frame %d " % frame)
    at = words.index("projection")
    scale, cx, cy = (float(w) for w in words[at + 1:at + 4])
    m = [float(w) for w in words[at + 5:at + 21]]
    q = [point[0] * m[c] + point[1] * m[4 + c] + point[2] * m[8 + c] + m[12 + c] for c in range(3)]
    return q[0] * scale / q[2] + cx, q[1] * scale / q[2] + cy


def play_with_kit_saves(program, kit, run, text, frames, shots, timeout):
    """A scripted run from start-up in a fresh folder holding the kit's saves
    as a player has them, its sound recorded to run/mix.wav; returns the
    trace."""
    prepare_run_folder(run, kit)
    for f in (kit.parent / "SAVEDATA").iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    script = run.parent / "input.txt"
    script.write_text(text)
    run_program(program, run, frames, shots, script, timeout=timeout, audio="wav:mix.wav")
    return read_trace(run)


def check_one_new_save(run, kit):
    """The one game file a run saved beside the kit's, whole and checked
    (its size and its check sum over the rest); returns its name."""
    sys.path.insert(0, str(DATAKIT.parent))
    import gamefiles
    saves = sorted(p.name for p in (run / "SAVEDATA").iterdir())
    kit_saves = sorted(p.name for p in (kit.parent / "SAVEDATA").iterdir())
    new = [name for name in saves if name not in kit_saves]
    check(len(new) == 1, "the run saved %s beside the kit's %s" % (new, kit_saves))
    data = (run / "SAVEDATA" / new[0]).read_bytes()
    check(len(data) == gamefiles.SAVE_SIZE and struct.unpack_from("<I", data, 0)[0] == gamefiles.crc16_x25(data[4:]),
          "the new save %s is not a whole save record" % new[0])
    return new[0]


def check_ended_by_quit(run, quit, within, frames):
    """The program ended by itself within `within` frames of the quit's
    confirm (the trace's last frame, graphics lines too), far from the frame
    limit that would close it too."""
    # After a scene the graphics lines' frame numbers fall behind the other
    # lines': the latest frame of any line counts.
    last = max(int(line.split(" ", 1)[0]) for line in (run / "trace.txt").read_text().splitlines())
    check(quit <= last <= quit + within,
          "the program's last frame was %d, not the main menu's quit at %d (frame limit %d)" % (last, quit, frames))


def check_runs_alike(runs, traces, shots):
    """Two runs of one script left the same trace, frames and sound."""
    check(traces[0] == traces[1], "the two runs' traces differ")
    for shot in shots:
        name = "frame-%06d.png" % shot
        check((runs[0] / name).read_bytes() == (runs[1] / name).read_bytes(), "the two runs' %s differ" % name)
    check((runs[0] / "mix.wav").read_bytes() == (runs[1] / "mix.wav").read_bytes(), "the two runs' sound differs")


def main(body):
    """Runs body(arguments); a Failure is the test's failure."""
    try:
        body(sys.argv[1:])
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)


if __name__ == "__main__":
    # e2e_support.py FOLDER: writes the shared kit.
    main(build_shared_kit)
