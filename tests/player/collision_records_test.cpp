/*
 * Tests collision records from creation, through entry access and registration, to a collision
 * pass. Records are built from a table of shape entries, either copied or shared with the caller,
 * and hang off a task's work. RegisterCollision then files a record in a list for its kind, which
 * RunCollisionChecks works from. Those lists are global, as are the heap and the task system, so a
 * case that fills them has to reset them before the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/player/collision_fixture.h"

namespace {

using CollisionRecords = CollisionWorld;

TEST_F(CollisionRecords, InitCopiesEntriesSetsFlagsAndRadius) {
    struct Case {
        uint8_t kind;
        CollisionEntry e;
        float radius;
        bool attackable;
    };
    // The centre lies 5 from the origin (3, 4, 0) and the sphere adds 2, so the reach is 7 before
    // the 1.01 margin.
    CollisionEntry offset = MakeEntry(kShapeSphere, 2.0f);
    offset.centre = {3.0f, 4.0f, 0.0f};
    // Expected reach by shape, before the margin: cylinder sqrt(3² + 4²) = 5, capsule 1 + 2 = 3,
    // box sqrt(4 + 9 + 36) = 7. The 0.05 sphere on kind 0 expects a flat 25 instead.
    const Case cases[] = {
        {2, MakeEntry(kShapeSphere, 4.0f), 4.0f * 1.01f, true},
        {3, MakeEntry(kShapeUprightCylinder, 3.0f, 4.0f), 5.0f * 1.01f, true},
        {7, MakeEntry(kShapeCapsule, 1.0f, 2.0f), 3.0f * 1.01f, true},
        {4, MakeEntry(kShapeBox, 2.0f, 3.0f, 6.0f), 7.0f * 1.01f, false},
        {4, offset, 7.0f * 1.01f, false},
        {0, MakeEntry(kShapeSphere, 0.05f), 25.0f, false},
    };
    for (const Case& c : cases) {
        TaskWork* w = Object(c.kind, {0, 0, 0}, {c.e});
        ASSERT_NE(w->collision, nullptr);
        EXPECT_FLOAT_EQ(w->collision->radius, c.radius);
        EXPECT_EQ((w->collision->flags & kCollisionAttackable) != 0, c.attackable) << int(c.kind);
        EXPECT_TRUE(w->collision->flags & kCollisionOwnsEntries);
        // Zero is a valid entry index, so -1 has to mean "none" here and in the hit slots.
        EXPECT_EQ(w->collision->lastOwnEntry, -1);
        EXPECT_EQ(w->collision->hits[15].otherEntry, -1);
    }
    // A record without entries still gets a usable radius and can be registered.
    TaskWork* empty = Object(4, {0, 0, 0}, {});
    EXPECT_FLOAT_EQ(empty->collision->radius, 25.0f);
    EXPECT_EQ(RegisterCollision(empty), 1u);
}

TEST_F(CollisionRecords, ReinitFreesTheOldRecordAndSharedTablesAreEditedInPlace) {
    TaskWork* w = Object(4, {0, 0, 0}, {MakeEntry(kShapeSphere, 1.0f)});
    CollisionInfo* old = w->collision;
    // Fetch the owner before the second InitCollision, because that call frees the record it is
    // read from.
    Task* t = old->owner;
    const CollisionEntry e2[2] = {MakeEntry(kShapeSphere, 1.0f), MakeEntry(kShapeBox, 1, 1, 1)};
    ASSERT_EQ(InitCollision(t, e2, 2, 5), 1u);
    EXPECT_EQ(w->collision->entryCount, 2);
    EXPECT_EQ(w->collision->kind, 5);

    CollisionEntry shared[2] = {MakeEntry(kShapeSphere, 1.0f), MakeEntry(kShapeSphere, 2.0f)};
    Task* a = CreateTask(kTaskWork, 2, nullptr);
    Task* b = CreateTask(kTaskWork, 2, nullptr);
    ASSERT_EQ(InitCollisionShared(a, shared, 2, 4), 1u);
    ASSERT_EQ(InitCollisionShared(b, shared, 2, 4), 1u);
    // Both records point at one table, so a flag changed through one task shows through the other
    // and in the caller's array.
    DisableCollisionEntry(a->work, 1);
    EXPECT_TRUE(GetCollisionEntry(b->work, 1)->flags & kEntryDisabled);
    EnableCollisionEntry(b->work, 1);
    EXPECT_FALSE(shared[1].flags & kEntryDisabled);
    FreeCollision(a->work);
    EXPECT_EQ(a->work->collision, nullptr);
    EXPECT_EQ(shared[0].a, 1.0f); // the caller's table survives
}

// The shape query answers for the first 16 entries only, however many a
// record holds; the other accessors reach every entry.
TEST_F(CollisionRecords, ShapeQueryStopsAtSixteenEntries) {
    std::vector<CollisionEntry> table;
    // Odd indices are boxes, so entry 17 has a real shape and its -1 below can only come from the
    // limit of sixteen.
    for (int i = 0; i < 18; ++i) table.push_back(MakeEntry(i % 2 ? kShapeBox : kShapeCapsule, 1, 1, 1));
    Task* t = CreateTask(kTaskWork, 2, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(InitCollision(t, table.data(), 18, 4), 1u);
    ASSERT_EQ(t->work->collision->entryCount, 18);
    EXPECT_EQ(GetCollisionEntryShape(t->work, 15), kShapeBox);
    EXPECT_EQ(GetCollisionEntryShape(t->work, 16), -1);
    EXPECT_EQ(GetCollisionEntryShape(t->work, 17), -1);
    ASSERT_NE(GetCollisionEntry(t->work, 17), nullptr);
    EXPECT_EQ(GetCollisionEntry(t->work, 17)->shape, kShapeBox);
}

TEST_F(CollisionRecords, EntryAccessorsCompareWithTheEntryCount) {
    TaskWork* w = Object(4, {0, 0, 0}, {MakeEntry(kShapeBox, 1, 1, 1), MakeEntry(kShapeCapsule, 1, 1)});
    EXPECT_EQ(GetCollisionEntryShape(w, 0), kShapeBox);
    EXPECT_EQ(GetCollisionEntryShape(w, 1), kShapeCapsule);
    // As uint32_t, -1 becomes 4294967295, so a single unsigned comparison with the count turns
    // away negative indices too. Index 2 is the first one past the end.
    for (int32_t bad : {-1, 2, 16, 1000}) {
        EXPECT_EQ(GetCollisionEntryShape(w, bad), -1) << bad;
        EXPECT_EQ(GetCollisionEntry(w, static_cast<uint32_t>(bad)), nullptr) << bad;
        DisableCollisionEntry(w, static_cast<uint32_t>(bad)); // must not write past the copy
    }
    EXPECT_EQ(GetCollisionEntryShape(nullptr, 0), -1);
    ClearCollisionHits(nullptr);
    // A work with no record attached must be accepted as well as a null work.
    TaskWork bare{};
    ClearCollisionHits(&bare);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

TEST_F(CollisionRecords, RegistrationRefusesFullListsDyingTasksAndLargeKinds) {
    struct Case {
        uint8_t kind;
        int capacity;
    };
    for (const Case c : {Case{0, 16}, Case{1, 128}, Case{4, 256}, Case{9, 16}}) {
        for (int i = 0; i < c.capacity; ++i) {
            TaskWork* w = Object(c.kind, {0, 0, 0}, {MakeEntry(kShapeSphere, 1)});
            ASSERT_EQ(RegisterCollision(w), 1u);
        }
        TaskWork* extra = Object(c.kind, {0, 0, 0}, {MakeEntry(kShapeSphere, 1)});
        // Set the flag beforehand, so that finding it clear shows the refused call cleared it.
        extra->collision->flags |= kCollisionHit;
        EXPECT_EQ(RegisterCollision(extra), 0u) << int(c.kind);
        EXPECT_FALSE(extra->collision->flags & kCollisionHit); // cleared all the same
        EXPECT_EQ(CollisionKindCounts[c.kind], c.capacity);
        // Up to 257 objects were made for this kind and none freed, so start the next kind from
        // empty lists, heap and tasks.
        ResetCollisionLists();
        InitGameHeap();
        InitTaskSystem();
    }
    // Kind 9 was accepted above, which makes 10 the first kind refused.
    TaskWork* big = Object(10, {0, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    EXPECT_EQ(RegisterCollision(big), 0u);
    TaskWork* dying = Object(4, {0, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    FreeTask(dying->collision->owner);
    EXPECT_EQ(RegisterCollision(dying), 0u);
    // Kind 3 records also appear in a list of their own, starting at slot 0.
    TaskWork* kind3 = Object(3, {0, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    Register({kind3});
    EXPECT_EQ(CollisionKind3Records[0], kind3->collision);
}

TEST_F(CollisionRecords, GardenPlayersKeepTheirHitsUntilTheNextPass) {
    // On this level registration leaves the hit flag of kind 0 alone but still clears that of kind
    // 9.
    CurrentLevel = 40;
    TaskWork* player = Object(0, {0, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    TaskWork* creature = Object(9, {0, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    player->collision->flags |= kCollisionHit;
    creature->collision->flags |= kCollisionHit;
    Register({player, creature});
    EXPECT_TRUE(player->collision->flags & kCollisionHit);
    EXPECT_FALSE(creature->collision->flags & kCollisionHit);
    // After the reset only the player is registered, so the pass has nothing to pair it with, and
    // the pass itself must drop the old flag.
    ResetCollisionLists();
    Register({player});
    player->position = {100, 0, 0};
    RunCollisionChecks();
    EXPECT_FALSE(player->collision->flags & kCollisionHit);
}

TEST_F(CollisionRecords, EntryCentreFollowsTheTaskTurnInCallOrder) {
    CollisionEntry e = MakeEntry(kShapeSphere, 1);
    e.centre = {0, 0, 10};
    TaskWork* w = Object(4, {1, 2, 3}, {e});
    // Angles are 65536 to a full turn, so 16384 is a quarter: the offset of 10 along Z lands on X,
    // giving 1 + 10 = 11 and leaving z at 3.
    w->rotation.y = 16384; // +Z turns to +X
    Vec3 c = CollisionEntryWorldCentre(w, w->collision->entries);
    EXPECT_NEAR(c.x, 11.0f, 1e-4);
    EXPECT_NEAR(c.z, 3.0f, 1e-4);
    // Y first, then X: the quarter turn about Y puts the offset on +X,
    // which a turn about X leaves alone.
    w->rotation.x = 16384;
    c = CollisionEntryWorldCentre(w, w->collision->entries);
    EXPECT_NEAR(c.x, 11.0f, 1e-4);
    EXPECT_NEAR(c.y, 2.0f, 1e-4);
    // X, then Z, then Y: the turn about X moves +Z onto the Y axis.
    w->collision->entries[0].flags = kEntryRotateYZX;
    c = CollisionEntryWorldCentre(w, w->collision->entries);
    // Either sign is accepted: the test fixes the axis the offset lands on, not its direction.
    EXPECT_NEAR(std::fabs(c.y - 2.0f), 10.0f, 1e-4);
    // Flags are assigned, not added, so the previous mode is gone. The rotation is still set but
    // ignored: z = 3 + 10.
    w->collision->entries[0].flags = kEntryUnrotatedCentre;
    c = CollisionEntryWorldCentre(w, w->collision->entries);
    EXPECT_FLOAT_EQ(c.z, 13.0f);
    // The centre is taken as it stands, with neither the task's position nor its rotation applied.
    w->collision->entries[0].flags = kEntryWorldCentre;
    c = CollisionEntryWorldCentre(w, w->collision->entries);
    EXPECT_FLOAT_EQ(c.z, 10.0f);
    EXPECT_FLOAT_EQ(c.x, 0.0f);
}

} // namespace
