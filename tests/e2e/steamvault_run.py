#!/usr/bin/env python3
"""Boots the program on the data kit and plays the storage plant with Ryn
from the stage select, holding Up from the elevator cabin down each road.

Each act starts with the player in its cabin facing its doors (-z, down the
road); the act's camera stands behind him, so Up runs him down the road and
not across it to its edge. One part a run (the part is the third argument):

- act0 (entry 33): the cabin takes him down to the floor (sounds 306, 307)
  and opens; he runs over the collision switch 2 to the scene changer that
  leads on to act 1 (music 80), where two short turns right keep him on the
  road's two slopes up toward the second hole, past the first holes' colour
  boxes and the monitor room, whose kinds spawn.
- glass (entry 33): from act 0's cabin she runs to the balance spot and
  balances on it until she tips off, goes round the scene changer and turns
  onto the way to the tank hall and runs over switch 18, on which
  the breakable glass beside the way bursts (sound 309) and lets the robot
  out, then over switch 19, on which the breakable wall bursts (329) and
  lets it out again; she stops on the rim.
- key (entry 33, Ryn): from act 0's cabin she runs down the road and off
  left to where its key stands, and comes to rest in front of it; she
  takes hold of it (the attack) and turns it with her stick three times
  round to the left, a counted turn each (sound 308); its gate rises a
  step a turn, opens past the second and goes all the way up; she lets go
  and runs through under it.
- ryn (the kit's save SAVEDATA-steamvault-ryn, resumed through the
  menus with Ryn's face): her story resumes in the castle's interior, 32-1
  entrance 0; she runs its road into its exit, the change 512, which takes
  her to 12-0; the cabin brings her down, she runs on into act 1 (music 80),
  up its two slopes and, with two short turns left, into the balloon by the
  second hole, which lifts her; her scene of the white light (0x066) starts
  on the way up and is skipped once it may be, and the plant's first clear
  leads her story on to the past, 34-0 entrance 0, where her opening scene
  there (0x067) starts and is skipped the same way.
- act2 (entry 35): the cabin comes down with him held; down the road he
  runs over switch 6 and stops short of the gap ahead, where the bridge
  lies across the road; it draws back, turns a quarter onto the road's line
  and pushes out over the gap (sound 328 while it moves, 307 as it starts
  and stops). He runs over its deck to the far side, over switch 7, and
  stops under the crane, whose claws close on him, carry him 100 along -z
  and set him down on the start car's top; it rumbles (sound 325), carries
  him away along -x and sets him down at the head of the cargo hall's road,
  where he runs over the ride's lever (switch 16); the ride ends (325 as it
  does) on the ledge, from which he runs into the way on to act 3; there
  the cabin sets him down and he runs down the road (a short turn left
  keeps him on the balloon's line) to the balloon and the result screen.

Passes when the trace shows the act's start, set-up and music, the cabin's
ride, the act's events in order, every place the stage traces him at
("walks at", once a second) on his act's road from the cabin's opening on,
a spawn of every kind the act's set file places that the run passes, and
when the saved frames show the act's land in its pack's colours and, after
act 2, the bridge's deck over the gap, the start car and the result screen.

Usage: steamvault_run.py PROGRAM WORK_FOLDER act0|glass|key|ryn|act2
"""
import re
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_result_screen, check_stage_started, colour_counts,
                          first_frame, fresh_kit_run, main, pack_share, pixels_near, play_script, read_png,
                          segments_script)

sys.path.insert(0, str(DATAKIT.parent))
import steamvault  # noqa: E402

RYN_PRESSES = 4
RUN_TIMEOUT = 480
OPEN_SOUND, STOP_SOUND = 306, 307
CARGO_START_SOUND = 325
HALL_HEAD = (-48.0, 10006.0, -188.0)
MUSIC = {0: 79, 1: 80, 2: 80, 3: 80}
LAND_PACKS = list(steamvault.LAND_PACKS)
# How far off a road piece's edge or ends a traced place may lie (the
# walks are traced once a second, where a slope meets the next).
SLACK = 10.0
RESULT_PACK = "SCORE_BACK"


