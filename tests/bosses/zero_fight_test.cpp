// The ZERO fight, started as a stage start starts level 23: the model file
// the kit writes is loaded by the level task, the boss, its fence and its
// effects made, and the fight played pass by pass with player 0 standing
// where a test puts her.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/bind/land_records.h"
#include "core/load/files.h"
#include "core/task.h"
#include "platform/kv/library_heap.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "player_fixture.h"
#include "support/test_paths.h"
#include "support/test_temp_folder.h"

namespace {

constexpr Vec3 kCentre{0.0f, kZeroArenaFloor, kZeroCentreZ};

class ZeroFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.enter();
        std::filesystem::create_directories(folder_.path() / "SYSTEM");
        std::filesystem::copy_file(test_paths::testsBuild() / "fixtures" / "zmech_GC.nb",
                                   folder_.path() / "SYSTEM" / "zmech_GC.nb");
        StartBossTest(Level::Zero, 0, Character::Ryn);
        if (!kvHeapExists()) kvCreateHeap();
        PendingStageRelease = nullptr;
        InstallZeroFightHooks(); // as the level's module loads
        BindZeroStageData();
        ResetCollisionLists();
    }
    void TearDown() override {
        EndBossTest();
        ReleaseStageFiles(0);
    }
    Task* Boss() const { return ZeroTask; }
    ZeroWork& W() const { return *ZeroWorkOf(ZeroTask); }
    int State() const { return Boss()->work->mode; }
    void Pass() {
        if (running_) RunAlongTheFence();
        RunBossPass();
        RunCollisionChecks();
    }
    // She runs round the arena just inside the fence, 1.5 a pass, her
    // velocity what her run gives it.
    void RunAlongTheFence() {
        runAngle_ += 1.5f / 178.0f;
        const Vec3 next{178.0f * std::cos(runAngle_), kZeroFloor, kZeroCentreZ + 178.0f * std::sin(runAngle_)};
        if (PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]))
            m->velocity = {next.x - player_->position.x, 0.0f, next.z - player_->position.z};
        player_->position = next;
    }
    // Passes until ZERO is in the state (at most `limit`); the passes run.
    int Until(int state, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() != nullptr && State() == state) return i;
            Pass();
        }
        return limit;
    }
    void StartFight(Vec3 player) {
        player_ = AddTestPlayer(player);
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        for (int i = 0; i < 6 && Boss() == nullptr; ++i) Pass();
        ASSERT_NE(Boss(), nullptr);
    }
    TempFolder folder_;
    TaskWork* player_ = nullptr;
    bool running_ = false;
    float runAngle_ = 1.2f;
};

// The kit's file: every action, both templates and the fight's nodes read
// from the offsets the program names, and the models in use copied.
TEST_F(ZeroFightTest, TheLevelTaskLoadsTheFileAndMakesTheBoss) {
    StartFight({0.0f, kZeroFloor, kZeroCentreZ + 120.0f});
    ASSERT_TRUE(ZeroModelLoaded) << ZeroModelFile.error;
    for (int a = 0; a < kZeroActionCount; ++a) {
        EXPECT_EQ(ZeroActionTable[a].object, NbObjectAt(ZeroModelFile, ZeroModelOffsetTable[a].object)) << a;
        ASSERT_NE(ZeroActionTable[a].motion, nullptr) << a;
        EXPECT_GT(ZeroActionTable[a].motion->frameCount, 0u) << a;
    }
    // The body tree poses 31 nodes at least: the hands and the eye are read.
    EXPECT_GE(CountTreeNodes(ZeroActionTable[0].object), 31);
    EXPECT_GE(CountTreeNodes(ZeroActionTable[16].object), 31);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ZeroRootNode[i].child, NbObjectAt(ZeroModelFile, ZeroRootTemplates[i].child));
        ASSERT_NE(ZeroRootNode[i].model, nullptr) << "the template's model is the copy of the file's";
        EXPECT_NE(ZeroRootNode[i].model, NbModelAt(ZeroModelFile, ZeroRootTemplates[i].model));
        EXPECT_EQ(ZeroRootNode[i].flags, kNodeNoScale);
    }
    EXPECT_EQ(ZeroModelCopies.copiesFlag, 1u);
    const size_t copies = ZeroModelCopies.table.size();
    EXPECT_GT(copies, 100u);
    EXPECT_EQ(ZeroModelCopies.heap.liveCount, static_cast<int32_t>(2 * copies));
    EXPECT_EQ(State(), kZeroStart);
    EXPECT_EQ(BossHitPoints, 3.0f);
    // The stage's release frees the copies and the buffer; a second is harmless.
    DestroyAllTasks();
    ReleaseStageFiles(0);
    EXPECT_EQ(ZeroModelCopies.copiesFlag, 0u);
    EXPECT_EQ(ZeroModelCopies.heap.liveCount, 0);
    EXPECT_EQ(ZeroModelBuffer, nullptr);
    UnloadZeroModelFile();
}

