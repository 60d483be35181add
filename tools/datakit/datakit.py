#!/usr/bin/env python3
"""Writes a small synthetic data folder that the game starts from.

    datakit.py DIR

DIR is the game's data folder (for scripts/run: run/SYSTEM). It receives
texture packs and single textures, sound-effect banks, music, voices and
the opening movie, the fonts, the set and camera files of every level and
the seven model-data libraries; the save goes to SAVEDATA beside DIR (only
when no save of its name is there). The same kit comes out byte for byte on
every run. Needs ffmpeg and the i686 MinGW cross-compiler.
"""
import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import fonts  # noqa: E402
import gamefiles  # noqa: E402
import libraries  # noqa: E402
import media  # noqa: E402
import sounds  # noqa: E402
import textures  # noqa: E402

STEPS = [
    ("texture packs", lambda system: textures.write(system)),
    ("fonts", lambda system: fonts.write(system)),
    ("set and camera files", lambda system: gamefiles.write(system)),
    ("sound banks", lambda system: sounds.write(system)),
    ("music, voices and movie", lambda system: media.write(system)),
    ("model-data libraries", lambda system: libraries.write(system, textures.SINGLE_TEXTURES)),
]


def main(argv):
    parser = argparse.ArgumentParser(description="Write the synthetic game data folder.")
    parser.add_argument("folder", type=Path, help="the data folder to write, e.g. run/SYSTEM")
    parser.add_argument("--quiet", action="store_true", help="print nothing but errors")
    args = parser.parse_args(argv)
    system = args.folder
    system.mkdir(parents=True, exist_ok=True)
    for what, step in STEPS:
        if not args.quiet:
            print("datakit: %s" % what, flush=True)
        try:
            step(system)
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
