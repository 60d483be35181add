#!/usr/bin/env python3
"""Boots the program on the data kit and plays the hub fields.

The journey, one run from start-up: the menus' "Create New File", adventure
and Zibex's story, which starts in Vellgrove act 3 at its entrance 0; "up"
held from there walks him into the kit's scene change to act 4 (entrance 1),
on along act 4's walk into the scene change to the beach (level 1), through
the beach's act 0 to act 1 and into its clear character; the result screen
counts and the story takes him back to Vellgrove act 4, standing at the
beach's return point; there the pause menu's map shows the field's picture
with his marker where the return point lies on it. Passes when the trace
shows the stage lines, act packs and music in that order (the field's
music 76, the beach's act packs, "SCORE_ACT"), the saved frames show act 3
and act 4 in play (the sky above the horizon, the kit's floor below), the
result panel, the return (the kit's pad under him) and the map with its
marker on the return point's place and nowhere else.

Then, one run each, the stage select starts Skarnhold outside and inside
and Orlumbra as Zibex, and the kit's save that resumes Brakklod's story
starts the past (which plays no field music) at its entrance 1 through the
file select and the character select. Passes when each run's trace shows
the stage line of that field's level, act and entrance and its field music,
and the saved
frame of the field in play shows the player on the kit's floor pad under
the entrance.

Usage: fields_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, choose_stage_select_entry, first_frame, fresh_kit_run, main, modes, near,
                          pack_share, prepare_run_folder, press, read_png, read_trace, rgb565, run_program)
import playthrough

sys.path.insert(0, str(DATAKIT.parent))
import fields  # noqa: E402
import front_end  # noqa: E402
import libraries  # noqa: E402
import shapes  # noqa: E402
import textures  # noqa: E402

# Stage-select entries: 26-0 is entry 49, then the acts in order; 29-0 is
# 55, 32-0 61 and 33-0 67.
RUNS = [
    # (entry, level-act, music track, whether a pad is under the entrance)
    (55, "29-0", 31, True),
    (61, "32-0", 31, False),  # the interior's first entrance is on the kit's course
    (67, "33-0", 67, True),
]
CONFIRM = 1080
# The kit's pad floor (its two checker colours, unlit) under a fog's tint.
PAD_COLOURS = [(0xC8, 0xA0, 0xDC), (0xA0, 0x7C, 0xB4)]
PAD_TOLERANCE = 16
# The field's music starts ten frames after its act is set up.
PLAY = 240
FRAMES = CONFIRM + PLAY + 20

# ---- the journey ----

# The story's field is up from frame 1350 (playthrough.FIELD), once: the
# menus cost no life that restarts it; "up" is held from WALK on, through the
# two fields and the beach, until after the beach's clear.
WALK = 1430
RELEASE = 2200
ACT3_SHOT = 1440
ACT4_SHOT = 1520
RESULT_SHOT = 2400
# The return to the field (its stage line) comes by RETURN_BY; a first run
# without pictures finds its frame in the trace, and the second, drawn run
# takes its pictures and the pause presses from there: its first frames, then
# the pause menu (Start), three moves down past "quit" to the map, confirmed;
# the map is up a few frames on.
RETURN_BY = 3000
RETURN_SHOT_AFTER = 60
PAUSE_AFTER, MAP_DOWNS, MAP_CONFIRM, MAP_SHOT_AFTER = 90, (110, 120, 130), 150, 180
FIELD_MUSIC = 76
BEACH_PACKS = ["OBJ_BEACH", "BEACH01", "BEACH02"]
# The beach's return point for the first character (its field is Vellgrove,
# the act the one he left): the game's row, x, y, z.
RETURN_POINT = (-492.8, 0.0, 2053.8)
# The map of Vellgrove act 4 puts a point (x, z) of the field at
# (0.137 x + 261.3, 0.22 z - 57.3) on the 640 x 480 screen.
MAP_ROW = (0.137, 261.3, 0.22, -57.3)
MARKER_HALF = 12
# The result panel's digits (their dark blue paper), right of the centre.
PANEL_ROWS, PANEL_COLUMNS = range(80, 400), range(320, 560)
SKY_ROWS = range(0, 40)

# ---- the past's save ----

# From the menus' first frame (453): the title takes Return, the file
# select's first X picks the cursor's file (the only one), the second loads
# it, the main menu's first item is adventure; the character select takes
# input from READY, where two turns of the ring right bring Brakklod's face.
PAST_TITLE, PAST_FILE, PAST_LOAD, PAST_ADVENTURE = 650, 740, 820, 900
PAST_READY = 991
PAST_TURNS = (PAST_READY + 20, PAST_READY + 60)
PAST_CHOOSE = PAST_READY + 110
PAST_ANSWER = PAST_CHOOSE + 40
PAST_FRAMES = 1800


def hold(lines, frame, key, until):
    lines += ["%d key %s down" % (frame, key), "%d key %s up" % (until, key)]


def new_story_lines():
    """The menus from start-up to Zibex's story on a new file."""
    lines = ["# the menus: the title, a new file, adventure and Zibex's story"]
    press(lines, playthrough.SKIP, "Return")
    press(lines, playthrough.START, "Return")
    press(lines, playthrough.DOWN, "Down")
    for frame in playthrough.UP:
        press(lines, frame, "Up")
    for frame in (playthrough.CREATE, playthrough.ADVENTURE, playthrough.CHOOSE, playthrough.ANSWER):
        press(lines, frame, "X")
    return lines