// The arena's land has its one animated entry: a beacon whose lamp (the
// mast's child) turns a whole round over the entry's frames.
TEST_F(ZeroFightTest, TheArenaLandTurnsItsBeacon) {
    const LandTable* land = LandTableSlots[Level::Zero * kLandActCount];
    ASSERT_NE(land, nullptr);
    EXPECT_TRUE(land->tableFlags & kLandTableAnimated);
    ASSERT_EQ(land->animCount, 1);
    const LandAnimEntry& beacon = land->animEntries[0];
    ASSERT_NE(beacon.action, nullptr);
    EXPECT_EQ(beacon.action->object, beacon.object);
    ASSERT_NE(beacon.object->child, nullptr);
    const Motion* turn = beacon.action->motion;
    EXPECT_EQ(static_cast<float>(turn->frameCount), beacon.frameCount);
    ASSERT_EQ(turn->kindMask, kKeyAngles);
    // The mast's record holds still; the lamp's turns from 0 to a whole round.
    EXPECT_EQ(turn->keys[1].count, 0u);
    ASSERT_EQ(turn->keys[3].count, 2u);
    const auto* keys = static_cast<const MotionKeyRotation*>(turn->keys[2].list);
    EXPECT_EQ(keys[0].frame, 0u);
    EXPECT_EQ(keys[1].frame, turn->frameCount - 1);
    EXPECT_EQ(keys[1].y - keys[0].y, 65535);
    EXPECT_GT(beacon.frameStep, 0.0f);
}

// The hands' glow is a sprite that steps on every pass of the fight and
// loops through its pictures for as long as ZERO lives.
TEST_F(ZeroFightTest, TheGlowSpriteStepsEveryPassAndLoops) {
    StartFight({0.0f, kZeroFloor, kZeroCentreZ + 120.0f});
    std::set<int32_t> pictures;
    float last = ZeroGlowState().time;
    int loops = 0;
    for (int i = 0; i < 40; ++i) {
        Pass();
        const SpriteAnimState s = ZeroGlowState();
        pictures.insert(ZeroSparkFrames[s.index].texture);
        if (s.time < last) ++loops;
        EXPECT_NE(s.time, last) << "pass " << i;
        last = s.time;
    }
    EXPECT_EQ(pictures, (std::set<int32_t>{20, 21, 22, 23}));
    EXPECT_GE(loops, 4);
}

// The posts drop from the sky onto the circle round the centre, bounce, and
// light up; the fence is collision from the start.
TEST_F(ZeroFightTest, FencePostsFallBounceAndLightUp) {
    StartFight({0.0f, kZeroFloor, kZeroCentreZ + 120.0f});
    Pass();
    const ZeroFencePost* posts = ZeroFencePosts();
    for (int k = 0; k < 8; ++k) {
        const float r = std::hypot(posts[k].position.x, posts[k].position.z - kZeroCentreZ);
        EXPECT_NEAR(r, 190.0f, 0.05f) << k;
        EXPECT_GT(posts[k].position.y, 990.0f) << k;
    }
    bool bounced = false;
    float lowest = 1e9f, previous = posts[0].position.y;
    for (int i = 0; i < 600; ++i) {
        Pass();
        lowest = std::min(lowest, posts[0].position.y);
        if (posts[0].position.y > previous) bounced = true;
        previous = posts[0].position.y;
    }
    EXPECT_TRUE(bounced) << "a post landing fast bounces";
    EXPECT_GE(lowest, 742.684f);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(posts[k].position.y, 742.684f) << k;
        EXPECT_EQ(posts[k].state, 3) << "lit " << k;
        EXPECT_EQ(posts[k].alpha, 1.0f) << k;
    }
}

