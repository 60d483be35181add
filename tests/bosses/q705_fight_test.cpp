// The robot Q-705 as Steamvault's act 2 meets it: placed by a set file
// through the act's object list on the act's arena, opening when the player
// stands near on the ground, its cannons and missiles, the shots of the
// lock-on that destroy its cannons, and the defeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/q705/q705.h"
#include "stages/steamvault/stage_data.h"
#include "characters/q702/q702.h"
#include "core/bind/land_records.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/particle_bursts.h"
#include "objects/common/target_marker.h"
#include "objects/object_lists.h"
#include "platform/kv/motion.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "player_fixture.h"
#include "tests/objects/object_fixture.h"

namespace {

constexpr Vec3 kPlaced{0.0f, 195.0f, -3600.0f};
constexpr float kStand = 152.0f;

uint16_t KindIndex(const char* name) {
    const ObjectList* list = ObjectListTable[Level::Steamvault * kActCount + 2];
    for (uint32_t i = 0; list != nullptr && i < list->count; ++i)
        if (list->entries[i].name != nullptr && std::strcmp(list->entries[i].name, name) == 0) return static_cast<uint16_t>(i);
    ADD_FAILURE() << name << " is not in the list";
    return 0;
}

const CollisionEntry kShot = {0, kShapeSphere, 0xF0, 0xCF, 0x400, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

class Q705FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Steamvault, 2, Character::Q702);
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        BindSteamvaultStageData();
        ResetLandState();
        ResetGroundCollisionCache();
        LandManager.current = LandTableSlots[Level::Steamvault * kLandActCount + 2];
        LandManager.collisionSwitch = 1;
        InitParticleBurstSystem();
        ResetCollisionLists();
        player = AddTestPlayer({0.0f, kStand, -3450.0f});
        PlayerWorks[0]->characterPtrs[0] = &shooter;
        camera = {};
        camera.position = {0.0f, kStand + 40.0f, -3370.0f};
        CameraView = &camera;
        CameraData.position = camera.position;
        ASSERT_EQ(KindIndex("E Q705"), 91);
        image = objtest::SetImage({{KindIndex("E Q705"), kPlaced.x, kPlaced.y, kPlaced.z}});
        storage.resize(1);
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image.data()), static_cast<uint32_t>(image.size()),
                                &file, storage.data(), 1));
        ActSetFiles[2] = &file;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        player->flags = kPlayerOnGround;
    }
    void TearDown() override {
        EndBossTest();
        CameraView = nullptr;
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        ResetLandState();
    }
    Task* Boss() const {
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (t->exec == Q705BossExec || t->exec == Q705WaitForPlayer) return t;
        return nullptr;
    }
    Q705Work& W() const { return *Q705WorkOf(Boss()); }
    void Pass() {
        UpdateGroundCollisionCache();
        RunBossPass();
        RunCollisionChecks();
    }
    int Until(int state, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() != nullptr && Boss()->work->mode == state) return i;
            Pass();
        }
        return limit;
    }
    void StartFight() {
        for (int i = 0; i < 3 && Boss() == nullptr; ++i) Pass();
        ASSERT_NE(Boss(), nullptr) << "the set manager placed the machine";
        ASSERT_LT(Until(1, 1500), 1500);
    }
    // The player stands 150 out in the way cannon k points.
    void StandBefore(int k) {
        const Vec3 tip = W().slots[k].tipPoint, base = W().slots[k].basePoint;
        const float dx = tip.x - base.x, dz = tip.z - base.z, n = std::hypot(dx, dz);
        player->position = {kPlaced.x + dx / n * 150.0f, kStand, kPlaced.z + dz / n * 150.0f};
    }
    // A shot of the lock-on striking cannon k; `linked`: fired for the
    // marker that the lock-on linked to that cannon.
    Task* ShootCannon(int k, bool linked) {
        Task* cannon = W().slots[k].cannon;
        Task* marker = CreateTargetMarker(cannon, 1, &shooter);
        Pass(); // the marker links
        Task* shot = CreateTask(kTaskWork, 4, [](Task* t) {
            if (Task* c = static_cast<Task*>(t->work->workPtrA); c != nullptr && IsTaskLive(c)) t->work->position = c->work->position;
            RegisterCollision(t->work);
        });
        shot->work->workPtrA = cannon;
        shot->work->workPtrB = linked ? marker : nullptr;
        InitCollision(shot, &kShot, 1, 1);
        return shot;
    }
    TaskWork* player = nullptr;
    TaskWork camera{};
    Q702Work shooter{};
    std::string image;
    std::vector<SetFileEntry> storage;
    SetFile file{};
};

