// The sliding door, the electric field and the dynamite container.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "stages/steamvault/door_field.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr int32_t kHeadings[4] = {0x0000, 0x4000, 0x8000, 0xC000};
constexpr Vec3 kAt = {400.0f, 16.0f, -700.0f};

class SteamvaultDoorFieldTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 2;
        ResetDynamiteTable();
        player_->work->position = {kAt.x, kAt.y, kAt.z + 100.0f};
    }
    void TearDown() override {
        ResetDynamiteTable();
        SteamvaultObjectTest::TearDown();
    }
    static Task* Start(TaskFunc routine, int32_t yaw, Vec3 parameters = {}) {
        Task* t = Place(routine, kTaskWork, kAt, yaw, parameters);
        routine(t);
        return t;
    }
    static int PassesIn(Task* t, int8_t mode) {
        int n = 0;
        while (t->work->mode == mode && n < 2000) {
            t->exec(t);
            ++n;
        }
        return n;
    }
};

// Player 0 coming at the door from its front (its -x at yaw 0) opens it;
// from behind it stays shut. Open, it waits while he stands in it, from
// either side, then closes.
TEST_F(SteamvaultDoorFieldTest, TheDoorOpensOnlyForAPlayerAtItsFront) {
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        // Its front: local -x, where (-cos yaw, sin yaw) points.
        const Vec3 front = ObjectYaw(yaw).XDirection();
        Task* door = Start(SlidingDoorMain, yaw);
        player_->work->position = {kAt.x + 10.0f * front.x, kAt.y, kAt.z + 10.0f * front.z};
        for (int i = 0; i < 20; ++i)
            door->exec(door);
        EXPECT_EQ(door->work->mode, kSlidingShut);
        player_->work->position = {kAt.x - 10.0f * front.x, kAt.y, kAt.z - 10.0f * front.z};
        door->exec(door);
        EXPECT_EQ(door->work->mode, kSlidingOpening);
        EXPECT_EQ(PassesIn(door, kSlidingOpening), 350);
        EXPECT_FLOAT_EQ(SlidingDoorOpening(door), kDoorOpenMost);
        EXPECT_TRUE(SoundPosted(kDoorSound));
        EXPECT_NEAR(GetCollisionEntry(door->work, 0)->centre.z, 22.4f + 35.0f, 1e-3f);
        EXPECT_NEAR(GetCollisionEntry(door->work, 1)->centre.z, -(22.4f + 35.0f), 1e-3f);
        // Through to its back, still inside: it stays open.
        player_->work->position = {kAt.x + 10.0f * front.x, kAt.y, kAt.z + 10.0f * front.z};
        for (int i = 0; i < 50; ++i)
            door->exec(door);
        EXPECT_EQ(door->work->mode, kSlidingOpen);
        player_->work->position = {kAt.x + 60.0f * front.x, kAt.y, kAt.z + 60.0f * front.z};
        door->exec(door);
        EXPECT_EQ(PassesIn(door, kSlidingClosing), 350);
        EXPECT_EQ(door->work->mode, kSlidingShut);
        EXPECT_FLOAT_EQ(SlidingDoorOpening(door), 0.0f);
        FreeTask(door);
        DestroyTask(door);
    }
}

// The field sparks and collides on every pass, its frame going round 16.
TEST_F(SteamvaultDoorFieldTest, TheFieldNeverRests) {
    Task* field = Start(ElectricFieldMain, 0);
    for (int i = 1; i <= 40; ++i) {
        ResetCollisionLists();
        field->exec(field);
        EXPECT_EQ(field->work->objectBytes[0], (i + 1) % kSparkFrames);
        EXPECT_EQ(CollisionKindCounts[4], 1);
    }
}

// Once every charge of its id is set off it bursts into one piece per
// panel, gone 240 passes on, and then forgets its placement; a crate with
// its no-break flag never bursts.
TEST_F(SteamvaultDoorFieldTest, TheContainerBurstsOnItsCharges) {
    Task* charges[2];
    for (Task*& c : charges) {
        c = Place(InitDynamite, kTaskWork, {kAt.x + 40.0f, kAt.y, kAt.z}, 0, {4.0f, 0.0f, 0.0f});
        c->exec(c);
    }
    Task* crate = Start(DynamiteContainerMain, 0, {4.0f, 0.0f, 0.0f});
    Task* safe = Start(DynamiteContainerMain, 0, {4.0f, 1.0f, 0.0f});
    // One charge set off (the hit the collision pass marks) is not enough.
    charges[0]->work->flags |= kWorkDamaged;
    charges[0]->exec(charges[0]);
    crate->exec(crate);
    EXPECT_EQ(crate->firstChild, nullptr);
    charges[1]->work->flags |= kWorkDamaged;
    charges[1]->exec(charges[1]);
    crate->exec(crate);
    safe->exec(safe);
    EXPECT_EQ(safe->firstChild, nullptr);
    int pieces = 0;
    for (Task* p = crate->firstChild; p != nullptr; p = p->next) {
        ++pieces;
        // Each flies out and up from the crate.
        EXPECT_GT(p->work->scale.y, 0.0f);
    }
    EXPECT_EQ(pieces, 4);
    // The burst pass was the pieces' first; on their 240th they end.
    for (int i = 1; i < 239; ++i)
        crate->exec(crate);
    for (Task* p = crate->firstChild; p != nullptr; p = p->next)
        EXPECT_NE(p->exec, DestroyTask);
    crate->exec(crate);
    for (Task* p = crate->firstChild; p != nullptr; p = p->next)
        EXPECT_EQ(p->exec, DestroyTask);
    EXPECT_NE(crate->exec, DestroyTask);
    for (int i = 0; i < 2; ++i)
        crate->exec(crate);
    EXPECT_EQ(crate->exec, DestroyTask);
    for (int i = 0; i < 300; ++i)
        safe->exec(safe);
    EXPECT_EQ(safe->firstChild, nullptr);
    EXPECT_EQ(safe->work->mode, 1);
}

} // namespace