class Part:
    def __init__(self, entry, segments, frames, shots, until):
        self.entry, self.segments, self.frames, self.shots, self.until = entry, segments, frames, shots, until


PARTS = {
    # Up from the cabin's start; in act 1 (from about frame 1340) a turn
    # right onto the first slope and another onto the second.
    "act0": Part(33, [("Up", 1120, 1880), ("Right", 1470, 10), ("Right", 2245, 9)], 2900, (1240, 1700), 2870),
    # Up, a touch left toward the balance spot, let go so that he comes to
    # rest on it (about frame 1330); he balances until he tips off (about
    # 1385); right round the scene changer's box, up the road's side and
    # left onto the way to the tank hall, switch 18 (about 1623), switch 19
    # (about 1653), let go on the rim. Frames: the glass standing, then burst.
    "glass": Part(33, [("Up", 1120, 207), ("Left", 1259, 6), ("Right", 1390, 50), ("Up", 1440, 234),
                       ("Left", 1465, 22)], 1674, (1620, 1630), 1664),
    # Up out of the cabin, Left off the runners' line and Up again, let go
    # so that she comes to rest in front of the key (about frame 1320);
    # the attack takes hold of it, her stick goes round Right, Up, Left,
    # Down three times (each key held over the next's first two frames, so
    # that she never lets go of it), the attack lets go of it; once the
    # gate is up (about 1592), a step right and Up through it.
    # Frames: after her first turn (the gate a step up), her second, and
    # once the gate is up.
    "key": Part(33, [("Up", 1120, 112), ("Left", 1232, 20), ("Up", 1252, 40), ("Z", 1330, 3)]
                + [(k, 1340 + 10 * i, 12) for i, k in enumerate(["Right", "Up", "Left", "Down"] * 3)]
                + [("Z", 1480, 3), ("Right", 1850, 8), ("Up", 1858, 60)], 1960, (1400, 1450, 1600), 1960),
    # Up to switch 6, let go short of the gap (about frame 1716); once the
    # bridge has turned (about 1953) Up over it and on, let go so that he
    # stops under the crane (about 2190); it sets him down on the start car
    # (about 2322), which takes him to the hall (about 2563); Up onto the
    # lever (about 2647), and from the ledge (about 2800) on into act 3,
    # a turn left on its road, the balloon (about 3784).
    # Frames: on the bridge's deck over the gap, held up high by the crane
    # (the road low in the view), on the car, act 3's road, the result.
    "act2": Part(35, [("Up", 1120, 590), ("Up", 1960, 220), ("Up", 2580, 90), ("Up", 2830, 1000), ("Left", 3630, 2)],
                 3900, (2050, 2280, 2400, 3300, 3880), 3880),
}


def walks(rows, start, end):
    """(frame, (x, y, z)) of the stage's traced places in [start, end)."""
    out = []
    for frame, topic, text in rows:
        if topic == "stage" and text.startswith("steamvault walks at ") and start <= frame < end:
            out.append((frame, tuple(float(v) for v in text[len("steamvault walks at "):].split())))
    return out


# Act 2's bridge, turned along the road: its deck over the gap, from its
# tip (41 + 300 out from its pivot) to the far edge of its turntable.
DECK = (2, (0.0, 68.0, -1469.0), (0.0, 68.0, -1860.0), 90.0)
GAP = (-1500.0, -1760.0)


def off_road(act, point):
    """How far the point lies, across or beyond the ends, from the nearest
    road piece of the act (or the turned bridge's deck) whose height there
    is within 20 of it."""
    best = None
    for a, p, q, width in steamvault.ROADS + [DECK]:
        if a != act:
            continue
        dx, dz = q[0] - p[0], q[2] - p[2]
        length = (dx * dx + dz * dz) ** 0.5
        t = ((point[0] - p[0]) * dx + (point[2] - p[2]) * dz) / length
        across = abs((point[0] - p[0]) * dz - (point[2] - p[2]) * dx) / length
        height = p[1] + (q[1] - p[1]) * min(max(t / length, 0.0), 1.0)
        if abs(point[1] - height) > 20.0:
            continue
        off = max(0.0, across - width / 2, -t, t - length)
        best = off if best is None else min(best, off)
    return float("inf") if best is None else best


