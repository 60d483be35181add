"""A small reader of the game's brace-initialised C++ tables.

Where the kit must agree with a table of the game (a start position, a
course's corners, a ground), it reads the table's rows from the game's
source instead of keeping a copy. The reader knows only what such tables are
written with: nested braces of numbers, string literals and named constants
(`constexpr` ones of the same files, or of a namespace such as `Level::`),
with `+ - * /` between them. Anything else in a row (a function, a cast) is
kept as its source text, an `Unresolved`, for the caller to follow.

    text = cpp_tables.source("core/ids.h", "stages/tidemarl/level_row.cpp")
    rows = cpp_tables.table(text, "kTidemarlStarts")
"""
import ast
import operator
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

_LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')
# A string or character literal (kept whole, slashes and all) or a comment (removed).
_COMMENT_OR_STRING = re.compile("(" + _LITERAL.pattern + r")|//[^\n]*|/\*.*?\*/", re.S)
_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
# A number's suffix: a hexadecimal number's f is a digit, not a suffix.
_NUMBER_SUFFIX = re.compile(r"\b(0[xX][0-9a-fA-F]+)[uUlL]+\b|"
                            r"(?<![\w.])(\d+\.?\d*(?:[eE][-+]?\d+)?|\.\d+(?:[eE][-+]?\d+)?)[fFuUlL]+\b")
_CONSTANT = re.compile(r"\bconstexpr\s+(?:const\s+)?(?:float|double|int|unsigned|u?int\d+_t|size_t)\s+([^;{}]*);")
_NAMESPACE = re.compile(r"\bnamespace\s+(\w+)\s*\{")
_ENUM = re.compile(r"\benum\b[^{};]*\{([^{}]*)\}")
_OPERATORS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul, ast.Div: operator.truediv,
              ast.LShift: operator.lshift, ast.RShift: operator.rshift, ast.BitOr: operator.or_,
              ast.BitAnd: operator.and_, ast.USub: operator.neg, ast.UAdd: operator.pos}


class TableError(ValueError):
    pass


class Unresolved(str):
    """An item of a row that is no number, string or known constant: its source text."""


def strip_comments(text):
    return _COMMENT_OR_STRING.sub(lambda m: m.group(1) or "", text)


def source(*paths):
    """The text of the game's files (paths from the repository's root), comments removed."""
    return "\n".join(strip_comments((ROOT / p).read_text(encoding="utf-8")) for p in paths)


def _closing(text, start):
    """The index just past the brace that closes the one opened before `start`."""
    depth, i = 1, start
    while depth and i < len(text):
        if text[i] in "\"'":
            m = _LITERAL.match(text, i)
            i = m.end() if m else i + 1
            continue
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return i if depth == 0 else None


def _split(text):
    """Items separated by commas outside braces and parentheses."""
    items, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in "\"'":
            m = _LITERAL.match(text, i)
            i = m.end() if m else i + 1
            continue
        if c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
        elif c == "," and depth == 0:
            items.append(text[start:i])
            start = i + 1
        i += 1
    items.append(text[start:])
    return [s.strip() for s in items if s.strip()]


def evaluate(expression, names):
    """The value of a constant expression, or None where it is not one."""
    python = _NUMBER_SUFFIX.sub(lambda m: m.group(1) or m.group(2), expression.strip()).replace("::", "__")

    def value(node):
        if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
            return node.value
        if isinstance(node, ast.Name):
            if node.id not in names:
                raise KeyError(node.id)
            return names[node.id]
        if isinstance(node, ast.BinOp) and type(node.op) in _OPERATORS:
            left, right = value(node.left), value(node.right)
            if isinstance(node.op, ast.Div) and isinstance(left, int) and isinstance(right, int):
                return int(left / right)  # integer division truncates toward zero
            return _OPERATORS[type(node.op)](left, right)
        if isinstance(node, ast.UnaryOp) and type(node.op) in _OPERATORS:
            return _OPERATORS[type(node.op)](value(node.operand))
        raise KeyError(ast.dump(node))

    try:
        return value(ast.parse(python, mode="eval").body)
    except (SyntaxError, KeyError, ZeroDivisionError):
        return None


