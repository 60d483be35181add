// The boss title: its glyph cells, its place, and how long it lives.
#include <gtest/gtest.h>

#include <string>

#include "core/heap.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/primitives.h"
#include "player/player_fixture.h"

namespace {

// Checks how a boss title turns its name into glyph cells and texture rectangles, where it is
// placed, and how many passes it lives. The first test reads the work right after creation, before
// any pass has run, so no letter is shown yet. The second runs the title's task list one pass at a
// time and notes when the shown-letter count changes.
TEST(BossTitle, GlyphCellsAndTheirRectangles) {
    PlayerWorld world;
    // Takes both ends of the digit, capital and small-letter ranges; the characters from the bar
    // on all share cell 63.
    const std::string name = "09AZaz{|# }";
    const int32_t cells[] = {0, 9, 10, 35, 36, 61, 62, 63, 63, 63, 63};
    Task* t = CreateBossTitle(name.c_str(), 100, 200, 5);
    ASSERT_NE(t, nullptr);
    const BossTitleWork* w = BossTitleWorkOf(t);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->letterCount, static_cast<int8_t>(name.size()));
    EXPECT_EQ(w->lettersShown, 0);
    EXPECT_EQ(std::string(w->name), name);
    for (size_t i = 0; i < name.size(); ++i) {
        SCOPED_TRACE(name[i]);
        EXPECT_EQ(BossTitleGlyph(name[i]), cells[i]);
        const SpriteFrame& f = w->frames[i];
        EXPECT_EQ(f.width, 32);
        EXPECT_EQ(f.height, 32);
        // Eight cells to a row: cell 35 is column 3, row 4, so u runs 96 to 127 and v 128 to 159,
        // both ends included.
        EXPECT_EQ(f.u0, cells[i] % 8 * 32);
        EXPECT_EQ(f.v0, cells[i] / 8 * 32);
        EXPECT_EQ(f.u1, f.u0 + 31);
        EXPECT_EQ(f.v1, f.v0 + 31);
    }
    EXPECT_FLOAT_EQ(t->work->position.x, 100.0f);
    EXPECT_FLOAT_EQ(t->work->position.y, 200.0f);
    // An x of -1 asks for centring: seven letters 32 wide reach 112 left of 320, giving 208.
    Task* centred = CreateBossTitle("Murko 0", -1, 240, 60);
    EXPECT_FLOAT_EQ(centred->work->position.x, 320.0f - 7 * 16.0f);
}

// A title of n letters made with delay d shows its first letter on pass
// d + 1, its last on pass d + 1 + 20 (n - 1), and lives d + 20 (n - 1) + 153
// passes in all.
TEST(BossTitle, LifeFollowsTheDelayAndTheLetters) {
    struct Case {
        const char* name;
        int32_t delay;
    } const cases[] = {{"A", 0}, {"Murko 0", 60}, {"Perfect Murko", 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world;
        Task* t = CreateBossTitle(c.name, -1, 240, c.delay);
        ASSERT_NE(t, nullptr);
        const int n = static_cast<int>(std::string(c.name).size());
        int passes = 0, first = 0, last = 0;
        // The 2000 limit keeps a title that does not end from hanging the test; the longest case
        // needs 513 passes.
        while (IsTaskLive(t) && t->exec == BossTitleExec && passes < 2000) {
            const BossTitleWork* w = BossTitleWorkOf(t);
            const int shown = w != nullptr ? w->lettersShown : -1;
            RunTaskList(1);
            ++passes;
            const BossTitleWork* after = BossTitleWorkOf(t);
            if (after != nullptr && after->lettersShown != shown) {
                // With one letter both conditions hold on the same pass, so first and last are
                // equal.
                if (after->lettersShown == 1) first = passes;
                if (after->lettersShown == n) last = passes;
            }
        }
        EXPECT_EQ(first, c.delay + 1);
        EXPECT_EQ(last, c.delay + 1 + 20 * (n - 1));
        EXPECT_EQ(passes, c.delay + 20 * (n - 1) + 153);
    }
}

} // namespace
