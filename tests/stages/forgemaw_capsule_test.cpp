// The factory's capsules on act 2's floor, spawned from set records or by
// a machine's spawn call, with act 2's manager made by the act's set-up:
// their turn and hop toward player 0, the hop by rank, a touch that bursts
// or throws back, the lock-on charge, and the walls that hold them back.
#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/flow/startup.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "objects/ground_query.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "stages/forgemaw/capsule_machines.h"
#include "stages/forgemaw/capsules.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/forgemaw_kind_index.h"

namespace {

using namespace objtest;

// Act 2's floor, well inside its road.
constexpr Vec3 kFloor{1071.7f, -2.0f, -1000.0f};

uint16_t KindIndex(const char* name) { return ForgemawKindIndex(name); }

int CountTasks(TaskFunc exec) {
    int n = 0;
    for (Task* head : TaskListHeads)
        for (Task* t = head; t != nullptr; t = t->next) n += t->exec == exec;
    return n;
}

class ForgemawCapsuleTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindForgemawStageData();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 2;
        CurrentCharacter = Character::Zibex;
        // Act 2's land is the ground, gathered round player 0 as play does.
        ResetLandState();
        ResetGroundCollisionCache();
        LoadLandTable(Level::Forgemaw, 2);
        LandManager.current = LandTableSlots[Level::Forgemaw * kLandActCount + 2];
        LandManager.collisionSwitch = 1;
        camera_.position = kFloor;
        CameraView = &camera_;
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        // Sounds bound to an object follow it, as in play.
        SetSoundGameLink(GameSoundLink());
    }
    void TearDown() override {
        LandManager.current = nullptr;
        LandManager.collisionSwitch = 0;
        CameraView = nullptr;
        SetSoundGameLink({});
        ReleaseLandTable(Level::Forgemaw, 2);
        ResetLandState();
        ResetGroundCollisionCache();
        ObjectTest::TearDown();
    }
    // The act's set-up makes its manager; the set manager spawns the file
    // round player 0.
    void Start(const std::vector<Placement>& records, Vec3 player) {
        UseFile(2, records);
        PlacePlayer0(player.x, player.y, player.z);
        UpdateGroundCollisionCache();
        SetupForgemawAct2();
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks();
    }
    void MovePlayer(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
    }
    // One pass of play: the collision lists filled by this pass's tasks
    // are checked after them.
    void Pass() {
        UpdateGroundCollisionCache();
        ResetCollisionLists();
        if (player0->work->collision != nullptr) RegisterCollision(player0->work);
        RunAllTasks();
        RunCollisionChecks();
    }
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) Pass();
    }
    Task* Placed(int i = 0) { return SetStatusTable[i].task; }
    TaskWork camera_{};
};

TEST_F(ForgemawCapsuleTest, PlacedCapsuleStandsOnTheFloorAndEntersTheManagersList) {
    Start({{KindIndex("E GACHA"), kFloor.x, kFloor.y, kFloor.z}}, {kFloor.x + 300.0f, kFloor.y, kFloor.z});
    Run(3);
    Task* capsule = Placed();
    ASSERT_NE(capsule, nullptr);
    ASSERT_EQ(capsule->exec, CapsuleMain);
    CapsuleWork* cw = CapsuleWorkOf(capsule);
    ASSERT_NE(cw, nullptr);
    EXPECT_NEAR(cw->groundHeight, kFloor.y, 0.5f) << "the floor under it";
    EXPECT_NE(capsule->work->flags & kCapsuleOnGround, 0);
    EXPECT_NEAR(cw->distance, 300.0f, 5.0f) << "measured by act 2's manager";
    EXPECT_EQ(cw->rank, 0);
}

