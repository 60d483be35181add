"""The game's tables the kit must agree with, read from the game's source.

    start(level, act)       # ((x, y, z), yaw) of the first character's start row
                            # (another character's: character="Q702")
    start_floor(level, act) # the floor under it
    tidemarl_course(act)    # the beach's course corners of the act, in order
    gusteryn_grounds()      # {act: ((x, y, z), side)} of the valley's grounds
    constant(name, *paths)  # a named constant of the game's files
    vector(name, *paths)    # a named Vec3 constant of the game's files, (x, y, z)
    character_nodes(array, path)  # {part: node} of a character's node table
"""
import functools
import re

import cpp_tables

# Each level's start points are in its own row's file, as k<Level>Starts[].
LEVEL_ROW_FILES = tuple(sorted(str(p.relative_to(cpp_tables.ROOT))
                               for d in ("stages", "bosses", "fields", "garden")
                               for p in (cpp_tables.ROOT / d).rglob("level_row.cpp")))


@functools.lru_cache(maxsize=None)
def _source(paths):
    text = cpp_tables.source(*paths)
    return text, cpp_tables.constants(text)


def rows(array, *paths):
    text, names = _source(paths)
    return cpp_tables.table(text, array, names)


def constant(name, *paths):
    _, names = _source(paths)
    if name not in names:
        raise cpp_tables.TableError(f"no constant {name} in {', '.join(paths)}")
    return names[name]


def _level_name(level):
    names = {number: name[len("Level__"):] for name, number in _source(("core/ids.h",))[1].items()
             if name.startswith("Level__")}
    if level not in names:
        raise cpp_tables.TableError(f"no level numbered {level} in core/ids.h")
    return names[level]


@functools.lru_cache(maxsize=None)
def _starts(level, character):
    array = f"k{_level_name(level)}Starts"
    for path in LEVEL_ROW_FILES:
        if re.search(r"\b" + array + r"\s*\[", cpp_tables.source(path)):
            found = {}
            for who, act, x, y, z, yaw in rows(array, "core/ids.h", path):
                if who == constant("Character__" + character, "core/ids.h"):
                    found[act] = ((x, y, z), yaw)
            return found
    return {}


def vector(name, *paths):
    text, names = _source(paths)
    return cpp_tables.vector(text, name, names)


def start(level, act, character="Zibex"):
    """The character's start row of the level's act: its position and yaw."""
    found = _starts(level, character)
    if act not in found:
        raise cpp_tables.TableError(f"level {level} has no start for {character} in act {act}")
    return found[act]


# A start row stands the player this far above the floor under him.
START_STAND = 16.0


def start_floor(level, act):
    """The point of the floor under the level's act's start."""
    (x, y, z), _ = start(level, act)
    return (x, y - START_STAND, z)


def level(name):
    """A level's number by its name in the game's level ids (`Level::name`)."""
    return constant("Level__" + name, "core/ids.h")


TIDEMARL_FILES = ("stages/tidemarl/floating_bridge.h", "stages/tidemarl/stage_data.h",
                  "stages/tidemarl/stage_data.cpp")


def tidemarl_course(act):
    """The corners of the beach's course of the act: the course row names
    its corner array, whose rows are the corners."""
    corners = rows("TidemarlCourses", *TIDEMARL_FILES)[act][0]
    return [tuple(c) for c in rows(corners, *TIDEMARL_FILES)]


def gusteryn_grounds():
    """Each act's ground of the valley: its centre and side."""
    grounds = rows("GusterynGrounds", "stages/gusteryn/stage_data.cpp")
    return {act: (tuple(centre), side) for act, (centre, side) in enumerate(grounds)}


def character_nodes(array, path):
    """The nodes of a character's object table that his code names, by part:
    the rows {part, node} of his node table."""
    found = {}
    for part, node in rows(array, path):
        if not isinstance(part, str) or not isinstance(node, int) or part in found:
            raise cpp_tables.TableError(f"{array}[] has a bad row for {part!r}")
        found[part] = node
    return found
