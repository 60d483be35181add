// The ice stage's control and its board run: the fog rows, the act-0 fall,
// the hand-over scene frame by frame, the board camera, the cave regions,
// the avalanche's rubber band, push and model restore, the combo, the goal
// gem and the story entrances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characters/race/race.h"
#include "core/bind/land_records.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/settings.h"
#include "events/player_control.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/check_pass.h"
#include "frontend/menus/menus.h"
#include "core/flow/game_mode.h"
#include "objects/object_system.h"
#include "core/draw/sprites.h"
#include "core/flow/main_loop.h"
#include "player/land/land_table.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "stages/glacimor/avalanche.h"
#include "stages/glacimor/board_run.h"
#include "stages/glacimor/glacimor.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/glacimor/joins.h"
#include "stages/glacimor/music_starter.h"
#include "stages/glacimor/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

// Each test starts as Zibex in act 0, with the stage data bound and slot 0 pointing at the
// fixture's own pw_ and mw_. A test can therefore set a rider's speed or read a push straight from
// those members. GlacimorLevelMain is mostly called by hand, one call standing for one frame.
class GlacimorTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Glacimor;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        player_->work->objectWord = Character::Zibex << 8;
        Settings.clipLevel = 0;
        AvalancheGo = 0;
        BindGlacimorStageData();
        // The slots point into the fixture, so the works are cleared first. They stay valid when a
        // test rebuilds the task system, which is why NewPlayer renews only the task pointers.
        pw_ = {};
        mw_ = {};
        PlayerWorks[0] = &pw_;
        PlayerMotionWorks[0] = &mw_;
    }
    void TearDown() override {
        StageObjectTest::TearDown();
        // This global outlives the fixture, and the hand-over test sets it by hand. Cleared here,
        // it can't hand a later test a task belonging to this one.
        GlacimorLevelTask = nullptr;
    }
    // Walks every task list and picks tasks by their current exec. A task that has moved on to
    // another function no longer matches, so the same search counts tasks and tells which state
    // they are in.
    static std::vector<Task*> All(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) out.push_back(t);
        return out;
    }
    // The player's place, and its body shape's centre in the world, as the
    // player framework leaves them each pass.
    void PlacePlayer(Vec3 at) {
        player_->work->position = at;
        // The shape is made on the first call for a player task; later calls only move it. The
        // entry is marked kEntryWorldCentre, so its centre doesn't follow the position and must be
        // written along with it, or touch checks would still see the old place.
        if (player_->work->collision == nullptr) {
            static const CollisionEntry body = {0, kShapeSphere, 0, 0, kEntryWorldCentre, {0, 0, 0}, 5, 0, 0, 0, {0, 0, 0}};
            InitCollision(player_, &body, 1, 0);
        }
        player_->work->collision->entries[0].centre = at;
    }
    // A player again after the task system was rebuilt.
    void NewPlayer() {
        // Rebuilding the task system leaves player_ and both slot arrays pointing at a dead task,
        // so all three are renewed together. The character goes in from bit 8 up, as in SetUp. The
        // collision shape comes with the next PlacePlayer.
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        player_->work->objectWord = static_cast<uint32_t>(CurrentCharacter) << 8;
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
    }
    PlayerWork pw_{};
    MotionWork mw_{};
};

// Acts 0 and 2 appear with two clip levels each: fog, colour and sky stay the same and only
// viewFar shrinks, from -2317 to -1300 in act 0. Acts 1 and 3 share fog and view but not the sky's
// range, and act 2 alone stretches the sky, by 1.28.
TEST_F(GlacimorTest, FogRowsFollowTheActAndOnlyTheViewFollowsTheClipLevel) {
    const struct {
        int act, clip;
        float fogFar;
        uint32_t colour;
        float skyFar, viewFar, skyScaleX;
    } cases[] = {
        {0, 0, 2660.0f, 0xFFB8CCE9, -4000.0f, -2317.0f, 1.0f}, {0, 2, 2660.0f, 0xFFB8CCE9, -4000.0f, -1300.0f, 1.0f},
        {1, 1, 1854.0f, 0xFF87AABB, -4000.0f, -1200.0f, 1.0f}, {2, 0, 6700.0f, 0xFFC7E1FF, -6700.0f, -5650.0f, 1.28f},
        {2, 2, 6700.0f, 0xFFC7E1FF, -6700.0f, -3000.0f, 1.28f}, {3, 1, 1854.0f, 0xFF87AABB, -7000.0f, -1200.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act * 10 + c.clip);
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = c.clip;
        SetGlacimorFog();
        EXPECT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_EQ(FogEmulationRangeB[1], c.skyFar);
        EXPECT_EQ(FogEmulationRangeA[1], c.viewFar);
        EXPECT_EQ(StageColourScale[0], c.skyScaleX);
    }
}