// Only the shot fired for the cannon's own lock destroys it, half a point.
TEST_F(Q705FightTest, OnlyTheLockedShotDestroysACannon) {
    StartFight();
    StandBefore(0);
    Pass();
    Task* stray = ShootCannon(0, false);
    for (int i = 0; i < 4; ++i) Pass();
    FreeTask(stray);
    EXPECT_NE(W().slots[0].state, kCannonDestroyed) << "a shot not fired at it";
    EXPECT_EQ(W().hitPoints, 4.0f);
    Task* shot = ShootCannon(0, true);
    for (int i = 0; i < 4 && W().slots[0].state != kCannonDestroyed; ++i) Pass();
    FreeTask(shot);
    EXPECT_EQ(W().slots[0].state, kCannonDestroyed);
    EXPECT_EQ(W().hitPoints, 3.5f);
    EXPECT_EQ(BossHitPoints, 3.5f);
}

// A cannon pointing away from the player takes no shot and lets its lock go.
TEST_F(Q705FightTest, ACannonFacingAwayDropsItsLock) {
    StartFight();
    StandBefore(0);
    Pass();
    Task* shot = ShootCannon(4, true);
    ASSERT_NE(GetLinkedMarker(W().slots[4].cannon), nullptr);
    Pass();
    EXPECT_EQ(GetLinkedMarker(W().slots[4].cannon), nullptr) << "dropped by the cannon's pass";
    for (int i = 0; i < 4; ++i) Pass();
    FreeTask(shot);
    EXPECT_NE(W().slots[4].state, kCannonDestroyed);
    EXPECT_EQ(W().hitPoints, 4.0f);
}

// The cannons keep at most eight missiles alive; the defeat starts exactly
// at the eighth cannon and its camera waits for the player on the ground.
TEST_F(Q705FightTest, EightCannonsEndTheFightNeverANinthMissile) {
    StartFight();
    int most = 0;
    for (int i = 0; i < 1500; ++i) {
        Pass();
        most = std::max(most, Q705MissileCount);
        player->position = {0.0f, kStand + 400.0f, -3450.0f}; // out of the missiles' reach
    }
    EXPECT_EQ(most, 8);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Boss()->work->mode, 1) << "still fighting before the eighth";
        StandBefore(k);
        Pass();
        Task* shot = ShootCannon(k, true);
        for (int i = 0; i < 4 && W().slots[k].state != kCannonDestroyed; ++i) Pass();
        FreeTask(shot);
        ASSERT_EQ(W().slots[k].state, kCannonDestroyed);
        EXPECT_EQ(W().hitPoints, 4.0f - 0.5f * static_cast<float>(k + 1));
    }
    Pass();
    EXPECT_EQ(Boss()->work->mode, 2);
    player->flags = 0; // in the air
    for (int i = 0; i < 200; ++i) Pass();
    EXPECT_EQ(Boss()->work->subMode, 1) << "the camera waits for the player to land";
    EXPECT_LT(Q705MissileCount, 1);
    player->flags = kPlayerOnGround;
    Pass();
    EXPECT_EQ(Boss()->work->subMode, 2);
}

