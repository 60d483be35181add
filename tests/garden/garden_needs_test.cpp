// A creature's walk and its hunger: the walk's gait follows three times its
// RUN stat (a crawl from sitting below 150, a run from standing at 4000 and
// up), the walk ends within 6 of its point, and a hungry creature calls out
// and then leaves the hunger candidate quiet for a while.
#include <cmath>

#include "core/math/game_math.h"
#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/held.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/needs.h"
#include "garden/core/save_file.h"
#include "garden/creature/knowledge.h"
#include "garden/items/fruit_trees.h"

namespace {

using NeedsTest = CreatureTest;

MopiBehavior Queued(Task* c, int ahead) {
    MopiWork* w = AL_GetMopiWork(c);
    return w->queueCount > ahead ? w->routines[w->queueIndex + ahead] : nullptr;
}

TEST_F(NeedsTest, TheGaitFollowsThreeTimesTheRunStat) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    struct Case {
        uint16_t points;   // three times this is the stat the walk reads
        MopiBehavior posture, gait;
    };
    for (const Case& k : {Case{33, AL_BehaviorSitDown, AL_BehaviorCrawl}, Case{50, AL_BehaviorStandUp, AL_BehaviorWalk},
                          Case{666, AL_BehaviorStandUp, AL_BehaviorWalk}, Case{667, AL_BehaviorStandUp, AL_BehaviorWalkFast},
                          Case{1333, AL_BehaviorStandUp, AL_BehaviorWalkFast}, Case{1334, AL_BehaviorStandUp, AL_BehaviorRun},
                          Case{1667, AL_BehaviorStandUp, AL_BehaviorRun}}) {
        SCOPED_TRACE(k.points);
        AL_GetMopiRecord(child)->statPoints[2] = k.points;
        AL_StartWalkChain(child);
        EXPECT_EQ(AL_GetCurrentBehavior(child), k.posture);
        EXPECT_EQ(Queued(child, 1), k.gait);
    }
}

TEST_F(NeedsTest, AWalkTurnsTowardItsPointAndEndsWithinSixOfIt) {
    EnterWith({});
    // Made beside the player (the land is gathered about him) and sent
    // 30 across in front of him.
    const TaskWork* p = PlayerTasks[0]->work;
    const int32_t yaw = p->rotation.y;
    const Vec3 ahead{p->position.x + 12.0f * kvCos(yaw), p->position.y, p->position.z + 12.0f * kvSin(yaw)};
    const Vec3 side{-15.0f * kvSin(yaw), 0.0f, 15.0f * kvCos(yaw)};
    const Vec3 start{ahead.x + side.x, ahead.y + 2.0f, ahead.z + side.z};
    Task* child = Standing(start);
    AL_GetMopiRecord(child)->statPoints[2] = 300;
    for (int n = 0; n < 60; ++n) Frame();
    const Vec3 from = child->work->position;
    const Vec3 to{ahead.x - side.x, from.y, ahead.z - side.z};
    AL_SetMoveTarget(child, to);
    AL_StartWalkChain(child);
    int walking = 0;
    bool turned = false;
    uint32_t worstHeading = 0;
    float nearest = 1e9f;
    int frames = 0;
    for (; frames < 2500; ++frames) {
        Frame();
        // A stumble pauses the walk now and then: the tired creature walks
        // on along its heading without turning, maybe past the point, and
        // turns toward it afresh when the walk goes on.
        const MopiBehavior now = AL_GetCurrentBehavior(child);
        if (now == AL_BehaviorFollowRest) {
            turned = false;
            continue;
        }
        if (walking > 0 && now != AL_BehaviorWalk) break;
        if (now != AL_BehaviorWalk) continue;
        ++walking;
        // Once turned toward the point (at most 288 a frame), it keeps
        // heading for it until it is close or stumbles.
        const uint32_t off = AngleAbsDiff(child->work->rotation.y, AL_YawToward(child->work->position, to));
        turned |= off < 1024;
        if (turned && AL_HorizontalDistanceToTargetSq(child) > 64.0f) worstHeading = std::max(worstHeading, off);
        nearest = std::min(nearest, AL_HorizontalDistanceToTargetSq(child));
    }
    ASSERT_GT(walking, 30);
    EXPECT_TRUE(turned);
    EXPECT_LT(frames, 2500);
    EXPECT_LT(worstHeading, 2048u);
    EXPECT_LT(nearest, 36.0f);
    EXPECT_GT(std::hypot(child->work->position.x - from.x, child->work->position.z - from.z), 20.0f);
}

