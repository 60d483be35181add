#!/usr/bin/env python3
"""Zibex's story on the data kit the way a player plays it, from start-up,
with one input script on the fixed clock, run twice:

  the menus: a new file, adventure and Zibex's story. His first field
  (Vellgrove act 3, entrance 0) starts his first scene, whose opening scene
  shows the city's street, its police car and helicopter; the skip button,
  pressed half-way, ends it. The scene sends him on to the
  first water fight: the run steps, jumps and homes in on the creature
  until it melts for the last time; its result screen counts. The clear
  leads to the field of his second scene (act 4, entrance 1), where its
  arrival scene (Torvy's plane trailing smoke over the beach) plays to its
  end; he walks round the props' row into the scene change to the beach,
  and up held takes him through its act 0 and act 1 into the clear
  character, the result screen counts and the story brings him back to act
  4 by the beach's return point, where the scene's closing scene (Zibex and
  Torvy on the beach) plays and the scene goes on (Torvy's unlock, the
  gardens opened) and ends. From there he
  walks along the cabins' front into the hotel cabin, which takes him up to the first
  garden (its file read): he waits there while the kit's hungry child eats
  a fruit and an egg of the file hatches, walks north into the entrance
  hall, takes the race group, the first creature of the grid and the
  course; the race runs to its results and back at the hall he leaves its
  list for the garden and walks out of it: the garden writes its file and
  he is back in act 4. Up walks him into the scene change to act 1's
  station, where the city's train takes him to Orlumbra's pad; there he
  lifts the Dor Arizo, puts it down by its lock, the Glacimor door opens and
  he walks through it into the ice stage, whose pause menu's quit leads
  back to Orlumbra. The field's pause menu's quit leads to the menus'
  title, Start to the main menu and its "quit" ends the program.

Passes when the trace shows the game modes in that order, the opening
scene's start with its packs, its skip and its end soon after, the two
scenes of act 4 from start to end with their lines, the fields, stage and fight entered at
their entrances, each clear and its result screen, the story's steps, the garden's meal, hatch, race and leave, the
train to Orlumbra, the key, the open door, the ice stage's start and its quit without a result; when
both saves are new, whole and checked (the game's file and the garden's,
which keeps the hatched child); when the saved frames show the opening
scene's car and helicopter, the plane's smoke, the field (the
sky and the kit's pad), the fight with its gauge and the creature, its
result, the beach in play with the HUD and its result, the garden's floor,
the race's strip and clock, Orlumbra's pad, the ice stage in play with the HUD and the title; and
when the two runs leave the same trace,
the same frames and the same sound, byte for byte.

Usage: story_run.py PROGRAM WORK_FOLDER
"""
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import (DATAKIT, check, check_ended_by_quit, check_one_new_save, check_runs_alike, first_frame,
                         fresh_kit_run, main, modes, near, pack_share, play_with_kit_saves,
                         press, read_png)
import fields_run
import murko0_run
import orlumbra_run
import playthrough

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import garden  # noqa: E402
import glacimor  # noqa: E402
import textures  # noqa: E402

# ---- the script, frame by frame (the fixed clock makes every run alike) ----

# The menus as the playthrough takes them: Zibex's first field is up at 1354
# and his opening scene starts in it at OPENING; the skip button, pressed
# half-way through the scene, ends it a few frames later, and the first
# scene sends him on to the water fight.
FIRST_FIELD, OPENING, OPENING_SKIP = 1354, 1358, 1450
SKIP_WITHIN = 15
# The skipped opening puts the fight this much later.
AFTER_OPENING = 85
FIGHT = 1412 + AFTER_OPENING
# The fight: from a little after the creature starts to walk, every 50
# frames a step toward it, a jump and the homing attack; the last attack
# starts before its result screen.
ATTACK_FROM, ATTACK_TO = 1579 + AFTER_OPENING, 2460 + AFTER_OPENING
# The clear leads to act 4 at entrance 1, where the scene of Torvy's plane
# over the beach plays from ARRIVAL to its end (its five lines) and leaves
# him north of the props' row. The walk round the row to the beach's scene
# change: right takes him west past the row's end, down south past the
# Rushvane cabin, left east along the hotel's front into the change, held
# until the beach starts. Up is pressed as the field gives way to the beach
# and held through its two acts.
SCENE1_FIELD = 2797 + AFTER_OPENING
ARRIVAL = SCENE1_FIELD + 5
ARRIVAL_END = ARRIVAL + 1816
BEACH_WALK = [(keys, ARRIVAL_END + start, ARRIVAL_END + end) for keys, start, end in [
    (("Right",), 15, 49), (("Down",), 51, 95), (("Left",), 97, 160)]]
