// The storage plant's control: the fog rows by act and clip level, the
// background task's act changes, the level task's act set-ups, Gub's drain
// puzzle remembered over restarts but not over a new visit.
#include <gtest/gtest.h>

#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/common/switches.h"
#include "objects/level_rows.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "stages/steamvault/steamvault.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class SteamvaultTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Ryn);
        Settings.clipLevel = 0;
        Steamvault = {};
        ResetSwitchFlags();
        RequestedTrack = CurrentTrack = -1;
        CurrentStageFog = {};
        FogEmulationRangeA[0] = FogEmulationRangeA[1] = FogEmulationRangeB[0] = FogEmulationRangeB[1] = 0.0f;
        EventSeenFlags[kSteamvaultGubEvent] = 0;
    }
    void TearDown() override {
        StageObjectTest::TearDown();
        Steamvault = {};
        EventSeenFlags[kSteamvaultGubEvent] = 0;
    }
    static Task* StartLevelTask() {
        Task* t = CreateTask(kTaskWork, 0, SteamvaultLevelTask);
        SteamvaultLevelTask(t);
        return t;
    }
    static Task* StartBgTask() {
        Task* t = CreateTask(kTaskWork, 0, SteamvaultBgTask);
        SteamvaultBgTask(t);
        return t;
    }
};

TEST_F(SteamvaultTest, FogRowsFollowTheActAndClipLevelWithTheSkyFarLowered) {
    struct Case {
        int16_t act;
        int32_t clip;
        float fogFar;
        uint32_t colour;
        uint32_t mode;
        float skyFar, viewFar;
    };
    const Case cases[] = {
        {0, 0, 2700.0f, 0xFF32837F, 1, -4000.0f, -1500.0f},
        {0, 1, 2700.0f, 0xFF32837F, 1, -4000.0f, -1250.0f},
        {1, 1, 1700.0f, 0xFF2020FF, 0, -4000.0f, -1500.0f},
        {1, 2, 1700.0f, 0xFF2020FF, 0, -4000.0f, -1100.0f},
        {2, 0, 1700.0f, 0xFF2020FF, 0, -3300.0f, -1350.0f},
        {2, 2, 1700.0f, 0xFF2020FF, 0, -3300.0f, -1100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << " clip " << c.clip);
        CurrentAct = c.act;
        Settings.clipLevel = c.clip;
        // Twice: the far value is lowered from the table, not from the last copy.
        SetSteamvaultFog();
        SetSteamvaultFog();
        EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, 1.0f);
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_EQ(CurrentStageFog.mode, c.mode);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[0], -1.0f);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[1], c.skyFar);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[0], -1.0f);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], c.viewFar);
        EXPECT_FLOAT_EQ(StageColourScale[1], 1.0f);
    }
}

TEST_F(SteamvaultTest, BackgroundSetsFogForActsZeroToTwoAndOnlyTheViewAfter) {
    Settings.clipLevel = 1;
    SetCameraPerspective(0x2000);
    Task* bg = StartBgTask();
    EXPECT_EQ(GetCameraPerspective(), kSteamvaultPerspective);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 2700.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -1250.0f);

    // Act 3 keeps act 0's fog on an act change.
    CurrentAct = 3;
    SteamvaultBgTask(bg);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 2700.0f);
    CurrentAct = 2;
    SteamvaultBgTask(bg);
    EXPECT_FLOAT_EQ(FogEmulationRangeB[1], -3300.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -1250.0f);

    // A background started in act 3 sets the view and no fog, and takes the
    // ranges of act 2 it would have kept: a far plane of 0 culls everything.
    CurrentStageFog = {};
    FogEmulationRangeA[0] = FogEmulationRangeA[1] = 0.0f;
    FogEmulationRangeB[0] = FogEmulationRangeB[1] = 0.0f;
    SetCameraPerspective(0x2000);
    CurrentAct = 3;
    Task* late = StartBgTask();
    EXPECT_EQ(GetCameraPerspective(), kSteamvaultPerspective);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 0.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -1250.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeB[1], -3300.0f);
    // Any mode but start and running ends the task.
    late->work->mode = 2;
    SteamvaultBgTask(late);
    EXPECT_EQ(late->exec, DestroyTask);
}

