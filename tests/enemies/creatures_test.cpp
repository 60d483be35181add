// The released creatures: set-up, the bubble's life, capture and the
// creature a broken enemy leaves.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "enemies/creatures/creatures.h"
#include "events/player_control.h"
#include "enemy_fixture.h"
#include "objects/common/object_helpers.h"
#include "objects/common/pickup_queue.h"
#include "objects/object_movement.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

class Creatures : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
        ClearPickupQueue();
        ResetCollisionLists();
    }

    // Player 0 with a body the collision pass pairs with the creatures.
    TaskWork* Body(Vec3 p, int character = Character::Zibex) {
        TaskWork* w = Player(0, p);
        w->objectWord = static_cast<uint32_t>(character) << 8;
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(PlayerTasks[0], &body, 1, 0);
        return w;
    }

    // The task of a creature, found on the creatures' list.
    static Task* TaskOf(const TaskWork* creature) {
        for (Task* x = TaskListHeads[4]; x; x = x->next) {
            if (x->work == creature) return x;
        }
        return nullptr;
    }

    static void Pass(TaskWork* player) {
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        if (player != nullptr) RegisterCollision(player);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
};

// The enemy code's table holds one starter per kind, in kind order, and ends
// with a null entry.
TEST_F(Creatures, KindTableStartsEachKindInOrder) {
    Body({0, 0, 0});
    for (int kind = 0; kind < kCreatureKinds; ++kind) {
        SCOPED_TRACE(kind);
        TaskWork* c = SpawnCreatureTask(0, 10, 0, CreatureKindTable[kind]);
        ASSERT_NE(c, nullptr);
        Pass(nullptr);
        const CreatureWork* cw = CreatureWorkOf(c);
        ASSERT_NE(cw, nullptr);
        EXPECT_EQ(cw->kind, kind);
        EXPECT_EQ(cw->kindRecord, &CreatureKindRecords[kind]);
    }
    EXPECT_EQ(CreatureKindTable[kCreatureKinds], nullptr);
}

TEST_F(Creatures, SetUpGivesTheKindItsRecordAndBubble) {
    Body({0, 0, 0});
    TaskWork* c = SpawnCreatureTask(10, 20, 30, CreatureKindTable[7]);
    ASSERT_NE(c, nullptr);
    Pass(nullptr);
    CreatureWork* cw = CreatureWorkOf(c);
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->kind, 7);
    EXPECT_EQ(cw->kindRecord, &CreatureKindRecords[7]);
    EXPECT_EQ(cw->moveRoutine, CreatureHopMove);
    EXPECT_FLOAT_EQ(cw->bubbleScale.y, 1.3f);
    EXPECT_FLOAT_EQ(cw->orbitRadius, 10.0f);
    EXPECT_TRUE(CreatureFlags(c) & kCreatureInBubble);
    ASSERT_NE(c->collision, nullptr);
    EXPECT_EQ(c->collision->kind, 6);
    EXPECT_FALSE(c->collision->flags & kCollisionAttackable);
    // A null routine creates nothing; no player 0 ends the creature at once.
    EXPECT_EQ(SpawnCreatureTask(0, 0, 0, nullptr), nullptr);
    ClearPlayerSlotTables();
    TaskWork* orphan = SpawnCreatureTask(0, 0, 0, CreatureKindTable[0]);
    ASSERT_NE(orphan, nullptr);
    Task* owner = TaskOf(orphan);
    ASSERT_NE(owner, nullptr);
    Pass(nullptr);
    EXPECT_FALSE(IsTaskLive(owner));
}

// In the garden a player carries a creature and throws it: the carrying
// code gives it its speed through the movable-object record, and once let
// go it flies off with that speed (and the garden's fall of 0.05 a pass and
// its 1.0 settle).
TEST_F(Creatures, AGardenCreatureThrownFliesWithTheThrowersSpeed) {
    UseCreatureLevel();
    CurrentLevel = Level::GardenFirst;
    TaskWork* p = Body({200, 0, 0});
    TaskWork* c = SpawnCreatureTask(0, 60, 0, CreatureKindTable[2]);
    ASSERT_NE(c, nullptr);
    Task* creature = TaskOf(c);
    ASSERT_NE(creature, nullptr);
    Pass(p);
    ASSERT_EQ(creature->exec, CreatureGardenExec);
    c->flags |= kObjectHeld;  // lifted
    Pass(p);
    c->flags &= static_cast<uint16_t>(~kObjectHeld);  // and thrown
    const Vec3 thrown{1.5f, 0.8f, -2.0f};
    creature->motionWork->As<ObjectMotionWork>()->velocity = thrown;
    Pass(p);  // let go: it rests from the next pass
    const Vec3 from = c->position;
    Pass(p);
    EXPECT_NEAR(c->position.x - from.x, thrown.x, 1e-4f);
    EXPECT_NEAR(c->position.z - from.z, thrown.z, 1e-4f);
    EXPECT_NEAR(c->position.y - from.y, thrown.y - 0.05f - 1.0f, 1e-4f);
}

