// The volcano's control and its objects: the fog rows, the clip edit of act
// 0's land, the act-1 spot, the music, the updraft, the lava sea and its
// triggers, the rafts, the rock piles, the breaking steps, the propeller,
// the flame jet and the sound source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "bosses/robots/q704/q704.h"
#include "core/bind/land_records.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "core/settings.h"
#include "objects/path.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "stages/cindrel/breaking_steps.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/eruption.h"
#include "stages/cindrel/fires.h"
#include "stages/cindrel/ladders.h"
#include "stages/cindrel/lava.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/propeller.h"
#include "stages/cindrel/rock_piles.h"
#include "stages/cindrel/rocks.h"
#include "core/load/set_file.h"
#include "objects/set_manager.h"
#include "stages/cindrel/stage_data.h"
#include "stages/common/dynamic_objects.h"
#include "objects/common/path_objects.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class CindrelTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Cindrel;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        player_->work->objectWord = Character::Zibex << 8;
        GameState = PlayState::Play;
        Settings.clipLevel = 0;
        CindrelLevelWork = nullptr;
        CindrelUpdraftCounter = 0;
        StopAllSounds();
    }
    void TearDown() override {
        StageObjectTest::TearDown();
        CindrelLevelWork = nullptr;
    }
    static int Count(TaskFunc exec) {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) ++n;
        return n;
    }
    static std::vector<Task*> All(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) out.push_back(t);
        return out;
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    // A level task that has set up its act.
    Task* LevelTaskUp() {
        Task* level = CreateTask(kTaskWork, 0, CindrelLevelTask);
        CindrelLevelTask(level);
        return level;
    }
};

TEST_F(CindrelTest, FogVariantTwoInActTwoIgnoresTheClipLevel) {
    CurrentAct = 2;
    for (int32_t clip = 0; clip < 3; ++clip) {
        SCOPED_TRACE(clip);
        Settings.clipLevel = clip;
        SetCindrelFog(2);
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 5053.0f);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -1100.0f);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[1], -51000.0f);
        EXPECT_FLOAT_EQ(StageColourScale[0], 1.5f);
    }
    // The act's own fog follows the clip level instead.
    Settings.clipLevel = 0;
    SetCindrelActFog();
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 6053.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -2284.0f);
    CurrentAct = 1;
    SetCindrelActFog();
    EXPECT_FLOAT_EQ(FogEmulationRangeB[1], -8500.0f);
    EXPECT_EQ(CurrentStageFog.color, 0xFF171A20u);
}

TEST_F(CindrelTest, ClipEditClearsTheDrawnBitOfItsRangeOnlyAndNothingPastAShortTable) {
    LandTable* saved = LandTableSlots[Level::Cindrel * kLandActCount];
    for (int count : {582, 300}) {
        SCOPED_TRACE(count);
        std::vector<LandEntry> entries(static_cast<size_t>(count) + 8);
        for (LandEntry& e : entries) e.flags = kLandDrawable | kLandSolid;
        LandTable table{};
        table.entryCount = static_cast<int16_t>(count);
        table.entries = entries.data();
        LandTableSlots[Level::Cindrel * kLandActCount] = &table;
        ApplyClipLevelToCindrel(0);
        for (const LandEntry& e : entries) EXPECT_EQ(e.flags, kLandDrawable | kLandSolid);
        ApplyClipLevelToCindrel(1);
        for (int i = 0; i < count + 8; ++i) {
            const bool dropped = i >= 283 && i <= 470 && i < count;
            EXPECT_EQ(entries[static_cast<size_t>(i)].flags, dropped ? kLandSolid : kLandDrawable | kLandSolid) << i;
        }
    }
    LandTableSlots[Level::Cindrel * kLandActCount] = saved;
}

