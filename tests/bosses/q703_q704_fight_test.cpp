// The hover robots Q-703 (the valley) and Q-704 (the volcano) as their
// stages meet them: placed by a set file through the stage's object list on
// the stage's own land, waiting until the player stands near on the ground,
// their missiles, the strikes of a player's attack, the defeat, the blast
// and the camera that circles it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bosses/common/boss_actions.h"
#include "bosses/common/hover_robot.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/q703/q703.h"
#include "bosses/robots/q704/q704.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/creatures/creatures.h"
#include "events/particle_bursts.h"
#include "objects/object_lists.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "player_fixture.h"
#include "stages/cindrel/stage_data.h"
#include "stages/gusteryn/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

struct Robot {
    const char* name;
    int level;
    int act;
    const char* kindName;
    const HoverRobotKind* kind;
    void (*bind)();
    Vec3 player;      // where the player stands, near the robot
    Vec3 placed;      // the set record
    int missileLimit;
    int defeatState;
};

const Robot kRobots[] = {
    {"Q703", Level::Gusteryn, 0, "E Q-703", &Q703Kind, BindGusterynStageData, {3043.0f, -539.0f, -1370.0f},
     {3043.0f, -500.0f, -1460.0f}, 2, 8},
    {"Q704", Level::Cindrel, 1, "E Q_704", &Q704Kind, BindCindrelStageData, {-2250.0f, 32.0f, 2500.0f},
     {-2300.0f, 90.0f, 2600.0f}, 3, 9},
};

Task* Strike(Task* boss) { return StrikeBoss(boss); }

uint16_t KindIndex(int level, int act, const char* name) {
    const ObjectList* list = ObjectListTable[level * kActCount + act];
    for (uint32_t i = 0; list != nullptr && i < list->count; ++i)
        if (list->entries[i].name != nullptr && std::strcmp(list->entries[i].name, name) == 0) return static_cast<uint16_t>(i);
    ADD_FAILURE() << name << " is not in the list";
    return 0;
}

class HoverRobotFightTest : public ::testing::TestWithParam<Robot> {
protected:
    void SetUp() override {
        const Robot& r = GetParam();
        StartBossTest(r.level, r.act, Character::Q702);
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        r.bind();
        ResetLandState();
        ResetGroundCollisionCache();
        LandManager.current = LandTableSlots[r.level * kLandActCount + r.act];
        LandManager.collisionSwitch = 1;
        InitParticleBurstSystem();
        ResetCollisionLists();
        player = AddTestPlayer(r.player);
        // The land near the player and the camera is gathered for the pass.
        camera = {};
        camera.position = {r.player.x, r.player.y + 40.0f, r.player.z - 80.0f};
        CameraView = &camera;
        player->position.y = FloorUnder(r.player) + 2.0f;
        SetPlayerPosition(0, player->position.x, player->position.y, player->position.z);
        // Placed by the stage's object list from the act's set file.
        image = objtest::SetImage({{KindIndex(r.level, r.act, r.kindName), r.placed.x, r.placed.y, r.placed.z}});
        storage.resize(1);
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image.data()), static_cast<uint32_t>(image.size()),
                                &file, storage.data(), 1));
        ActSetFiles[r.act] = &file;
        CameraData.position = {r.player.x, r.player.y + 40.0f, r.player.z - 80.0f};
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    }
    void TearDown() override {
        const Robot& r = GetParam();
        EndBossTest();
        CameraView = nullptr;
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(r.level, act);
        StageObjectTexTable[r.level] = nullptr;
        ResetLandState();
    }
    // The floor a robot resting at a point finds under it, with the land
    // round it gathered as it is round a player standing there.
    float FloorUnder(Vec3 p) {
        const Vec3 saved = player->position;
        player->position = p;
        for (int pass = 0; pass < 4; ++pass) UpdateGroundCollisionCache();
        const float floor = GetGroundHeightAt(p.x, p.y + 5.0f, p.z, nullptr);
        player->position = saved;
        UpdateGroundCollisionCache();
        return floor;
    }
    Task* Boss() const {
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (HoverRobotWork* w = HoverRobotOf(t); w != nullptr && t->work->collision != nullptr && w->kind == GetParam().kind)
                return t;
        return nullptr;
    }
    HoverRobotWork& W() const { return *HoverRobotOf(Boss()); }
    int Missiles() const { return *GetParam().kind->missileCount; }
    void Pass() {
        UpdateGroundCollisionCache();
        RunBossPass();
        RunCollisionChecks();
    }
    int PassesUntil(int state, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() != nullptr && Boss()->work->mode == state) return i;
            Pass();
        }
        return limit;
    }
    void StandOnGround(bool on) { player->flags = on ? kPlayerOnGround : 0; }
    void StartFight() {
        StandOnGround(true);
        for (int i = 0; i < 3 && Boss() == nullptr; ++i) Pass();
        ASSERT_NE(Boss(), nullptr) << "the set manager placed the robot";
        ASSERT_LT(PassesUntil(kRobotFire, 1500), 1500);
    }

    TaskWork* player = nullptr;
    TaskWork camera{};
    std::string image;
    std::vector<SetFileEntry> storage;
    SetFile file{};
};