TEST_F(NeedsTest, AHungryCreatureCallsOutThenQuietsItsHungerForAWhile) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    for (int n = 0; n < 30; ++n) Frame();
    AL_SetEmotion(child, kNeedHunger, 9000);
    // Sitting it calls out with motion 94 for 180 frames, else with 166.
    const uint32_t call = AL_GetMotionPosture(child) == kPostureSeated ? 94u : 166u;
    AL_SetBehavior(child, AL_BehaviorHungry);
    bool called = false;
    int frames = 0;
    while (AL_GetCurrentBehavior(child) == AL_BehaviorHungry && frames < 2000) {
        Frame();
        called |= AL_GetMotionNum(child) == call;
        ++frames;
    }
    EXPECT_TRUE(called) << call;
    ASSERT_LT(frames, 2000);
    // (r + 0.1) x 5400 + 1200 for HUNGER 9000, less the frame since.
    const uint32_t quiet = AL_GetBehaviorCooldown(child, 14);
    EXPECT_GE(quiet, 1740u - 2);
    EXPECT_LT(quiet, 7140u);
    EXPECT_EQ(AL_HungerQuietFrames(10000, 0.0f), 1200u);
    EXPECT_EQ(AL_HungerQuietFrames(0, 0.5f), static_cast<uint32_t>(1.5f * 5400.0f + 1200.0f));
}

TEST_F(NeedsTest, StarvingItWaitsFourToSevenSecondsAndQuietsItsHunger) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    for (int n = 0; n < 30; ++n) Frame();
    AL_SetEmotion(child, kNeedHunger, 10000);
    AL_SetBehavior(child, AL_BehaviorStarving);
    int frames = 0;
    while (AL_GetCurrentBehavior(child) == AL_BehaviorStarving && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 240);
    EXPECT_LE(frames, 442);
    EXPECT_GE(AL_GetBehaviorCooldown(child, 14), 1200u - 1);
}

// A thirsty tree (its water byte 50: 5000 left) in the first garden and
// nothing else lying about.
void ThirstyTree(MopiSaveFile& f) {
    for (SavedItemEntry& e : f.fruit) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
    for (SavedItemEntry& e : f.hats) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
    for (SavedItemEntry& e : f.animals) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
    f.trees[0] = GardenTreeRecord{1, kTreeGrown, 60, 50, {10, -15, 45}, 0x7F};
}

Task* FirstTree() {
    for (int n = 0; n < AL_GetWorldEntryCount(kWorldKindTree); ++n) {
        Task* t = AL_GetWorldEntry(kWorldKindTree, n);
        if (AL_GetTreeWork(t)->saved == &AL_GetSaveBuffer()->trees[0]) return t;
    }
    return nullptr;
}

// Within the thirsty tree's spot a creature goes to the tree and cools off
// there; one that knows the spout backs off and waters the tree.
TEST_F(NeedsTest, AtAThirstyTreesSpotItCoolsOffAndOneThatKnowsTheSpoutWatersTheTree) {
    for (const bool spout : {false, true}) {
        SCOPED_TRACE(spout);
        EnterWith({{5, -1, {0, 0, 0}, 0}}, ThirstyTree);
        Task* tree = FirstTree();
        ASSERT_NE(tree, nullptr);
        Task* c = Creatures().at(0);
        const Vec3 t = tree->work->position;
        c->work->position = {t.x + 12.0f, t.y + 2.0f, t.z};
        if (spout) AL_SetToyFlag(c, 11);
        // The tree's thirst shows at its first ageing, 102 frames in.
        for (int n = 0; n < 110; ++n) Touching();
        ASSERT_NE(AL_GetTreeWork(tree)->thirsty, 0u);
        AL_SetEmotion(c, kNeedThirsty, 1000);
        for (int n = 0; n < 40 && AL_GetCurrentBehavior(c) != AL_BehaviorGoToShade; ++n) {
            AL_SelectBehavior(c);
            Touching();
        }
        ASSERT_EQ(AL_GetCurrentBehavior(c), AL_BehaviorGoToShade);
        const int32_t thirsty = AL_GetEmotion(c, kNeedThirsty);
        float nearest = 1e9f;
        bool cooled = false, sprayed = false;
        for (int n = 0; n < 3000; ++n) {
            Touching();
            nearest = std::min(nearest, AL_TaskDistance(c, tree));
            const MopiBehavior now = AL_GetCurrentBehavior(c);
            cooled |= now == AL_BehaviorCoolOff;
            sprayed |= now == AL_BehaviorSpout;
            if (cooled && now != AL_BehaviorCoolOff && now != AL_BehaviorSpout) break;
        }
        ASSERT_TRUE(cooled);
        EXPECT_LT(nearest, 4.5f);
        EXPECT_EQ(sprayed, spout);
        // Cooled, its THIRSTY is up by 2000 (its needs drift a little).
        EXPECT_NEAR(AL_GetEmotion(c, kNeedThirsty) - thirsty, 2000, 200);
        // The spray fills the tree as it next looks at what touched it.
        for (int n = 0; n < 3; ++n) Touching();
        if (spout) EXPECT_EQ(AL_GetTreeWork(tree)->water, 10000);
        else EXPECT_LT(AL_GetTreeWork(tree)->water, 6000);
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
        touchingRun_ = false;
    }
}

} // namespace