TEST_F(GlacimorTest, EachActStartsItsMusicAndGubNeverMeetsTheFirstJoin) {
    const struct {
        int character, act, music;
        size_t joins;
    } cases[] = {
        {Character::Zibex, 0, 52, 0}, {Character::Zibex, 1, 53, 1}, {Character::Gub, 1, 53, 0},
        {Character::Zibex, 2, 54, 1}, {Character::Gub, 3, 53, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character * 10 + c.act);
        // Starters and joins left from the previous case would be counted by All as well, so each
        // case begins with empty task lists and a new player.
        DestroyAllTasks();
        InitTaskSystem();
        NewPlayer();
        CurrentAct = static_cast<int16_t>(c.act);
        CurrentCharacter = static_cast<uint16_t>(c.character);
        RequestedTrack = -1;
        Task* level = CreateTask(kTaskWork, 0, GlacimorLevelMain);
        GlacimorLevelMain(level);
        const auto starters = All(GlacimorMusicStarter);
        ASSERT_EQ(starters.size(), 1u);
        EXPECT_EQ(starters[0]->work->mode, c.music);
        EXPECT_EQ(starters[0]->work->spareByteB, kGlacimorMusicDelay);
        // The two kinds of join are added up, so a case fails if the wrong one appears beside the
        // right one. Act 1 gives Zibex one join and Gub none; acts 0 and 3 have none here.
        const size_t joins = All(Act12JoinMain).size() + All(Act23JoinMain).size();
        EXPECT_EQ(joins, c.joins);
    }
}

// The two heights, -474 and -476, lie close on either side of the line, so a shift of more than a
// unit or so either way fails one of the two checks.
TEST_F(GlacimorTest, FallingBelowTheLineInActZeroStartsTheMissOnceAndIdles) {
    Task* level = CreateTask(kTaskWork, 0, GlacimorLevelMain);
    GlacimorLevelMain(level);
    ASSERT_EQ(level->work->mode, kGlacimorAct0);
    PlacePlayer({0.0f, -474.0f, 0.0f});
    GlacimorLevelMain(level);
    EXPECT_EQ(level->work->mode, kGlacimorAct0);
    PlacePlayer({0.0f, -476.0f, 0.0f});
    GlacimorLevelMain(level);
    EXPECT_EQ(level->work->mode, kGlacimorMissed);
    // Idle: the miss is not started again, nor the act changed.
    pw_.effectBits = 0;
    GlacimorLevelMain(level);
    EXPECT_EQ(level->work->mode, kGlacimorMissed);
}

// The hand-over scene as the level task plays it once the stand was
// touched: the walk to the stand, then frames 30, 40, 80 and 181.
TEST_F(GlacimorTest, HandOverSceneMovesTheCameraOnItsFramesAndStartsTheAvalancheAtItsEnd) {
    // The scene steers the player through his control work, writing the move mode and the walk
    // target there, so it has to exist before the level task reaches the walk.
    AllocPlayerControlWork(player_->work);
    ASSERT_NE(player_->work->control, nullptr);
    CurrentAct = 2;
    Task* level = CreateTask(kTaskWork, 0, GlacimorLevelMain);
    level->work->mode = kGlacimorWaitBoard; // as act 1's exit leaves it
    GlacimorLevelTask = level;
    GlacimorLevelMain(level);
    EXPECT_EQ(level->work->mode, kGlacimorWaitBoard);
    level->work->flags = kBoardTakenFlag; // as the board stand writes it
    GlacimorLevelMain(level);
    EXPECT_EQ(level->work->flags, 0);
    // The flag is used up in one pass and the walk is in force only after the next, hence two
    // calls before the mode is read.
    GlacimorLevelMain(level);
    ASSERT_EQ(level->work->mode, kGlacimorWalking);
    EXPECT_EQ(player_->work->control->autoMoveMode, 2);
    EXPECT_EQ(player_->work->control->moveTargetX, kHandOverWalkX);
    // The avalanche's task may still be waiting for its set-up or may already have run it. The sum
    // accepts either state but insists on exactly one task.
    EXPECT_EQ(All(AvalancheWait).size() + All(AvalancheSetup).size(), 1u);
    // Arrived (the player framework's own move mode 1).
    player_->work->control->autoMoveMode = 1;
    GlacimorLevelMain(level);
    ASSERT_EQ(level->work->mode, kGlacimorHandOver);
    PlacePlayer({81.37f, 262.0f, -66.29f});
    RequestedTrack = -1;
    // Frame n is the state after the nth call in hand-over mode. Where the frame before an event
    // is checked too (29, 39, 180), the event can come neither early nor late.
    for (int frame = 1; frame <= 181; ++frame) {
        GlacimorLevelMain(level);
        SCOPED_TRACE(frame);
        if (frame == 29) EXPECT_NE(CameraCodeParams.position.x, 100.0f);
        if (frame == 30) {
            EXPECT_EQ(CameraCtrl.modeFunc, CameraModeFixedView);
            EXPECT_EQ(CameraCodeParams.position.x, 100.0f);
            EXPECT_EQ(CameraCodeParams.position.y, 385.0f);
            // The camera aims 7.5 above the player, who was put at height 262, so the target is
            // 269.5.
            EXPECT_EQ(CameraCodeParams.target.y, 262.0f + 7.5f);
        }
        if (frame == 39) EXPECT_EQ(RequestedTrack, -1);
        if (frame == 40) EXPECT_EQ(RequestedTrack, kGlacimorMusicAct2);
        if (frame == 80) EXPECT_EQ(CameraCodeParams.position.x, 73.0f);
        if (frame == 180) {
            EXPECT_EQ(level->work->mode, kGlacimorHandOver);
            EXPECT_EQ(AvalancheGo, 0);
        }
    }
    // The 181st call does it all at once: it leaves the hand-over mode, lets the avalanche go,
    // moves the camera and its perspective, and sends the player on to the board.
    EXPECT_EQ(level->work->mode, kGlacimorStepOn);
    EXPECT_EQ(AvalancheGo, 1);
    EXPECT_EQ(CameraCodeParams.position.x, -30.0f);
    EXPECT_EQ(GetCameraPerspective(), kBoardRunPerspective);
    EXPECT_EQ(player_->work->control->moveTargetX, kHandOverBoardX);
}