TEST_P(HoverRobotFightTest, WaitsUntilThePlayerStandsNearThenOpensWithTitleAndGauge) {
    StandOnGround(false);
    for (int i = 0; i < 3 && Boss() == nullptr; ++i) Pass();
    Task* boss = Boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(BossHitPoints, 5.0f);
    // Off the ground, however near, the player starts nothing; the robot
    // waits over its spot and takes no hits.
    Task* strike = Strike(boss);
    for (int i = 0; i < 200; ++i) Pass();
    FreeTask(strike);
    EXPECT_EQ(boss->work->mode, kRobotAppear);
    EXPECT_EQ(boss->work->subMode, 1);
    EXPECT_EQ(W().hitPoints, 5.0f);
    StandOnGround(true);
    ASSERT_LT(PassesUntil(kRobotFire, 1500), 1500);
    EXPECT_EQ(BossMaxHitPoints, 5);
    EXPECT_EQ(W().hitPoints, 5.0f);
    EXPECT_EQ(Missiles(), 0);
}

// The stage's land carries the robot: a pad 14 below each landing spot, so
// that the robot resting there stands on the spot.
TEST_P(HoverRobotFightTest, EachLandingSpotHasItsPadFourteenBelow) {
    for (const Vec3& spot : GetParam().kind->spots) EXPECT_NEAR(FloorUnder(spot), spot.y - 14.0f, 0.01f) << spot.x;
}

TEST_P(HoverRobotFightTest, NeverMoreMissilesThanItsLimitAndTheyHomeOnThePlayer) {
    StartFight();
    int most = 0, launched = 0, previous = 0;
    for (int i = 0; i < 4000; ++i) {
        Pass();
        most = std::max(most, Missiles());
        if (Missiles() > previous) ++launched;
        previous = Missiles();
        ASSERT_GE(Missiles(), 0);
    }
    EXPECT_GE(launched, 2);
    EXPECT_LE(most, GetParam().missileLimit);
}

int LiveMissiles() {
    int n = 0;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
        if (t->exec == Q703MissileExec || t->exec == Q704MissileExec) ++n;
    return n;
}

// Q-704 smokes from 2 points and sparks from 1; Q-703 smokes below 2 and
// is beaten before it would spark.
TEST_P(HoverRobotFightTest, FiveStrikesBeatItStrikesWhileItReelsCostNothingAndTheBlastEndsIt) {
    StartFight();
    Task* boss = Boss();
    const bool q704 = GetParam().kind == &Q704Kind;
    int hits = 0;
    for (int guard = 0; guard < 8000 && W().hitPoints > 0.0f; ++guard) {
        const float before = W().hitPoints;
        Task* strike = nullptr;
        if (boss->work->mode != kRobotHit && !(W().flags & kRobotInvulnerable)) strike = Strike(boss);
        Pass();
        Pass();
        if (strike != nullptr) FreeTask(strike);
        Pass();
        if (W().hitPoints >= before) continue;
        ++hits;
        EXPECT_FLOAT_EQ(W().hitPoints, before - 1.0f) << "one point a strike";
        if (W().hitPoints <= 0.0f) break;
        ASSERT_LT(PassesUntil(kRobotHit, 5), 5);
        Pass();
        const float points = W().hitPoints;
        EXPECT_EQ((W().flags & kRobotSmoke) != 0, q704 ? points <= 2.0f : points < 2.0f) << points;
        EXPECT_EQ((W().flags & kRobotSparks) != 0, q704 && points <= 1.0f) << points;
        // Struck again while it reels, it loses nothing.
        Task* again = Strike(boss);
        for (int i = 0; i < 10; ++i) Pass();
        FreeTask(again);
        EXPECT_FLOAT_EQ(W().hitPoints, points);
    }
    EXPECT_EQ(hits, 5);
    ASSERT_LT(PassesUntil(GetParam().defeatState, 5), 5);
    Pass();
    EXPECT_EQ(Missiles(), -1);
    Pass();
    EXPECT_EQ(LiveMissiles(), 0) << "every missile ended on its next pass";
    EXPECT_EQ(Missiles(), -1) << "the ended missiles leave the count alone";
    // The robot sinks, collapses, and the blast and the creature follow;
    // then the stage clears.
    bool blast = false, hidden = false;
    for (int i = 0; i < 1500 && boss->work->subMode != kRobotClosingStep; ++i) {
        Pass();
        for (Task* t = TaskListHeads[4]; t != nullptr; t = t->next) blast = blast || t->exec == BlastClusterExec ||
                                                                                t->exec == Q704BlastClusterExec;
        hidden = hidden || (W().flags & kRobotHidden);
    }
    EXPECT_TRUE(blast);
    EXPECT_TRUE(hidden) << "the robot hid once its creature came out";
    EXPECT_EQ(boss->work->subMode, kRobotClosingStep) << "the defeat ran to the stage clear";
}