TEST_F(CindrelTest, ZibexAtTheSpotChangesActThatPassOthersNever) {
    struct Case {
        int character;
        float distance;
        int act;
    } const cases[] = {
        {Character::Zibex, 19.0f, 1},
        {Character::Zibex, 21.0f, 0},
        {Character::Torvy, 0.0f, 0},
        {Character::Brakklod, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        SCOPED_TRACE(c.distance);
        DestroyAllTasks();
        InitTaskSystem();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        CurrentAct = 0;
        CurrentCharacter = static_cast<uint16_t>(c.character);
        // Measured in three dimensions: the distance is taken straight up.
        player_->work->position = {kCindrelAct1Spot.x, kCindrelAct1Spot.y + c.distance, kCindrelAct1Spot.z};
        Task* level = LevelTaskUp();
        CindrelLevelTask(level);
        EXPECT_EQ(CurrentAct, c.act);
    }
}

TEST_F(CindrelTest, EachCharacterStartsItsStoryActAtTheHeadOfItsRoad) {
    const struct {
        int character, act;
    } cases[] = {{Character::Zibex, 0}, {Character::Torvy, 1}, {Character::Q702, 1}, {Character::Brakklod, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        DestroyAllTasks();
        InitTaskSystem();
        CurrentCharacter = static_cast<uint16_t>(c.character);
        CurrentAct = static_cast<int16_t>(c.act);
        CreateStagePlayers();
        const TaskWork* p = PlayerTaskWorks[0];
        ASSERT_NE(p, nullptr);
        // On the act's road, a little above it, not at the origin.
        const float floor = CindrelGroundHeight(c.act, p->position.x, p->position.z, -1.0e6f);
        EXPECT_GT(floor, -1.0e5f) << "off the act's road";
        EXPECT_GT(p->position.y, floor);
        EXPECT_LT(p->position.y, floor + 20.0f);
    }
}

// Q-702's act 1 is his fight with the robot Q-704: he starts on the low
// ground round its landing spots, near enough to its middle spot to wake it
// (within 150 on the ground) and facing it; that ground lies above the lava
// sea as it bobs at his height (0.7 round 28), and low enough (its floor
// plus 14 at most 50) that the robot does not stay on a spot over it.
TEST_F(CindrelTest, QTwoStartsOnTheRobotsGroundAboveTheSeaFacingItsMiddleSpot) {
    CurrentCharacter = Character::Q702;
    CurrentAct = 1;
    CreateStagePlayers();
    const TaskWork* p = PlayerTaskWorks[0];
    ASSERT_NE(p, nullptr);
    const Vec3& middle = Q704Kind.spots[1];
    const float dx = middle.x - p->position.x, dz = middle.z - p->position.z;
    const float reach = std::sqrt(dx * dx + dz * dz);
    EXPECT_LT(reach, 150.0f);
    const float floor = CindrelGroundHeight(1, p->position.x, p->position.z, -1.0e6f);
    EXPECT_GT(floor, kLavaRestQ702 + 0.7f);
    EXPECT_LE(floor + 14.0f, 50.0f);
    EXPECT_GT(p->position.y, floor);
    EXPECT_LT(p->position.y, floor + 20.0f);
    Vec3 ahead{1.0f, 0.0f, 0.0f}; // his own forward, turned into the world
    SetupObjectMatrix(p, &ahead);
    EXPECT_GT((ahead.x * dx + ahead.z * dz) / reach, 0.99f) << ahead.x << ", " << ahead.z;
    // The spots' pads stand 14 below them, above the same ground.
    for (const Vec3& spot : Q704Kind.spots) {
        bool padded = false;
        for (int i = 0; i < CindrelPadCount; ++i)
            padded |= CindrelPads[i].act == 1 && CindrelPads[i].centre.x == spot.x && CindrelPads[i].centre.z == spot.z &&
                      CindrelPads[i].centre.y == spot.y - 14.0f;
        EXPECT_TRUE(padded) << spot.x << ", " << spot.z;
    }
}

TEST_F(CindrelTest, TorvyHearsNoStageMusic) {
    for (int character : {Character::Zibex, Character::Torvy}) {
        for (int act = 0; act < 3; ++act) {
            SCOPED_TRACE(character * 10 + act);
            DestroyAllTasks();
            InitTaskSystem();
            CurrentAct = static_cast<int16_t>(act);
            CurrentCharacter = static_cast<uint16_t>(character);
            RequestedTrack = -1;
            Task* level = LevelTaskUp();
            for (int pass = 0; pass < 6; ++pass) CindrelLevelTask(level);
            if (character == Character::Torvy) EXPECT_NE(RequestedTrack, act == 1 ? 74 : 73);
            else EXPECT_EQ(RequestedTrack, act == 1 ? 74 : 73);
        }
    }
}

TEST_F(CindrelTest, UpdraftBuildsOverThePitAndPushesUp) {
    CurrentAct = 2;
    Task* player = CreateTask(kTaskMotionWork | kTaskWork, 1, NullFunction);
    PlayerTasks[0] = player;
    PlayerTaskWorks[0] = player->work;
    // No land: the ground is far below, so 1 < h < 151 counts the counter up.
    player->work->position = {0.0f, 100.0f, 0.0f};
    for (int pass = 0; pass < 95; ++pass) {
        PlayerMotion(player->motionWork)->force = {0.0f, 0.0f, 0.0f};
        CindrelUpdraft();
    }
    EXPECT_EQ(CindrelUpdraftCounter, kUpdraftMax);
    EXPECT_FLOAT_EQ(PlayerMotion(player->motionWork)->force.y, 0.16875f);
    EXPECT_FLOAT_EQ(PlayerMotion(player->motionWork)->force.x, (150.0f - 99.0f) * 0.002f);
    // A falling player is lifted by the whole push, not a quarter of it.
    PlayerMotion(player->motionWork)->force = {0.0f, -1.0f, 0.0f};
    CindrelUpdraft();
    EXPECT_FLOAT_EQ(PlayerMotion(player->motionWork)->force.y, -1.0f + 0.675f);
    // Below height 1 the counter starts again from 0.
    player->work->position.y = 0.5f;
    CindrelUpdraft();
    EXPECT_EQ(CindrelUpdraftCounter, 1);
}

TEST_F(CindrelTest, MagmaCntRaisesTheSeaToItsTargetAndTheSeaBobsThere) {
    Task* level = LevelTaskUp();
    ASSERT_NE(CindrelLevelWork, nullptr);
    Task* sea = CreateTask(kTaskWork | kTaskExtWork, 3, LavaSeaMain);
    LavaSeaMain(sea);
    EXPECT_FLOAT_EQ(sea->work->position.y, kLavaRest);
    EXPECT_FLOAT_EQ(CindrelLevelWork->lavaHeight, kLavaRest);
    // Touched: the trigger hands its target and speed over.
    Task* trigger = CreateTask(kTaskWork | kTaskExtWork, 3, MagmaCntMain);
    trigger->work->scale = {40.0f, 200.0f, 0.5f};
    MagmaCntMain(trigger);
    ASSERT_NE(trigger->work->collision, nullptr);
    CollisionInfo* own = trigger->work->collision;
    CollisionInfo other{};
    other.owner = PlayerTasks[0];
    own->flags |= kCollisionHit;
    own->lastOther = &other;
    MagmaCntMain(trigger);
    EXPECT_FLOAT_EQ(CindrelLevelWork->lavaTarget, 200.0f);
    EXPECT_FLOAT_EQ(CindrelLevelWork->lavaRiseSpeed, 0.5f);
    own->lastOther = nullptr;
    int passes = 0;
    while (sea->work->mode == kLavaSeaRising && passes < 1000) {
        LavaSeaMain(sea);
        ++passes;
    }
    EXPECT_EQ(passes, 140);
    EXPECT_FLOAT_EQ(sea->work->position.y, 200.0f);
    EXPECT_FLOAT_EQ(CindrelLevelWork->lavaRiseSpeed, 0.0f);
    LavaSeaMain(sea);
    EXPECT_NEAR(sea->work->position.y, 200.0f, 0.7f);
    EXPECT_GT(sea->work->position.y, 200.0f) << "the bob starts upward";
    (void)level;
}

// Nine minutes and more at rest: the bob keeps its 360-pass period and its
// 0.7 reach, and the height the rafts follow never jumps.
TEST_F(CindrelTest, TheRestingSeaBobsEvenlyPastFortyThousandPasses) {
    Task* level = LevelTaskUp();
    ASSERT_NE(CindrelLevelWork, nullptr);
    Task* sea = CreateTask(kTaskWork | kTaskExtWork, 3, LavaSeaMain);
    std::vector<float> heights;
    heights.reserve(40360);
    for (int pass = 0; pass < 40360; ++pass) {
        LavaSeaMain(sea);
        heights.push_back(sea->work->position.y);
    }
    ASSERT_EQ(sea->work->mode, kLavaSeaResting);
    float largestStep = 0.0f;
    for (size_t i = 1; i < heights.size(); ++i) {
        ASSERT_NEAR(heights[i], kLavaRest, 0.7f) << "pass " << i;
        largestStep = std::max(largestStep, std::fabs(heights[i] - heights[i - 1]));
    }
    // 0.7 x the angle of one pass (1/360 of a turn) is about 0.0122.
    EXPECT_LT(largestStep, 0.013f);
    for (size_t i = 40000; i < heights.size(); ++i) EXPECT_FLOAT_EQ(heights[i], heights[i - 360 * 100]) << i;
    (void)level;
}

// Both cloud layers are queued before the late queue is drawn: what the
// flush draws must still scroll each layer by its own counter.
TEST_F(CindrelTest, TheTwoCloudLayersKeepTheirOwnScrollTillTheLateQueueIsDrawn) {
    BindCindrelStageData();
    RecordedView view;
    InitLateDraw();
    ResetLateDraw();
    CameraData.position = {0.0f, 300.0f, 0.0f}; // between the layers at 330 and 280
    CindrelCloudScrollA = 100;
    CindrelCloudScrollB = 400;
    Task* layer = CreateTask(kTaskWork, 3, CindrelCloudLayerExec);
    kvLoadIdentity(nullptr);
    layer->exec(layer);
    ASSERT_EQ(CindrelCloudScrollA, 99);
    ASSERT_EQ(CindrelCloudScrollB, 398);
    // Whatever the scroll does next, the queued tiles keep what they were given.
    for (auto* pairs : {CindrelCloudUvA, CindrelCloudUvB})
        for (int i = 0; i < 4; ++i) pairs[i][0] = pairs[i][1] = 0;
    std::set<int16_t> firstU;
    int tiles = 0;
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
            if ((e->kind & kLateKindMask) != kLateModel) continue;
            const Model* model = static_cast<const LateModelEntry*>(e)->model;
            ASSERT_GT(model->meshCount, 0u);
            firstU.insert(model->meshes[0].uvs[0]);
            ++tiles;
        }
    }
    EXPECT_GT(tiles, 1);
    EXPECT_EQ(firstU, (std::set<int16_t>{99, 398})) << "each layer scrolls by its own counter";
    ReleaseLateDraw();
}