// Entered directly (a restart or a story entrance), act 2 hands the board
// over at once and lets the avalanche go one pass after it was set up.
TEST_F(GlacimorTest, ActTwoEnteredDirectlyGivesTheBoardAndStartsTheAvalancheAPassAfterItsSetUp) {
    CurrentAct = 2;
    CreateLevelTask();
    // One pass is enough for the level task to create the avalanche and for the avalanche to set
    // itself up and wait. The go must still be down at that point; it is raised in the second
    // pass, once there is a front to release.
    RunAllTasks();
    ASSERT_EQ(All(AvalancheWait).size(), 1u);
    EXPECT_EQ(AvalancheGo, 0);
    RunAllTasks();
    EXPECT_EQ(AvalancheGo, 1);
    EXPECT_EQ(player_->work->subMode, kBoardAction);
    EXPECT_EQ(GlacimorLevelTask->work->mode, kGlacimorBoardRun);
    EXPECT_EQ(GetCameraPerspective(), kBoardRunPerspective);
}

TEST_F(GlacimorTest, ActTwoBegunOnItsStartRowIsKickedDownTheAvalanchesLine) {
    // Where the stage select starts act 2: on the ground there, the kick
    // throws the rider the way the avalanche runs, and keeps his speed up.
    CurrentAct = LoadedAct = 2;
    PlacePlayer({0.0f, 0.0f, 0.0f});
    SetStartPosition(player_->work);
    LoadedAct = 0;
    const Vec3 start = player_->work->position;
    // The start row puts the player 16 above the land. The last argument, -100000, is a height far
    // below any land: if it came back as the result, this check would fail.
    EXPECT_NEAR(start.y, GlacimorGroundHeight(2, start.x, start.z, -100000.0f) + 16.0f, 1.0f);
    // Taking off the 16 sets him on the ground itself, and the standing flag set next matches
    // that.
    PlacePlayer({start.x, start.y - 16.0f, start.z});
    player_->work->flags |= 0x0001; // standing
    CreateLevelTask();
    RunAllTasks();
    ASSERT_EQ(GlacimorLevelTask->work->mode, kGlacimorBoardRun);
    // Cleared after the level task has run, so the velocity read below comes from the single
    // GlacimorBoardRun call and not from the set-up.
    mw_ = {};
    GlacimorBoardRun(GlacimorLevelTask);
    const Vec3& v = PlayerMotion(&mw_)->velocity;
    // Dividing by the horizontal speed leaves a pure direction. A degree and a half is about 0.026
    // radians, which shifts either component by at most about 0.026, just inside the 0.03 allowed.
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    ASSERT_GT(h, 3.9f);
    // The kick's yaw lies a degree and a half off the line.
    EXPECT_NEAR(v.x / h, kAvalancheLine.x, 0.03f);
    EXPECT_NEAR(v.z / h, kAvalancheLine.z, 0.03f);
    EXPECT_EQ(All(BoardSpeedFloorTask).size(), 1u);
}