// Player 0 150 away at each of four headings: the capsule turns its local
// +x to him and hops toward him.
TEST_F(ForgemawCapsuleTest, CapsuleTurnsToPlayer0AndHopsTowardHimAtFourHeadings) {
    struct Case {
        Vec3 toward;
        int32_t yaw;
    } const cases[] = {
        {{0.0f, 0.0f, 1.0f}, 49152}, {{1.0f, 0.0f, 0.0f}, 0}, {{0.0f, 0.0f, -1.0f}, 16384}, {{-1.0f, 0.0f, 0.0f}, 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        TearDown();
        SetUp();
        const Vec3 player{kFloor.x + c.toward.x * 150.0f, kFloor.y, kFloor.z + c.toward.z * 150.0f};
        Start({{KindIndex("E GACHA"), kFloor.x, kFloor.y, kFloor.z}}, player);
        Run(2);
        Task* capsule = Placed();
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(ObjectYaw::XToward(c.toward.x, c.toward.z).Units(), c.yaw);
        // He keeps 150 ahead of it as it comes.
        for (int i = 0; i < 600; ++i) {
            const Vec3 at = capsule->work->position;
            MovePlayer({at.x + c.toward.x * 150.0f, at.y, at.z + c.toward.z * 150.0f});
            Pass();
        }
        const TaskWork* tw = capsule->work;
        const int32_t off = static_cast<int16_t>(static_cast<uint16_t>(tw->rotation.y - c.yaw));
        EXPECT_LT(std::abs(off), 1024) << "yaw " << tw->rotation.y;
        const float moved = (tw->position.x - kFloor.x) * c.toward.x + (tw->position.z - kFloor.z) * c.toward.z;
        const float aside = (tw->position.x - kFloor.x) * c.toward.z - (tw->position.z - kFloor.z) * c.toward.x;
        EXPECT_GT(moved, 10.0f) << "it hopped toward him";
        EXPECT_LT(std::fabs(aside), moved) << "not off to a side";
    }
}

// Twelve capsules round player 0 at 45 to 100, each facing him: the
// manager ranks them by distance, and each starts its chase hops with the
// step of its rank (ranks 0, 1, 2, 3-9, 10+; beyond 100 always 0.5).
TEST_F(ForgemawCapsuleTest, ManagerRanksByDistanceAndEachChasesWithItsRanksHop) {
    const Vec3 player{kFloor.x, kFloor.y, kFloor.z};
    std::vector<Placement> records;
    for (int i = 0; i < 12; ++i) {
        const float d = 45.0f + 5.0f * static_cast<float>(i);
        const int32_t a = i * 65536 / 12;
        const float dx = kvCos(a) * d, dz = kvSin(a) * d;
        Placement p{KindIndex("E GACHA"), player.x + dx, player.y, player.z + dz};
        p.yaw = static_cast<int16_t>(ObjectYaw::XToward(-dx, -dz).Units());
        records.push_back(p);
    }
    Start(records, player);
    Run(2);
    auto step = [](const CapsuleWork* cw) {
        if (cw->distance > 100.0f) return 0.5f;
        const int rank = cw->rank;
        return rank == 0 ? 1.2f : rank == 1 ? 1.0f : rank == 2 ? 0.9f : rank <= 9 ? 0.5f : 0.2f;
    };
    std::vector<CapsuleWork> before(12);
    std::vector<bool> seen(12, false), beforeHopping(12, false);
    std::vector<int8_t> beforeMode(12, 0);
    // They land (16 passes), see him while their first idle hop plays and
    // start chasing once its wait of 30 has run out.
    for (int pass = 0; pass < 70; ++pass) {
        for (int i = 0; i < 12; ++i) {
            ASSERT_NE(Placed(i), nullptr) << i << " ended";
            before[i] = *CapsuleWorkOf(Placed(i));
            beforeMode[i] = Placed(i)->work->mode;
            beforeHopping[i] = (Placed(i)->work->flags & kCapsuleHopping) != 0;
        }
        Pass();
        for (int i = 0; i < 12; ++i) {
            const Task* t = Placed(i);
            const CapsuleWork* cw = CapsuleWorkOf(const_cast<Task*>(t));
            // A chase hop starting this pass (not the idle hop it came with).
            const bool started = before[i].hopFrame == cw->hopFrame - cw->hopStep || before[i].hopFrame == 0.0f;
            if (seen[i] || t->work->mode != kCapsuleChasing || (t->work->flags & kCapsuleHopping) == 0 ||
                beforeMode[i] != kCapsuleChasing || beforeHopping[i] || !started)
                continue;
            seen[i] = true;
            SCOPED_TRACE(i);
            // The hop took the rank and distance the manager left last pass.
            EXPECT_FLOAT_EQ(cw->hopStep, step(&before[i])) << "rank " << before[i].rank;
        }
    }
    std::vector<int> ranks;
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(seen[i]) << i << " never chased";
        ranks.push_back(CapsuleWorkOf(Placed(i))->rank);
    }
    std::sort(ranks.begin(), ranks.end());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(ranks[i], i);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const CapsuleWork* a = CapsuleWorkOf(Placed(i));
            const CapsuleWork* b = CapsuleWorkOf(Placed(j));
            if (a->rank < b->rank) EXPECT_LE(a->distance, b->distance);
        }
}

