// The final fight in the flooded city, started as a stage start starts
// level 19: the opening's wait, the floor, the director's shots, fades, rides
// and phases, the body's attacks, the knock-back and the super form's aura.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/final/city_objects.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/final/super_form_effects.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/hud/counters.h"
#include "objects/common/rings.h"
#include "objects/object_system.h"
#include "player/collision/collision_info.h"
#include "objects/path.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "player_fixture.h"
#include "support/colour_recorder.h"
#include "support/late_draw_fixture.h"
#include "stages/common/box_models.h"

namespace {

constexpr uint16_t kSuperForm = 0x8000;
constexpr uint16_t kOnObject = 0x2000;

int CountTasks(TaskFunc exec) {
    int n = 0;
    for (int level = 0; level < kTaskListCount; ++level)
        for (Task* t = TaskListHeads[level]; t != nullptr; t = t->next)
            if (t->exec == exec) ++n;
    return n;
}


class PerfectMurkoTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::PerfectMurko, 0, Character::Zibex);
        BindPerfectMurkoStageData();
        StageRetryCount = 0;
        player = AddTestPlayer(PerfectMurkoArena[0].playerStart);
        EventRuntime.running = nullptr;
        PerfectMurkoFight = {};
        PerfectMurkoBody.auraFadeTask = nullptr;
        PerfectMurkoSecondPhase = 0;
        view = {};
        CameraView = &view;
    }
    void TearDown() override {
        CameraView = nullptr;
        EventRuntime.running = nullptr;
        EndBossTest();
        StageRetryCount = 0;
    }
    void StartLevel() {
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
    }
    // One game pass and, as the camera task runs it, one camera pass.
    void Pass() {
        RunBossPass();
        if (cameraRuns) RunCameraMode();
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    // The level started and its opening over: the director's first passes.
    void StartFight() {
        StartLevel();
        Passes(6);
        ASSERT_NE(PerfectMurkoFight.director, nullptr);
        Passes(3);
        ASSERT_NE(PerfectMurkoFight.body, nullptr);
    }
    TaskWork* Director() { return PerfectMurkoFight.director != nullptr ? PerfectMurkoFight.director->work : nullptr; }
    int Mode() { return Director() != nullptr ? Director()->mode : -1; }
    // Passes until the director is in the mode (or gone): false past the limit.
    bool UntilMode(int mode, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (Mode() == mode) return true;
            if (PerfectMurkoFight.director == nullptr) return mode == -1;
            Pass();
        }
        return false;
    }
    Task* Launcher(int index) {
        // The launchers are the level path list's tasks; a stage start makes
        // them from its act path list, as this does.
        SpawnActTaskList();
        for (Task* t = nullptr; (t = NextLauncher(t)) != nullptr;)
            if (t->work->workPtrB == LaunchPath(index)) return t;
        return nullptr;
    }
    static const PathData* LaunchPath(int index);
    static Task* NextLauncher(Task* after);
    // One ride of the launch path of the arena position the fight comes to
    // next, at the given speed: the player comes to the path's start, the
    // launcher sends him along it, he rides (the character marks him on the
    // path) and leaves it above 600.
    void Ride(float speed) {
        ASSERT_TRUE(UntilMode(kDirFight));
        const int index = PerfectMurkoFight.arenaIndex;
        Task* launcher = Launcher(index);
        ASSERT_NE(launcher, nullptr);
        const PathPoint& first = LaunchPath(index)->points[0];
        player->position = {first.x, first.y, first.z};
        PlayerWorks[0]->localSpeed.x = speed - 5.0f; // the spring adds 5
        for (int i = 0; i < 320 && Mode() == kDirFight; ++i) Pass();
        ASSERT_EQ(Mode(), kDirRiding);
        player->flags |= kOnObject;
        Passes(2);
        // The ride carries him along the path to its end, above 600.
        const PathData* path = LaunchPath(index);
        const PathPoint& last = path->points[path->pointCount - 1];
        player->position = {last.x, last.y, last.z};
        Pass();
        player->flags &= static_cast<uint16_t>(~kOnObject);
        DestroyLaunchers();
    }
    void DestroyLaunchers() {
        std::vector<Task*> all;
        for (Task* t = nullptr; (t = NextLauncher(t)) != nullptr;) all.push_back(t);
        for (Task* t : all) FreeTask(t);
    }
    TaskWork* player = nullptr;
    TaskWork view{};
    bool cameraRuns = true;
};

const PathData* PerfectMurkoTest::LaunchPath(int index) {
    for (const ActPathList* e = ActPathListTable; e->key != 0xFFFF; ++e)
        if (e->key == static_cast<uint32_t>(Level::PerfectMurko << 8)) return e->paths[index];
    return nullptr;
}