// Angles count 65536 to the full turn, so 100 degrees is 65536 x 100 / 360 = 18204.4, cut to
// 18204. The target reaches this at speed 7.82 and stays there at 20, so it is capped.
TEST_F(GlacimorTest, BoardCameraOpensToAHundredDegreesAtFullSpeedAtMost512AFrame) {
    EXPECT_EQ(GlacimorBoardCameraTarget(0.0f), kBoardRunPerspective);
    EXPECT_EQ(GlacimorBoardCameraTarget(7.82f), 18204);
    EXPECT_EQ(GlacimorBoardCameraTarget(20.0f), 18204);
    EXPECT_LT(GlacimorBoardCameraTarget(7.0f), 18204);
    CurrentAct = 2;
    Task* level = CreateTask(kTaskWork, 0, GlacimorLevelMain);
    level->work->mode = kGlacimorBoardRun;
    PlacePlayer({-1000.0f, -900.0f, -500.0f});
    SetCameraPerspective(kBoardRunPerspective);
    // A speed of 10 is above 7.82, so the target is the full 18204 from the first frame and only
    // the limit per frame sets the pace.
    pw_.localSpeed.x = 10.0f;
    int32_t last = GetCameraPerspective();
    int frames = 0;
    // The bound of 100 frames ends the loop if the perspective stalls or steps past its target;
    // the checks after it then fail instead of hanging.
    while (GetCameraPerspective() != 18204 && frames < 100) {
        GlacimorLevelMain(level);
        EXPECT_LE(GetCameraPerspective() - last, 512);
        last = GetCameraPerspective();
        ++frames;
    }
    EXPECT_EQ(GetCameraPerspective(), 18204);
    // Adding 511 before dividing rounds up, because a last short step still takes a whole frame. A
    // distance of 1000, for example, gives 1511 / 512 = 2 frames: one of 512 and one of 488.
    EXPECT_EQ(frames, (18204 - kBoardRunPerspective + 511) / 512);
}

TEST_F(GlacimorTest, CaveRegionsSwitchOnlyFlaggedEntriesByPlaceAndLeavingRestoresThem) {
    // The places come in pairs at one height, on either side of a boundary in x. The boundary
    // moves with height: between 1600 and 1620 at -10, between 1650 and 1670 at 100, and between
    // 1600 and 1700 at 250.
    const struct {
        Vec3 at;
        uint32_t mask;
    } cases[] = {
        {{1600.0f, 250.0f, 0.0f}, 0x62}, {{1700.0f, 250.0f, 0.0f}, 0x78}, {{1600.0f, -10.0f, 0.0f}, 0x06},
        {{1620.0f, -10.0f, 0.0f}, 0x1C}, {{1650.0f, 100.0f, 0.0f}, 0x06}, {{1670.0f, 100.0f, 0.0f}, 0x18},
    };
    LandTable* cave = LandTableSlots[Level::Glacimor * kLandActCount + 3];
    ASSERT_NE(cave, nullptr);
    std::vector<uint32_t> before;
    // The level task edits the land table in place, and the table is shared, so the flags are
    // noted before its first run. They serve both to tell which entries may change and to check
    // the restore at the end.
    for (int i = 0; i < cave->entryCount; ++i) before.push_back(cave->entries[i].flags);
    CurrentAct = 3;
    Task* level = CreateTask(kTaskWork, 0, GlacimorLevelMain);
    GlacimorLevelMain(level);
    ASSERT_EQ(level->work->mode, kGlacimorAct3);
    int switched = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        PlacePlayer(c.at);
        GlacimorLevelMain(level);
        EXPECT_EQ(LandGroupMask, c.mask);
        for (int i = 0; i < cave->entryCount; ++i) {
            const LandEntry& e = cave->entries[i];
            if (!(before[i] & kLandRegionSwitched)) {
                EXPECT_EQ(e.flags, before[i]);
                continue;
            }
            ++switched;
            // An entry is solid exactly when it shares at least one group bit with the mask. Group
            // bits 0x20, for example, are solid under 0x62 and 0x78 but not under 0x06.
            EXPECT_EQ((e.flags & kLandSolid) != 0, (e.groupBits & c.mask) != 0);
        }
    }
    // Without this the test would pass even if no entry carried the kLandRegionSwitched flag.
    EXPECT_GT(switched, 0);
    // The flags and the mask come back through the task's destruction, so leaving the act by any
    // way that destroys the level task restores the land.
    DestroyTask(level);
    for (int i = 0; i < cave->entryCount; ++i) EXPECT_EQ(cave->entries[i].flags, before[i]);
    EXPECT_EQ(LandGroupMask, 0u);
}

// ---- the avalanche ----