def check_on_road(rows, act, start, end):
    places = walks(rows, start, end)
    check(len(places) >= (end - start) // 60 - 1, "act %d: too few traced places in %d-%d: %s" % (act, start, end, places))
    for frame, point in places:
        check(off_road(act, point) <= SLACK, "act %d: frame %d at %s is off the road" % (act, frame, point))
    return places


def act_set_up(rows, act, after):
    frame = first_frame(rows, "stage", "steamvault act %d set up" % act, after)
    check(frame is not None, "act %d was not set up after frame %d" % (act, after))
    music = first_frame(rows, "music", "track %d " % MUSIC[act], frame - 5)
    check(music is not None and music <= frame + 5, "act %d's music %d did not start with it" % (act, MUSIC[act]))
    return frame


def cabin_ride(rows, act, start):
    """The cabin's sounds and its opening at the act's bottom; returns the
    frame it reached the bottom."""
    for sound in (OPEN_SOUND, STOP_SOUND):
        check(first_frame(rows, "sound", "start %d " % sound, start) is not None,
              "act %d: the cabin's sound %d was not heard" % (act, sound))
    bottom = steamvault.ELEVATOR_ROWS[act][1]
    down = first_frame(rows, "stage", "steamvault elevator down at %f" % bottom, start)
    check(down is not None, "act %d: the cabin never came down to %s" % (act, bottom))
    return down


def placed_kinds(act, records, before_z):
    """The kinds of the act's set file placed above z `before_z` (the run
    goes down -z and stops there)."""
    return {steamvault.KINDS[act][r[0]].rstrip() for r in records if r[3] > before_z}


def kinds_passed(act, records, places, reach=150.0):
    """The kinds of the act's set file placed within `reach` of a traced
    place (inside every kind's spawn range: a colour box's is 200)."""
    near = lambda r: any((r[1] - p[0]) ** 2 + (r[3] - p[2]) ** 2 < reach * reach for _, p in places)
    return {steamvault.KINDS[act][r[0]].rstrip() for r in records if near(r)}


def check_spawned(rows, act, start, end, kinds):
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and start <= frame < end}
    missing = kinds - spawned
    check(not missing, "act %d's set file places kinds that never spawned: %s" % (act, sorted(missing)))


def check_land_shown(run, act, shot, rows=None):
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    share = pack_share(picture, rows or range(len(picture)), LAND_PACKS[act])
    check(share > 0.15, "frame %d: only %.2f of it in act %d's land colours (%s)" % (shot, share, act, LAND_PACKS[act]))


def play(program, work, part):
    _, run = fresh_kit_run(work)
    text = segments_script(part.entry, RYN_PRESSES, [(k, s, n) for k, s, n in part.segments])
    rows = play_script(program, run, text, part.frames, part.shots, timeout=RUN_TIMEOUT)
    return run, rows


def act0(run, rows, part):
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-0", [LAND_PACKS[0]], ["O ELEVATOR"])
    act_set_up(rows, 0, start)
    down = cabin_ride(rows, 0, start)
    switch = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.GATE_SWITCH, down)
    act1 = act_set_up(rows, 1, down)
    check(switch is not None and switch < act1, "switch %d was not stepped on before act 1" % steamvault.GATE_SWITCH)
    check_on_road(rows, 0, down, act1)
    check_spawned(rows, 0, start, act1, placed_kinds(0, steamvault.act0_records(), -400.0))
    places = check_on_road(rows, 1, act1 + 5, part.until)
    # The colour boxes by the first holes, the holes and the monitor room.
    passed = kinds_passed(1, steamvault.act1_records(), places)
    check({"O BOX SWITCH", "O Box Ana", "O Crash TV"} <= passed, "act 1's run passed only %s" % sorted(passed))
    check_spawned(rows, 1, act1, part.until, passed)
    # On up the second slope, toward the second hole.
    second = steamvault.road(1, 3)
    check(places[-1][1][2] < second[1][2] + 200.0,
          "act 1's run ended at %s, not up the second slope" % (places[-1][1],))
    check_land_shown(run, 0, part.shots[0])
    check_land_shown(run, 1, part.shots[1])