Task* PerfectMurkoTest::NextLauncher(Task* after) {
    static const TaskFunc kLaunchers[3] = {PathRideLauncher0, PathRideLauncher1, PathRideLauncher2};
    std::vector<Task*> found;
    for (int level = 0; level < kTaskListCount; ++level)
        for (Task* t = TaskListHeads[level]; t != nullptr; t = t->next)
            for (TaskFunc f : kLaunchers)
                if (t->exec == f) found.push_back(t);
    if (after == nullptr) return found.empty() ? nullptr : found[0];
    for (size_t i = 0; i + 1 < found.size(); ++i)
        if (found[i] == after) return found[i + 1];
    return nullptr;
}

TEST_F(PerfectMurkoTest, TheOpeningEventHoldsTheLevelUntilTwoQuietPasses) {
    EventThreadSlot slot{};
    EventRuntime.running = &slot;
    StartLevel();
    Passes(10);
    EXPECT_EQ(LevelTask->work->mode, kLevelWait);
    EXPECT_EQ(LevelTask->work->workWordA, 9u) << "the wait counts every pass, the event's too";
    EventRuntime.running = nullptr;
    Pass();
    EXPECT_EQ(LevelTask->work->mode, kLevelStart);
    Pass();
    EXPECT_EQ(LevelTask->work->mode, kLevelStart) << "one quiet pass of mode 4";
    Pass();
    EXPECT_EQ(LevelTask->work->mode, kLevelFight) << "the second quiet pass of mode 4 starts the fight";
    Pass();
    EXPECT_NE(PerfectMurkoFight.director, nullptr);
}

TEST_F(PerfectMurkoTest, ThePlayerIsLiftedOutOfTheSeaOnlyWhileTheLevelRuns) {
    StartLevel();
    player->position.y = -40.0f;
    Pass(); // set-up pass: not lifted
    EXPECT_FLOAT_EQ(player->position.y, -40.0f);
    Pass(); // the wait
    EXPECT_FLOAT_EQ(player->position.y, 0.0f);
    Passes(4);
    ASSERT_EQ(LevelTask->work->mode, kLevelFight);
    player->position.y = -5.0f;
    Pass();
    EXPECT_FLOAT_EQ(player->position.y, 0.0f);
}

TEST_F(PerfectMurkoTest, TheFloorSinksUnderAPlayerWithoutTheSuperFormAndStartsTheMissOnce) {
    StartLevel();
    Passes(700);
    Task* floor = nullptr;
    for (Task* t = TaskListHeads[0]; t != nullptr; t = t->next)
        if (t->exec == PerfectMurkoFloorExec) floor = t;
    ASSERT_NE(floor, nullptr);
    // The director asked for the super form; this player has none.
    EXPECT_EQ(floor->work->mode, kFloorSink);
    Passes(110);
    EXPECT_LT(floor->work->scale.y, -10.0f);
    EXPECT_NE(PlayerWorks[0]->effectBits & kEffectMiss, 0);
    PlayerWorks[0]->effectBits = 0;
    Passes(5);
    EXPECT_EQ(PlayerWorks[0]->effectBits & kEffectMiss, 0) << "the miss starts once, not every pass";
}

TEST_F(PerfectMurkoTest, AFloorUnderTheSuperFormHolds) {
    StartLevel();
    PlayerWorks[0]->upgradeBits |= kSuperForm;
    Passes(700);
    for (Task* t = TaskListHeads[0]; t != nullptr; t = t->next)
        if (t->exec == PerfectMurkoFloorExec) EXPECT_EQ(t->work->mode, kFloorHold);
    PlayerWorks[0]->upgradeBits &= static_cast<uint16_t>(~kSuperForm);
    Passes(2);
    for (Task* t = TaskListHeads[0]; t != nullptr; t = t->next)
        if (t->exec == PerfectMurkoFloorExec) EXPECT_EQ(t->work->mode, kFloorSink);
}

TEST_F(PerfectMurkoTest, AShotThatNeverEndsFreesTheWaitAfter901Passes) {
    cameraRuns = false; // the shot camera does not run: the shot never reports done
    StartFight();
    ASSERT_EQ(Mode(), kDirOpening);
    while (Mode() == kDirOpening && DirectorCounter(Director()) < 900) Pass();
    EXPECT_EQ(Mode(), kDirOpening);
    EXPECT_EQ(DirectorCounter(Director()), 900);
    Pass();
    EXPECT_EQ(Mode(), kDirHandOver);
    EXPECT_FLOAT_EQ(player->position.x, PerfectMurkoArena[0].playerStart.x);
}