BEACH = ARRIVAL_END + 154
WALK_FROM, WALK_TO = BEACH - 3, BEACH + 840
ASIDE_TO = BEACH + 3
# Back by the beach's return point the scene of Zibex and Torvy on the beach
# plays (its eighteen lines), leaves him by the Rushvane cabin facing the
# hotel's and the unlock is announced. Then the walk into the hotel cabin:
# up and right together carry him east along its front to its doorway, up
# and left together walk him in while its doors open. He stands on its
# inner spot until it takes him up.
RETURN = BEACH + 1041
CLOSING = RETURN + 5
CLOSING_END = CLOSING + 1661
CABIN_WALK = [(keys, CLOSING_END + start, CLOSING_END + end) for keys, start, end in [
    (("Up", "Right"), 70, 106), (("Up", "Left"), 109, 199)]]
GARDEN = CLOSING_END + 229
# From the garden on, every frame comes this much later than before the
# story's scenes played whole.
LATER = GARDEN - 4281
# In the garden he stands while the hungry child eats (from about 6800) and
# an egg of the file hatches (about 9220, before the scenes came in); then up walks him north out of
# it into the entrance hall, built at HALL; he stops as it is built. The
# child that ate rests in the middle of the way north: up and right
# together first take him round it.
HALL_WALK_FROM = 9300 + LATER
HALL_NUDGE = 6
HALL_LATE = -30
HALL = 9477 + LATER + HALL_LATE
HALL_WALK_TO = HALL - 5
# The hall's lists as the race run takes them: the group, the creature, the
# course, the gate.
HALL_KEYS = (200, 500, 800, 1000)
# The race's entrants run their errands on the course before the line,
# which keeps the race this much longer.
RACE_ERRANDS = 568
# The course's land loads its pack in the frame after the race stage is
# built, and the frame after that makes up the load's time with a second
# logic pass: from then on the play runs a frame earlier.
COURSE_PACK_LOAD = 1
# Since the story's scenes play whole the garden's creatures go their own
# ways and the race runs this much longer.
RACE_LATE = 67
AFTER_RACE = LATER + HALL_LATE + RACE_ERRANDS - COURSE_PACK_LOAD + RACE_LATE
# After the race the hall is built again at HALL_AGAIN: Z twice leaves its
# list for the first garden; a step aside (Left), then up walks him out of
# the garden's south end, and stops once he has left it.
HALL_AGAIN = 12713 + AFTER_RACE
BACK_AFTER = (200, 230)
LEAVE_FROM = HALL_AGAIN + 400
SIDE_STEP = 12
LEAVE_TO = 13211 + AFTER_RACE
# Back in act 4 (entrance 4, from GARDEN_RETURN): up walks him along the
# field's ground into the scene change to act 1's station, where the city's
# train stands round him; its doors shut on him and it takes him to
# Orlumbra's pad (act 0, entrance 0) at ORLUMBRA.
GARDEN_RETURN = 13237 + AFTER_RACE
STATION_WALK = (GARDEN_RETURN + 64, GARDEN_RETURN + 109)
ORLUMBRA = GARDEN_RETURN + 234
# On the pad the key as the Orlumbra run takes it: the grab lifts the Dor
# Arizo, a few steps take it toward its lock, the action button puts it
# down; the lock seats it and the Glacimor door opens, and up walks him
# through the door into the coded entrance to the ice stage, which starts
# at ICE; its pause menu's quit (a stage's menu holds one entry more than a
# field's before "quit", as a fight's) leads back to Orlumbra.
KEY_WALK = (ORLUMBRA + orlumbra_run.WALK_AT, ORLUMBRA + orlumbra_run.WALK_AT + orlumbra_run.WALK_FRAMES)
DOOR_WALK = (ORLUMBRA + 404, ORLUMBRA + 524)
ICE_AFTER, LAST_FIELD_AFTER = 461, 790
ICE = ORLUMBRA + ICE_AFTER
# Then the field's pause menu's quit to the menus' title, and the main
# menu's quit (as the playthrough takes them).
LAST_FIELD = ORLUMBRA + LAST_FIELD_AFTER
MENUS = LAST_FIELD + playthrough.MENUS_AFTER
QUIT = MENUS + playthrough.MAIN_MENU_AFTER + playthrough.QUIT_ITEM_CONFIRM
FRAMES = QUIT + 300
QUIT_WITHIN = 30