INSTANTIATE_TEST_SUITE_P(Robots, HoverRobotFightTest, ::testing::ValuesIn(kRobots),
                         [](const testing::TestParamInfo<Robot>& info) { return std::string(info.param.name); });

// ---- missiles, blast and camera alone ----

class RobotPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Gusteryn, 0, Character::Q702);
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
        ResetLandState();
        ResetCollisionLists();
        Q704MissileCount = 0;
        if (Q704Models.body == nullptr) BuildHoverRobotModels(&Q704Models);
        Q704Models.texlist = &StageObjectTexlists[2];
    }
    void TearDown() override { EndBossTest(); }
};

// A missile leaves along its muzzle's direction, then turns toward the
// player wherever he stands, never changing its turn by more than its step.
TEST_F(RobotPartsTest, MissilesLeaveAlongTheMuzzleThenHomeOnThePlayer) {
    const Vec3 directions[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-0.6f, 0.0f, -0.8f}, {0.6f, 0.0f, -0.8f}};
    const Vec3 players[] = {{60.0f, 0.0f, 40.0f}, {-50.0f, 0.0f, 30.0f}, {-20.0f, 0.0f, -70.0f}, {80.0f, 0.0f, -10.0f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ClearTestPlayers();
        AddTestPlayer(players[i]);
        const Vec3 start{0.0f, 0.0f, 0.0f};
        Task* m = CreateQ704Missile(&start, &directions[i], nullptr);
        ASSERT_NE(m, nullptr);
        Q704MissileExec(m);
        const Vec3 first = m->work->position;
        const float len = std::sqrt(first.x * first.x + first.z * first.z);
        ASSERT_GT(len, 0.0f);
        // The first push turns by at most the step (455 of 65536) off the muzzle.
        EXPECT_GT((first.x * directions[i].x + first.z * directions[i].z) / len, 0.99f);
        float nearest = 1e9f;
        for (int k = 0; k < 200 && IsTaskLive(m) && m->exec == Q704MissileExec; ++k) {
            const Vec3 p = m->work->position;
            nearest = std::min(nearest, std::hypot(p.x - players[i].x, p.z - players[i].z));
            Q704MissileExec(m);
        }
        EXPECT_LT(nearest, 10.0f) << "it closed in on the player";
        DestroyTask(m);
    }
    EXPECT_EQ(Q704MissileCount, 0) << "each missile counted off once";
}

TEST_F(RobotPartsTest, ACountOfMinusOneEndsEveryMissileAndStaysThere) {
    AddTestPlayer({200.0f, 0.0f, 0.0f});
    const Vec3 dir{1.0f, 0.0f, 0.0f};
    Task* missiles[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 at{0.0f, 0.0f, 10.0f * i};
        missiles[i] = CreateQ704Missile(&at, &dir, nullptr);
    }
    EXPECT_EQ(Q704MissileCount, 3);
    RunAllTasks();
    Q704MissileCount = -1;
    RunAllTasks();
    RunAllTasks();
    for (Task* m : missiles) EXPECT_FALSE(IsTaskLive(m) && m->exec == Q704MissileExec);
    EXPECT_EQ(Q704MissileCount, -1);
}