TEST_F(PerfectMurkoTest, FadesDuringTheKnockBackFlashHoldAreIgnored) {
    StartFight();
    ASSERT_TRUE(UntilMode(kDirFight));
    KnockBackPlayer();
    const PerfectMurkoFadeState flash = PerfectMurkoFight.fade;
    EXPECT_EQ(flash.grey, 255);
    EXPECT_EQ(flash.hold, 90);
    StartScreenFade(0, 255, 0, 120, 0);
    EXPECT_EQ(PerfectMurkoFight.fade.grey, 255) << "a fade within the hold";
    Passes(90);
    StartScreenFade(0, 255, 0, 120, 0);
    EXPECT_EQ(PerfectMurkoFight.fade.grey, 0);
    EXPECT_EQ(PerfectMurkoFight.fade.framesLeft, 120);
}

TEST_F(PerfectMurkoTest, ThreeFastRidesBringTheSecondPhaseAndSixTheStageClear) {
    StartFight();
    for (int hit = 1; hit <= 3; ++hit) {
        Ride(20.0f);
        ASSERT_TRUE(UntilMode(kDirHitShot, 200)) << "ride " << hit;
        EXPECT_FLOAT_EQ(CurrentPerfectMurkoBody()->hitPoints, 6.0f - 2.0f * hit);
    }
    ASSERT_TRUE(UntilMode(kDirPhaseBlack));
    ASSERT_TRUE(UntilMode(kDirSecondOpening));
    EXPECT_EQ(PerfectMurkoSecondPhase, 1);
    EXPECT_FLOAT_EQ(CurrentPerfectMurkoBody()->hitPoints, 6.0f);
    ASSERT_TRUE(UntilMode(kDirFight));
    int gauges = 0;
    for (Task* c = PerfectMurkoFight.director->firstChild; c != nullptr; c = c->next) gauges += c->exec == BossLifeGaugeExec;
    EXPECT_EQ(gauges, 1) << "one gauge for the second phase";
    for (int hit = 1; hit <= 3; ++hit) Ride(16.0f);
    ASSERT_TRUE(UntilMode(kDirClear));
    EXPECT_TRUE(UntilMode(-1, 400)) << "the director ends itself after the white fade";
    EXPECT_EQ(PerfectMurkoFightOver, 1);
}

TEST_F(PerfectMurkoTest, ASlowRideKnocksThePlayerBackAndMovesTheBossOn) {
    StartFight();
    Ride(12.0f);
    ASSERT_EQ(PerfectMurkoFight.arenaIndex, 0);
    EXPECT_EQ(Mode(), kDirKnockedBack);
    const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]);
    EXPECT_FLOAT_EQ(m->velocity.z, PerfectMurkoArena[0].knockBack.z);
    player->position.y = 10.0f;
    ASSERT_TRUE(UntilMode(kDirSinking, 10));
    ASSERT_TRUE(UntilMode(kDirReposition, 600));
    EXPECT_EQ(PerfectMurkoFight.arenaIndex, 1);
    EXPECT_FLOAT_EQ(CurrentPerfectMurkoBody()->hitPoints, 6.0f);
}

// The trunk's and the head's materials blend the source by its alpha over
// what is behind by the rest; factors of zero would draw them black.
void ExpectFadedBodyBlends(uint32_t alpha, const char* when) {
    int materials = 0;
    for (ObjectNode* const* n = PerfectMurkoData.fadeSet; *n != nullptr; ++n) {
        const auto* model = static_cast<const Model*>((*n)->model);
        for (uint32_t i = 0; i < model->materialCount; ++i, ++materials) {
            const uint32_t a = model->materials[i].attributes;
            EXPECT_EQ(model->materials[i].diffuse >> 24, alpha) << when;
            ASSERT_TRUE(a & kMatAlphaBlend) << when;
            EXPECT_EQ((a >> kMatSrcBlendShift) & 7, 4u) << when << ": the source by its alpha";
            EXPECT_EQ((a >> kMatDstBlendShift) & 7, 5u) << when << ": what is behind by the rest";
        }
    }
    EXPECT_EQ(materials, 2) << when;
}

TEST_F(PerfectMurkoTest, TheBodyFadesThroughWhatIsBehindItNotToBlack) {
    StartFight();
    ExpectFadedBodyBlends(0xFF, "at the start of the fight");
    Ride(12.0f);
    player->position.y = 10.0f;
    ASSERT_TRUE(UntilMode(kDirSinking, 10));
    Passes(60);
    const uint32_t alpha = static_cast<const Model*>(PerfectMurkoData.fadeSet[0]->model)->materials[0].diffuse >> 24;
    EXPECT_GT(alpha, 0x40u) << "half way through the sink";
    EXPECT_LT(alpha, 0xC0u) << "half way through the sink";
    ExpectFadedBodyBlends(alpha, "sinking");
}

TEST_F(PerfectMurkoTest, ALauncherArmsOnlyAtItsOwnPosition) {
    StartFight();
    ASSERT_TRUE(UntilMode(kDirFight));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IsPathRideArmed(i), i == PerfectMurkoFight.arenaIndex) << i;
}