TEST_F(ForgemawCapsuleTest, TouchBelowTwentyBurstsFifteenPassesLaterAndTwentyToThirtyThrowsBack) {
    constexpr CollisionEntry kBigBody = {0, kShapeSphere, 0x77, 0, 0, {0, 5.0f, 0}, 20.0f, 0, 0, 0, {0, 0, 0}};
    // Player 0 behind the capsule (it faces away), so only the touch acts.
    Start({{KindIndex("E GACHA"), kFloor.x, kFloor.y, kFloor.z}}, {kFloor.x + 500.0f, kFloor.y, kFloor.z});
    Run(30);
    Task* capsule = Placed();
    ASSERT_NE(capsule, nullptr);
    InitCollision(player0, &kBigBody, 1, 0);
    const Vec3 rest = capsule->work->position;
    MovePlayer({rest.x - 25.0f, rest.y, rest.z});
    int passes = 0;
    while (capsule->work->mode != kCapsuleThrownBack && passes < 10) {
        Pass();
        ++passes;
    }
    ASSERT_EQ(capsule->work->mode, kCapsuleThrownBack) << "at 25 it is thrown back";
    Pass();
    EXPECT_GT(CapsuleWorkOf(capsule)->velocity.x, 0.5f) << "away from him (+x)";
    EXPECT_GT(CapsuleWorkOf(capsule)->velocity.y, 0.5f);
    EXPECT_EQ(CountTasks(CapsuleShockRingExec), 0);

    // Back on the floor, touched at 12: bursts 15 passes after the touch.
    MovePlayer({kFloor.x + 500.0f, kFloor.y, kFloor.z});
    for (int i = 0; i < 300 && capsule->work->mode != kCapsuleIdle; ++i) Pass();
    ASSERT_EQ(capsule->work->mode, kCapsuleIdle);
    const Vec3 at = capsule->work->position;
    MovePlayer({at.x - 12.0f, at.y, at.z});
    // The touch is checked after the pass; the capsule reads it on the next.
    Pass();
    Pass();
    ASSERT_EQ(capsule->work->mode, kCapsuleBursting);
    MovePlayer({kFloor.x + 500.0f, kFloor.y, kFloor.z});
    int wait = 0;
    while (CountTasks(CapsuleShockRingExec) == 0 && wait < 40) {
        Pass();
        ++wait;
    }
    EXPECT_EQ(wait, 16) << "15 passes counted down, the burst on the next";
    EXPECT_EQ(CountTasks(CapsuleShellMain), kCapsuleShellPieces);
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0) << "forgotten, so it comes back";
    // The ring spreads and ends after its sixty passes.
    Task* ring = nullptr;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
        if (t->exec == CapsuleShockRingExec) ring = t;
    ASSERT_NE(ring, nullptr);
    const float first = ShockRingRadius(ring);
    Pass();
    EXPECT_GT(ShockRingRadius(ring), first);
    Run(kShockRingFrames);
    EXPECT_EQ(CountTasks(CapsuleShockRingExec), 0);
}

