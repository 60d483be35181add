#!/usr/bin/env python3
"""Boots the program on the data kit and plays the hub fields.

A new file first, from start-up: the menus' "Create New File", adventure
and Zibex's story, which starts in Vellgrove act 3 at its entrance 0, at his
first scene's first step; its opening scene plays, and the first scene
sends him on to the water fight (level 15) and ends. Passes when the trace
shows the field's stage line and story line, the opening scene's start and
end, then level 15's stage line and the story at his second scene.

Then the journey, from the kit's save of his second scene (Vellgrove act 4,
entrance 1, waiting for the beach's clear) through the file select and the
character select: "up" held from the field's start walks him along act 4's
walk into the scene change to the beach (level 1), through the beach's act
0 to act 1 and into its clear character; the result screen counts and the
story takes him back to Vellgrove act 4, standing at the beach's return
point, where the scene goes on: Torvy's unlock is announced and the scene
ends at the third; there the pause menu's map shows the field's picture
with his marker where the return point lies on it. Passes when the trace
shows the stage lines, act packs and music in that order (the field's
music 76, the beach's act packs, "SCORE_ACT"), the story lines from the
second scene's third step to the third scene, the saved frames show act 4
in play (the sky above the horizon, the kit's floor below), the result
panel, the return (the kit's pad under him), the announcement's line on
its panel and the map with its marker on the return point's place and
nowhere else.

Then, one run each, the stage select starts Skarnhold outside and inside
and Orlumbra as Zibex, and the kit's save that resumes Brakklod's story
starts the past (which plays no field music) at its entrance 1 through the
file select and the character select. Passes when each run's trace shows
the stage line of that field's level, act and entrance and its field music,
and the saved
frame of the field in play shows the player on the kit's floor pad under
the entrance.

Last, Brakklod's visit to the past from the same save: the frames just after
his start show the fires' hot colours, the smoke's greys and the village's
people in their kit colours, the walkers among them moving between the two
frames; the action button then opens the hint box of the person standing
beside him (its window covers the bottom of the frame where it did not
before), the page button (Z) closes it, and "up" held along the village's walk
takes him into the scene change at its end, back into the act at its
entrance 0, within 300 of the point his visit waits for, where Ossra's plea
with her father plays and is skipped at its 60th waited frame, and the
story sends him on to Vellgrove act 1 at entrance 1. Passes when the trace
shows "O PEOPLE" spawned, the visit from its first step to its end, the
plea started and skipped, and that stage line.

Then three more sights. The stage select starts Orlumbra act 2 as Zibex:
two frames 30 apart show the five boxes of its scrolling scenery round the
entrance with their pictures slid (the kit's boxes show the land's picture
on every face). The kit's Skarnhold save stands Zibex on the call pillar's
button at the outside field's act 0 entrance 1: frames show the pillar lit,
its button pressed and the pillar gone dark once the train is called. The
stage select's added rows (counted up from the first, past the grid's end)
start the past's act 1 by the river, where the kit stands fires, smoke and
lamps round the entrance: a frame of its first moments shows their hot
colours. Passes when each run's trace shows its stage line (and the call),
the two Orlumbra frames differ round the middle, the pillar's two glows (the
kit's cyan sleeve and magenta band) show in its lit frames and in none after
the call, and the past's frame shows fire.

Usage: fields_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, choose_stage_select_entry, first_frame, fresh_kit_run, main, modes, near,
                          pack_share, prepare_run_folder, press, read_png, read_trace, rgb565, run_program)
import playthrough
from people_run import WINDOW, changed_share

sys.path.insert(0, str(DATAKIT.parent))
import fields  # noqa: E402
import fields_past  # noqa: E402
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

# ---- a new file ----

# The story's field is up from frame 1350 (playthrough.FIELD); its first
# scene's opening scene (event 1) plays to its end, some 1390 frames, and
# the scene sends him on to the water fight a few frames later.
NEW_FILE_FRAMES = playthrough.FIELD + 1460
OPENING_EVENT = 1
WATER_FIGHT_WITHIN = 1430

# ---- the journey ----

# From the second scene's save through the file select (the past's run
# below takes the same menus) the field is up from SCENE1_FIELD; "up" is
# held from WALK on, through act 4 and the beach, until after the beach's
# clear.
SCENE1_FIELD = 1485
WALK = SCENE1_FIELD + 80
RELEASE = WALK + 770
ACT4_SHOT = SCENE1_FIELD + 90
RESULT_SHOT = SCENE1_FIELD + 970
# The return to the field (its stage line) comes by RETURN_BY; a first run
# without pictures finds its frame and the announcement's in the trace, and
# the second, drawn run takes its pictures and the pause presses from there:
# its first frames, the announcement's line, then the pause menu (Start),
# three moves down past "quit" to the map, confirmed; the map is up a few
# frames on.
RETURN_BY = SCENE1_FIELD + 3300
RETURN_SHOT_AFTER = 60
# The announcement's sound (12) opens its box once the scene that closes his
# second scene has ended, and after a scene the box closes itself some 30
# frames after it opened. Frames are saved by drawn frame, whose count
# falls some 36 behind the game's over that long scene: the box is on the
# drawn frames from 35 before the sound's game frame to 6 before it.
ANNOUNCEMENT_SOUND = "start 12 "
ANNOUNCEMENT_SHOT_AFTER = -21
PANEL_TOP, PANEL_BOTTOM = 380, 440
PAUSE_AFTER, MAP_DOWNS, MAP_CONFIRM, MAP_SHOT_AFTER = 150, (170, 180, 190), 210, 240
FIELD_MUSIC = 76
BEACH_PACKS = ["OBJ_BEACH", "BEACH01", "BEACH02"]
# Where the scene that closes his second scene leaves him, by the beach's
# return point (its field is Vellgrove, the act the one he left): x, y, z.
SCENE_END_POINT = (-450.67, 0.01, 1901.05)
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
# Brakklod's visit from the same save: the past is up from PAST_FIELD; frames
# of the fires, the people and the walkers round his start, a talk to the
# person beside him (its box on a frame, closed with the page button), then
# the walk to the village's edge.
PAST_FIELD = 1490
PAST_FIRE_SHOTS = (40, 70)
PAST_FIRE_SHARE, PAST_SMOKE_SHARE = 0.005, 0.0005
PAST_PEOPLE_SHARE, PAST_WALKERS_MOVED = 0.002, 0.0005
PAST_TALK, PAST_BOX_AFTER, PAST_CLOSE = 80, 30, 120
PAST_WALK_AFTER, PAST_WALK_FOR = 150, 400
# The walk brings him within reach of the point his visit waits for, where
# Ossra pleads with her father in a scene of its own: the run skips it at its
# 60th waited frame, this long after the past is up.
PAST_PLEA_SKIP = 325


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


def saved_story_lines(turns=()):
    """The menus from start-up to the story of the only save: the title takes
    Return, the file select's first X picks the cursor's file, the second
    loads it, the main menu's first item is adventure; the character select
    takes input from PAST_READY, turned right `turns` times."""
    lines = ["# the title, the only file loaded, adventure, the character's face, start"]
    press(lines, playthrough.SKIP, "Return")
    press(lines, PAST_TITLE, "Return")
    for frame in (PAST_FILE, PAST_LOAD, PAST_ADVENTURE):
        press(lines, frame, "X")
    for frame in turns:
        press(lines, frame, "Right")
    press(lines, PAST_CHOOSE, "X")
    press(lines, PAST_ANSWER, "X")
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


def story_lines(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "story"]


def new_file(program, kit, work):
    """A new file's story: Vellgrove act 3, then the first scene's way on to
    the water fight."""
    run = work / "new-file"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text("\n".join(new_story_lines()) + "\n")
    run_program(program, run, NEW_FILE_FRAMES, [], script, timeout=600, graphics="recording")
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    start = first_frame(rows, "stage", "26-3 entrance 0")
    check(start is not None and start > playthrough.CREATE, "the story did not start at 26-3 entrance 0: %s" % stages)
    check(first_frame(rows, "music", "track %d " % FIELD_MUSIC, start) is not None, "the field music did not start")
    story = story_lines(rows)
    check(story[:1] == [(start, "character 0 scene 0 step 0")], "the story's place at the field's start "
          "(frame %d): %s" % (start, story))
    water = first_frame(rows, "stage", "15-0 ", start)
    check(water is not None and water <= start + WATER_FIGHT_WITHIN,
          "the first scene did not send a new file to level 15 within %d frames of %d: %s"
          % (WATER_FIGHT_WITHIN, start, stages))
    check(any(text == "character 0 scene 1 step -1" and frame < water for frame, text in story),
          "the first scene did not end before level 15: %s" % story)
    # The scene's start, skip and end (its other lines tell what it did).
    scene = [(frame, text) for frame, topic, text in rows
             if topic == "event" and text.split()[0] in ("start", "skip", "end")]
    check([text for _, text in scene[:2]] == ["start %d" % OPENING_EVENT, "end %d" % OPENING_EVENT]
          and start < scene[0][0] and scene[1][0] < water,
          "the opening scene did not play from start to end between the field and level 15: %s" % scene)
    return start, water


def journey_folder(kit, work, name):
    run = work / name
    prepare_run_folder(run, kit)
    for f in (kit.parent / fields_past.SCENE1_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    return run


def journey_lines():
    lines = saved_story_lines()
    lines.append("# up held through act 4 and the beach")
    hold(lines, WALK, "Up", RELEASE)
    return lines


def returns(rows):
    """The frames of the trace's stage lines of Vellgrove act 4 after the walk
    began, and every stage line."""
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    return [frame for frame, text in stages if text.startswith("26-4 ") and frame > WALK], stages


def announcement(rows, field):
    return first_frame(rows, "sound", ANNOUNCEMENT_SOUND, field)


def journey(program, kit, work):
    # The walk alone, undrawn: where the story brings him back, once.
    run = journey_folder(kit, work, "journey-walk")
    script = run / "input.txt"
    script.write_text("\n".join(journey_lines()) + "\n")
    run_program(program, run, RETURN_BY, [], script, timeout=900, graphics="recording")
    rows = read_trace(run)
    back, stages = returns(rows)
    check(len(back) == 1, "the story brought Zibex back to Vellgrove act 4 at %s, not once by frame %d: %s"
          % (back, RETURN_BY, stages))
    field = back[0]
    told = announcement(rows, field)
    check(told is not None, "no unlock announcement after the return at %d: %s" % (field, story_lines(rows)))
    # The same walk drawn, and in the field again the announcement and the pause menu's map.
    run = journey_folder(kit, work, "journey")
    lines = journey_lines()
    # The scene that closes his second scene plays before the announcement;
    # the pause menu is opened after both (Return during the scene would
    # skip it).
    lines.append("# back in the field (frame %d), the announcement over (%d): its pause menu's map" % (field, told))
    press(lines, told + PAUSE_AFTER, "Return")
    for after in MAP_DOWNS:
        press(lines, told + after, "Down")
    press(lines, told + MAP_CONFIRM, "X")
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    shots = [ACT4_SHOT, RESULT_SHOT, field + RETURN_SHOT_AFTER, told + ANNOUNCEMENT_SHOT_AFTER,
             told + MAP_SHOT_AFTER]
    # Frames are saved by drawn frame, whose count falls behind the game's
    # after a scene: the run goes on a little past the last one.
    run_program(program, run, told + MAP_SHOT_AFTER + 60, sorted(set(shots)), script, timeout=900)
    rows = read_trace(run)
    again, stages = returns(rows)
    check(again == [field], "the drawn run came back to Vellgrove act 4 at %s, the undrawn one at %d: %s"
          % (again, field, stages))
    check(announcement(rows, field) == told, "the drawn run announced the unlock at %s, the undrawn one at %d"
          % (announcement(rows, field), told))
    return check_journey(run, rows, field, told)


def check_journey(run, rows, field, told):
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    # The save's field: Vellgrove act 4 at entrance 1, its act pack and music.
    start = first_frame(rows, "stage", "26-4 entrance 1")
    check(start == SCENE1_FIELD, "the saved story did not start at 26-4 entrance 1 on frame %d: %s"
          % (SCENE1_FIELD, stages))
    check(first_frame(rows, "load", "ADVVG04", start - 2) is not None, "act 4's pack ADVVG04 was not loaded")
    check(first_frame(rows, "music", "track %d " % FIELD_MUSIC, start) is not None, "the field music did not start")
    story = story_lines(rows)
    check(story[:1] == [(start, "character 0 scene 1 step 2")], "the story's place at the field's start "
          "(frame %d): %s" % (start, story))
    # The beach from act 4's exit, its act 0 and act 1, then the result screen.
    beach = first_frame(rows, "stage", "1-0 ", start)
    check(beach is not None, "act 4's scene change did not start the beach: %s" % stages)
    for pack in BEACH_PACKS:
        check(first_frame(rows, "load", pack, beach) is not None, "the beach did not load %s" % pack)
    result = first_frame(rows, "load", "SCORE_ACT", beach)
    check(result is not None and result < RESULT_SHOT, "the beach did not clear to its result screen before %d"
          % RESULT_SHOT)
    check(result < RELEASE + 200, "the clear came at %d, long after up was let go" % result)
    sequence = [name for frame, name in modes(rows) if frame > PAST_ANSWER]
    check(sequence == ["StorySummary", "StoryField", "StoryStage", "StoryField"],
          "the modes from the field on were %s" % sequence)
    check(field > result, "the field came back at %d, before the result at %d" % (field, result))
    check(first_frame(rows, "music", "track %d " % FIELD_MUSIC, field) is not None,
          "the field music did not start again on the return")
    # Back in the field the scene goes on: the clear counted, the unlock, its end.
    after = [text for frame, text in story if frame >= field]
    check(after == ["character 0 scene 1 step 3", "character 0 scene 1 step 4", "character 0 scene 2 step -1"],
          "the story's lines after the return (frame %d): %s" % (field, story))

    pictures = {}
    # On the return the camera looks down past the player toward the sea,
    # which hides the sky dome's lower band: the ground alone is checked there.
    for name, frame, sky_shown in (("act 4", ACT4_SHOT, True), ("return", field + RETURN_SHOT_AFTER, False)):
        pictures[name] = read_png(run / ("frame-%06d.png" % frame))[2]
        sky = sky_share(pictures[name])
        pad = pad_share(pictures[name])
        check((sky > 0.5 or not sky_shown) and pad > 0.3, "%s (frame %d): %.2f of the top rows drawn, %.2f of the "
              "ground on the kit's floor" % (name, frame, sky, pad))
    # The result screen: its panel's digits over the beach.
    result_picture = read_png(run / ("frame-%06d.png" % RESULT_SHOT))[2]
    digits = sum(1 for y in PANEL_ROWS for x in PANEL_COLUMNS
                 if near(result_picture[y][x], textures.DIGIT_PAPER, 12)) / (len(PANEL_ROWS) * len(PANEL_COLUMNS))
    check(digits > 0.08, "the result panel's digits cover %.3f of their place (frame %d)" % (digits, RESULT_SHOT))
    # The announcement: its box's half-dark panel across the screen with its
    # line in white (the kit's font draws only the line's "!"), nothing white
    # above it down to the sea's white squares far off; the panel's rows
    # darker than the floor's just above them.
    shot = told + ANNOUNCEMENT_SHOT_AFTER
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    white = sum(1 for y in range(PANEL_TOP, PANEL_BOTTOM) for p in picture[y] if p == (255, 255, 255))
    above = sum(1 for y in range(PANEL_TOP - 200, PANEL_TOP - 10) for p in picture[y] if p == (255, 255, 255))

    def brightness(rows):
        return sum(sum(picture[y][x]) for y in rows for x in range(0, 640, 8)) / (len(rows) * 80)
    panel, floor = brightness(range(PANEL_TOP + 4, PANEL_BOTTOM - 4)), brightness(range(PANEL_TOP - 40, PANEL_TOP - 8))
    check(white >= 20 and above == 0 and panel < 0.75 * floor,
          "the announcement (frame %d): %d white pixels of its line on the panel, %d above it, the panel's rows "
          "%.0f bright against the floor's %.0f" % (shot, white, above, panel, floor))
    # The map: its pictures fill the screen, and the marker's picture (the
    # first of "map_icon") shows where the return point lies on the map.
    shot = told + MAP_SHOT_AFTER
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    x, _, z = SCENE_END_POINT
    a, b, c, d = MAP_ROW
    at = (a * x + b, c * z + d)
    marker = pack_share(picture, range(int(at[1]) - MARKER_HALF, int(at[1]) + MARKER_HALF), "map_icon",
                        range(int(at[0]) - MARKER_HALF, int(at[0]) + MARKER_HALF))
    elsewhere = pack_share(picture, range(40, 440), "map_icon", range(int(at[0]) + 4 * MARKER_HALF, 600))
    mapped = map_share(picture, "map_vg")
    check(marker > 0.2 and elsewhere < 0.01 and mapped > 0.3,
          "the map (frame %d): %.2f of it in the map's colours, the marker's colours cover %.2f round (%d, %d) "
          "and %.3f elsewhere" % (shot, mapped, marker, at[0], at[1], elsewhere))
    return start, beach, result, field, told


def field_runs(program, kit, work):
    seen = []
    for entry, stage, track, pad in RUNS:
        lines = []
        choose_stage_select_entry(lines, entry, CONFIRM)
        seen.append(field_run(program, kit, work, stage, track, pad, lines, FRAMES, None))
    return seen


# ---- the added sights ----

# Orlumbra act 2 is the stage select's entry 69; two frames SCROLL_APART
# apart, late in its first seconds. The scrolled boxes stand round the
# entrance: the middle of the frame shows them.
ORLUMBRA_ACT2_ENTRY = 69
SCROLL_APART = 30
SCROLL_SHOTS = (CONFIRM + PLAY - SCROLL_APART, CONFIRM + PLAY)
MIDDLE = (80, 60, 560, 420)
# The Skarnhold save's field is up at PILLAR_FIELD; he stands on the button
# from before the stage line, so the pillar lights and its button is down
# (pressed) within its first frames, the train is called some 19 frames in
# and the pillar dims after.
PILLAR_FIELD = 1485
PILLAR_SHOTS = (PILLAR_FIELD + 11, PILLAR_FIELD + 18, PILLAR_FIELD + 75)
# The kit's pillar stands ahead of him, left of the middle of the frame: its
# cyan sleeve covers a share of the frame while lit (and none once dark),
# its magenta band shows within the sleeve's columns (his own few magenta
# pixels stand in the middle).
PILLAR_COLUMNS = (0, 250)
LIT_SLEEVE_SHARE, LIT_BAND_PIXELS = 0.02, 200
# The stage select's rows after its last level: 29-6, 34-1, 34-2, reached
# by going up from the first entry past the grid's end.
PAST_ACT1_UPS = 2
RIVER_SHOT = CONFIRM + 60


def orlumbra_act2(program, kit, work):
    lines = []
    choose_stage_select_entry(lines, ORLUMBRA_ACT2_ENTRY, CONFIRM)
    run = work / "run-33-2"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, SCROLL_SHOTS[1] + 5, list(SCROLL_SHOTS), script)
    rows = read_trace(run)
    start = first_frame(rows, "stage", "33-2 entrance 0")
    check(start is not None and start < SCROLL_SHOTS[0], "the stage select did not start 33-2: %s"
          % [(f, t) for f, topic, t in rows if topic == "stage"])
    before, after = (read_png(run / ("frame-%06d.png" % f))[2] for f in SCROLL_SHOTS)
    moved = changed_share(before, after, MIDDLE)
    check(moved > 0.01, "Orlumbra act 2: frames %d and %d differ in %.4f of the middle" % (SCROLL_SHOTS + (moved,)))
    print("33-2: stage line at frame %d, %.3f of the middle changed between frames %d and %d"
          % ((start, moved) + SCROLL_SHOTS))


def pillar_run(program, kit, work):
    import orlumbra_run
    import fields_skarnhold
    run, rows = orlumbra_run.resume_saved(program, kit, work, "pillar", fields_skarnhold.SAVE_FOLDER,
                                          PILLAR_SHOTS[-1] + 5, PILLAR_SHOTS)
    field = first_frame(rows, "stage", "29-0 entrance 1")
    check(field is not None, "the save did not resume in 29-0 entrance 1")
    called = first_frame(rows, "field", "train called", field)
    check(called is not None and PILLAR_SHOTS[1] < called < PILLAR_SHOTS[2],
          "the pillar's call came at %s, not between frames %d and %d" % (called, PILLAR_SHOTS[1], PILLAR_SHOTS[2]))
    sleeves, bands = [], []
    for shot in PILLAR_SHOTS:
        picture = read_png(run / ("frame-%06d.png" % shot))[2]
        sleeves.append(glow_share(picture, is_cyan))
        bands.append(sum(1 for row in picture for r, g, b in row[PILLAR_COLUMNS[0]:PILLAR_COLUMNS[1]]
                         if is_magenta(r, g, b)))
    check(min(sleeves[:2]) > LIT_SLEEVE_SHARE and min(bands[:2]) > LIT_BAND_PIXELS,
          "the pillar is not lit in frames %d and %d: sleeve %s of the frame, band %s pixels"
          % (PILLAR_SHOTS[0], PILLAR_SHOTS[1], sleeves[:2], bands[:2]))
    check(sleeves[2] == 0 and bands[2] == 0, "the pillar still glows at frame %d, after the call: sleeve %.4f, band %d"
          % (PILLAR_SHOTS[2], sleeves[2], bands[2]))
    print("29-0: the field at frame %d, the pillar lit (sleeve %.3f and %.3f of frames %d and %d, its band %d and %d "
          "pixels) and pressed, the train called at %d, the pillar dark at %d"
          % (field, sleeves[0], sleeves[1], PILLAR_SHOTS[0], PILLAR_SHOTS[1], bands[0], bands[1], called,
             PILLAR_SHOTS[2]))


def is_cyan(r, g, b):
    return g - r > 60 and b - r > 60 and abs(g - b) < 40


def is_magenta(r, g, b):
    return r - g > 60 and b - g > 60 and abs(r - b) < 40


def glow_share(picture, colour):
    pixels = [p for row in picture for p in row]
    return sum(1 for p in pixels if colour(*p)) / len(pixels)


def river_run(program, kit, work):
    from e2e_support import stage_select_road, STAGE_SELECT_READY
    lines = []
    stage_select_road(lines)
    for i in range(PAST_ACT1_UPS):
        press(lines, STAGE_SELECT_READY + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    run = work / "run-34-1"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, RIVER_SHOT + 5, [RIVER_SHOT], script)
    rows = read_trace(run)
    start = first_frame(rows, "stage", "34-1 entrance 0")
    check(start is not None and start < RIVER_SHOT, "the stage select did not start 34-1: %s"
          % [(f, t) for f, topic, t in rows if topic == "stage"])
    picture = read_png(run / ("frame-%06d.png" % RIVER_SHOT))[2]
    fire = fire_share(picture)
    check(fire > PAST_FIRE_SHARE, "the past's act 1 at frame %d: %.4f of it fire" % (RIVER_SHOT, fire))
    print("34-1: stage line at frame %d, %.4f of frame %d fire" % (start, fire, RIVER_SHOT))


def past_run(program, kit, work):
    """The kit's past save through the file select and Brakklod's face."""
    lines = saved_story_lines(PAST_TURNS)
    saves = kit.parent / fields.PAST_SAVE_FOLDER
    return field_run(program, kit, work, "34-%d" % fields.PAST_ACT, None, True, lines, PAST_FRAMES, saves,
                     entrance=fields.PAST_ENTRANCE, pack="BRAKKLOD")


def past_walk(program, kit, work):
    """Brakklod's visit to the past from the kit's save: fires and smoke round
    his start, then "up" held along the walk into its scene change, which
    brings him within 300 of the point his visit waits for, and the scene
    sends him back to Vellgrove act 1 at entrance 1."""
    run = work / "past-walk"
    prepare_run_folder(run, kit)
    for f in (kit.parent / fields.PAST_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    lines = saved_story_lines(PAST_TURNS)
    lines.append("# talk to the person beside him, close the box, then up held along the village's walk")
    press(lines, PAST_FIELD + PAST_TALK, "S")
    press(lines, PAST_FIELD + PAST_CLOSE, "Z")
    hold(lines, PAST_FIELD + PAST_WALK_AFTER, "Up", PAST_FIELD + PAST_WALK_AFTER + PAST_WALK_FOR)
    press(lines, PAST_FIELD + PAST_PLEA_SKIP, "Return")
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    talk = [PAST_FIELD + PAST_TALK - 2, PAST_FIELD + PAST_TALK + PAST_BOX_AFTER]
    shots = [PAST_FIELD + after for after in PAST_FIRE_SHOTS] + talk
    run_program(program, run, PAST_FIELD + PAST_WALK_AFTER + PAST_WALK_FOR + 100, shots, script, timeout=900)
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    start = first_frame(rows, "stage", "34-0 entrance 1")
    check(start == PAST_FIELD, "the past's save did not start at 34-0 entrance 1 on frame %d: %s"
          % (PAST_FIELD, stages))
    story = story_lines(rows)
    check(story[:1] == [(start, "character 3 scene 2 step 0")], "the story's place at the past's start: %s" % story)
    back = first_frame(rows, "stage", "26-1 entrance 1", start)
    check(back is not None, "the walk to the village's edge did not lead to 26-1 entrance 1: %s" % stages)
    check(any(text == "character 3 scene 3 step -1" and frame < back for frame, text in story),
          "the visit did not end before Vellgrove: %s" % story)
    plea = [(frame, text) for frame, topic, text in rows if topic == "event" and text in ("start 133", "skip 133")]
    check([text for _, text in plea] == ["start 133", "skip 133"] and plea[-1][0] < back,
          "Ossra's plea did not play and get skipped before Vellgrove: %s" % plea)
    spawned = {text for frame, topic, text in rows if topic == "spawn" and frame >= start}
    check("O PEOPLE" in spawned, "the village's people did not spawn: %s" % sorted(spawned))
    pictures = []
    for after in PAST_FIRE_SHOTS:
        picture = read_png(run / ("frame-%06d.png" % (PAST_FIELD + after)))[2]
        fire, smoke = fire_share(picture), smoke_share(picture)
        check(fire > PAST_FIRE_SHARE and smoke > PAST_SMOKE_SHARE, "the past at frame %d: %.4f of it fire, %.4f "
              "smoke" % (PAST_FIELD + after, fire, smoke))
        people = people_pixels(picture)
        check(len(people) > PAST_PEOPLE_SHARE * len(picture) * len(picture[0]), "the past at frame %d: %d pixels of "
              "its people and walkers" % (PAST_FIELD + after, len(people)))
        pictures.append(picture)
    before, after = (people_pixels(p) for p in pictures)
    moved = len(before ^ after) / (len(pictures[0]) * len(pictures[0][0]))
    check(moved > PAST_WALKERS_MOVED, "frames %d and %d show no walker walking: %.4f of the frame changed in the "
          "people's colours" % (PAST_FIELD + PAST_FIRE_SHOTS[0], PAST_FIELD + PAST_FIRE_SHOTS[1], moved))
    box = changed_share(*(read_png(run / ("frame-%06d.png" % f))[2] for f in talk), WINDOW)
    check(box > 0.3, "the talk at %d opened no message window: %.2f of the window changed" % (talk[0] + 2, box))
    return start, back


def people_pixels(picture):
    """Where a frame shows the village's people: the kit's three body
    colours (prelit, drawn under a white material)."""
    colours = [((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) for c in libraries.PAST_PEOPLE.values()]
    return {(x, y) for y, row in enumerate(picture) for x, p in enumerate(row) if any(near(p, c, 12) for c in colours)}


def fire_share(picture):
    """The share of a frame in the fires' hot yellows: red and green
    saturated by the additive flames, blue well below them."""
    pixels = [p for row in picture for p in row]
    return sum(1 for r, g, b in pixels if r >= 250 and g >= 230 and 100 <= b <= 225) / len(pixels)


def smoke_share(picture):
    """The share of a frame in the smoke's reds over the floor: red well over
    green and blue, which stay alike (the floor's lilac has more blue)."""
    pixels = [p for row in picture for p in row]
    return sum(1 for r, g, b in pixels if r >= 200 and r - g >= 20 and abs(g - b) < 12) / len(pixels)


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
    start, water = new_file(program, kit, work)
    print("new file: 26-3 at frame %d, the water fight at %d" % (start, water))
    start, beach, result, field, told = journey(program, kit, work)
    print("journey: 26-4 at frame %d, the beach at %d, its result screen at %d, back in 26-4 at %d, Torvy's "
          "unlock announced at %d" % (start, beach, result, field, told))
    field_runs(program, kit, work)
    orlumbra_act2(program, kit, work)
    pillar_run(program, kit, work)
    river_run(program, kit, work)
    past_run(program, kit, work)
    start, back = past_walk(program, kit, work)
    print("the past: 34-0 at frame %d, fires, smoke, people and walkers round the start, a talk's window, the visit's "
          "end to 26-1 at %d" % (start, back))
    print("PASS: a new file's story goes from Vellgrove act 3 to the water fight; the second scene's save walks "
          "from act 4 through the beach's clear back to the return point, where Torvy's unlock is announced, "
          "the scene ends and the map marks him; the stage select and the past's save start the other fields at "
          "their entrances with their music; Brakklod's visit to the past burns and smokes, its people stand, "
          "walk and talk, and it ends at the village's edge")


if __name__ == "__main__":
    main(test)
