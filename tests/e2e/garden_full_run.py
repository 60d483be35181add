#!/usr/bin/env python3
"""The garden's places on the data kit, on the road in with a player's files
(the hotel cabin takes Zibex up to the first garden; the road in's save lets
him use the gardens and says he has seen all three).

1. The first garden is built with its pads open: "transporter to 6 open",
   "transporter to 5 open" in the trace.
2. The camera swings round behind him (Q) and he walks east along the
   garden's south side a short pace at a time, resting after each, until he
   stands on the pad to the second garden: the pad reports him
   ("transporter to 5 stood on") and, standing there, five rings rise and it asks for the second garden ("transporter to 5", then
   "stage change 4 -> 5" and "stage built 5").
3. The second garden's own pads open as it is built, and its arrival frame
   shows them in their colour.

Two runs alike: the second replays the first's keys and the trace's garden
lines are the same.

The child carried, on the same road in:
3a. He walks north into the garden, calls the kit's child after its meal
   (S), turns to it and lifts it (Z, "held SLOT"), as in the garden's day;
   carrying it he runs back south, the camera swings round (Q) and he walks
   east a pace at a time onto the pad to the second garden, which carries
   him there. The second garden makes the child ("creature SLOT 2", the
   only creature made) in his hands ("held SLOT"), and a frame soon after
   the build shows it before him in its colour, over the second garden's
   floor about him.
3b. Still carrying it he runs onto the second garden's pad to the third,
   which carries him there with the child in his hands ("stage built 6",
   "held SLOT"); he runs north-west off the terrace, swings west into the
   pool and, standing in it, lets the child go in the water: it swims
   ("swim SLOT"), and a frame after shows it in the pool to his right, away
   from his hands.

The black market, on the same road in:
4. The camera swings to his east (W) and he walks west a pace at a time,
   then it swings again and he walks south past the market's door out of
   the garden's south-west corner: the market is built ("stage change
   4 -> 7", "stage built 7") and greets him (messages 3, 4 and 5). A first
   run finds the frame it is built on; the others press from there.
5. The stock is drawn for the first visit ("shop stock new", fruit 5
   among what he may buy, after the eggs that ten emblems bring). He takes
   the buy list, goes down to fruit 5 and asks for it: its name, its price
   120 and its turning model show; the save banks 5000 rings, so the shop
   asks (messages 17 and 18) and he answers yes: the first garden's 16
   fruit and 15 ripe on its trees are under the 40 a garden keeps, so the
   bank falls by 120, the counter rolls down to it (message 19) and the
   fruit is his. Fruit 5 stays in the stock: the cursor is still on it and
   asking again asks again, but now his hands are full (messages 21, 22)
   and nothing more is sold.
6. He backs out of the list and out of the menu: the farewell (8 and 9 for
   a stock drawn anew on this visit, then 15), "shop done", and the first
   garden is built again with the fruit in his hands. He walks east and
   out of the garden's south side: the garden writes its file on leaving,
   its fruit list holding the bought fruit 5. The game started again on
   that file places one fruit 5 more than the kit's file did. Two runs of
   the market alike.

The transfer machine, on the same road in:
7. The kit's hungry child eats, comes when he calls and is lifted (as in
   the garden's day); he carries it north, swings the camera east, runs
   east, jumps the low block and turns north under the machine, then
   jumps onto its plate: the machine lends the child ("machine state 5")
   and the going-out room is built ("stage change 4 -> 3").
8. The room's main screen offers the name: X takes it ("going-out screen
   3"); on the name screen Z takes the name's last letter away, Right
   twice and X write "A" in its place, Left twice and Up reach "end" and X
   takes the new name ("name result 1", back on screen 0); Z twice leaves.
9. The first garden is built again and the machine opens and lets the
   child out with its jump ("machine returned a creature"). A frame of the
   name screen shows its panel and grid; two runs alike.
10. He walks off the machine's pad (Down) and out of the garden's south
   side: the garden writes its file on leaving. The game started again on
   that file reads the new name back: he walks north into the entrance,
   takes the race-group list and the first creature, whose card names it
   as the name screen wrote it.

The hint box, on the same road in:
11. He walks north and then west up to the first garden's own hint box
   from its front: it wakes (sound 14); the action button (S) opens the
   hint reader, whose list of topics draws in play, each title white over
   its black shadow.

Usage: garden_full_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from collections import Counter
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, pack_share, read_png, read_trace, run_program
import fields_run
from garden_race_run import BACK_AFTER, CHOICE, COURSE, GATE, GROUP, check_race_frames, time_text

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

START = 1640          # the first garden is in by then (as the garden's other runs)
PACE, REST = 8, 60    # frames of a key held, then still: a pace of about 3.5
LEAVE_FRAMES = 600   # from a walk out of the first garden: the file written
NORTH = 5             # paces north first: he walks east along the pad's north half
TURN = START + NORTH * (PACE + REST)
TURN_FRAMES = 16      # of Q: the camera swings round to his west, so Up walks east
PACES = 52            # over the low square west of the pad and up onto the pad's own
FIRST_PACE = TURN + TURN_FRAMES + 64
FRAMES = FIRST_PACE + PACES * (PACE + REST) + 300
PAD_COLOUR = (0x30, 0xC0, 0xC0)


def inputs():
    lines = fields_run.saved_story_lines()
    paces = [START + n * (PACE + REST) for n in range(NORTH)]
    paces += [FIRST_PACE + n * (PACE + REST) for n in range(PACES)]
    for down in paces:
        lines += ["%d key Up down" % down, "%d key Up up" % (down + PACE)]
    lines += ["%d key Q down" % TURN, "%d key Q up" % (TURN + TURN_FRAMES)]
    return "\n".join(lines) + "\n"


def copy_hotel(kit, run):
    saves = run / "SAVEDATA"
    for f in (kit.resolve().parent / garden.HOTEL_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, saves / f.name)


def garden_texts(rows):
    return [(f, text) for f, topic, text in rows if topic == "garden"]


def first(texts, wanted, after=0):
    return next((f for f, t in texts if t == wanted and f >= after), None)


def share(picture, colour, tolerance=24):
    n = sum(1 for row in picture for px in row
            if all(abs(px[k] - colour[k]) <= tolerance for k in range(3)))
    return n / (len(picture) * len(picture[0]))


def one_run(program, work, shots, graphics=None):
    kit, run = fresh_kit_run(work)
    copy_hotel(kit, run)
    (run / "input.txt").write_text(inputs())
    run_program(program, run, FRAMES, shots, run / "input.txt", timeout=2400, graphics=graphics)
    return run, garden_texts(read_trace(run))


# The market: W swings the camera to his east so Up walks west; 26 paces
# take him past x -40; W again and Up walks south past z 160.
MARKET_WALK = [("W", 16), ("Up", 26), ("W", 16), ("Up", 14)]
# Presses from the market's build: the greeting's two waits, the menu's
# "buy", fruit 5 asked for (after the Downs to it), yes to the question,
# the thanks' wait; fruit 5 asked for again, yes, the full hands' wait;
# then Z out of the list, Z to "leave", Z to take it, and X through the
# farewell's waits.
MARKET_KEYS = [(166, "X"), (216, "X"), (276, "X"), (356, "X"), (416, "X"), (476, "X"),
               (536, "X"), (596, "X"), (656, "X"), (716, "Z"), (776, "Z"), (836, "Z"),
               (940, "X"), (1000, "X"), (1060, "X"), (1120, "X"), (1180, "X")]
DOWN_FROM, STEP_APART = 296, 16  # Down to fruit 5
LIST_SHOT = 356          # the list with fruit 5 under the cursor, its price and its model
# From the first garden built again after the market: he stands east of
# the door's corner with the camera to his north-west, so Down walks him
# south-east past the garden's end at z 160.
LEAVE_WALK = [(40, "Down", 100)]
MARKET_FRAMES_AFTER = 1490
BANK, FRUIT_5_PRICE = 5000, 120  # the kit's save; the item table's price of fruit 5
DECO_COLOURS = [(0xE0, 0x80, 0x30), (0x30, 0xA0, 0x50)]  # the market's first two decorations


def market_inputs(keys, holds=()):
    lines = fields_run.saved_story_lines()
    f = START
    for key, n in MARKET_WALK:
        if key == "W":
            lines += ["%d key W down" % f, "%d key W up" % (f + n)]
            f += n + 64
            continue
        for _ in range(n):
            lines += ["%d key %s down" % (f, key), "%d key %s up" % (f + PACE, key)]
            f += PACE + REST
    lines += ["%d key %s down\n%d key %s up" % (frame, key, frame + 2, key) for frame, key in keys]
    lines += ["%d key %s down\n%d key %s up" % (frame, key, frame + n, key) for frame, key, n in holds]
    rows = [line for text in lines for line in text.split("\n")]
    rows.sort(key=lambda line: int(line.split()[0]) if line[:1].isdigit() else -1)
    return "\n".join(rows) + "\n", f


def market_run(program, work, keys, frames, shots, graphics=None, holds=()):
    kit, run = fresh_kit_run(work)
    copy_hotel(kit, run)
    text, _ = market_inputs(keys, holds)
    (run / "input.txt").write_text(text)
    run_program(program, run, frames, shots, run / "input.txt", timeout=2400, graphics=graphics)
    return run, garden_texts(read_trace(run))


def placed_fruit(texts):
    line = next((t for f, t in texts if t.startswith("fruit placed")), None)
    check(line is not None, "the first garden placed no fruit: %s" % texts[:8])
    return line.split()[2:]


def market(program, work):
    _, walk_end = market_inputs([])
    _, texts = market_run(program, work / "market-find", [], walk_end + 200, [], graphics="recording")
    built = first(texts, "stage built 7")
    check(built is not None and first(texts, "stage change 4 -> 7") is not None,
          "he never walked into the market: %s" % texts[-8:])
    kit_fruit = placed_fruit(texts)
    # Ten emblems: eggs come first; Down to fruit 5 as the stock lists it.
    found = next((t for f, t in texts if t.startswith("shop stock ") and f >= built), "")
    entries = found.split()[3:]
    check("3:5" in entries, "fruit 5 is not in the stock: %s" % found)
    check(entries[0] == "1:2", "egg 2 is not first in the stock: %s" % found)
    steps = entries.index("3:5")
    moves = [(DOWN_FROM + n * STEP_APART, "Down") for n in range(steps)]
    keys = sorted((built + at, key) for at, key in MARKET_KEYS + moves)
    holds = [(built + MARKET_FRAMES_AFTER + at, key, n) for at, key, n in LEAVE_WALK]
    frames = built + MARKET_FRAMES_AFTER + LEAVE_FRAMES
    shot = built + LIST_SHOT
    run, texts = market_run(program, work / "market", keys, frames, [shot], holds=holds)
    greeted = [first(texts, "shop message %d" % n, after=built) for n in (3, 4, 5)]
    check(None not in greeted, "no greeting: %s" % texts[-8:])
    stock = next((t for f, t in texts if t.startswith("shop stock ") and f >= built), None)
    check(stock == found, "the stock differs from the first visit's: %s" % stock)
    check(found.startswith("shop stock new 1:"), "ten emblems and no eggs first in the stock: %s" % found)
    for n in (17, 18):
        check(first(texts, "shop message %d" % n, after=built + MARKET_KEYS[3][0]) is not None,
              "fruit 5 was not offered (message %d): %s" % (n, texts[-8:]))
    check(first(texts, "shop message 23") is None, "the shop found no room for fruit 5")
    bought = "shop bought 3 5 for %d, bank %d" % (FRUIT_5_PRICE, BANK - FRUIT_5_PRICE)
    asked = first(texts, bought, after=built)
    check(asked is not None, "fruit 5 was not bought out of the save's bank: %s" % texts[-8:])
    check(first(texts, "shop message 19", after=asked) is not None, "no thanks for the fruit")
    check(first(texts, "shop message 20") is None, "the shop said the bank was short")
    rolled = first(texts, "ring counter rolled to %d" % (BANK - FRUIT_5_PRICE), after=asked)
    check(rolled is not None, "the counter never rolled down to the bank: %s" % texts[-8:])
    # Fruit 5 stayed under the cursor: asked again, the shop asks again and
    # finds his hands full.
    again = first(texts, "shop message 17", after=asked)
    full = first(texts, "shop message 22", after=again or asked)
    check(again is not None and full is not None and first(texts, "shop message 21", after=again) is not None,
          "fruit 5 was not offered again to full hands: %s" % texts[-8:])
    check(sum(1 for _, t in texts if t.startswith("shop bought")) == 1, "more than fruit 5 was bought")
    for n in (8, 9, 15):
        check(first(texts, "shop message %d" % n, after=asked) is not None, "no farewell message %d" % n)
    done = first(texts, "shop done", after=asked)
    check(done is not None and first(texts, "stage change 7 -> 4", after=done) is not None,
          "the shop never let him out: %s" % texts[-8:])
    check(first(texts, "stage built 4", after=done) is not None, "the first garden was not built again")
    left = first(texts, "leave for level 26 act 4", after=done)
    written = run / "SAVEDATA" / garden.SAVE_NAME
    check(left is not None and first(texts, "file written", after=left) is not None,
          "he did not walk out of the first garden with the fruit: %s" % texts[-8:])
    check(garden.check_holds(written.read_bytes()), "the garden file written on leaving does not hold its check")
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    for colour in DECO_COLOURS:
        check(share(picture, colour, tolerance=10) > 0.002, "the market's decoration %s does not show" % (colour,))
    print("market built at %d, fruit 5 bought at %d, the counter at %d by %d, asked again to full hands at %d, "
          "left at %d, out of the garden at %d" % (built, asked, BANK - FRUIT_5_PRICE, rolled, full, done, left))
    run2, texts2 = market_run(program, work / "market-again", keys, frames, [], holds=holds)
    check(texts2 == texts, "the second market run's garden lines differ from the first's")
    # The game again on the file he left: the first garden places the kit's
    # fruit and the bought one.
    kit, run = fresh_kit_run(work / "market-read-back")
    copy_hotel(kit, run)
    shutil.copyfile(written, run / "SAVEDATA" / garden.SAVE_NAME)
    (run / "input.txt").write_text("\n".join(fields_run.saved_story_lines()) + "\n")
    run_program(program, run, START + 60, [], run / "input.txt", timeout=1200, graphics="recording")
    read = placed_fruit(garden_texts(read_trace(run)))
    # The kit's fruit less those eaten to the core on the visit, and fruit 5.
    eaten = [t.split()[2] for f, t in texts if t.startswith("eat ") and t.split()[3] == "0"]
    kept = Counter(kit_fruit) - Counter(eaten) + Counter(["5"])
    print("fruit placed from the kit's file: %s; eaten: %s; from the file he left: %s"
          % (" ".join(kit_fruit), " ".join(eaten), " ".join(read)))
    check(Counter(read) == kept, "the bought fruit 5 was not read back: %s, the kit's %s" % (read, kit_fruit))


# The child lifted as in the garden's day, then the way to the machine:
# north, the camera east, east, a jump over the low block, north under
# the machine and a jump onto its plate.
MACHINE_WALK = [(1650, "Up", 50), (3150, "S", 4), (3560, "Up", 3), (3560, "Left", 3), (3566, "Z", 14),
                (3600, "Up", 40), (3660, "Q", 16), (3720, "Up", 45), (3800, "Up", 26), (3802, "X", 10),
                (3860, "Left", 18), (3920, "Left", 12), (3921, "X", 10)]
# Presses from the room's build: "name"; on the name screen the last letter
# out, Right twice to "A", written, Left twice and Up to "end", taken; Z
# twice out of the room.
ROOM_KEYS = [(150, "X"), (320, "Z"), (340, "Right"), (360, "Right"), (380, "X"), (400, "Left"), (420, "Left"),
             (440, "Up"), (460, "X"), (600, "Z"), (640, "Z")]
ROOM_FRAMES_AFTER = 1000
NAME_SHOT = 452          # the name screen with "A" written
NAME_PANEL = (16, 32, 64)
# From the room's build: back in the garden on the machine's pad, Down
# walks him off it to the south-east and out past z 160.
OUT_WALK = (762, 180)
# The kit's child and the name the room's keys write: its last letter out, "A" in.
KIT_NAME, NEW_NAME = garden.CHILD_NAME, garden.CHILD_NAME[:-1] + "A"
# The game again on the file he left: Up walks him north into the entrance;
# from its build, the group list's and the creature choice's confirms.
ENTRANCE_WALK = (1650, 160)
ENTRANCE_KEYS = [(200, "X"), (500, "X")]
ENTRANCE_FRAMES_AFTER = 700


def name_codes(name):
    """A name as the trace shows it: its name-font codes."""
    return " ".join(str(c) for c in garden.name_bytes(name)[:len(name)])


def machine_run(program, work, room, shots, frames=None):
    """With `room` None no key reaches the room and the run ends at `frames`."""
    kit, run = fresh_kit_run(work)
    copy_hotel(kit, run)
    lines = fields_run.saved_story_lines()
    for frame, key, n in MACHINE_WALK:
        lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + n, key)]
    if room is not None:
        lines += ["%d key %s down\n%d key %s up" % (room + at, key, room + at + 2, key) for at, key in ROOM_KEYS]
        at, n = OUT_WALK
        lines += ["%d key Down down\n%d key Down up" % (room + at, room + at + n)]
        frames = room + ROOM_FRAMES_AFTER
    rows = [line for text in lines for line in text.split("\n")]
    rows.sort(key=lambda line: int(line.split()[0]) if line[:1].isdigit() else -1)
    (run / "input.txt").write_text("\n".join(rows) + "\n")
    run_program(program, run, frames, shots, run / "input.txt", timeout=2400)
    return run, garden_texts(read_trace(run))


def machine(program, work):
    _, texts = machine_run(program, work / "machine-find", None, [], frames=4000)
    check(first(texts, "held 0") is not None, "he never lifted the child: %s" % texts[-8:])
    lent = first(texts, "machine state 5")
    room = first(texts, "stage built 3", after=lent or 0)
    check(lent is not None and first(texts, "stage change 4 -> 3") is not None and room is not None,
          "he never carried the child onto the machine: %s" % texts[-8:])
    shot = room + NAME_SHOT
    run, texts = machine_run(program, work / "machine", room, [shot])
    named = first(texts, "going-out screen 3", after=room)
    check(named is not None, "the main screen did not open the name screen: %s" % texts[-8:])
    taken = first(texts, "name result 1", after=named)
    check(taken is not None, "the name screen did not take a new name: %s" % texts[-8:])
    check(first(texts, "going-out screen 0", after=taken) is not None, "no main screen after the name")
    back = first(texts, "stage change 3 -> 4", after=taken)
    built = first(texts, "stage built 4", after=back or 0)
    check(back is not None and built is not None, "he never left the room for the garden: %s" % texts[-8:])
    out = first(texts, "machine returned a creature", after=built)
    check(out is not None, "the machine did not let the child out: %s" % texts[-8:])
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    panel = share(picture, NAME_PANEL, tolerance=6)
    check(named < shot < taken and panel > 0.05, "frame %d shows no name screen's panel (%.4f)" % (shot, panel))
    opened = first(texts, "name screen opens on " + name_codes(KIT_NAME), after=named)
    check(opened is not None, "the name screen did not open on the kit child's name: %s" % texts[-8:])
    left = first(texts, "leave for level 26 act 4", after=out)
    check(left is not None and first(texts, "file written", after=left) is not None,
          "he did not walk out of the first garden after the machine: %s" % texts[-8:])
    print("lent at %d, the room built at %d, the name screen at %d, the name taken at %d, back at %d, the child out "
          "at %d, out of the garden at %d; frame %d: the panel %.4f" % (lent, room, named, taken, built, out, left,
                                                                        shot, panel))
    _, texts2 = machine_run(program, work / "machine-again", room, [])
    check(texts2 == texts, "the second machine run's garden lines differ from the first's")
    name_read_back(program, work, run / "SAVEDATA" / garden.SAVE_NAME)


def entrance_run(program, work, written, keys, frames):
    kit, run = fresh_kit_run(work)
    copy_hotel(kit, run)
    shutil.copyfile(written, run / "SAVEDATA" / garden.SAVE_NAME)
    lines = fields_run.saved_story_lines()
    at, n = ENTRANCE_WALK
    lines += ["%d key Up down" % at, "%d key Up up" % (at + n)]
    lines += ["%d key %s down\n%d key %s up" % (frame, key, frame + 2, key) for frame, key in keys]
    rows = [line for text in lines for line in text.split("\n")]
    rows.sort(key=lambda line: int(line.split()[0]) if line[:1].isdigit() else -1)
    (run / "input.txt").write_text("\n".join(rows) + "\n")
    run_program(program, run, frames, [], run / "input.txt", timeout=1200, graphics="recording")
    return garden_texts(read_trace(run))


def name_read_back(program, work, written):
    check(garden.check_holds(written.read_bytes()), "the garden file written on leaving does not hold its check")
    texts = entrance_run(program, work / "name-find", written, [], ENTRANCE_WALK[0] + 400)
    built = first(texts, "stage built 2")
    check(built is not None, "the game again on his file: he never reached the entrance: %s" % texts[-8:])
    keys = [(built + at, key) for at, key in ENTRANCE_KEYS]
    texts = entrance_run(program, work / "name-read-back", written, keys, built + ENTRANCE_FRAMES_AFTER)
    card = [t for f, t in texts if t.startswith("entrance card name ")]
    print("the game again on his file: the entrance built at %d, the card's name %s (%s written)"
          % (built, card[:1], NEW_NAME))
    check(card and card[0] == "entrance card name " + name_codes(NEW_NAME),
          "the child's new name was not read back as %s: %s" % (name_codes(NEW_NAME), card))


# North from his arrival, then west to the hint box's front (east of it);
# the action button once it has woken; the list drawn 40 frames on.
HINT_WALK = [(1650, "Up", 105), (1770, "Left", 22)]
HINT_TALK, HINT_SHOT = 1830, 1870
# The list's six rows: titles centred on x 320, 44 apart from y 136.
HINT_ROWS = [(136 + 44 * row, 136 + 44 * row + 24) for row in range(6)]
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
HINT_PACK = "al_garden00vg_2d"


def check_hint_list(picture, frame):
    """The reader's list of topics: white titles over their black shadow,
    each row on a plate from the first garden's 2D pack."""
    band = [picture[y][120:520] for top, bottom in HINT_ROWS for y in range(top, bottom)]
    white, black = share(band, WHITE, tolerance=8), share(band, BLACK, tolerance=8)
    plates = pack_share(picture, [y for top, bottom in HINT_ROWS for y in range(top, bottom)], HINT_PACK,
                        columns=range(242, 398))
    print("frame %d: the list's rows %.3f white, %.3f black; the row plates' share of the pack's colours %.3f"
          % (frame, white, black, plates))
    # Titles as letters, not as bars of their shadow.
    check(white > 0.08 and black < 0.6, "frame %d shows no titles in the hint reader's list" % frame)
    check(plates > 0.2, "frame %d shows no plates behind the hint reader's rows" % frame)