TEST_F(PerfectMurkoTest, Mode54KeepsTheCameraBehindThePlayerOnTheLineFromTheBoss) {
    StartFight();
    const Vec3 boss = CurrentBossWork->position;
    struct Case {
        Vec3 offset;     // player from the boss
        float height;    // target over the boss
    } cases[] = {{{600.0f, 0.0f, 800.0f}, 100.0f}, {{-3000.0f, 50.0f, 100.0f}, 400.0f}, {{0.0f, 0.0f, -1300.0f}, 400.0f}};
    for (const Case& c : cases) {
        player->position = {boss.x + c.offset.x, boss.y + c.offset.y, boss.z + c.offset.z};
        PerfectMurkoCameraPos();
        const float d = std::sqrt(c.offset.x * c.offset.x + c.offset.z * c.offset.z);
        EXPECT_NEAR(CameraData.position.x, player->position.x + c.offset.x / d * 30.0f, 0.2f);
        EXPECT_NEAR(CameraData.position.z, player->position.z + c.offset.z / d * 30.0f, 0.2f);
        EXPECT_FLOAT_EQ(CameraData.position.y, player->position.y + 15.0f);
        EXPECT_FLOAT_EQ(CameraData.target.y, boss.y + c.height);
    }
}

TEST_F(PerfectMurkoTest, TheKnockBackPushesTowardTheStreetAndTurnsThePlayerAway) {
    StartFight();
    ASSERT_TRUE(UntilMode(kDirFight));
    const Vec3 a = PerfectMurkoStreetPoints[1], b = PerfectMurkoStreetPoints[2];
    const float along = std::atan2(b.z - a.z, b.x - a.x);
    // On the street: along it. Far to its side: straight back to it.
    player->position = {a.x + 10.0f, 450.0f, a.z};
    const int32_t onStreet = GetKnockbackAngle();
    EXPECT_NEAR(onStreet, static_cast<int32_t>(along * 65536.0f / 6.2831855f), 2);
    player->position = {a.x + 500.0f, 450.0f, a.z - 10.0f};
    const int32_t aside = GetKnockbackAngle();
    const float toward = std::atan2(-std::sin(along) * 1.0f, -std::cos(along)); // roughly -x for this street
    EXPECT_LT(std::fabs(kvCos(aside) - (-1.0f)), 0.05f) << toward;
    KnockBackPlayer();
    Pass();
    EXPECT_EQ(player->rotation.y, aside + 32768);
}

// A knocked-back player is flung toward his arena's street (along it when he
// is on it) and looks back against his flight: at three places of the first
// arena's street and one of the second's, whose street runs across the city.
TEST_F(PerfectMurkoTest, AKnockedBackPlayerLooksBackAgainstHisFlightOnEverySideOfTheStreet) {
    StartFight();
    struct Case {
        int arena;
        Vec3 at;       // where the hit finds him
        int nearest;   // the street point nearest to him, and the next one
        bool onStreet; // within 120 of the street's line
    };
    const Vec3* street = PerfectMurkoStreetPoints;
    const Case cases[] = {
        {0, {street[1].x + 10.0f, 450.0f, street[1].z - 40.0f}, 1, true},
        {0, {street[1].x + 500.0f, 450.0f, street[1].z - 10.0f}, 1, false},
        {0, {street[2].x - 600.0f, 450.0f, street[2].z + 30.0f}, 2, false},
        {1, {street[5].x + 400.0f, 450.0f, street[5].z - 300.0f}, 5, false},
    };
    for (const Case& c : cases) {
        if (c.arena != PerfectMurkoFight.arenaIndex) {
            Ride(12.0f);
            // A ride too slow to strike throws him back facing along his flight.
            const Vec3 thrown = PerfectMurkoArena[PerfectMurkoFight.arenaIndex].knockBack;
            const Vec3 along = YawOfPlayer(player).Direction();
            const float speed = std::sqrt(thrown.x * thrown.x + thrown.z * thrown.z);
            // (his own step of the pass may have turned him a little since)
            EXPECT_GT((along.x * thrown.x + along.z * thrown.z) / speed, 0.99f) << along.x << "," << along.z;
            player->position.y = 10.0f;
            ASSERT_TRUE(UntilMode(kDirSinking, 10));
            ASSERT_TRUE(UntilMode(kDirReposition, 600));
        }
        ASSERT_TRUE(UntilMode(kDirFight));
        ASSERT_EQ(PerfectMurkoFight.arenaIndex, c.arena);
        player->position = c.at;
        const Vec3 a = street[c.nearest], b = street[c.nearest + 1];
        const float sx = b.x - a.x, sz = b.z - a.z, s = std::sqrt(sx * sx + sz * sz);
        float fx = sx / s, fz = sz / s;
        if (!c.onStreet) {
            // Straight back to the street: toward the foot of the line through a.
            const float t = (c.at.x - a.x) * fx + (c.at.z - a.z) * fz;
            const float dx = a.x + fx * t - c.at.x, dz = a.z + fz * t - c.at.z, d = std::sqrt(dx * dx + dz * dz);
            ASSERT_GE(d, 120.0f);
            fx = dx / d;
            fz = dz / d;
        }
        KnockBackPlayer();
        Passes(2);
        const Vec3 facing = YawOfPlayer(player).Direction();
        EXPECT_NEAR(facing.x, -fx, 0.01f) << c.at.x << "," << c.at.z;
        EXPECT_NEAR(facing.z, -fz, 0.01f) << c.at.x << "," << c.at.z;
        EXPECT_EQ(PlayerMotion(PlayerMotionWorks[0])->wantedYaw, YawOfPlayer(player).Units());
        Passes(30); // the turn's task ends before the next hit
    }
}