TEST_F(SteamvaultTest, ActStartsAndChangesRunTheActsSetUps) {
    Steamvault.CargoRideRequest = 1;
    Steamvault.TankState = kTankSideEmptied;
    LowerTankLevel = 0.0f;
    SetSwitchFlag(5, 1);
    Task* level = StartLevelTask();
    EXPECT_EQ(level->work->mode, kSteamvaultRunning);
    EXPECT_EQ(RequestedTrack, kSteamvaultMusicAct0);
    EXPECT_FLOAT_EQ(LowerTankLevel, -80.0f);
    EXPECT_EQ(Steamvault.TankState, kTankIdle);
    EXPECT_EQ(GetSwitchFlag(5), 0);

    // Act 4 takes act 2's set-up: music 80 and the cargo hall made ready.
    SetSwitchFlag(kRideLeverFlag, 1);
    CurrentAct = 4;
    SteamvaultLevelTask(level);
    EXPECT_EQ(RequestedTrack, kSteamvaultMusicLater);
    EXPECT_EQ(Steamvault.CargoRideRequest, 0);
    EXPECT_EQ(GetSwitchFlag(kRideLeverFlag), 0);
    EXPECT_EQ(Steamvault.actSetUp, 4);

    // Act 1 clears the box slots; a later pass in the same act does nothing.
    Steamvault.BoxSlotFlags[3] = 1;
    CurrentAct = 1;
    SteamvaultLevelTask(level);
    EXPECT_EQ(GetBoxSlotFlag(3), 0);
    Steamvault.BoxSlotFlags[3] = 1;
    SteamvaultLevelTask(level);
    EXPECT_EQ(GetBoxSlotFlag(3), 1);
    EXPECT_EQ(GetBoxSlotFlag(8), 0);
    EXPECT_EQ(GetBoxSlotFlag(-1), 0);
}

TEST_F(SteamvaultTest, OtherCharactersNeverLeaveTheRunningMode) {
    for (uint16_t character : {Character::Zibex, Character::Ryn, Character::Brakklod}) {
        SetCurrentCharacterOnly(character);
        Task* level = StartLevelTask();
        SetSwitchFlag(kGubEventSwitchFlag, 1);
        SetSwitchFlag(kDrainSwitchFlag, 1);
        SteamvaultLevelTask(level);
        EXPECT_EQ(level->work->mode, kSteamvaultRunning) << character;
        EXPECT_EQ(Steamvault.SteamvaultDrainSwitchSaved, 0) << character;
        FreeTask(level);
    }
}

TEST_F(SteamvaultTest, GubsPuzzleIsKeptOverARestartButNotOverANewVisit) {
    SetCurrentCharacterOnly(Character::Gub);
    EventSeenFlags[kSteamvaultGubEvent] = 1;
    Task* level = StartLevelTask();
    EXPECT_EQ(level->work->mode, kSteamvaultGubStart);
    SteamvaultLevelTask(level);
    EXPECT_EQ(level->work->mode, kSteamvaultGubStart); // flag 20 still off

    // The event was seen: no event, and with track 79 playing no new request.
    SetSwitchFlag(kGubEventSwitchFlag, 1);
    SteamvaultLevelTask(level);
    EXPECT_EQ(level->work->mode, kSteamvaultGubEventWait);
    RequestedTrack = -1;
    CurrentTrack = kSteamvaultMusicAct0;
    SteamvaultLevelTask(level);
    EXPECT_EQ(level->work->mode, kSteamvaultGubWatch);
    EXPECT_EQ(RequestedTrack, -1);

    SteamvaultLevelTask(level);
    EXPECT_EQ(Steamvault.SteamvaultDrainSwitchSaved, 0);
    SetSwitchFlag(kDrainSwitchFlag, 1);
    Steamvault.TankPlugFlags = kTankPlugOut;
    SteamvaultLevelTask(level);
    EXPECT_EQ(Steamvault.SteamvaultDrainSwitchSaved, 1);
    EXPECT_EQ(Steamvault.SteamvaultPlugPulledSaved, 1);

    // A life lost: the act starts again with a new level task; the set-up
    // and its start put the switch and the plug back.
    FreeTask(level);
    ResetSwitchFlags();
    Steamvault.TankPlugFlags = 0;
    level = StartLevelTask();
    EXPECT_EQ(GetSwitchFlag(kDrainSwitchFlag), 1);
    EXPECT_EQ(Steamvault.TankPlugFlags & kTankPlugOut, kTankPlugOut);
    SteamvaultLevelTask(level);
    EXPECT_EQ(level->work->mode, kSteamvaultGubWatch);

    // A new visit loads the level's files, which forgets the puzzle.
    FillLevelTablesFromRows();
    LoadStageFiles();
    EXPECT_EQ(Steamvault.SteamvaultDrainSwitchSaved, 0);
    EXPECT_EQ(Steamvault.SteamvaultPlugPulledSaved, 0);
    ReleaseStageFiles(0);
}

} // namespace