def hint(program, work):
    kit, run = fresh_kit_run(work / "hint")
    copy_hotel(kit, run)
    lines = fields_run.saved_story_lines()
    lines += ["%d key %s down\n%d key %s up" % (f, key, f + n, key) for f, key, n in HINT_WALK]
    lines += ["%d key S down\n%d key S up" % (HINT_TALK, HINT_TALK + 2)]
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    run_program(program, run, HINT_SHOT + 10, [HINT_SHOT], run / "input.txt", timeout=1200)
    rows = read_trace(run)
    woke = [f for f, topic, text in rows if topic == "sound" and text.startswith("start 14 ")]
    check(woke and woke[0] < HINT_TALK, "the hint box did not wake before the talk: %s" % woke)
    print("the hint box woke at %d" % woke[0])
    check_hint_list(read_png(run / ("frame-%06d.png" % HINT_SHOT))[2], HINT_SHOT)


# The whole visit in one play from the title, on the kit's progress save.
# The keys are timed from the stage builds of the play as it runs on the
# fixed clock; each build is checked where the keys expect it, so a change
# that moves one says which leg of the walk needs timing again.
# (The race course's land loads its pack in a frame of its own, which the
# next frame makes up with a second logic pass: the hall comes back a frame
# sooner than the race's frames alone say.)
VISIT_ROOM, VISIT_BACK, VISIT_SECOND, VISIT_HOME = 3958, 4630, 5131, 5433
VISIT_ENTRANCE, VISIT_ENTRANCE_AGAIN, VISIT_MARKET, VISIT_LAST = 5781, 8089, 8681, 9833
# Back out of the machine he stands on its pad's square: Down walks him
# south-east, the camera turned a little (Q) Down walks him south between
# the squares of the garden's two pads, and he stops beside the one to the
# second garden.
VISIT_PAD_WALK = [(4860, "Down", 27), (4920, "Q", 5), (4960, "Down", 52)]
# The second garden puts him on a raised square: the camera turned back a
# touch (W), a running jump drops him into the gap before the pad's square
# and a second one lands him on the pad home.
VISIT_SECOND_WALK = [(5200, "Down", 6), (5220, "W", 2), (5250, "Down", 10), (5252, "X", 8), (5300, "Down", 14),
                     (5300, "X", 10)]