TEST_F(PerfectMurkoTest, TheBeamFacesAlongItsNodeAndWidensInTheSecondPhase) {
    StartFight();
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, 0x2000);
    kvTranslate(&m, 100.0f, 200.0f, -50.0f);
    for (uint8_t phase : {0, 1}) {
        PerfectMurkoSecondPhase = phase;
        Task* beam = CreateTask(kTaskMotionWork | kTaskWork, 2, BreathBeamInit);
        Pass();
        PerfectMurkoBody.beamMatrix = m;
        beam->exec(beam);
        const Vec3 x{1.0f, 0.0f, 0.0f};
        Vec3 dir{};
        kvTransformVector(&m, &x, &dir);
        EXPECT_EQ(beam->work->rotation.y, 32768 - PerfectMurkoAngle(dir.z, dir.x));
        EXPECT_FLOAT_EQ(beam->work->collision->entries[0].a, phase ? 80.0f : 40.0f);
        FreeTask(beam);
    }
}

// The beam's two segment materials: their pictures step every second pass,
// the sheath's four after the core's, and their v coordinates scroll 70 a
// pass, the sheath's a whole picture above the core's.
TEST_F(PerfectMurkoTest, TheBeamsTwoMaterialsStepTheirPicturesAndScrollDownTheBeam) {
    StartFight();
    Task* beam = CreateTask(kTaskMotionWork | kTaskWork, 2, BreathBeamInit);
    Pass();
    const auto* model = static_cast<const Model*>(PerfectMurkoData.beamSegment->model);
    ASSERT_EQ(model->materialCount, 2);
    ASSERT_EQ(model->meshCount, 2);
    ASSERT_EQ(meshMaterialIndex(&model->meshes[1]), 1u);
    auto v = [&](int mesh, int corner) { return model->meshes[mesh].uvs[2 * corner + 1]; };
    int previous = v(0, 0);
    test_support::ColourRecorder drawing; // the passes draw
    for (int n = 1; n <= 8; ++n) {
        beam->exec(beam);
        const uint32_t counter = static_cast<uint32_t>(n / 2) & 3;
        EXPECT_EQ(model->materials[0].texture, counter + 1) << "pass " << n;
        EXPECT_EQ(model->materials[1].texture, counter + 5) << "pass " << n;
        EXPECT_EQ(v(1, 0) - v(0, 0), 255);
        EXPECT_EQ(v(0, 2) - v(0, 0), 255) << "the picture runs along the segment";
        EXPECT_EQ(((previous - v(0, 0)) % 255 + 255) % 255, 70) << "pass " << n;
        previous = v(0, 0);
    }
    FreeTask(beam);
}

TEST_F(PerfectMurkoTest, ARequestDuringTheBreathEndsItAndFreesTheBeam) {
    StartFight();
    ASSERT_TRUE(UntilMode(kDirFight));
    PerfectMurkoFight.attackChoice = 0; // the debug switch: the boss attacks only when asked
    RequestBossAction(kActBreath);
    for (int i = 0; i < 300 && PerfectMurkoBody.beam == nullptr; ++i) Pass();
    ASSERT_NE(PerfectMurkoBody.beam, nullptr);
    PerfectMurkoFight.bodyIdleAllowed = 0;
    RequestBossAction(kActWaves);
    Pass();
    EXPECT_EQ(PerfectMurkoBody.beam, nullptr);
    EXPECT_EQ(PerfectMurkoFight.body->work->mode, kActWaves);
}

TEST_F(PerfectMurkoTest, AMissileStopsHomingInside400) {
    StartFight();
    Matrix slot;
    kvLoadIdentity(&slot);
    kvTranslate(&slot, 0.0f, 500.0f, 0.0f);
    const Vec3 target{2000.0f, 500.0f, 0.0f};
    Task* missile = CreateWaterMissile(&slot, &target);
    ASSERT_NE(missile, nullptr);
    for (int i = 0; i < 200 && missile->work->mode != 3; ++i) missile->exec(missile);
    ASSERT_EQ(missile->work->mode, 3);
    EXPECT_TRUE(missile->work->flags & kMissileTrail) << "a launched missile draws its trail";
    const float dx = target.x - missile->work->position.x;
    // Inside 400 before its last homing move of 20.
    EXPECT_LE(dx, 380.5f);
    EXPECT_GE(dx, 359.5f);
    FreeTask(missile);
}