// One of the two nearest within 30, facing player 0 for 16 passes in a row:
// it charges for 40 passes (sound 295) and bursts.
TEST_F(ForgemawCapsuleTest, FacingPlayer0WithinThirtyForSixteenPassesChargesFortyAndBursts) {
    const int16_t facing = static_cast<int16_t>(ObjectYaw::XToward(0.0f, 1.0f).Units());
    Placement p{KindIndex("E GACHA"), kFloor.x, kFloor.y, kFloor.z};
    p.yaw = facing;
    Start({p}, {kFloor.x, kFloor.y, kFloor.z + 28.0f});
    Run(2);
    Task* capsule = Placed();
    ASSERT_NE(capsule, nullptr);
    // It drops onto the floor and squashes first; he stands off meanwhile.
    MovePlayer({kFloor.x, kFloor.y, kFloor.z + 400.0f});
    for (int i = 0; i < 60 && capsule->work->mode != kCapsuleIdle; ++i) Pass();
    ASSERT_EQ(capsule->work->mode, kCapsuleIdle);
    int charged = -1;
    for (int i = 0; i < 40 && charged < 0; ++i) {
        // He keeps his distance as it hops.
        const Vec3 at = capsule->work->position;
        MovePlayer({at.x, at.y, at.z + 28.0f});
        Pass();
        if (capsule->work->mode == kCapsuleCharging) charged = i;
    }
    ASSERT_GE(charged, 15) << "not before 16 facing passes";
    EXPECT_LE(charged, 18);
    EXPECT_EQ(CapsuleWorkOf(capsule)->velocity.x, 0.0f);
    int burst = 0;
    while (CountTasks(CapsuleShockRingExec) == 0 && burst < 80) {
        MovePlayer({kFloor.x + 500.0f, kFloor.y, kFloor.z});
        Pass();
        ++burst;
    }
    EXPECT_NEAR(burst, 41, 2) << "40 passes of charge, then the burst";
}

// A wall turned to face +z holds a capsule at its plane back at local z
// 1.25; only the first sixteen walls of a pass are read.
TEST_F(ForgemawCapsuleTest, WallSetsACapsuleBackInFrontAndTheSeventeenthWallIsUnread) {
    for (int walls : {1, 17}) {
        SCOPED_TRACE(walls);
        TearDown();
        SetUp();
        std::vector<Placement> records;
        for (int i = 0; i < walls - 1; ++i) {
            Placement far{KindIndex("COLLI GACHA"), kFloor.x - 150.0f, kFloor.y, kFloor.z - 100.0f - 10.0f * i, 5.0f};
            far.p2 = 3.0f;
            records.push_back(far);
        }
        Placement wall{KindIndex("COLLI GACHA"), kFloor.x, kFloor.y, kFloor.z, 5.0f};
        wall.p2 = 3.0f;
        records.push_back(wall);
        records.push_back({KindIndex("E GACHA"), kFloor.x + 10.0f, kFloor.y, kFloor.z + 0.5f});
        Start(records, {kFloor.x + 10.0f, kFloor.y, kFloor.z - 300.0f});
        Run(2);
        Task* capsule = Placed(walls);
        ASSERT_NE(capsule, nullptr);
        ASSERT_EQ(capsule->exec, CapsuleMain);
        Run(2);
        if (walls == 1) {
            EXPECT_NEAR(capsule->work->position.z, kFloor.z + kCapsuleWallFront, 0.2f);
            EXPECT_NEAR(capsule->work->position.x, kFloor.x + 10.0f, 0.01f);
        } else {
            EXPECT_EQ(capsule->work->flags & kCapsuleWallPushed, 0);
        }
    }
}

