// The Q701R fight, started as a stage start starts level 25: the kit's
// model file loaded by the level task, the boss made, and the fight played
// pass by pass with player 0 standing where a test puts it. The player's
// attack is the lock-on's: a marker linked to the boss whose record names
// the shot (a kind-1 sphere) flying at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/q701r/q701r.h"
#include "characters/q702/q702.h"
#include "core/bind/land_records.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "events/particle_bursts.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "objects/common/target_marker.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "player_fixture.h"
#include "support/test_paths.h"
#include "support/test_temp_folder.h"
#include "tests/player/land_fixture.h"

namespace {

constexpr Vec3 kCentre{0.0f, 752.09f, -385.89f};
constexpr float kFloor = 742.09f;

class Q701RFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.enter();
        std::filesystem::create_directories(folder_.path() / "SYSTEM");
        std::filesystem::copy_file(test_paths::testsBuild() / "fixtures" / "q701r_GC.nb",
                                   folder_.path() / "SYSTEM" / "q701r_GC.nb");
        StartBossTest(Level::Q701R, 0, Character::Q702);
        if (!kvHeapExists()) kvCreateHeap();
        PendingStageRelease = nullptr;
        Q701RModulePrologue(); // as the level's module loads
        BindQ701RStageData();
        ResetCollisionLists();
        InitParticleBurstSystem(); // as the stage start makes it
        Q701RDomeHurts = 0;
    }
    void TearDown() override {
        EndBossTest();
        ReleaseStageFiles(0);
    }
    Task* Boss() const { return Q701RBossTask; }
    Q701RBossWork& W() const { return *Q701RWorkOf(Q701RBossTask); }
    int State() const { return Boss()->work->mode; }
    // One pass: the tasks, the fight's camera once it has taken over, the
    // collision checks.
    void Pass() {
        UpdateStageTimer();
        RunBossPass();
        if (Boss() != nullptr && State() != kQ701ROpening) Q701RCamera(nullptr);
        RunCollisionChecks();
    }
    int Until(int state, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() == nullptr || State() == state) return i;
            Pass();
        }
        return limit;
    }
    void StartFight(Vec3 player) {
        SetTime(5, 0, 0); // Q-702's time, counted down as the stage starts it
        player_ = AddTestPlayer(player);
        PlayerWorks[0]->characterPtrs[0] = &shooter_;
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        for (int i = 0; i < 6 && Boss() == nullptr; ++i) Pass();
        ASSERT_NE(Boss(), nullptr);
    }
    // The lock-on's shot at the boss: its marker linked on the marker's
    // first pass, the shot in the marker's record.
    Task* FireLockedShot() {
        Task* marker = CreateTargetMarker(Boss(), 1, &shooter_);
        Task* shot = StrikeBoss(Boss());
        GetTargetMarkerBlock(marker)->shot = shot;
        return shot;
    }
    void EndShot(Task*& shot) {
        if (shot != nullptr && IsTaskLive(shot)) FreeTask(shot);
        shot = nullptr;
    }
    TempFolder folder_;
    TaskWork* player_ = nullptr;
    Q702Work shooter_{};
};

bool StageClearStarted() {
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
        if (t->exec == StageClearWaitTask) return true;
    }
    return false;
}

