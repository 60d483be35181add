// The fading lizard: its start from the placement, collision only while it
// shows, the leash to its home and the end of an attack.
#include <gtest/gtest.h>

#include <algorithm>

#include "enemies/kinds/leon.h"
#include "enemy_fixture.h"
#include "player/collision/collision_info.h"

namespace {

class Leon : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }

    Task* Place(Vec3 p, float search, float move, int32_t huntId = 0) {
        Task* t = CreateTask(kTaskWork, 3, EnemyLeonInit);
        t->work->position = p;
        t->work->rotation.z = huntId;
        t->work->scale = {0.0f, search, move};
        RunTaskList(3);
        return t;
    }

    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

TEST_F(Leon, PlacementGivesRangesAndStartsFaded) {
    Player(0, {400, 0, 0});
    Task* t = Place({0, 4, 0}, 50.0f, 20.0f, 17);
    ASSERT_EQ(t->exec, EnemyLeonExec);
    EnemyWork* ew = Work(t);
    EXPECT_FLOAT_EQ(t->work->position.y, 0.5f);
    EXPECT_FLOAT_EQ(ew->leon.searchRange, 150.0f);
    EXPECT_FLOAT_EQ(ew->leon.moveRange, 120.0f);
    EXPECT_EQ(ew->leon.huntTargetId, 17u);
    EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(t->work->scale.z, 0.0f);
    EXPECT_FLOAT_EQ(ew->leon.alpha, -1.0f);
    EXPECT_EQ(t->work->flags & (kLeonCollides | kLeonHiding), kLeonCollides | kLeonHiding);
    EXPECT_EQ(t->work->spareWord, 50);
    EXPECT_GE(ew->leon.nearSlot, 0);
    EXPECT_LE(ew->leon.nearSlot, 3);
    ASSERT_NE(t->work->collision, nullptr);
    EXPECT_FLOAT_EQ(t->work->collision->radius, 60.0f);
    // A hunt id is kept whole: one past a byte is not its low byte.
    DestroyAllTasks();
    EXPECT_EQ(Work(Place({0, 4, 0}, 50.0f, 20.0f, 0x1234))->leon.huntTargetId, 0x1234u);
}

// Faded to -0.8 or below it registers no collision at all; half faded it
// registers but its body cannot hurt (strength 0, defence 3); fully shown
// it hurts with strength 1 and is struck by anything.
TEST_F(Leon, CollisionFollowsTheFade) {
    struct Case {
        float alphaBefore;
        bool hiding;
        uint8_t bodyDamage;
    } const cases[] = {
        {-0.79f, true, 0},               // fades on to -0.808
        {-0.81f, false, 0x20 | 0x0C},    // shows up to -0.798
        {-0.5f, false, 0x20 | 0x0C},
        {-0.005f, false, 0x20 | 0x01},   // fully shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alphaBefore);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {400, 0, 0});
        Task* t = Place({0, 4, 0}, 0.0f, 0.0f);
        EnemyWork* ew = Work(t);
        ew->leon.alpha = c.alphaBefore;
        if (!c.hiding) t->work->flags &= static_cast<uint16_t>(~kLeonHiding);
        const uint16_t before = CollisionKindCounts[3];
        RunTaskList(3);
        const float after = c.hiding ? c.alphaBefore - 0.018f : std::min(0.0f, c.alphaBefore + 0.012f);
        EXPECT_FLOAT_EQ(ew->leon.alpha, after);
        const bool expected = after > -0.8f;
        EXPECT_EQ(CollisionKindCounts[3] != before, expected);
        if (expected) EXPECT_EQ(t->work->collision->entries[0].damage, c.bodyDamage);
        CollisionKindCounts[3] = before;
    }
}

// Creeping, it heads for its slot beside the player; once it is more than
// its move range + 100 from home it heads home instead.
TEST_F(Leon, CreepingStaysLeashedToHome) {
    Player(0, {0, 0, 250});
    Task* t = Place({0, 4, 0}, 0.0f, 0.0f);  // move range 100: leash 200
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kLeonCreeping);
    EnemyWork* ew = Work(t);
    t->work->position = {150, 0.5f, 0};
    RunTaskList(3);
    EXPECT_GT(ew->targetPos.z, 100.0f);  // beside the player
    t->work->position = {205, 0.5f, 0};
    RunTaskList(3);
    EXPECT_FLOAT_EQ(ew->targetPos.x, ew->homePos.x);
    EXPECT_FLOAT_EQ(ew->targetPos.z, ew->homePos.z);
}

// An attack ends once the head's motion completes a cycle (no models: at
// once; the program's stand-in head holds still for 60 frames) and the
// lizard hides again.
TEST_F(Leon, AttackEndsAndTheLizardHidesAgain) {
    Player(0, {0, 0, 100});
    Task* t = Place({0, 4, 0}, 0.0f, 0.0f);
    EnemyWork* ew = Work(t);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kLeonCreeping);
    t->work->flags &= static_cast<uint16_t>(~kLeonHiding);
    ew->leon.alpha = 0.0f;
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kLeonAttacking);
    EXPECT_EQ(t->work->subMode, 0);
    for (int i = 0; i < 400 && t->work->mode == kLeonAttacking; ++i) RunTaskList(3);
    EXPECT_EQ(t->work->mode, kLeonCreeping);
    EXPECT_TRUE(t->work->flags & kLeonHiding);
    EXPECT_EQ(t->work->spareByteB, 0);
}

} // namespace
