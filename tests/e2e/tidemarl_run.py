#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the beach's act 0, then in a second run its act 1 and in
a third its act 2 (Down once, twice or three times, X) and runs forward a
while. In act 0 the run forward goes on: the kit's dash panels carry the
player round the turn, along act 0's shore road, across the floating
bridge out at sea and up to the act's end point, past the beach's objects
and the sea creature called beside the road, and act 1 follows in the same
stage. Passes when the trace shows each act starting with the beach's
object, sea, sky and enemy packs and that act's own land pack (act 1 also
takes the background's FENNO set), and the saved frames show the act's land
and the sky dome in their packs' colours: the land under the player, the
sky above the horizon. In act 2 the run forward meets the clear character
the kit stands ahead of the start: the stage clears, the result screen
loads its packs and a later frame shows its panel of numbers; that run,
from start-up, also saves the maker's logo and the title sequence (not
black) and its modes come in the front end's order. In act 0 the trace
shows act 0's land and music, the creature surfacing (its splash sound)
and then act 1's land, its FENNO set and its music, with no change of game
mode, and a frame after the change shows act 1's land; a frame as the
creature surfaces shows its body (the kit paints it one colour of its own),
which the first frame of the act does not, and a frame on the beach shows
the sea beside it in the kit's sea colour, which the first frame does not;
frames on the floating bridge show it (the kit paints it a colour of its
own) under and ahead of the player, whom nothing else holds up there, the
first frame does not, and the bridge creaks as the creature's ripples pass
under it;
every kind of act 0's set file that the program has a routine for spawns
(the trace's "spawn" lines) before the act change.

Usage: tidemarl_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, near, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import gamefiles  # noqa: E402
import textures  # noqa: E402
import tidemarl  # noqa: E402

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
RUN_FROM, RUN_TO = 980, 1040
FRAMES = 1100
# Act 2: running on until the clear, and the result screen a while after.
CLEAR_RUN_TO = 1200
CLEAR_FRAMES = 1310
RESULT_SHOT = 1300
# The same run from start-up: the maker's logo and the title sequence (the
# stage select's way in) on saved frames, and the modes in their order.
LOGO_SHOT, TITLE_SHOT = 100, 680
MODE_ORDER = ["Start", "FirstLogo", "Logo", "Movie", "EnterMenus", "Menus", "Title", "Demo", "StoryStage"]
# Where the result screen puts its numbers: right of the centre.
PANEL_ROWS, PANEL_COLUMNS = range(80, 400), range(320, 560)
# The time row's label: a 32 x 32 picture with its top-left corner at (96, 104).
LABEL_ROWS, LABEL_COLUMNS = range(104, 136), range(96, 128)
# A frame soon after the act starts (the camera looks down on the player:
# land only), and one after the run forward (the camera behind the player,
# the land below the horizon and the sky dome above it).
SHOTS = [980, 1090]
SKY_SHOT = 1090
OBJECT_PACKS = ["OBJ_BEACH", "BEACH_SEA", "E_SAI", "BG_BEACH", "E_AMENBO", "E_BOMB"]
LAND_PACKS = list(tidemarl.LAND_PACKS)
TOLERANCE = 12
# Act 0 on to act 1: the run forward held until the act has changed; the
# frames before it as in the other acts (the second one still on the open
# beach), one of act 1's land after it.
ACT0_RUN_TO = 1500
ACT0_SHOTS = [980, 1065]
# The sea creature breaks the surface beside the road as the run passes (its
# splash follows): frames around that time, one of which shows its body.
CREATURE_SHOTS = [1240, 1260, 1280]
CREATURE_SHARE = 0.01
# The run crosses the floating bridge: frames on it, the player's feet on
# the bridge in the lower middle of the frame; its creak sounds meanwhile.
BRIDGE_SHOTS = [1340, 1360]
UNDER_PLAYER_ROWS, UNDER_PLAYER_COLUMNS = range(300, 480), range(160, 480)
BRIDGE_SHARE = 0.5
BRIDGE_CREAK = 41
ACT1_SHOT = 1560
ACT0_FRAMES = 1580
CREATURE_SPLASH = 47
# The sea: act 0's beach lies inland of the start, so the run forward,
# still on the beach, has the sea in view to the left below the horizon;
# the act's first frame looks down on the player (the beach only).
SEA_SHOT = 1090
SEA_ROWS, SEA_COLUMNS = range(160, 220), range(0, 240)
SEA_SHARE = 0.3
# Kinds of the beach's list that the program has no routine for: their
# records are never spawned. Every other kind of act 0's set file spawns in
# act 0 (the trace's "spawn" lines).
NO_ROUTINE = {"E SAITO"}
ACT_MUSIC = {0: 28, 1: 29}


def script_text(act, run_to=RUN_TO):
    lines = []
    stage_select_road(lines)
    # The grid's first entry is the hammer game; the beach's acts follow it.
    for i in range(act + 1):
        press(lines, MOVE + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    lines += ["%d key Up down" % RUN_FROM, "%d key Up up" % run_to]
    return "\n".join(lines) + "\n"


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def share(picture, rows, pack):
    """The share of the pixels of these rows that show one of the two
    colours of a labelled pack's pictures (its frame and its paper)."""
    colours = [rgb(c) for c in textures.colours_of(pack)]
    pixels = [p for y in rows for p in picture[y]]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def share_in(picture, rows, columns, pack):
    """The share of the pixels of a rectangle in a labelled pack's colours."""
    colours = [rgb(c) for c in textures.colours_of(pack)]
    pixels = [picture[y][x] for y in rows for x in columns]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def colour_share(picture, colour):
    """The share of a frame's pixels in one colour."""
    return sum(1 for row in picture for p in row if near(p, colour, 2 * TOLERANCE)) / (len(picture) * len(picture[0]))


def sea_pixel(p):
    """The sea's two layers add the kit's sea colour twice onto what lies
    under them: the channels that this fills read full, and the others keep
    the colour beneath (never full white)."""
    filled = [2 * c >= 255 for c in tidemarl.SEA_COLOUR]
    return (all(v >= 255 - TOLERANCE for v, f in zip(p, filled) if f) and
            all(v < 255 - 4 * TOLERANCE for v, f in zip(p, filled) if not f))


def sea_share(picture, rows, columns):
    pixels = [picture[y][x] for y in rows for x in columns]
    return sum(1 for p in pixels if sea_pixel(p)) / len(pixels)


def digit_share(picture):
    """The share of the result panel's pixels on the digits' dark blue."""
    pixels = [picture[y][x] for y in PANEL_ROWS for x in PANEL_COLUMNS]
    return sum(1 for p in pixels if near(p, textures.DIGIT_PAPER, TOLERANCE)) / len(pixels)


def run_act(program, work, kit, act):
    rows, run = start_act(program, work, kit, act, FRAMES, SHOTS, RUN_TO)
    check_frames(run, act, SHOTS)


def check_frames(run, act, shots):
    for frame in shots:
        width, height, picture = read_png(run / ("frame-%06d.png" % frame))
        check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
        if frame == SKY_SHOT:
            sky = share(picture, range(0, 100), "BG_BEACH")
            check(sky > 0.2, "act %d frame %d: %.2f of the top rows in the sky's colours" % (act, frame, sky))
        land = share(picture, range(300, 480), LAND_PACKS[act])
        check(land > 0.2, "act %d frame %d: %.2f of the bottom rows in %s's colours" %
              (act, frame, land, LAND_PACKS[act]))


def run_to_clear(program, work, kit):
    """Act 2 run forward into the clear character, on to the result screen."""
    act = 2
    rows, run = start_act(program, work, kit, act, CLEAR_FRAMES, [LOGO_SHOT, TITLE_SHOT, RUN_FROM, RESULT_SHOT],
                          CLEAR_RUN_TO)
    sequence = [name for _, name in modes(rows)]
    check(sequence == MODE_ORDER, "act 2: the modes from start-up were %s, not %s" % (sequence, MODE_ORDER))
    entered = {name: frame for frame, name in modes(rows)}
    for shot, mode in ((LOGO_SHOT, "Logo"), (TITLE_SHOT, "Title")):
        following = MODE_ORDER[MODE_ORDER.index(mode) + 1]
        check(entered[mode] <= shot < entered[following], "act 2: frame %d is not in the %s mode (%d to %d)" %
              (shot, mode, entered[mode], entered[following]))
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        lit = sum(1 for row in picture for r, g, b in row if r + g + b > 96) / (len(picture) * len(picture[0]))
        check(lit > 0.05, "act 2: the %s frame %d is black (%.3f of it lit)" % (mode, shot, lit))
    started = entered["StoryStage"]
    result = [frame for frame, topic, text in rows if topic == "load" and text == "SCORE_ACT" and frame > started]
    check(len(result) == 1 and RUN_FROM < result[0] < RESULT_SHOT,
          "act 2: the result screen's packs were loaded at %s, not once between %d and %d" %
          (result, RUN_FROM, RESULT_SHOT))
    later = [(frame, name) for frame, name in modes(rows) if frame > started]
    check(later == [], "act 2: the game mode changed before the result screen was seen: %s" % later)
    _, _, before = read_png(run / ("frame-%06d.png" % RUN_FROM))
    land = share(before, range(300, 480), LAND_PACKS[act])
    check(land > 0.2, "act 2 frame %d: %.2f of the bottom rows in %s's colours" % (RUN_FROM, land, LAND_PACKS[act]))
    _, _, after = read_png(run / ("frame-%06d.png" % RESULT_SHOT))
    played, shown = digit_share(before), digit_share(after)
    check(played < 0.02 and shown > 0.08, "act 2: the result panel's digits cover %.3f of its place in play "
          "(frame %d) and %.3f on the result screen (frame %d)" % (played, RUN_FROM, shown, RESULT_SHOT))
    # The panels behind the rows ("SCORE_BACK") and the rows' labels
    # ("SCORE_ACT", at x 96 from y 104) show over the stage.
    panels = [share_in(picture, PANEL_ROWS, range(60, 580), "SCORE_BACK") for picture in (before, after)]
    check(panels[0] < 0.1 and panels[1] > 0.5, "act 2: the result panels cover %.3f of their place in play "
          "(frame %d) and %.3f on the result screen (frame %d)" % (panels[0], RUN_FROM, panels[1], RESULT_SHOT))
    labels = share_in(after, LABEL_ROWS, LABEL_COLUMNS, "SCORE_ACT")
    check(labels > 0.5, "act 2: the first row's label covers %.3f of its place on the result screen (frame %d)" %
          (labels, RESULT_SHOT))
    return result[0]


def run_act0_to_act1(program, work, kit):
    """Act 0 run forward to its end point; act 1 follows in the same stage."""
    rows, run = start_act(program, work, kit, 0, ACT0_FRAMES,
                          ACT0_SHOTS + [SEA_SHOT] + CREATURE_SHOTS + BRIDGE_SHOTS + [ACT1_SHOT], ACT0_RUN_TO,
                          later_act=1)
    check_frames(run, 0, ACT0_SHOTS)
    # The sea in its own colour beside the beach, and nowhere on the first frame.
    first, ahead = (read_png(run / ("frame-%06d.png" % frame))[2] for frame in (ACT0_SHOTS[0], SEA_SHOT))
    seen = sea_share(ahead, SEA_ROWS, SEA_COLUMNS)
    before = sea_share(first, range(len(first)), range(len(first[0])))
    check(before == 0.0 and seen > SEA_SHARE, "act 0: the sea's colour covers %.3f of frame %d and %.3f of the sea's "
          "place (rows %d-%d, columns %d-%d) on frame %d" % (before, ACT0_SHOTS[0], seen, SEA_ROWS[0], SEA_ROWS[-1],
                                                            SEA_COLUMNS[0], SEA_COLUMNS[-1], SEA_SHOT))
    # The creature's body is the kit's one picture in its solid colour.
    creature = [colour_share(read_png(run / ("frame-%06d.png" % frame))[2], tidemarl.CREATURE_COLOUR)
                for frame in [ACT0_SHOTS[0]] + CREATURE_SHOTS]
    check(creature[0] == 0.0 and max(creature[1:]) > CREATURE_SHARE,
          "act 0: the sea creature's colour covers %.3f of frame %d (before it surfaces) and %s of frames %s"
          % (creature[0], ACT0_SHOTS[0], ["%.3f" % c for c in creature[1:]], CREATURE_SHOTS))
    # The bridge in its own colour under the player while crossing, and nowhere on the first frame.
    bridge_first = colour_share(first, tidemarl.BRIDGE_COLOUR)
    crossing = []
    for frame in BRIDGE_SHOTS:
        picture = read_png(run / ("frame-%06d.png" % frame))[2]
        pixels = [picture[y][x] for y in UNDER_PLAYER_ROWS for x in UNDER_PLAYER_COLUMNS]
        crossing.append(sum(1 for p in pixels if near(p, tidemarl.BRIDGE_COLOUR, 2 * TOLERANCE)) / len(pixels))
    check(bridge_first == 0.0 and min(crossing) > BRIDGE_SHARE,
          "act 0: the bridge's colour covers %.3f of frame %d and %s of the place under the player on frames %s"
          % (bridge_first, ACT0_SHOTS[0], ["%.3f" % c for c in crossing], BRIDGE_SHOTS))
    started = [frame for frame, name in modes(rows) if name == "StoryStage"][0]
    later = [(frame, name) for frame, name in modes(rows) if frame > started]
    check(later == [], "act 0: the game mode changed in the stage: %s" % later)
    changed = [frame for frame, topic, text in rows if topic == "load" and text == LAND_PACKS[1] and frame > started]
    check(len(changed) == 1 and changed[0] < ACT1_SHOT, "act 0: act 1's land was loaded at %s, not once before "
          "frame %d" % (changed, ACT1_SHOT))
    spawned = {text for frame, topic, text in rows if topic == "spawn" and started < frame < changed[0]}
    placed = {tidemarl.KINDS[record[0]].rstrip() for record in tidemarl.SET_FILES[gamefiles.TEST_STAGE_STEM]()}
    missing = sorted(placed - spawned - NO_ROUTINE)
    check(not missing, "act 0: kinds of its set file never spawned before the act change: %s" % missing)
    fenno = [frame for frame, topic, text in rows if topic == "load" and text == "FENNO"]
    check(len(fenno) == 1 and fenno[0] >= changed[0], "act 0: act 1's FENNO set was loaded at %s" % fenno)
    tracks = [(frame, int(text.split()[1])) for frame, topic, text in rows
              if topic == "music" and text.startswith("track") and frame > started]
    wanted = [ACT_MUSIC[0], ACT_MUSIC[1]]
    check([track for _, track in tracks] == wanted and tracks[1][0] > changed[0],
          "act 0: the stage's music tracks were %s, not %s with the second after the act change" % (tracks, wanted))
    splashes = [frame for frame, topic, text in rows
                if topic == "sound" and text.split()[:2] == ["start", str(CREATURE_SPLASH)]]
    check(any(started < frame < changed[0] for frame in splashes),
          "act 0: the sea creature never surfaced before the act change: %s" % splashes)
    creaks = [frame for frame, topic, text in rows
              if topic == "sound" and text.split()[:2] == ["start", str(BRIDGE_CREAK)]]
    check(any(started < frame < changed[0] for frame in creaks),
          "act 0: the floating bridge never creaked before the act change: %s" % creaks)
    check_frames(run, 1, [ACT1_SHOT])
    return changed[0], seen


def start_act(program, work, kit, act, frames, shots, run_to, later_act=None):
    """Runs the program into the act; checks the act's packs in the trace
    (before a later act's, when the run goes on into one)."""
    run = work / ("act%d" % act)
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text(act, run_to))
    run_program(program, run, frames, shots, script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "act %d: no stage started after the choice: %s" % (act, modes(rows)))
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]]
    if later_act is not None:
        loads = loads[:loads.index(LAND_PACKS[later_act])] if LAND_PACKS[later_act] in loads else loads
    for pack in OBJECT_PACKS + [LAND_PACKS[act]]:
        check(pack in loads, "act %d did not load %s: %s" % (act, pack, loads))
    for other in LAND_PACKS:
        check(other == LAND_PACKS[act] or other not in loads, "act %d loaded %s" % (act, other))
    check(("FENNO" in loads) == (act == 1), "act %d: the background's FENNO set %s" %
          (act, "missing" if act == 1 else "loaded"))
    return rows, run


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    change, sea = run_act0_to_act1(program, work, kit)
    run_act(program, work, kit, 1)
    result = run_to_clear(program, work, kit)
    print("PASS: the beach's acts 0, 1 and 2 start with their land, sky and packs; act 0 shows the sea beside its "
          "beach (%.2f of its place on frame %d), spawns every kind of its set file, runs on past the sea creature "
          "and across the floating bridge (frames %s) to its end point and changes to act 1 at frame %d; act 2 "
          "clears at its clear character and the result screen opens at frame %d"
          % (sea, SEA_SHOT, BRIDGE_SHOTS, change, result))


if __name__ == "__main__":
    main(test)