TEST_F(CindrelTest, QTwoSeaStartsLowerAndTheSeaKeepsStillWithoutTheLevelTask) {
    CurrentCharacter = Character::Q702;
    Task* sea = CreateTask(kTaskWork | kTaskExtWork, 3, LavaSeaMain);
    for (int pass = 0; pass < 10; ++pass) LavaSeaMain(sea);
    EXPECT_FLOAT_EQ(sea->work->position.y, kLavaRestQ702);
}

TEST_F(CindrelTest, RaftTiltsAwayFromTheSideThePlayerStandsOnAndCarriesTheRise) {
    Task* level = LevelTaskUp();
    CindrelLevelWork->lavaHeight = 130.0f;
    Task* raft = CreateTask(kTaskWork | kTaskExtWork, 3, LavaRaftMain);
    raft->work->position = {0.0f, 0.0f, 0.0f};
    player_->work->position = {300.0f, 0.0f, 0.0f};
    LavaRaftMain(raft);
    EXPECT_FLOAT_EQ(raft->work->position.y, 130.0f);
    // Standing 20 to its +x side, a little above it.
    player_->work->position = {20.0f, 135.0f, 0.0f};
    LavaRaftMain(raft);
    EXPECT_EQ(raft->work->rotation.z, -15);
    for (int pass = 0; pass < 400; ++pass) LavaRaftMain(raft);
    EXPECT_LT(raft->work->rotation.z, -1000);
    EXPECT_EQ(raft->work->rotation.x, 0);
    // Off the raft it levels again.
    player_->work->position = {300.0f, 135.0f, 0.0f};
    for (int pass = 0; pass < 400; ++pass) LavaRaftMain(raft);
    EXPECT_EQ(raft->work->rotation.z, 0);
    // While the sea rises the raft rides it and carries its rider up.
    CindrelLevelWork->lavaRiseSpeed = 0.5f;
    CindrelLevelWork->lavaHeightChange = 0.5f;
    LavaRaftMain(raft);
    EXPECT_FLOAT_EQ(raft->work->position.y, 130.5f);
    EXPECT_FLOAT_EQ(raft->extWork->Carry(0).displacement.y, 0.5f);
    (void)level;
}

