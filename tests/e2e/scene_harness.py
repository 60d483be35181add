#!/usr/bin/env python3
"""Plays one scene the way the game reaches it and checks that it plays,
ends and leaves the game the same whether it runs to its end or is skipped.

The program (scene_run) runs the game on the data kit in WORK/SYSTEM: the
stage select starts the story's character (scene_list.py may name another)
at the place of the scene's row, and once the player has
stood there a while the program starts the scene as the row's starter does.
A scene scene_list.py names in BY_SAVE is reached from the kit's save of
its story at the scene's step instead: the menus resume the story and the
story's own step starts it.
The scene is played four times on the fixed clock: first

  played      on the recording device, to its end;

then, side by side, since they need only the played run's frames,

  frames      drawn, a picture saved at each of the shot offsets after its start,
              and skipped 30 frames before the end;
  skipped at the first frame a skip is taken ("event skippable") and
  half-way between that frame and the end.

The drawn run is the late skip: its pictures all come before that frame, and
a run drawn as a player sees it must end the scene as the played one does.
Where a shot falls after it, a run of its own on the recording device skips
there and the drawn one goes on to the end.

Passes when (a) the "event state" line is alike in the played and the three
skipped runs, and the drawn run starts the scene on the same frame and saves
its pictures; (b) each run's "event left" line reports no
task, pack, sound slot or sprite left and the controls as the row says;
(c) the played run asks for the row's music and plays only voices of the
row, and every voice of the row; (d) no run prints a sanitizer report;
(e) every player, actor and prop the scene made ("event made") drew in
one of the drawn run's pictures ("event drawn"), but what scene_list.py
names as undrawn by design.

WORK holds the data kit as WORK/SYSTEM; without one the kit is written
there (or linked to the shared one). Without --shots the offsets are the
scene's in scene_list.py.

Usage: scene_harness.py PROGRAM WORK EVENT [--shots OFFSETS]
"""
import importlib
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, build_kit, check, choose_stage_select_entry, line_of, main,
                         new_colours, prepare_run_folder, presented_frames, press, read_png, read_trace)
from scene_list import FIGURE_SHOWN, HELD_PRESENTS, UNSKIPPABLE
from scene_list import BY_PLAY, BY_SAVE, CHARACTER, LATE_SKIP, LONG_SKIP_TAIL, PLAYER_LEFT_WHERE_IT_ENDS, SCENES, SETTLE as SCENE_SETTLE, SETTLE_POLLS, \
    SPRITES_LEFT, UNDRAWN

SKIP_BEFORE_END = 30
SETTLE = 2000     # frames the played run allows for the scene after the stage select
AFTER_END = 20    # frames run past the scene's end
SKIP_TAIL = 60    # frames a skipped run goes on after the press: the skip's hold, the clean-up, what it left
SANITIZER = ("AddressSanitizer", "runtime error:", "LeakSanitizer", "UndefinedBehaviorSanitizer")


def read_row(program, event):
    """The scene's row as scene_run prints it (the game's own index)."""
    out = subprocess.run([str(program), "--row", event], capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "scene_run knows no place for %s: %s%s" % (event, out.stdout, out.stderr))
    words = line_of(out.stdout, "scene row: ")
    fields = dict(zip(words[2:16:2], words[3:17:2]))
    voices = set()
    for run in words[words.index("voices") + 1:]:
        first, last = run.split("-")
        voices.update(range(int(first), int(last) + 1))
    return {"event": int(fields["event"]), "entry": int(fields["entry"]), "control": int(fields["control"]),
            "character": CHARACTER.get(int(fields["event"]), int(words[words.index("character") + 1])),
            "music": [int(words[words.index("music") + 1]), int(words[words.index("music") + 2])], "voices": voices}


