"""What the robot fights' kit writers share: a model file and its packs
written into the system folder, read back, and the command line that writes
or checks the model file alone (the unit tests' copy)."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import textures  # noqa: E402


def write_kit(system, file_name, image, packs, index_base):
    """The model file, then each pack with its pictures numbered on from
    `index_base`, one pack after the other."""
    (system / file_name).write_bytes(image)
    index = index_base
    for name, count in packs.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count


def check_kit(system, file_name, check_file, packs, problems):
    import check as kit_check
    path = system / file_name
    if path.exists():
        check_file(path, problems)
    else:
        problems.append("%s: missing" % file_name)
    kit_check.check_named_packs(system, packs, problems)


def main(argv, model_file, check_file, doc):
    """`--write FILE` writes the model file alone, `--check FILE` reads one
    back; anything else prints the writer's description."""
    if len(argv) == 3 and argv[1] == "--write":
        Path(argv[2]).parent.mkdir(parents=True, exist_ok=True)
        Path(argv[2]).write_bytes(model_file())
        return 0
    if len(argv) == 3 and argv[1] == "--check":
        found = []
        check_file(Path(argv[2]), found)
        for p in found:
            print(p)
        print("%s: %d problem%s" % (argv[2], len(found), "" if len(found) == 1 else "s"))
        return 1 if found else 0
    print(doc)
    return None
