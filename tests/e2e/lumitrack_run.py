#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the cart race (entry 71: Left to the third column, Down
fifteen times, X) and drives Zibex's cart three laps round the kit's loop to
the finish and the result screen.

The input script steers: a model of the cart's handling (below) drives the
loop the kit's zones lie on, deciding every frame from where the model says
the cart is, and the script replays its choices (the accelerator X, the pad's
stick for steering). The run is deterministic on the fixed clock, so the
real cart keeps to the modelled line within a few units.

Passes when the trace shows the race starting with its packs, the countdown
beeps a second apart and the start signal, a frame after the start the kit's
ground under the cart and the race's HUD (its labels, the running time and
the first lap's row) over the sky, which shows the shared sky pack's
pictures, then one finish signal at the third time the modelled cart crosses
the line after the start (a lap counts only when the zones are met in
driving order: the finish cannot come a lap early or late), the
driver's finish voice, and after it the cart result screen's packs.

Usage: lumitrack_run.py PROGRAM WORK_FOLDER
"""
import math
from pathlib import Path

from e2e_support import STAGE_SELECT_READY, check, fresh_kit_run, main, modes, press, read_png, read_trace, \
    run_program, stage_select_road

MOVE = STAGE_SELECT_READY
CONFIRM = 880
THROTTLE_FROM = 1000
SHOT = 1150
ENGINE, BEEP, GO, FINISH = 704, 701, 702, 703
FINISH_VOICE = 1838  # Zibex's
PACKS = ["OBJ_MINI_CART", "OBJ_SHAREOBJ", "E_SARU", "LUMITRACK01"]
RESULT_PACK = "SCORE_CART"
# Where the race's HUD draws (x0, x1, y0, y1 on the 640 x 480 frame).
HUD_PLACES = {"time label": (16, 64, 33, 49), "running time": (64, 192, 33, 49),
              "lap label": (528, 592, 16, 32), "lap row": (496, 624, 37, 53)}
LAPS = 3

# ---- the cart's handling (Zibex's cart on flat ground) ----
ACCELERATION, ROLL_FRICTION, SIDE_FRICTION = 0.02, 0.006, 0.2
# Full stick turns by this many angle units a step with the accelerator
# down, twice as many with both pedals up.
FULL_TURN = int(int(127 * 256 * 2.0 * 3.125e-5 * 65536.0 / 360.0) * 0.5)
# The first frame the cart drives (the frame after the start signal), where
# it stands and its heading (west).
FIRST_FRAME, START, HEADING = 1030, (1513.0, 74.0), -0x4000


def steps_in(frame):
    """The game's logic passes in a presented frame on the fixed clock."""
    return 3 if frame % 60 == 30 else 2


def shrink(v, by):
    return v - by if v > by else v + by if v < -by else 0.0


class Cart:
    def __init__(self):
        self.x, self.z = START
        self.vx = self.vz = 0.0
        self.heading = HEADING

    def step(self, accelerate, stick):
        # The stick's right side turns the heading down.
        turn = FULL_TURN * stick
        self.heading -= turn if accelerate else 2 * turn
        force = ACCELERATION if accelerate else 0.0
        a = self.heading * math.pi / 32768.0
        s, c = math.sin(a), math.cos(a)
        vx, vz = shrink(self.vx + force * s, ROLL_FRICTION), shrink(self.vz + force * c, ROLL_FRICTION)
        forward, side = vx * s + vz * c, shrink(vx * c - vz * s, SIDE_FRICTION)
        self.vx, self.vz = forward * s + side * c, forward * c - side * s
        self.x += self.vx
        self.z += self.vz

    def speed(self):
        return math.hypot(self.vx, self.vz)


# ---- the loop (tools/datakit/lumitrack.py lays its zones on it) ----
SOUTH, NORTH, WEST, EAST, RADIUS = 74.0, 674.0, 500.0, 1700.0, 200.0
GOAL_X = 1450.0