def play(program, work, name, row, event, frames, skip=None, shots=()):
    """One run in WORK/name; its trace rows and standard error."""
    run = work / name
    prepare_run_folder(run, work / "SYSTEM")
    script = run / "input.txt"
    lines = []
    confirm = STAGE_SELECT_READY + 4 * row["entry"] + 40
    choose_stage_select_entry(lines, row["entry"], confirm)
    # Z picks the next character: the story's own plays its scenes.
    for i in range(row["character"]):
        press(lines, STAGE_SELECT_READY + 4 * row["entry"] + 10 + 4 * i, "Z")
    by_play = BY_PLAY.get(row["event"])
    by_save = BY_SAVE.get(row["event"])
    if by_save:
        # The story resumed from the kit's save at the scene's step.
        import vellgrove_walk
        # Beside the kit's SYSTEM, wherever it lies (a shared kit's link).
        for f in ((work / "SYSTEM").resolve().parent / by_save).iterdir():
            shutil.copyfile(f, run / "SAVEDATA" / f.name)
        lines = []
        for frame, key in [(vellgrove_walk.playthrough.SKIP, "Return"), (vellgrove_walk.TITLE, "Return")] + \
                vellgrove_walk.ADVENTURE_PRESSES:
            press(lines, frame, key)
    script.write_text(importlib.import_module(by_play).script_text() if by_play else "\n".join(lines) + "\n")
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_AUDIO": "memory", "ZX_HEADLESS": "1", "ZX_FRAMES": str(frames), "ZX_CLOCK": "fixed",
                "ZX_TRACE": "trace.txt", "ZX_INPUT": str(script), "XDG_RUNTIME_DIR": str(run.resolve())})
    if by_play or by_save:
        env["ZX_SCENE_BY_PLAY"] = "1"
    if row["event"] in SETTLE_POLLS:
        env["ZX_SCENE_SETTLE"] = str(SETTLE_POLLS[row["event"]])
    if shots:
        # Only the frames just before a saved one are drawn: the rest are
        # counted as drawn and seen by nobody.
        env.update({"ZX_SHOT": ",".join(str(s) for s in shots), "ZX_SHOT_DIR": ".", "ZX_SHOT_LEAD": "2"})
    elif row["event"] in HELD_PRESENTS:
        # A picture past the run's end: nothing is drawn, but the device
        # traces each frame it presents, which the drawn run's shots count.
        env.update({"ZX_SHOT": str(2 * frames), "ZX_SHOT_DIR": ".", "ZX_SHOT_LEAD": "2"})
    else:
        env["ZX_GFX"] = "recording"
    args = [str(program), event] + ([str(skip)] if skip is not None else [])
    result = subprocess.run(args, cwd=run, env=env, capture_output=True, text=True, timeout=600)
    report = [m for m in SANITIZER if m in result.stderr]
    check(not report, "%s: the sanitizers reported %s:\n%s" % (name, report, result.stderr[-4000:]))
    check(result.returncode == 0, "%s: the program exited with %d:\n%s" % (name, result.returncode,
                                                                           result.stderr[-4000:]))
    return read_trace(run)


def scene_lines(rows, n):
    """The scene's own event lines by their first word: (frame, rest of the line)."""
    out = {}
    for frame, topic, text in rows:
        words = text.split(" ")
        if topic == "event" and len(words) >= 2 and words[1] == str(n):
            out.setdefault(words[0], []).append((frame, " ".join(words[2:])))
    return out


def check_run(name, rows, row):
    """A run's start, end and left line; returns (start, skippable, end, state)."""
    lines = scene_lines(rows, row["event"])
    for word in ("start", "end", "state", "left"):
        check(len(lines.get(word, [])) == 1, "%s: the scene's %s lines: %s" % (name, word, lines.get(word)))
    left = dict(zip(*[iter(lines["left"][0][1].split(" "))] * 2))
    for what in ("tasks", "packs", "slots", "sprites"):
        if what == "sprites" and row["event"] in SPRITES_LEFT:
            continue
        check(left.get(what) == "0", "%s: the scene left %s %s" % (name, left.get(what), what))
    check(left.get("control") == str(row["control"]), "%s: control %s after the scene, its row says %d"
          % (name, left.get("control"), row["control"]))
    skippable = lines["skippable"][0][0] if "skippable" in lines else None
    return lines["start"][0][0], skippable, lines["end"][0][0], lines["state"][0][1]


def check_sound(rows, row):
    """The music and voices between the scene's start and end lines (in the
    trace's order: a sound's line may carry the frame before)."""
    first = rows.index(next(r for r in rows if r[1] == "event" and r[2] == "start %d" % row["event"]))
    last = rows.index(next(r for r in rows if r[1] == "event" and r[2] == "end %d" % row["event"]))
    scene = rows[first:last]
    music = [text for frame, topic, text in scene if topic == "music" and text.startswith("track ")]
    wanted = [m for m in row["music"] if m >= 0]
    asked = [int(text.split(" ")[1]) for text in music]
    check(asked[:len(wanted)] == wanted, "the scene asked for music %s, its row says %s" % (asked, wanted))
    voices = [text for frame, topic, text in scene if topic == "voice"]
    played = {int(text.split(" ")[0]) for text in voices}
    check(played == row["voices"], "the scene played voices %s, its row says %s" % (sorted(played),
                                                                                   sorted(row["voices"])))
    missing = [text for text in music[:len(wanted)] + voices if not text.endswith(" playing")]
    check(not missing, "the kit lacks the scene's sound: %s" % missing)


def check_made_drawn(rows, row):
    """Every name of a made line among the drawn lines' names."""
    lines = scene_lines(rows, row["event"])
    made = [text for frame, text in lines.get("made", [])]
    drawn = {}
    for frame, text in lines.get("drawn", []):
        drawn[frame] = text.split()
    seen = {name for names in drawn.values() for name in names}
    unseen = [name for name in made if name not in seen and name not in UNDRAWN.get(row["event"], ())]
    check(drawn, "the drawn run traced no drawn line at its pictures")
    check(not unseen, "made but never drawn in a picture: %s (drawn: %s)" % (unseen, drawn))
    return made


