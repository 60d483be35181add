#!/usr/bin/env python3
"""Writes a small synthetic data folder that the game starts from.

    datakit.py DIR
    datakit.py --check DIR

DIR is the game's data folder (for scripts/run: run/SYSTEM). It receives
texture packs and single textures, sound-effect banks, music, voices and
the opening movie, the fonts, the set and camera files of every level and
the seven model-data libraries; the save goes to SAVEDATA beside DIR (only
when no save of its name is there). The same kit comes out byte for byte on
every run. Needs ffmpeg and the i686 MinGW cross-compiler.

With --check nothing is written: the kit in DIR is read back (libraries,
texture packs, set and camera files, the save beside it) and every problem
found is printed; the exit code is 1 when there is one.
"""
import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import bossmurko  # noqa: E402
import bossmurko2  # noqa: E402
import bossq701  # noqa: E402
import bossstompax  # noqa: E402
import bosscoilrax  # noqa: E402
import bossstingrax  # noqa: E402
import companion  # noqa: E402
import bossq703  # noqa: E402
import bossq704  # noqa: E402
import bossmurko4  # noqa: E402
import bossmurko6  # noqa: E402
import bosszero  # noqa: E402
import bossq701r  # noqa: E402
import q705  # noqa: E402
import bossmurko7  # noqa: E402
import check  # noqa: E402
import dunmarro  # noqa: E402
import enemies  # noqa: E402
import fields  # noqa: E402
import fields_vellgrove  # noqa: E402
import fields_orlumbra  # noqa: E402
import fields_past  # noqa: E402
import fields_skarnhold  # noqa: E402
import fields_people  # noqa: E402
import zibex_story_saves  # noqa: E402
import fonts  # noqa: E402
import front_end  # noqa: E402
import gamefiles  # noqa: E402
import garden  # noqa: E402
import garden_race  # noqa: E402
import garden_places  # noqa: E402
import gub  # noqa: E402
import cindrel  # noqa: E402
import vinecrypt  # noqa: E402
import glacimor  # noqa: E402
import forgemaw  # noqa: E402
import gusteryn  # noqa: E402
import aerolune  # noqa: E402
import hammer  # noqa: E402
import hud  # noqa: E402
import hunt  # noqa: E402
import jackorra  # noqa: E402
import libraries  # noqa: E402
import lumifair  # noqa: E402
import media  # noqa: E402
import menus  # noqa: E402
import missions  # noqa: E402
import music  # noqa: E402
import q702  # noqa: E402
import rushvane  # noqa: E402
import steamvault  # noqa: E402
import nimbrel  # noqa: E402
import lumitrack  # noqa: E402
import screens  # noqa: E402
import sounds  # noqa: E402
import stage_hints  # noqa: E402
import textures  # noqa: E402
import tidemarl  # noqa: E402

STEPS = [
    ("texture packs", lambda system: textures.write(system)),
    ("HUD pack", lambda system: hud.write(system)),
    ("front-end pictures", lambda system: front_end.write(system)),
    ("menu pictures and saves", lambda system: menus.write(system)),
    ("pause, map and staff-roll packs", lambda system: screens.write(system)),
    ("fonts", lambda system: fonts.write(system)),
    ("set and camera files", lambda system: gamefiles.write(system)),
    ("Q-702's set file", lambda system: q702.write(system)),
    ("Gub's set file", lambda system: gub.write(system)),
    ("Ryn's set file", lambda system: enemies.write_ryn(system, gamefiles.TEST_STAGE_RECORDS)),
    ("Brakklod's hunt set file", lambda system: hunt.write(system)),
    ("mission files", lambda system: missions.write(system)),
    ("sound banks", lambda system: sounds.write(system)),
    ("music", lambda system: music.write(system)),
    ("voices and movie", lambda system: media.write(system)),
    ("Tidemarl", lambda system: tidemarl.write(system)),
    ("the robot Q-703's pack and Q-702's valley set", lambda system: bossq703.write(system)),
    ("Gusteryn", lambda system: gusteryn.write(system)),
    ("Rushvane", lambda system: rushvane.write(system)),
    ("Cindrel", lambda system: cindrel.write(system)),
    ("Vinecrypt", lambda system: vinecrypt.write(system)),
    ("Glacimor", lambda system: glacimor.write(system)),
    ("Forgemaw", lambda system: forgemaw.write(system)),
    ("Aerolune", lambda system: aerolune.write(system)),
    ("Jackorra", lambda system: jackorra.write(system)),
    ("the hammer game", lambda system: hammer.write(system)),
    ("Lumifair", lambda system: lumifair.write(system)),
    ("Nimbrel", lambda system: nimbrel.write(system)),
    ("Dunmarro", lambda system: dunmarro.write(system)),
    ("Lumitrack", lambda system: lumitrack.write(system)),
    ("the creature garden", lambda system: garden.write(system)),
    ("the hub fields' message files and maps", lambda system: fields.write(system)),
    ("Vellgrove's objects", lambda system: fields_vellgrove.write(system)),
    ("Orlumbra's placed objects and save", lambda system: fields_orlumbra.write(system)),
    ("Skarnhold's set files", lambda system: fields_skarnhold.write(system)),
    ("the fields' walkways", lambda system: fields_people.write(system)),
    ("the past's set files and Zibex's second-scene save", lambda system: fields_past.write(system)),
    ("the saves at Zibex's story steps", lambda system: zibex_story_saves.write(system)),
    ("the stages' hint files", lambda system: stage_hints.write(system)),
    ("the first water fight", lambda system: bossmurko.write(system)),
    ("the second water fight", lambda system: bossmurko2.write(system)),
    ("the fourth water fight", lambda system: bossmurko4.write(system)),
    ("the sixth water fight", lambda system: bossmurko6.write(system)),
    ("the final fight", lambda system: bossmurko7.write(system)),
    ("the first Q-701 fight", lambda system: bossq701.write(system)),
    ("the Stompax fight", lambda system: bossstompax.write(system)),
    ("the Coilrax fight", lambda system: bosscoilrax.write(system)),
    ("the Stingrax fight", lambda system: bossstingrax.write(system)),
    ("the ZERO fight", lambda system: bosszero.write(system)),
    ("the Q701R fight", lambda system: bossq701r.write(system)),
    ("the robot Q-705 in Steamvault", lambda system: q705.write(system)),
    ("Steamvault", lambda system: steamvault.write(system)),
    ("the robot companion", lambda system: companion.write(system)),
    ("the robot Q-704's pack and Q-702's volcano set", lambda system: bossq704.write(system)),
    ("model-data libraries", lambda system: libraries.write(system, textures.SINGLE_TEXTURES)),
    ("the garden's entrance and race entry", lambda system: garden_race.write(system)),
    ("the garden's places and their texts", lambda system: garden_places.write(system)),
]


