// The fourth water fight, started as a stage start starts level 17, on the
// pond and body the program builds: the pads, the pond's surface, the fight
// camera, the boss's choices, its head-out window and its hits, the water
// columns, wake rings, returning drops and the ground wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form4/murko4.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/paused_only_check.h"
#include "core/load/texture_packs.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/message_boxes.h"
#include "frontend/hud/hud.h"
#include "host/gfx/recording_device.h"
#include "objects/ground_query.h"
#include "platform/kv/device.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_effects.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "player/player_fixture.h"
#include "player_fixture.h"
#include "support/colour_recorder.h"
#include "support/late_queue_view.h"
#include "support/pack_folder.h"
#include "support/startup_drawing.h"

namespace {

int CountTasks(TaskFunc exec) {
    int n = 0;
    for (Task* head : TaskListHeads)
        for (Task* t = head; t != nullptr; t = t->next) n += t->exec == exec;
    return n;
}

Task* FirstTask(TaskFunc exec) {
    for (Task* head : TaskListHeads)
        for (Task* t = head; t != nullptr; t = t->next)
            if (t->exec == exec) return t;
    return nullptr;
}

int QueuedSounds(int32_t sound) {
    int n = 0;
    for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == sound;
    return n;
}

// The level's data bound and the stage's state as level 17 starts with Zibex.
void EnterMurkoForm4() {
    ResetCollisionLists();
    FreeAllDynamicObjects();
    BindMurkoForm4StageData();
    CurrentLevel = Level::Murko4;
    CurrentAct = 0;
    CurrentCharacter = Character::Zibex;
    LogicPassesLeft = 0;
}

class MurkoForm4Test : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack();
        ClearTestPlayers();
        EnterMurkoForm4();
        BossIntroCameraDone = 0;
        MurkoForm4PlayerSpot = kMurkoForm4NoSpot;
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearTestPlayers();
        ResetCollisionLists();
        FreeAllDynamicObjects();
        LogicPassesLeft = 0;
        EXPECT_EQ(CheckGameHeap(), 0u);
    }
    // Player 0 with a body sphere, registered each pass as a player is.
    TaskWork* AddPlayer(Vec3 at) {
        TaskWork* p = AddTestPlayer(at);
        // A body as the characters' (its centre kept in the world each pass).
        static const CollisionEntry body = {0, kShapeBody, 0x07, 0, kEntryWorldCentre | kEntryDamageable, {0, 0, 0},
                                            4.0f, 4.0f, 0.65f, 0, {0, 0, 0}};
        InitCollision(TestPlayerTask(), &body, 1, 0);
        player = p;
        return p;
    }
    // The player's body registered for the pass, as the characters keep theirs.
    void RegisterPlayer() {
        if (player != nullptr && player->collision != nullptr) {
            player->collision->entries[0].centre = player->position;
            RegisterCollision(player);
        }
    }
    void Pass() {
        RegisterPlayer();
        RunAllTasks();
        RunCollisionChecks();
    }
    TaskWork* Boss() const { return MurkoForm4Boss != nullptr ? MurkoForm4Boss->work : nullptr; }
    MurkoBodyWork* Body() const { return MurkoBodyWorkOf(MurkoForm4Boss); }
    int PassesUntil(int action, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() == nullptr || static_cast<uint8_t>(Boss()->mode) == action) return i;
            Pass();
        }
        return limit;
    }
    // The stage start: the level task from level 17's row of the table.
    void StartLevel() {
        ASSERT_EQ(LevelTaskTable[Level::Murko4], MurkoForm4LevelMain);
        ASSERT_EQ(LevelBgTaskTable[Level::Murko4], MurkoForm4Background);
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        Pass();
        Pass();
        Pass();
    }
    // From the stage start to the first hop.
    void StartToHops() {
        StartLevel();
        ASSERT_NE(Boss(), nullptr);
        ASSERT_LT(PassesUntil(kForm4Hop, 1500), 1500);
    }
    TaskWork* player = nullptr;
};

TEST_F(MurkoForm4Test, TheLevelMakesTheBossPadsAndPondAndTheBossDropsInAndFadesThePondIn) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartLevel();
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->mode, kForm4Appear);
    EXPECT_EQ(CountTasks(MurkoForm4PadExec), kMurkoForm4SpotCount);
    EXPECT_EQ(CountTasks(MurkoForm4FloaterExec), kMurkoForm4SpotCount);
    EXPECT_EQ(CountTasks(MurkoForm4BoundaryExec), 1);
    ASSERT_NE(MurkoForm4Water, nullptr);
    EXPECT_EQ(WaterSurfaceAlpha, -1.0f) << "the pond is hidden until the creature splashes in";
    // Each floater stands at least 40.8 from every spot.
    for (Task* head : TaskListHeads)
        for (Task* t = head; t != nullptr; t = t->next) {
            if (t->exec != MurkoForm4FloaterExec) continue;
            for (const auto& s : MurkoForm4Spots)
                EXPECT_GE(std::hypot(t->work->position.x - s[0], t->work->position.z - s[2]), 40.79f);
        }
    int passes = 0;
    while (Boss()->position.y > kMurkoForm4WaterLine && passes < 200) {
        Pass();
        ++passes;
    }
    for (int i = 0; i < 40; ++i) Pass();
    EXPECT_FLOAT_EQ(WaterSurfaceAlpha, 0.0f) << "faded in";
    EXPECT_FLOAT_EQ(WaterTextureAlpha, -1.0f);
    ASSERT_LT(PassesUntil(kForm4Gauge, 600), 600);
    ASSERT_LT(PassesUntil(kForm4Hop, 10), 10);
    EXPECT_EQ(BossHitPoints, 5.0f);
}