# Home beside the pads: the camera turned (W) so Up walks west along z 106,
# then turned again (Q) so Up walks north past the garden's end at z -160.
VISIT_ENTRANCE_WALK = [(5460, "W", 8), (5500, "Up", 52), (5600, "Q", 16), (5650, "Up", 110)]
# From the entrance after the race (he arrives at its north door facing
# south): Q so Up walks west to x -50, W so Up walks south through the
# market's door.
VISIT_MARKET_WALK = [(8420, "Q", 16), (8460, "Up", 45), (8530, "W", 16), (8570, "Up", 82)]
# Back from the market he stands by his arrival point: the camera turned a
# touch (W), Up walks him north-west to the front of the hint box, which
# wakes (sound 14); the action button (S) opens the reader and X reads the
# first topic; Z past the page's wait, Z off the page, Z to the list's exit
# and Z out, and the box wakes to him again (timed from the garden's build).
VISIT_HINT_KEYS = [(10, "W", 3), (30, "Up", 44), (200, "S", 2), (250, "X", 2), (350, "Z", 2), (380, "Z", 2),
                   (410, "Z", 2), (440, "Z", 2)]
VISIT_HINT_LIST_SHOT, VISIT_HINT_PAGE_SHOT = 240, 335
PAGE_BOX = (range(70, 410), range(100, 540))  # the page's window
# Then he walks to the square the first garden's eggs lie on: the camera
# turned (W), Up walks him south-east; turned west (W), Up walks him east
# until he stands below the square's west side; turned north-west (Q), it
# looks past him at the eggs. He waits there for one to hatch (its timer
# starts with the garden's build: 3000 to 5670 frames); turned north (Q),
# Up walks him south out of the garden.
VISIT_EGG_WALK = [(10320, "W", 36), (10360, "Up", 47), (10460, "W", 9), (10500, "Up", 36), (10600, "Q", 10)]
VISIT_HATCH_EARLIEST, VISIT_HATCH_LATEST = 3000, 5670
VISIT_HATCH_SHOT = 13830
VISIT_LEAVE = [(13895, "Q", 6), (13930, "Up", 120)]
VISIT_FRAMES = 14300
# While the child eats its first meal he turns the camera (W) so that it
# looks past him at the child, and back (Q) before he calls it.
VISIT_MEAL_LOOK = [(1800, "W", 20), (3000, "Q", 20)]
VISIT_MEAL_SHOT = 2300
MEAL_ROWS = range(200, 300)  # about the horizon, where the child eats some 70 away
# The kit's creatures and the child out of the egg in their stand-in
# colour; the kit's eggs (creation code 0) in the first egg colour.
CHILD_COLOUR, EGG_COLOUR = (0, 205, 255), (255, 0, 0)
HATCH_FRAMES = 47  # the shell's cracking: 15 motion frames at 0.16 a pass, two passes a frame
# Frames: the name screen, the race running, its results, the shop's list
# with fruit 5.
VISIT_RACE_SHOT, VISIT_RESULTS_SHOT = 7300, 7900


