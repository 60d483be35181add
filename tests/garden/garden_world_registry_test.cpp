// The world registry: slots by kind, the count-bounded scan, links and
// commands, and the gardens' ground cells.
#include <cmath>

#include "core/game_random.h"
#include "garden/core/world_registry.h"
#include "garden_fixture.h"

namespace {

// Exercises the registry that attaches a world entry to a task, using tasks that do no work of
// their own, and then checks the static cell grids of the gardens. Registration puts a task in a
// slot of its kind, and the entry reached through the task carries that slot, its link and its
// link id. Lookup, linking and commands all go through this shared state, so every registry test
// starts from a reset. The grid test needs none of it and runs without the fixture.
class GardenRegistryTest : public GardenTest {
protected:
    void SetUp() override {
        GardenTest::SetUp();
        // The tests equate slot numbers with registration order, so entries left from before would
        // shift every expected slot and count.
        AL_ResetWorldRegistry();
    }
    Task* NewTask() { return CreateTask(kTaskWork, 4, NullFunction); }
};

TEST_F(GardenRegistryTest, AKindTakesItsLimitAndTheLowestFreeSlotAfterARemoval) {
    Task* tasks[33];
    for (int i = 0; i < 32; ++i) {
        tasks[i] = NewTask();
        ASSERT_EQ(AL_RegisterWorldEntry(kWorldKindCreature, tasks[i], 0, nullptr), 1) << i;
    }
    tasks[32] = NewTask();
    EXPECT_EQ(AL_RegisterWorldEntry(kWorldKindCreature, tasks[32], 0, nullptr), 0);
    // A refused task is left with no entry, so its kind reads -1 and it can be registered again
    // later.
    EXPECT_EQ(AL_GetWorldKind(tasks[32]), -1);
    EXPECT_EQ(AL_GetWorldEntryCount(kWorldKindCreature), 32);
    AL_RemoveWorldEntry(tasks[5]);
    AL_RemoveWorldEntry(tasks[9]);
    ASSERT_EQ(AL_RegisterWorldEntry(kWorldKindCreature, tasks[32], 0, nullptr), 1);
    EXPECT_EQ(AL_GetWorldEntryByIndex(kWorldKindCreature, 5), tasks[32]);
    EXPECT_EQ(tasks[32]->worldEntry->slot, 5);
    // Other kinds keep their own limits.
    const struct {
        int32_t kind, limit;
    } limits[] = {{kWorldKindEgg, 16}, {kWorldKindAnimal, 10}, {kWorldKindFruit, 48}, {kWorldKindHat, 32}};
    for (const auto& l : limits) {
        // The bound of 64 ends the loop if a kind never refuses, so a lost limit shows as a wrong
        // count, not a hang.
        int n = 0;
        while (AL_RegisterWorldEntrySimple(l.kind, NewTask(), 0) == 1 && n < 64) ++n;
        EXPECT_EQ(n, l.limit) << l.kind;
    }
}

TEST_F(GardenRegistryTest, TheScanLooksOnlyAtAsManySlotsAsTheKindCounts) {
    Task* t[3] = {NewTask(), NewTask(), NewTask()};
    for (Task* task : t) AL_RegisterWorldEntrySimple(kWorldKindFruit, task, 0);
    AL_RemoveWorldEntry(t[0]);
    // Removal leaves a hole: the two fruits stay in slots 1 and 2, while a count of 2 lets the
    // scan reach only slots 0 and 1.
    EXPECT_EQ(AL_GetWorldEntryCount(kWorldKindFruit), 2);
    EXPECT_EQ(AL_GetWorldEntry(kWorldKindFruit, 0), t[1]);
    EXPECT_EQ(AL_GetWorldEntry(kWorldKindFruit, 1), nullptr); // slot 2 lies past the count
    EXPECT_EQ(AL_GetWorldEntry(kWorldKindFruit, 48), nullptr);
}

TEST_F(GardenRegistryTest, LinksTakeIdsThatWrapAfter255AndUnlinkAsTheyWere) {
    Task* a = NewTask();
    Task* b = NewTask();
    Task* c = NewTask();
    AL_RegisterWorldEntrySimple(kWorldKindCreature, a, 0);
    AL_RegisterWorldEntrySimple(kWorldKindFruit, b, 0);
    AL_RegisterWorldEntrySimple(kWorldKindCreature, c, 0);
    AL_LinkWorldEntries(a, b);
    const uint16_t first = a->worldEntry->linkId;
    EXPECT_EQ(b->worldEntry->linkId, first);
    // Each relink of the same pair takes a new id. From a first id of 0, this loop makes 254 links
    // and ends at id 254, so the next two give 255 and 0.
    for (int i = first + 1; i < 255; ++i) AL_LinkWorldEntries(a, b);
    AL_LinkWorldEntries(a, b);
    EXPECT_EQ(a->worldEntry->linkId, 255);
    AL_LinkWorldEntries(a, b);
    EXPECT_EQ(a->worldEntry->linkId, 0);

    EXPECT_EQ(AL_GetMutualLinkOfKind(a, kWorldKindFruit), b->worldEntry);
    EXPECT_EQ(AL_SendWorldCommand(a, 7), 1);
    // Taking a command also clears it, so the second take returns 0.
    EXPECT_EQ(AL_TakeWorldCommand(b), 7);
    EXPECT_EQ(AL_TakeWorldCommand(b), 0);

    // c takes b one way: b still links to a; unlinking c leaves b's link but
    // not its id.
    AL_LinkWorldEntryOneWay(c, b);
    EXPECT_EQ(AL_IsLinkedElsewhere(c, b), 1);
    EXPECT_EQ(AL_GetMutualLink(c), nullptr);
    AL_UnlinkWorldEntry(c);
    EXPECT_EQ(b->worldEntry->link, a->worldEntry);
    EXPECT_EQ(b->worldEntry->linkId, kWorldNoLink);
    // A task without an entry is answered with nothing.
    Task* none = NewTask();
    EXPECT_EQ(AL_LinkWorldEntries(none, a), 0);
    EXPECT_EQ(AL_GetWorldTargetTask(none), nullptr);
    EXPECT_EQ(AL_TakeWorldCommand(none), 0);
}

TEST(GardenCellsTest, EachGardenHasItsCellCountsByAttribute) {
    const struct {
        int32_t stage, zeros, ones, nines;
    } gardens[] = {{4, 674, 765, 161}, {5, 949, 576, 75}, {6, 490, 868, 242}};
    for (const auto& g : gardens) {
        const int32_t* grid = AL_GetGardenCellGrid(g.stage);
        ASSERT_NE(grid, nullptr);
        int counts[10] = {};
        for (int i = 0; i < 1600; ++i) {
            // Checked before counting because the value indexes the ten counters. The three
            // expected counts of a garden add up to 1600, as in 674 + 765 + 161.
            ASSERT_TRUE(grid[i] == 0 || grid[i] == 1 || grid[i] == 9);
            ++counts[grid[i]];
        }
        EXPECT_EQ(counts[0], g.zeros) << g.stage;
        EXPECT_EQ(counts[1], g.ones) << g.stage;
        EXPECT_EQ(counts[9], g.nines) << g.stage;
    }
    EXPECT_EQ(AL_GetGardenCellGrid(2), nullptr);
}

} // namespace
