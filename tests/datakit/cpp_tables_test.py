"""The kit's reader of the game's brace-initialised tables (tools/datakit/cpp_tables.py)
and the tables the kit reads with it (tools/datakit/game_tables.py)."""
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "datakit"))

import cpp_tables  # noqa: E402
import game_tables  # noqa: E402
import shapes  # noqa: E402

SOURCE = cpp_tables.strip_comments(r'''
namespace Level {
inline constexpr int Beach = 1;
inline constexpr int Hill = 38;
} // namespace Level
constexpr uint16_t kListEnd = 43;
constexpr float kBridgeX = 2803.0f, kBridgeZ = 365.0f;
constexpr float kBridgeStartX = kBridgeX - 75.0f, kBridgeEndX = (kBridgeX + 1150.0f) + 75.0f;
constexpr int Beach = 99;   // a bare name of the same spelling outside the namespace

constexpr StartRow kStartRows0Old[] = {
    {1, 0, 111.0f, 111.0f, 111.0f, 0},
};
constexpr StartRow kStartRows0[] = {
    {1, 0, -9.0f, 16.0f, 4.0f, 0x6000},
    /* {1, 1, 0.0f, 0.0f, 0.0f, 0}, */
    // {1, 2, 0.0f, 0.0f, 0.0f, 0},
    {Level::Beach, 2, -1.5e2f, .5f, 16.0F, -0x10},
    {Level::Hill, 0, 200.0f, -60.0f,
     0.0f, 0},
    {kListEnd, 0, 0.0f, 0.0f, 0.0f, 0},
};
constexpr Vec3 kCorners[] = {
    {kBridgeStartX, 8.0f, kBridgeZ}, {kBridgeEndX, 8.0f, kBridgeZ},
};
const Course Courses[2] = {
    {kCorners, static_cast<int>(std::size(kCorners)), 5},
    {nullptr, 0, -1},
};
const Ground Grounds[2] = {
    {{2900.0f, -421.0f, -1665.0f}, 1800.0f},
    {{3254.0f, -430.0f, -1665.0f}, 900.0f},
};
const Vec3 kPoints[2][3] = {
    {{1, 1.75f, -2}, {kBridgeX, 0, 0}, {3, 4, 5}},
    {{-1, 0, 0.5f}, {0, 0, 0}, {6, 7, 8}},
};
namespace Offset {
enum : uint32_t {
    First = 4,
    Second,          // follows the first
    Third = kListEnd << 8 | Second,
};
} // namespace Offset
enum class Mode : uint8_t { Idle, Run = 7, Stop };
constexpr const char* kPictures[] = {"neon01", "s_w18 // x", nullptr, "tokei3"};
constexpr Vec3 kRideEnd{-154.1f, kBridgeX + 1.0f, -1000};
constexpr Vec3 kOldEnd = {1.0f, 2.0f, 3.0f};
constexpr Vec3 kBadEnd{1.0f, 2.0f};
constexpr Vec3 kLostEnd{1.0f, kNowhere, 3.0f};
const Entry kNamed[] = {
    {'"', "A, {B}", Main, "C // not a comment"},   // a quote in a character literal opens no string
    {'}', ','},
};
''')


