// The beach's two stage ends: the touch radius, who may touch, the story
// flag that puts a capsule in the character's place, the character's frame
// and puffs, and the frog's bob.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/draw/sprites.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "player/land/land_table.h"
#include "core/work.h"
#include "objects/common/goal_capsule.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/stage_data.h"
#include "stage_object_fixture.h"
#include "tidemarl_binding.h"

namespace {

// One sphere is enough: InitCollision builds the collision work from it, and the touch tests then
// move the centre of that single entry.
constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// The event flags outlive a test, so they are cleared both before and after each one. A flag left
// set would send the next character down the capsule path instead of the touch path.
class ClearTargetTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentCharacter = 0;
        ClearEventFlag(kCapsuleInsteadFlag);
        ClearEventFlag(kFrogInPartsFlag);
        // This must come before standAt, which writes through the collision work that
        // InitCollision sets up.
        InitCollision(player_, &kBody, 1, 0);
        // A hundred units from the origin lies outside even the doubled radius of 28, so a set-up
        // pass cannot count as a touch.
        standAt(player_, {100.0f, 0.0f, 0.0f});
    }
    void TearDown() override {
        ClearEventFlag(kCapsuleInsteadFlag);
        ClearEventFlag(kFrogInPartsFlag);
        StageObjectTest::TearDown();
    }
    // The touch tests read the player's first collision centre.
    static void standAt(Task* player, const Vec3& p) {
        // Position and collision centre are written together so that they agree without a
        // collision pass having to run.
        player->work->position = p;
        player->work->collision->entries[0].centre = p;
    }
    // The object goes into list 3, the list the tests run by hand. The size travels in scale.x and
    // widens the touch radius: 14 at size 0, 28 at size 1.
    Task* target(TaskFunc exec, float size) {
        Task* t = CreateTask(kTaskWork, 3, exec);
        t->work->position = {0.0f, 0.0f, 0.0f};
        t->work->scale.x = size;
        return t;
    }
};

TEST_F(ClearTargetTest, Player0WithinTheTouchRadiusClears) {
    struct Case { TaskFunc exec; int8_t touched; float size; float at; bool clears; };
    // Each pair brackets the radius by a tenth on either side. The two sizes fit 14 + 14 x size,
    // so 27.9 clears at size 1 while 14.1 already misses at size 0.
    const Case cases[] = {
        {ClearTargetExec, kClearTargetTouched, 0.0f, 13.9f, true},
        {ClearTargetExec, kClearTargetTouched, 0.0f, 14.1f, false},
        {ClearTargetExec, kClearTargetTouched, 1.0f, 27.9f, true},
        {ClearTargetExec, kClearTargetTouched, 1.0f, 28.1f, false},
        {TidemarlFrogExec, 3, 0.0f, 13.9f, true},
        {TidemarlFrogExec, 3, 1.0f, 27.9f, true},
        {TidemarlFrogExec, 3, 1.0f, 28.1f, false},
    };
    for (const Case& c : cases) {
        Task* t = target(c.exec, c.size);
        RunTaskList(3); // set-up
        // Pause is allowed beforehand so that finding it forbidden after the next pass shows that
        // the stage clear ran.
        EnablePause();
        standAt(player_, {0.0f, c.at, 0.0f});
        RunTaskList(3);
        // Comparing the mode test with the expected result lets one line check hits and misses
        // alike.
        EXPECT_EQ(t->work->mode == c.touched, c.clears) << c.size << " at " << c.at;
        EXPECT_EQ(!IsPauseAllowed(), c.clears) << "the stage clear ran";
        // After the touch the object stays in its end mode.
        standAt(player_, {100.0f, 0.0f, 0.0f});
        RunTaskList(3);
        EXPECT_EQ(t->work->mode == c.touched, c.clears);
        // This also destroys the player, so the next case needs a new one, entered in both player
        // arrays and given its collision work again.
        DestroyAllTasks();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        InitCollision(player_, &kBody, 1, 0);
        standAt(player_, {100.0f, 0.0f, 0.0f});
    }
}

