#!/usr/bin/env python3
"""A creature set free on the beach, caught on the road in with a player's
files (the kit's save resumes Zibex on the hotel cabin's spot, as
garden_life_run takes it):

1. The hotel cabin takes him up to the first garden, which makes the file's
   animals as it is built; down walks him out of it, back to the field by
   the garden's return point and on into the scene change to the beach.
2. On the beach down runs him from the start toward the kit's monkey on
   the open beach behind it (it spawns as he comes near); a jump and the
   homing attack break it, and the creature it sets free drifts toward him
   in its bubble and lands; down and right walk him into it and it is
   caught ("creature caught KIND", its sound 28), one of the beach's kinds.
3. The pause menu's quit takes him back to the field by the beach's return
   point, north of the hotel cabin behind the row of still props.
4. He walks back into the hotel cabin: east along the field's floor past
   the column of chairs, then, the camera turned (Q) so that up leads
   south, down the gap in the prop row where only drawn props stand; he
   stops short of the cabin, steps east before its doorway and, the camera
   turned again, walks in onto its inner spot. It takes him up to the first
   garden, which makes none of the file's animals while a creature's catch
   is queued: the pickup receiver pops the caught creature's animal out of
   him ("garden animal KIND", the caught kind), and the frame after shows
   the animal's own pack, which the frame before it does not.

Usage: garden_animal_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, pack_share, read_png, read_trace, run_program
import fields_run
import playthrough

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

# The first garden is built at GARDEN; down held from OUT_FROM walks him out
# of it, through the field into the beach, started at BEACH, and on toward
# the monkey, which spawns at MONKEY.
GARDEN, BEACH, MONKEY = 1598, 1833, 1941
OUT_FROM = 1700
# The jump as the monkey is some 60 ahead, the homing attack at the top of
# it; down let go as it strikes.
JUMP, HOMING, OUT_TO = 2004, 2010, 2012
# The creature has landed some 25 to his side: down and right walk him into it.
WALK_TO_IT, TURN = (2120, 2145), (2122, 2140)
# The pause menu's quit once it is caught; the field again at FIELD.
PAUSE = 2170
FIELD = 2303
# The walk back to the hotel cabin, (keys, from, to): up a little, right
# to stand east of the chairs' column, Q to turn the camera, up down the
# gap in the props (let go to stop short of the cabin), right to stand
# before its doorway, Q again, up onto the inner spot.
CABIN_WALK = [(("Up",), 2330, 2352), (("Right",), 2352, 2380), (("Q",), 2405, 2415), (("Up",), 2420, 2466),
              (("Right",), 2490, 2507), (("Q",), 2516, 2524), (("Up",), 2530, 2556)]
# The cabin takes him up: the first garden is built again at GARDEN_AGAIN,
# and the receiver pops the animal out within its 17 passes.
GARDEN_AGAIN = 2640
POP_WITHIN = 10
# The saved frames just before the animal shows and as it flies off him.
BEFORE_POP, POPPED = 2641, 2644
FRAMES = 2650
# The creatures the beach sets free (its row of the creature table): one of
# its three common kinds or its rarer one.
BEACH_KINDS = {0, 1, 2, 7, 13}


def hold(lines, keys, start, end):
    lines += ["%d key %s down" % (start, k) for k in keys] + ["%d key %s up" % (end, k) for k in keys]


def script_text():
    lines = fields_run.saved_story_lines()
    lines.append("# out of the garden, through the field into the beach and toward the monkey")
    hold(lines, ["Down"], OUT_FROM, OUT_TO)
    lines.append("# a jump and the homing attack")
    hold(lines, ["X"], JUMP, JUMP + 2)
    hold(lines, ["X"], HOMING, HOMING + 2)
    lines.append("# into the creature where it landed")
    hold(lines, ["Down"], *WALK_TO_IT)
    hold(lines, ["Right"], *TURN)
    lines.append("# the pause menu's quit")
    playthrough.quit_fight(lines, PAUSE - playthrough.FIGHT_PAUSE_AFTER)
    lines.append("# back into the hotel cabin")
    for keys, start, end in CABIN_WALK:
        hold(lines, keys, start, end)
    return "\n".join(lines) + "\n"


def check_popped_out(run, rows, kind):
    """The garden built again after the field, the caught kind's animal made
    just after it, and the frames before and after."""
    events = [(frame, text) for frame, topic, text in rows if topic == "garden"]
    built = [f for f, t in events if t == "stage built 4" and f > FIELD]
    check(built == [GARDEN_AGAIN], "the cabin did not take him back to the first garden at %d: %s"
          % (GARDEN_AGAIN, built))
    animals = [(f, int(t.split()[1])) for f, t in events if t.startswith("animal ") and f >= GARDEN_AGAIN]
    check(len(animals) == 1 and animals[0][1] == kind and animals[0][0] - GARDEN_AGAIN <= POP_WITHIN,
          "the garden made the animals %s, not the caught kind %d within %d frames of its build"
          % (animals, kind, POP_WITHIN))
    pack = garden_animal_pack(kind)
    shares = []
    for frame in (BEFORE_POP, POPPED):
        _, height, picture = read_png(run / ("frame-%06d.png" % frame))
        shares.append(pack_share(picture, range(height), pack))
    check(shares[0] == 0 and shares[1] > 0, "the animal's pack %s covers %s of the frames %d and %d"
          % (pack, shares, BEFORE_POP, POPPED))
    return animals[0][0], shares[1]


def garden_animal_pack(kind):
    """The texture pack of an animal kind, by the game's table of names."""
    import cpp_tables
    return cpp_tables.table(cpp_tables.source("garden/items/animals.cpp"), "kPackNames")[kind]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    hotel = kit.resolve().parent / garden.HOTEL_SAVE_FOLDER
    for f in hotel.iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [BEFORE_POP, POPPED], run / "input.txt", timeout=1200)
    rows = read_trace(run)
    events = [(frame, text) for frame, topic, text in rows if topic == "garden"]
    built = [f for f, t in events if t == "stage built 4" and f < FIELD]
    check(built == [GARDEN], "the first garden was built at %s, not at %d" % (built, GARDEN))
    left = [f for f, t in events if t == "leave for level 26 act 4"]
    check(left and GARDEN < left[0] < BEACH, "he did not walk out of the garden before the beach: %s" % left)
    beach = [f for f, topic, t in rows if topic == "stage" and t == "1-0 entrance 0"]
    check(beach == [BEACH], "the beach did not start at %d: %s" % (BEACH, beach))
    monkeys = [f for f, topic, t in rows if topic == "spawn" and t == "E SARU"]
    check(monkeys and monkeys[0] == MONKEY, "the monkey behind the start did not spawn at %d: %s" % (MONKEY, monkeys))
    caught = [(f, int(t.split()[1])) for f, topic, t in rows if topic == "creature" and t.startswith("caught ")]
    check(len(caught) == 1 and HOMING < caught[0][0] < PAUSE and caught[0][1] in BEACH_KINDS,
          "he caught %s, not one of the beach's creatures between the homing attack and the pause" % caught)
    sound = [f for f, topic, t in rows if topic == "sound" and t.split()[:2] == ["start", "28"]]
    check(sound == [caught[0][0]], "the catch's sound 28 played at %s, not as it was caught" % sound)
    back = [f for f, topic, t in rows if topic == "stage" and t.startswith("26-4 ") and f > BEACH]
    check(back == [FIELD], "the beach's quit did not lead back to the field at %d: %s" % (FIELD, back))
    print("the monkey spawned at %d, its creature of kind %d was caught at %d; back in the field at %d"
          % (monkeys[0], caught[0][1], caught[0][0], back[0]))
    popped, share = check_popped_out(run, rows, caught[0][1])
    print("back in the first garden at %d, the animal of kind %d popped out at %d (its pack %.4f of frame %d)"
          % (GARDEN_AGAIN, caught[0][1], popped, share, POPPED))
    print("PASS: the kit's monkey behind the beach's start breaks, its creature is caught and pops out in the garden")


if __name__ == "__main__":
    main(test)