TEST_F(MurkoForm4Test, TorvyFightsFourPointsAndNeverSeesTheBurst) {
    CurrentCharacter = Character::Torvy;
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartToHops();
    Pass();
    EXPECT_EQ(BossHitPoints, 4.0f);
    // Three points, the player far off: the table gives the wave or the
    // burst; Torvy gets the wave for the burst.
    Body()->hitPoints = 3.0f;
    player->position = {Boss()->position.x + 150.0f, 20.0f, Boss()->position.z};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        BossNextAction = kForm4Hop;
        MurkoForm4WorkOf(Boss())->attackCycles = 0;
        ChooseMurkoForm4Attack(MurkoForm4Boss);
        seen.insert(BossNextAction);
    }
    EXPECT_EQ(seen, (std::set<int>{kForm4Wave}));
    CurrentCharacter = Character::Zibex;
    seen.clear();
    for (int i = 0; i < 200; ++i) {
        BossNextAction = kForm4Hop;
        MurkoForm4WorkOf(Boss())->attackCycles = 0;
        ChooseMurkoForm4Attack(MurkoForm4Boss);
        seen.insert(BossNextAction);
    }
    EXPECT_EQ(seen, (std::set<int>{kForm4Wave, kForm4Burst}));
}

TEST_F(MurkoForm4Test, TheAttackTableByPointsAndDistance) {
    struct Case {
        float hp, distance, r;
        uint8_t action;
    };
    const Case cases[] = {
        {5, 10, 0.5f, kForm4Arm},   {5, 70, 0.9f, kForm4Wave},  {5, 200, 0.1f, kForm4Wave},
        {3, 10, 0.9f, kForm4Arm},   {3, 70, 0.75f, kForm4Wave}, {3, 70, 0.76f, kForm4Burst},
        {3, 150, 0.2f, kForm4Wave}, {2, 10, 0.3f, kForm4Arm},   {2, 60, 0.4f, kForm4Wave},
        {2, 60, 0.41f, kForm4Burst}, {1, 60, 0.81f, kForm4Jump}, {1, 100, 0.0f, kForm4Jump},
        {4.5f, 49.9f, 0.3f, kForm4Arm}, {4.0f, 50.0f, 0.9f, kForm4Burst},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurkoForm4TableAction(c.hp, c.distance, c.r), c.action) << c.hp << " " << c.distance << " " << c.r;
}

TEST_F(MurkoForm4Test, TheSpotChooserNeverPicksSpotZeroByChanceAndOftenTakesThePlayersPad) {
    MurkoBodyWork body{};
    body.hitPoints = 5.0f;
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) seen.insert(ChooseMurkoForm4Spot(&body));
    EXPECT_EQ(seen.count(0), 0u);
    EXPECT_EQ(seen.size(), 12u);
    // The player's pad, spot 0 too, is taken about 0.9 of the time at 2 points.
    body.hitPoints = 2.0f;
    int taken = 0;
    for (int i = 0; i < 1000; ++i) {
        MurkoForm4PlayerSpot = 0;
        taken += ChooseMurkoForm4Spot(&body) == 0;
        EXPECT_EQ(MurkoForm4PlayerSpot, kMurkoForm4NoSpot);
    }
    EXPECT_GT(taken, 850);
    EXPECT_LT(taken, 950);
}

