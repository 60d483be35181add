"""The kind names of a level's object list, read from the game's own rows.

A set record names its object by its index in the level's object list, so the
kit must place every kind at the index the game gives it. Rather than keep a
copy of each list, the kit reads the rows of `stages/<stage>/object_list.cpp`
(or a field's) in order: each row is one brace-enclosed initializer whose last
item is the kind's name as a string literal (None where it is nullptr: a
row the list holds without a name), or the name of a common row of
`objects/common_kinds.h`. A list written `CommonKindsThen({...})` begins with
the common rows in their order there; one written `KindsAt<count>({{index,
row}, ...})` holds the unplaced row wherever it names no index.

    kinds("tidemarl")           # the names, in index order
    kinds("skarnhold", "kOutsideKinds", folder="fields")
"""
import functools
import re
from pathlib import Path

import cpp_tables

ROOT = Path(__file__).resolve().parents[2]
COMMON = "objects/common_kinds.h"
_NAMED_ROW = re.compile(r"\bconstexpr\s+ObjectListEntry\s+(\w+)\s*=\s*(\{[^;]*\})\s*;")


class ObjectListError(cpp_tables.TableError):
    pass


def common_rows(text):
    """The named rows and the common order of the text of objects/common_kinds.h:
    ({row name: row}, [rows of CommonObjectKinds]), each row a list of its items."""
    text = cpp_tables.strip_comments(text)
    named = {}
    for m in _NAMED_ROW.finditer(text):
        row = cpp_tables.table(f"row[] = {{{m.group(2)}}};", "row", names={})[0]
        _name_of(row, m.group(1))
        named[m.group(1)] = row
    order = cpp_tables.table(text, "CommonObjectKinds", names={})
    missing = [str(n) for n in order if n not in named]
    if missing:
        raise ObjectListError(f"CommonObjectKinds[] names rows {', '.join(missing)} that are not defined")
    return named, [named[n] for n in order]


@functools.lru_cache(maxsize=None)
def _common():
    return common_rows((ROOT / COMMON).read_text(encoding="utf-8"))


def _name_of(row, what):
    if isinstance(row, list) and len(row) >= 2 and (row[-1] is None or isinstance(row[-1], str)) \
            and not isinstance(row[-1], cpp_tables.Unresolved):
        return row[-1]
    raise ObjectListError(f"the row {what} has no name")


def parse_list(text, array="kKinds", common=None):
    """The rows of the array `array` in C++ source text, in index order, each
    a list of its items; `common` is what common_rows() gives (by default
    read from the game's header)."""
    text = cpp_tables.strip_comments(text)
    named, first = common if common is not None else _common()
    at = re.search(r"\b" + re.escape(array) + r"\s*=\s*KindsAt\s*<([^>]*)>\s*\(\s*\{", text)
    if at:
        return _placed_rows(text, array, at, named)
    # `auto array = CommonKindsThen({...});` is read as the common rows and
    # then the array of the rows inside.
    then = re.search(r"\b" + re.escape(array) + r"\s*=\s*CommonKindsThen\s*\(\s*\{", text)
    if then:
        text = text[:then.start()] + array + "[] = {" + text[then.end():]
    try:
        rows = cpp_tables.table(text, array, names={})
    except cpp_tables.TableError as e:
        raise ObjectListError(str(e).replace("the source", "the object list")) from e
    # Every row must end in a name: a row without one would shift the
    # indices of all the rows after it.
    rows = [named.get(row, row) if isinstance(row, cpp_tables.Unresolved) else row for row in rows]
    unnamed = 0
    for row in rows:
        try:
            _name_of(row, "")
        except ObjectListError:
            unnamed += 1
    if unnamed:
        raise ObjectListError(f"{unnamed} rows of {array}[] have no name")
    return (list(first) if then else []) + rows


def _placed_rows(text, array, at, named):
    """`auto array = KindsAt<count>({{index, row}, ...});`: count rows, the
    unplaced row wherever no index is given."""
    names = cpp_tables.constants(text)
    count = cpp_tables.evaluate(at.group(1), names)
    if not isinstance(count, int) or count < 0:
        raise ObjectListError(f"the row count of {array} is not a number: {at.group(1)}")
    if "kUnplacedKind" not in named:
        raise ObjectListError("no kUnplacedKind among the common rows")
    try:
        placed = cpp_tables.table(text[:at.start()] + array + "[] = {" + text[at.end():], array, names)
    except cpp_tables.TableError as e:
        raise ObjectListError(str(e).replace("the source", "the object list")) from e
    rows = [named["kUnplacedKind"]] * count
    taken = set()
    for entry in placed:
        if not (isinstance(entry, list) and len(entry) == 2 and isinstance(entry[0], int)):
            raise ObjectListError(f"{array}: {entry} is no {{index, row}} pair")
        index, row = entry
        if not 0 <= index < count or index in taken:
            raise ObjectListError(f"{array}: index {index} is outside the {count} rows or placed twice")
        taken.add(index)
        rows[index] = named.get(row, row) if isinstance(row, cpp_tables.Unresolved) else row
        _name_of(rows[index], f"{index} of {array}[]")
    return rows


def parse_rows(text, array="kKinds", common=None):
    """The names of the rows of the array `array` in C++ source text."""
    return [row[-1] for row in parse_list(text, array, common)]


def _read(stage, folder):
    return (ROOT / folder / stage / "object_list.cpp").read_text(encoding="utf-8")


@functools.lru_cache(maxsize=None)
def _list_of(stage, array, folder):
    """parse_list() of a stage's list, read once a run: the kit asks for the
    same lists over a thousand times."""
    return tuple(tuple(row) for row in parse_list(_read(stage, folder), array))


def kinds(stage, array="kKinds", folder="stages"):
    """The kind names of `<folder>/<stage>/object_list.cpp`, in index order."""
    return [row[-1] for row in _list_of(stage, array, folder)]


def built(stage, array="kKinds", folder="stages"):
    """The names of the kinds of the list that name a routine (the game builds them)."""
    return [row[-1] for row in _list_of(stage, array, folder) if row[-2] is not None]
