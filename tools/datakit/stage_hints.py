"""The stage levels' hint files: one per level with a hint table (1-10 and
12) and text language, "stg04_mes_e.bin", laid out as a hub field's message
file (fields.message_file) with no walker entries and addresses that are
offsets in the file.

Each hint's text names its file and its number ("stg04 hint e 3"), and every
third hint has a second alternative ("... 2 b") that is never chosen, so a
hint read from the wrong level, language, entry or page group shows in the
box an orb or a hint box opens.
"""
import fields

LEVELS = list(range(1, 11)) + [12]
BUILD_BASE = 0
HINTS = 16


def file_name(level, language):
    return "stg%02d_mes_%s.bin" % (level, language)


def label(level, language, hint):
    return "stg%02d hint %s %d" % (level, language, hint)


def write(system):
    for level in LEVELS:
        for language in fields.LANGUAGES:
            data = fields.message_file("stg%02d" % level, BUILD_BASE, 0, HINTS, "hint", language)
            (system / file_name(level, language)).write_bytes(data)


def check(system, problems):
    for level in LEVELS:
        for language in fields.LANGUAGES:
            name = file_name(level, language)
            path = system / name
            if not path.is_file():
                problems.append("%s: missing" % name)
                continue
            data = path.read_bytes()
            if len(data) > fields.MESSAGE_BUFFER:
                problems.append("%s: %d bytes, larger than the message buffer" % (name, len(data)))
                continue
            try:
                entries = fields.read_message_file(data, BUILD_BASE, 0)
            except (ValueError, IndexError) as error:
                problems.append("%s: %s" % (name, error))
                continue
            if len(entries) != HINTS or entries[0] != [label(level, language, 0)]:
                problems.append("%s: %d hints, the first reads %r" % (name, len(entries), entries[:1]))