TEST_F(MurkoForm4Test, OnlyTheHeadOutTakesAHitAndItsWindowRunsItsRiseOpeningAndSinking) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartToHops();
    const float hp = Body()->hitPoints;
    // A hit outside the head-out: the bit rises but nothing reads it.
    Boss()->flags |= kForm4Struck;
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(Boss()->mode, kForm4Hop);
    EXPECT_EQ(Body()->hitPoints, hp);
    Boss()->flags &= static_cast<uint16_t>(~kForm4Struck);
    RequestBossAction(kForm4HeadOut);
    Pass();
    ASSERT_EQ(Boss()->mode, kForm4HeadOut);
    int open = 0, passes = 0;
    while (Boss()->mode == kForm4HeadOut && passes < 1000) {
        if (Boss()->collision->flags & kCollisionAttackable) ++open;
        // Open to any strength: all seven spheres take 0 and defend 0.
        if (Boss()->subMode == 2)
            for (int i = 0; i < kForm4CollisionEntries; ++i) EXPECT_EQ(Boss()->collision->entries[i].damage & 0x0F, 0);
        Pass();
        ++passes;
    }
    // Rising 60, open 378 and sinking 60 passes, with the steps' turns.
    EXPECT_NEAR(open, 60 + 1 + 378 + 1 + 60 + 1, 2);
    // Afterwards every sphere hurts and resists.
    for (int i = 0; i < kForm4CollisionEntries; ++i) EXPECT_EQ(Boss()->collision->entries[i].damage & 0x0F, 0x0D);
    EXPECT_EQ(Body()->hitPoints, hp);
}

TEST_F(MurkoForm4Test, AHitInTheHeadOutsFirstPassCountsAnd25DropsRebuildTheBody) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartToHops();
    RequestBossAction(kForm4HeadOut);
    Pass();
    ASSERT_EQ(Boss()->mode, kForm4HeadOut);
    ASSERT_EQ(Boss()->subMode, 0) << "step 0 runs next pass";
    // The hit lands in the pass whose step 0 opens the window: it counts.
    Boss()->flags |= kForm4Struck;
    Pass();
    ASSERT_EQ(Boss()->mode, kForm4Damage);
    EXPECT_EQ(QueuedSounds(363), 1);
    Pass();
    EXPECT_EQ(Body()->hitPoints, 4.0f);
    EXPECT_EQ(CountTasks(ReturningDropExec), 25);
    ASSERT_LT(PassesUntil(kForm4Hop, 2000), 2000);
    EXPECT_GE(Boss()->scale.x, 0.96f);
    EXPECT_LE(Boss()->scale.x, 1.0001f);
    EXPECT_EQ(MurkoForm4WorkOf(Boss())->drawFlags & kDrawAnimated, kDrawAnimated);
}

// A homing attack leaves the player facing the creature: the counted hit
// throws him back, away from it, and up.
TEST_F(MurkoForm4Test, ACountedHitThrowsThePlayerBackAwayFromTheCreatureHeFaces) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartToHops();
    RequestBossAction(kForm4HeadOut);
    Pass();
    ASSERT_EQ(Boss()->mode, kForm4HeadOut);
    float dx = Boss()->position.x - player->position.x, dz = Boss()->position.z - player->position.z;
    const float d = std::hypot(dx, dz);
    ASSERT_GT(d, 1.0f);
    dx /= d;
    dz /= d;
    // The turn whose forward, in his own frame, points at the creature.
    int32_t facing = 0;
    float best = -2.0f;
    for (int32_t yaw = 0; yaw < 65536; yaw += 64) {
        player->rotation.y = yaw;
        Vec3 forward{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(player, &forward);
        if (forward.x * dx + forward.z * dz > best) {
            best = forward.x * dx + forward.z * dz;
            facing = yaw;
        }
    }
    ASSERT_GT(best, 0.999f);
    player->rotation.y = facing;
    Boss()->flags |= kForm4Struck;
    Pass();
    ASSERT_EQ(Boss()->mode, kForm4Damage);
    const Vec3& v = PlayerMotion(PlayerMotionWorks[0])->velocity;
    EXPECT_NEAR(v.x * dx + v.z * dz, -1.2f, 0.01f) << "straight away from the creature";
    EXPECT_NEAR(v.y, 1.2f, 0.01f);
}

TEST_F(MurkoForm4Test, AtTheLastPointHopsAreLongerAndTheHeadOutComesEveryFourthChoice) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartToHops();
    Body()->hitPoints = 1.0f;
    MurkoForm4Work* w = MurkoForm4WorkOf(Boss());
    int headOuts = 0, choices = 0;
    for (int i = 0; i < 8; ++i) {
        BossNextAction = kForm4Hop;
        ChooseMurkoForm4Attack(MurkoForm4Boss);
        ++choices;
        if (BossNextAction == kForm4HeadOut) ++headOuts;
    }
    EXPECT_EQ(headOuts, 2);
    EXPECT_EQ(w->attackCycles, 0);
    // A hop at the last point runs 120 passes.
    BossNextAction = kForm4Hop;
    Boss()->subMode = 1;
    w->hopsLeft = 3;
    Pass();
    EXPECT_EQ(w->hopCountdown, 120);
    Body()->hitPoints = 2.0f;
    Boss()->subMode = 1;
    Pass();
    EXPECT_EQ(w->hopCountdown, 90);
}