# ---- saved frames ----

FIELD_SHOT = ARRIVAL_END + 12          # act 4 after the arrival scene: the sky above, the pad below
PLANE_SHOT = ARRIVAL + 713             # the arrival scene's camera on the plane trailing smoke
SCENE_SHOT = OPENING_SKIP - 10          # the opening scene: the police car and the helicopter
BOSS_SHOT = 1569 + AFTER_OPENING                  # the creature walks in, the gauge full
BOSS_RESULT_SHOT = 2557 + AFTER_OPENING         # the fight's result screen
STAGE_SHOT = BEACH + 150               # the beach in play, the HUD's digits
STAGE_RESULT_SHOT = BEACH + 722        # the beach's result screen
GARDEN_SHOT = GARDEN + 100              # the first garden's floor
RACE_SHOT = 11198 + LATER + HALL_LATE         # the race running: its strip and clock
ORLUMBRA_SHOT = ORLUMBRA + 64           # Orlumbra's pad, the key in his hands
ICE_SHOT = ICE + 40                     # the ice stage in play, the HUD's digits
TITLE_SHOT = MENUS + 100                # the menus' title at the end
SHOTS = [SCENE_SHOT, BOSS_SHOT, BOSS_RESULT_SHOT, FIELD_SHOT, PLANE_SHOT, STAGE_SHOT, STAGE_RESULT_SHOT, GARDEN_SHOT, RACE_SHOT, ORLUMBRA_SHOT,
         ICE_SHOT, TITLE_SHOT]

MODE_ORDER = ["Start", "FirstLogo", "Logo", "Movie", "EnterMenus", "Menus", "StorySummary", "StoryField",
              "StoryStage", "StoryField", "StoryStage", "StoryField", "StoryStage", "StoryField", "EnterMenus", "Menus"]
FIELD_MUSIC = 76
# The opening scene's packs: the city's picture, the police car, the helicopter.
OPENING_PACKS = ["ICM0001_3", "VGPATCAR_BODY", "EV_HELI"]
# The least share of the opening's frame in the car's and the helicopter's
# colours (they stand far down the street), and the least count of
# near-white pixels of the plane's smoke across the sky.
CAR_SHARE, HELICOPTER_SHARE = 0.002, 0.001
SMOKE_ROWS, SMOKE_PIXELS = range(120, 280), 10000
BOSS_PACK, GAUGE_PACK = "MURKO0", bossmurko.GAUGE_PACK[0]
BEACH_PACKS = ["OBJ_BEACH", "BEACH01", "BEACH02"]
# Zibex's second scene from its first step to its end, as he comes back.
SCENE1_STEPS = ["character 0 scene 1 step 0", "character 0 scene 1 step 1", "character 0 scene 1 step 2",
                "character 0 scene 1 step 3", "character 0 scene 1 step 4", "character 0 scene 2 step -1"]
HUD_ROWS, HUD_COLUMNS = range(34, 70), range(40, 200)
TRAIN_SOUND = 523
ICE_PACK = list(glacimor.LAND_PACKS)[0]
PANEL_ROWS = range(80, 400)


