// The plant's elevator cabin: each act's row, the ride down with its carried
// motion and sounds, the doors at the bottom, and who loses control when.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/steamvault/elevator.h"
#include "stages/steamvault/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class SteamvaultElevatorTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        SetCurrentCharacterOnly(Character::Ryn);
        PlayerWorks[0] = &record_;
        EnableControl();
        StopAllSounds();
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        EnableControl();
        StageObjectTest::TearDown();
    }
    // A cabin placed beside its row: the row, not the set, places it.
    Task* Place(int16_t act) {
        CurrentAct = act;
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, ElevatorMain);
        const Vec3 row = ElevatorRows[act].start;
        t->work->position = {row.x + 100.0f, row.y - 50.0f, row.z - 100.0f};
        ElevatorMain(t);
        return t;
    }
    void StandOn(Task* cabin) {
        TaskWork* p = player_->work;
        p->position = {cabin->work->position.x, cabin->work->position.y + kElevatorFloorHeight,
                       cabin->work->position.z};
        p->flags |= kPlayerOnGround;
        record_.standingOn = cabin;
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    PlayerWork record_{};
};

TEST_F(SteamvaultElevatorTest, EachActsCabinStandsAtItsRow) {
    const Vec3 rows[4] = {
        {0.0f, 235.5f, 51.5f}, {-20.0f, 255.5f, 73.0f}, {-20.0f, 485.5f, 73.0f}, {0.0f, 15.5f, 150.0f}};
    const int8_t modes[4] = {kElevatorWaiting, kElevatorStanding, kElevatorWaiting, kElevatorWaiting};
    for (int16_t act = 0; act < 4; ++act) {
        SCOPED_TRACE(act);
        player_->work->position = rows[act];
        Task* t = Place(act);
        EXPECT_FLOAT_EQ(t->work->position.x, rows[act].x);
        EXPECT_FLOAT_EQ(t->work->position.y, rows[act].y);
        EXPECT_FLOAT_EQ(t->work->position.z, rows[act].z);
        EXPECT_EQ(t->work->mode, modes[act]);
        ASSERT_NE(t->work->workPtrB, nullptr);
        FreeTask(t);
        DestroyTask(t);
    }
}

TEST_F(SteamvaultElevatorTest, ActZerosCabinTakesItsRiderDownAndOpens) {
    for (uint16_t character : {Character::Ryn, Character::Gub}) {
        SCOPED_TRACE(character);
        SetCurrentCharacterOnly(character);
        EnableControl();
        record_.standingOn = nullptr;
        player_->work->position = ElevatorRows[0].start;
        Task* t = Place(0);
        ElevatorMain(t);
        EXPECT_EQ(t->work->mode, kElevatorWaiting); // nobody on it
        StandOn(t);
        int passes = 0;
        ElevatorMain(t);
        ASSERT_EQ(t->work->mode, kElevatorGoingDown);
        // Only Gub is held while it goes down.
        ElevatorMain(t);
        EXPECT_EQ(IsControlEnabled() != 0, character != Character::Gub);
        EXPECT_FLOAT_EQ(t->extWork->Carry(0).displacement.y, -kElevatorSpeed);
        EXPECT_TRUE(SoundPosted(kElevatorMoveSound));
        passes = 1;
        while (t->work->mode == kElevatorGoingDown && passes < 1000) {
            ElevatorMain(t);
            ++passes;
        }
        // 230 down at 0.6 a pass: 384 passes (the last one short), then the stop.
        EXPECT_EQ(passes, 385);
        EXPECT_FLOAT_EQ(t->work->position.y, 5.5f);
        EXPECT_FLOAT_EQ(t->extWork->Carry(0).displacement.y, 0.0f);
        EXPECT_TRUE(SoundPosted(kElevatorStopSound));
        int opening = 0;
        while (t->work->mode == kElevatorOpening && opening < 1000) {
            ElevatorMain(t);
            ++opening;
        }
        // 0.02 a pass from 1: 50 passes, one more where single precision
        // leaves a crumb above 0.
        EXPECT_GE(opening, 50);
        EXPECT_LE(opening, 51);
        EXPECT_EQ(t->work->mode, kElevatorOpen);
        EXPECT_FLOAT_EQ(t->work->scale.x, -25.0f);
        EXPECT_FLOAT_EQ(t->work->scale.y, -24.0f);
        EXPECT_NE(IsControlEnabled(), 0);
        FreeTask(t);
        DestroyTask(t);
    }
}

TEST_F(SteamvaultElevatorTest, ActTwosCabinHoldsOnlyARiderInIt) {
    // A respawn outside the cabin keeps control.
    player_->work->position = {-20.0f, 266.0f, -200.0f};
    Task* away = Place(2);
    EXPECT_NE(IsControlEnabled(), 0);
    FreeTask(away);
    DestroyTask(away);
    // In the cabin at the act's start: held until the doors open at 255.5.
    player_->work->position = {-20.0f, 496.0f, 73.0f};
    Task* t = Place(2);
    EXPECT_EQ(IsControlEnabled(), 0);
    StandOn(t);
    for (int pass = 0; pass < 1000 && t->work->mode != kElevatorOpen; ++pass) {
        ElevatorMain(t);
        if (t->work->mode != kElevatorOpen) EXPECT_EQ(IsControlEnabled(), 0) << pass;
    }
    EXPECT_FLOAT_EQ(t->work->position.y, 255.5f);
    EXPECT_NE(IsControlEnabled(), 0);
}

} // namespace

// Act 3 starts its player in the cabin at the head of the road: he stands on
// its floor, not on the road under it, so it takes him down and opens; at
// the bottom its floor is the road's top, so he walks straight out.
TEST_F(SteamvaultElevatorTest, ActThreesCabinSetsItsRiderDownOnTheRoadAndOpens) {
    // Every character's act-3 row (the stage select's and Ryn's) stands on the floor.
    std::vector<Vec3> starts;
    for (const StartPositionRecord* r : StartPositionTables)
        for (; r != nullptr && r->level != kLevelListEnd; ++r)
            if (r->level == Level::Steamvault && r->act == 3) starts.push_back({r->x, r->y, r->z});
    ASSERT_GE(starts.size(), 2u);
    const Vec3 at = starts.front();
    const float road = SteamvaultGroundHeight(3, at.x, at.y, at.z, -1000.0f);
    EXPECT_GT(at.y, road) << "the start stands above the road, on the cabin";
    player_->work->position = at;
    Task* t = Place(3);
    for (const Vec3& p : starts)
        EXPECT_FLOAT_EQ(t->work->position.y + kElevatorFloorHeight, p.y) << "its floor under the start";
    StandOn(t);
    for (int pass = 0; pass < 1000 && t->work->mode != kElevatorOpen; ++pass)
        ElevatorMain(t);
    EXPECT_EQ(t->work->mode, kElevatorOpen);
    EXPECT_FLOAT_EQ(t->work->position.y + kElevatorFloorHeight, road);
    EXPECT_NE(IsControlEnabled(), 0);
}