def pad_share(picture):
    """The share of the ground below the middle of the frame on the kit's pad."""
    height, width = len(picture), len(picture[0])
    ground = [picture[y][x] for y in range(height // 2, height, 4) for x in range(0, width, 4)]
    return sum(1 for p in ground if any(near(p, c, PAD_TOLERANCE) for c in PAD_COLOURS)) / len(ground)


# Vellgrove's sky by time of day is the kit's dome in its element's colour
# (unlit, fog off); the new story's field is at time 0.
SKY_COLOUR = shapes.rgb(shapes.element_colour(libraries.FIELD_SKIES["___DAD00VG00_OBJECTS"][0]))


def sky_share(picture):
    """The share of the top rows in the sky dome's colour."""
    pixels = [p for y in SKY_ROWS for p in picture[y]]
    return sum(1 for p in pixels if near(p, SKY_COLOUR, 4)) / len(pixels)


def map_share(picture, pack):
    """The share of a frame in the fill colours of a map pack's pictures."""
    fills = [rgb565(front_end.tile_colour(pack, k)[0]) for k in range(fields.MAP_PICTURES)]
    pixels = [p for row in picture for p in row]
    return sum(1 for p in pixels if any(near(p, f, 12) for f in fills)) / len(pixels)



def marker_box(picture, centre, half):
    return [picture[y][x] for y in range(int(centre[1]) - half, int(centre[1]) + half)
            for x in range(int(centre[0]) - half, int(centre[0]) + half)]


def journey_folder(kit, work, name):
    run = work / name
    prepare_run_folder(run, kit)
    for f in (kit.parent / "SAVEDATA").iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    return run


def journey_lines():
    lines = new_story_lines()
    lines.append("# up held through the fields and the beach")
    hold(lines, WALK, "Up", RELEASE)
    return lines


def returns(rows):
    """The frames of the trace's stage lines of Vellgrove act 4 after the walk
    began, and every stage line."""
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    return [frame for frame, text in stages if text.startswith("26-4 ") and frame > ACT4_SHOT], stages


def journey(program, kit, work):
    # The walk alone, undrawn: where the story brings him back, once.
    run = journey_folder(kit, work, "journey-walk")
    script = run / "input.txt"
    script.write_text("\n".join(journey_lines()) + "\n")
    run_program(program, run, RETURN_BY, [], script, timeout=900, graphics="recording")
    back, stages = returns(read_trace(run))
    check(len(back) == 1, "the story brought Zibex back to Vellgrove act 4 at %s, not once by frame %d: %s"
          % (back, RETURN_BY, stages))
    field = back[0]
    # The same walk drawn, and in the field again the pause menu's map.
    run = journey_folder(kit, work, "journey")
    lines = journey_lines()
    lines.append("# back in the field (frame %d): its pause menu's map" % field)
    press(lines, field + PAUSE_AFTER, "Return")
    for after in MAP_DOWNS:
        press(lines, field + after, "Down")
    press(lines, field + MAP_CONFIRM, "X")
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    shots = [ACT3_SHOT, ACT4_SHOT, RESULT_SHOT, field + RETURN_SHOT_AFTER, field + MAP_SHOT_AFTER]
    run_program(program, run, field + MAP_SHOT_AFTER + 20, shots, script, timeout=900)
    rows = read_trace(run)
    again, stages = returns(rows)
    check(again == [field], "the drawn run came back to Vellgrove act 4 at %s, the undrawn one at %d: %s"
          % (again, field, stages))
    return check_journey(run, rows, field)


def check_journey(run, rows, field):
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    # The story's field: Vellgrove act 3 at entrance 0, its act pack and music.
    start = first_frame(rows, "stage", "26-3 entrance 0")
    check(start is not None and start > playthrough.CREATE, "the story did not start at 26-3 entrance 0: %s" % stages)
    act3 = [frame for frame, text in stages if text.startswith("26-3 ")]
    check(len(act3) == 1, "the story's field was set up at %s: it restarted" % act3)
    check(first_frame(rows, "load", "ADVVG03", start - 2) is not None, "act 3's pack ADVVG03 was not loaded")
    check(first_frame(rows, "music", "track %d " % FIELD_MUSIC, start) is not None, "the field music did not start")
    # The story's place, traced as the field starts: a new file's first scene at its first step.
    story = [(frame, text) for frame, topic, text in rows if topic == "story"]
    check(story[:1] == [(start, "character 0 scene 0 step 0")], "the story's place at the field's start "
          "(frame %d): %s" % (start, story))
    # Act 4 in the same field: its pack once "up" is held.
    act4 = first_frame(rows, "load", "ADVVG04", WALK)
    check(act4 is not None and act4 < ACT4_SHOT, "the walk did not lead into act 4 before frame %d" % ACT4_SHOT)
    # The beach from act 4's exit, its act 0 and act 1, then the result screen.
    beach = first_frame(rows, "stage", "1-0 ", act4)
    check(beach is not None, "act 4's scene change did not start the beach: %s" % stages)
    for pack in BEACH_PACKS:
        check(first_frame(rows, "load", pack, beach) is not None, "the beach did not load %s" % pack)
    result = first_frame(rows, "load", "SCORE_ACT", beach)
    check(result is not None and result < RESULT_SHOT, "the beach did not clear to its result screen before %d"
          % RESULT_SHOT)
    check(result < RELEASE + 200, "the clear came at %d, long after up was let go" % result)
    sequence = [name for frame, name in modes(rows) if frame > playthrough.ANSWER]
    check(sequence == ["StorySummary", "StoryField", "StoryStage", "StoryField"],
          "the modes from the field on were %s" % sequence)
    check(field > result, "the field came back at %d, before the result at %d" % (field, result))
    check(first_frame(rows, "music", "track %d " % FIELD_MUSIC, field) is not None,
          "the field music did not start again on the return")

    pictures = {}
    for name, frame in (("act 3", ACT3_SHOT), ("act 4", ACT4_SHOT), ("return", field + RETURN_SHOT_AFTER)):
        pictures[name] = read_png(run / ("frame-%06d.png" % frame))[2]
        sky = sky_share(pictures[name])
        pad = pad_share(pictures[name])
        check(sky > 0.5 and pad > 0.3, "%s (frame %d): %.2f of the top rows drawn, %.2f of the ground on the "
              "kit's floor" % (name, frame, sky, pad))
    # The result screen: its panel's digits over the beach.
    result_picture = read_png(run / ("frame-%06d.png" % RESULT_SHOT))[2]
    digits = sum(1 for y in PANEL_ROWS for x in PANEL_COLUMNS
                 if near(result_picture[y][x], textures.DIGIT_PAPER, 12)) / (len(PANEL_ROWS) * len(PANEL_COLUMNS))
    check(digits > 0.08, "the result panel's digits cover %.3f of their place (frame %d)" % (digits, RESULT_SHOT))
    # The map: its pictures fill the screen, and the marker's picture (the
    # first of "map_icon") shows where the return point lies on the map.
    shot = field + MAP_SHOT_AFTER
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    x, _, z = RETURN_POINT
    a, b, c, d = MAP_ROW
    at = (a * x + b, c * z + d)
    marker = pack_share(picture, range(int(at[1]) - MARKER_HALF, int(at[1]) + MARKER_HALF), "map_icon",
                        range(int(at[0]) - MARKER_HALF, int(at[0]) + MARKER_HALF))
    elsewhere = pack_share(picture, range(40, 440), "map_icon", range(int(at[0]) + 4 * MARKER_HALF, 600))
    mapped = map_share(picture, "map_vg")
    check(marker > 0.2 and elsewhere < 0.01 and mapped > 0.3,
          "the map (frame %d): %.2f of it in the map's colours, the marker's colours cover %.2f round (%d, %d) "
          "and %.3f elsewhere" % (shot, mapped, marker, at[0], at[1], elsewhere))
    return start, act4, beach, result, field


def field_runs(program, kit, work):
    seen = []
    for entry, stage, track, pad in RUNS:
        lines = []
        choose_stage_select_entry(lines, entry, CONFIRM)
        seen.append(field_run(program, kit, work, stage, track, pad, lines, FRAMES, None))
    return seen


def past_run(program, kit, work):
    """The kit's past save through the file select and Brakklod's face."""
    lines = ["# the title, the only file loaded, adventure, Brakklod's face, start"]
    press(lines, playthrough.SKIP, "Return")
    press(lines, PAST_TITLE, "Return")
    for frame in (PAST_FILE, PAST_LOAD, PAST_ADVENTURE):
        press(lines, frame, "X")
    for frame in PAST_TURNS:
        press(lines, frame, "Right")
    press(lines, PAST_CHOOSE, "X")
    press(lines, PAST_ANSWER, "X")
    saves = kit.parent / fields.PAST_SAVE_FOLDER
    return field_run(program, kit, work, "34-%d" % fields.PAST_ACT, None, True, lines, PAST_FRAMES, saves,
                     entrance=fields.PAST_ENTRANCE, pack="BRAKKLOD")


def field_run(program, kit, work, stage, track, pad, lines, frames, saves, entrance=0, pack=None):
    run = work / ("run-" + stage)
    prepare_run_folder(run, kit)
    if saves is not None:
        for f in saves.iterdir():
            shutil.copyfile(f, run / "SAVEDATA" / f.name)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, frames, [frames - 10], script)
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    check(any(text == "%s entrance %d" % (stage, entrance) for _, text in stages),
          "%s: no stage line for the field's entrance %d: %s" % (stage, entrance, stages))
    started = min(frame for frame, text in stages if text.startswith(stage))
    loads = {text for frame, topic, text in rows if topic == "load" and frame >= started - 8}
    check(pack is None or pack in loads, "%s: the character's pack %s was not loaded: %s" % (stage, pack, sorted(loads)))
    music = [text for frame, topic, text in rows if topic == "music" and frame >= started]
    check(track is None or any(text.startswith("track %d " % track) for text in music),
          "%s: the field music %s did not start: %s" % (stage, track, music))
    _, _, picture = read_png(run / ("frame-%06d.png" % (frames - 10)))
    # The player stands on the pad the kit lays under the entrance: its
    # two colours fill the ground below the middle of the frame.
    on_pad = pad_share(picture)
    if pad:
        check(on_pad > 0.5, "%s: no entrance pad under the player (%.2f of the ground)" % (stage, on_pad))
    else:
        height, width = len(picture), len(picture[0])
        ground = [picture[y][x] for y in range(height // 2, height, 4) for x in range(0, width, 4)]
        lit = sum(1 for p in ground if max(p) > 0x30)
        check(on_pad == 0 and lit > len(ground) // 2, "%s: the player does not stand on the course (%d lit, %.2f "
              "pad)" % (stage, lit, on_pad))
    print("%s: stage line at frame %d, %.2f of the ground on the pad" % (stage, started, on_pad))
    return started


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    start, act4, beach, result, field = journey(program, kit, work)
    print("journey: 26-3 at frame %d, act 4 at %d, the beach at %d, its result screen at %d, back in 26-4 at %d"
          % (start, act4, beach, result, field))
    field_runs(program, kit, work)
    past_run(program, kit, work)
    print("PASS: a new file's story walks from Vellgrove act 3 through act 4 and the beach's clear back to the "
          "return point, whose map marks him; the stage select and the past's save start the other fields at "
          "their entrances with their music")


if __name__ == "__main__":
    main(test)