def hold(lines, keys, start, end):
    lines += ["%d key %s down" % (start, k) for k in keys] + ["%d key %s up" % (end, k) for k in keys]


def script_text():
    lines = fields_run.new_story_lines()
    lines.append("# the opening scene: the skip button half-way")
    press(lines, OPENING_SKIP, "Return")
    lines.append("# the first water fight: step, jump and home in, every 50 frames")
    murko0_run.attack(lines, ATTACK_FROM, ATTACK_TO)
    lines.append("# act 4: round the props' row into the beach, up through it to the clear")
    for keys, start, end in BEACH_WALK[:-1]:
        hold(lines, keys, start, end)
    hold(lines, BEACH_WALK[-1][0], BEACH_WALK[-1][1], ASIDE_TO)
    hold(lines, ["Up"], WALK_FROM, WALK_TO)
    lines.append("# back by the beach's return point: the walk into the hotel cabin")
    for keys, start, end in CABIN_WALK:
        hold(lines, keys, start, end)
    lines.append("# the garden: wait for the meal and the hatch, then north into the entrance hall")
    hold(lines, ["Up", "Right"], HALL_WALK_FROM, HALL_WALK_FROM + HALL_NUDGE)
    hold(lines, ["Up"], HALL_WALK_FROM + HALL_NUDGE + 2, HALL_WALK_TO)
    for after in HALL_KEYS:
        press(lines, HALL + after, "X")
    lines.append("# after the race: back to the garden and out of its south end")
    for after in BACK_AFTER:
        press(lines, HALL_AGAIN + after, "Z")
    hold(lines, ["Left"], LEAVE_FROM, LEAVE_FROM + SIDE_STEP)
    hold(lines, ["Up"], LEAVE_FROM + SIDE_STEP + 2, LEAVE_TO)
    lines.append("# act 4 again: up to the station, the train to Orlumbra")
    hold(lines, ["Up"], *STATION_WALK)
    lines.append("# Orlumbra's pad: the key to its lock, through the open door into the ice stage, its pause menu's quit")
    press(lines, ORLUMBRA + orlumbra_run.LIFT_AT, "Z")
    hold(lines, ["Up"], *KEY_WALK)
    press(lines, ORLUMBRA + orlumbra_run.PUT_DOWN_AT, "S")
    hold(lines, ["Up"], *DOOR_WALK)
    playthrough.quit_fight(lines, ICE + 5)
    lines.append("# back in Orlumbra: the pause menu's quit, then the main menu's")
    playthrough.quit_field(lines, LAST_FIELD)
    press(lines, MENUS + playthrough.MAIN_MENU_AFTER, "Return")
    for after in playthrough.QUIT_ITEM_DOWNS:
        press(lines, MENUS + playthrough.MAIN_MENU_AFTER + after, "Down")
    press(lines, QUIT, "X")
    return "\n".join(lines) + "\n"


def play(program, kit, run):
    """One run with the kit's saves, its garden file among them."""
    return play_with_kit_saves(program, kit, run, script_text(), FRAMES, SHOTS, 2400)


def stages(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "stage"]


def garden_texts(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "garden"]


def first_text(texts, wanted, after=0):
    return next((frame for frame, text in texts if text == wanted and frame >= after), None)


