// The jungle ruin's control and its objects: the fog rows, the music, the
// exit spots, the act-1 ring sequence, the water animations, the dark room's
// darkness, the mirrors, the blue switches and the three-switch door.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/settings.h"
#include "objects/common/switches.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/glacimor/music_starter.h"
#include "stages/vinecrypt/light_puzzle.h"
#include "stages/vinecrypt/stage_data.h"
#include "stages/vinecrypt/switches.h"
#include "stages/vinecrypt/vinecrypt.h"
#include "tests/stages/stage_object_fixture.h"
#include "stages/vinecrypt/water_surface.h"
#include "player/land/land_table.h"
#include "objects/ground_query.h"
#include "tests/player/land_fixture.h"

namespace {

class VinecryptTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Vinecrypt;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        player_->work->objectWord = Character::Zibex << 8;
        GameState = PlayState::Play;
        Settings.clipLevel = 0;
        VinecryptRingState = kRingWaiting;
        VinecryptRingCounter = 0;
        ResetSwitchFlags();
        ResetLightPuzzle(nullptr);
        for (uint8_t& b : AokiSwitchTable) b = 0;
        BindVinecryptStageData();
    }
    static std::vector<Task*> All(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) out.push_back(t);
        return out;
    }
    Task* Placed(TaskFunc main, Vec3 at, Vec3 parameters, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        return t;
    }
    // What the collision pass leaves on an object that player 0 touched.
    void TouchedByPlayer0(Task* object) {
        static CollisionInfo playerInfo{};
        playerInfo.owner = player_;
        object->work->collision->flags |= kCollisionHit;
        object->work->collision->lastOther = &playerInfo;
    }
};

TEST_F(VinecryptTest, FogRowsFollowActAndClipLevelAndTheSkyFarIsStoredThousandLower) {
    const struct {
        int act, clip;
        float fogFar, viewFar, skyFar;
        uint32_t colour;
    } cases[] = {
        {0, 0, -1200.0f, -3850.0f, -5000.0f, 0xFF536066}, {0, 2, -1200.0f, -1800.0f, -5000.0f, 0xFF536066},
        {1, 0, -1300.0f, -1700.0f, -2700.0f, 0xFF536066}, {1, 1, -1000.0f, -1400.0f, -2700.0f, 0xFF536066},
        {1, 2, -800.0f, -1200.0f, -2700.0f, 0xFF536066},  {2, 0, 1700.0f, -1700.0f, -2700.0f, 0xFF206D7E},
        {2, 2, 1700.0f, -1700.0f, -2700.0f, 0xFF206D7E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act * 10 + c.clip);
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = c.clip;
        SetVinecryptFog();
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], c.viewFar);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[1], c.skyFar);
        EXPECT_FLOAT_EQ(StageColourScale[1], 1.0f);
    }
}

TEST_F(VinecryptTest, EachActStartsItsMusicAfterTheStarterDelayAndBrakklodHearsTheLastInActOne) {
    const struct {
        int character, act, music;
    } cases[] = {
        {Character::Zibex, 0, 63},    {Character::Zibex, 1, 64}, {Character::Torvy, 1, 64},
        {Character::Brakklod, 1, 65}, {Character::Zibex, 2, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character * 10 + c.act);
        DestroyAllTasks();
        InitTaskSystem();
        CurrentAct = static_cast<int16_t>(c.act);
        CurrentCharacter = static_cast<uint16_t>(c.character);
        RequestedTrack = -1;
        Task* level = CreateTask(kTaskWork, 0, VinecryptLevelMain);
        VinecryptLevelMain(level);
        ASSERT_EQ(All(GlacimorMusicStarter).size(), 1u);
        Task* starter = All(GlacimorMusicStarter)[0];
        // Nine passes of the ten-frame delay go by in silence.
        for (int pass = 0; pass < 9; ++pass) GlacimorMusicStarter(starter);
        EXPECT_EQ(RequestedTrack, -1);
        GlacimorMusicStarter(starter);
        EXPECT_EQ(RequestedTrack, c.music);
        EXPECT_TRUE(All(GlacimorMusicStarter).empty());
    }
}