def main(argv):
    parser = argparse.ArgumentParser(description="Write the synthetic game data folder.")
    parser.add_argument("folder", type=Path, help="the data folder to write, e.g. run/SYSTEM")
    parser.add_argument("--quiet", action="store_true", help="print nothing but errors")
    parser.add_argument("--check", action="store_true", help="read the kit in the folder back instead of writing one")
    args = parser.parse_args(argv)
    system = args.folder
    if args.check:
        problems = check.check(system)
        tidemarl.check(system, problems)
        gusteryn.check(system, problems)
        rushvane.check(system, problems)
        cindrel.check(system, problems)
        vinecrypt.check(system, problems)
        glacimor.check(system, problems)
        steamvault.check(system, problems)
        forgemaw.check(system, problems)
        aerolune.check(system, problems)
        jackorra.check(system, problems)
        hammer.check(system, problems)
        lumifair.check(system, problems)
        nimbrel.check(system, problems)
        dunmarro.check(system, problems)
        lumitrack.check(system, problems)
        garden.check(system, problems)
        fields.check(system, problems)
        fields_vellgrove.check(system, problems)
        fields_orlumbra.check(system, problems)
        fields_skarnhold.check(system, problems)
        fields_people.check(system, problems)
        fields_past.check(system, problems)
        stage_hints.check(system, problems)
        bossmurko.check(system, problems)
        bossmurko2.check(system, problems)
        bossmurko4.check(system, problems)
        bossmurko6.check(system, problems)
        bossmurko7.check(system, problems)
        bossq701.check(system, problems)
        bossstompax.check(system, problems)
        bosscoilrax.check(system, problems)
        bossstingrax.check(system, problems)
        garden_race.check(system, problems)
        bosszero.check(system, problems)
        bossq701r.check(system, problems)
        q705.check(system, problems)
        companion.check(system, problems)
        bossq703.check(system, problems)
        bossq704.check(system, problems)
        garden_places.check(system, problems)
        for problem in problems:
            print("datakit check: %s" % problem)
        if not args.quiet or problems:
            print("datakit check: %s: %d problem%s" % (system, len(problems), "" if len(problems) == 1 else "s"))
        return 1 if problems else 0
    system.mkdir(parents=True, exist_ok=True)
    try:
        with media.batch():
            for what, step in STEPS:
                if not args.quiet:
                    print("datakit: %s" % what, flush=True)
                step(system)
            if not args.quiet:
                print("datakit: the tones", flush=True)
    except (media.MediaError, libraries.LibraryError) as error:
        print("datakit: %s" % error, file=sys.stderr)
        return 1
    save_folder = system.resolve().parent / "SAVEDATA"
    wrote = gamefiles.write_save(save_folder)
    if not args.quiet:
        print("datakit: save %s" % ("written" if wrote else "kept (one is there already)"))
        print("datakit: done: %s" % system)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