def check_road(rows):
    """The modes, the fields, the fight and the stage in the story's order,
    each clear with its result screen."""
    sequence = [name for _, name in modes(rows)]
    check(sequence == MODE_ORDER, "the modes were %s, not %s" % (sequence, MODE_ORDER))
    seen = stages(rows)
    check(first_frame(rows, "stage", "26-3 entrance 0") == FIRST_FIELD,
          "the story did not start in 26-3 at entrance 0 on frame %d: %s" % (FIRST_FIELD, seen[:3]))
    check(first_frame(rows, "music", "track %d " % FIELD_MUSIC, FIRST_FIELD) is not None, "no field music")
    story = [(frame, text) for frame, topic, text in rows if topic == "story"]
    # The opening scene starts at once, is skipped by the press half-way and
    # ends soon after; only then does the first scene end.
    scene = [(frame, text) for frame, topic, text in rows if topic == "event" and scene_line(text, 1)]
    check([text for _, text in scene] == ["start 1", "skip 1", "end 1"] and scene[0][0] == OPENING
          and OPENING_SKIP < scene[1][0] <= OPENING_SKIP + SKIP_WITHIN and scene[2][0] - scene[1][0] <= SKIP_WITHIN,
          "the opening scene did not start at %d and end soon after the skip at %d: %s" % (OPENING, OPENING_SKIP, scene))
    loads = {text for frame, topic, text in rows if topic == "load" and frame == OPENING}
    check(set(OPENING_PACKS) <= loads, "the opening scene did not load %s" % sorted(set(OPENING_PACKS) - loads))
    check(story[:3] == [(FIRST_FIELD, "character 0 scene 0 step 0"), (OPENING, "character 0 scene 0 step 1"),
                        (scene[2][0] + 1, "character 0 scene 1 step -1")],
          "the first scene's steps: %s" % story[:3])

    # The fight: its packs, the creature hit down to 0 points, its result.
    check(first_frame(rows, "stage", "15-0 entrance 0") == FIGHT, "the first scene did not lead to the fight at %d: "
          "%s" % (FIGHT, seen))
    loads = {text for frame, topic, text in rows if topic == "load" and FIGHT - 8 <= frame <= FIGHT}
    check({BOSS_PACK, GAUGE_PACK, "ZIBEX"} <= loads, "the fight loaded %s" % sorted(loads))
    states = [(frame, text) for frame, topic, text in rows if topic == "boss" and frame >= FIGHT]
    hits = murko0_run.hits_of(states)
    check([hp for _, hp in hits] == [3.0, 2.0, 1.0, 0.0], "the creature was not hit down to 0 points: %s" % hits)
    fight_result = first_frame(rows, "load", "SCORE_ACT", hits[-1][0])
    check(fight_result is not None and fight_result < BOSS_RESULT_SHOT, "no result screen after the fight")

    # The clear leads to act 4 at entrance 1, the beach from its exit.
    check(first_frame(rows, "stage", "26-4 entrance 1", FIGHT) == SCENE1_FIELD,
          "the fight's clear did not lead to 26-4 at entrance 1 on frame %d: %s" % (SCENE1_FIELD, seen))
    beach = first_frame(rows, "stage", "1-0 entrance 0", SCENE1_FIELD)
    check(beach is not None and WALK_FROM < beach, "the walk did not reach the beach: %s" % seen)
    for pack in BEACH_PACKS:
        check(first_frame(rows, "load", pack, beach) is not None, "the beach did not load %s" % pack)
    beach_result = first_frame(rows, "load", "SCORE_ACT", beach)
    check(beach_result is not None and beach_result < STAGE_RESULT_SHOT < WALK_TO + 200,
          "the beach did not clear to its result screen by frame %d: %s" % (STAGE_RESULT_SHOT, beach_result))
    back = first_frame(rows, "stage", "26-4 entrance 2", beach)
    check(back is not None and back > beach_result, "the beach's clear did not lead back to act 4: %s" % seen)
    scene1 = [text for frame, text in story if SCENE1_FIELD <= frame]
    check(scene1[:len(SCENE1_STEPS)] == SCENE1_STEPS, "the second scene's steps: %s" % scene1)
    # Its arrival scene plays to its end before the walk and shows the walk
    # scene's line; its closing scene plays as he is back from the beach.
    events = [(frame, text) for frame, topic, text in rows if topic == "event" and frame > SCENE1_FIELD]
    for number, start, end, steps in ((3, SCENE1_FIELD, BEACH_WALK[0][1], ["start"] + ["message"] * 5 + ["end"]),
                                      (6, back, CABIN_WALK[0][1], ["start"] + ["message"] * 18 + ["end"])):
        played = [(frame, text) for frame, text in events if scene_line(text, number) or
                  (text.startswith("message") and frame > start)]
        check([text.split()[0] for _, text in played[:len(steps)]] == steps
              and start < played[0][0] and played[len(steps) - 1][0] < end,
              "scene %d did not play from its start to its end between %d and %d: %s" % (number, start, end, played))
    return hits, fight_result, beach, beach_result, back