TEST_F(VinecryptTest, ActOneExitLeadsOnWithinFiftyOnly) {
    for (float d : {49.0f, 51.0f}) {
        SCOPED_TRACE(d);
        CurrentAct = 1;
        player_->work->position = {kVinecryptAct1Exit.x, kVinecryptAct1Exit.y, kVinecryptAct1Exit.z + d};
        EXPECT_EQ(CheckVinecryptAct1Exit(), d < 50.0f);
    }
}

TEST_F(VinecryptTest, RingSequenceRaisesFlagThreeForOnePassOnlyThenWaitsForItsEnd) {
    CurrentAct = 1;
    player_->work->position = {8000.0f, 0.0f, 0.0f};
    VinecryptRingSequence();
    EXPECT_EQ(VinecryptRingState, kRingWaiting);
    SetSwitchFlag(kRingArmFlag, 1);
    VinecryptRingSequence();
    EXPECT_EQ(VinecryptRingState, kRingArmed);
    std::vector<int> on;
    for (int pass = 0; pass < 10; ++pass) {
        // He crosses under x 7600 on pass 3, comes back and crosses again on pass 6.
        player_->work->position.x = pass == 3 || pass == 6 ? 7500.0f : 7700.0f;
        VinecryptRingSequence();
        if (GetSwitchFlag(kRingStartFlag) != 0) on.push_back(pass);
    }
    EXPECT_EQ(on, std::vector<int>{3});
    // The counter runs on from the arming: three passes armed, then the
    // sequence waits again once it passes 600, 598 passes after the crossing.
    int running = 6;
    while (VinecryptRingState == kRingRunning && running < 1000) {
        VinecryptRingSequence();
        ++running;
    }
    EXPECT_EQ(running, 598);
    EXPECT_EQ(VinecryptRingState, kRingWaiting);
    // Switch flag 2 is still on: it arms again.
    VinecryptRingSequence();
    EXPECT_EQ(VinecryptRingState, kRingArmed);
}

TEST_F(VinecryptTest, AnArmedSequenceUnusedForSixHundredPassesDisarms) {
    SetSwitchFlag(kRingArmFlag, 1);
    player_->work->position = {8000.0f, 0.0f, 0.0f};
    VinecryptRingSequence();
    for (int pass = 0; pass < 600; ++pass) VinecryptRingSequence();
    EXPECT_EQ(VinecryptRingState, kRingArmed);
    VinecryptRingSequence();
    EXPECT_EQ(VinecryptRingState, kRingWaiting);
    EXPECT_EQ(GetSwitchFlag(kRingStartFlag), 0);
}

TEST_F(VinecryptTest, WaterTexturesStepOncePerPassAndWrapAndStandStillWhilePaused) {
    Task* water = CreateTask(kTaskWork, 1, VinecryptWaterTask0);
    VinecryptWaterTask0(water);
    ASSERT_EQ(water->exec, AnimateVinecryptWater);
    const auto* model = static_cast<const Model*>(VinecryptWaterAct0[0].node->model);
    std::vector<uint32_t> seen;
    for (int pass = 0; pass < 15; ++pass) {
        AnimateVinecryptWater(water);
        seen.push_back(model->materials[0].texture);
    }
    // 48 .. 60, then back to the first of the 14 pictures, 47, and on.
    EXPECT_EQ(seen.front(), 48u);
    EXPECT_EQ(seen[12], 60u);
    EXPECT_EQ(seen[13], 47u);
    EXPECT_EQ(seen[14], 48u);
    for (uint16_t paused : {uint16_t{PlayState::Pause}, uint16_t{PlayState::HeldDisplay}}) {
        GameState = paused;
        AnimateVinecryptWater(water);
        EXPECT_EQ(model->materials[0].texture, 48u);
    }
    // It ends itself when the act is over.
    GameState = PlayState::Play;
    CurrentAct = 1;
    AnimateVinecryptWater(water);
    EXPECT_TRUE(All(AnimateVinecryptWater).empty());
}