# Ryn's balance spot in act 0: come to rest within 6 of it on its floor,
# she balances there, held on the very spot, until she tips off.
BALANCE_SPOT = (-36.0, 16.0, -205.0)


def balanced(rows, start, end):
    """A traced place exactly on the spot between `start` and `end`, then
    places off it: she balanced there and came off."""
    on = [f for f, p in walks(rows, start, end) if all(abs(a - b) < 0.001 for a, b in zip(p, BALANCE_SPOT))]
    check(on, "she never balanced on the spot %s: %s" % (BALANCE_SPOT, walks(rows, start, end)))
    off = [p for f, p in walks(rows, on[-1] + 1, end) if abs(p[0] - BALANCE_SPOT[0]) > 5.0]
    check(off, "she never came off the balance spot")


def glass(run, rows, part):
    """Each of the glass and the wall stands until its own switch, then
    bursts with its sound the pass it sees it on and lets the robot out."""
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-0", [LAND_PACKS[0]], ["O ELEVATOR"])
    act_set_up(rows, 0, start)
    down = cabin_ride(rows, 0, start)
    balanced(rows, down, first_frame(rows, "stage", "steamvault switch %d on" % steamvault.GLASS_SWITCH, down))
    after = down
    for switch, what, sound in ((steamvault.GLASS_SWITCH, "glass", 309), (steamvault.WALL_SWITCH, "wall", 329)):
        spawned = first_frame(rows, "spawn", "O BREAK " + ("GLASS" if what == "glass" else "KABE"), start)
        on = first_frame(rows, "stage", "steamvault switch %d on" % switch, after)
        burst = first_frame(rows, "stage", "steamvault %s burst" % what, start)
        check(spawned is not None and on is not None and spawned < on and burst is not None and on <= burst <= on + 2,
              "the %s (spawned %s) did not burst on switch %d (%s) but at %s" % (what, spawned, switch, on, burst))
        heard = first_frame(rows, "sound", "start %d " % sound, on)
        robot = first_frame(rows, "boss", "graxrob spawn", on)
        check(heard is not None and heard <= burst + 1 and robot is not None and robot <= burst + 1,
              "the %s's burst: sound %d at %s, the robot let out at %s" % (what, sound, heard, robot))
        after = burst
    check_on_road(rows, 0, down, part.until)
    check(part.shots[0] < first_frame(rows, "stage", "steamvault glass burst", start) < part.shots[1],
          "the frames are not either side of the glass's burst")
    pane = game_colour("kPane")
    before, later = (pixels_near(colour_counts(run / ("frame-%06d.png" % f)), pane, 16) for f in part.shots)
    check(before > 1000 and later < 50,
          "the glass (%s) shows on %d pixels before its burst and %d after" % (pane, before, later))


KEY_TURN_SOUND = 308


def key_rows(rows, start):
    """The stage's traced counts of the key's turns from `start` on."""
    return [(f, t[len("steamvault key "):]) for f, topic, t in rows
            if topic == "stage" and f >= start and re.match(r"steamvault key %d (left|right) \d+$" % steamvault.KEY_ID, t)]


def key(run, rows, part):
    """Three turns left, each counted once (a trace line and its sound), the
    key gate up only after the third, and Ryn through under it after."""
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-0", [LAND_PACKS[0]], ["O ELEVATOR"])
    act_set_up(rows, 0, start)
    down = cabin_ride(rows, 0, start)
    turns = key_rows(rows, down)
    check([t for f, t in turns] == ["%d left %d" % (steamvault.KEY_ID, n) for n in (1, 2, 3)],
          "the key's turns were counted as %s, not three to the left" % turns)
    for f, t in turns:
        heard = first_frame(rows, "sound", "start %d " % KEY_TURN_SOUND, f - 1)
        check(heard is not None and heard <= f + 1, "turn %r at frame %d made no sound %d" % (t, f, KEY_TURN_SOUND))
    up = first_frame(rows, "stage", "steamvault key gate %d up" % steamvault.KEY_ID, down)
    check(up is not None and up > turns[-1][0], "the key gate was up at %s, not after the third turn (%d)"
          % (up, turns[-1][0]))
    gate = steamvault.KEY_GATE_PLACE
    before = [p for f, p in walks(rows, down, up) if p[2] > gate[2]]
    after = [p for f, p in walks(rows, up, part.until) if p[2] < gate[2] - 10.0]
    check(before and after and abs(after[0][0] - gate[0]) < 41.0,
          "she did not go through under the gate at %s: %s" % (gate, walks(rows, down, part.until)))
    check_on_road(rows, 0, down, part.until)
    check(turns[0][0] < part.shots[0] < turns[1][0] < part.shots[1] < turns[2][0] and up < part.shots[2],
          "the frames are not after the first turn, the second and the gate's rise")
    check_gate_raised(run, part.shots)