TEST_F(CindrelTest, PileBurstsOnTheTwentyFirstPassOnItAndLeavingResetsTheCount) {
    player_->work->position = kRockPileCentre;
    Task* pile = CreateTask(kTaskWork, 3, RockPileBExec);
    RockPileBExec(pile);
    const auto stand = [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            pile->work->flags |= kPileStoodOn;
            RockPileBExec(pile);
        }
    };
    stand(20);
    EXPECT_EQ(pile->work->flags & kPileBurst, 0);
    RockPileBExec(pile); // one pass off the pile
    stand(20);
    EXPECT_EQ(pile->work->flags & kPileBurst, 0) << "the count starts again after a pass off";
    stand(1);
    EXPECT_NE(pile->work->flags & kPileBurst, 0);
}

// The pile's pieces, stood on by player 0 as the land code reports it, burst
// after 21 passes and fly with every pass a drawing pass: each piece keeps
// the object tree it was made from while it counts its flight.
TEST_F(CindrelTest, FlyingPiecesKeepTheirTreesWhileTheyCountTheirFlight) {
    BindCindrelStageData();
    RecordedView view;
    kvTranslate(nullptr, -kRockPileCentre.x, -kRockPileCentre.y, -kRockPileCentre.z); // the pile in view
    PlayerWork record{};
    PlayerWorks[0] = &record;
    player_->work->position = kRockPileCentre;
    Task* pile = CreateTask(kTaskWork, 3, RockPileBExec);
    RockPileBExec(pile);
    RockPileBExec(pile);
    std::vector<Task*> pieces;
    for (Task* c = pile->firstChild; c != nullptr; c = c->next) pieces.push_back(c);
    ASSERT_EQ(pieces.size(), 10u);
    // Each piece was made from one tree of the pile's chain.
    std::vector<void*> trees, chain;
    for (Task* piece : pieces) trees.push_back(piece->work->workPtrA);
    for (ObjectNode* tree = CindrelPiles.pileB; tree != nullptr; tree = tree->sibling) chain.push_back(tree);
    EXPECT_EQ(std::set<void*>(trees.begin(), trees.end()), std::set<void*>(chain.begin(), chain.end()));
    // Thirty passes on the pile: it bursts on the 21st, launches on the next
    // and then lets its pieces go; every pass is a drawing pass.
    int burstPass = 0, flyingPasses = 0;
    for (int pass = 1; pass <= 30; ++pass) {
        player_->work->flags |= kPlayerOnGround;
        record.standingOn = pieces[0];
        view.Clear();
        pile->exec(pile);
        if (burstPass == 0 && (pile->work->flags & kPileBurst) != 0) burstPass = pass;
        size_t alive = 0;
        for (Task* c = pile->firstChild; c != nullptr; c = c->next) ++alive;
        if (alive != pieces.size()) break;
        for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->work->workPtrA, trees[i]) << "piece " << i;
        if (burstPass != 0 && pass == burstPass + 1) {
            // The launch: the pieces fly off and are drawn where they fly.
            ++flyingPasses;
            EXPECT_GT(view.Draws(), 0) << "the flying pieces are drawn, pass " << pass;
            EXPECT_NE(pieces[0]->work->position.x, static_cast<ObjectNode*>(trees[0])->position.x);
        }
    }
    // The pieces tell the pile at the end of each pass: it counts from the
    // second, and bursts on the 21st pass it counts.
    EXPECT_EQ(burstPass, 22) << "the burst comes on the 21st pass on the pile";
    EXPECT_EQ(flyingPasses, 1);
    PlayerWorks[0] = nullptr;
}