def _namespaces(text):
    """(start, end, name) of each namespace's body."""
    spaces = []
    for m in _NAMESPACE.finditer(text):
        end = _closing(text, m.end())
        spaces.append((m.end(), end if end is not None else len(text), m.group(1)))
    return spaces


def constants(text):
    """The `constexpr` numbers the text declares, by name; those inside a
    namespace also by `Namespace::name` (kept as `Namespace__name`)."""
    spaces = _namespaces(text)
    names = {}

    def declare(at, name, number):
        names[name] = number
        for start, end, space in spaces:
            if start <= at < end:
                names[space + "__" + name] = number

    for m in _CONSTANT.finditer(text):
        for declarator in _split(m.group(1)):
            name, _, expression = declarator.partition("=")
            name = name.strip()
            number = evaluate(expression, names)
            if re.fullmatch(r"\w+", name) and number is not None:
                declare(m.start(), name, number)
    return names


def enumerators(text, names=None):
    """The enumerators of the text's unscoped enums (`enum : T { A = 0, B }`),
    by name and, inside a namespace, by `Namespace::name`; their values may
    use the text's constants."""
    names = constants(text) if names is None else names
    spaces = _namespaces(text)
    found = {}
    for m in _ENUM.finditer(text):
        number = -1
        for enumerator in _split(m.group(1)):
            name, equals, expression = enumerator.partition("=")
            name = name.strip()
            if not name:
                continue
            number = evaluate(expression, {**names, **found}) if equals else (
                None if number is None else number + 1)
            if re.fullmatch(r"\w+", name) and number is not None:
                found[name] = number
                for start, end, space in spaces:
                    if start <= m.start() < end:
                        found[space + "__" + name] = number
    return found


def _item(text, names):
    if text.startswith("{"):
        if not text.endswith("}"):
            raise TableError(f"a row is not closed: {text[:40]}")
        return [_item(t, names) for t in _split(text[1:-1])]
    string = _STRING.fullmatch(text)
    if string:
        return string.group(1)
    if text == "nullptr":
        return None
    number = evaluate(text, names)
    return Unresolved(text) if number is None else number


def table(text, array, names=None):
    """The rows of the array `array[]` (or `array[N]`, or `array[N][M]`) in
    the text, each a list of its items, nested where the row nests braces."""
    names = constants(text) if names is None else names
    head = re.search(r"\b" + re.escape(array) + r"\s*(?:\[[^\]]*\]\s*)+=\s*\{", text)
    if head is None:
        raise TableError(f"no array {array}[] in the source")
    end = _closing(text, head.end())
    if end is None:
        raise TableError(f"the array {array}[] is not closed")
    rows = [_item(t, names) for t in _split(text[head.end():end - 1])]
    size = re.search(r"\[\s*(\w+)\s*\]", text[head.start():head.end()])
    if size and evaluate(size.group(1), names) not in (None, len(rows)):
        raise TableError(f"{array}[] holds {len(rows)} rows, not {size.group(1)}")
    return rows


def vector(text, name, names=None):
    """The (x, y, z) of a named constant `constexpr Vec3 name{x, y, z};` (or `= {x, y, z}`)."""
    names = constants(text) if names is None else names
    m = re.search(r"\bconstexpr\s+Vec3\s+" + re.escape(name) + r"\s*=?\s*\{([^{}]*)\}\s*;", text)
    if m is None:
        raise TableError(f"no constant Vec3 {name} in the source")
    values = [evaluate(item, names) for item in _split(m.group(1))]
    if len(values) != 3 or any(v is None for v in values):
        raise TableError(f"{name} is not three numbers: {m.group(1).strip()}")
    return tuple(float(v) for v in values)
