"""The game's tables the kit must agree with, read from the game's source.

    start(level, act)       # ((x, y, z), yaw) of the first character's start row
    start_floor(level, act) # the floor under it
    tidemarl_course(act)    # the beach's course corners of the act, in order
    gusteryn_grounds()      # {act: ((x, y, z), side)} of the valley's grounds
    constant(name, *paths)  # a named constant of the game's files
    vector(name, *paths)    # a named Vec3 constant of the game's files, (x, y, z)
    character_nodes(array, path)  # {part: node} of a character's node table
"""
import functools

import cpp_tables

STAGE_FILES = ("core/ids.h", "core/flow/stage.h", "core/flow/stage.cpp")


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


@functools.lru_cache(maxsize=None)
def _starts(array):
    found = {}
    for level, act, x, y, z, yaw in rows(array, *STAGE_FILES):
        if level == constant("kLevelListEnd", *STAGE_FILES):
            return found
        found[(level, act)] = ((x, y, z), yaw)
    raise cpp_tables.TableError(f"{array}[] has no end row")


def vector(name, *paths):
    text, names = _source(paths)
    return cpp_tables.vector(text, name, names)


def start(level, act, array="kStartPositions0"):
    """The start row of the level's act: its position and yaw."""
    found = _starts(array)
    if (level, act) not in found:
        raise cpp_tables.TableError(f"{array}[] has no row for level {level} act {act}")
    return found[(level, act)]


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