class AvalancheTest : public GlacimorTest {
protected:
    // The avalanche animates the bound models themselves, not copies. The bytes of the wave's and
    // spray's points, the scrolled texture coordinates and the wave's first texture are saved here
    // for comparison. This must follow the base set-up, which binds the models and also resets the
    // act to 0.
    void SetUp() override {
        GlacimorTest::SetUp();
        CurrentAct = 2;
        Model* wave = static_cast<Model*>(AvalancheModels.wave->model);
        Model* spray = static_cast<Model*>(AvalancheModels.spray->model);
        wave_.assign(reinterpret_cast<const char*>(wave->points),
                     reinterpret_cast<const char*>(wave->points + wave->vertexCount));
        spray_.assign(reinterpret_cast<const char*>(spray->points),
                      reinterpret_cast<const char*>(spray->points + spray->vertexCount));
        const ModelMesh* m = AvalancheModels.scroll;
        // The mesh keeps eight uv elements for each polygon, so the saved range is polygonCount x
        // 8 elements long.
        uvs_.assign(reinterpret_cast<const char*>(m->uvs), reinterpret_cast<const char*>(m->uvs + m->polygonCount * 8));
        texture_ = wave->materials[0].texture;
    }
    Task* StartFront() {
        Task* front = CreateTask(kTaskWork, 3, AvalancheSetup);
        AvalancheSetup(front);
        // Raised only after the set-up call, in the same order as in the game, where the go
        // follows a front that is already waiting.
        AvalancheGo = 1;
        return front;
    }
    // The comparison is byte for byte, so the points must be put back from a saved copy or an
    // equally exact source; undoing the waves by arithmetic that leaves rounding errors would
    // fail.
    void ExpectModelsAsBound() {
        Model* wave = static_cast<Model*>(AvalancheModels.wave->model);
        Model* spray = static_cast<Model*>(AvalancheModels.spray->model);
        const ModelMesh* m = AvalancheModels.scroll;
        EXPECT_EQ(std::memcmp(wave->points, wave_.data(), wave_.size()), 0);
        EXPECT_EQ(std::memcmp(spray->points, spray_.data(), spray_.size()), 0);
        EXPECT_EQ(std::memcmp(m->uvs, uvs_.data(), uvs_.size()), 0);
        EXPECT_EQ(wave->materials[0].texture, texture_);
    }
    std::string wave_, spray_, uvs_;
    uint32_t texture_ = 0;
};

// The two conditions are broken one at a time: first the player is low enough but the go is down,
// then the go is up but he is one unit too high. Only both together start the chase.
TEST_F(AvalancheTest, WaitsForTheGoAndForThePlayerBelowSevenHundred) {
    Task* front = StartFront();
    AvalancheGo = 0; // as the set-up leaves it, before the hand-over ends
    PlacePlayer({-1000.0f, -800.0f, -500.0f});
    front->exec(front);
    EXPECT_EQ(front->exec, AvalancheWait);
    AvalancheGo = 1;
    PlacePlayer({-1000.0f, -699.0f, -500.0f});
    front->exec(front);
    EXPECT_EQ(front->exec, AvalancheWait);
    PlacePlayer({-1000.0f, -701.0f, -500.0f});
    front->exec(front);
    EXPECT_EQ(front->exec, AvalancheChase);
}

TEST_F(AvalancheTest, FarPlayersAreCaughtUpAtPointEighteenAndNearOnesPushedOnAtOnePointFive) {
    Task* front = StartFront();
    // Skips the wait, so the chase can be tested wherever the player is placed.
    front->exec = AvalancheChase;
    // 300 or more away: +0.18 a frame, without a cap.
    PlacePlayer({kAvalancheStart.x - 400.0f, -1000.0f, kAvalancheStart.z});
    float speed = front->work->workFloatB;
    for (int i = 0; i < 5; ++i) {
        AvalancheChase(front);
        EXPECT_FLOAT_EQ(front->work->workFloatB, speed + 0.18f);
        speed = front->work->workFloatB;
    }
    // Within 205: the player is thrown on (10 frames without control), and
    // the front slows to 1.5.
    const Vec3 f = front->work->position;
    PlacePlayer({f.x + 100.0f * kAvalancheLine.x, f.y, f.z + 100.0f * kAvalancheLine.z});
    pw_.noControlFrames = 0;
    const Vec3 at = front->work->position;
    AvalancheChase(front);
    EXPECT_EQ(pw_.noControlFrames, 10);
    EXPECT_FLOAT_EQ(pw_.localSpeed.x, 7.5f);
    // The speed is set to 1.5 outright, whatever it had built up to. The position checks that
    // follow show that the new speed already applies to this frame's move, and that the line's y
    // is a drop, taken off the height.
    EXPECT_FLOAT_EQ(front->work->workFloatB, 1.5f);
    EXPECT_FLOAT_EQ(front->work->position.x, at.x + 1.5f * kAvalancheLine.x);
    EXPECT_FLOAT_EQ(front->work->position.y, at.y - 1.5f * kAvalancheLine.y);
}