def visit_keys(stock_steps):
    room, entrance, again, market = VISIT_ROOM, VISIT_ENTRANCE, VISIT_ENTRANCE_AGAIN, VISIT_MARKET
    keys = list(MACHINE_WALK) + VISIT_MEAL_LOOK + [(room + at, key, 2) for at, key in ROOM_KEYS]
    keys += VISIT_PAD_WALK + VISIT_SECOND_WALK + VISIT_ENTRANCE_WALK
    keys += [(entrance + at, "X", 2) for at in (GROUP, CHOICE, COURSE, GATE)]
    keys += [(again + BACK_AFTER, "Z", 2), (again + BACK_AFTER + 30, "Z", 2)]
    keys += VISIT_MARKET_WALK + [(market + at, key, 2) for at, key in MARKET_KEYS]
    keys += [(market + DOWN_FROM + n * STEP_APART, "Down", 2) for n in range(stock_steps)]
    keys += [(VISIT_LAST + at, key, n) for at, key, n in VISIT_HINT_KEYS]
    keys += VISIT_EGG_WALK + VISIT_LEAVE
    lines = fields_run.saved_story_lines()
    lines += ["%d key %s down\n%d key %s up" % (f, key, f + n, key) for f, key, n in keys]
    rows = [line for text in lines for line in text.split("\n")]
    rows.sort(key=lambda line: int(line.split()[0]) if line[:1].isdigit() else -1)
    return "\n".join(rows) + "\n"