TEST_F(VinecryptTest, DarknessMovesByWholeStepsAndNeverPassesItsCap) {
    const struct {
        float start, cap, target, after;
    } cases[] = {
        {-100.0f, -110.0f, -70.0f, -110.0f},  // toward a lighter value: a step up, then the cap
        {-200.0f, -110.0f, -70.0f, -190.0f},  // far below the cap: one whole step
        {-200.0f, -110.0f, -201.0f, -210.0f}, // a target just below: still a whole step
        {-200.0f, -110.0f, -200.0f, -210.0f}, // at the target: down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        DarknessValue = c.start;
        DarknessCap = c.cap;
        MoveDarkness(c.target, kDarknessStep);
        EXPECT_FLOAT_EQ(DarknessValue, c.after);
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 410.0f - 2.5f * c.after);
        EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, 8.0f);
        EXPECT_EQ(CurrentStageFog.color, 0xFF000000u);
    }
}

TEST_F(VinecryptTest, DarkRoomKeepsItsFarFogAtLeastByTheCapAndLeavingRestoresTheActRow) {
    CurrentAct = 1;
    Settings.clipLevel = 2;
    Task* room = CreateTask(kTaskWork, 1, VinecryptDarkRoomTask);
    VinecryptDarkRoomTask(room);
    // In the room, with the fog switch at its start value, the darkness
    // rests at the cap: the far distance is 685.
    player_->work->position = {kDarkRoomCentre.x + 700.0f, kDarkRoomCentre.y, kDarkRoomCentre.z};
    for (int pass = 0; pass < 5; ++pass) VinecryptDarkRoomTask(room);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 685.0f);
    EXPECT_NE(FogEmulationFlags & kFogEmulationArmed, 0u);
    // The big lock of mirror 5 raises the cap: at least 847.5.
    DarknessCap = kDarknessCapLit;
    for (int pass = 0; pass < 20; ++pass) VinecryptDarkRoomTask(room);
    EXPECT_GE(CurrentStageFog.farZ, 847.5f);
    // Once inside, he stays inside to 850 (+8); out at 859 the act's clip-level-0 row
    // comes back, whatever the clip level.
    player_->work->position.x = kDarkRoomCentre.x + 855.0f;
    VinecryptDarkRoomTask(room);
    EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, 8.0f);
    player_->work->position.x = kDarkRoomCentre.x + 859.0f;
    VinecryptDarkRoomTask(room);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, -1300.0f);
    EXPECT_EQ(FogEmulationFlags & kFogEmulationArmed, 0u);
    // And back in only from 808.
    player_->work->position.x = kDarkRoomCentre.x + 820.0f;
    VinecryptDarkRoomTask(room);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, -1300.0f);
    // The act's end frees it and resets the puzzle.
    DarknessCap = kDarknessCapLit;
    CurrentAct = 2;
    VinecryptDarkRoomTask(room);
    EXPECT_TRUE(All(VinecryptDarkRoomTask).empty());
    room->exec(room); // the freed task's end, on its next pass
    EXPECT_FLOAT_EQ(DarknessCap, kDarknessCapStart);
    EXPECT_EQ(FogSwitchFlag, 1);
}