def loop_points(step=5.0):
    """Points 5 apart along the loop in driving order from the start."""
    points = []

    def line(a, b):
        n = int(math.hypot(b[0] - a[0], b[1] - a[1]) / step)
        points.extend((a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n))

    def arc(centre, a0, a1):
        n = int(abs(a1 - a0) * RADIUS / step)
        points.extend((centre[0] + RADIUS * math.cos(a0 + (a1 - a0) * i / n),
                       centre[1] + RADIUS * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n))

    w, e = WEST + RADIUS, EAST - RADIUS
    line((e, SOUTH), (w, SOUTH))
    arc((w, SOUTH + RADIUS), -math.pi / 2, -math.pi)
    line((WEST, SOUTH + RADIUS), (WEST, NORTH - RADIUS))
    arc((w, NORTH - RADIUS), math.pi, math.pi / 2)
    line((w, NORTH), (e, NORTH))
    arc((e, NORTH - RADIUS), math.pi / 2, 0.0)
    line((EAST, NORTH - RADIUS), (EAST, SOUTH + RADIUS))
    arc((e, SOUTH + RADIUS), 0.0, -math.pi / 2)
    return points


def on_straight(p):
    return any(abs(v - edge) < 1e-6 for v, edge in ((p[1], SOUTH), (p[1], NORTH), (p[0], WEST), (p[0], EAST)))


def drive(last_frame, straight_speed=8.0, corner_speed=3.5, look=12):
    """The model's race: per frame from FIRST_FRAME the pedal and stick it
    holds, the frames at which the cart crosses the goal line westward, and
    the largest distance from the loop."""
    points = loop_points()
    cart, near, worst = Cart(), 0, 0.0
    choices, crossings = {}, []
    for frame in range(FIRST_FRAME, last_frame):
        near, off = min(((k % len(points), math.dist(points[k % len(points)], (cart.x, cart.z)))
                         for k in range(near - 20, near + 60)), key=lambda t: t[1])
        worst = max(worst, off)
        speed = cart.speed()
        target = points[(near + max(look, int(speed * look / 2))) % len(points)]
        want = math.atan2(target[0] - cart.x, target[1] - cart.z) * 32768.0 / math.pi
        error = (want - cart.heading + 32768) % 65536 - 32768
        ahead = [points[(near + k) % len(points)] for k in range(0, int(speed * 8) + 2, 4)]
        limit = straight_speed if all(on_straight(p) for p in ahead) else corner_speed
        accelerate = speed < limit
        # A positive error is a turn to the left (the stick's negative side).
        stick = -1 if error > 90 else 1 if error < -90 else 0
        choices[frame] = (accelerate, stick)
        before = cart.x
        for _ in range(steps_in(frame)):
            cart.step(accelerate, stick)
        if before > GOAL_X >= cart.x and cart.z < SOUTH + 100.0:
            crossings.append(frame)
    return choices, crossings, worst