def visit_run(program, work, shots, stock_steps=2):
    kit, run = fresh_kit_run(work)
    copy_hotel(kit, run)
    (run / "input.txt").write_text(visit_keys(stock_steps))
    run_program(program, run, VISIT_FRAMES, shots, run / "input.txt", timeout=3000,
                graphics=None if shots else "recording")
    return run, garden_texts(read_trace(run))


def check_builds(texts):
    """Each stage built where the walk's keys expect it."""
    builds = [(VISIT_ROOM, 3), (VISIT_BACK, 4), (VISIT_SECOND, 5), (VISIT_HOME, 4), (VISIT_ENTRANCE, 2),
              (VISIT_ENTRANCE_AGAIN, 2), (VISIT_MARKET, 7), (VISIT_LAST, 4)]
    seen = [(f, int(t.split()[2])) for f, t in texts if t.startswith("stage built ")]
    for frame, stage in builds:
        check((frame, stage) in seen, "stage %d was not built at frame %d, where the visit's keys expect it: %s"
              % (stage, frame, seen))


def check_visit_pads(texts):
    stood = first(texts, "transporter to 5 stood on", after=VISIT_BACK)
    went = first(texts, "transporter to 5", after=stood or VISIT_BACK)
    check(stood is not None and went is not None and first(texts, "stage change 4 -> 5", after=went) is not None,
          "he did not stand on the pad to the second garden after the machine: %s" % texts[-8:])
    home = first(texts, "transporter to 4", after=VISIT_SECOND)
    check(first(texts, "transporter to 4 stood on", after=VISIT_SECOND) is not None and home is not None
          and first(texts, "stage change 5 -> 4", after=home) is not None,
          "the second garden's pad did not carry him home")
    return went, home


def check_visit_race(texts, run):
    states = [(f, int(t.split()[1])) for f, t in texts if t.startswith("race ") and t.split()[1].isdigit()]
    check([s for _, s in states][:7] == [0, 2, 3, 4, 5, 6, 8], "the race's states ran %s" % states)
    running, finish, results_at = (next(f for f, s in states if s == n) for n in (3, 4, 8))
    results = [t.split()[2:] for f, t in texts if t.startswith("race result ")]
    check(results and results[0][:2] == ["0", "1"], "the kit's child did not win course 0: %s" % results)
    left = first(texts, "race leave")
    check(left is not None and left < VISIT_ENTRANCE_AGAIN, "the race did not leave for the entrance")
    check(running < VISIT_RACE_SHOT < finish and results_at < VISIT_RESULTS_SHOT < left,
          "frames %d and %d are not in the race (%d-%d) and its results (%d-%d)"
          % (VISIT_RACE_SHOT, VISIT_RESULTS_SHOT, running, finish, results_at, left))
    check_race_frames(run, [(VISIT_RACE_SHOT, "the race running"), (VISIT_RESULTS_SHOT, "the results")])
    return int(results[0][2])


def check_visit_market(texts, run):
    stock = next((t for f, t in texts if t.startswith("shop stock ") and f >= VISIT_MARKET), "")
    entries = stock.split()[3:]
    check("3:5" in entries, "fruit 5 is not in the stock: %s" % stock)
    bought = first(texts, "shop bought 3 5 for %d, bank %d" % (FRUIT_5_PRICE, BANK - FRUIT_5_PRICE), after=VISIT_MARKET)
    check(bought is not None, "fruit 5 was not bought out of the save's bank: %s" % texts[-8:])
    check(first(texts, "ring counter rolled to %d" % (BANK - FRUIT_5_PRICE), after=bought) is not None,
          "the counter never rolled down by %d" % FRUIT_5_PRICE)
    check(sum(1 for _, t in texts if t.startswith("shop bought")) == 1, "more than fruit 5 was bought")
    check(first(texts, "shop done", after=bought) is not None, "the shop never let him out")
    picture = read_png(run / ("frame-%06d.png" % (VISIT_MARKET + LIST_SHOT)))[2]
    for colour in DECO_COLOURS:
        check(share(picture, colour, tolerance=10) > 0.002, "the market's decoration %s does not show" % (colour,))
    return entries.index("3:5"), bought