def check_gate_raised(run, shots):
    """In the view past her while she turns the key (the camera still), the
    gate's plate (its stand-in's colour) stands across the way after one
    turn, its lower edge higher after the second, and after it has gone up
    none of it is left across the middle of the view."""
    colour = game_colour_literal("SteamvaultKeys.gate")
    edges = []
    for shot in shots:
        picture = read_png(run / ("frame-%06d.png" % shot))[2]
        rows = [y for y, row in enumerate(picture) for pixel in row[100:540]
                if all(abs(a - b) <= 16 for a, b in zip(pixel, colour))]
        edges.append((len(rows), max(rows) if rows else None))
    (one, low), (two, higher), (up, _) = edges
    check(one > 20000 and two > 20000 and higher < low - 20 and up == 0,
          "the gate (%s) across the view, pixels and lower edge, after one turn %s, two %s, up %s"
          % (colour, edges[0], edges[1], edges[2]))


def game_colour_literal(model):
    """The colour (r, g, b) given in the stage data to the stand-in built for `model`."""
    text = (steamvault.object_lists.ROOT / steamvault.STAGE_DATA).read_text(encoding="utf-8")
    argb = int(re.search(re.escape(model) + r" = stand_in::BoxNode\([^;]*?0x([0-9A-Fa-f]{8})\)", text, re.S).group(1), 16)
    return ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)


# Ryn's story from the kit's save: her face is the fourth of the ring (three
# turns right from the first), then her story is chosen and resumed; Up from
# the castle's entrance on through the plant, the same turns right in act 1
# as act 0's run (its frames shifted by the later start) and two turns left
# onto the balloon's line.
RYN_TURNS = (1000, 1030, 1060)
RYN_KEYS = [("Up", 1500, 2500), ("Right", 2072, 10), ("Right", 2847, 9), ("Left", 3080, 2), ("Left", 3300, 2)]
# Her two scenes are skipped as soon as they may be, once each has waited
# 60 frames: the balloon's (which starts at 3883) and the past's opening.
RYN_SKIPS = {0x066: 3950, 0x067: 4040}
RYN_FRAMES = 4150