// The kit's file: the nine actions on the body tree, the hand roots with
// the copies of their models and the file's sub-trees, the body's 65 nodes
// and every other tree copied; the stage's release frees the buffer once.
TEST_F(Q701RFightTest, TheLevelTaskLoadsTheFileAndMakesTheBoss) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_TRUE(Q701RModelLoaded) << Q701RModelFile.error;
    for (int a = 0; a < kQ701RActionCount; ++a) {
        EXPECT_EQ(Q701RActionTable[a].object, NbObjectAt(Q701RModelFile, 0x85E0)) << a;
        EXPECT_EQ(Q701RActionTable[a].motion, NbMotionAt(Q701RModelFile, Q701RActionOffsets[a].motion)) << a;
    }
    const uint32_t handModels[2] = {0x7518, 0x7428}, handChildren[2] = {0x7D8C, 0x7B50};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Q701RHandRootNode[i].child, NbObjectAt(Q701RModelFile, handChildren[i]));
        ASSERT_NE(Q701RHandRootNode[i].model, nullptr);
        EXPECT_NE(Q701RHandRootNode[i].model, NbModelAt(Q701RModelFile, handModels[i])) << "a copy";
        EXPECT_EQ(Q701RHandRootNode[i].flags, kNodeNoScale);
    }
    EXPECT_EQ(Q701RModelRootList.size(), 82u);
    EXPECT_EQ(Q701RModelRootList[64], 0x85E0u);
    EXPECT_EQ(Q701RModelCopies.copiesFlag, 1u);
    // Every model is copied once: a copy handed back is returned as it is.
    const std::vector<Model*> copies = Q701RModelCopyTable;
    ASSERT_FALSE(copies.empty());
    for (Model* copy : copies) EXPECT_EQ(CopyQ701RModelRecord(copy), copy);
    EXPECT_EQ(Q701RModelCopyTable.size(), copies.size());
    std::vector<Model*> sorted = copies;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(State(), kQ701ROpening);
    Pass();
    EXPECT_EQ(W().hitPoints, 4.0f);
    EXPECT_EQ(W().wholeHitPoints, 4);
    EXPECT_EQ(BossHitPoints, 4.0f);
    DestroyAllTasks();
    ReleaseStageFiles(0);
    EXPECT_EQ(Q701RModelCopies.copiesFlag, 0u);
    EXPECT_EQ(Q701RModelBuffer, nullptr) << "the buffer's pointer goes with the block";
    UnloadQ701RModelFile(); // a second release frees nothing twice
    EXPECT_EQ(Q701RModelBuffer, nullptr);
}

// A missing, cut or oversize file refuses the fight: no boss, nothing copied.
TEST_F(Q701RFightTest, ABadFileRefusesTheFight) {
    const auto file = folder_.path() / "SYSTEM" / "q701r_GC.nb";
    const auto whole = std::filesystem::file_size(file);
    std::filesystem::resize_file(file, whole / 2);
    player_ = AddTestPlayer({kCentre.x, kFloor, kCentre.z + 120.0f});
    CreateLevelTask();
    for (int i = 0; i < 8; ++i) Pass();
    EXPECT_EQ(Boss(), nullptr);
    EXPECT_FALSE(Q701RModelLoaded);
    EXPECT_EQ(Q701RModelCopies.copiesFlag, 0u);
    folder_.write("SYSTEM/q701r_GC.nb", std::string(kQ701RModelBufferSize, '\0'));
    EXPECT_FALSE(LoadQ701rModelFile());
    std::filesystem::remove(file);
    EXPECT_FALSE(LoadQ701rModelFile());
}