// A hundred and one capsules thrown by one parent: the manager ranks the
// first hundred listed; the last keeps its zeroed distance.
TEST_F(ForgemawCapsuleTest, TheHundredAndFirstCapsuleOfAPassIsNotRanked) {
    Start({}, {kFloor.x, kFloor.y, kFloor.z + 300.0f});
    Task* machine = CreateTask(kTaskWork, 3, RunChildTasks);
    for (int i = 0; i < kCapsuleListMax + 1; ++i) {
        const CapsuleSpawnRecord r{0, {kFloor.x + (i % 10) * 12.0f, kFloor.y + 1.0f, kFloor.z - (i / 10) * 12.0f},
                                   {}, 0, kFloor.y};
        ASSERT_NE(SpawnCapsuleFromRecord(machine, &r), nullptr);
    }
    Pass();
    int ranked = 0;
    Task* last = nullptr;
    for (Task* c = machine->firstChild; c != nullptr; c = c->next) {
        ranked += CapsuleWorkOf(c)->distance > 0.0f;
        last = c;
    }
    EXPECT_EQ(ranked, kCapsuleListMax);
    EXPECT_EQ(CapsuleWorkOf(last)->distance, 0.0f);
}

} // namespace

namespace {

// A capsule that ends after it entered this pass's list leaves it: here
// its parent runs it and then ends within the same pass, before the
// manager reads the list.
void RunChildrenThenEnd(Task* task) {
    RunChildTasks(task);
    if (task->work->mode == 1) DestroyTask(task);
}

TEST_F(ForgemawCapsuleTest, ACapsuleEndingAfterItEnteredTheListLeavesIt) {
    Start({}, {kFloor.x, kFloor.y, kFloor.z + 300.0f});
    Task* machine = CreateTask(kTaskWork, 3, RunChildrenThenEnd);
    Task* other = CreateTask(kTaskWork, 3, RunChildTasks);
    const CapsuleSpawnRecord r{0, {kFloor.x, kFloor.y + 1.0f, kFloor.z}, {}, 0, kFloor.y};
    const CapsuleSpawnRecord s{0, {kFloor.x + 30.0f, kFloor.y + 1.0f, kFloor.z}, {}, 0, kFloor.y};
    SpawnCapsuleFromRecord(machine, &r);
    Task* kept = SpawnCapsuleFromRecord(other, &s);
    Pass();
    EXPECT_GT(CapsuleWorkOf(kept)->distance, 0.0f);
    machine->work->mode = 1;
    Pass();
    EXPECT_FALSE(IsTaskLive(machine));
    EXPECT_EQ(CapsuleWorkOf(kept)->rank, 0) << "ranked alone";
    Pass();
    EXPECT_EQ(CapsuleWorkOf(kept)->rank, 0);
}

} // namespace