// After the orbit ZERO chooses: the first choice is phase 1, the laser.
// A sweep that never touches the player ends in state 1 again, with no
// marker; a hand never goes below the floor.
TEST_F(ZeroFightTest, TheFirstChoiceIsTheLaserAndAMissEndsInChoosing) {
    // High above the arena's edge: no beam of 150 reaches her.
    StartFight({0.0f, kZeroFloor + 400.0f, kZeroCentreZ + 150.0f});
    ASSERT_LT(Until(kZeroChoose, 1500), 1500);
    EXPECT_EQ(BossIntroCameraDone, 1);
    ASSERT_LT(Until(kZeroLaser, 200), 200);
    EXPECT_EQ(W().phase, 1);
    int sawLaserOn = 0;
    for (int i = 0; i < 600 && State() == kZeroLaser; ++i) {
        Pass();
        sawLaserOn |= ZeroLaserMode == 4;
        EXPECT_EQ(ZeroLaserHasHit(), 0);
    }
    EXPECT_TRUE(sawLaserOn);
    EXPECT_EQ(State(), kZeroChoose) << "no punch, no jump";
    for (int i = 0; i < 2; ++i) EXPECT_GE(ZeroHandPosition(i)->y, 0.0f);
}

// With the player in each quadrant, ZERO's walk heads for her and the
// laser's aim closes in on her.
TEST_F(ZeroFightTest, WalksAndAimsTowardThePlayerInEachQuadrant) {
    StartFight({0.0f, kZeroFloor, kZeroCentreZ + 120.0f});
    const Vec3 offsets[] = {{60.0f, 0.0f, 50.0f}, {-70.0f, 0.0f, 40.0f}, {-50.0f, 0.0f, -60.0f}, {45.0f, 0.0f, -65.0f}};
    for (const Vec3& o : offsets) {
        SCOPED_TRACE(testing::Message() << o.x << " " << o.z);
        player_->position = {kCentre.x + o.x, kZeroFloor, kCentre.z + o.z};
        Pass();
        TurnZeroTowardTarget(Boss(), 65536);
        W().forwardSpeed = 1.0f;
        SetZeroVelocityFromYaw(Boss());
        const Vec3& z = Boss()->work->position;
        const float dx = player_->position.x - z.x, dz = player_->position.z - z.z;
        const float l = std::hypot(dx, dz);
        EXPECT_NEAR(W().velocity.x, dx / l, 0.02f);
        EXPECT_NEAR(W().velocity.z, dz / l, 0.02f);
    }
    // The aim chases the chest point once the beam is on.
    player_->position = {kCentre.x + 40.0f, kZeroFloor, kCentre.z + 30.0f};
    ASSERT_LT(Until(kZeroLaser, 2000), 2000);
    ASSERT_LT([&] {
        int i = 0;
        for (; i < 100 && ZeroLaserMode != 4; ++i) Pass();
        return i;
    }(), 100);
    auto gap = [&] {
        const Vec3* a = ZeroLaserAimPoint();
        return std::hypot(a->x - player_->position.x, a->y - player_->position.y - 5.0f, a->z - player_->position.z);
    };
    const float first = gap();
    float nearest = first;
    for (int i = 0; i < 60 && ZeroLaserMode == 4; ++i) {
        Pass();
        nearest = std::min(nearest, gap());
    }
    EXPECT_LT(nearest, first * 0.5f);
}

// The jump lands ahead along ZERO's facing, as far as she stands less 15:
// after its turn toward her, with her in each quadrant, it leaps at her.
TEST_F(ZeroFightTest, TheJumpAfterATurnLeapsTowardThePlayer) {
    // High above: the beams never reach her, the laser ends in choosing and
    // the next choice is the jump.
    const float high = kZeroFloor + 400.0f;
    StartFight({0.0f, high, kZeroCentreZ + 150.0f});
    const Vec3 offsets[] = {{45.0f, 0.0f, 30.0f}, {-40.0f, 0.0f, 35.0f}, {-35.0f, 0.0f, -45.0f}, {30.0f, 0.0f, -50.0f}};
    for (const Vec3& o : offsets) {
        SCOPED_TRACE(testing::Message() << o.x << " " << o.z);
        int guard = 0;
        while (!(State() == kZeroTurn && W().phase == 2) && guard++ < 3000) Pass();
        ASSERT_LT(guard, 3000) << "no turn before a jump";
        const Vec3 z0 = Boss()->work->position;
        player_->position = {z0.x + o.x, high, z0.z + o.z};
        ASSERT_LT(Until(kZeroJump, 300), 300);
        while (Boss()->work->subMode < 2 && guard++ < 3010) Pass();
        ASSERT_EQ(Boss()->work->subMode, 2);
        const Vec3& z = Boss()->work->position;
        const float dx = player_->position.x - z.x, dz = player_->position.z - z.z;
        const float toHer = std::atan2(dz, dx), leap = std::atan2(W().velocity.z, W().velocity.x);
        const float off = std::remainder(leap - toHer, 6.2831855f);
        // The turn stops within 2048 of her (11.25 degrees).
        EXPECT_LT(std::fabs(off), 0.2f) << "leap " << leap << " toward her " << toHer;
        const float d = std::clamp(std::hypot(dx, dz), 15.0f, 70.0f) - 15.0f;
        EXPECT_NEAR(std::hypot(W().velocity.x, W().velocity.z), d / 55.0f, 0.05f);
    }
}