TEST_F(MurkoForm4Test, TheLastHitClearsTheStageOnceAndTheBossStays) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    StartToHops();
    Body()->hitPoints = 1.0f;
    RequestBossAction(kForm4HeadOut);
    Pass();
    Boss()->flags |= kForm4Struck;
    Pass();
    for (int i = 0; i < 300; ++i) Pass();
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->mode, kForm4Damage);
    EXPECT_EQ(Boss()->subMode, 3);
    EXPECT_EQ(Body()->hitPoints, 0.0f);
    EXPECT_EQ(CountTasks(StageClearWaitTask), 1);
    EXPECT_FLOAT_EQ(WaterSurfaceAlpha, -1.0f) << "the pond faded out";
}

TEST_F(MurkoForm4Test, AStruckPadSinks99In180PassesRisesAt032AndSinksSilentlyWhenStruckRising) {
    AddPlayer(Vec3{500.0f, 0.0f, 500.0f});
    Task* pad = CreateMurkoForm4Pad(MurkoForm4Spots[4], 4);
    ASSERT_NE(pad, nullptr);
    Pass();
    Pass();
    EXPECT_FLOAT_EQ(pad->work->position.y, 22.0f);
    // A water column (kind 3, as the creature's body) rises at the pad.
    ASSERT_NE(CreateSplashColumn(&pad->work->position, nullptr), nullptr);
    Pass();
    Pass();
    ASSERT_EQ(pad->work->mode, kPadSinking);
    EXPECT_EQ(QueuedSounds(370), 1);
    const float top = pad->work->position.y;
    int sinking = 0;
    while (pad->work->mode == kPadSinking && sinking < 400) {
        Pass();
        ++sinking;
    }
    EXPECT_EQ(sinking, 180);
    EXPECT_NEAR(top - pad->work->position.y, 99.0f, 0.01f);
    const float low = pad->work->position.y;
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_NEAR(pad->work->position.y - low, 10 * 0.32f, 0.01f);
    // Struck while rising, near the top: down again, without a column of
    // its own or the sound.
    while (pad->work->position.y < 15.0f) Pass();
    ASSERT_EQ(pad->work->mode, kPadRising);
    for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
    const Vec3 at{pad->work->position.x, 20.0f, pad->work->position.z};
    CreateSplashColumn(&at, nullptr);
    for (int i = 0; i < 4 && pad->work->mode != kPadSinking; ++i) Pass();
    EXPECT_EQ(pad->work->mode, kPadSinking);
    EXPECT_EQ(QueuedSounds(370), 0);
    EXPECT_EQ(CountTasks(SplashColumnExec), 1) << "only the one that struck it";
}

TEST_F(MurkoForm4Test, APlayerOnAStruckPadIsThrownOffBackAndUp) {
    Task* pad = CreateMurkoForm4Pad(MurkoForm4Spots[2], 2);
    // Standing on its top (26.7): his feet a little into it, as a landing leaves them.
    AddPlayer(Vec3{MurkoForm4Spots[2][0], 26.0f, MurkoForm4Spots[2][2]});
    player->rotation.y = 0;
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(MurkoForm4PlayerSpot, 2) << "the pad he stands on";
    ASSERT_EQ(PadWorkOf(pad)->playerOff, 0);
    EXPECT_EQ(QueuedSounds(371), 1) << "he stepped on: the pad wobbles";
    CreateSplashColumn(&pad->work->position, nullptr);
    Pass();
    Pass();
    ASSERT_EQ(pad->work->mode, kPadSinking);
    // (-1.2, 1.2, 0) in his own frame: facing yaw 0, back along -x and up.
    const Vec3& v = PlayerMotion(PlayerMotionWorks[0])->velocity;
    EXPECT_GT(v.y, 1.0f);
    EXPECT_NEAR(std::hypot(v.x, v.z), 1.2f, 0.01f);
}

TEST_F(MurkoForm4Test, ARippleLives200PassesTo180AndLeavesThePointOnItsFrontAlone) {
    AddPlayer(Vec3{500.0f, 0.0f, 500.0f});
    ASSERT_NE(CreateMurkoForm4Water(), nullptr);
    MurkoForm4WaterWork* w = MurkoForm4Water;
    const auto* model = static_cast<const Model*>(w->walkNode->model);
    // A ripple born on point 1 (of the first ring): its front starts there.
    const Vec3 centre{model->points[1].x + w->walkNode->position.x, 20.0f,
                      model->points[1].z + w->walkNode->position.z};
    AddWaterRipple(centre);
    UpdateWaterHeights(w);
    EXPECT_EQ(w->offsets[1], 0.0f) << "d = 0: not pushed";
    EXPECT_GT(w->offsets[2], 0.0f) << "its neighbour on the ring, within 50, is pushed";
    // Point 140: of the fifth ring (316 out), on the far side.
    EXPECT_EQ(w->offsets[140], 0.0f) << "a point beyond 50 is not";
    int passes = 1;
    UpdateWaterRipples(w);
    while (w->ripples[0].strength > 0.0f && passes < 400) {
        UpdateWaterRipples(w);
        ++passes;
    }
    EXPECT_NEAR(passes, 200, 1);
    EXPECT_NEAR(w->ripples[0].radius, 180.0f, 1.0f);
}

