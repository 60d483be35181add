"""The kind names of a level's object list, read from the game's own rows.

A set record names its object by its index in the level's object list, so the
kit must place every kind at the index the game gives it. Rather than keep a
copy of each list, the kit reads the rows of `stages/<stage>/object_list.cpp`
(or a field's) in order: each row is one brace-enclosed initializer whose last
item is the kind's name as a string literal (None where it is nullptr: a
row the list holds without a name).

    kinds("tidemarl")           # the names, in index order
    kinds("skarnhold", "kOutsideKinds", folder="fields")
"""
from pathlib import Path

import cpp_tables

ROOT = Path(__file__).resolve().parents[2]


class ObjectListError(cpp_tables.TableError):
    pass


def parse_rows(text, array="kKinds"):
    """The names of the rows of the array `array` in C++ source text."""
    try:
        rows = cpp_tables.table(cpp_tables.strip_comments(text), array, names={})
    except cpp_tables.TableError as e:
        raise ObjectListError(str(e).replace("the source", "the object list")) from e
    # Every row must end in a name: a row without one would shift the
    # indices of all the rows after it.
    names = [row[-1] if isinstance(row, list) and row else cpp_tables.Unresolved("") for row in rows]
    unnamed = sum(1 for n in names if isinstance(n, cpp_tables.Unresolved) or not (n is None or isinstance(n, str)))
    if unnamed:
        raise ObjectListError(f"{unnamed} rows of {array}[] have no name")
    return names


def kinds(stage, array="kKinds", folder="stages"):
    """The kind names of `<folder>/<stage>/object_list.cpp`, in index order."""
    path = ROOT / folder / stage / "object_list.cpp"
    return parse_rows(path.read_text(encoding="utf-8"), array)