// The whole fight from the level task: each whole hit point's row of
// actions comes round in order between the hits, shots that arrive while
// it is guarded are spent or thrown back, a shot after the lunge's frame 99
// counts, and the fourth hit leads to the defeat and the stage clear 780
// passes later.
TEST_F(Q701RFightTest, FourHitsInTheLungesBeatItAndClearTheStage) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_LT(Until(kQ701RHover, 2000), 2000) << "the opening waits for the orbit camera";
    // Each row of actions by whole hit points; the pattern's own states
    // come in order, the hover, the deflection and a chance volley between.
    const std::vector<int> rows[5] = {{}, {2, 3, 8, 2, 5, 2, 6}, {2, 5, 3, 7, 2, 6}, {2, 5, 6}, {2, 6}};
    Task* shot = nullptr;
    for (int hit = 4; hit >= 1; --hit) {
        SCOPED_TRACE(testing::Message() << "at " << hit << " points");
        std::vector<int> seen;
        int last = State();
        int i = 0;
        for (; i < 12000 && !(State() == kQ701RLunge && Boss()->work->subMode == 5); ++i) {
            Pass();
            if (State() != last) seen.push_back(last = State());
        }
        ASSERT_LT(i, 12000) << "no lunge window";
        // The pattern's states, the hover, a deflection or a volley only.
        std::vector<int> own;
        for (int s : seen) {
            if (s == kQ701RHover || s == kQ701RDeflect || s == kQ701RHit) continue;
            if (s == kQ701RVolley && (own.size() >= rows[hit].size() || rows[hit][own.size()] != kQ701RVolley)) continue;
            own.push_back(s);
        }
        EXPECT_EQ(own, rows[hit]);
        EXPECT_FALSE(W().flags & kQ701RGuarded) << "the lunge's guard is down after its frame 99";
        shot = FireLockedShot();
        for (int k = 0; k < 4 && State() == kQ701RLunge; ++k) Pass();
        EndShot(shot);
        EXPECT_EQ(W().hitPoints, static_cast<float>(hit - 1));
        EXPECT_EQ(State(), hit > 1 ? kQ701RHit : kQ701RDefeat);
        EXPECT_EQ(GetLinkedMarker(Boss()), nullptr) << "the counted shot lets its marker go";
    }
    EXPECT_EQ(W().hitPoints, 0.0f);
    Pass(); // the defeat's entry
    EXPECT_EQ(Q701RLiveMissileCount, -1) << "every missile is told to explode";
    // 200, 200, 180 and 200 passes of explosions and the orbit, then the
    // pass that clears the stage.
    int passes = 0;
    for (; passes < 1000 && !StageClearStarted(); ++passes) Pass();
    EXPECT_EQ(passes, 200 + 200 + 180 + 200 + 1);
}

// Guarded, a locked shot costs nothing and is spent; in the lunge it stays
// linked until the boss throws it back within 35.
TEST_F(Q701RFightTest, AGuardedHitSpendsTheShotButTheLungeThrowsItBack) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_LT(Until(kQ701RHover, 2000), 2000);
    Pass();
    Task* shot = FireLockedShot();
    for (int k = 0; k < 3; ++k) Pass();
    EXPECT_EQ(W().hitPoints, 4.0f);
    EXPECT_EQ(GetLinkedMarker(Boss()), nullptr) << "spent";
    EndShot(shot);
    // In the lunge, before its frame 99.
    int i = 0;
    for (; i < 6000 && !(State() == kQ701RLunge && Boss()->work->subMode == 3); ++i) Pass();
    ASSERT_LT(i, 6000);
    ASSERT_TRUE(W().flags & kQ701RGuarded);
    shot = FireLockedShot();
    Pass(); // the marker links
    EXPECT_NE(GetLinkedMarker(Boss()), nullptr) << "in the lunge the shot stays linked";
    Pass();
    EXPECT_EQ(W().hitPoints, 4.0f);
    EXPECT_EQ(GetLinkedMarker(Boss()), nullptr) << "a shot on the boss is within 35: thrown back";
    EndShot(shot);
}

// The hint: never on the first attempt; on a retry once, after a minute of
// the fight with the boss unhurt; never once the boss has been hurt.
TEST_F(Q701RFightTest, TheHintShowsOnlyOnARetryOnce) {
    StageRetryCount = 0;
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    EXPECT_EQ(Q701RHintShown, 0u) << "the first attempt clears it";
    ASSERT_LT(Until(kQ701RHover, 2000), 2000);
    for (int i = 0; i < 5000; ++i) Pass();
    EXPECT_EQ(CurrentHintMessageTask, nullptr);
    EXPECT_EQ(Q701RHintShown, 0u);
    // The retry: the level task keeps the flag as it was.
    DestroyAllTasks();
    StageRetryCount = 1;
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_LT(Until(kQ701RHover, 2000), 2000);
    int shownAt = -1;
    for (int i = 0; i < 5000 && shownAt < 0; ++i) {
        Pass();
        if (CurrentHintMessageTask != nullptr) shownAt = i;
    }
    ASSERT_GE(shownAt, 0) << "shown on the retry";
    EXPECT_EQ(W().hitPoints, 4.0f);
    EXPECT_EQ(Q701RHintShown, 1u);
    Task* hint = CurrentHintMessageTask;
    for (int i = 0; i < 5000; ++i) {
        Pass();
        EXPECT_TRUE(CurrentHintMessageTask == nullptr || CurrentHintMessageTask == hint) << "shown once";
    }
    StageRetryCount = 0;
}