TEST_F(MurkoForm4Test, WithTheFourthCharacterThePondNeitherRipplesNorLiftsTheFloaters) {
    CurrentCharacter = Character::Brakklod;
    AddPlayer(Vec3{500.0f, 0.0f, 500.0f});
    CreateMurkoForm4Water();
    Task* floater = CreateMurkoForm4Floater(MurkoForm4Spots[0]);
    ASSERT_NE(floater, nullptr);
    AddWaterRipple(floater->work->position);
    for (int i = 0; i < 30; ++i) Pass();
    for (uint32_t i = 0; i < MurkoForm4Water->vertexCount; ++i) EXPECT_EQ(MurkoForm4Water->offsets[i], 0.0f);
    EXPECT_FLOAT_EQ(floater->work->position.y, 20.0f);
}

// Player 0 in a slot of his own (his sweep and carry records), dropped over
// the pond between the pads: he falls under his own gravity and the land
// collision says what he stands on.
class MurkoForm4PondTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterMurkoForm4();
    }
    void TearDown() override {
        DestroyAllTasks();
        ResetCollisionLists();
        FreeAllDynamicObjects();
    }
    void Pass() {
        RunAllTasks();
        world.Step();
    }
    PlayerWorld world;
};

TEST_F(MurkoForm4PondTest, APlayerWhoLandsOnThePondSinksWithItUntilTheBossHasNoPointsLeft) {
    BossHitPoints = 3.0f;
    Task* water = CreateMurkoForm4Water();
    ASSERT_NE(water, nullptr);
    Pass();
    EXPECT_FLOAT_EQ(MurkoForm4Water->walkNode->position.y, -5.0f) << "nobody on it";
    Task* player = world.Spawn(0, Character::Zibex, Vec3{0.0f, 30.0f, 0.0f});
    ASSERT_NE(player, nullptr);
    int passes = 0;
    for (; PlayerWorks[0]->standingOn == nullptr && passes < 120; ++passes) Pass();
    ASSERT_EQ(PlayerWorks[0]->standingOn, water) << "still falling after " << passes << " passes";
    // The surface rests 5 under the water line while nobody stands on it.
    EXPECT_NEAR(player->work->position.y, kMurkoForm4WaterLine - 5.0f, 0.5f);
    const float landed = player->work->position.y;
    const float surface = MurkoForm4Water->walkNode->position.y;
    for (int i = 0; i < 50; ++i) Pass();
    EXPECT_EQ(PlayerWorks[0]->standingOn, water);
    EXPECT_NEAR(MurkoForm4Water->walkNode->position.y, surface - 50 * 0.04f, 0.05f);
    // The carry takes him down with it.
    EXPECT_NEAR(player->work->position.y, landed - 50 * 0.04f, 0.1f);
    BossHitPoints = 0.0f;
    Pass();
    EXPECT_FLOAT_EQ(MurkoForm4Water->walkNode->position.y, -5.0f) << "no sinking once the boss is beaten";
    const float beaten = MurkoForm4Water->walkNode->position.y;
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_FLOAT_EQ(MurkoForm4Water->walkNode->position.y, beaten);
}

// A player knocked off into the water between the pads lands on the pond
// and has time to get back to a pad: the surface, lowered 5 under the water
// line while nobody stands on it, stays above the line at which the
// boundary starts the miss.
TEST_F(MurkoForm4Test, ThePondHoldsAPlayerAboveTheLineTheBoundaryMissesAt) {
    AddPlayer(Vec3{500.0f, 0.0f, 500.0f});
    ASSERT_NE(CreateMurkoForm4Water(), nullptr);
    Pass();  // the surface settles from the pond's place to its own
    // Between pads 8 and 5, and out by the far pads: the player falls there.
    const float points[][2] = {{76.0f, 32.0f}, {-100.0f, -150.0f}, {200.0f, 150.0f}};
    for (const auto& p : points) {
        player->position = {p[0], 40.0f, p[1]};
        Pass();
        ASSERT_FLOAT_EQ(MurkoForm4Water->walkNode->position.y, -5.0f);
        SetGroundCacheDirty();
        UpdateGroundCollisionCache();
        int32_t angles[3] = {};
        EXPECT_NEAR(GetGroundHeightAt(p[0], 100.0f, p[1], angles), kMurkoForm4WaterLine - 5.0f, 0.01f)
            << p[0] << ", " << p[1];
    }
}

