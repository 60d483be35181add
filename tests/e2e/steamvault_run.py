#!/usr/bin/env python3
"""Boots the program on the data kit and plays the storage plant with Ryn
from the stage select, holding Up from the elevator cabin down each road.

Each act starts with the player in its cabin facing its doors (-z, down the
road); the act's camera stands behind him, so Up runs him down the road and
not across it to its edge. One part a run (the part is the third argument):

- act0 (entry 33): the cabin takes him down to the floor (sounds 306, 307)
  and opens; he runs over the collision switch 18 to the scene changer that
  leads on to act 1 (music 80), where two short turns right keep him on the
  road's two slopes up toward the second hole, past the first holes' colour
  boxes and the monitor room, whose kinds spawn.
- act2 (entry 35): the cabin comes down with him held; he runs over switch
  7 and stops under the crane, whose claws close on him, carry him 100
  along -z and set him down on the start car's top; it rumbles (sound 325),
  carries him away along -x and sets him down at the head of the cargo
  hall's road.
- act3 (entry 36): the cabin sets him down on the road; he runs past the
  cargo to the balloon at its end, which lifts him to the result screen.

Passes when the trace shows the act's start, set-up and music, the cabin's
ride, the act's events in order, every place the stage traces him at
("walks at", once a second) on his act's road from the cabin's opening on,
a spawn of every kind the act's set file places that the run passes, and
when the saved frames show the act's land in its pack's colours and, in act
3, the result screen.

Usage: steamvault_run.py PROGRAM WORK_FOLDER act0|act2|act3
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
    # Up, let go so that he stops under the crane (about frame 1390); it sets
    # him down on the start car (about frame 1500), which takes him to the
    # hall (about frame 1740).
    # Frames: held up high by the crane (the road low in the view), then on
    # the car.
    "act2": Part(35, [("Up", 1120, 263)], 1860, (1450, 1560), 1850),
    "act3": Part(36, [("Up", 1120, 1000)], 2150, (1500, 2100), 2000),
}


def walks(rows, start, end):
    """(frame, (x, y, z)) of the stage's traced places in [start, end)."""
    out = []
    for frame, topic, text in rows:
        if topic == "stage" and text.startswith("steamvault walks at ") and start <= frame < end:
            out.append((frame, tuple(float(v) for v in text[len("steamvault walks at "):].split())))
    return out


def off_road(act, point):
    """How far the point lies, across or beyond the ends, from the nearest
    road piece of the act whose height there is within 20 of it."""
    best = None
    for a, p, q, width in steamvault.ROADS:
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
    switch = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.GLASS_SWITCH, down)
    act1 = act_set_up(rows, 1, down)
    check(switch is not None and switch < act1, "switch %d was not stepped on before act 1" % steamvault.GLASS_SWITCH)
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


def act2(run, rows, part):
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-2", [LAND_PACKS[2]], ["O ELEVATOR", "O CRANE"])
    act_set_up(rows, 2, start)
    down = cabin_ride(rows, 2, start)
    switch = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.CRANE_SWITCH, down)
    grab = first_frame(rows, "stage", "steamvault crane grabs player 0", down)
    release = first_frame(rows, "stage", "steamvault crane sets player 0 down", down)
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
    check_on_road(rows, 2, arrived + 5, part.until)
    check_spawned(rows, 2, start, part.until, placed_kinds(2, steamvault.act2_records(), -1000.0))
    check(grab < part.shots[0] < release < part.shots[1] < arrived,
          "the frames are not in and after the crane's carry")
    check_land_shown(run, 2, part.shots[0], range(400, 480))
    check_car_shown(run, part.shots[1])


def check_car_shown(run, shot):
    """The frame on the start car shows mostly its top, in its stand-in's
    colour (the game's own row)."""
    text = (steamvault.object_lists.ROOT / steamvault.STAGE_DATA).read_text(encoding="utf-8")
    argb = int(re.search(r"\bkCar = 0x([0-9A-Fa-f]{8})", text).group(1), 16)
    colour = ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)
    seen = colour_counts(run / ("frame-%06d.png" % shot))
    share = pixels_near(seen, colour, 6) / sum(seen.values())
    check(share > 0.3, "frame %d: only %.2f of it in the start car's colour %s" % (shot, share, colour))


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


def act3(run, rows, part):
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-3", [LAND_PACKS[3]], ["O ELEVATOR"])
    act_set_up(rows, 3, start)
    down = cabin_ride(rows, 3, start)
    cleared = first_frame(rows, "load", RESULT_PACK, down)
    check(cleared is not None and cleared < part.shots[1], "the balloon never led to the result screen")
    places = check_on_road(rows, 3, down, cleared)
    balloon = steamvault.act3_records()[-1]
    check(abs(places[-1][1][2] - balloon[3]) < 200.0, "he was last seen at %s, not by the balloon" % (places[-1][1],))
    check_spawned(rows, 3, start, cleared, placed_kinds(3, steamvault.act3_records(), -10000.0))
    check_land_shown(run, 3, part.shots[0])
    check_result_screen(run, part.shots[1], RESULT_PACK)


def test(args):
    program, work, name = Path(args[0]), Path(args[1]), args[2]
    part = PARTS[name]
    run, rows = play(program, work, part)
    {"act0": act0, "act2": act2, "act3": act3}[name](run, rows, part)
    print("PASS: the storage plant's %s is played down its road" % name)


if __name__ == "__main__":
    main(test)