TEST_F(Q701RFightTest, AHurtBossNeverShowsTheHint) {
    Q701RHintShown = 0;
    StageRetryCount = 1;
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    int i = 0;
    for (; i < 6000 && !(State() == kQ701RLunge && Boss()->work->subMode == 5); ++i) Pass();
    ASSERT_LT(i, 6000);
    Task* shot = FireLockedShot();
    for (int k = 0; k < 3; ++k) Pass();
    FreeTask(shot);
    EXPECT_EQ(W().hitPoints, 3.0f);
    EXPECT_EQ(Q701RHintShown, 1u) << "set at once when hurt";
    for (int k = 0; k < 8000; ++k) {
        Pass();
        ASSERT_EQ(CurrentHintMessageTask, nullptr);
        if (Boss() == nullptr) break;
    }
    StageRetryCount = 0;
}

// A player fallen below the arena starts the miss once, however long the
// fall.
TEST_F(Q701RFightTest, AFallBelowTheArenaStartsTheMissOnce) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_LT(Until(kQ701RHover, 2000), 2000);
    player_->position.y = 393.0f;
    int misses = 0;
    for (int i = 0; i < 30; ++i) {
        player_->position.y -= 5.0f;
        Pass();
        misses = 0;
        for (Task* t = TaskListHeads[0]; t != nullptr; t = t->next) misses += t->exec == PlayerMissTaskExec ? 1 : 0;
    }
    EXPECT_EQ(misses, 1);
}

// Directions: for player positions round the boss the aim angle points
// from the player to it, the yaw turns toward the aim, the behind test
// tells the sides, and a missile's yaw homes on the player.
TEST_F(Q701RFightTest, AimTurnAndSidesFollowThePlayer) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_LT(Until(kQ701RHover, 2000), 2000);
    const Vec3 offsets[] = {{80.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 80.0f}, {-80.0f, 0.0f, 10.0f}, {30.0f, 0.0f, -70.0f}};
    for (const Vec3& o : offsets) {
        SCOPED_TRACE(testing::Message() << o.x << " " << o.z);
        const Vec3& b = Boss()->work->position;
        player_->position = {b.x + o.x, kFloor, b.z + o.z};
        UpdateQ701RAim(Boss());
        // The aim angle is the way from the player to the boss.
        EXPECT_NEAR(kvCos(W().aimAngle), -o.x / std::hypot(o.x, o.z), 0.01f);
        EXPECT_NEAR(kvSin(W().aimAngle), -o.z / std::hypot(o.x, o.z), 0.01f);
        const int before = std::abs(AngleDiff(Boss()->work->rotation.y, W().aimAngle));
        W().flags &= ~kQ701RNoTurn;
        for (int k = 0; k < 60; ++k) TurnQ701RTowardAim(Boss());
        EXPECT_LT(std::abs(AngleDiff(Boss()->work->rotation.y, W().aimAngle)), std::max(before, 200));
        // A point on the far side of its facing is behind it.
        const int32_t yaw = Boss()->work->rotation.y;
        const Vec3 ahead{b.x - kvSin(yaw) * 20.0f, b.y, b.z + kvCos(yaw) * 20.0f};
        const Vec3 behind{b.x + kvSin(yaw) * 20.0f, b.y, b.z - kvCos(yaw) * 20.0f};
        EXPECT_EQ(IsPointBehindQ701R(Boss(), &behind), 2);
        EXPECT_EQ(IsPointBehindQ701R(Boss(), &ahead), 1);
    }
    // A missile launched away from the player comes round to it.
    player_->position = {kCentre.x + 100.0f, kFloor, kCentre.z};
    const Vec3 from{kCentre.x - 50.0f, kCentre.y + 20.0f, kCentre.z}, v{0.0f, 0.0f, 0.0f};
    Q701RLiveMissileCount = 0;
    Task* m = CreateQ701RMissile(&from, &v, 0);
    ASSERT_NE(m, nullptr);
    float closest = 1e9f;
    for (int k = 0; k < 200 && IsTaskLive(m); ++k) {
        m->exec(m);
        if (!IsTaskLive(m) || m->exec == DestroyTask) break;
        const Vec3& p = m->work->position;
        closest = std::min(closest, std::hypot(p.x - player_->position.x, p.z - player_->position.z));
    }
    EXPECT_LT(closest, 20.0f) << "the missile homes";
}