TEST_F(MurkoForm4Test, TheFightCameraStands45BehindThePlayerAwayFromTheBossAndNeverBelow30) {
    AddPlayer(Vec3{0.0f, 0.0f, 0.0f});
    static Vec3 boss{60.0f, 0.0f, 0.0f};
    MurkoForm4BossPosition = &boss;
    StartMurkoForm4FightCamera(&player->position);
    MurkoForm4FightCamera(nullptr);
    // Snapped: 45 out along -x (away from the boss), 20 up, but held at 30.
    EXPECT_NEAR(CameraData.position.x, -45.0f, 1e-3f);
    EXPECT_NEAR(CameraData.position.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(CameraData.position.y, 30.0f);
    EXPECT_NEAR(CameraData.target.x, 20.0f, 1e-3f) << "looking past the player at the boss";
    // The boss moves round to +z: the camera swings round to -z, easing.
    boss = {0.0f, 0.0f, 60.0f};
    for (int i = 0; i < 300; ++i) MurkoForm4FightCamera(nullptr);
    EXPECT_NEAR(CameraData.position.x, 0.0f, 1.0f);
    EXPECT_NEAR(CameraData.position.z, -45.0f, 1.0f);
    player->position.y = 40.0f;
    for (int i = 0; i < 100; ++i) MurkoForm4FightCamera(nullptr);
    EXPECT_NEAR(CameraData.position.y, 60.0f, 0.5f);
    MurkoForm4BossPosition = nullptr;
}

TEST_F(MurkoForm4Test, AtTheBoundaryTheCameraChoosesASideAndKeepsIt) {
    AddPlayer(Vec3{280.0f, 20.0f, 10.0f});
    TaskWork view{};
    view.position = player->position;
    CameraView = &view;
    ASSERT_NE(CreateMurkoForm4Boundary(), nullptr);
    // The pass's ground: the candidates round the player, then their triangles.
    BuildGroundCandidates();
    UpdateGroundCollisionCache();
    // Near the wall at +x: within 45 of it, the camera turns away from it.
    ASSERT_EQ(IsWallNearPoint(&player->position, 45.0f), 1);
    player->position.x = 0.0f;
    EXPECT_EQ(IsWallNearPoint(&player->position, 45.0f), 0);
    static Vec3 boss{200.0f, 0.0f, 0.0f};
    MurkoForm4BossPosition = &boss;
    player->position = {280.0f, 20.0f, 10.0f};
    StartMurkoForm4FightCamera(&player->position);
    MurkoForm4FightCamera(nullptr);
    ASSERT_EQ(FightCameraWallAvoid, 1u);
    const uint32_t side = FightCameraWallSide;
    // The boss crosses to the other side of him: the side chosen is kept.
    boss = {280.0f, 0.0f, 100.0f};
    for (int i = 0; i < 50; ++i) {
        MurkoForm4FightCamera(nullptr);
        ASSERT_EQ(FightCameraWallAvoid, 1u);
        EXPECT_EQ(FightCameraWallSide, side);
    }
    MurkoForm4BossPosition = nullptr;
    CameraView = nullptr;
}

TEST_F(MurkoForm4Test, ColumnsAndWakeRingsAreCapped) {
    AddPlayer(Vec3{500.0f, 0.0f, 500.0f});
    ResetMurkoForm4EffectCounts();
    const Vec3 at{0.0f, 20.0f, 0.0f};
    // Counted from their first pass: while five live, a sixth is not made.
    for (int i = 0; i < 5; ++i) CreateSplashColumn(&at, nullptr);
    const int32_t none[3] = {0, 0, 0};
    for (int i = 0; i < 21; ++i) CreateWakeRing(&at, none);
    Pass();
    EXPECT_EQ(SplashColumnCount, 5);
    EXPECT_EQ(WakeRingCount, 21);
    EXPECT_EQ(CreateSplashColumn(&at, nullptr), nullptr);
    EXPECT_EQ(CreateWakeRing(&at, none), nullptr);
    Pass();
    EXPECT_EQ(CountTasks(SplashColumnExec), 5);
    EXPECT_EQ(CountTasks(WakeRingExec), 21);
    // Columns rise in 10 and fall in 20, the second after the first: gone by 60.
    for (int i = 0; i < 60; ++i) Pass();
    EXPECT_EQ(SplashColumnCount, 0);
    EXPECT_EQ(CountTasks(SplashColumnExec), 0);
}

TEST_F(MurkoForm4Test, AtTheLastPointTheCrownSendsASecondWave45PassesLater) {
    AddPlayer(Vec3{100.0f, 20.0f, 0.0f});
    for (float hp : {3.0f, 1.0f}) {
        BossHitPoints = hp;
        const Vec3 at{0.0f, 0.0f, 0.0f};
        CreateWaveCrown(&at);
        int first = -1, second = -1;
        for (int i = 0; i < 120; ++i) {
            const int before = CountTasks(GroundWaveExec);
            Pass();
            const int now = CountTasks(GroundWaveExec);
            if (now > before && first < 0) {
                first = i;
            } else if (now > before && second < 0) {
                second = i;
            }
        }
        ASSERT_GE(first, 0);
        if (hp > 1.0f) {
            EXPECT_EQ(second, -1);
        } else {
            EXPECT_NEAR(second - first, 46, 1);
        }
        // The wave turns toward the player: at +x, yaw 0.
        Task* wave = FirstTask(GroundWaveExec);
        if (wave != nullptr) EXPECT_EQ(wave->work->rotation.y, 0);
        DestroyAllTasks();
        AddPlayer(Vec3{100.0f, 20.0f, 0.0f});
    }
}

} // namespace