TEST_F(CindrelTest, BurstDebrisFansTowardTheCamera) {
    const Vec3 cameras[] = {{0.0f, 1200.0f, 1000.0f}, {-2000.0f, 1200.0f, 0.0f}, {-600.0f, 1200.0f, -900.0f}};
    for (const Vec3& camera : cameras) {
        DestroyAllTasks();
        InitTaskSystem();
        CameraData.position = camera;
        RockBurst(RockSmokeB, 1);
        const std::vector<Task*> debris = All(RockDebrisExec);
        ASSERT_EQ(debris.size(), 16u);
        const Vec3& at = RockSmokeB[0].point;
        const float tx = camera.x - at.x, tz = camera.z - at.z;
        for (Task* d : debris) {
            const Vec3 v = d->motionWork->As<RockDebrisMotion>()->velocity;
            EXPECT_GT(v.x * tx + v.z * tz, 0.0f) << "a piece flies away from the camera";
            EXPECT_GT(v.y, 0.0f);
        }
    }
}

TEST_F(CindrelTest, LaunchReachesTheTargetAndStaysFiniteStraightAboveIt) {
    const float g = 0.08f, h = 16.0f;
    // Variant B: the arc meets the target after d / 5 passes.
    const Vec3 from{0.0f, 0.0f, 0.0f}, target{300.0f, 50.0f, 400.0f};
    const Vec3 v = LaunchVelocity(from, target, g, h, false);
    const float t = 500.0f / 5.0f;
    EXPECT_NEAR(v.x * t, 300.0f, 1e-3f);
    EXPECT_NEAR(v.z * t, 400.0f, 1e-3f);
    EXPECT_NEAR(v.y * t - 0.5f * g * t * t, 50.0f, 1e-2f);
    // Variant A from above: the upward speed does not depend on the drop.
    const Vec3 a1 = LaunchVelocity({0.0f, 25.0f, 0.0f}, {300.0f, 0.0f, 400.0f}, g, h, true);
    const Vec3 a2 = LaunchVelocity({0.0f, 95.0f, 0.0f}, {300.0f, 0.0f, 400.0f}, g, h, true);
    EXPECT_FLOAT_EQ(a1.y, a2.y);
    EXPECT_NEAR(a1.y, g * t - h / 2, 1e-3f);
    // Straight above the target.
    for (bool variantA : {false, true}) {
        const Vec3 s = LaunchVelocity({-931.0f, 900.0f, -933.0f}, kRockPileLandingA, g, h, variantA);
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z)) << variantA;
    }
}

// ---- breaking steps ----

class BreakStepTest : public CindrelTest {
protected:
    Task* Floor(float assemblies, float rows) {
        Task* floor = CreateTask(kTaskWork, 3, BreakStepMain);
        floor->work->scale = {assemblies, rows, 0.0f};
        BreakStepMain(floor); // the assemblies
        BreakStepMain(floor); // the grid and its blocks
        BreakStepMain(floor); // the blocks' set-up
        return floor;
    }
    static Task* Assembly(Task* floor) { return floor->firstChild; }
    static void Touch(Task* block) { block->work->collision->flags |= kCollisionHit; }
};

