// Lumifair's control: the stage areas from the cart ride to the hall of
// mirrors, their fog and land groups, the park's texture animation, and the
// roller coaster ride from boarding to the throw at the end of the track.
#include <gtest/gtest.h>

#include <cmath>

#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/settings.h"
#include "frontend/screens/story_hooks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "stage_object_fixture.h"
#include "stages/lumifair/coaster.h"
#include "stages/lumifair/lumifair.h"
#include "stages/lumifair/mirrors.h"
#include "stages/lumifair/stage_data.h"
#include "stages/tidemarl/tidemarl.h"

namespace {

// The tests call the task functions directly, one call standing for one frame, so each expectation
// follows a known number of steps. SetUp puts the level, act, character and clip level at fixed
// values because they are globals that an earlier test may have changed.
class LumifairTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Lumifair;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        GameState = 0; // the act machinery stays still; the task's own steps are watched
        Settings.clipLevel = 0;
        PartnerSuppressFlag = 0;
        ClearMirrors();
        // The character number sits in the second byte of objectWord, hence the shift by 8. Tests
        // that later change CurrentCharacter leave this word as Zibex.
        player_->work->objectWord = static_cast<uint32_t>(Character::Zibex) << 8;
    }
    void TearDown() override {
        ClearMirrors();
        // The level task changes the gather radius with the area, so it is put back here or the
        // next test would start with the cart's or the park's value.
        ResetGroundGatherRadius();
        StageObjectTest::TearDown();
    }
    // Counts tasks by their current exec pointer, following next through each list. It does not
    // descend into firstChild, so a task that hangs only from a parent is not counted.
    static int Count(TaskFunc exec) {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) ++n;
        return n;
    }
    void Place(const Vec3& at) { player_->work->position = at; }
    // Creates the level task without running it: the first explicit LumifairLevelTask call is its
    // set-up. The name does not hide the Level in Level::Lumifair, because a name before :: is
    // looked up among namespaces and types, not functions.
    Task* Level() {
        Task* t = CreateTask(kTaskWork, 0, LumifairLevelTask);
        return t;
    }
};

// One level task is walked through its areas by moving the player and the act by hand. Ryn is used
// because the mirror hall opens for no other character tried in the test after this one.
TEST_F(LumifairTest, AreasRunFromTheCartRideToTheMirrorHallAndBack) {
    CurrentCharacter = Character::Ryn;
    Task* level = Level();
    Place({0.0f, 0.0f, 0.0f});
    // The first call picks the starting area from the act and character, and sets that area's
    // gather radius and fog in the same step.
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairCartRide);
    EXPECT_EQ(GroundGatherRadius, kCartGatherRadius);
    EXPECT_EQ(CurrentStageFog.color, 0xFF060606u);

    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairCartRide) << "still far from the end of the ride";
    // 49 units from the ride's end is already close enough to change the area. Radius, fog,
    // partner flag and texture task must switch together with the mode.
    Place({kCartRideEnd.x + 49.0f, kCartRideEnd.y, kCartRideEnd.z});
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairEntrance);
    EXPECT_EQ(GroundGatherRadius, kParkGatherRadius);
    EXPECT_EQ(PartnerSuppressFlag, 1u);
    EXPECT_EQ(Count(LumifairTexAnimTask), 1);
    EXPECT_EQ(CurrentStageFog.color, 0xFFA1A13Cu);

    CurrentAct = 1;
    // The act is now 1, yet at 51 units the area stays the entrance: the act alone does not move
    // it on. At 49 units it does, so the limit lies between the two distances.
    Place({kCoasterRideEnd.x, kCoasterRideEnd.y + 51.0f, kCoasterRideEnd.z});
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairEntrance);
    Place({kCoasterRideEnd.x, kCoasterRideEnd.y + 49.0f, kCoasterRideEnd.z});
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairPark);
    // The flag raised on reaching the entrance must drop again here, or the partner would stay
    // suppressed for the rest of the level.
    EXPECT_EQ(PartnerSuppressFlag, 0u);
    EXPECT_EQ(CurrentStageFog.color, 0xFF381818u);

    Place({kMirrorHallDoor.x, kMirrorHallDoor.y, kMirrorHallDoor.z + 10.0f});
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairMirrorHall);
    // Entering the hall fills the mirror table to its capacity and starts one watcher task;
    // leaving must bring the count back to 0.
    EXPECT_EQ(Mirrors.count, kMirrorCapacity);
    EXPECT_EQ(Count(PlayerMirrorWatcherExec), 1);
    EXPECT_EQ(CurrentStageFog.color, 0xFF672F5Fu);

    CurrentAct = 2;
    Place({kMirrorHallExit.x + 36.0f, kMirrorHallExit.y, kMirrorHallExit.z});
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairPark);
    EXPECT_EQ(Mirrors.count, 0);

    // And in again, Ryn only.
    CurrentAct = 1;
    Place(kMirrorHallDoor);
    LumifairLevelTask(level);
    EXPECT_EQ(level->work->mode, kLumifairMirrorHall);
}

