#!/usr/bin/env python3
"""Builds the data kit and fishes its test stage with Gub (kit_stage_run
--gub): his own set file of the stage puts two fish generators, a frog and
a bubble source in the pond beside the course, and the set manager spawns
them. He stands at the pond's edge, readies his rod, aims out over the
water and casts; tapping the reel draws a fish of a generator to the lure,
a flick of the stick strikes it and he reels it in. Then he casts long, to
the frog near the far edge, and lands it the same way, which ends the stage
and writes the catch records into the save record; the run writes the save
file. This script reads that file: the record's CRC holds, level 1's first
catch score is the stage's total weight in tens, and its best weight and
kind are the fish's, as the run reported them. A frame saved during the
first fight shows the fishing display: the tension bar at the right, the
stage counters (weight, rings, lives) at their corners, and the pictures
of the kit's fishing pack (one colour each, tools/datakit/gub.py) at the
display's places: the run saves that frame 40 passes into the fight.

Usage: kit_gub.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import struct
import subprocess
import sys
from pathlib import Path

from e2e_support import build_kit, check, main, prepare_run_folder, project, read_png

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "datakit"))
from gamefiles import crc16_x25  # noqa: E402  (the save record's CRC, as the kit writes it)
from gub import FISHING_COLOURS, GAUGE_PICTURES  # noqa: E402  (the fishing pack's pictures)

# The save record: its CRC (u16 of bytes 4 to the end, kept in a u32) and
# level 1's catch records (group 0): three i16 scores from 220, its best
# weight and kind (two i16) from 244.
RECORD_SIZE = 1392
SCORES, BEST = 220, 244
FROG_WEIGHT = 500

# Where the fight's display stands on a 640 x 480 frame: the tension bar's
# column, the weight counter at (96, 32), the ring counter at (46, 52) and
# the lives counter at (49, 424); digits are drawn right of their point.
BAR = (580, 604, 260, 372)
WEIGHT, RINGS, LIVES = (90, 150, 16, 48), (40, 90, 36, 68), (40, 90, 404, 444)


def pixels(rows, box, wanted):
    x0, x1, y0, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if wanted(rows[y][x]))


def check_fight_display(run, frame):
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    warm = pixels(rows, BAR, lambda p: p[0] > 200 and p[2] < 80)
    check(warm >= 200, "frame %d shows %d pixels of the tension bar" % (frame, warm))
    for name, box in (("weight", WEIGHT), ("rings", RINGS), ("lives", LIVES)):
        glyph = pixels(rows, box, lambda p: max(p[:3]) > 80 and abs(p[0] - p[2]) > 50)
        check(glyph >= 20, "frame %d shows no %s counter (%d pixels)" % (frame, name, glyph))


# Where the fishing display puts its pictures on a 640 x 480 frame, and a
# box inside each picture to look at (x0, x1, y0, y1), clear of the
# counters' digits beside them. The stage counters: the lives icon
# (picture 0) from (16, 416), the two labels (4, 64 wide, from (48, 64); 5
# from (184, 47)). The reel (14) turns about (592, 394). The banner, met in
# the middle: its left half (6) ends at (320, 200), its right half (7)
# starts at (328, 208), each 256 x 64. The gauge (one of 9 to 13, by the
# tension) from (576, 328), its frame's right side 8 wide, 160 high.
PICTURES = [
    ("lives icon", [0], (20, 44, 420, 444)),
    ("weight label", [4], (76, 108, 82, 92)),
    ("label", [5], (188, 212, 51, 75)),
    ("reel", [14], (588, 597, 390, 399)),
    ("banner's left half", [6], (80, 300, 212, 256)),
    ("banner's right half", [7], (348, 568, 222, 266)),
    ("gauge", list(GAUGE_PICTURES), (602, 606, 440, 476)),
]


def near(p, colour):
    return all(abs(p[i] - colour[i]) <= 12 for i in range(3))


def check_pictures(run, frame):
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    for name, pictures, box in PICTURES:
        x0, x1, y0, y1 = box
        total = (x1 - x0) * (y1 - y0)
        best = max(pixels(rows, box, lambda p, c=FISHING_COLOURS[k]: near(p, c)) for k in pictures)
        print("frame %d: %s: %d of %d pixels in its colour" % (frame, name, best, total))
        check(best >= total * 9 // 10, "frame %d shows the %s in %d of %d pixels only" % (frame, name, best, total))


# The fish's stand-in colour (characters/gub/fishing/fishing_models.cpp),
# drawn unlit and untextured, and half the side of the box looked at around
# the hooked fish's point on the picture.
FISH = (0xE0, 0x60, 0x90)
FISH_REACH = 40


def check_fish(stdout, run, frame):
    """The hooked fish shows in its own colour where it stands on the fight's
    frame, and that colour shows nowhere else on it."""
    line = next((l for l in stdout.splitlines() if l.startswith("gub: fight frame %d hooked " % frame)), None)
    check(line is not None, "the run printed no hooked creature for frame %d" % frame)
    check(" a fish at " in line, "the first creature hooked is not a fish: %s" % line)
    at = tuple(float(w) for w in line.split()[-3:])
    x, y = project(stdout, frame, at)
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    box = (max(0, int(x) - FISH_REACH), min(len(rows[0]), int(x) + FISH_REACH), max(0, int(y) - FISH_REACH),
           min(len(rows), int(y) + FISH_REACH))
    inside = pixels(rows, box, lambda p: near(p, FISH))
    everywhere = pixels(rows, (0, len(rows[0]), 0, len(rows)), lambda p: near(p, FISH))
    print("frame %d: the fish at %s shows at %.0f, %.0f in %d pixels of its colour (%d elsewhere)"
          % (frame, at, x, y, inside, everywhere - inside))
    check(inside >= 40, "frame %d shows %d pixels of the hooked fish near %.0f, %.0f" % (frame, inside, x, y))
    check(everywhere - inside <= inside // 10, "frame %d shows the fish's colour away from it in %d pixels"
          % (frame, everywhere - inside))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "XDG_RUNTIME_DIR": str(run.resolve()),
                "ZX_SHOT_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--draw", "--gub"], env=env, capture_output=True, text=True,
                            timeout=560)
    print("\n".join(l for l in result.stdout.splitlines()
                    if "hooked" in l or "landed" in l or "spawned" in l or l.startswith("gub:")))
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    line = next((l for l in result.stdout.splitlines() if l.startswith("gub: ") and "passes" in l), None)
    check(line is not None, "the run printed no summary:\n" + result.stdout[-4000:])
    words = line.replace(",", "").replace("(", "").replace(")", "").split()
    hooks = int(words[words.index("hooks") + 1])
    total = int(words[words.index("weight") + 1])
    best = int(words[words.index("best") + 1])
    kind = int(words[words.index("kind") + 1])
    check(hooks >= 2, "only %d creatures were hooked" % hooks)
    # The fish's weight is a whole number of tens; the frog adds its own.
    check(best > 0 and best % 10 == 0 and kind > 0, "the fish landed weighs %d (kind %d)" % (best, kind))
    check(total == best + FROG_WEIGHT, "the stage's total %d is not the fish's %d and the frog's %d"
          % (total, best, FROG_WEIGHT))
    shot = next((l for l in result.stdout.splitlines() if l.startswith("gub: fight frame ")), None)
    check(shot is not None, "the run saved no frame of the fight")
    check_fight_display(run, int(shot.split()[3]))
    check_pictures(run, int(shot.split()[3]))
    check_fish(result.stdout, run, int(shot.split()[3]))
    saves = sorted((run / "SAVEDATA").glob("ZibexDX*.zbx"))
    check(len(saves) == 1, "the run left %d save files" % len(saves))
    record = saves[0].read_bytes()
    check(len(record) == RECORD_SIZE, "the save file holds %d bytes" % len(record))
    stored = struct.unpack_from("<I", record, 0)[0]
    check(stored == crc16_x25(record[4:]), "the save file's CRC does not hold")
    scores = struct.unpack_from("<3h", record, SCORES)
    best_weight, best_kind = struct.unpack_from("<2h", record, BEST)
    print("save %s: level 1 scores %s, best %d (kind %d)" % (saves[0].name, scores, best_weight, best_kind))
    check(scores == (total // 10, 0, 0), "level 1's scores are %s, not (%d, 0, 0)" % (scores, total // 10))
    check((best_weight, best_kind) == (best, kind), "level 1's best is %d (kind %d), not %d (kind %d)"
          % (best_weight, best_kind, best, kind))
    print("PASS: Gub cast, hooked and landed a fish of %d (kind %d) and the frog; the save holds score %d"
          % (best, kind, scores[0]))


if __name__ == "__main__":
    main(test)