// The second player stands on the exact centre of both targets at the larger size, while player 0
// stays 100 away. A radius test that accepted any player would clear here.
TEST_F(ClearTargetTest, SecondPlayerNeverClears) {
    Task* second = CreateTask(kTaskWork, 1, NullFunction);
    InitCollision(second, &kBody, 1, 0);
    PlayerTasks[1] = second;
    PlayerTaskWorks[1] = second->work;
    standAt(second, {0.0f, 0.0f, 0.0f});
    Task* character = target(ClearTargetExec, 1.0f);
    Task* frog = target(TidemarlFrogExec, 1.0f);
    EnablePause();
    // The first pass is set-up, which leaves four passes in which a touch could count.
    for (int i = 0; i < 5; ++i) RunTaskList(3);
    EXPECT_EQ(character->work->mode, kClearTargetWaiting);
    // Mode 2 is the frog's waiting mode; a touch would have moved it to 3.
    EXPECT_EQ(frog->work->mode, 2);
    EXPECT_TRUE(IsPauseAllowed());
}

TEST_F(ClearTargetTest, StoryFlagPutsTheCapsuleInTheCharactersPlaceOnTheThirdPass) {
    SetEventFlag(kCapsuleInsteadFlag);
    Task* t = target(ClearTargetExec, 0.0f);
    // A place away from the origin, different on each axis, shows that the capsule takes the
    // character's position and not a default of zero.
    t->work->position = {12.0f, 3.0f, -7.0f};
    standAt(player_, {12.0f, 3.0f, -7.0f}); // even a touch does not count now
    EnablePause();
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kClearTargetWaiting);
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kClearTargetCapsule);
    EXPECT_EQ(t->display, nullptr) << "never drawn";
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kClearTargetReplaced);
    int capsules = 0;
    // The capsule is looked for in list 2 and told from other tasks there by its exec function.
    // Counting the matches also catches a second spawn.
    for (Task* k = TaskListHeads[2]; k != nullptr; k = k->next) {
        if (k->exec != GoalCapsuleMain) continue;
        ++capsules;
        EXPECT_EQ(k->work->position.x, 12.0f);
        EXPECT_EQ(k->work->position.y, 3.0f);
        EXPECT_EQ(k->work->position.z, -7.0f);
    }
    EXPECT_EQ(capsules, 1);
    for (int i = 0; i < 5; ++i) RunTaskList(3);
    EXPECT_EQ(t->work->mode, kClearTargetReplaced);
    EXPECT_TRUE(IsPauseAllowed());
}

// The frame grows by 0.5 a pass and is 0.5 after the first counted one. It reaches 58.5 on pass
// 117 and returns to 0 on passes 118 and 236, hence two wraps in 240.
TEST_F(ClearTargetTest, CharacterFrameRunsToFiftyEightAndAHalfAndPuffsEveryElevenFrames) {
    Task* t = target(ClearTargetExec, 0.0f);
    RunTaskList(3);
    // A negative start marks that there is no previous frame yet, so the first pass is expected to
    // give 0.5.
    float last = -1.0f;
    int wraps = 0;
    int puffs = 0;
    for (int f = 1; f <= 240; ++f) {
        RunTaskList(3);
        const float frame = ClearTargetFrame(t);
        if (frame < last) {
            EXPECT_EQ(last, 58.5f);
            EXPECT_EQ(frame, 0.0f);
            ++wraps;
        } else {
            EXPECT_EQ(frame, last < 0.0f ? 0.5f : last + 0.5f) << f;
        }
        // A counter of zero marks the pass that puffs. One in eleven over 240 passes gives 21, the
        // division rounding down.
        if (ClearTargetPuffCounter(t) == 0) ++puffs;
        last = frame;
    }
    EXPECT_EQ(wraps, 2) << "0 .. 58.5 is 118 frames";
    EXPECT_EQ(puffs, 240 / 11);
}