def check_visit_name(texts, run):
    named = first(texts, "going-out screen 3", after=VISIT_ROOM)
    taken = first(texts, "name result 1", after=named or VISIT_ROOM)
    check(named is not None and taken is not None, "the name screen did not take a new name: %s" % texts[-8:])
    check(first(texts, "machine returned a creature", after=VISIT_BACK) is not None,
          "the machine did not let the child out")
    shot = VISIT_ROOM + NAME_SHOT
    panel = share(read_png(run / ("frame-%06d.png" % shot))[2], NAME_PANEL, tolerance=6)
    check(named < shot < taken and panel > 0.05, "frame %d shows no name screen's panel (%.4f)" % (shot, panel))
    return named, taken


def check_visit_child(texts):
    """The kit's child eats, is lifted and lent to the machine."""
    slot = [int(t.split()[1]) for f, t in texts if t.startswith("creature ")][0]
    bites = [int(t.split()[3]) for f, t in texts if t.startswith("eat %d " % slot) and f < VISIT_ROOM]
    check(bites[:4] == [3, 2, 1, 0], "the child's bites before the machine: %s" % bites)
    eaten = [f for f, t in texts if t.startswith("eat %d " % slot)]
    held = first(texts, "held %d" % slot)
    lent = first(texts, "machine state 5", after=held or 0)
    check(held is not None and lent is not None and lent < VISIT_ROOM, "he did not carry the child onto the machine")
    return eaten[3], held, lent


def check_visit_hint(run):
    """The hint box wakes before the talk, the reader's list and a page
    draw, and the talk ends with the box awake again."""
    talk, out = VISIT_LAST + VISIT_HINT_KEYS[2][0], VISIT_LAST + VISIT_HINT_KEYS[-1][0]
    woke = [f for f, topic, text in read_trace(run) if topic == "sound" and text.startswith("start 14 ")]
    check([f for f in woke if VISIT_LAST < f < talk], "the hint box did not wake before the talk: %s" % woke)
    check([f for f in woke if out <= f < out + 10], "the talk did not end at the list's exit: %s" % woke)
    list_shot, page_shot = VISIT_LAST + VISIT_HINT_LIST_SHOT, VISIT_LAST + VISIT_HINT_PAGE_SHOT
    check_hint_list(read_png(run / ("frame-%06d.png" % list_shot))[2], list_shot)
    # The page: a window over most of the screen, in two colours of its
    # own, not the sky, and those of the hint screen's pack, as its list
    # plates are.
    picture = read_png(run / ("frame-%06d.png" % page_shot))[2]
    rows, columns = PAGE_BOX
    counts = Counter(picture[y][x] for y in rows for x in columns)
    top = counts.most_common(2)
    window = sum(n for _, n in top) / (len(rows) * len(columns))
    own = pack_share(picture, rows, HINT_PACK, columns=columns)
    print("frame %d: the page's two colours %s cover %.3f of its window, %.3f in the hint pack's colours"
          % (page_shot, [c for c, _ in top], window, own))
    check(window > 0.6 and BLACK not in [c for c, _ in top], "frame %d shows no page of the hint reader" % page_shot)
    check(own > 0.6, "frame %d draws the hint reader's page outside the hint screen's pack" % page_shot)


def check_visit_sights(run, texts, hatched):
    """The frames of the child's first meal and of the egg hatching show
    them: the meal's frame between two bites, the child in its colour in
    the left part of the picture about the horizon, where the turned camera
    sees it; the
    hatch's frame while the shell cracks, the egg's colour and the child
    coming out of it."""
    slot = [int(t.split()[1]) for f, t in texts if t.startswith("creature ")][0]
    bites = [f for f, t in texts if t.startswith("eat %d " % slot)]
    check(bites[0] < VISIT_MEAL_SHOT < bites[3], "frame %d is not in the child's meal (%s)" % (VISIT_MEAL_SHOT, bites))
    meal = read_png(run / ("frame-%06d.png" % VISIT_MEAL_SHOT))[2]
    child = share([row[:280] for row in meal[MEAL_ROWS.start:MEAL_ROWS.stop]], CHILD_COLOUR, tolerance=30)
    check(hatched <= VISIT_HATCH_SHOT < hatched + HATCH_FRAMES,
          "frame %d is not in the hatch (%d-%d)" % (VISIT_HATCH_SHOT, hatched, hatched + HATCH_FRAMES))
    picture = read_png(run / ("frame-%06d.png" % VISIT_HATCH_SHOT))[2]
    egg, newborn = share(picture, EGG_COLOUR, tolerance=10), share(picture, CHILD_COLOUR, tolerance=30)
    print("frame %d: the eating child's colour %.4f; frame %d: the egg's %.4f, the newborn's %.4f"
          % (VISIT_MEAL_SHOT, child, VISIT_HATCH_SHOT, egg, newborn))
    check(child > 0.003, "frame %d does not show the child eating" % VISIT_MEAL_SHOT)
    check(egg > 0.005 and newborn > 0.001, "frame %d does not show the egg hatching" % VISIT_HATCH_SHOT)


def visit(program, work):
    run, texts = visit_run(program, work / "visit",
                           [VISIT_ROOM + NAME_SHOT, VISIT_RACE_SHOT, VISIT_RESULTS_SHOT, VISIT_MARKET + LIST_SHOT,
                            VISIT_LAST + VISIT_HINT_LIST_SHOT, VISIT_LAST + VISIT_HINT_PAGE_SHOT, VISIT_MEAL_SHOT,
                            VISIT_HATCH_SHOT])
    check_builds(texts)
    meal, held, lent = check_visit_child(texts)
    named, taken = check_visit_name(texts, run)
    went, home = check_visit_pads(texts)
    won = check_visit_race(texts, run)
    steps, bought = check_visit_market(texts, run)
    check_visit_hint(run)
    hatched = [(f, t) for f, t in texts if t.startswith("hatch ")]
    check(hatched and VISIT_HATCH_EARLIEST <= hatched[0][0] - VISIT_LAST <= VISIT_HATCH_LATEST + 2,
          "no egg hatched in the last stay in the garden: %s" % hatched)
    check(hatched[0][0] < VISIT_LEAVE[0][0], "the egg hatched after he left: %s" % hatched)
    check_visit_sights(run, texts, hatched[0][0])
    left = first(texts, "leave for level 26 act 4", after=hatched[0][0])
    check(left is not None and first(texts, "file written", after=left) is not None,
          "he did not walk out of the garden at the end: %s" % texts[-8:])
    written = run / "SAVEDATA" / garden.SAVE_NAME
    check(garden.check_holds(written.read_bytes()), "the garden file written on leaving does not hold its check")
    print("the visit: the meal ended at %d, the child lifted at %d and lent at %d; the name screen at %d, the name "
          "taken at %d; the pad to the second garden at %d and home at %d; the race won in %d; fruit 5 bought at %d; "
          "%s; out of the garden at %d" % (meal, held, lent, named, taken, went, home, won, bought,
                                           ", ".join("%s at %d" % (t, f) for f, t in hatched), left))
    _, texts2 = visit_run(program, work / "visit-again", [], steps)
    check(texts2 == texts, "the second visit's garden lines differ from the first's")
    kit_fruit = placed_fruit(texts)
    eaten = [t.split()[2] for f, t in texts if t.startswith("eat ") and t.split()[3] == "0"]
    visit_read_back(program, work, written, won, Counter(kit_fruit) - Counter(eaten) + Counter(["5"]))