// The volley: a missile's destructor counts down once, never below 0; the
// defeat's -1 explodes every missile at its next pass and is not counted
// down; a hit without a lock link spares it.
TEST_F(Q701RFightTest, MissilesCountAndEnd) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    const Vec3 at{kCentre.x, kCentre.y + 30.0f, kCentre.z}, v{0.0f, 1.0f, 0.0f};
    Q701RLiveMissileCount = 0;
    Task* a = CreateQ701RMissile(&at, &v, 0);
    Task* b = CreateQ701RMissile(&at, &v, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Q701RLiveMissileCount, 2);
    a->work->flags |= 0x04; // hit, but no marker linked
    Q701RMissileDrift(a);
    EXPECT_TRUE(IsTaskLive(a) && a->exec != DestroyTask) << "spared";
    FreeTask(a);
    DestroyTask(a);
    EXPECT_EQ(Q701RLiveMissileCount, 1);
    EndQ701RMissiles();
    Q701RMissileDrift(b);
    EXPECT_EQ(b->exec, DestroyTask) << "exploded at its next pass";
    DestroyTask(b);
    EXPECT_EQ(Q701RLiveMissileCount, -1) << "the defeat's -1 is not counted down";
    Q701RLiveMissileCount = 0;
    Task* c = CreateQ701RMissile(&at, &v, 0);
    Q701RLiveMissileCount = 0;
    FreeTask(c);
    DestroyTask(c);
    EXPECT_EQ(Q701RLiveMissileCount, 0) << "never below 0";
}

// A ball that comes down outside the arena flies 120 passes and raises no
// dome; a dome's radius reaches the power after 80 frames; equal flash
// frames are no fault.
TEST_F(Q701RFightTest, BallsAndDomes) {
    StartFight({kCentre.x, kFloor + 400.0f, kCentre.z});
    static Vec3 hands{kCentre.x + 400.0f, kCentre.y + 5.0f, kCentre.z};
    Task* ball = CreateQ701RBall(&hands);
    ASSERT_NE(ball, nullptr);
    SetQ701RBallMode(ball, 2);
    const Vec3 down{0.0f, -0.1f, 0.0f};
    SetQ701RBallVelocity(ball, &down, 50.0f);
    int passes = 0;
    for (; passes < 200 && IsTaskLive(ball) && ball->exec != DestroyTask; ++passes) {
        ball->exec(ball);
        if (Q701RBallWorkOf(ball) != nullptr && (Q701RBallWorkOf(ball)->flags & 1)) break;
    }
    EXPECT_EQ(passes, 120);
    for (Task* t = TaskListHeads[6]; t != nullptr; t = t->next) EXPECT_NE(t->exec, Q701RShockWaveExec);
    // The dome.
    static Vec3 ground{kCentre.x, kCentre.y, kCentre.z};
    const Q701RShockWaveParams p = {&ground, 3, 0, 180, 110.0f, 91, 0, 80, 180, 220, 50.0f};
    Task* dome = CreateQ701RShockWave(&p);
    ASSERT_NE(dome, nullptr);
    for (int f = 0; f < 80; ++f) Q701RShockWaveExec(dome);
    EXPECT_NEAR(Q701RShockWaveWorkOf(dome)->radius, 50.0f, 0.01f);
    // Equal flash frames: no division, no flash.
    const Q701RShockWaveParams still = {&ground, 1, 10, 10, 60.0f, 91, 0, 80, 180, 220, 50.0f};
    Task* quiet = CreateQ701RShockWave(&still);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(Q701RShockWaveWorkOf(quiet)->flashAngleStep, 0);
    for (int f = 0; f < 20; ++f) Q701RShockWaveExec(quiet);
}

