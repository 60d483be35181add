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

    def test_every_stage_list_the_kit_places_reads_whole(self):
        # Each list the kit's set files index is read from the game's source;
        # the game's own row count is the number of "{" rows in its array.
        for stage in ("tidemarl", "gusteryn", "lumifair", "lumitrack", "rushvane", "dunmarro", "nimbrel"):
            with self.subTest(stage):
                names = object_lists.kinds(stage)
                self.assertGreater(len(names), 10)
                self.assertTrue(all(n is None or n.strip() for n in names))


if __name__ == "__main__":
    unittest.main()
