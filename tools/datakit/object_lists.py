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
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

_LINE_COMMENT = re.compile(r"//[^\n]*")
_BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
_ROW = re.compile(r'\{[^{}]*?(?:"((?:[^"\\]|\\.)*)"|\bnullptr)\s*\}')


class ObjectListError(ValueError):
    pass


def parse_rows(text, array="kKinds"):
    """The names of the rows of the array `array` in C++ source text."""
    text = _BLOCK_COMMENT.sub("", _LINE_COMMENT.sub("", text))
    head = re.search(r"\b" + re.escape(array) + r"\s*\[\s*\]\s*=\s*\{", text)
    if head is None:
        raise ObjectListError(f"no array {array}[] in the object list")
    depth, i = 1, head.end()
    while depth and i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    if depth:
        raise ObjectListError(f"the array {array}[] is not closed")
    body = text[head.end():i - 1]
    names = [m.group(1) for m in _ROW.finditer(body)]
    # Every row must have given a name: a row without one would shift the
    # indices of all the rows after it.
    if len(names) != body.count("{"):
        raise ObjectListError(f"{body.count('{') - len(names)} rows of {array}[] have no name")
    return names


def kinds(stage, array="kKinds", folder="stages"):
    """The kind names of `<folder>/<stage>/object_list.cpp`, in index order."""
    path = ROOT / folder / stage / "object_list.cpp"
    return parse_rows(path.read_text(encoding="utf-8"), array)