TEST_F(PerfectMurkoTest, TheRingDrainStopsAtZeroHitPoints) {
    StartFight();
    ASSERT_TRUE(UntilMode(kDirFight));
    PerfectMurkoFight.attackChoice = 0;
    const int before = RingCount;
    Passes(121);
    EXPECT_EQ(RingCount, before - 2);
    CurrentPerfectMurkoBody()->hitPoints = 0.0f;
    Passes(121);
    EXPECT_EQ(RingCount, before - 2);
}

TEST_F(PerfectMurkoTest, TheHintComesOnceAndOnlyAfterARetry) {
    for (int16_t retries : {0, 1}) {
        StageRetryCount = retries;
        PerfectMurkoHintWords[0] = 0;
        Task* hint = CreateTask(kTaskWork, 2, PerfectMurkoHintTask);
        Passes(60);
        EXPECT_EQ(PerfectMurkoHintWords[0], 0u);
        Pass();
        EXPECT_EQ(PerfectMurkoHintWords[0], retries >= 1 ? 1u : 0u);
        if (retries >= 1) EXPECT_EQ(hint->work->objectInt, 720);
        FreeTask(hint);
    }
}

TEST_F(PerfectMurkoTest, TheAuraFreesItselfWithoutTheFormAndPlaysTheSpeedSoundsInTurn) {
    Task* aura = CreateSuperFormEffect(InitPerfectMurkoPlayerFx1, 2, 0);
    Passes(3); // set up, its first exec frees it, then it is gone
    EXPECT_FALSE(IsTaskLive(aura)) << "no super form";
    PlayerWorks[0]->upgradeBits |= kSuperForm;
    aura = CreateSuperFormEffect(InitPerfectMurkoPlayerFx1, 2, 0);
    Pass();
    PlayerWorks[0]->localSpeed.x = 14.0f;
    aura->exec(aura);
    EXPECT_EQ(SuperFormSpeedSound, 1);
    aura->exec(aura);
    EXPECT_EQ(SuperFormSpeedSound, 2);
    PlayerWorks[0]->localSpeed.x = 3.0f;
    aura->exec(aura);
    EXPECT_EQ(SuperFormSpeedSound, 0);
}

// The creature's list as its pack leaves it: 24 entries, each its own
// texture. The body's list shows each animated entry's frame, one step every
// four passes, and the loaded list (the texture references) stays as loaded.
TEST_F(PerfectMurkoTest, TheBodysRipplingEntriesStepThroughTheirFramesEveryFourPasses) {
    std::vector<ManagedTexture> textures(kBodyShownTextures);
    std::vector<TexListEntry> loaded(kBodyShownTextures);
    for (uint32_t i = 0; i < kBodyShownTextures; ++i) loaded[i].texture = &textures[i];
    TexList* pack = PerfectMurkoData.bodyTexlist;
    const TexList before = *pack;
    *pack = {loaded.data(), kBodyShownTextures};
    PerfectMurkoBodyRecord r{};
    r.texlist = PerfectMurkoData.bodyShownTexlist;
    for (int pass = 1; pass <= 17; ++pass) {
        AnimateBodyTextures(&r);
        const int frame = (pass / 4) % 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.texlist->entries[PerfectMurkoAnimatedTextures[i]].texture,
                      &textures[PerfectMurkoTextureFrames[i][frame]]) << "pass " << pass << " entry " << i;
        EXPECT_EQ(r.texlist->entries[3].texture, &textures[3]) << "the wave does not ripple";
        EXPECT_EQ(r.texlist->count, kBodyShownTextures);
    }
    for (uint32_t i = 0; i < kBodyShownTextures; ++i) EXPECT_EQ(loaded[i].texture, &textures[i]);
    // Pass 5 shows the body's second frame, the pack's tenth picture.
    r = {};
    r.texlist = PerfectMurkoData.bodyShownTexlist;
    for (int pass = 1; pass <= 5; ++pass) AnimateBodyTextures(&r);
    EXPECT_EQ(r.texlist->entries[0].texture, &textures[9]);
    *pack = before;
}