def ryn_story(program, work):
    import vellgrove_walk as menus_road
    _, _ = fresh_kit_run(work)
    kit = work / "kit" / "SYSTEM"
    presses = [(menus_road.FILE, "X"), (menus_road.LOAD, "X"), (menus_road.ADVENTURE, "X")] + [
        (f, "Right") for f in RYN_TURNS] + [(menus_road.CHOOSE, "X"), (menus_road.ANSWER, "X")]
    then = ["%d key %s down\n%d key %s up" % (s, k, s + n, k) for k, s, n in RYN_KEYS]
    then += ["%d key Return down\n%d key Return up" % (f, f + 2) for f in sorted(RYN_SKIPS.values())]
    _, rows = menus_road.resume(program, kit, work, "ryn", steamvault.STORY_SAVES["R"][0], RYN_FRAMES, (), then,
                                presses)
    castle = first_frame(rows, "stage", "32-1 entrance 0")
    check(castle is not None, "the save did not resume Ryn in the castle, 32-1 entrance 0")
    check(first_frame(rows, "load", "RYN", castle - 5) is not None, "the story resumed is not Ryn's")
    start = check_stage_started(rows, castle, "12-0", [LAND_PACKS[0]], ["O ELEVATOR"])
    act_set_up(rows, 0, start)
    down = cabin_ride(rows, 0, start)
    act1 = act_set_up(rows, 1, down)
    check_on_road(rows, 0, down, act1)
    balloon = [r for r in steamvault.act1_records() if steamvault.KINDS[1][r[0]].rstrip() == "O BALOON"][0]
    lifted = [(f, p) for f, p in walks(rows, act1 + 5, RYN_FRAMES)
              if abs(p[0] - balloon[1]) < 1.0 and abs(p[2] - balloon[3]) < 1.0 and p[1] > balloon[2]]
    check(lifted, "the balloon at %s never lifted her: %s" % (balloon[1:4], walks(rows, act1 + 5, RYN_FRAMES)[-3:]))
    check_on_road(rows, 1, act1 + 5, lifted[0][0])
    # Up in the balloon, her scene of the white light starts and is skipped,
    # and her story goes on where the plant's first clear leads: the past,
    # whose opening scene starts as she arrives and is skipped too.
    white = first_frame(rows, "event", "start %d" % 0x066, lifted[0][0])
    check(white is not None, "the balloon's scene (0x066) never started")
    left = check_skipped_clean(rows, 0x066, white)
    past = first_frame(rows, "stage", "34-0 entrance 0", white)
    check(past is not None and past > left, "after the balloon she did not come to the past, 34-0 entrance 0")
    opening = first_frame(rows, "event", "start %d" % 0x067, past)
    check(opening is not None and opening - past < 60, "her opening scene in the past (0x067) did not start there")
    check_skipped_clean(rows, 0x067, opening)


def check_skipped_clean(rows, event, start):
    """The scene started at `start` became skippable, the run's press skipped
    it soon after, and it ended leaving nothing behind; returns that frame."""
    skippable, skipped, ended = (first_frame(rows, "event", "%s %d" % (what, event), start)
                                 for what in ("skippable", "skip", "end"))
    check(None not in (skippable, skipped, ended) and skippable < skipped < skippable + 30 and skipped <= ended,
          "scene 0x%03X was not skipped as soon as it could be: skippable %s, skip %s, end %s"
          % (event, skippable, skipped, ended))
    left = first_frame(rows, "event", "left %d tasks 0 packs 0 slots 0 sprites 0" % event, start)
    check(left is not None and left <= ended + 1, "scene 0x%03X did not end clean" % event)
    return left


def act2(run, rows, part):
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-2", [LAND_PACKS[2]], ["O ELEVATOR"])
    act_set_up(rows, 2, start)
    down = cabin_ride(rows, 2, start)
    turned, crossed = bridge_crossing(rows, down)
    switch = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.CRANE_SWITCH, turned)
    grab = first_frame(rows, "stage", "steamvault crane grabs player 0", crossed)
    release = first_frame(rows, "stage", "steamvault crane sets player 0 down", crossed)
    check(switch is not None and grab is not None and release is not None and switch < grab < release,
          "the switch, the crane's grab and its setting down came out of order: %s %s %s" % (switch, grab, release))
    # The crane (yaw 0, its scale x -100) carries him 100 along -z.
    lifted = [p for f, p in walks(rows, grab, release)]
    landed = [p for f, p in walks(rows, release + 30, release + 120)]
    check(lifted and landed, "no traced place while the crane held him or after it let go")
    check(abs(landed[0][2] - (lifted[0][2] - 100.0)) < 5.0 and abs(landed[0][0] - lifted[0][0]) < 1.0,
          "the crane took him from %s to %s, not 100 along -z" % (lifted[0], landed[0]))
    check(lifted[-1][1] > landed[0][1] + 20.0, "the crane did not lift him: %s" % lifted)
    check_on_road(rows, 2, down, grab)
    arrived = start_car_ride(rows, release, landed[0])
    over = hall_ride(rows, arrived)
    act3_start = act_set_up(rows, 3, over)
    check_on_road(rows, 2, arrived + 5, act3_start)
    check_spawned(rows, 2, start, act3_start, {steamvault.KINDS[2][r[0]].rstrip() for r in steamvault.act2_records()})
    check(turned < part.shots[0] < crossed and grab < part.shots[1] < release < part.shots[2] < arrived,
          "the frames are not on the bridge, in and after the crane's carry")
    check_deck_shown(run, part.shots[0])
    check_land_shown(run, 2, part.shots[1], range(400, 480))
    check_car_shown(run, part.shots[2])
    to_the_result(run, rows, part, act3_start, part.shots[3:])