TEST_F(BreakStepTest, ATouchedBlockFallsThirtyPassesLaterAndItsNeighboursTenAfterIt) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* floor = Floor(1.0f, 3.0f);
    Task** grid = BreakStepGridOf(Assembly(floor));
    ASSERT_NE(grid, nullptr);
    Task* touched = grid[5];                 // row 1, column 1
    Task* neighbour = grid[6];               // row 1, column 2
    Task* next = grid[7];                    // row 1, column 3: a neighbour's neighbour
    Touch(touched);
    BreakStepMain(floor);
    touched->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    ASSERT_EQ(touched->work->subMode, kBlockTouched);
    EXPECT_EQ(Assembly(floor)->work->subMode, 1);
    int fell = -1, pulled = -1, pulledNext = -1;
    for (int pass = 1; pass <= 60; ++pass) {
        BreakStepMain(floor);
        if (fell < 0 && touched->work->subMode == kBlockFalling) fell = pass;
        if (pulled < 0 && neighbour->work->subMode == kBlockFalling) pulled = pass;
        if (pulledNext < 0 && next->work->subMode == kBlockFalling) pulledNext = pass;
    }
    EXPECT_EQ(fell, 30);
    EXPECT_EQ(pulled, 40);
    // A block pulled down by the assembly starts falling before the blocks
    // run that pass, so its own neighbours follow it one pass sooner.
    EXPECT_EQ(pulledNext, 49);
}

TEST_F(BreakStepTest, ZeroParametersStillBuildOneRowOfFour) {
    Task* floor = Floor(0.0f, 0.0f);
    int assemblies = 0;
    for (Task* a = floor->firstChild; a != nullptr; a = a->next) ++assemblies;
    EXPECT_EQ(assemblies, 1);
    int blocks = 0;
    for (Task* b = Assembly(floor)->firstChild; b != nullptr; b = b->next) ++blocks;
    EXPECT_EQ(blocks, 4);
}

TEST_F(BreakStepTest, ABlockWithoutItsFallRecordStaysQuietWhenItsNeighbourFalls) {
    Task* floor = Floor(1.0f, 1.0f);
    Task** grid = BreakStepGridOf(Assembly(floor));
    // As if the heap had been spent when block 1 was set up.
    Task* bare = grid[1];
    FreeMemory(bare->work->workPtrB);
    bare->work->workPtrB = nullptr;
    const Vec3 before = bare->work->position;
    Touch(grid[0]);
    for (int pass = 0; pass < 80; ++pass) BreakStepMain(floor);
    EXPECT_EQ(grid[0]->work->subMode, kBlockFalling);
    EXPECT_NE(bare->work->subMode, kBlockFalling);
    EXPECT_EQ(bare->work->position.y, before.y);
    EXPECT_EQ(grid[2]->work->subMode, kBlockStill) << "the wave stops at the block that is not there";
}

TEST_F(BreakStepTest, AnAssemblyWithoutItsGridBuildsNothing) {
    Task* assembly = CreateTask(kTaskWork, 3, BreakStepAssemblyExec);
    assembly->work->workIntB = 2;
    // The heap is spent when the assembly sets up.
    std::vector<void*> held;
    while (void* p = AllocMemory(16)) held.push_back(p);
    BreakStepAssemblyExec(assembly);
    for (void* p : held) FreeMemory(p);
    for (int pass = 0; pass < 5; ++pass) BreakStepAssemblyExec(assembly);
    EXPECT_EQ(BreakStepGridOf(assembly), nullptr);
    EXPECT_EQ(assembly->firstChild, nullptr);
}

// ---- propeller, flame jet, sound source ----

TEST_F(CindrelTest, PropellerSpinIsTheFanSpeedRoundedDownToTwenty) {
    const struct {
        float fan;
        int32_t spin;
    } cases[] = {{40.0f, 40}, {59.0f, 40}, {19.0f, 0}, {60.0f, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fan);
        Task* p = CreateTask(kTaskWork | kTaskExtWork, 3, PropellerMain);
        p->work->scale = {c.fan, 1.2f, 0x400};
        player_->work->position = {200.0f, 0.0f, 0.0f};
        PropellerMain(p);
        const uint16_t before = p->work->spareWord;
        PropellerMain(p);
        EXPECT_EQ(static_cast<uint16_t>(p->work->spareWord - before), static_cast<uint16_t>(c.spin));
        EXPECT_EQ(PropellerSpinSpeed(c.fan), c.spin);
        FreeTask(p);
    }
}