// Afterimages: one copy uses alpha 0.15 and the pose two passes back; with
// the dense flag all four lie on the current pose.
TEST_F(Q701RFightTest, AfterimagesTakeTheirPosesFromTheRing) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    for (int k = 0; k < 5; ++k) {
        Boss()->work->position.x = static_cast<float>(k);
        RecordQ701RPose(Boss());
    }
    EXPECT_EQ(Q701RGhostAlpha[4 - 1 + 0], 0.15f);
    EXPECT_EQ(Q701RPoses.entries[Q701RGhostEntry(0)].position.x, 2.0f) << "two passes back";
    Boss()->work->position.x = 9.0f;
    RecordQ701RPoseDense(Boss());
    RecordQ701RPoseDense(Boss());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Q701RPoses.entries[Q701RGhostEntry(k)].position.x, 9.0f) << k;
    int count = 0;
    for (int pass = 0; pass < 16; ++pass) StepQ701RGhostCount(0x20, pass, 0x20, &count);
    EXPECT_EQ(count, 4) << "8 even passes reach 4";
}

// The camera: while missiles live it stays 150 back and 60 up; in sub-mode 3
// it turns at least a degree a pass.
TEST_F(Q701RFightTest, CameraStaysBackForMissilesAndTurnsInTheLunge) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    ASSERT_LT(Until(kQ701RHover, 2000), 2000);
    SetQ701RCameraMissileFlag(1);
    for (int k = 0; k < 600; ++k) {
        Q701RCameraState.missileFlag = 1;
        Q701RFollowCamera();
    }
    const Vec3& c = Q701RCameraState.position;
    EXPECT_GE(std::hypot(c.x - player_->position.x, c.z - player_->position.z), 149.0f);
    EXPECT_NEAR(c.y - player_->position.y, 60.0f, 1.0f);
    Q701RCameraState.missileFlag = 0;
    SetQ701RCameraSubMode(3);
    Q701RCameraState.playerSpeed = 1.9f;
    Q701RCameraState.yaw = (Q701RCameraState.bossAngle + 20000) & 0xFFFF;
    const int32_t before = Q701RCameraState.yaw;
    Q701RFollowCamera();
    EXPECT_GE(std::abs(AngleDiff(before, Q701RCameraState.yaw)), 182);
}

