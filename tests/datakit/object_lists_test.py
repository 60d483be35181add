"""The kit's reader of the game's object-list rows (tools/datakit/object_lists.py)."""
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "datakit"))

import object_lists  # noqa: E402

SOURCE = r'''
namespace {
constinit const ObjectListEntry kOther[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "WRONG"},
};
constinit const ObjectListEntry kKinds[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "RING   "}, // spaces are part of the name
    /* {2, 3, 1, 0.0f, 0, nullptr, "COMMENTED OUT"}, */
    // {2, 3, 1, 0.0f, 0, nullptr, "ALSO OUT"},
    {6, 3, 1, 160000.0f, 0, GrassMain,
     "CMN KUSA"},
    {2, 3, 0, 0.0f, 0, nullptr, nullptr},                // a row without a name keeps its index
    {2, 3, 1, kCommonObjectRange, 0, TidemarlSceneryMain<kSceneryKomomo>, "O KOMOMO   "},
};
}
'''

COMMON = r'''
inline constexpr ObjectListEntry kRingKind = {2, 3, 1, 360000.0f, 0, RingMain, "RING   "};
// A row that is commented out: inline constexpr ObjectListEntry kGone = {2, 3, 1, 0.0f, 0, G, "GONE"};
inline constexpr ObjectListEntry kSpringKind = {2, 2, 1, 360000.0f, 0, SpringMain,
                                                "SPRING "};
inline constexpr ObjectListEntry kUnplacedKind = {2, 3, 0, 0.0f, 0, nullptr, nullptr};
inline constexpr ObjectListEntry CommonObjectKinds[kCommonObjectKindCount] = {kRingKind, kSpringKind};
'''


class ObjectListRows(unittest.TestCase):
    def test_rows_in_order_with_comments_and_unnamed_rows(self):
        self.assertEqual(object_lists.parse_rows(SOURCE),
                         ["RING   ", "CMN KUSA", None, "O KOMOMO   "])
        self.assertEqual(object_lists.parse_rows(SOURCE, "kOther"), ["WRONG"])

    def test_faults_are_reported_not_guessed(self):
        cases = {
            "no array": "constinit const ObjectListEntry kSomething[] = {};",
            "not closed": 'constinit const ObjectListEntry kKinds[] = { {1, "A"},',
            "row without a name": 'constinit const ObjectListEntry kKinds[] = { {1, "A"}, {2, Main}, };',
        }
        for what, text in cases.items():
            with self.subTest(what), self.assertRaises(object_lists.ObjectListError):
                object_lists.parse_rows(text)

    def test_common_rows_by_name_and_lists_that_begin_with_them(self):
        common = object_lists.common_rows(COMMON)
        named, order = common
        self.assertEqual({k: row[-1] for k, row in named.items()},
                         {"kRingKind": "RING   ", "kSpringKind": "SPRING ", "kUnplacedKind": None})
        self.assertEqual([row[-2:] for row in order], [["RingMain", "RING   "], ["SpringMain", "SPRING "]])
        text = (
            "constexpr auto kKinds = CommonKindsThen({\n"
            '    {2, 3, 1, 0.0f, 0, OwnMain, "OWN"}, // 21\n'
            "    kUnplacedKind,\n"
            "    kSpringKind,\n"
            "});\n")
        self.assertEqual(object_lists.parse_rows(text, common=common), ["RING   ", "SPRING ", "OWN", None, "SPRING "])
        # The rows that name a routine: the unplaced row names none.
        self.assertEqual([row[-2] for row in object_lists.parse_list(text, common=common)],
                         ["RingMain", "SpringMain", "OwnMain", None, "SpringMain"])
        named = 'constinit const ObjectListEntry kKinds[] = { kSpringKind, {2, 3, 1, 0.0f, 0, A, "A"}, kRingKind };'
        self.assertEqual(object_lists.parse_rows(named, common=common), ["SPRING ", "A", "RING   "])

    def test_lists_written_by_the_indices_they_place(self):
        common = object_lists.common_rows(COMMON)
        text = (
            "constexpr size_t kLast = 4;\n"
            "constexpr auto kKinds = KindsAt<kLast + 1>({\n"
            "    {1, kSpringKind},\n"
            '    {kLast, {2, 3, 1, 0.0f, 0, EmblemMain, "EMBLEM"}},\n'
            "});\n")
        self.assertEqual(object_lists.parse_rows(text, common=common), [None, "SPRING ", None, None, "EMBLEM"])
        faults = {
            "index past the list": "{5, kSpringKind}",
            "index placed twice": "{1, kSpringKind}, {1, kRingKind}",
            "no index": "kSpringKind",
            "unknown row": "{1, kLostKind}",
        }
        for what, rows in faults.items():
            with self.subTest(what), self.assertRaises(object_lists.ObjectListError):
                object_lists.parse_rows("constexpr auto kKinds = KindsAt<5>({" + rows + "});", common=common)

    def test_unknown_common_names_are_faults(self):
        common = object_lists.common_rows(COMMON)
        with self.assertRaises(object_lists.ObjectListError):
            object_lists.parse_rows("constinit const ObjectListEntry kKinds[] = { kSpringKind, kLostKind };",
                                    common=common)
        with self.assertRaises(object_lists.ObjectListError):
            object_lists.common_rows(COMMON.replace("kSpringKind};", "kSpringKind, kLostKind};"))

    def test_the_game_header_gives_twenty_one_common_kinds(self):
        named, order = object_lists.common_rows((ROOT / object_lists.COMMON).read_text(encoding="utf-8"))
        self.assertEqual(len(order), 21)
        self.assertEqual(order[0][-1], "RING   ")
        self.assertEqual(order[20][-1], "WALL   ")

    def test_every_stage_list_the_kit_places_reads_whole(self):
        # Each list the kit's set files index is read from the game's source;
        # the game's own row count is the number of "{" rows in its array.
        for stage in ("tidemarl", "gusteryn", "lumifair", "lumitrack", "rushvane", "dunmarro", "nimbrel", "aerolune",
                      "cindrel"):
            with self.subTest(stage):
                names = object_lists.kinds(stage)
                self.assertGreater(len(names), 10)
                self.assertTrue(all(n is None or n.strip() for n in names))


if __name__ == "__main__":
    unittest.main()