TEST_F(VinecryptTest, BigMirrorLocksWithinFortyPixelsOfTheSpotOnlyForItsHandMirror) {
    const float savedX = ScreenScaleX, savedY = ScreenScaleY;
    ScreenScaleX = ScreenScaleY = 1.0f;
    const struct {
        float dx, dy;
        bool locks;
    } spots[] = {{0, 0, true}, {39.9f, 0, true}, {0, -39.9f, true}, {41.0f, 0, false}, {30.0f, 30.0f, false}};
    for (const auto& s : spots) {
        SCOPED_TRACE(s.dx * 100 + s.dy);
        EXPECT_EQ(BeamPointLocks(340.0f + s.dx, 240.0f + s.dy), s.locks);
    }
    // Not the screen's middle: 320 across would miss by 20 only, 280 by 60.
    EXPECT_FALSE(BeamPointLocks(280.0f, 240.0f));
    // The mirror itself, seen straight ahead with its aim point on the spot.
    kvLoadIdentity(nullptr);
    const float z = 300.0f;
    float centre[2];
    const Vec3 ahead{0.0f, 0.0f, z};
    kvProjectToScreen(nullptr, &ahead, centre);
    float unit[2];
    const Vec3 oneAcross{1.0f, 1.0f, z};
    kvProjectToScreen(nullptr, &oneAcross, unit);
    const float perX = unit[0] - centre[0], perY = unit[1] - centre[1];
    const Vec3 onSpot{(340.0f - centre[0]) / perX, (240.0f - centre[1]) / perY - 12.0f, z};
    for (uint8_t source : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(source);
        BeamActive = 1;
        BeamSourceId = source;
        BeamLocked = 0;
        BeamTargetId = 0;
        Task* mirror = Placed(BigMirrorMain, onSpot, {0.0f, 2.0f, 0.0f});
        BigMirrorMain(mirror);
        EXPECT_EQ(BeamLocked, source == 2 ? 1 : 0);
        EXPECT_EQ(BeamTargetId, source == 2 ? 2 : 0);
        FreeTask(mirror);
    }
    ScreenScaleX = savedX;
    ScreenScaleY = savedY;
}

// A lit big mirror in front of the camera glows most when its beam points
// back at the camera, a little when the beam crosses the view, and not at
// all when it points away; the same whichever way the camera looks.
TEST_F(VinecryptTest, LitMirrorGlowsWhenItsBeamPointsAtTheCamera) {
    const CameraWork saved = CameraData;
    for (const int32_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        CameraData.position = {0.0f, 0.0f, 0.0f};
        CameraData.angleY = yaw;
        // The camera's yaw is the bearing of the camera from what it looks
        // at: the mirror stands 100 the other way.
        const Vec3 back{kvSin(yaw), 0.0f, kvCos(yaw)};
        const Vec3 mirror{-100.0f * back.x, 0.0f, -100.0f * back.z};
        const Vec3 across{back.z, 0.0f, -back.x};
        EXPECT_NEAR(BeamGlowAlpha(mirror, 1.0f, back), 1.0f / 0.4f - 0.4f, 1e-4f) << "beam at the camera";
        EXPECT_NEAR(BeamGlowAlpha(mirror, 1.0f, across), 0.4f, 1e-4f) << "beam across the view";
        EXPECT_EQ(BeamGlowAlpha(mirror, 1.0f, {-back.x, 0.0f, -back.z}), 0.0f) << "beam away";
        EXPECT_EQ(BeamGlowAlpha({100.0f * back.x, 0.0f, 100.0f * back.z}, 1.0f, back), 0.0f) << "behind the camera";
    }
    CameraData = saved;
}