// The push's direction, for a pusher heading along (sin yaw, cos yaw): a
// player right in front is thrown straight on, one off to a side is thrown
// on and back toward the line; never back up the slope.
void ExpectThrownTowardTheLine(const char* who, Vec3 heading, Vec3 from, Vec3 player, const MotionWork& mw) {
    // The heading turned by a quarter, so its dot product with the heading is zero. The player's
    // offset and his velocity are both measured along it, which makes their signs comparable.
    const Vec3 side{-heading.z, 0.0f, heading.x};
    const float offset = (player.x - from.x) * side.x + (player.z - from.z) * side.z;
    const Vec3& v = PlayerMotion(&mw)->velocity;
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    ASSERT_GT(h, 0.0f) << who;
    // Shares of the horizontal speed along the heading and across it. More than 0.9 along means
    // within about 26 degrees of straight on, which also rules out a throw up the slope.
    const float on = (v.x * heading.x + v.z * heading.z) / h, across = (v.x * side.x + v.z * side.z) / h;
    EXPECT_GT(on, 0.9f) << who << " offset " << offset;
    // Off the line, the sideways share must have the opposite sign to the offset and be larger
    // than 0.1: at offset 60 it must be below -0.1, at -60 above 0.1. Multiplying by the offset
    // covers both sides in one check.
    if (std::fabs(offset) < 1.0f) EXPECT_NEAR(across, 0.0f, 0.01f) << who;
    else EXPECT_LT(across * offset, -0.1f * std::fabs(offset)) << who << " offset " << offset;
}

TEST_F(AvalancheTest, FrontAndMassThrowAPlayerOnDownTheLineAndBackTowardIt) {
    Task* front = StartFront();
    front->exec = AvalancheChase;
    // The front's set-up also creates the snow mass, so it is found by its exec rather than made
    // here.
    std::vector<Task*> masses = All(SnowMassExec);
    ASSERT_EQ(masses.size(), 1u);
    Task* mass = masses[0];
    const Vec3 line{kAvalancheLine.x, 0.0f, kAvalancheLine.z};
    const Vec3 side{-line.z, 0.0f, line.x};
    for (float across : {0.0f, 60.0f, -60.0f}) {
        // Taken before the chase runs, because the front moves in that same call and the push has
        // to be judged from where it stood when the player was placed.
        const Vec3 f = front->work->position;
        PlacePlayer({f.x + 100.0f * line.x + across * side.x, f.y, f.z + 100.0f * line.z + across * side.z});
        mw_ = {};
        AvalancheChase(front);
        ExpectThrownTowardTheLine("front", line, f, player_->work->position, mw_);
    }
    // The mass pushes along its own heading while it slides.
    const int32_t yaw = mass->work->rotation.y;
    const Vec3 heading{kvSin(yaw), 0.0f, kvCos(yaw)};
    const Vec3 massSide{-heading.z, 0.0f, heading.x};
    for (float across : {0.0f, 60.0f, -60.0f}) {
        const Vec3 m = mass->work->position;
        PlacePlayer({m.x + 100.0f * heading.x + across * massSide.x, m.y,
                     m.z + 100.0f * heading.z + across * massSide.z});
        mw_ = {};
        SnowMassExec(mass);
        ExpectThrownTowardTheLine("mass", heading, m, player_->work->position, mw_);
    }
}

TEST_F(AvalancheTest, FarBelowItEndsItselfAtItsNextRunAndGivesTheModelsBack) {
    Task* front = StartFront();
    front->exec = AvalancheChase;
    PlacePlayer({kAvalancheStart.x - 400.0f, -1000.0f, kAvalancheStart.z});
    // Twenty frames of chasing edit the models first; otherwise finding them as bound at the end
    // would prove little.
    for (int i = 0; i < 20; ++i) AvalancheChase(front);
    PlacePlayer({kAvalancheStart.x - 400.0f, -5001.0f, kAvalancheStart.z});
    AvalancheChase(front);
    // Marked, not yet gone: its own pass ends normally.
    ASSERT_TRUE(IsTaskLive(front));
    // The pass that sees the player this far down only swaps the exec. The task destroys itself
    // when that new function runs, so nothing in the current pass works on a freed task.
    EXPECT_NE(front->exec, AvalancheChase);
    front->exec(front);
    EXPECT_FALSE(IsTaskLive(front));
    ExpectModelsAsBound();
}

// Within 1535 of -12562 the push yaw is a fixed -20206. From 1536 on (about 8.4 degrees) it turns
// by 4096, or 22.5 degrees, to the same side as the deviation: -20206 - 4096 = -24302 and -20206 +
// 4096 = -16110.
TEST_F(AvalancheTest, PushYawTurnsTowardTheLineOutsideItsWindow) {
    EXPECT_EQ(AvalanchePushYaw(-12562), -20206);
    EXPECT_EQ(AvalanchePushYaw(-12562 - 1535), -20206);
    EXPECT_EQ(AvalanchePushYaw(-12562 - 1536), -24302);
    EXPECT_EQ(AvalanchePushYaw(-12562 + 1536), -16110);
}