namespace {

class MurkoForm4EdgeTest : public MurkoForm4Test {};

// A water ball's bounces (its task's second work word).
int Bounces(const Task* ball) { return ball->work->workIntB; }

// The boundary starts the miss once, however long the player stays below.
TEST_F(MurkoForm4EdgeTest, ThePlayerBelowThePondMissesOnce) {
    AddPlayer(Vec3{0.0f, 10.0f, 0.0f});
    ASSERT_NE(CreateMurkoForm4Boundary(), nullptr);
    Pass();
    EXPECT_EQ(CountTasks(PlayerMissTaskExec), 0);
    player->position.y = -1.0f;
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(CountTasks(PlayerMissTaskExec), 1);
}

// A ball that bounces with the player right above it has no way to go: it
// bounces in place instead of dividing by a distance of 0.
TEST_F(MurkoForm4EdgeTest, ABallBouncingUnderThePlayerStaysFinite) {
    AddPlayer(Vec3{0.0f, 40.0f, 0.0f});
    TaskWork boss{};
    Task* ball = CreateWaterBall(&boss, 0);
    ASSERT_NE(ball, nullptr);
    int passes = 0;
    while (Bounces(ball) < 1 && passes < 600) {
        player->position.x = ball->work->position.x;
        player->position.z = ball->work->position.z;
        Pass();
        ++passes;
    }
    ASSERT_EQ(Bounces(ball), 1);
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_TRUE(std::isfinite(ball->work->position.x));
    EXPECT_TRUE(std::isfinite(ball->work->position.z));
}

// The spray puffs and the fragments of a burst water ball glow: the level's
// packs loaded as its start loads them, each is queued adding its light to
// what is behind it (source one, destination one), and the ordinary blend is
// back for whatever is queued after.
class MurkoForm4BlendTest : public MurkoForm4Test {
protected:
    void SetUp() override {
        MurkoForm4Test::SetUp();
        InitLateDraw();
    }
    void TearDown() override {
        ResetLateDraw();
        ReleaseStageObjectTexlists();
        MurkoForm4Test::TearDown();
    }
    PackFolder packs;
    late_view::SavedCamera camera;
};

TEST_F(MurkoForm4BlendTest, SprayPuffsAndBallFragmentsQueueAdditive) {
    constexpr uint8_t kAdditive = BlendFactorNumber(BlendFactor::One) | BlendFactorNumber(BlendFactor::One) << 4;
    constexpr uint8_t kOrdinary =
        BlendFactorNumber(BlendFactor::SrcAlpha) | BlendFactorNumber(BlendFactor::InvSrcAlpha) << 4;
    packs.WritePack("MURKO4_SHIBUKI", 4);
    packs.WritePack("MURKO_EFFECT", 29);
    LoadStageObjectTexlists();
    InitMurkoForm4Sprites();
    ASSERT_EQ(IsTexlistNotLoaded(MurkoForm4SpraySprite.texlist), 0);
    ASSERT_EQ(IsTexlistNotLoaded(MurkoForm4GlowSprite.texlist), 0);
    AddPlayer(Vec3{300.0f, 0.0f, 300.0f});
    late_view::LookFrom({0.0f, 60.0f, 200.0f}, {0.0f, 20.0f, 0.0f});
    const Vec3 at{0.0f, 20.0f, 0.0f};
    ASSERT_NE(CreateSprayPuff(&at), nullptr);
    ASSERT_NE(CreateBallFragment(&at), nullptr);
    ResetLateDraw();
    Pass();
    const std::vector<const LateDrawEntry*> queued = late_view::Queued(kLateWorldSprite);
    ASSERT_EQ(queued.size(), 2u);
    for (const LateDrawEntry* e : queued) {
        SCOPED_TRACE(LateEntrySprite(e)->texlist == MurkoForm4SpraySprite.texlist ? "spray" : "fragment");
        EXPECT_EQ(e->blend, kAdditive);
    }
    EXPECT_EQ(DrawBlendByte, kOrdinary);
}

// A returning drop glows half see-through white over what is behind it: the
// device gets its vertices white at half alpha, blended by their alpha over
// the scene, not the stand-in's own colour drawn solid.
TEST_F(MurkoForm4BlendTest, AReturningDropReachesTheDeviceHalfSeeThroughWhite) {
    packs.WritePack("MURKO4_COMMON", 4);
    LoadStageObjectTexlists();
    AddPlayer(Vec3{300.0f, 0.0f, 300.0f});
    const Vec3 at{0.0f, 40.0f, 0.0f};
    ASSERT_NE(CreateReturningDrop(&at), nullptr);
    test_support::ColourRecorder rec;
    late_view::LookFrom({0.0f, 60.0f, 200.0f}, {0.0f, 20.0f, 0.0f});
    ResetLateDraw();
    Pass();
    ASSERT_EQ(late_view::Queued(kLateModel).size(), 1u);
    // The device's states as the flush finds them, then each one it changes.
    using host::gfx::RenderState;
    uint32_t src = rec.dev.getRenderState(RenderState::SrcBlend), dst = rec.dev.getRenderState(RenderState::DestBlend),
             blendOn = rec.dev.getRenderState(RenderState::AlphaBlendEnable);
    rec.dev.clearCalls();
    FlushLateDraw();
    int glowDraws = 0, otherDraws = 0;
    for (const host::gfx::RecordedCall& call : rec.dev.calls()) {
        if (call.kind == host::gfx::CallKind::SetRenderState) {
            const auto state = static_cast<RenderState>(call.a[0]);
            if (state == RenderState::SrcBlend) src = call.a[1];
            if (state == RenderState::DestBlend) dst = call.a[1];
            if (state == RenderState::AlphaBlendEnable) blendOn = call.a[1];
            continue;
        }
        if (call.kind != host::gfx::CallKind::DrawPrimitiveUP && call.kind != host::gfx::CallKind::DrawPrimitive)
            continue;
        // White at half alpha, as the drawers pack the glow's colour (b, g, r, a).
        const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0x7F};
        if (std::search(call.vertices.begin(), call.vertices.end(), bytes, bytes + 4) == call.vertices.end()) {
            ++otherDraws;
            continue;
        }
        ++glowDraws;
        EXPECT_NE(blendOn, 0u);
        EXPECT_EQ(src, host::gfx::blend::SrcAlpha);
        EXPECT_EQ(dst, host::gfx::blend::InvSrcAlpha);
    }
    EXPECT_GT(glowDraws, 0);
    EXPECT_EQ(otherDraws, 0);
}

} // namespace