// Held and launching missiles ignore the defeat's -1; one in flight explodes.
TEST_F(Q705FightTest, HeldAndLaunchingMissilesIgnoreTheDefeat) {
    StartFight();
    static Vec3 point{0.0f, 215.0f, -3550.0f}, direction{0.0f, 0.0f, 1.0f};
    Task* m = CreateQ705Missile(&point, &direction);
    ASSERT_NE(m, nullptr);
    Q705MissileCount = -1;
    Q705MissileHeldExec(m);
    EXPECT_EQ(m->exec, Q705MissileHeldExec);
    LaunchQ705Missile(m);
    for (int i = 0; i < 5; ++i) m->exec(m);
    EXPECT_EQ(m->exec, Q705MissileLaunchExec) << "launching: no end tests";
    while (m->exec == Q705MissileLaunchExec) m->exec(m);
    ASSERT_EQ(m->exec, Q705MissileExec);
    m->exec(m);
    EXPECT_EQ(m->exec, DestroyTask) << "in flight it explodes";
    DestroyTask(m);
    EXPECT_EQ(Q705MissileCount, -1) << "not counted down from -1";
}

// The aim leads the player by its velocity times the lead factor.
TEST_F(Q705FightTest, TheAimLeadsThePlayer) {
    StartFight();
    player->position = {60.0f, kStand, -3500.0f};
    PlayerMotion(PlayerMotionWorks[0])->velocity = {2.0f, 0.0f, -1.0f};
    UpdateQ705Aim(Boss());
    EXPECT_FLOAT_EQ(W().predictedPoint.x, 62.0f);
    EXPECT_FLOAT_EQ(W().predictedPoint.z, -3501.0f);
    // The angle points from the predicted point to the machine.
    const float dx = kPlaced.x - 62.0f, dz = kPlaced.z + 3501.0f, n = std::hypot(dx, dz);
    EXPECT_NEAR(kvCos(W().aimAngle), dx / n, 0.01f);
    EXPECT_NEAR(kvSin(W().aimAngle), dz / n, 0.01f);
}

// A launched missile unfolds its fins over ten frames of its motion, half a
// frame a pass: folded a quarter turn along the body at frame 0, standing
// square out of it at 9, where it starts to fly.
TEST_F(Q705FightTest, ALaunchedMissileUnfoldsItsFinsInTenFrames) {
    StartFight();
    static Vec3 point{0.0f, 215.0f, -3550.0f}, direction{0.0f, 0.0f, 1.0f};
    Task* m = CreateQ705Missile(&point, &direction);
    ASSERT_NE(m, nullptr);
    const Action* unfold = Q705Data.missileUnfold;
    ASSERT_NE(unfold, nullptr);
    EXPECT_EQ(unfold->motion->frameCount, 10u);
    auto finYaws = [&](float frame) {
        Vec3 positions[3]{}, scales[3]{};
        int32_t rotations[9]{};
        const MotionPoseArrays arrays{positions, rotations, scales};
        kvEvalActionPose(unfold, &arrays, frame);
        return std::vector<int32_t>{rotations[1], rotations[4], rotations[7]};
    };
    LaunchQ705Missile(m);
    std::vector<float> frames;
    while (m->exec == Q705MissileLaunchExec && frames.size() < 40) {
        m->exec(m);
        frames.push_back(Q705MissileWorkOf(m)->motionFrame);
    }
    ASSERT_EQ(m->exec, Q705MissileExec);
    ASSERT_EQ(frames.size(), 18u) << "0.5 a pass up to 9";
    EXPECT_EQ(frames.front(), 0.5f);
    EXPECT_EQ(frames.back(), 9.0f);
    struct Row {
        float frame;
        int32_t body, finA, finB;
    };
    for (const Row& r : {Row{0.0f, 0, 16384, -16384}, Row{4.5f, 0, 8192, -8192}, Row{9.0f, 0, 0, 0}}) {
        const std::vector<int32_t> yaws = finYaws(r.frame);
        EXPECT_EQ(yaws[0], r.body) << r.frame;
        EXPECT_NEAR(static_cast<int16_t>(yaws[1]), r.finA, 2) << r.frame;
        EXPECT_NEAR(static_cast<int16_t>(yaws[2]), r.finB, 2) << r.frame;
    }
}


} // namespace