namespace {

class ForgemawCapsuleMachineTest : public ForgemawCapsuleTest {
  protected:
    // The machine placed on act 2's floor with its count and limit, player 0
    // near; runs until the set manager has spawned it and it has set up.
    Task* Place(const char* kind, float count, float limit, int16_t yaw = 0) {
        Placement p{KindIndex(kind), kFloor.x, kFloor.y, kFloor.z, count};
        p.p2 = limit;
        p.yaw = yaw;
        Start({p}, {kFloor.x - 150.0f, kFloor.y, kFloor.z});
        for (int i = 0; i < 5 && (Placed() == nullptr || Placed()->work->mode == 0); ++i) Pass();
        return Placed();
    }
    static int Children(const Task* t) {
        int n = 0;
        for (const Task* c = t->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }
    // Passes until the machine has a capsule (at most `limit`).
    int PassesToFirstCapsule(Task* machine, int limit) {
        int passes = 0;
        while (machine->firstChild == nullptr && passes < limit) {
            Pass();
            ++passes;
        }
        return passes;
    }
};

// The first release waits 101 passes of counting: then the machine's crank
// turns 20 passes and it drops the capsule 20 passes later (sound 282); the
// gun counts 60 and fires (sound 26).
TEST_F(ForgemawCapsuleMachineTest, FirstReleaseComesAfterTheWaitAndTheMachinesOwnCount) {
    struct Case {
        const char* kind;
        int passes;
        int32_t sound;
    } const cases[] = {{"O GACHA", 101 + 1 + 20 + 20, kMachineSound}, {"O GSHOOTER", 101 + 1 + 60, kGunSound}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        Task* machine = Place(c.kind, 3.0f, 2.0f);
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(PassesToFirstCapsule(machine, 400), c.passes);
        EXPECT_EQ(machine->firstChild->exec, CapsuleMain);
        EXPECT_EQ(CapsulesLeftToRelease(machine), 3);
        int heard = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) heard += s.sound == c.sound;
        EXPECT_EQ(heard, 1);
    }
}

// A limit of 0 never releases; a count of 1 releases once and the machine
// stays spent when placed again; a count of 0 stands for one capsule.
TEST_F(ForgemawCapsuleMachineTest, LimitZeroNeverReleasesAndCountsOneAndZeroReleaseOnceForGood) {
    struct Case {
        const char* kind;
        float count, limit;
        int capsules;
    } const cases[] = {
        {"O GACHA", 5.0f, 0.0f, 0}, {"O GSHOOTER", 5.0f, 0.0f, 0}, {"O GACHA", 1.0f, 3.0f, 1},
        {"O GSHOOTER", 1.0f, 3.0f, 1}, {"O GACHA", 0.0f, 3.0f, 1}, {"O GSHOOTER", 0.0f, 3.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " count " + std::to_string(c.count) + " limit " + std::to_string(c.limit));
        TearDown();
        SetUp();
        Task* machine = Place(c.kind, c.count, c.limit);
        ASSERT_NE(machine, nullptr);
        int released = 0;
        for (int i = 0; i < 700; ++i) {
            Task* before = machine->firstChild;
            Pass();
            for (Task* k = machine->firstChild; k != nullptr && k != before; k = k->next) ++released;
        }
        EXPECT_EQ(released, c.capsules);
        const int8_t spentMode = std::string(c.kind) == "O GACHA" ? int8_t{kMachineSpent} : int8_t{kGunSpent};
        const bool spent = machine->work->mode == spentMode;
        EXPECT_EQ(spent, c.capsules > 0);
        if (c.capsules == 0) continue;
        // Out of range and back: placed again, it stays spent.
        MovePlayer({kFloor.x + 5000.0f, kFloor.y, kFloor.z});
        camera_.position = {kFloor.x + 5000.0f, kFloor.y, kFloor.z};
        Run(5);
        EXPECT_EQ(Placed(), nullptr);
        MovePlayer({kFloor.x - 150.0f, kFloor.y, kFloor.z});
        camera_.position = kFloor;
        Run(5);
        ASSERT_NE(Placed(), nullptr) << "placed again";
        Run(400);
        EXPECT_EQ(Placed()->firstChild, nullptr);
    }
}

// A gun turned a quarter (16384) throws along its own x: toward world -z.
TEST_F(ForgemawCapsuleMachineTest, GunTurnedAQuarterThrowsTowardWorldMinusZ) {
    Task* gun = Place("O GSHOOTER", 3.0f, 3.0f, 16384);
    ASSERT_NE(gun, nullptr);
    ASSERT_LT(PassesToFirstCapsule(gun, 400), 400);
    Task* capsule = gun->firstChild;
    // Let out 10 ahead and moved once by the first push (5) that pass.
    const Vec3 start = capsule->work->position;
    EXPECT_NEAR(start.x, kFloor.x, 0.01f);
    EXPECT_NEAR(start.z, kFloor.z - kGunRelease - kGunPushes[0], 0.01f);
    Pass();
    const Vec3 v = CapsuleWorkOf(capsule)->velocity;
    EXPECT_LT(v.z, -kGunPushes[0] * 0.9f);
    EXPECT_NEAR(v.x, 0.0f, 0.01f);
}

} // namespace