def bridge_crossing(rows, down):
    """Switch 6 turns the bridge (set a quarter turn across the road, its
    scale x negative: turning back the other way) onto the road's line: it
    draws its deck back 0.325 a pass for 120 passes, turns 68 a pass for 240
    and pushes out 0.34166667 a pass for 120, from 39 out to 41. He waits
    short of the gap meanwhile, then crosses on the deck (68, not falling)
    to the far side; returns the frames the bridge came to rest and of his
    first place past the gap."""
    switch = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.BRIDGE_SWITCH, down)
    check(switch is not None, "switch %d was not stepped on" % steamvault.BRIDGE_SWITCH)
    rest = [(f, t) for f, topic, t in rows if topic == "stage" and t.startswith("steamvault bridge at rest") and f > switch]
    check(rest, "the bridge never came to rest after switch %d" % steamvault.BRIDGE_SWITCH)
    turned, text = rest[0]
    words = text.split()
    yaw, deck = int(words[words.index("yaw") + 1]), float(words[words.index("deck") + 1])
    check("turned" in words and yaw == 0x4000 - 240 * 68 and abs(deck - (39.0 - 0.325 * 120 + 0.34166667 * 120)) < 0.01,
          "the bridge came to rest as %r, not turned onto the road's line" % text)
    moving = [f for f, topic, t in rows if topic == "sound" and t.startswith("start 328 ") and switch <= f <= turned]
    check(moving, "the bridge's running sound 328 was not heard while it moved")
    started = first_frame(rows, "sound", "start %d " % STOP_SOUND, switch)
    check(started is not None and started <= switch + 1, "the bridge did not start with sound %d" % STOP_SOUND)
    waiting = walks(rows, switch, turned)
    check(waiting and all(p[2] > GAP[0] and abs(p[1] - 68.0) < 20.0 for f, p in waiting),
          "he did not wait short of the gap while the bridge turned: %s" % waiting)
    after = walks(rows, turned, turned + 300)
    on_deck = [p for f, p in after if GAP[1] < p[2] < GAP[0]]
    check(on_deck and all(abs(p[1] - 68.0) < 1.0 for p in on_deck), "he did not cross on the deck: %s" % after)
    beyond = [f for f, p in after if p[2] < DECK[2][2] and abs(p[1] - 68.0) < 1.0]
    check(beyond, "he never reached the far side: %s" % after)
    return turned, beyond[0]


def hall_ride(rows, arrived):
    """In the hall he runs onto the lever (switch 16); the ride rumbles
    (325) and ends on the ledge, where he stands until he runs into the way
    on to act 3; returns the frame the ride ended."""
    check(first_frame(rows, "stage", "steamvault cargo hall open", arrived - 5) is not None, "the cargo hall never opened")
    lever = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.RIDE_LEVER, arrived)
    pulled = first_frame(rows, "stage", "steamvault ride lever pulled", arrived)
    over = first_frame(rows, "stage", "steamvault ride over", arrived)
    check(lever is not None and pulled is not None and over is not None and lever <= pulled < over,
          "the lever and the ride's end came out of order: %s %s %s" % (lever, pulled, over))
    check(first_frame(rows, "sound", "start %d " % CARGO_START_SOUND, pulled) is not None,
          "the ride's rumble %d was not heard" % CARGO_START_SOUND)
    ledge = walks(rows, over + 1, over + 40)
    point = steamvault.RIDE_LEDGE
    check(ledge and all(abs(p[0] - point[0]) < 20.0 and abs(p[1] - point[1]) < 1.0 and abs(p[2] - point[2]) < 20.0
                        for f, p in ledge), "after the ride he was at %s, not on the ledge %s" % (ledge, point))
    return over