TEST_F(VinecryptTest, TurnedHandMirrorFacesBackAlongTheCameraAndTakesTheLock) {
    CurrentAct = 1;
    Task* mirror = Placed(HandMirrorMain, {0.0f, 0.0f, 0.0f}, {5.0f, 2.0f, 0.0f});
    HandMirrorMain(mirror);
    ASSERT_NE(mirror->work->collision, nullptr);
    TouchedByPlayer0(mirror);
    HandMirrorMain(mirror);
    ASSERT_EQ(mirror->work->mode, 2);
    for (int32_t yaw : {0x0000, 0x3000, 0x9000, 0xF000}) {
        SCOPED_TRACE(yaw);
        CameraData.angleY = yaw;
        HandMirrorMain(mirror);
        EXPECT_EQ(static_cast<uint16_t>(mirror->work->rotation.y), static_cast<uint16_t>(yaw + 0x8000));
        EXPECT_EQ(BeamActive, 1);
        EXPECT_EQ(BeamSourceId, 5);
    }
    // A lock gives the camera back 120 passes later and, from mirror 5, lightens the room.
    BeamLocked = 1;
    HandMirrorMain(mirror);
    EXPECT_EQ(mirror->work->mode, 1);
    EXPECT_EQ(mirror->work->subMode, 1);
    EXPECT_EQ(BeamActive, 0);
    EXPECT_EQ(BeamLocked, 0);
    EXPECT_EQ(BeamCameraCountdown, kBeamCameraPasses);
    EXPECT_FLOAT_EQ(DarknessCap, kDarknessCapLit);
    // Used once, it cannot be turned again.
    TouchedByPlayer0(mirror);
    HandMirrorMain(mirror);
    EXPECT_EQ(mirror->work->mode, 1);
}