TEST_F(LumifairTest, OnlyRynFindsTheMirrorHall) {
    for (int character : {Character::Zibex, Character::Gub, Character::Torvy}) {
        SCOPED_TRACE(character);
        CurrentCharacter = static_cast<uint16_t>(character);
        CurrentAct = 1;
        Task* level = Level();
        // Setting the mode by hand skips the choice of a starting area. The player then stands
        // exactly on the door, at distance 0, so nothing but the character can keep the hall shut.
        level->work->mode = kLumifairPark;
        Place(kMirrorHallDoor);
        LumifairLevelTask(level);
        EXPECT_EQ(level->work->mode, kLumifairPark);
        EXPECT_EQ(Mirrors.count, 0);
        FreeTask(level);
    }
}

TEST_F(LumifairTest, ActOneStartsAtTheCoasterOnlyForZibexStandingThere) {
    struct Case {
        int character;
        Vec3 at;
        int8_t area;
        uint32_t suppressed;
    };
    // Act 1 looks at both character and place. The second row is 59 higher and 100.5 further along
    // z than the first, about 116.5 units away, and that is enough to start Zibex in the park with
    // the partner allowed.
    const Case cases[] = {
        {Character::Zibex, {520.0f, 916.0f, 1620.0f}, kLumifairEntrance, 1},
        {Character::Zibex, {520.0f, 975.0f, 1720.5f}, kLumifairPark, 0}, // a restart further on
        {Character::Ryn, {520.0f, 916.0f, 1620.0f}, kLumifairPark, 0},
        {Character::Gub, {520.0f, 916.0f, 1620.0f}, kLumifairPark, 0},
        {Character::Brakklod, {0.0f, 0.0f, 0.0f}, kLumifairPark, 0}, // no area of its own: the park
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        // The task system is rebuilt for each row so that the counts of 1 below belong to that row
        // alone. This destroys the fixture's player too, so a new one must be made and entered in
        // both player tables before Place writes through it.
        DestroyAllTasks();
        InitTaskSystem();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        CurrentCharacter = static_cast<uint16_t>(c.character);
        CurrentAct = 1;
        // Without this the 1 left by the first row would still be there in the rows that expect 0.
        PartnerSuppressFlag = 0;
        Place(c.at);
        Task* level = Level();
        LumifairLevelTask(level);
        EXPECT_EQ(level->work->mode, c.area);
        EXPECT_EQ(PartnerSuppressFlag, c.suppressed);
        EXPECT_EQ(Count(LumifairTexAnimTask), 1);
        EXPECT_EQ(Count(DelayedSetMusicTask), 1);
    }
}

