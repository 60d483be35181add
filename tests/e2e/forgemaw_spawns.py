"""The factory's runs: every kind a set file of the kit places spawned.

A spawn shows in the trace as "spawn NAME", the list row's name without its
trailing spaces; the list's one nameless row (the robot trigger box of
Ryn's chase) leaves no such line and is not looked for."""
import sys

from e2e_support import DATAKIT, check

sys.path.insert(0, str(DATAKIT.parent))
import forgemaw  # noqa: E402


def set_file_kinds(stem):
    """The names of the kinds the kit's set file `stem` ("1001Z") places."""
    names = {forgemaw.KINDS[record[0]] for record in forgemaw.SET_FILES[stem]()}
    return sorted(name.rstrip() for name in names if name)


def check_every_kind_spawned(rows, stem, start):
    """Every kind of set file `stem` spawned from frame `start` on; returns
    how many kinds that is."""
    kinds = set_file_kinds(stem)
    spawned = {text for frame, topic, text in rows if topic == "spawn" and frame >= start}
    missing = [name for name in kinds if name not in spawned]
    check(not missing, "kinds of set%s.bin that never spawned: %s" % (stem, missing))
    return len(kinds)