// The rise's shape: a motion of the whole 120 morph frames whose keys each
// give every point of the shape's model (the walker reads as many as the
// model has), rising from the water line to the body's full height.
TEST_F(PerfectMurkoTest, TheRisingShapeGrowsFromTheWaterToTheBodysHeight) {
    const PerfectMurkoModels& d = PerfectMurkoData;
    ASSERT_NE(d.morphShape, nullptr);
    ASSERT_NE(d.morphAction, nullptr);
    EXPECT_EQ(d.morphShape->frameCount, 120u);
    EXPECT_EQ(d.morphAction->object, d.morph);
    const auto* model = static_cast<const Model*>(d.morph->model);
    const auto* body = static_cast<const Model*>(d.body->model);
    const auto* keys = static_cast<const ShapeKey*>(d.morphShape->keys[0].list);
    const auto count = static_cast<uint32_t>(d.morphShape->keys[1].count);
    ASSERT_GE(count, 2u);
    auto top = [&](uint32_t k, uint32_t n) {
        float y = -1e9f;
        for (uint32_t i = 0; i < n; ++i) y = std::max(y, keys[k].values[i].y);
        return y;
    };
    float bodyTop = 0.0f;
    for (uint32_t i = 0; i < body->vertexCount; ++i) bodyTop = std::max(bodyTop, body->points[i].y);
    EXPECT_EQ(keys[0].frame, 0u);
    EXPECT_EQ(keys[count - 1].frame, 119u);
    EXPECT_LE(top(0, model->vertexCount), 10.0f) << "the shape starts on the water";
    EXPECT_FLOAT_EQ(top(count - 1, model->vertexCount), bodyTop) << "and ends as tall as the body";
    for (uint32_t k = 1; k < count; ++k) EXPECT_GT(top(k, model->vertexCount), top(k - 1, model->vertexCount));
}

// A hit as the collision pass leaves it on the struck object: the damaged
// bit and the record of what struck it.
void StrikeWith(Task* object, CollisionInfo* by) {
    object->work->flags |= kWorkDamaged;
    object->work->collision->flags |= kCollisionHit;
    object->work->collision->lastOther = by;
}

TEST_F(PerfectMurkoTest, ACarDropsARingOnlyWhenAPlayerBreaksIt) {
    CollisionInfo boss{}, fighter{};
    boss.kind = 4;
    fighter.kind = 0;
    for (CollisionInfo* by : {&boss, &fighter}) {
        Task* car = CreateTask(kTaskWork, 2, BreakableObjectExec);
        car->work->objectWord = 1; // the yellow car
        car->work->position = player->position;
        car->exec(car);
        ASSERT_EQ(car->work->mode, 1);
        StrikeWith(car, by);
        const int before = CountTasks(DroppedRingMain);
        car->exec(car);
        EXPECT_EQ(car->work->mode, 2);
        EXPECT_EQ(CountTasks(DroppedRingMain) - before, by->kind == 0 ? 1 : 0) << "struck by kind " << by->kind;
        FreeTask(car);
    }
}

TEST_F(PerfectMurkoTest, ABuildingFallsOnlyToAKind2Collider) {
    for (uint16_t kind : {0, 3, 2}) {
        CollisionInfo by{};
        by.kind = kind;
        Task* building = CreateTask(kTaskWork | kTaskExtWork, 2, BuildingExec);
        building->work->position = player->position;
        building->exec(building);
        StrikeWith(building, &by);
        building->exec(building);
        EXPECT_EQ(building->work->mode, kind == 2 ? 2 : 1) << "kind " << kind;
        FreeTask(building);
    }
}

// Copies the effects draw each frame in the late-draw buffer.
class EffectCopies : public test_support::LateDrawFixture {};

// The waterfall flows: each frame draws a copy of its sheet whose pictures'
// v are lowered by the scroll; the sheet itself keeps its own.
TEST_F(EffectCopies, TheWaterfallLowersEveryCornersVByTheScrollAndLeavesTheSheetAlone) {
    ObjectNode* sheet = box_models::BoxNode(40.0f, 200.0f, 1.0f, 19);
    const auto* model = static_cast<const Model*>(sheet->model);
    const std::vector<int16_t> before(model->meshes[0].uvs, model->meshes[0].uvs + 8 * model->meshes[0].polygonCount);
    for (int32_t scroll : {0, 37, 255}) {
        ObjectNode* copy = ScrolledFallCopy(sheet, scroll);
        ASSERT_NE(copy, nullptr);
        const auto* shown = static_cast<const Model*>(copy->model);
        ASSERT_NE(shown, model);
        EXPECT_EQ(shown->points, model->points);
        ASSERT_EQ(shown->meshCount, model->meshCount);
        ASSERT_NE(shown->meshes[0].uvs, model->meshes[0].uvs);
        for (size_t c = 0; c < before.size() / 2; ++c) {
            EXPECT_EQ(shown->meshes[0].uvs[2 * c], before[2 * c]) << "u of corner " << c;
            EXPECT_EQ(shown->meshes[0].uvs[2 * c + 1], before[2 * c + 1] - scroll) << "v of corner " << c;
        }
        EXPECT_TRUE(std::equal(before.begin(), before.end(), model->meshes[0].uvs));
    }
}