class Reader(unittest.TestCase):
    def test_rows_are_read_in_order_with_their_constants(self):
        names = cpp_tables.constants(SOURCE)
        self.assertEqual(cpp_tables.table(SOURCE, "kStartRows0", names), [
            [1, 0, -9.0, 16.0, 4.0, 0x6000],
            [1, 2, -150.0, 0.5, 16.0, -16],   # Level::Beach is the namespace's 1, not the bare 99
            [38, 0, 200.0, -60.0, 0.0, 0],
            [43, 0, 0.0, 0.0, 0.0, 0],
        ])
        self.assertEqual(cpp_tables.table(SOURCE, "kCorners", names),
                         [[2728.0, 8.0, 365.0], [4028.0, 8.0, 365.0]])

    def test_nested_rows_and_items_kept_as_text(self):
        self.assertEqual(cpp_tables.table(SOURCE, "Grounds"),
                         [[[2900.0, -421.0, -1665.0], 1800.0], [[3254.0, -430.0, -1665.0], 900.0]])
        courses = cpp_tables.table(SOURCE, "Courses")
        self.assertEqual(courses[0][0], "kCorners")
        self.assertIsInstance(courses[0][0], cpp_tables.Unresolved)
        self.assertEqual(courses[0][1], "static_cast<int>(std::size(kCorners))")
        self.assertEqual(courses[0][2], 5)
        self.assertEqual(courses[1], [None, 0, -1])
        # An array of arrays: a row per outer index, each its own rows.
        self.assertEqual(cpp_tables.table(SOURCE, "kPoints"),
                         [[[1, 1.75, -2], [2803.0, 0, 0], [3, 4, 5]], [[-1, 0, 0.5], [0, 0, 0], [6, 7, 8]]])
        # Commas, braces and slashes inside a string belong to the string.
        self.assertEqual(cpp_tables.table(SOURCE, "kPictures"), ["neon01", "s_w18 // x", None, "tokei3"])
        self.assertEqual(cpp_tables.table(SOURCE, "kNamed"), [["'\"'", "A, {B}", "Main", "C // not a comment"], ["'}'", "','"]])

    def test_constant_expressions(self):
        names = {"k": 4, "Level__Hill": 38}
        cases = [("7 / 2", 3), ("-7 / 2", -3), ("7.0f / 2", 3.5), ("0xA000", 0xA000), ("0xAf", 0xAF), ("0xFFu", 0xFF), (".5f", 0.5), ("2u", 2), ("k * -2 + 1", -7),
                 ("Level::Hill", 38), ("1e2f", 100.0), ("k << 8 | 3", 0x403), ("0xF0 >> 4 & 6", 6), ("unknown + 1", None), ("f(1)", None), ("1 / 0", None),
                 ("\"text\"", None)]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(cpp_tables.evaluate(text, names), expected)

    def test_faults_are_reported_not_guessed(self):
        cases = {
            "no array": ("kMissing", SOURCE),
            "a longer name is another array": ("kStartRows", SOURCE),
            "not closed": ("kRows", "const Row kRows[] = { {1, 2}, {3, 4},"),
            "fewer rows than its size": ("kRows", "const Row kRows[3] = { {1, 2}, {3, 4}, };"),
            "fewer rows than its outer size": ("kRows", "const Row kRows[3][2] = { {{1}, {2}}, };"),
        }
        for what, (array, text) in cases.items():
            with self.subTest(what), self.assertRaises(cpp_tables.TableError):
                cpp_tables.table(text, array)


class Enumerators(unittest.TestCase):
    def test_values_count_on_from_the_last_given(self):
        found = cpp_tables.enumerators(SOURCE)
        self.assertEqual((found["Offset__First"], found["Offset__Second"], found["Offset__Third"]),
                         (4, 5, 43 << 8 | 5))
        self.assertEqual((found["Idle"], found["Run"], found["Stop"]), (0, 7, 8))
        # Enumerators are not constants: a table names them only where its caller adds them.
        self.assertNotIn("Offset__First", cpp_tables.constants(SOURCE))


class Vectors(unittest.TestCase):
    def test_named_vectors_with_their_constants(self):
        self.assertEqual(cpp_tables.vector(SOURCE, "kRideEnd"), (-154.1, 2804.0, -1000.0))
        self.assertEqual(cpp_tables.vector(SOURCE, "kOldEnd"), (1.0, 2.0, 3.0))

    def test_faults_are_reported_not_guessed(self):
        for name in ("kBadEnd", "kLostEnd", "kNoSuchEnd", "kCorners"):
            with self.subTest(name), self.assertRaises(cpp_tables.TableError):
                cpp_tables.vector(SOURCE, name)