// Whatever the fight draws (the sky, the dash's afterimages, the lunge's
// shield and hand afterimages, a shock-wave dome) sets the material masks
// for its own models only: after every pass they are as the stage had
// them, or the arena's floor and pieces would take the additive ghosts'
// blend and show black.
TEST_F(Q701RFightTest, ItsDrawingLeavesTheMaterialMasksAsTheStageHadThem) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    CreateLevelBgTask(); // the sky, as the stage start makes it
    // Restoring the masks always sets 0x800000, whatever the stage had; the
    // other bits must be the stage's.
    constexpr uint32_t kSetByRestore = 0x800000u;
    const uint32_t andMask = kvAttrAndMask, orMask = kvAttrOrMask & ~kSetByRestore;
    bool ghosts = false, shield = false, hands = false;
    int i = 0;
    for (; i < 6000 && !(ghosts && shield && hands && State() == kQ701RHover); ++i) {
        Pass();
        ghosts |= W().bodyGhosts > 0;
        hands |= W().handGhosts0 > 0 || W().handGhosts1 > 0;
        shield |= Q701RShield.alpha > 0.0f;
        ASSERT_EQ(kvAttrAndMask, andMask) << "pass " << i << " in state " << State();
        ASSERT_EQ(kvAttrOrMask & ~kSetByRestore, orMask) << "pass " << i << " in state " << State();
    }
    ASSERT_LT(i, 6000) << "the dash and a lunge were drawn: " << ghosts << shield << hands;
    static Vec3 ground{kCentre.x, kCentre.y, kCentre.z + 60.0f};
    const Q701RShockWaveParams p = {&ground, 3, 0, 180, 110.0f, 91, 0, 80, 180, 220, 50.0f};
    Task* dome = CreateQ701RShockWave(&p);
    ASSERT_NE(dome, nullptr);
    for (int f = 0; f < 40; ++f) {
        Q701RShockWaveExec(dome);
        ASSERT_EQ(kvAttrAndMask, andMask) << "dome frame " << f;
        ASSERT_EQ(kvAttrOrMask & ~kSetByRestore, orMask) << "dome frame " << f;
    }
}

// The clip levels: 0 and 1 use entries 4-49 (the second set of pieces), 2
// uses 0-45 with the pieces' alpha bit cleared.
// The opening makes the thruster flames once: a second call while they
// live changes nothing. Their sprite player starts at the table's first
// frame and steps a pass at a time; the drawn frame cycles 0-3.
TEST_F(Q701RFightTest, TheFlamesAreMadeOnceAndStepTheirSpritePlayer) {
    StartFight({kCentre.x, kFloor, kCentre.z + 120.0f});
    for (int i = 0; i < 600 && Q701RFlameTask == nullptr; ++i) Pass();
    Task* flames = Q701RFlameTask;
    ASSERT_NE(flames, nullptr) << "the opening lights the thrusters";
    auto* f = SmallWorkRecord<Q701RFlameWork>(flames);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->points[0], &W().thrusterPoints[0]);
    static const Vec3 elsewhere[2] = {};
    CreateQ701RFlames(elsewhere, elsewhere);
    EXPECT_EQ(Q701RFlameTask, flames);
    EXPECT_EQ(SmallWorkRecord<Q701RFlameWork>(flames), f);
    EXPECT_EQ(f->points[0], &W().thrusterPoints[0]);
    InitQ701RFlameAnim(f);
    EXPECT_EQ(f->anim.index, 0);
    EXPECT_EQ(f->anim.time, 0.0f);
    const int32_t frame = f->frame;
    Q701RFlameExec(flames);
    Q701RFlameExec(flames);
    EXPECT_EQ(f->anim.time, 2.0f) << "one step a pass";
    EXPECT_EQ(f->anim.index, 2);
    EXPECT_EQ(f->frame, (frame + 2) % 4);
}

TEST_F(Q701RFightTest, ClipLevelsPickTheArenaPieces) {
    ApplyClipLevelToQ701R(1);
    const LandTable* t = Q701RArenaLand();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->entryCount, 46);
    EXPECT_EQ(t->entries[42].flags, 0xA0040001u);
    EXPECT_NE(t->entries[0].flags, 0xA0000001u);
    // Blended, they lie over what is behind them by their alpha: blend
    // factors of zero would draw them black.
    for (int k = 42; k < 46; ++k) {
        const auto* m = static_cast<const Model*>(t->entries[k].object->model);
        for (uint32_t i = 0; i < m->materialCount; ++i) {
            const uint32_t a = m->materials[i].attributes;
            EXPECT_NE(a & kMatAlphaBlend, 0u);
            EXPECT_EQ((a >> kMatSrcBlendShift) & 7u, 4u) << "source alpha";
            EXPECT_EQ((a >> kMatDstBlendShift) & 7u, 5u) << "inverse source alpha";
        }
    }
    ApplyClipLevelToQ701R(2);
    EXPECT_EQ(t->entryCount, 46);
    EXPECT_EQ(t->entries[0].flags, 0xA0000001u);
    for (int k = 0; k < 4; ++k) {
        const auto* m = static_cast<const Model*>(t->entries[k].object->model);
        for (uint32_t i = 0; i < m->materialCount; ++i) EXPECT_EQ(m->materials[i].attributes & 0x100000u, 0u);
    }
}