def check_figure_shown(work, event, shot_of):
    """The figure a picture should show: pixels in colours a picture of
    nearly the same view without it lacks."""
    shown, empty, least = FIGURE_SHOWN[event]
    picture = read_png(work / "frames" / ("frame-%06d.png" % shot_of[shown]))[2]
    without = read_png(work / "frames" / ("frame-%06d.png" % shot_of[empty]))[2]
    figure = new_colours(without, picture)
    check(figure >= least, "frame %d shows %d pixels in colours frame %d lacks, not the figure (%d at least)"
          % (shot_of[shown], figure, shot_of[empty], least))
    print("frame %d: the figure in %d pixels of colours frame %d lacks" % (shot_of[shown], figure, shot_of[empty]))


def without_player(state):
    """A clean-up state line without its player's place and facing."""
    words = state.split()
    if len(words) >= 6 and words[0] == "player" and words[4] == "ry":
        return " ".join(words[6:])
    return state


def test(args):
    program, work, event = Path(args[0]).resolve(), Path(args[1]).resolve(), args[2]
    offsets = SCENES.get(int(event, 0), [])
    if "--shots" in args:
        offsets = [int(s) for s in args[args.index("--shots") + 1].split(",")]
    if not (work / "SYSTEM").is_dir():
        build_kit(work / "SYSTEM")
    row = read_row(program, event)
    limit = STAGE_SELECT_READY + 4 * row["entry"] + 40 + SCENE_SETTLE.get(row["event"], SETTLE)
    rows = play(program, work, "played", row, event, limit)
    start, skippable, end, state = check_run("played", rows, row)
    if row["event"] in UNSKIPPABLE:
        check(skippable is None, "the scene that never waits was skippable at %s" % skippable)
        skippable = end
    else:
        check(skippable is not None and start < skippable < end, "the played run was never skippable (%s)" % skippable)
    check_sound(rows, row)
    frames = end + AFTER_END
    passes = [start + o for o in offsets]
    for shot in passes:
        check(start < shot < end, "the shot at frame %d is not within the scene (%d-%d)" % (shot, start, end))
    # Saved frames count presented frames, which fall behind the passes
    # where the run held the screen.
    presented = presented_frames(work / "played") if row["event"] in HELD_PRESENTS else (lambda p: p)
    shots = [presented(p) for p in passes]
    if shots != passes:
        print("passes %s presented as frames %s" % (passes, shots))
    states = {"played": state}
    # The drawn run and the skipped ones need only the played run's frames:
    # they run side by side, each in its own folder.
    late = end - LATE_SKIP.get(row["event"], SKIP_BEFORE_END)
    skips = [("skipped-first", skippable), ("skipped-half", (skippable + end) // 2)]
    drawn_skip = late if all(shot < late for shot in passes) else None
    if drawn_skip is None:
        skips.append(("skipped-late", late))
    if row["event"] in UNSKIPPABLE:
        skips, drawn_skip = [], None
    tail = LONG_SKIP_TAIL.get(row["event"], SKIP_TAIL)
    with ThreadPoolExecutor(1 + len(skips)) as pool:
        # The drawn run goes as far as the played one: its frame limit counts
        # frames the trace does not number (a run stopped two frames after
        # its last picture ended 37 traced frames short of it); frames
        # between the pictures are not rasterised, so the rest costs little.
        drawn_frames = frames if drawn_skip is None else max(frames, drawn_skip + tail)
        drawn_run = pool.submit(play, program, work, "frames", row, event, drawn_frames, skip=drawn_skip,
                                shots=shots)
        skipped_runs = [(name, skip, pool.submit(play, program, work, name, row, event, skip + tail, skip=skip))
                        for name, skip in skips]
        drawn = drawn_run.result()
        skipped_rows = [(name, skip, run.result()) for name, skip, run in skipped_runs]
    if drawn_skip is not None:
        skipped_rows.append(("frames", drawn_skip, drawn))
    drawn_start = scene_lines(drawn, row["event"]).get("start", [(None, "")])[0][0]
    check(drawn_start == start, "the drawn run started the scene at %s, the played one at %d" % (drawn_start, start))
    missing = [shot for shot in shots if not (work / "frames" / ("frame-%06d.png" % shot)).exists()]
    check(not missing, "the drawn run saved no picture at %s" % missing)
    made = check_made_drawn(drawn, row)
    if row["event"] in FIGURE_SHOWN:
        check_figure_shown(work, row["event"], dict(zip(offsets, shots)))
    for name, skip, skipped in skipped_rows:
        check(any(text == "skip %d" % row["event"] for frame, topic, text in skipped if topic == "event"),
              "%s: the press at frame %d did not skip the scene" % (name, skip))
        states[name] = check_run(name, skipped, row)[3]
    if int(event, 0) in PLAYER_LEFT_WHERE_IT_ENDS:
        states = {name: without_player(s) for name, s in states.items()}
        state = states["played"]
    unlike = {name: s for name, s in states.items() if s != state}
    check(not unlike, "the scene's clean-up left %r when played and %r" % (state, unlike))
    print("PASS: scene %s played from frame %d to %d, skippable from %d; alike played and skipped: %s; made and "
          "drawn: %s" % (event, start, end, skippable, state, " ".join(made) or "nothing"))


if __name__ == "__main__":
    main(test)