TEST_F(AvalancheTest, SharedModelsAreLeftAsFoundWhetherTheFrontIsDestroyedRunningOrStopped) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        Task* front = StartFront();
        front->exec = AvalancheChase;
        PlacePlayer({kAvalancheStart.x - 400.0f, -1000.0f, kAvalancheStart.z});
        for (int i = 0; i < 40; ++i) AvalancheChase(front);
        if (stop) {
            // Left far behind, it runs down to the foot of the slope and
            // sinks there.
            for (int i = 0; i < 1000 && !(front->work->flags & kAvalancheStopped); ++i) AvalancheChase(front);
            for (int i = 0; i < 40; ++i) AvalancheChase(front);
            EXPECT_TRUE(front->work->flags & kAvalancheStopped);
            EXPECT_EQ(front->work->spareWord, 96);
        }
        // The scrolling and the waves (or the sinking) edited the models.
        Model* spray = static_cast<Model*>(AvalancheModels.spray->model);
        Model* wave = static_cast<Model*>(AvalancheModels.wave->model);
        // Proves that there was something to restore. Running, the wave's points must have
        // changed; stopped, the spray's, since sinking edits those. The scrolled coordinates must
        // differ in both cases.
        EXPECT_NE(std::memcmp(AvalancheModels.scroll->uvs, uvs_.data(), uvs_.size()), 0);
        EXPECT_NE(std::memcmp(stop ? spray->points : wave->points, stop ? spray_.data() : wave_.data(),
                              stop ? spray_.size() : wave_.size()),
                  0);
        // The front is destroyed from outside here, without the ending it gives itself, so the
        // restore has to hang on the task's destruction and not on its last run.
        DestroyTask(front);
        ExpectModelsAsBound();
        DestroyAllTasks();
        InitTaskSystem();
        NewPlayer();
    }
}

// ---- combo and gem ----

// The board run chosen from the trial's sub-games keeps its gates; the
// player riding down through two of them scores a combo of two. Played as
// an action stage of the trial the gates retire at once.
TEST_F(GlacimorTest, GatePassesOnTheSubGameBoardRunRaiseTheCombo) {
    CurrentAct = 2;
    GameMode = GameModeId::Trial;
    for (const uint8_t kind : {TrialKind::SubGames, TrialKind::Stages}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ModeSelectState.trialKind = kind; // as the trial menu leaves it
        ResetCollisionLists();
        ComboCount = 1;
        ComboTimer = 0;
        const float gatesAt[2] = {-100.0f, -300.0f};
        for (float z : gatesAt) {
            Task* gate = CreateTask(kTaskWork, 3, GateMain);
            gate->work->position = {0.0f, 0.0f, z};
        }
        PlacePlayer({0.0f, 20.0f, 0.0f});
        int combo = 0;
        // The player moves 4 a pass, so he is at the first gate on pass 25 and at the second on
        // pass 75, and ends at -400, past both. The combo's timer has to outlast the 50 passes
        // between them.
        for (int pass = 0; pass < 100; ++pass) {
            RunTaskList(3);
            RegisterCollision(player_->work);
            RunCollisionChecks();
            // ComboCount starts at 1 even when nothing was scored, so it counts only while the
            // timer runs. With the gates retired, combo therefore stays 0.
            if (ComboTimer != 0) combo = std::max<int>(combo, ComboCount);
            PlacePlayer({0.0f, 20.0f, -4.0f * static_cast<float>(pass + 1)}); // down the slope
        }
        EXPECT_EQ(All(glacimor::GateExec).size(), kind == TrialKind::SubGames ? 2u : 0u);
        EXPECT_EQ(combo, kind == TrialKind::SubGames ? 2 : 0);
        EXPECT_EQ(ComboTimer != 0, kind == TrialKind::SubGames);
        DestroyAllTasks();
        InitTaskSystem();
        NewPlayer();
    }
    ModeSelectState.trialKind = TrialKind::Stages;
    GameMode = GameModeId::StoryStage;
}

// A player standing still in the cold breathes out a puff that shows: its
// sprite carries the 0.8 alpha of the puff's description, white as the
// cold-air mist.
TEST_F(GlacimorTest, BreathPuffsCarryTheirAlpha) {
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    pw_.physics[PhysParam::HeadHeight] = 10.0f;
    Task* breath = CreateTask(kTaskWork, 2, BreathPuffTask);
    // Read before the breath task runs, so the difference of one is the puff alone. The pool was
    // only just initialised, so the node with an update function found below is that same puff.
    const uint32_t free = SpriteFreeCount;
    breath->exec(breath);
    ASSERT_EQ(SpriteFreeCount, free - 1) << "one puff";
    const SpriteNode* puff = nullptr;
    for (const SpriteNode& n : SpritePool)
        if (n.update != nullptr) puff = &n;
    ASSERT_NE(puff, nullptr);
    EXPECT_FLOAT_EQ(puff->color.a, 0.8f);
    EXPECT_FLOAT_EQ(puff->color.r, 1.0f);
    EXPECT_FLOAT_EQ(puff->color.g, 1.0f);
    EXPECT_FLOAT_EQ(puff->color.b, 1.0f);
    ResetSpritePool();
    for (SpriteGroupListEntry& g : SpriteFxGroupEntries) g.group = nullptr;
}