TEST_F(LumifairTest, FogRowsAndViewRangesFollowAreaActAndClipLevel) {
    struct Row {
        int area, clip;
        float fogNear, fogFar;
        uint32_t colour;
    };
    // The area is passed in while the clip level is read from Settings. A higher clip level pulls
    // the far end in, from -7000 to -2110 in area 1, and can change the colour as well: area 4
    // goes from 0xFF672F5F to black.
    const Row rows[] = {
        {1, 0, -4, -7000, 0xFF060606},     {1, 2, -4, -2110, 0xFF060606}, {2, 1, -1070, -4000, 0xFFA1A13C},
        {3, 2, -500, -1500, 0xFF381818},   {4, 0, -100, -2000, 0xFF672F5F}, {4, 1, -100, -800, 0xFF000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.area << "/" << r.clip);
        Settings.clipLevel = r.clip;
        SetLumifairFog(r.area);
        EXPECT_EQ(CurrentStageFog.nearZ, r.fogNear);
        EXPECT_EQ(CurrentStageFog.farZ, r.fogFar);
        EXPECT_EQ(CurrentStageFog.color, r.colour);
        EXPECT_EQ(CurrentStageFog.mode, 1u);
    }
    struct View {
        int act, clip;
        float skyFar, stageFar, scale;
    };
    // The clip level moves the stage's far end but not the sky's. In act 0 the stage goes from
    // -7000 to -1000 between levels 0 and 2 while the sky stays at -8100.
    const View views[] = {
        {0, 0, -8100, -7000, 1.04f}, {0, 2, -8100, -1000, 1.04f}, {1, 1, -13000, -2600, 1.0f},
        {2, 0, -7000, -1050, 1.0f},  {2, 2, -7000, -400, 1.0f},
    };
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message() << "act " << v.act << "/" << v.clip);
        CurrentAct = static_cast<int16_t>(v.act);
        Settings.clipLevel = v.clip;
        SetLumifairViewRanges();
        EXPECT_EQ(FogEmulationRangeB[1], v.skyFar);
        EXPECT_EQ(FogEmulationRangeA[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeA[1], v.stageFar);
        EXPECT_FLOAT_EQ(StageColourScale[2], v.scale);
    }
}

TEST_F(LumifairTest, TheBackgroundWaitsForTheCameraBeforeSettingUpTheAct) {
    CurrentAct = 1;
    Settings.clipLevel = 0;
    // Zero serves as a marker: act 1 sets -2600 and -13000, so a range still at 0 shows that the
    // set-up has not run.
    FogEmulationRangeB[1] = 0.0f;
    FogEmulationRangeA[1] = 0.0f;
    CameraView = nullptr;
    Task* bg = CreateTask(kTaskWork, 1, LumifairBgTask);
    for (int i = 0; i < 3; ++i) RunAllTasks();
    // Without a camera nothing is set up: the act's ranges are not in place.
    EXPECT_EQ(FogEmulationRangeA[1], 0.0f);
    EXPECT_EQ(FogEmulationRangeB[1], 0.0f);
    EXPECT_TRUE(IsTaskLive(bg));
    // Once the camera runs, act 1's ranges are set and the sky follows it.
    TaskWork camera{};
    // The pointer refers to a local, so it is cleared again at the end of the test, before the
    // clean-up could run with a camera that no longer exists.
    CameraView = &camera;
    RunAllTasks();
    EXPECT_EQ(FogEmulationRangeA[1], -2600.0f);
    EXPECT_EQ(FogEmulationRangeB[1], -13000.0f);
    CameraView = nullptr;
}