TEST_F(VinecryptTest, BlueSwitchParametersAreClampedIntoItsTables) {
    const struct {
        float parameter;
        int id, kind;
    } cases[] = {{-3.0f, 0, 0}, {-0.5f, 0, 0}, {0.0f, 0, 0}, {2.9f, 2, 2}, {4.0f, 4, 4},
                 {9.0f, 9, 4},  {31.0f, 31, 4}, {40.0f, 31, 4}, {1.0e9f, 31, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(AokiSwitchId(c.parameter), c.id);
        EXPECT_EQ(AokiSwitchKind(c.parameter), c.kind);
    }
    // A switch placed with a negative id works the table's first byte, not one before it.
    Task* sw = Placed(AokiSwitchMain, {0, 0, 0}, {3.0f, -3.0f, 0.0f});
    AokiSwitchMain(sw);
    sw->work->spareByteB = kAokiPressHold; // stood on last pass
    AokiSwitchMain(sw);
    EXPECT_EQ(AokiSwitchTable[0] & 1, 1);
}

TEST_F(VinecryptTest, BlueSwitchKindsActOnTheSharedByte) {
    // Toggle: one press flips, holding does not flip again, a new press flips back.
    Task* toggle = Placed(AokiSwitchMain, {0, 0, 0}, {0.0f, 7.0f, 0.0f});
    AokiSwitchMain(toggle);
    const auto press = [](Task* t, int passes, bool on) {
        for (int i = 0; i < passes; ++i) {
            t->work->spareByteB = on ? kAokiPressHold : 0;
            AokiSwitchMain(t);
        }
    };
    press(toggle, 5, true);
    EXPECT_EQ(AokiSwitchTable[7] & 1, 1);
    press(toggle, 1, false);
    press(toggle, 1, true);
    EXPECT_EQ(AokiSwitchTable[7] & 1, 0);
    // Push: on only while pressed.
    Task* push = Placed(AokiSwitchMain, {0, 0, 0}, {1.0f, 8.0f, 0.0f});
    AokiSwitchMain(push);
    press(push, 1, true);
    EXPECT_EQ(AokiSwitchTable[8] & 1, 1);
    press(push, 1, false);
    EXPECT_EQ(AokiSwitchTable[8] & 1, 0);
    // Off after a while: a second kind-2 switch of the same id restarts its time
    // when the first turns the shared byte on.
    Task* a = Placed(AokiSwitchMain, {0, 0, 0}, {2.0f, 9.0f, 100.0f});
    Task* b = Placed(AokiSwitchMain, {0, 0, 0}, {2.0f, 9.0f, 100.0f});
    AokiSwitchMain(a);
    AokiSwitchMain(b);
    press(a, 1, true);
    AokiSwitchMain(b);
    EXPECT_EQ(b->work->spareWord, 100 - 1);
    EXPECT_EQ(b->work->subMode, 1);
    for (int i = 0; i < 99; ++i) {
        press(a, 1, false);
        AokiSwitchMain(b);
    }
    EXPECT_EQ(AokiSwitchTable[9] & 1, 0);
}

TEST_F(VinecryptTest, DoorSwitchShotsRunFiftyOneAndFiftyThenFiftyOneAndTwoHundredThirtyOneForTheLast) {
    CurrentAct = 0;
    Task* door = Placed(TripleSwitchDoorMain, {6040.0f, -2445.0f, 1335.0f}, {0, 0, 0});
    TripleSwitchDoorMain(door);
    ASSERT_EQ(door->exec, TripleSwitchDoorExec);
    // No camera task: the door is never out of the camera's range.
    CameraView = nullptr;
    std::vector<std::pair<int, int>> shots;
    for (int i = 0; i < kTripleDoorSwitchCount; ++i) {
        Task* sw = TripleDoorSwitches[i];
        ASSERT_NE(sw, nullptr);
        sw->work->flags |= kWorkCarrying; // stood on
        int shot = 0, end = 0;
        TripleSwitchDoorExec(door);
        ASSERT_EQ(sw->work->mode, kDoorSwitchShot);
        while (sw->work->mode == kDoorSwitchShot) {
            TripleSwitchDoorExec(door);
            ++shot;
        }
        while (sw->work->mode == kDoorSwitchShotEnd) {
            TripleSwitchDoorExec(door);
            ++end;
        }
        shots.emplace_back(shot, end);
    }
    const std::vector<std::pair<int, int>> expected{{51, 50}, {51, 50}, {51, 231}};
    EXPECT_EQ(shots, expected);
    EXPECT_EQ(door->work->subMode, 7);
    // The last shot outlasts the door's rise of 0.2 a pass to 44: it is open.
    EXPECT_EQ(door->work->mode, kDoorOpen);
    EXPECT_FLOAT_EQ(door->work->objectFloat, kDoorRise);
}

TEST_F(VinecryptTest, EachActStartsOnItsRoad) {
    for (int act = 0; act < 3; ++act) {
        SCOPED_TRACE(act);
        DestroyAllTasks();
        InitTaskSystem();
        CurrentAct = static_cast<int16_t>(act);
        CreateStagePlayers();
        const TaskWork* p = PlayerTaskWorks[0];
        ASSERT_NE(p, nullptr);
        const float floor = VinecryptGroundHeight(act, p->position.x, p->position.z, -1.0e6f);
        EXPECT_GT(floor, -1.0e5f) << "off the act's road";
        EXPECT_GT(p->position.y, floor);
        EXPECT_LT(p->position.y, floor + 20.0f);
        // He stands on the act's first road, which goes on 300 ahead of him.
        const VinecryptRoad* road = nullptr;
        for (int i = 0; i < VinecryptRoadCount && road == nullptr; ++i)
            if (VinecryptRoads[i].act == act) road = &VinecryptRoads[i];
        ASSERT_NE(road, nullptr);
        const float dx = road->to.x - road->from.x, dz = road->to.z - road->from.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(VinecryptGroundHeight(act, p->position.x + 300.0f * dx / length,
                                        p->position.z + 300.0f * dz / length, -1.0e6f),
                  -1.0e5f);
    }
    // Brakklod's hunt starts on the floor by the dark room, inside its darkness.
    DestroyAllTasks();
    InitTaskSystem();
    CurrentCharacter = Character::Brakklod;
    CurrentAct = 1;
    CreateStagePlayers();
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    const TaskWork* b = PlayerTaskWorks[0];
    EXPECT_GT(VinecryptGroundHeight(1, b->position.x, b->position.z, -1.0e6f), -1.0e5f);
    const float dx = b->position.x - kDarkRoomCentre.x, dy = b->position.y - kDarkRoomCentre.y,
                dz = b->position.z - kDarkRoomCentre.z;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz) - kDarkRoomMargin, kDarkRoomEnter);
}