def visit_read_back(program, work, written, won, fruit):
    texts = entrance_run(program, work / "visit-find", written, [], ENTRANCE_WALK[0] + 400)
    built = first(texts, "stage built 2")
    check(built is not None, "the game again on his file: he never reached the entrance: %s" % texts[-8:])
    read = placed_fruit(texts)
    check(Counter(read) == fruit, "the fruit read back %s, not the visit's %s" % (read, sorted(fruit.elements())))
    # The hatched child took the egg's record, the first of the file, so the
    # grid shows it first: Right moves the cursor on to the named child.
    keys = [(built + at, key) for at, key in ENTRANCE_KEYS + [(ENTRANCE_KEYS[1][0] - 20, "Right")]]
    texts = entrance_run(program, work / "visit-read-back", written, sorted(keys), built + ENTRANCE_FRAMES_AFTER)
    card = [t for f, t in texts if t.startswith("entrance card name ")]
    best = [t for f, t in texts if t.startswith("entrance best time 0 ")]
    print("the game again on the visit's file: fruit placed %s; %s; %s" % (" ".join(read), card[:1], best[:1]))
    check(card and card[0] == "entrance card name " + name_codes(NEW_NAME),
          "the child's new name was not read back as %s: %s" % (name_codes(NEW_NAME), card))
    check(best and best[0] == "entrance best time 0 " + time_text(won),
          "the child's best time %d was not read back: %s" % (won, best))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    if args[2:] == ["visit"]:
        visit(program, work)
        print("PASS: one visit from the title: the child eats, is lent on the machine and named, comes back out; the "
              "pad to the second garden and home; the race on course 0 won; fruit 5 bought; a hint read at the hint "
              "box; an egg hatches; frames of the child's meal and of the hatch show them; the file he leaves "
              "reads back the name, the best time and the fruit; two visits alike")
        return
    parts = args[2:] or list(PARTS)
    check(all(part in PARTS for part in parts), "no part %s: %s" % (parts, list(PARTS)))
    for part in parts:
        PARTS[part][0](program, work)
    print("PASS: " + "; ".join(PARTS[part][1] for part in parts))


def pad(program, work):
    # The first run reads no pictures.
    run, texts = one_run(program, work / "first", [], graphics="recording")
    built = first(texts, "stage built 4")
    check(built is not None, "the first garden was never built: %s" % texts[-10:])
    for pad in ("transporter to 6 open", "transporter to 5 open"):
        check(first(texts, pad) is not None, "the first garden's pads are not open: %s" % texts[:20])
    stood = first(texts, "transporter to 5 stood on")
    check(stood is not None, "he never stood on the pad to the second garden: %s" % texts[-10:])
    went = first(texts, "transporter to 5", after=stood)
    # Two logic passes a frame: 50 passes stood, 2 to start, five rings 21 apart.
    passes = 50 + 2 + 5 * 21
    check(went is not None and passes - 2 <= 2 * (went - stood) <= passes + 6,
          "the pad did not carry him after its five rings: stood %s, went %s" % (stood, went))
    check(first(texts, "stage change 4 -> 5") is not None, "no change to the second garden: %s" % texts[-10:])
    arrived = first(texts, "stage built 5", after=went)
    check(arrived is not None, "the second garden was not built: %s" % texts[-10:])
    check(first(texts, "transporter to 4 open", after=arrived) is not None, "the second garden's pad home is closed")
    print("stood on the pad at %d, carried at %d, the second garden built at %d" % (stood, went, arrived))

    shot = arrived + 36  # the second garden's arrival: its pads in view before him
    run2, texts2 = one_run(program, work / "second", [shot])
    check(texts2 == texts, "the second run's garden lines differ from the first's")
    picture = read_png(run2 / ("frame-%06d.png" % shot))[2]
    pad = share(picture, PAD_COLOUR, tolerance=6)
    print("frame %d: the pads' colour %.4f" % (shot, pad))
    check(pad > 0.005, "the second garden's pads do not show in frame %d" % shot)


# A tree shaken, on the same road in: he walks north (Up) as far as the
# line of the first garden's first tree, the camera swings round (Q) so that
# Up walks east, and he runs up to the trunk; then he grips it (Z) and
# pushes on (Up): the tree sways under his shoves and its ripe fruit comes
# down ("tree 0 dropped fruit K"). A frame before the first drop shows the
# fruit still up in the crown; one after, fruit lying at his feet in the
# tree's fruit colour.
TREE_WALK = [(1650, "Up", 50), (1720, "Q", 16), (1800, "Up", 30), (1850, "Z", 300), (1852, "Up", 300)]
TREE_SHOTS = (1900, 2000)
TREE_FRUIT = (224, 32, 32)
FEET_ROWS, FEET_COLUMNS = range(244, 340), range(200, 440)  # below the horizon, about him


def fruit_at_his_feet(picture):
    band = [picture[y][x] for y in FEET_ROWS for x in FEET_COLUMNS]
    return sum(1 for px in band if all(abs(px[k] - TREE_FRUIT[k]) <= 8 for k in range(3))) / len(band)


def tree(program, work):
    kit, run = fresh_kit_run(work / "tree")
    copy_hotel(kit, run)
    lines = fields_run.saved_story_lines()
    lines += ["%d key %s down\n%d key %s up" % (f, key, f + n, key) for f, key, n in TREE_WALK]
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    run_program(program, run, TREE_SHOTS[1] + 10, list(TREE_SHOTS), run / "input.txt", timeout=1200)
    texts = garden_texts(read_trace(run))
    dropped = [(f, t) for f, t in texts if t.startswith("tree ")]
    print("shaken: %s" % dropped)
    check(dropped and all(t.startswith("tree 0 dropped fruit ") for _, t in dropped),
          "the first tree dropped no fruit as he shook it: %s" % texts[-8:])
    check(TREE_SHOTS[0] < dropped[0][0] < TREE_SHOTS[1], "frames %s are not either side of the first drop (%d)"
          % (TREE_SHOTS, dropped[0][0]))
    before, after = (fruit_at_his_feet(read_png(run / ("frame-%06d.png" % f))[2]) for f in TREE_SHOTS)
    print("fruit at his feet: frame %d %.4f, frame %d %.4f" % (TREE_SHOTS[0], before, TREE_SHOTS[1], after))
    check(after > 0.05 and after > 4 * before, "frame %d shows no fruit fallen at his feet" % TREE_SHOTS[1])


# The child carried: into the garden (Up), the call once the child has
# eaten (S), the turn to it beside him (Up and Left a moment) and the lift
# (Z), as in the garden's day; then, the child in his hands, a run south
# (Down) to the line of the pad, the camera swung round to his west (Q) so
# that Up walks east, and paces east onto the pad.
CARRY_WALK = [(1650, "Up", 50), (3150, "S", 4), (3560, "Up", 3), (3560, "Left", 3), (3566, "Z", 14),
              (3600, "Down", 42), (3720, "Q", 16)]