def scene_line(text, number):
    """A scene's start, skip or end line."""
    words = text.split()
    return len(words) == 2 and words[0] in ("start", "skip", "end") and words[1] == str(number)


def check_garden(rows):
    """The cabin, the meal, the hatch, the race and the leave."""
    texts = garden_texts(rows)
    check(first_frame(rows, "stage", "39-0 entrance 0", CABIN_WALK[-1][1]) is not None
          and first_text(texts, "file read") is not None and first_text(texts, "stage built 4") == GARDEN,
          "the hotel cabin did not take him to the garden, built at %d, with its file read: %s"
          % (GARDEN, texts[:6]))
    child = int(next(t.split()[1] for _, t in texts if t.startswith("creature ") and t.split()[2] == "2"))
    bites = [int(t.split()[3]) for _, t in texts if t.startswith("eat %d " % child)]
    check(bites[:4] == [3, 2, 1, 0], "the hungry child (slot %d) did not eat a fruit: %s" % (child, bites))
    hatched = [(f, int(t.split()[1])) for f, t in texts if t.startswith("hatch ")]
    check(hatched and hatched[0][0] < HALL_WALK_FROM, "no egg hatched before the walk to the hall: %s" % hatched)
    check(first_text(texts, "stage built 2") == HALL, "the hall was not built at %d" % HALL)
    states = [int(t.split()[1]) for f, t in texts if t.startswith("race ") and t.split()[1].isdigit()]
    check(states[:7] == [0, 2, 3, 4, 5, 6, 8], "the race's states ran %s" % states)
    places = {t.split()[2]: int(t.split()[3]) for f, t in texts if t.startswith("race result ")}
    check("0" in places, "the chosen creature (lane 0) has no place: %s" % places)
    left = first_text(texts, "race leave")
    check(left is not None and first_text(texts, "stage built 2", left) == HALL_AGAIN,
          "the race did not lead back to the hall at %d" % HALL_AGAIN)
    out = first_text(texts, "leave for level 26 act 4", HALL_AGAIN)
    check(out is not None and first_text(texts, "file written", out) is not None,
          "he did not leave the garden with its file written: %s" % texts[-6:])
    return hatched[0], places["0"], left, out


def check_second_entrance(rows):
    """From act 4 after the garden, the train to Orlumbra, the key to its
    lock and the open Glacimor door, the ice stage entered through it and
    left by its pause menu's quit for Orlumbra without a clear."""
    check(first_frame(rows, "stage", "26-4 entrance 4", GARDEN_RETURN) == GARDEN_RETURN + 4,
          "the garden did not hand over to act 4 at entrance 4 on frame %d: %s" % (GARDEN_RETURN + 4, stages(rows)))
    train = first_frame(rows, "sound", "start %d " % TRAIN_SOUND, STATION_WALK[0])
    check(train is not None and train < ORLUMBRA, "the city's train did not leave the station: %s" % stages(rows))
    check(first_frame(rows, "stage", "33-0 entrance 0", GARDEN_RETURN) == ORLUMBRA,
          "the train did not bring him to Orlumbra's pad at %d: %s" % (ORLUMBRA, stages(rows)))
    door = ORLUMBRA
    for step in ("key 0 carried", "key 0 dropped at its lock", "key 0 seated in its lock", "Glacimor door open"):
        door = first_frame(rows, "field", step, door)
        check(door is not None and door < DOOR_WALK[0], "on Orlumbra's pad no '%s' before the walk to the door" % step)
    ice = first_frame(rows, "stage", "8-0 entrance 0", ORLUMBRA)
    check(ice == ICE, "the walk through the door did not start the ice stage at %d: %s" % (ICE, stages(rows)))
    check(first_frame(rows, "load", ICE_PACK, ORLUMBRA) is not None, "the ice stage did not load %s" % ICE_PACK)
    back = first_frame(rows, "stage", "33-0 ", ice)
    check(back == LAST_FIELD + 4, "the ice stage's quit did not lead back to Orlumbra at %d: %s" % (LAST_FIELD + 4,
                                                                                                  stages(rows)))
    check(first_frame(rows, "load", "SCORE_ACT", ice) is None, "the ice stage left by its quit showed a result")
    return train, door, ice, back