// The arena's four pieces stand round its middle at 681.5: the floor must
// reach wherever they do (the far side of each piece's sphere), so a player
// thrown back from the start row, which leaves 120 before the robot, still
// stands on it.
TEST(Q701RArena, FloorReachesAsFarAsThePieces) {
    BindQ701RStageData();
    ApplyClipLevelToQ701R(0);
    struct Case {
        const char* where;
        float x, z;
    };
    // A point 2 inside the far side of each piece's sphere (centre and
    // radius as the arena's pieces have them), and behind the start row.
    const Case cases[] = {
        {"north piece's far side", -0.7f, -507.5f - 198.2f + 2.0f},
        {"east piece's far side", 135.0f + 128.0f - 2.0f, -385.5f},
        {"south piece's far side", 0.7f, -263.9f + 198.2f - 2.0f},
        {"west piece's far side", -134.1f - 128.3f + 2.0f, -386.0f},
        {"the arena's middle", kCentre.x, kCentre.z},
    };
    const StartPositionRecord* start = StartPositionTables[Character::Q702];
    while (start != nullptr && start->level != kLevelListEnd && (start->level != Level::Q701R || start->act != 0)) ++start;
    ASSERT_TRUE(start != nullptr && start->level == Level::Q701R) << "Q-702 has a start row in the fight";
    {
        LandWorld world;
        world.Use(LandTableSlots[Level::Q701R * kLandActCount]);
        for (const Case& c : cases) {
            world.PlayerAt({c.x, kFloor + 10.0f, c.z});
            world.Update();
            EXPECT_NEAR(GetGroundHeightAt(c.x, kFloor + 30.0f, c.z, nullptr), kFloor, 0.5f) << c.where;
        }
        // Thrown back from the start row, away from the robot in the middle.
        const float bx = start->x, bz = start->z + 190.0f;
        world.PlayerAt({bx, kFloor + 10.0f, bz});
        world.Update();
        EXPECT_NEAR(GetGroundHeightAt(bx, kFloor + 30.0f, bz, nullptr), kFloor, 0.5f) << "190 behind the start row";
    }
    ClearLandTableSlot(Level::Q701R, 0);
    StageObjectTexTable[Level::Q701R] = nullptr;
}

// Q-702's boss row in trial play: the trial menu starts it at the first
// Q-701 fight; clearing that fight leads to Q701R, whose clear ends the row.
TEST(Q702BossRow, TheFirstQ701FightLeadsToQ701RWhoseClearEndsTheRow) {
    const uint16_t character = CurrentCharacter;
    const int16_t level = CurrentLevel;
    CurrentCharacter = Character::Q702;
    struct Case {
        int16_t level;
        int32_t found;
        int16_t nextLevel, nextAct;
    };
    const Case cases[] = {{Level::Q701, 1, Level::Q701R, 0}, {Level::Q701R, 0, -1, -1}};
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        NextLevel = -1;
        NextAct = -1;
        EXPECT_EQ(SetNextTrialLevel(), c.found) << c.level;
        EXPECT_EQ(NextLevel, c.nextLevel) << c.level;
        EXPECT_EQ(NextAct, c.nextAct) << c.level;
    }
    CurrentCharacter = character;
    CurrentLevel = level;
}

} // namespace