// With the stage's own data bound, each puff is a spinning sprite of its
// description, rising beside the character where its companion stands.
TEST_F(ClearTargetTest, TheCompanionPuffsTheStagesSmoke) {
    const TidemarlBinding binding;
    ASSERT_NE(ClearTargetData.puff, nullptr);
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    Task* t = target(ClearTargetExec, 0.0f);
    t->work->position = {50.0f, 10.0f, -20.0f};
    const SpriteGroup* spin = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(spin, nullptr);
    int puffs = 0;
    for (int f = 0; f < 60; ++f) {
        RunTaskList(3);
        for (const SpriteNode* s = spin->nodes; s != nullptr; s = s->next) {
            EXPECT_EQ(s->color.a, ClearTargetData.puff->a);
            // Subtracting the character's place leaves the horizontal distance to the companion.
            // Height is left out because the puffs rise.
            EXPECT_NEAR(std::hypot(s->position.x - 50.0f, s->position.z + 20.0f), 50.0f, 0.5f) << "at the companion";
        }
        if (ClearTargetPuffCounter(t) == 0) ++puffs;
    }
    int live = 0;
    for (const SpriteNode* s = spin->nodes; s != nullptr; s = s->next) ++live;
    EXPECT_GT(live, 0);
    // This is an upper bound: more sprites than puffs would mean that one puff spawned several.
    EXPECT_LE(live, puffs);
    ResetSpritePool();
    for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr; // they lived in the test's heap
}

// The companion's puffs are sprites of the spinning group, at the companion
// (50 to the character's side along its facing), rising: the stage's puff,
// the one description the companion has.
TEST_F(ClearTargetTest, EachPuffRisesFromTheCompanion) {
    const TidemarlBinding binding;
    ASSERT_NE(ClearTargetData.puff, nullptr);
    // The spinning group alone, as a stage start makes it; put back after.
    SpriteGroupListEntry& entry = SpriteFxGroupEntries[kFxSpin];
    SpriteGroup* const before = entry.group;
    InitSpritePool(SpritePool, kSpritePoolSize);
    // The list ends with a null pointer, and its single entry is the spinning group.
    SpriteGroupListEntry* const list[] = {&entry, nullptr};
    CreateSpriteGroupsFromList(list);
    SpriteGroup* g = entry.group;
    ASSERT_NE(g, nullptr);
    Task* t = target(ClearTargetExec, 0.0f);
    t->work->position = {10.0f, 4.0f, -3.0f};
    t->work->rotation.y = 0x4000; // the companion 50 along -z
    RunTaskList(3);
    std::vector<Vec3> spawned;
    for (int f = 0; f < 24; ++f) {
        RunTaskList(3);
        // The position is copied on the pass that puffs, before an update can lift the sprite.
        // With a puff every eleven passes, 24 passes hold two.
        if (ClearTargetPuffCounter(t) == 0 && g->nodes != nullptr) spawned.push_back(g->nodes->position);
    }
    ASSERT_EQ(spawned.size(), 2u);
    for (const Vec3& p : spawned) {
        EXPECT_NEAR(p.x, 10.0f, 1e-3f);
        EXPECT_NEAR(p.y, 4.0f, 1e-3f);
        // The character's z of -3 less the companion's 50 gives -53, while x and y stay the
        // character's own.
        EXPECT_NEAR(p.z, -53.0f, 1e-3f);
    }
    SpriteNode* puff = g->nodes;
    const float y = puff->position.y;
    puff->update(puff, g);
    EXPECT_GT(puff->position.y, y) << "the smoke rises";
    ResetSpritePool();
    entry.group = before;
}

// The counter in spareWord acts as an angle in degrees, one per pass, and scale.y holds the bob.
// It peaks at 2.5 on pass 90 and bottoms at -2.5 on pass 270, so 360 passes cover one full swing.
TEST_F(ClearTargetTest, FrogBobsTwoAndAHalfEachWay) {
    Task* t = target(TidemarlFrogExec, 0.0f);
    RunTaskList(3);
    float low = 0.0f, high = 0.0f;
    for (int f = 1; f <= 360; ++f) {
        RunTaskList(3);
        EXPECT_EQ(t->work->spareWord, f);
        EXPECT_NEAR(t->work->scale.y, 2.5f * std::sin(f * 3.14159265f / 180.0f), 2e-3f) << f;
        low = std::min(low, t->work->scale.y);
        high = std::max(high, t->work->scale.y);
    }
    EXPECT_NEAR(high, 2.5f, 1e-3f);
    EXPECT_NEAR(low, -2.5f, 1e-3f);
    EXPECT_EQ(t->display, DrawTidemarlFrog);
}

} // namespace