def check_saves(run, kit, hatched):
    """The game's new file and the garden's file, each whole and checked;
    the garden's keeps the hatched egg as a child at home."""
    new = check_one_new_save(run, kit)
    before = (kit.parent / "SAVEDATA" / garden.SAVE_NAME).read_bytes()
    after = (run / "SAVEDATA" / garden.SAVE_NAME).read_bytes()
    check(after != before and garden.check_holds(after), "the garden file was not written anew with its check")
    at = garden.RECORDS_AT + garden.RECORD_SIZE * hatched
    check(before[at + 128] == 1 and (after[at + 128], after[at + 129], after[at + 132]) == (2, 4, 0xFF),
          "record %d is not written as a child at home in the first garden" % hatched)
    return new


def share_in(picture, rows, columns, colour, tolerance=12):
    pixels = [picture[y][x] for y in rows for x in columns]
    return sum(1 for p in pixels if near(p, colour, tolerance)) / len(pixels)


def check_frames(run):
    """What each saved frame shows; returns the numbers for the report."""
    pictures = {shot: read_png(run / ("frame-%06d.png" % shot))[2] for shot in SHOTS}
    seen = {}
    # The opening scene before its skip: the police car and the helicopter
    # down the street.
    p = pictures[SCENE_SHOT]
    seen["scene"] = (pack_share(p, range(len(p)), OPENING_PACKS[1]), pack_share(p, range(len(p)), OPENING_PACKS[2]))
    check(seen["scene"][0] >= CAR_SHARE and seen["scene"][1] >= HELICOPTER_SHARE,
          "the opening scene (frame %d): %.4f of it the car's, %.4f the helicopter's" % ((SCENE_SHOT,) + seen["scene"]))
    # The arrival scene's camera on Torvy's plane, its smoke trailing across the sky.
    p = pictures[PLANE_SHOT]
    seen["plane"] = sum(1 for y in SMOKE_ROWS for q in p[y] if min(q) > 200)
    check(seen["plane"] >= SMOKE_PIXELS, "the arrival scene (frame %d) shows %d pixels of the plane's smoke"
          % (PLANE_SHOT, seen["plane"]))
    p = pictures[FIELD_SHOT]
    seen["field"] = (fields_run.sky_share(p), fields_run.pad_share(p))
    check(seen["field"][0] > 0.5 and seen["field"][1] > 0.3, "act 4 (frame %d): %.2f sky, %.2f pad" %
          ((FIELD_SHOT,) + seen["field"]))
    p = pictures[BOSS_SHOT]
    gauge = pack_share(p, range(48, 80), GAUGE_PACK, range(600 - 3 * 32 - 24, 600))
    body = round(pack_share(p, range(len(p)), BOSS_PACK) * len(p) * len(p[0]))
    seen["boss"] = (gauge, body)
    check(gauge > 0.2 and body >= murko0_run.BOSS_PIXELS, "the fight (frame %d): gauge %.2f, creature %d pixels"
          % (BOSS_SHOT, gauge, body))
    seen["boss result"] = pack_share(pictures[BOSS_RESULT_SHOT], PANEL_ROWS, murko0_run.RESULT_BACK, range(60, 580))
    check(seen["boss result"] > 0.5, "the fight's result (frame %d): %.2f of its panels"
          % (BOSS_RESULT_SHOT, seen["boss result"]))
    p = pictures[STAGE_SHOT]
    seen["stage"] = (share_in(p, HUD_ROWS, HUD_COLUMNS, textures.DIGIT_PAPER),
                     pack_share(p, range(300, 480), BEACH_PACKS[1]))
    check(seen["stage"][0] > 0.2 and seen["stage"][1] > 0.2, "the beach (frame %d): the HUD's digits %.2f, the "
          "land %.2f" % ((STAGE_SHOT,) + seen["stage"]))
    seen["stage result"] = pack_share(pictures[STAGE_RESULT_SHOT], PANEL_ROWS, murko0_run.RESULT_BACK,
                                      range(60, 580))
    check(seen["stage result"] > 0.5, "the beach's result (frame %d): %.2f of its panels"
          % (STAGE_RESULT_SHOT, seen["stage result"]))
    p = pictures[GARDEN_SHOT]
    floor = [p[y][x] for y in range(300, 480, 20) for x in range(0, 640, 40)]
    seen["garden"] = sum(1 for r, g, b in floor if g > r and g > b and g > 0x30) / len(floor)
    check(seen["garden"] > 1 / 3, "the garden (frame %d): %.2f of the floor green" % (GARDEN_SHOT, seen["garden"]))
    p = pictures[RACE_SHOT]
    height, width = len(p), len(p[0])
    seen["race"] = (pack_share(p, range(height // 5, 4 * height // 5), "OBJ_AL_RACE", columns=range(0, width // 5)),
                    pack_share(p, range(4 * height // 5, height), "OBJ_AL_RACE"))
    check(seen["race"][0] > 0.02 and seen["race"][1] > 0.01, "the race (frame %d): strip %.3f, clock %.3f"
          % ((RACE_SHOT,) + seen["race"]))
    lit = sum(1 for row in pictures[TITLE_SHOT] for q in row if sum(q) > 96) / (640 * 480)
    check(lit > 0.3, "the menus' title (frame %d) is mostly dark (%.2f lit)" % (TITLE_SHOT, lit))
    seen["orlumbra"] = fields_run.pad_share(pictures[ORLUMBRA_SHOT])
    check(seen["orlumbra"] > 0.3, "Orlumbra's pad (frame %d): %.2f of the ground on the kit's pad"
          % (ORLUMBRA_SHOT, seen["orlumbra"]))
    p = pictures[ICE_SHOT]
    seen["ice"] = (share_in(p, HUD_ROWS, HUD_COLUMNS, textures.DIGIT_PAPER), pack_share(p, range(240, 480), ICE_PACK))
    check(seen["ice"][0] > 0.2 and seen["ice"][1] > 0.2, "the ice stage (frame %d): the HUD's digits %.2f, the land "
          "%.2f" % ((ICE_SHOT,) + seen["ice"]))
    return seen


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    runs = [work / "first" / "run", work / "second" / "run"]
    # The two plays are alike only if nothing outside their folders steers
    # them: they run side by side.
    with ThreadPoolExecutor(len(runs)) as pool:
        traces = list(pool.map(lambda run: play(program, kit, run), runs))
    rows = traces[0]
    hits, fight_result, beach, beach_result, back = check_road(rows)
    (hatch_frame, hatched), place, left, out = check_garden(rows)
    train, door, ice, back_again = check_second_entrance(rows)
    saved = check_saves(runs[0], kit, hatched)
    check_ended_by_quit(runs[0], QUIT, QUIT_WITHIN, FRAMES)
    seen = check_frames(runs[0])
    check_runs_alike(runs, traces, SHOTS)
    print("the fight: hits at %s, its result at %d; the beach from %d, its result at %d, back in act 4 at %d; the "
          "garden at %d, record %d hatched at %d, the race placed the creature %d and left at %d, the garden left "
          "at %d; the train at %d, the Glacimor door open at %d, the ice stage from %d, quit to Orlumbra at %d; "
          "saved %s" % ([f for f, _ in hits], fight_result, beach, beach_result, back, GARDEN, hatched, hatch_frame,
                        place, left, out, train, door, ice, back_again, saved))
    print("frames: %s" % {k: v for k, v in seen.items()})
    print("PASS: a new file's story went from its first field through the water fight, the beach, the garden's "
          "meal, hatch and race, the train to Orlumbra and the ice stage through its door to the main menu's quit, "
          "twice alike")


if __name__ == "__main__":
    main(test)