TEST_F(LumifairTest, LandGroupsFollowTheCamera) {
    struct Case {
        int area;
        Vec3 camera;
        uint32_t mask;
    };
    // The mask has one bit for each of four land groups, and each limit crossed drops some of
    // them. At the entrance 15 is all four, 7 lacks the 8 and 6 lacks 8 and 1. In the park a
    // camera at height 199 instead of 500 loses the 4, turning 13 into 9.
    const Case cases[] = {
        {kLumifairEntrance, {0, 500, 0}, 15},      {kLumifairEntrance, {0, 500, 1001}, 6},
        {kLumifairEntrance, {0, 500, -201}, 9},    {kLumifairEntrance, {0, 500, 251}, 7},
        {kLumifairPark, {0, 500, -501}, 13},       {kLumifairPark, {0, 199, -501}, 9},
        {kLumifairPark, {0, 199, 0}, 11},          {kLumifairPark, {0, 500, 300}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area << " " << c.camera.y << " " << c.camera.z);
        EXPECT_EQ(LumifairLandMaskFor(c.area, c.camera), c.mask);
    }
}

TEST_F(LumifairTest, TheParkAnimationRunsFourteenTexturesAndHoldsWhilePaused) {
    ModelMaterial materials[3]{};
    Model model{};
    model.materials = materials;
    model.materialCount = 3;
    ObjectNode node{};
    node.model = &model;
    // The animation finds its materials through this global table, so the test's own node is
    // hooked in. It lives on the stack and must be unhooked before the test returns.
    LumifairModels.texAnimNodes[0] = &node;
    CurrentAct = 1;
    GameState = PlayState::Play;
    Task* t = CreateLumifairTexAnimTask();
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> seen;
    // Fifteen calls make one full round of fourteen and the first step of the next. The counter
    // steps before it writes, so the first texture seen is 64 and 63 comes fourteenth.
    for (int i = 0; i < 15; ++i) {
        LumifairTexAnimTask(t);
        seen.push_back(materials[2].texture);
        EXPECT_EQ(materials[0].texture, materials[2].texture);
    }
    // One step per frame from 63: 64 .. 76, then back to 63.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(seen[i], 64u + i) << i;
    EXPECT_EQ(seen[13], 63u);
    GameState = PlayState::Pause;
    LumifairTexAnimTask(t);
    // The paused call must leave the texture of the fifteenth call in place; a step would have
    // moved it on by one.
    EXPECT_EQ(materials[0].texture, seen[14]);
    LumifairModels.texAnimNodes[0] = nullptr;
    // Outside act 1 it frees itself.
    CurrentAct = 2;
    // The task frees itself inside this call, so t must not be used afterwards; the check goes
    // through the task lists instead.
    LumifairTexAnimTask(t);
    EXPECT_EQ(Count(LumifairTexAnimTask), 0);
}

// ---- the coaster ----

class CoasterTest : public LumifairTest {
protected:
    void SetUp() override {
        LumifairTest::SetUp();
        CurrentAct = 1;
        BindLumifairStageData();
        coaster_ = CreateTask(kTaskWork, 3, CoasterMain);
        coaster_->work->position = {520.0f, 905.0f, 1620.0f};
        Place({520.0f, 916.0f, 1620.0f});
        playerSide_.kind = 0;
    }
    // Player 0's collision touches the coaster's trigger this frame.
    void Touch() {
        CollisionInfo* ci = coaster_->work->collision;
        ASSERT_NE(ci, nullptr);
        ci->flags |= kCollisionHit;
        ci->lastOther = &playerSide_;
    }
    // Cars are the coaster's children in list order, with index 0 at the front of the train and
    // carrying the player. An index past the last car gives null.
    Task* Car(int index) {
        int i = 0;
        for (Task* c = coaster_->firstChild; c != nullptr; c = c->next, ++i)
            if (i == index) return c;
        return nullptr;
    }
    Task* coaster_ = nullptr;
    CollisionInfo playerSide_{};
};