// A player's strike: her own collision (kind 0) with an attack that hurts
// kind 3, registered at ZERO for a few passes.
const CollisionEntry kStrike = {0, kShapeSphere, 0x00, 0x43, 0, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

void StrikeExec(Task* task) {
    if (ZeroTask != nullptr) task->work->position = ZeroTask->work->position;
    RegisterCollision(task->work);
}

// The fence shocks ZERO open; three strikes while it is open beat it; the
// blast frees itself at 330, the debris after its pieces have flown, and
// the stage clears.
TEST_F(ZeroFightTest, FenceShocksStrikesBeatItAndTheBlastEnds) {
    // She runs round inside the fence; ZERO, following her, meets it.
    StartFight({178.0f * std::cos(1.2f), kZeroFloor, kZeroCentreZ + 178.0f * std::sin(1.2f)});
    running_ = true;
    int hits = 0;
    for (int round = 0; round < 3; ++round) {
        ASSERT_LT(Until(kZeroShocked, 20000), 20000) << "round " << round << " state " << State();
        // Not open while it shakes.
        EXPECT_FALSE(W().flags & kZeroVulnerable);
        int guard = 0;
        while (!(W().flags & kZeroVulnerable) && guard++ < 400) Pass();
        ASSERT_TRUE(W().flags & kZeroVulnerable);
        const float before = W().hitPoints;
        Task* strike = CreateTask(kTaskWork, 4, StrikeExec);
        InitCollision(strike, &kStrike, 1, 0);
        for (int i = 0; i < 4 && State() != kZeroHit; ++i) Pass();
        FreeTask(strike);
        ASSERT_EQ(State(), kZeroHit);
        Pass();
        EXPECT_EQ(W().hitPoints, before - 1.0f);
        ++hits;
        if (W().hitPoints > 0.0f) ASSERT_LT(Until(kZeroJump, 400), 400) << "it jumps at the player after a hit";
    }
    EXPECT_EQ(hits, 3);
    ASSERT_LT(Until(kZeroDefeated, 10), 10);
    Pass();
    EXPECT_EQ(BossHitPoints, 0.0f);
    // 200 passes of explosions, then the blast.
    int blastPasses = 0;
    while (Boss()->work->subMode < 2 && blastPasses++ < 300) Pass();
    EXPECT_NEAR(blastPasses, 200, 3);
    int hiddenAt = 0;
    for (int i = 0; i < 330 && !(W().flags & kZeroHidden); ++i, ++hiddenAt) Pass();
    EXPECT_NEAR(hiddenAt, 230, 3) << "ZERO breaks apart 230 passes into the blast";
    for (int i = 0; i < 500; ++i) Pass();
    EXPECT_EQ(Boss()->work->subMode, 4);
}

// A player fallen below the arena is missed once, however long she falls.
TEST_F(ZeroFightTest, AFallBelowTheArenaMissesOnce) {
    StartFight({0.0f, kZeroFloor, kZeroCentreZ + 120.0f});
    Pass();
    auto misses = [] {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next) n += t->exec == PlayerMissTaskExec;
        return n;
    };
    EXPECT_EQ(misses(), 0);
    player_->position.y = 300.0f;
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(misses(), 1);
}

// The debris: a piece whose start points down still flies up, and each
// piece is done 250 passes after its delay.
TEST(ZeroDebris, PiecesStartUpwardAndEndAfterTheirFlight) {
    ZeroDebrisPiece piece{};
    for (float& v : piece.matrix.m) v = 0.0f;
    piece.matrix.m[0] = piece.matrix.m[5] = piece.matrix.m[10] = piece.matrix.m[15] = 1.0f;
    piece.matrix.m[12] = 3.0f;
    piece.matrix.m[13] = -20.0f; // below the centre
    piece.counter = -40;
    const Vec3 centre{0.0f, 0.0f, 0.0f};
    int passes = 0;
    while (!StepZeroDebrisPiece(piece, centre) && passes < 1000) {
        ++passes;
        if (piece.counter == 0) EXPECT_GT(piece.velocity.y, 0.0f);
    }
    EXPECT_EQ(passes + 1, 40 + 250);
}

} // namespace