class GameTables(unittest.TestCase):
    """The game's own tables, read from its source: each start row the kit
    places records from stands above the floor the game lays there."""

    def test_start_rows_stand_on_the_game_floors(self):
        tidemarl = game_tables.level("Tidemarl")
        corner = game_tables.tidemarl_course(0)[0]
        self.assertEqual(game_tables.start_floor(tidemarl, 0), corner)
        (centre, side) = game_tables.gusteryn_grounds()[0]
        floor = game_tables.start_floor(game_tables.level("Gusteryn"), 0)
        self.assertEqual(floor[1], centre[1])
        self.assertTrue(all(abs(floor[i] - centre[i]) <= side / 2 for i in (0, 2)))

    def test_courses_and_grounds_are_whole(self):
        for act in range(3):
            with self.subTest(act=act):
                corners = game_tables.tidemarl_course(act)
                self.assertGreaterEqual(len(corners), 2)
                self.assertTrue(all(len(c) == 3 and all(isinstance(v, float) for v in c) for c in corners))
        self.assertEqual(sorted(game_tables.gusteryn_grounds()), [0, 1, 2])

    def test_character_nodes_lie_in_the_kit_model(self):
        # Each body node a character's code names is a part of its own, inside
        # the object table the kit writes for him, and the kit's figure puts a
        # part there.
        cases = [("RYN", "kRynNodes", "characters/ryn/ryn_nodes.h",
                  ("weapon hand", "attachment", "left thigh", "left shin", "right thigh", "right shin")),
                 ("Q702", "kQ702Nodes", "characters/q702/q702_nodes.h",
                  ("turret mount", "booster mount", "gun arm", "chest", "beam hand")),
                 ("BRAKKLOD", "kBrakklodNodes", "characters/brakklod/brakklod_nodes.h",
                  ("claws", "second claws", "shell", "sway", "sway tip", "helper anchor", "helper part")),
                 ("GUB", "kGubNodes", "characters/gub/gub_nodes.h",
                  ("helper wrist", "helper hand", "water anchor", "water part", "rod", "rod part")),
                 ("ZIBEX", "kZibexNodes", "characters/zibex/zibex_nodes.h",
                  ("body", "face", "left wrist", "right wrist", "left ankle", "right ankle", "left hand",
                   "right hand", "left foot", "right foot", "left shin", "right shin", "swinging part")),
                 ("FENNO", "kTorvyNodes", "characters/torvy/torvy_nodes.h",
                  ("first ground rotor", "first flight rotor", "first rotor", "second ground rotor",
                   "second flight rotor", "second rotor", "upgrade parts", "upgrade meshes", "sway", "second sway",
                   "left forearm", "left hand", "right forearm", "right hand"))]
        for prefix, array, path, body in cases:
            with self.subTest(prefix):
                nodes = game_tables.character_nodes(array, path)
                self.assertEqual(len({nodes[p] for p in body}), len(body))
                self.assertTrue(all(0 <= nodes[p] < shapes.CHARACTER_NODES[prefix] for p in body))
                layout = shapes.layout_of(prefix)
                placed = set(layout.bones.values()) | {tag[0] for tag in layout.tags}
                for part in body:
                    self.assertIn(nodes[part], placed, part)

    def test_bound_head_nodes_lie_in_the_kit_model(self):
        # The head controls' nodes are bound below the character folders;
        # the kit reads those rows, so each head and eye is a part of the
        # kit's figure, the head where the figure's head is.
        cases = [("ZIBEX", "kZibexHeadNodes"), ("FENNO", "kTorvyHeadNodes"), ("FENNO", "kTorvySecondHeadNodes"),
                 ("BRAKKLOD", "kBrakklodHeadNodes"), ("RYN", "kRynHeadNodes"), ("GUB", "kGubHeadNodes")]
        for prefix, array in cases:
            with self.subTest(array):
                head, *eyes = game_tables.rows(array, "core/bind/character_tables.cpp")
                layout = shapes.layout_of(prefix)
                tags = {tag[0]: tag[1] for tag in layout.tags}
                self.assertTrue(layout.bones["head"] == head or tags.get(head) == "head", head)
                self.assertEqual([tags.get(eye) for eye in eyes], ["head", "head"])
        trees = game_tables.rows("kGubLureTrees", "core/bind/character_tables.cpp")
        self.assertEqual(len(set(trees)), 5)
        self.assertLessEqual(set(trees), {tree[0] for tree in shapes.layout_of("GUB").trees})

    def test_a_missing_row_is_an_error(self):
        with self.assertRaises(cpp_tables.TableError):
            game_tables.start(game_tables.level("Tidemarl"), 9)
        with self.assertRaises(cpp_tables.TableError):
            game_tables.constant("kNoSuchConstant", "core/ids.h")


if __name__ == "__main__":
    unittest.main()