TEST_F(CoasterTest, TheTrackHasItsLengthAndEnds) {
    const PathData& path = LumifairCoasterPath();
    EXPECT_EQ(path.pointCount, kCoasterPathPoints);
    EXPECT_NEAR(path.totalLength, kCoasterPathLength, 0.5f);
    EXPECT_NEAR(path.points[0].x, kCoasterPathStart.x, 1e-3f);
    EXPECT_NEAR(path.points[0].z, kCoasterPathStart.z, 1e-3f);
    const PathPoint& last = path.points[path.pointCount - 1];
    EXPECT_NEAR(last.x, kCoasterPathEnd.x, 1e-3f);
    EXPECT_NEAR(last.y, kCoasterPathEnd.y, 1e-3f);
    EXPECT_NEAR(last.z, kCoasterPathEnd.z, 1e-3f);
}

TEST_F(CoasterTest, ZibexRidesToTheEndOfTheTrackAndIsThrownOut) {
    coaster_->work->scale.x = 10.0f;
    CoasterMain(coaster_); // set-up
    EXPECT_FLOAT_EQ(coaster_->work->scale.x, 17.5f);
    CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterWaiting) << "nobody touched it";
    Touch();
    CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterBoarding);
    CoasterMain(coaster_); // the cars see the boarding
    EXPECT_EQ(player_->work->subMode, 17);
    // Twenty frames sliding into the seat, then seated.
    const Vec3 seat = Car(0)->work->position;
    for (int i = 0; i < 21; ++i) CoasterMain(coaster_);
    EXPECT_NEAR(player_->work->position.x, seat.x, 0.01f);
    EXPECT_NEAR(player_->work->position.y, seat.y, 0.01f);
    EXPECT_NEAR(player_->work->position.z, seat.z, 0.01f);
    EXPECT_EQ(player_->work->subMode, 18);
    EXPECT_EQ(CoasterFlags(coaster_), kCoasterSeatedZibex);
    // The seated flag was raised on the previous call and the train starts on this one, so the
    // flag is what lets boarding end.
    CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterRiding);

    // Along the track the cars keep their spacing and carry the player.
    int frames = 0;
    // The limit of 1000 keeps a train that never arrives from hanging the test. On arrival the
    // break skips the increment and the spacing checks, which hold for the riding state.
    for (; frames < 1000 && coaster_->work->mode == kCoasterRiding; ++frames) {
        CoasterMain(coaster_);
        if (coaster_->work->mode != kCoasterRiding) break;
        for (int i = 1; i < kCoasterCars; ++i)
            ASSERT_NEAR(CoasterCarDistance(Car(i - 1)) - CoasterCarDistance(Car(i)), kCoasterCarSpacing, 1e-2f) << i;
        ASSERT_NEAR(player_->work->position.x, Car(0)->work->position.x, 1e-3f);
    }
    EXPECT_LT(frames, 1000) << "the train reached the end of the track";
    EXPECT_EQ(coaster_->work->mode, kCoasterArrived);
    const Vec3 end = Car(0)->work->position;
    const float dx = end.x - kCoasterTrackEnd.x, dy = end.y - kCoasterTrackEnd.y, dz = end.z - kCoasterTrackEnd.z;
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), kCoasterTrackEndRadius);
    EXPECT_NEAR(player_->work->position.x, end.x, 1e-3f);
    // The throw: action 28 next frame, and the cars stay where they stopped.
    CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterLeaving);
    EXPECT_EQ(player_->work->subMode, kRequestLaunch28);
    EXPECT_EQ(Car(0)->work->mode, 5);
    EXPECT_EQ(Car(0)->work->position.x, end.x);
    // The landing is near the park's area trigger.
    const float tx = end.x - kCoasterRideEnd.x, tz = end.z - kCoasterRideEnd.z;
    EXPECT_LT(std::sqrt(tx * tx + tz * tz), 100.0f);
    // Once the timer has run and the player is below 100, the ride is over.
    for (int i = 0; i < kCoasterArrivalFrames + 2; ++i) CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterLeaving);
    player_->work->position.y = 99.0f;
    CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterDone);
}

