// Act 0's breakable glass and wall: their bursts on switches 18 and 19.
#include <gtest/gtest.h>

#include "bosses/robots/companion/companion.h"
#include "core/draw/sprites.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "player/land/ground_cache.h"
#include "stages/common/debris.h"
#include "stages/steamvault/bursts.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr Vec3 kAt = {200.0f, 16.0f, -300.0f};
constexpr int32_t kHeadings[4] = {0x0000, 0x4000, 0x8000, 0xC000};

class SteamvaultBurstTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 0;
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
        ClearGraxrobHandle();
        // Ryn's story: the robot comes out for her only.
        CurrentCharacter = Character::Ryn;
        player_->work->position = {kAt.x, kAt.y, kAt.z + 60.0f};
    }
    void TearDown() override {
        ResetSpritePool();
        for (SpriteGroupListEntry& g : SpriteFxGroupEntries)
            g.group = nullptr;
        ShardSpriteGroup.group = nullptr;
        ClearGraxrobHandle();
        CurrentCharacter = Character::Zibex;
        SteamvaultObjectTest::TearDown();
    }
    static Task* Start(TaskFunc routine, int32_t yaw) {
        Task* t = Place(routine, kTaskWork | kTaskExtWork, kAt, yaw, {});
        routine(t);
        return t;
    }
    struct Pieces {
        int large = 0, scraps = 0;
    };
    static Pieces Count(const Task* t) {
        Pieces p;
        for (const Task* c = t->firstChild; c != nullptr; c = c->next)
            (DebrisModelOf(c->work) == nullptr ? p.large : p.scraps)++;
        return p;
    }
    static bool RobotOut() {
        Vec3 at{};
        return GetGraxrobPosition(&at) != 0;
    }
};

// The glass stands until switch 18 comes on, then bursts on that pass's
// next: sound 309, six panes and three scraps each thrown out of its face
// (+z turned by its yaw, so at 0x4000 toward +x), a ring of 16 shards, the
// robot out; nothing of it is left, drawn or standing.
TEST_F(SteamvaultBurstTest, TheGlassBurstsOnItsSwitchOutOfItsFace) {
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        ResetSwitchFlags();
        ClearGraxrobHandle();
        StopAllSounds();
        Task* glass = Start(BreakGlassMain, yaw);
        ASSERT_NE(glass->work->workPtrB, nullptr) << "it stands as land";
        SetSwitchFlag(kGlassSwitch + 1, 1);
        for (int i = 0; i < 10; ++i)
            glass->exec(glass);
        EXPECT_EQ(glass->work->mode, kBurstStanding);
        const uint32_t free = SpriteFreeCount;
        SetSwitchFlag(kGlassSwitch, 1);
        glass->exec(glass);
        EXPECT_TRUE(SoundPosted(kGlassBurstSound));
        glass->exec(glass);
        EXPECT_EQ(glass->work->mode, kBurstDone);
        EXPECT_EQ(free - SpriteFreeCount, static_cast<uint32_t>(kBurstRingShards));
        const Pieces p = Count(glass);
        EXPECT_EQ(p.large, 6);
        EXPECT_EQ(p.scraps, 18);
        EXPECT_TRUE(RobotOut());
        EXPECT_EQ(glass->display, nullptr);
        EXPECT_EQ(glass->work->workPtrB, nullptr) << "an unseen pane still stands in the way";
        const Vec3 face = ObjectYaw(yaw).ZDirection();
        for (Task* c = glass->firstChild; c != nullptr; c = c->next) {
            if (DebrisModelOf(c->work) != nullptr) continue;
            const Vec3 v = DebrisPieceOf(c)->velocity;
            EXPECT_GT(v.x * face.x + v.z * face.z, 0.9f);
        }
        FreeTask(glass);
        DestroyTask(glass);
    }
}

// The wall bursts on switch 19 with sound 329, leaves its broken shape
// drawn and standing as land; with no shard group (an empty pool) the
// pieces and the robot still come.
TEST_F(SteamvaultBurstTest, TheWallLeavesItsBrokenShapeAndBurstsWithoutShards) {
    ShardSpriteGroup.group = nullptr;
    Task* wall = Start(BreakWallMain, 0x4000);
    ObjectNode* whole = static_cast<ObjectNode*>(wall->work->workPtrB);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->model, SteamvaultBursts.wallShape->model);
    SetSwitchFlag(kWallSwitch, 1);
    wall->exec(wall);
    wall->exec(wall);
    EXPECT_EQ(wall->work->mode, kBurstDone);
    EXPECT_TRUE(SoundPosted(kWallBurstSound));
    EXPECT_FALSE(SoundPosted(kGlassBurstSound));
    const Pieces p = Count(wall);
    EXPECT_EQ(p.large, 6);
    EXPECT_EQ(p.scraps, 18);
    EXPECT_TRUE(RobotOut());
    EXPECT_NE(wall->display, nullptr);
    const auto* broken = static_cast<ObjectNode*>(wall->work->workPtrB);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->child, SteamvaultBursts.brokenWallShape->child);
}

} // namespace