TEST_F(CindrelTest, FlameJetKeepsItsRhythmAndHurtsOnlyLateInTheBurn) {
    Task* jet = CreateTask(kTaskWork | kTaskExtWork, 3, FlameJetMain);
    FlameJetMain(jet);
    // Passes spent in each mode, in order, with the passes the flame hurts.
    std::vector<std::pair<int8_t, int>> runs;
    int hurting = 0, firstHurt = -1, burnPass = 0;
    for (int pass = 0; pass < 2 * 413; ++pass) {
        const int8_t mode = jet->work->mode;
        FlameJetMain(jet);
        if (mode == kJetBurning) {
            ++burnPass;
            if (FlameJetHurts(jet)) {
                ++hurting;
                if (firstHurt < 0) firstHurt = burnPass;
            }
        }
        if (runs.empty() || runs.back().first != mode) runs.push_back({mode, 0});
        ++runs.back().second;
    }
    const std::vector<std::pair<int8_t, int>> expected = {
        {kJetOpening, 14}, {kJetBurning, 181}, {kJetDying, 22}, {kJetClosing, 14}, {kJetClosed, 182}};
    ASSERT_GE(runs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(runs[i], expected[i]) << i;
    EXPECT_EQ(firstHurt, 61);
    EXPECT_EQ(hurting, 2 * 120);
}

TEST_F(CindrelTest, FlameJetPlacedWithOneBurnsWithoutPause) {
    Task* jet = CreateTask(kTaskWork | kTaskExtWork, 3, FlameJetMain);
    jet->work->scale.y = 1.0f;
    for (int pass = 0; pass < 500; ++pass) {
        FlameJetMain(jet);
        EXPECT_TRUE(FlameJetHurts(jet)) << pass;
    }
}

TEST_F(CindrelTest, BlowRoarsEvery318PassesFromItsSecond) {
    Task* blow = CreateTask(kTaskWork, 3, BlowMain);
    std::vector<int> roars;
    for (int pass = 1; pass <= 700; ++pass) {
        StopAllSounds();
        BlowMain(blow);
        if (SoundPosted(kBlowSound)) roars.push_back(pass);
    }
    EXPECT_EQ(roars, (std::vector<int>{2, 320, 638}));
}

TEST_F(CindrelTest, FootholdCollisionClassFollowsItsSize) {
    EXPECT_EQ(FootholdLandFlags((1.0f + 1.0f) * 36.0f), 0x40000001u);
    EXPECT_EQ(FootholdLandFlags(36.0f), 0x40000001u);
    EXPECT_EQ(FootholdLandFlags(30.0f), 0x60000001u);
    EXPECT_EQ(FootholdLandFlags(180.0f), 0x20000001u);
    EXPECT_EQ(FootholdLandFlags(216.0f), 0x1u);
}

TEST_F(CindrelTest, VentBlowsSeventeenPassesAfterThePlayerComesNearThenRaisesItsColumn) {
    Task* vent = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 3, EruptMain);
    vent->work->position = {0.0f, 0.0f, 0.0f};
    // The vent watches where the game recorded player 0 this pass.
    const auto at = [&](Vec3 p) {
        player_->work->position = p;
        RecordPlayerHistory(0);
    };
    at({300.0f, 0.0f, 0.0f});
    for (int pass = 0; pass < 50; ++pass) EruptMain(vent);
    EXPECT_EQ(vent->work->mode, kEruptWaiting);
    at({60.0f, 0.0f, 60.0f});
    EruptMain(vent);
    ASSERT_EQ(vent->work->mode, kEruptBuildUp);
    int blast = 0;
    for (int pass = 1; pass <= 20 && blast == 0; ++pass) {
        const int8_t before = vent->work->mode;
        EruptMain(vent);
        if (before == kEruptBlast) blast = pass;
    }
    EXPECT_EQ(blast, 17);
    EXPECT_EQ(Count(EruptShockExec), 1);
    EXPECT_EQ(Count(EruptRockExec), 8);
    // The column's full height comes on the 58th pass after the blast pass.
    const EruptMotion* m = vent->motionWork->As<EruptMotion>();
    int full = 0;
    for (int pass = 1; pass <= 80 && full == 0; ++pass) {
        EruptMain(vent);
        if (m->columnHeight >= kEruptColumnTop) full = pass;
    }
    EXPECT_EQ(full, 58);
    EXPECT_EQ(vent->work->collision->entries[0].flags & kEntryDisabled, 0u) << "the column burns once it rises";
}

TEST_F(CindrelTest, RockShapeIsTheParametersIntegerPartWithinItsRange) {
    const struct {
        float parameter;
        int32_t count, shape;
    } cases[] = {{7.3f, kRockShapes, 0}, {4.9f, kRockShapes, 4}, {-0.5f, kRockShapes, 0}, {-1.0f, kRockShapes, 0},
                 {5.99f, kRockShapes, 5}, {1.5f, kPoleShapes, 1}, {2.0f, kPoleShapes, 0}};
    for (const auto& c : cases) EXPECT_EQ(ChooseShape(c.parameter, c.count), c.shape) << c.parameter;
    EXPECT_EQ(RockLandFlags(51.8f), 0x1u);
    EXPECT_EQ(RockLandFlags(11.3f), 0x20000001u);
    EXPECT_EQ(RockLandFlags(7.5f), 0x40000001u);
    EXPECT_EQ(RockLandFlags(3.0f), 0x60000001u);
}