TEST_F(CoasterTest, OtherCharactersAreSeatedButTheTrainNeverStarts) {
    CurrentCharacter = Character::Gub;
    CoasterMain(coaster_);
    EXPECT_FLOAT_EQ(coaster_->work->scale.x, kCoasterBaseSpeed);
    Touch();
    // Forty calls are well beyond the 21 that seat Zibex. No seated flag appears, so the mode
    // stays at boarding and the front car keeps its starting distance of three spacings.
    for (int i = 0; i < 40; ++i) CoasterMain(coaster_);
    EXPECT_EQ(coaster_->work->mode, kCoasterBoarding);
    EXPECT_EQ(CoasterFlags(coaster_), 0);
    EXPECT_EQ(CoasterCarDistance(Car(0)), 3 * kCoasterCarSpacing);
}

// The wheels' sparks: one node each, drifting down and shrinking until their
// counter passes frame 2.
class CoasterSparkTest : public LumifairTest {
protected:
    void SetUp() override {
        LumifairTest::SetUp();
        InitSpritePool(SpritePool, kSpritePoolSize);
        entry_.definition = &def_;
        entry_.group = CreateSpriteGroup(&def_, 0);
        saved_ = CoasterData;
        CoasterData.sparks = &entry_;
    }
    void TearDown() override {
        CoasterData = saved_;
        ResetSpritePool();
        LumifairTest::TearDown();
    }
    SpriteGroupDef def_{nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
    SpriteGroupListEntry entry_{};
    LumifairCoasterData saved_{};
};

TEST_F(CoasterSparkTest, ASparkDriftsShrinksAndGoesPastItsThirdFrame) {
    const Vec3 at{1.0f, 2.0f, 3.0f}, velocity{1.0f, 0.0f, 0.0f};
    SpawnCoasterSpark(&at, &velocity, 0.5f);
    SpriteNode* n = entry_.group->nodes;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->scale, 0.5f);
    EXPECT_GE(SpriteFrameCounter(n), 0.0f);
    EXPECT_LT(SpriteFrameCounter(n), 5.0f);
    // A new spark starts at a counter somewhere from 0 up to 5, so the test pins it to 0 to make
    // the following numbers exact.
    SpriteFrameCounter(n) = 0.0f;
    // Velocity is changed before it is applied: x goes 1 + 1 x 0.95 = 1.95, where moving first
    // would give 2, and y goes 2 + (0 x 0.95 - 0.1) = 1.9. The scale shrinks by the same 0.95.
    CoasterSparkUpdate(n, entry_.group);
    EXPECT_FLOAT_EQ(n->position.x, 1.95f) << "velocity kept by 0.95";
    EXPECT_FLOAT_EQ(n->position.y, 1.9f) << "and pulled down by 0.1";
    EXPECT_FLOAT_EQ(n->scale, 0.475f);
    EXPECT_FLOAT_EQ(SpriteFrameCounter(n), 0.1f);
    // 0.1 a pass: past 2 (the 31st update from 0) it is released.
    int updates = 1;
    while (n->update != nullptr && updates < 100) {
        CoasterSparkUpdate(n, entry_.group);
        ++updates;
    }
    // The frame keeps the last whole number shown. Reaching 3 takes about thirty steps of 0.1, and
    // as 0.1 has no exact float value the bounds leave room for a pass more or less.
    EXPECT_EQ(n->frame, 2);
    EXPECT_GE(updates, 30);
    EXPECT_LE(updates, 32);
    // A spark whose counter starts at 3 goes on its first update.
    SpawnCoasterSpark(&at, &velocity, 1.0f);
    SpriteNode* late = nullptr;
    // The first spark is already released and has a null update, so the live one is found by its
    // routine rather than by its place in the list.
    for (SpriteNode* k = entry_.group->nodes; k != nullptr; k = k->next)
        if (k->update == CoasterSparkUpdate) late = k;
    ASSERT_NE(late, nullptr);
    SpriteFrameCounter(late) = 3.0f;
    CoasterSparkUpdate(late, entry_.group);
    EXPECT_EQ(late->update, nullptr);
}

} // namespace