// A gate passed with the timer at 0 sets the count to 1; one passed while it runs adds one. Sixty
// more would make 61, but the count stops at kComboMax. Once the timer is 0 again, the next gate
// starts over at 1.
TEST_F(GlacimorTest, ComboGrowsWhileItsTimerRunsCapsAtFiftyAndStartsAgainAfter) {
    ComboCount = 1;
    ComboTimer = 0;
    ScoreGate();
    EXPECT_EQ(ComboCount, 1);
    EXPECT_EQ(ComboTimer, kComboShowFrames);
    for (int i = 0; i < 60; ++i) ScoreGate();
    EXPECT_EQ(ComboCount, kComboMax);
    ComboTimer = 0;
    ScoreGate();
    EXPECT_EQ(ComboCount, 1);
}

TEST_F(GlacimorTest, GemClearsForZibexAndGivesRaceStateTwoToTheSecondPlayer) {
    Task* gem = CreateTask(kTaskWork, 3, GemMain);
    // The player is tried at 57 and then at 55, one unit outside and one inside the radius of 56.
    gem->work->position = {0.0f, 0.0f, 0.0f};
    gem->work->scale = {3.0f, 0.0f, 0.0f}; // touch radius (3 + 1) x 14 = 56
    GemMain(gem);
    ASSERT_EQ(gem->work->mode, kGemWaiting);
    EXPECT_EQ(gem->work->objectInt, 172);
    PlacePlayer({57.0f, 0.0f, 0.0f});
    GemMain(gem);
    EXPECT_EQ(gem->work->mode, kGemWaiting);
    PlacePlayer({55.0f, 0.0f, 0.0f});
    GemMain(gem);
    EXPECT_EQ(gem->work->mode, kGemDone);

    // Another character's race: the partner in slot 1 reaching it first.
    CurrentCharacter = Character::Torvy;
    Task* race = CreateTask(kTaskWork, 3, GemMain);
    race->work->scale = {3.0f, 0.0f, 0.0f};
    GemMain(race);
    EXPECT_EQ(race->work->objectInt, 228);
    // At 500 the first player is far outside the gem's reach, so only the partner, 10 away, can
    // have taken it.
    PlacePlayer({500.0f, 0.0f, 0.0f});
    Task* partner = CreateTask(kTaskWork, 1, NullFunction);
    partner->work->objectWord = 1;
    PlayerTaskWorks[1] = partner->work;
    partner->work->position = {10.0f, 0.0f, 0.0f};
    static const CollisionEntry body = {0, kShapeSphere, 0, 0, kEntryWorldCentre, {10, 0, 0}, 5, 0, 0, 0, {0, 0, 0}};
    InitCollision(partner, &body, 1, 0);
    GemMain(race);
    EXPECT_EQ(race->work->mode, kGemDone);
    EXPECT_EQ(GetRaceState(), 2);
    PlayerTaskWorks[1] = nullptr;
}

// 1.5 gives 1, so fractions are not rounded up, and 7 gives 1 as well: a value that is too large
// falls back to variant 1 and is not held at 2.
TEST_F(GlacimorTest, GemVariantsFollowTheColourParameter) {
    EXPECT_EQ(GemVariant(0.0f), 0);
    EXPECT_EQ(GemVariant(1.5f), 1);
    EXPECT_EQ(GemVariant(2.0f), 2);
    EXPECT_EQ(GemVariant(7.0f), 1);
}

// The fields' scene change asks act 0 for Zibex, 2 for Torvy and 3 for Gub:
// each starts on its act's ground.
TEST_F(GlacimorTest, StoryEntrancesStartEachCharacterOnItsActsGround) {
    const struct {
        int character, act;
    } cases[] = {{Character::Zibex, 0}, {Character::Torvy, 2}, {Character::Gub, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        CurrentCharacter = static_cast<uint16_t>(c.character);
        CurrentAct = static_cast<int16_t>(c.act);
        player_->work->objectWord = static_cast<uint32_t>(c.character) << 8;
        // Starting from the origin makes sure that the position read afterwards was set by
        // SetStartPosition and is not left over from the previous character.
        PlacePlayer({0.0f, 0.0f, 0.0f});
        SetStartPosition(player_->work);
        const Vec3 p = player_->work->position;
        const float ground = GlacimorGroundHeight(c.act, p.x, p.z, -100000.0f);
        // -100000 is the fallback height passed in, so a greater result shows that there is land
        // under the start point; only then does the distance of 16 mean anything.
        EXPECT_GT(ground, -100000.0f);
        EXPECT_NEAR(p.y, ground + 16.0f, 1.0f);
    }
}

} // namespace