// Each missile's trail shows its own frame: a copy of the trail's model
// with its own material, the shared trail untouched.
TEST_F(EffectCopies, AMissileTrailCopyShowsItsFrameOnMaterialsOfItsOwn) {
    BindPerfectMurkoStageData();
    ObjectNode* trail = PerfectMurkoData.missileTrail;
    ASSERT_NE(trail, nullptr);
    const auto* model = static_cast<const Model*>(trail->model);
    const uint32_t own = model->materials[0].texture;
    for (uint32_t texture : {51u, 54u}) {
        ObjectNode* copy = MissileTrailCopy(trail, texture);
        ASSERT_NE(copy, nullptr);
        const auto* shown = static_cast<const Model*>(copy->model);
        EXPECT_NE(shown->materials, model->materials);
        EXPECT_EQ(shown->materials[0].texture, texture);
        EXPECT_EQ(shown->points, model->points);
        EXPECT_EQ(model->materials[0].texture, own);
    }
}

// The speed panel (entry 8) and the city's own kinds (entries 13 to 31) run
// on task list 3, with the enemies, below the players and the common objects.
TEST(PerfectMurkoObjectList, TheCitysKindsRunOnList3) {
    const ObjectList* list = PerfectMurkoObjectLists.acts[0];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 37u);
    for (uint32_t i = 0; i < list->count; ++i) {
        const ObjectListEntry& e = list->entries[i];
        if (i == 8 || (i >= 13 && i <= 31)) EXPECT_EQ(e.taskLevel, 3) << i << " " << e.name;
    }
}

TEST(TentacleKeys, AStepKeepsWhatItDoesNotList) {
    CollisionEntry shapes[2]{};
    struct Case {
        int step;
        float centre1[2], size1[2];
        int32_t angle1;
        float centre2[2], size2[2];
        int32_t angle2;
    } cases[] = {
        {0, {0, 0}, {0, 0}, 0, {0, 0}, {0, 0}, 0},
        {7, {35.0f, -7.5f}, {5.0f, 20.0f}, 61440, {72.5f, -50.0f}, {12.5f, 17.5f}, 53248},   // shape 1 as step 6
        {11, {40.0f, -7.5f}, {5.0f, 40.0f}, 61440, {90.0f, -75.0f}, {12.5f, 40.0f}, 51712},  // y only
        {19, {10.0f, 5.0f}, {5.0f, 10.0f}, 10240, {10.0f, 40.0f}, {5.0f, 25.0f}, 19200},
    };
    for (const Case& c : cases) {
        ApplyTentacleKey(shapes, c.step);
        EXPECT_FLOAT_EQ(shapes[0].centre.y, c.centre1[0]) << c.step;
        EXPECT_FLOAT_EQ(shapes[0].centre.z, c.centre1[1]) << c.step;
        EXPECT_FLOAT_EQ(shapes[0].a, c.size1[0]) << c.step;
        EXPECT_FLOAT_EQ(shapes[0].b, c.size1[1]) << c.step;
        EXPECT_EQ(shapes[0].rotation[0], c.angle1) << c.step;
        EXPECT_FLOAT_EQ(shapes[1].centre.y, c.centre2[0]) << c.step;
        EXPECT_FLOAT_EQ(shapes[1].centre.z, c.centre2[1]) << c.step;
        EXPECT_FLOAT_EQ(shapes[1].a, c.size2[0]) << c.step;
        EXPECT_FLOAT_EQ(shapes[1].b, c.size2[1]) << c.step;
        EXPECT_EQ(shapes[1].rotation[0], c.angle2) << c.step;
    }
}

TEST(PointLineDistance, MeasuresToTheFootOfThePerpendicular) {
    struct Case {
        Vec3 point;
        kvLine line;
        float distance;
        Vec3 foot;
    } cases[] = {
        {{3, 4, 0}, {{0, 0, 0}, {1, 0, 0}}, 4.0f, {3, 0, 0}},
        {{3, 4, 0}, {{0, 0, 0}, {10, 0, 0}}, 4.0f, {3, 0, 0}},    // any length
        {{0, 0, 5}, {{1, 1, 0}, {0, 0, 2}}, std::sqrt(2.0f), {1, 1, 5}},
        {{2, 2, 2}, {{2, 2, 2}, {0, 0, 0}}, 0.0f, {2, 2, 2}},     // no direction
    };
    for (const Case& c : cases) {
        Vec3 foot{};
        EXPECT_NEAR(kvPointLineDistanceN(&c.point, &c.line, &foot), c.distance, 1e-5f);
        EXPECT_NEAR(foot.x, c.foot.x, 1e-5f);
        EXPECT_NEAR(foot.y, c.foot.y, 1e-5f);
        EXPECT_NEAR(foot.z, c.foot.z, 1e-5f);
    }
}

} // namespace