CARRY_FIRST_PACE, CARRY_PACES = 3800, 46
CARRY_ARRIVAL = 6909                  # the second garden built, where the walk's keys bring him
CARRY_SHOT = CARRY_ARRIVAL + 36
HANDS_ROWS, HANDS_COLUMNS = range(140, 300), range(260, 380)  # before him, about his shoulders
# The second garden's floor, drawn unlit in the garden's own colour; the
# lower half of the picture is floor about him while he carries the child.
SECOND_FLOOR = (0x3C, 0x7C, 0x9C)
# On with the child: Left takes him off the arrival onto the second garden's
# pad to the third, which carries him there; from the third garden's arrival
# Up runs him north-west off the terrace, Right swings him west along the
# pool's line, he runs into the pool and, come to a stand in it, lets the
# child go (S) in the water, where it swims (pressed while he still runs,
# the button lets nothing go).
SWIM_WALK = [(6950, "Left", 16), (7150, "Up", 108), (7234, "Right", 16), (7270, "S", 4)]
# The camera over the shallow pool behind him: the child swims in its colour
# to his right, where nothing of his or of the garden has it (while he holds
# it, it is in his hands in the middle of the picture).
SWIM_SHOT, SWIM_END = 7290, 7292
SWIM_ROWS, SWIM_COLUMNS = range(160, 320), range(400, 640)


def carry(program, work):
    kit, run = fresh_kit_run(work / "carry")
    copy_hotel(kit, run)
    lines = fields_run.saved_story_lines()
    lines += ["%d key %s down\n%d key %s up" % (f, key, f + n, key) for f, key, n in CARRY_WALK + SWIM_WALK]
    for down in [CARRY_FIRST_PACE + n * (PACE + REST) for n in range(CARRY_PACES)]:
        lines += ["%d key Up down\n%d key Up up" % (down, down + PACE)]
    rows = [line for text in lines for line in text.split("\n")]
    rows.sort(key=lambda line: int(line.split()[0]) if line[:1].isdigit() else -1)
    (run / "input.txt").write_text("\n".join(rows) + "\n")
    run_program(program, run, SWIM_END, [CARRY_SHOT, SWIM_SHOT], run / "input.txt", timeout=2400)
    texts = garden_texts(read_trace(run))
    child = [int(t.split()[1]) for f, t in texts if t.startswith("creature ") and t.split()[2] == "2"][0]
    stood = first(texts, "transporter to 5 stood on")
    lifted = [f for f, t in texts if t == "held %d" % child and f < (stood or 0)]
    check(stood is not None and lifted, "he did not lift the child (slot %d) and stand on the pad: %s"
          % (child, texts[-10:]))
    check(first(texts, "stage change 4 -> 5", after=stood) is not None and
          first(texts, "stage built 5", after=stood) == CARRY_ARRIVAL,
          "the second garden was not built at %d, where the walk's keys bring him: %s" % (CARRY_ARRIVAL, texts[-10:]))
    left = first(texts, "stage change 5 -> 6", after=CARRY_ARRIVAL) or SWIM_END
    made = [t.split() for f, t in texts if t.startswith("creature ") and CARRY_ARRIVAL <= f < left]
    check([m[2] for m in made] == ["2"], "the second garden made %s, not the child alone" % made)
    held = first(texts, "held %s" % made[0][1], after=CARRY_ARRIVAL)
    check(held is not None and held < CARRY_SHOT, "the child is not in his hands in the second garden: %s"
          % texts[-10:])
    picture = read_png(run / ("frame-%06d.png" % CARRY_SHOT))[2]
    band = [[picture[y][x] for x in HANDS_COLUMNS] for y in HANDS_ROWS]
    shown = share(band, CHILD_COLOUR, tolerance=30)
    floor = share(picture[240:], SECOND_FLOOR, tolerance=6)
    print("lifted the child at %d, on the pad at %d, the second garden built at %d, the child in his hands at %d; "
          "frame %d: the child's colour %.4f before him, the floor %.4f of the lower half"
          % (lifted[0], stood, CARRY_ARRIVAL, held, CARRY_SHOT, shown, floor))
    check(shown > 0.02, "frame %d does not show the child in his hands" % CARRY_SHOT)
    check(floor > 0.25, "frame %d shows no floor about him: the camera looks over the garden" % CARRY_SHOT)
    swim_in_third(texts, run)


def swimmer_share(picture):
    return share([row[SWIM_COLUMNS.start:SWIM_COLUMNS.stop] for row in picture[SWIM_ROWS.start:SWIM_ROWS.stop]],
                 CHILD_COLOUR, tolerance=30)


def swim_in_third(texts, run):
    """The child carried on into the third garden swims in its pool, seen
    there."""
    third = first(texts, "stage built 6", after=CARRY_ARRIVAL)
    check(third is not None and first(texts, "stage change 5 -> 6", after=CARRY_ARRIVAL) is not None,
          "the second garden's pad did not carry him to the third: %s" % texts[-10:])
    made = [t.split() for f, t in texts if t.startswith("creature ") and f >= third]
    check([m[2] for m in made] == ["2"] and first(texts, "held %s" % made[0][1], after=third) is not None,
          "the child is not in his hands in the third garden: %s" % made)
    swam = first(texts, "swim %s" % made[0][1], after=third)
    check(swam is not None and swam < SWIM_SHOT, "the child did not swim in the third garden's pool by %d: %s"
          % (SWIM_SHOT, texts[-10:]))
    seen = swimmer_share(read_png(run / ("frame-%06d.png" % SWIM_SHOT))[2])
    print("the third garden built at %d, the child swims at %d; frame %d: the child's colour %.4f to his right"
          % (third, swam, SWIM_SHOT, seen))
    check(seen > 0.01, "frame %d does not show the child swimming away from his hands" % SWIM_SHOT)


# The parts of the run that are not the visit, each alone by its name
# (garden_full_run.py PROGRAM WORK PART...; all of them without one): the
# test tree runs them side by side.
PARTS = {
    "hint": (hint, "the hint box opens the hint reader, its titles drawn"),
    "machine": (machine, "the child is named on the machine and the new name read back from the file he left"),
    "market": (market, "the market sells fruit 5 for 120 out of the save's 5000 rings, keeps it in stock, and the "
                       "file he left places it"),
    "carry": (carry, "the child he lifted in the first garden is carried to the second in his hands, and on to the "
                     "third, where it swims in the pool"),
    "tree": (tree, "shaken, the first tree drops its ripe fruit at his feet"),
    "pad": (pad, "the first garden's pads open with the road in's flags; standing on the pad to the second garden "
                 "rings five times and carries him there; two runs alike"),
}


if __name__ == "__main__":
    main(test)