TEST_F(CindrelTest, BlownRockFliesAwayFromItsDynamiteOrStraightUpWithoutOne) {
    const SetFileEntry records[] = {
        {kDynamiteKind + 0x1000, {0, 0, 0}, {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}}, // clip class 1: not this one
        {kDynamiteKind, {0, 0, 0}, {100.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}},
        {kDynamiteKind, {0, 0, 0}, {-100.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}}, // a later one of the same id
    };
    const SetFile file{3, records};
    const SetFile* saved = CurrentSetFile;
    CurrentSetFile = &file;
    float x = 7.0f, y = 7.0f, z = 7.0f;
    EXPECT_EQ(FindDynamiteSetPosition(3, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 100.0f);
    const Vec3 away = BlastDirection({100.0f, 0.0f, 50.0f}, 3);
    EXPECT_FLOAT_EQ(away.z, 1.0f);
    // No dynamite of id 4: nothing written, and the rock goes straight up.
    x = y = z = 7.0f;
    EXPECT_EQ(FindDynamiteSetPosition(4, &x, &y, &z), -1);
    EXPECT_FLOAT_EQ(x, 7.0f);
    const Vec3 up = BlastDirection({100.0f, 0.0f, 50.0f}, 4);
    EXPECT_FLOAT_EQ(up.x, 0.0f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    EXPECT_FLOAT_EQ(up.z, 0.0f);
    CurrentSetFile = nullptr;
    EXPECT_FLOAT_EQ(BlastDirection({1.0f, 2.0f, 3.0f}, 3).y, 1.0f);
    CurrentSetFile = saved;
}

// The path runs up the ladder as it is drawn: the drawing turns a local
// point about y first, then x (kvRotateY takes +z to (sin, 0, cos), and a
// quarter turn of kvRotateX takes +z to -y). A ladder stood up by a quarter
// turn about x and yawed leans its top along -x at a quarter turn of yaw,
// and so on round.
TEST_F(CindrelTest, LadderPathFollowsTheDrawnLadderAtAnyYaw) {
    const Vec3 at{100.0f, 20.0f, -50.0f};
    player_->work->position = at;
    constexpr float kClimb = 6.0f * 16.0f; // 17 points from local z -3 to -99
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        Task* ladder = CreateTask(kTaskWork, 3, Untei1Main);
        ladder->work->position = at;
        ladder->work->rotation = {0x4000, yaw, 0};
        Untei1Main(ladder);
        const auto* path = static_cast<const PathData*>(ladder->work->workPtrB);
        ASSERT_NE(path, nullptr);
        const PathPoint& first = path->points[0];
        const PathPoint& top = path->points[path->pointCount - 1];
        const float s = kvSin(yaw), c = kvCos(yaw);
        EXPECT_NEAR(top.x - first.x, -kClimb * s, 1e-2f);
        EXPECT_NEAR(top.y - first.y, kClimb * c, 1e-2f);
        EXPECT_NEAR(top.z - first.z, 0.0f, 1e-2f);
        // The first rung: local (0, 0, -3) the same way.
        EXPECT_NEAR(first.x - at.x, -3.0f * s, 1e-3f);
        EXPECT_NEAR(first.y - at.y, 3.0f * c, 1e-3f);
        EXPECT_NEAR(first.z - at.z, 0.0f, 1e-3f);
        FreeTwoWorkBuffers(ladder);
        FreeTask(ladder);
    }
}

TEST_F(CindrelTest, LadderLaysItsPathUpItsRungsAndFreesItWithItself) {
    const struct {
        TaskFunc main;
        uint16_t points;
        Vec3 first;
    } cases[] = {{Untei1Main, 17, {0, 0, -3}}, {Untei3Main, 2, {-10, 0, 3}}, {Untei6Main, 5, {-10, 0, 12}}};
    const Vec3 at{100.0f, 20.0f, -50.0f};
    player_->work->position = at;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        Task* ladder = CreateTask(kTaskWork, 3, c.main);
        ladder->work->position = at;
        c.main(ladder);
        const auto* path = static_cast<const PathData*>(ladder->work->workPtrB);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->pointCount, c.points);
        EXPECT_FLOAT_EQ(path->totalLength, 6.0f * static_cast<float>(c.points - 1));
        EXPECT_EQ(path->startRoutine, PathRideStarter);
        const PathPoint& first = path->points[0];
        const PathPoint& last = path->points[c.points - 1];
        EXPECT_FLOAT_EQ(first.x, at.x + c.first.x);
        EXPECT_FLOAT_EQ(first.z, at.z + c.first.z);
        EXPECT_FLOAT_EQ(last.z, at.z + c.first.z - 6.0f * static_cast<float>(c.points - 1));
        ASSERT_NE(ladder->firstChild, nullptr);
        EXPECT_EQ(ladder->firstChild->work->workPtrB, path) << "the starter rides the ladder's path";
        // The destructor frees both blocks once, however often it runs.
        const uint32_t rejected = GameHeapRejectedFrees();
        FreeTwoWorkBuffers(ladder);
        EXPECT_EQ(ladder->work->workPtrA, nullptr);
        EXPECT_EQ(ladder->work->workPtrB, nullptr);
        FreeTask(ladder);
        EXPECT_EQ(GameHeapRejectedFrees(), rejected);
    }
}

} // namespace