// A fight restarted after a lost life: the stage handler has counted the
// retry, and the creature's first hop opens its hint at once. The game's
// own frames run it (the logic passes with the threads' turn and the HUD's
// end of frame), so the hint's box hides the HUD from its thread before each
// pass's tasks and the pass's end shows it again.
class MurkoForm4RestartTest : public MurkoForm4Test {
protected:
    void SetUp() override {
        MurkoForm4Test::SetUp();
        kvSetDevice(&device);
        InitLateDraw();
        ResetThreadList();
        MessageBoxData = MessageBoxState{};
        StageRetryCount = 1;
        HudHidden = 0;
    }
    void TearDown() override {
        DestroyAllTasks();
        ResetThreadList();
        MessageBoxData = MessageBoxState{};
        ResetLateDraw();
        StageRetryCount = 0;
        kvSetDevice(nullptr);
        MurkoForm4Test::TearDown();
    }
    // One drawn frame of play: its logic pass, the HUD's flags, and what the
    // frame queued counted and emptied as its drawing would.
    int Frame() {
        RegisterPlayer();
        RunGameLogicOnce();
        UpdateHudFlags();
        int gauges = 0;
        for (const LateDrawEntry* e : late_view::Queued(kLateCallback)) gauges += e->depth == kGaugeDepth;
        ResetLateDraw();
        return gauges;
    }
    static constexpr float kGaugeDepth = 22047.99f;
    host::gfx::RecordingDevice device{640, 480};
};

TEST_F(MurkoForm4RestartTest, TheGaugeDrawsOnEveryDrawingPassWhileTheRestartsHintShows) {
    AddPlayer(Vec3{30.7546f, 27.0f, 68.2962f});
    ASSERT_EQ(LevelTaskTable[Level::Murko4], MurkoForm4LevelMain);
    CreateLevelTask();
    int frames = 0;
    while (Boss() != nullptr && static_cast<uint8_t>(Boss()->mode) != kForm4Hop && frames < 1500) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 1500) << "the fight reaches its first hop";
    int shown = 0, drawn = 0;
    for (int i = 0; i < 600 && (shown == 0 || MessageBoxData.windowOpen != 0); ++i) {
        const int gauges = Frame();
        if (MessageBoxData.windowOpen == 0) continue;
        ++shown;
        drawn += gauges == 1;
    }
    ASSERT_GT(shown, kUndrawnPasses) << "the hint shows longer than the paused-only check waits";
    EXPECT_EQ(drawn, shown) << "the gauge is queued once on each drawing pass the hint shows";
}
