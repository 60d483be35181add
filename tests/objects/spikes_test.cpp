// The spike grid's cycle and its collision boxes.
#include <gtest/gtest.h>

#include <string>

#include "objects/common/spikes.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"

namespace {

using objtest::ObjectTest;

// Grids are spawned through the real task loop and judged by what they leave in their work and
// collision entries. Spawn creates a task, fills in its parameters and runs one pass; the tests
// then read entry 0, the base box, and entry 1, the spikes box, whose disabled flag tells whether
// the grid hurts.
class SpikesTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        PlacePlayer0(0, 0, 0); // keeps the grid in range
    }
    Task* Spawn(float sx, float sz, int32_t rx) {
        Task* t = CreateTask(kTaskWork, 3, InitSpikes);
        // Set before the first pass, because InitSpikes takes the cell counts and the wall turn
        // from these values when it runs.
        t->work->scale = {sx, 0, sz};
        t->work->rotation.x = rx;
        RunAllTasks();
        ResetCollisionLists();
        return t;
    }
};

TEST_F(SpikesTest, HarmForSixtyOfEveryHundredAndFortyPasses) {
    Task* t = Spawn(2, 3, 0);
    std::string harm;
    for (int i = 0; i < 280; ++i) {
        RunAllTasks();
        ResetCollisionLists();
        harm += (GetCollisionEntry(t->work, 1)->flags & kEntryDisabled) == 0 ? 'X' : '.';
        if (t->work->mode == kSpikesUp) { EXPECT_EQ(t->work->workFloatB, 6.0f); }
        if (t->work->mode == kSpikesHidden) { EXPECT_EQ(t->work->workFloatB, 0.0f); }
    }
    // 60 hidden, 10 rising (armed as the last one ends), 60 up, 10 sinking.
    const std::string up(60, 'X');
    // The 80 harmless passes are 10 sinking, 60 hidden and 10 rising, so the second armed run
    // starts at 69 + 60 + 80 = 209, one 140-pass cycle after the first.
    EXPECT_EQ(harm, std::string(69, '.') + up + std::string(80, '.') + up + std::string(11, '.'));
}

TEST_F(SpikesTest, GridCountsAndBoxesFollowScaleAndWallRotation) {
    struct Case { float sx, sz; int32_t rx; uint16_t nx, nz; int32_t keptRx; bool wall; };
    const Case cases[] = {
        {0.0f, 0.0f, 0, 1, 1, 0, false},        // a grid never has fewer than one cell
        {2.9f, 4.0f, 0x8123, 2, 4, 0x8000, false},
        {3.0f, 1.0f, 0x4000, 3, 1, 0x4000, true},
        {1.0f, 2.0f, 0xC0FF, 1, 2, 0xC000, true},
    };
    for (const Case& c : cases) {
        Task* t = Spawn(c.sx, c.sz, c.rx);
        // Both counts share one word: x in the low 16 bits, z above them.
        EXPECT_EQ(t->work->workWordA & 0xFFFF, c.nx);
        EXPECT_EQ(t->work->workWordA >> 16, c.nz);
        EXPECT_EQ(t->work->rotation.x, c.keptRx);
        const CollisionEntry* base = GetCollisionEntry(t->work, 0);
        const CollisionEntry* spikes = GetCollisionEntry(t->work, 1);
        ASSERT_NE(spikes, nullptr);
        const float w = c.nx * 7.5f, d = c.nz * 7.5f;
        EXPECT_EQ(base->a, w);
        // On a wall b and c trade places: 3 by 1 cells give a 22.5, b 7.5 and c 3.5.
        EXPECT_EQ(c.wall ? base->c : base->b, 3.5f) << c.rx;
        EXPECT_EQ(c.wall ? base->b : base->c, d) << c.rx;
        EXPECT_EQ(c.wall ? spikes->b : spikes->c, d - 1.0f) << c.rx;
        EXPECT_EQ(spikes->damage, 0x2E);
        EXPECT_NE(spikes->flags & kEntryDisabled, 0u); // harmless until fully up
        FreeTask(t);
    }
}

} // namespace