def script_text(choices, release):
    lines = []
    stage_select_road(lines)
    press(lines, MOVE, "Left")
    for i in range(15):
        press(lines, MOVE + 4 + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    lines.append("%d key X down" % THROTTLE_FROM)
    # A key line acts in its own frame, a pad line in the next.
    held, stick = True, 0
    for frame in sorted(choices):
        accelerate, s = choices[frame]
        if accelerate != held:
            lines.append("%d key X %s" % (frame, "down" if accelerate else "up"))
            held = accelerate
        if s != stick:
            lines.append("%d pad 0 axis x %d" % (frame - 1, {-1: 0, 0: 32767, 1: 65535}[s]))
            stick = s
    if held:
        lines.append("%d key X up" % release)
    lines.append("%d pad 0 axis x 32767" % release)
    return "\n".join(lines) + "\n"


def sound_frames(rows, sound):
    return [frame for frame, topic, text in rows if topic == "sound" and text.startswith("start %d " % sound)]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    # The model's first crossing of the line begins lap one; the race ends at
    # the third after it.
    choices, crossings, worst = drive(2300)
    check(len(crossings) > LAPS and worst < 60.0, "the model does not go round: %s, %.0f off" % (crossings, worst))
    finish = crossings[LAPS]
    release = finish + 10
    frames = finish + 120
    choices = {f: c for f, c in choices.items() if f < release}

    kit, run = fresh_kit_run(work)
    script = work / "input.txt"
    script.write_text(script_text(choices, release))
    run_program(program, run, frames, [SHOT], script, timeout=600)
    rows = read_trace(run)

    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM, "the race did not start: %s" % modes(rows))
    loads = [(frame, text) for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]]
    for pack in PACKS:
        check(pack in {text for _, text in loads}, "the race's start did not load %s" % pack)

    engine, beeps, go = sound_frames(rows, ENGINE), sound_frames(rows, BEEP), sound_frames(rows, GO)
    check(engine, "no cart engine: the cart was not placed or nobody drives it")
    check(len(beeps) == 3, "countdown beeps at %s" % beeps)
    check(len(go) == 1 and go[0] > beeps[-1], "no start signal after the beeps: %s" % go)
    check(go[0] + 1 == FIRST_FRAME, "the start signal at %d, the script drives from %d" % (go[0], FIRST_FRAME))
    gaps = [b - a for a, b in zip(beeps + go, (beeps + go)[1:])]
    check(max(gaps) - min(gaps) <= 2, "the countdown's steps are uneven: %s" % gaps)

    width, height, picture = read_png(run / ("frame-%06d.png" % SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
    # The ground's lit grid lines (the land pack's frames) below the horizon.
    ground = [picture[y][x] for y in range(300, 480, 4) for x in range(0, 640, 4)]
    lit = sum(1 for r, g, b in ground if g > 0xC0 and r > 0x80 and b < 0xA0)
    check(lit > len(ground) // 20, "no kit ground under the cart (%d of %d lit)" % (lit, len(ground)))
    # Above the horizon the sky: its walls in the shared sky pack's labelled
    # pictures (their ground and the white of a label), where the clear
    # colour would leave black.
    sky = [picture[y][x] for y in range(60, 140, 4) for x in range(0, 640, 4)]
    coloured = sum(1 for pixel in sky if max(pixel) > 0x20)
    label = sum(1 for pixel in sky if min(pixel) > 0xE0)
    check(coloured > len(sky) * 9 // 10 and label > 0,
          "no sky above the track (%d of %d coloured, %d of a label)" % (coloured, len(sky), label))
    # The race's HUD over the sky: the time label and the running time
    # at the top left, the lap label at the top right and the first lap's row
    # (slid in by then) below it.
    for name, (x0, x1, y0, y1) in HUD_PLACES.items():
        place = [picture[y][x] for y in range(y0, y1) for x in range(x0, x1)]
        shown = sum(1 for pixel in place if max(pixel) > 0x60)
        check(shown > len(place) // 8, "no %s on the HUD (%d of %d lit)" % (name, shown, len(place)))

    finished = sound_frames(rows, FINISH)
    check(len(finished) == 1, "finish signals at %s (the model crosses the line at %s)" % (finished, crossings))
    check(abs(finished[0] - finish) <= 4,
          "the race finished at %d, the third lap ends at %d (line crossings %s)" % (finished[0], finish, crossings))
    voices = [frame for frame, topic, text in rows if topic == "voice" and text.startswith("%d " % FINISH_VOICE)]
    check(voices and abs(voices[0] - finished[0]) <= 4, "no finish voice by the finish: %s" % voices)
    result = [frame for frame, text in loads if text == RESULT_PACK]
    check(result and result[0] > finished[0], "no result screen after the finish (%s at %s)" % (RESULT_PACK, result))
    print("PASS: the cart race on the kit's loop: start at %d, laps from %s, finish at %d, result screen at %d"
          % (go[0], crossings[:LAPS + 1], finished[0], result[0]))


if __name__ == "__main__":
    main(test)