// A robot's body where a missile leaves: its own robot's is no obstacle,
// another robot's ends it.
TEST_F(RobotPartsTest, AMissileDoesNotEndOnItsOwnersRecord) {
    AddTestPlayer({300.0f, 0.0f, 0.0f});
    const CollisionEntry body = {0, kShapeSphere, 0x02, 0xE8, 0x800400, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    Task* robots[2];
    for (int i = 0; i < 2; ++i) {
        robots[i] = CreateTask(kTaskWork, 2, [](Task* t) { RegisterCollision(t->work); });
        robots[i]->work->position = {0.0f, 0.0f, 100.0f * i};
        InitCollision(robots[i], &body, 1, 3);
    }
    const Vec3 dir{1.0f, 0.0f, 0.0f};
    Task* owned = CreateQ704Missile(&robots[0]->work->position, &dir, robots[0]->work->collision);
    Task* stray = CreateQ704Missile(&robots[1]->work->position, &dir, robots[0]->work->collision);
    for (int i = 0; i < 3; ++i) {
        RunAllTasks();
        RunCollisionChecks();
    }
    RunAllTasks();
    EXPECT_TRUE(IsTaskLive(owned) && owned->exec == Q704MissileExec) << "its owner's record is no obstacle";
    EXPECT_FALSE(IsTaskLive(stray) && stray->exec == Q704MissileExec) << "another's record ends it";
    EXPECT_EQ(Q704MissileCount, 1);
}

// The ball grows to its size, its collision sphere with it, never
// registered; a pulse that ends where it starts divides by nothing.
TEST_F(RobotPartsTest, TheBlastGrowsFadesAndEnds) {
    const Vec3 centre{10.0f, 20.0f, 30.0f};
    BlastClusterParams p = {&centre, 0, 0, 480, 100.0f, 91, 100, 200, 480, 510, 60.0f};
    Task* blast = CreateQ704BlastCluster(&p);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(BlastOf(blast)->pulseStep, 32768 / 480);
    for (int i = 0; i < 199; ++i) RunAllTasks();
    EXPECT_NEAR(BlastOf(blast)->ballRadius, 60.0f, 0.01f) << "grown over its hundred passes";
    EXPECT_FLOAT_EQ(blast->work->collision->entries[0].a, BlastOf(blast)->ballRadius) << "the sphere with it";
    EXPECT_NEAR(Q704BlastRadius, BlastOf(blast)->ballRadius, 1e-4f);
    for (int i = 0; i < 296; ++i) RunAllTasks();
    EXPECT_LT(BlastOf(blast)->ballAlpha, 0.6f);
    EXPECT_GT(BlastOf(blast)->ballAlpha, 0.4f);
    for (int i = 0; i < 20; ++i) RunAllTasks();
    EXPECT_FALSE(IsTaskLive(blast) && blast->exec == Q704BlastClusterExec) << "ended at its last pass";

    BlastClusterParams still = {&centre, kBlastCopyPosition, 50, 50, 100.0f, 91, 60, 60, 70, 80, 10.0f};
    Task* flat = CreateQ704BlastCluster(&still);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(BlastOf(flat)->pulseStep, 0);
    EXPECT_NE(BlastOf(flat)->params.position, &centre) << "it follows its own copy";
    for (int i = 0; i < 100; ++i) RunAllTasks();
    EXPECT_FALSE(IsTaskLive(flat) && flat->exec == Q704BlastClusterExec);
}

// The camera circles the centre 30 degrees up, backing away as the ball
// grows, and sweeps a fifth of a turn over its passes.
TEST_F(RobotPartsTest, TheDefeatCameraCirclesTheBlast) {
    const Vec3 centre{100.0f, 50.0f, -20.0f};
    StartQ704DefeatCamera(&centre, 8192, 480);
    Q704BlastRadius = 30.0f;
    Q704DefeatCamera(nullptr);
    auto distance = [&] {
        const Vec3& c = CameraData.position;
        return std::sqrt((c.x - centre.x) * (c.x - centre.x) + (c.y - centre.y) * (c.y - centre.y) +
                         (c.z - centre.z) * (c.z - centre.z));
    };
    EXPECT_NEAR(distance(), 80.0f, 0.01f);
    EXPECT_NEAR(CameraData.position.y - centre.y, 80.0f * 0.5f, 0.05f) << "30 degrees up";
    EXPECT_EQ(CameraData.target.x, centre.x);
    const Vec3 first = CameraData.position;
    for (int i = 1; i < 480; ++i) Q704DefeatCamera(nullptr);
    const float a0 = std::atan2(first.z - centre.z, first.x - centre.x);
    const float a1 = std::atan2(CameraData.position.z - centre.z, CameraData.position.x - centre.x);
    float swept = std::fabs(a1 - a0);
    if (swept > 3.1415927f) swept = 6.2831855f - swept;
    EXPECT_NEAR(swept, 37.0f * 479.0f / 65536.0f * 6.2831855f, 0.02f);
    const Vec3 last = CameraData.position;
    Q704DefeatCamera(nullptr);
    Q704DefeatCamera(nullptr);
    EXPECT_EQ(CameraData.position.x, last.x) << "past its passes it leaves the camera be";
}

} // namespace
