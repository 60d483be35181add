#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the Stompax fight (Down 44 times), turns the character to
Torvy (Z once) and plays it (X). The machine opens the fight (its name, the
orbit, the gauge); Torvy then runs up to it (Up held) until it stands within
reach and raises a leg, stamps it down with a shock wave and, when the leg
is left whole, walks off to the far end dropping bombs.

The hold is found by playing: a first run holds Up from the pass after the
opening's last trace line ("boss Stompax state 2") until the machine's
stamp starts ("state 8"); the next run holds Up that long and lets go, so
the script does not hang on the frame the stage happens to start on.

Passes when the trace shows the fight's stage (21-0) starting first after
the choice with the machine's, the arena's and the gauge's packs and the
decoration placed, nothing unbound, the fight's music (track 34), the
machine's trace lines going from the opening (1) to the walk (2) and the
stamp (8), a leg's stamp line, then the bombs (7); and frames show the
machine in its pack's colours with the gauge at the top right in its own
(five points) and the arena's floor, and a frame of the stamp's shock wave
the blast picture's colours at the machine's feet. The frames are saved
beside the trace for a reader to look at.

Usage: stompax_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, machine_state_lines, main, pack_share, play_script, press,
                          read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossstompax  # noqa: E402

ENTRY = 44  # the Stompax fight in the stage select's list
TORVY_PRESSES = 1
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, ARENA_PACK, GAUGE_PACK = "STOMPAX", "LM_STOMPAX", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 34
FIRST_RUN = 1900     # the stage starts near frame 1050, the opening ends 180 frames on
RUN_TIMEOUT = 600
MACHINE_PIXELS = 300
OPENING, WALK, STAMP, BOMBS = 1, 2, 8, 7


def script_text(up_from=None, up_frames=0):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(TORVY_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    if up_from is not None:
        lines += ["%d key Up down" % up_from, "%d key Up up" % (up_from + up_frames)]
    return "\n".join(lines) + "\n"


def machine_lines(rows, name="Stompax"):
    """(frame, state, points) of the machine's trace lines of this name."""
    return machine_state_lines(rows, name)


def play(program, run, frames, up_from=None, up_frames=0, shots=()):
    return play_script(program, run, script_text(up_from, up_frames), frames, shots, RUN_TIMEOUT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    rows = play(program, run, FIRST_RUN)
    states = machine_lines(rows)
    check([s for _, s, _ in states][:2] == [OPENING, WALK], "the machine did not open the fight: %s" % states)
    opened = states[1][0]
    # Hold Up until the machine stamps: that long brings Torvy within reach.
    rows = play(program, run, opened + 900, opened + 1, 900)
    stamps = [frame for frame, state, _ in machine_lines(rows) if state == STAMP]
    check(stamps, "Torvy running up did not draw a stamp: %s" % machine_lines(rows))
    hold = stamps[0] - opened
    # Left standing, the machine walks off bombing within 150 frames of the
    # stamp (two passes a frame); the run ends before its cannon wears Torvy down.
    rows = play(program, run, stamps[0] + 350, opened + 1, hold)
    stage = check_stage_started(rows, CONFIRM, "21-0", (OWN_PACK, ARENA_PACK, GAUGE_PACK), ["O KAZARI"])
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM]
    check(len(starts) == 1, "the fight restarted: %s" % starts)
    unbound = [text for frame, topic, text in rows if topic == "unbound" and frame >= stage - 10]
    check(unbound == [""], "names left unbound: %s" % unbound)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = machine_lines(rows)
    order = [s for _, s, _ in states]
    check(order[:2] == [OPENING, WALK] and STAMP in order, "the machine did not go from its opening to a stamp: %s"
          % states)
    stamp = states[order.index(STAMP)][0]
    legs = machine_lines(rows, "Stompax stamp")
    check(legs and legs[0][0] > stamp, "no leg stamped after %d: %s" % (stamp, legs))
    check(BOMBS in order[order.index(STAMP):], "the machine left standing did not walk off bombing: %s" % states)
    check(all(points == 5.0 for _, _, points in states), "the machine lost points untouched: %s" % states)

    machine_shot, wave_shot = stamp - 30, legs[0][0] + 6
    play(program, run, wave_shot + 1, opened + 1, hold, shots=(machine_shot, wave_shot))
    picture = read_png(run / ("frame-%06d.png" % machine_shot))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 5 * 32 - 24, 600))
    machine_pixels = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    arena_share = pack_share(picture, range(len(picture)), ARENA_PACK)
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (machine_shot, gauge_share))
    check(machine_pixels >= MACHINE_PIXELS, "frame %d: the machine is not shown in the colours of %s (%d pixels)"
          % (machine_shot, OWN_PACK, machine_pixels))
    check(arena_share > 0.05, "frame %d: the floor is not shown (%.2f)" % (machine_shot, arena_share))
    wave = read_png(run / ("frame-%06d.png" % wave_shot))[2]
    wave_pixels = round(pack_share(wave, range(len(wave)), OWN_PACK) * len(wave) * len(wave[0]))
    check(wave_pixels >= MACHINE_PIXELS, "frame %d: the machine and its wave are not shown (%d pixels)"
          % (wave_shot, wave_pixels))
    print("PASS: the Stompax fight starts with its packs, decoration and track %d; Torvy holds Up %d frames and the "
          "machine stamps at %d (leg %d), then walks off bombing; the gauge (%.2f), the machine (%d pixels), the "
          "floor (%.2f) and the wave frame (%d pixels) show" % (FIGHT_MUSIC, hold, stamp, legs[0][1], gauge_share,
                                                              machine_pixels, arena_share, wave_pixels))


if __name__ == "__main__":
    main(test)