def check_deck_shown(run, shot):
    """The frame over the gap shows the bridge's deck under him in its
    stand-in's colour (the game's own row)."""
    check_shown_colour(run, shot, "kDeck", 0.1, "the bridge's deck")


def game_colour(name):
    """The colour (r, g, b) of a stand-in's row in the game's stage data."""
    text = (steamvault.object_lists.ROOT / steamvault.STAGE_DATA).read_text(encoding="utf-8")
    argb = int(re.search(r"\b" + name + r" = 0x([0-9A-Fa-f]{8})", text).group(1), 16)
    return ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)


def check_shown_colour(run, shot, name, least, what):
    colour = game_colour(name)
    seen = colour_counts(run / ("frame-%06d.png" % shot))
    share = pixels_near(seen, colour, 6) / sum(seen.values())
    check(share > least, "frame %d: only %.2f of it in %s's colour %s" % (shot, share, what, colour))


def check_car_shown(run, shot):
    """The frame on the start car shows mostly its top, in its stand-in's
    colour (the game's own row)."""
    check_shown_colour(run, shot, "kCar", 0.3, "the start car")


def start_car_ride(rows, release, landed):
    """Set down on the start car's top (14 over the road), he boards it; it
    rumbles, pulls away along -x carrying him, and sets him down at the
    hall's head; returns the frame he arrived."""
    car = [r for r in steamvault.act2_records() if steamvault.KINDS[2][r[0]].rstrip() == "O CARGOSTART"][0]
    check(abs(landed[1] - (car[2] + 14.0)) < 1.0, "he came down at %s, not on the start car's top" % (landed,))
    boarded = first_frame(rows, "stage", "steamvault start car boarded", release)
    arrived = first_frame(rows, "stage", "steamvault start car arrived", release)
    check(boarded is not None and arrived is not None and boarded < arrived,
          "the start car did not take him: boarded %s, arrived %s" % (boarded, arrived))
    check(first_frame(rows, "sound", "start %d " % CARGO_START_SOUND, boarded) is not None,
          "the start car's rumble %d was not heard" % CARGO_START_SOUND)
    ride = [p for f, p in walks(rows, boarded, arrived)]
    check(len(ride) > 2 and all(b[0] <= a[0] + 0.01 for a, b in zip(ride, ride[1:])) and ride[-1][0] < car[1] - 500.0,
          "the car did not carry him along -x: %s" % ride)
    head = walks(rows, arrived + 1, arrived + 60)
    check(head and abs(head[0][1][1] - HALL_HEAD[1]) < 10.0 and abs(head[0][1][2] - HALL_HEAD[2]) < 20.0,
          "after the ride he was at %s, not at the hall's head %s" % (head[:1], HALL_HEAD))
    return arrived


def to_the_result(run, rows, part, start, shots):
    """From act 3's set-up: the cabin's ride, his run down the road to the
    balloon, which lifts him to the result screen."""
    down = cabin_ride(rows, 3, start)
    cleared = first_frame(rows, "load", RESULT_PACK, down)
    check(cleared is not None and cleared < shots[1], "the balloon never led to the result screen")
    places = check_on_road(rows, 3, down, cleared)
    balloon = steamvault.act3_records()[-1]
    check(abs(places[-1][1][2] - balloon[3]) < 200.0, "he was last seen at %s, not by the balloon" % (places[-1][1],))
    check_spawned(rows, 3, start, cleared, placed_kinds(3, steamvault.act3_records(), -10000.0))
    check_land_shown(run, 3, shots[0])
    check_result_screen(run, shots[1], RESULT_PACK)


def test(args):
    program, work, name = Path(args[0]), Path(args[1]), args[2]
    if name == "ryn":
        ryn_story(program, work)
        print("PASS: Ryn's story takes her from the castle through the storage plant to its balloon")
        return
    part = PARTS[name]
    run, rows = play(program, work, part)
    {"act0": act0, "glass": glass, "key": key, "act2": act2}[name](run, rows, part)
    print("PASS: the storage plant's %s is played down its road" % name)


if __name__ == "__main__":
    main(test)