// One touch captures, but only from the 31st frame on.
TEST_F(Creatures, CaptureOnlyFromAge31) {
    TaskWork* p = Body({0, 0, 0});
    TaskWork* c = SpawnCreatureTask(0, 5, 0, CreatureKindTable[2]);
    int capturedAt = -1;
    for (int i = 0; i < 40 && capturedAt < 0; ++i) {
        p->position = c->position;  // the player stays on it
        Pass(p);
        if (CreatureFlags(c) & kCreatureGone) capturedAt = CreatureAge(c);
    }
    EXPECT_EQ(capturedAt, 31);
    EXPECT_EQ(GetPickupCount(), 1);
    EXPECT_EQ(PopPickupIcon(), 2);
}

// Player 0 turns his head toward a new creature; once it is captured and
// its task ends, the look ends with it instead of following the pooled
// task into whatever is made there next.
TEST_F(Creatures, ThePlayersLookEndsWithTheCreature) {
    TaskWork* p = Body({0, 0, 0});
    AllocPlayerControlWork(p);  // as the characters' set-up gives them
    TaskWork* c = SpawnCreatureTask(0, 5, 0, CreatureKindTable[2]);
    Task* creature = TaskOf(c);
    ASSERT_NE(creature, nullptr);
    ASSERT_EQ(p->control->lookTarget, creature);
    ASSERT_EQ(p->control->lookMode, 3);
    int i = 0;
    for (; i < 200 && IsTaskLive(creature); ++i) {
        if (creature->work != nullptr) p->position = creature->work->position;  // the player stays on it
        Pass(p);
    }
    ASSERT_FALSE(IsTaskLive(creature));
    EXPECT_LT(i, 200);
    EXPECT_EQ(GetPickupCount(), 1);
    EXPECT_EQ(p->control->lookMode, 0);
}

// The bubble bursts at 180 (with a ring) unless it is a boss's creature;
// a creature of the seventh character's stage flees once it is out.
TEST_F(Creatures, BubbleBurstsAt180AndShyCreaturesFlee) {
    struct Case {
        int character;
        bool flagged;
        bool burst;
        int8_t modeAfter;
    } const cases[] = {
        {Character::Zibex, false, true, kCreatureFollow},
        {Character::Q702, false, true, kCreatureFlee},
        {Character::Zibex, true, false, kCreatureFollow},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.character);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        TaskWork* p = Body({300, 0, 0}, k.character);
        TaskWork* c = k.flagged ? SpawnCreatureTaskFlagged(0, 10, 0, CreatureKindTable[3])
                                : SpawnCreatureTask(0, 10, 0, CreatureKindTable[3]);
        int burstAt = -1;
        for (int i = 0; i < 182; ++i) {
            Pass(p);
            if (burstAt < 0 && !(CreatureFlags(c) & kCreatureInBubble)) burstAt = CreatureAge(c);
            if (CreatureAge(c) == 180) {
                EXPECT_EQ(bool(CreatureFlags(c) & kCreatureBubbleBurst), k.burst);
            }
        }
        EXPECT_EQ(burstAt, k.burst ? 180 : -1);
        EXPECT_FALSE(CreatureFlags(c) & kCreatureBubbleBurst);
        EXPECT_EQ(c->mode, k.modeAfter);
    }
}

// The bubble's spring evens its three scales out and keeps them in 0.5..1.5.
TEST_F(Creatures, BubbleSpringEvensOut) {
    CreatureWork cw{};
    cw.bubbleScale = {0.85f, 1.3f, 0.85f};
    CreatureBubbleSpring(&cw);
    EXPECT_NEAR(cw.bubbleScaleSpeed.x, 0.01125f * (1.0f - 0.167935f), 1e-6f);
    EXPECT_NEAR(cw.bubbleScaleSpeed.y, -0.0225f * (1.0f - 0.167935f), 1e-6f);
    for (int i = 0; i < 400; ++i) CreatureBubbleSpring(&cw);
    EXPECT_NEAR(cw.bubbleScale.x, cw.bubbleScale.y, 1e-3f);
    cw.bubbleScale = {3.0f, 0.0f, 1.0f};
    cw.bubbleScaleSpeed = {};
    CreatureBubbleSpring(&cw);
    EXPECT_FLOAT_EQ(cw.bubbleScale.x, 1.5f);
    EXPECT_FLOAT_EQ(cw.bubbleScale.y, 0.5f);
}

// A broken enemy's creature is one of the level's kinds.
TEST_F(Creatures, EnemyCreatureIsOneOfTheLevelsKinds) {
    Body({0, 0, 0});
    CurrentLevel = 1;
    SpawnEnemyCreature(0, 15, 0);
    Task* t = TaskListHeads[4];
    ASSERT_NE(t, nullptr);
    Pass(nullptr);
    const CreatureWork* cw = CreatureWorkOf(t->work);
    ASSERT_NE(cw, nullptr);
    bool listed = false;
    for (uint8_t k : CreatureTable[1]) listed = listed || k == cw->kind;
    EXPECT_TRUE(listed) << int(cw->kind);
}

} // namespace