// The door switches and the float switches stand off the road round the
// snake's pool. Walking from act 0's road in steps of 10, never up or down
// more than 8 a step (no climbing a wall, no jumping down a cliff he could
// not climb back), a player reaches the top of the land at each switch, at
// the switch's own height, with no land above it that he could stand on
// instead (up to 150 above).
TEST(VinecryptLandTest, EverySwitchBesideThePoolIsReachedOverLandFromTheRoad) {
    BindVinecryptStageData();
    LandWorld world;
    world.Use(LandTableSlots[Level::Vinecrypt * kLandActCount + 0]);
    const auto floorBelow = [&](float x, float y, float z) {
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y, z, nullptr);
    };
    std::vector<Vec3> places;
    for (const DoorSwitchPlace& p : TripleDoorSwitchPlaces) places.push_back(p.position);
    for (const Vec3& p : FloatSwitchPlaces) places.push_back(p);
    for (const Vec3& at : places) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z);
        EXPECT_NEAR(floorBelow(at.x, at.y + 30.0f, at.z), at.y, 1.0f) << "the switch stands on land";
        for (float up = 40.0f; up <= 150.0f; up += 10.0f)
            EXPECT_LT(floorBelow(at.x, at.y + up, at.z), at.y + 1.0f) << "land " << up << " above the switch";
    }
    // The walk, from the middle of the road's stretch before the bend to
    // the door, within the stretch of ground round the pool.
    constexpr float kStep = 10.0f, kClimb = 8.0f, kMinX = 5000.0f, kMaxX = 6000.0f, kMinZ = 850.0f, kMaxZ = 2000.0f;
    const VinecryptRoad& road = VinecryptRoads[13];
    ASSERT_EQ(road.act, 0);
    const Vec3 seed{(road.from.x + road.to.x) / 2, road.from.y, (road.from.z + road.to.z) / 2};
    struct Spot {
        int i, k;
        float y;
    };
    std::map<std::pair<int, int>, std::vector<float>> seen;
    std::vector<Spot> open{{0, 0, floorBelow(seed.x, seed.y + 5.0f, seed.z)}};
    ASSERT_NEAR(open[0].y, seed.y, 1.0f);
    std::vector<Spot> reached;
    while (!open.empty()) {
        const Spot s = open.back();
        open.pop_back();
        std::vector<float>& ys = seen[{s.i, s.k}];
        if (std::any_of(ys.begin(), ys.end(), [&](float y) { return std::fabs(y - s.y) < 2.0f; })) continue;
        ys.push_back(s.y);
        reached.push_back(s);
        constexpr int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& side : kSides) {
            const int i = s.i + side[0], k = s.k + side[1];
            const float x = seed.x + kStep * static_cast<float>(i), z = seed.z + kStep * static_cast<float>(k);
            if (x < kMinX || x > kMaxX || z < kMinZ || z > kMaxZ) continue;
            const float y = floorBelow(x, s.y + kClimb, z);
            if (std::fabs(y - s.y) <= kClimb) open.push_back({i, k, y});
        }
    }
    for (const Vec3& at : places) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z);
        const bool onTop = std::any_of(reached.begin(), reached.end(), [&](const Spot& s) {
            const float x = seed.x + kStep * static_cast<float>(s.i), z = seed.z + kStep * static_cast<float>(s.k);
            return std::fabs(x - at.x) <= 8.0f && std::fabs(z - at.z) <= 8.0f && std::fabs(s.y - at.y) <= 1.0f;
        });
        EXPECT_TRUE(onTop) << "walked onto the switch from the road";
    }
    for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Vinecrypt, act);
}

} // namespace
