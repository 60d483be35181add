// Vellgrove's lifts, spawned from a set file through the field's own object
// list: the cabins open for a player near, take one who waits on the inner
// spot and wait for their service conditions; the elevator box sends a
// player on its floor to the harbour act; the shaft platform eases between
// its stops and obeys event flag 2.
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "fields/vellgrove/lifts.h"
#include "fields/vellgrove/models.h"
#include "objects/object_lists.h"
#include "platform/kv/model.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

using namespace objtest;

// The kinds' places in the field's list.
constexpr uint16_t kElevator = 31, kEleboxIn = 32, kEleboxOut = 33, kHotel = 70, kView = 71, kRushvane = 72;

class VellgroveLiftsTest : public VellgroveTest {};

TEST_F(VellgroveLiftsTest, TheFieldListPlacesEachLiftWithItsStartRoutine) {
    const ObjectList* list = ObjectListTable[Level::VellgroveFirst * kActCount + 4];
    ASSERT_NE(list, nullptr);
    const struct {
        uint16_t index;
        TaskFunc main;
        const char* name;
    } rows[] = {{kElevator, InitElevator, "O ELEVATOR"},       {kEleboxIn, InitEleboxIn, "O ELEBOX IN"},
                {kEleboxOut, InitEleboxOut, "O ELEBOX OUT"},   {kHotel, InitHotelElevator, "O HOTEL ELE"},
                {kView, InitViewElevator, "O TENBOU ELE"},     {kRushvane, InitRushvaneElevator, "O RUSHVANE ELE"}};
    for (const auto& row : rows) {
        ASSERT_LT(row.index, list->count);
        EXPECT_EQ(list->entries[row.index].main, row.main) << row.name;
        EXPECT_STREQ(list->entries[row.index].name, row.name);
    }
}

TEST_F(VellgroveLiftsTest, TheHotelCabinOpensForANearPlayerAndTakesOneWhoWaitsOnTheInnerSpot) {
    Task* cabin = Spawn(kHotel, {0, 0, 0}, {0, 0, 40});
    ASSERT_NE(cabin, nullptr);
    TaskWork* tw = cabin->work;
    for (int i = 0; i < 20; ++i) RunAllTasks();
    // Its frame is land: one dynamic node, held by the frame's child.
    EXPECT_EQ(DynamicCollisionList.count, 1);
    ASSERT_NE(cabin->firstChild, nullptr);
    EXPECT_NE(cabin->firstChild->work->flags & 0x0100, 0);
    EXPECT_EQ(tw->mode, kCabinShut) << "40 away is too far";
    MovePlayer({0, 0, 15});
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinOpen; }), 0);
    EXPECT_FLOAT_EQ(CabinOpening(tw), 5.0f);
    // The open doors stand aside: the leaves at 5 + 2 x 5 and the shut door gone.
    EXPECT_FLOAT_EQ(GetCollisionEntry(tw, 0)->centre.x, 15.0f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(tw, 1)->centre.x, -15.0f);
    EXPECT_NE(GetCollisionEntry(tw, 2)->flags & kEntryDisabled, 0u);

    // The inner spot lies 18 back into the cabin (toward -z at yaw 0). A
    // player who steps off it after 30 frames starts counting again.
    MovePlayer({0, 0, -18});
    for (int i = 0; i < 30; ++i) RunAllTasks();
    EXPECT_EQ(CabinInnerSteps(tw), 30u);
    MovePlayer({0, 0, -5});
    RunAllTasks();
    EXPECT_EQ(CabinInnerSteps(tw), 0u);
    MovePlayer({0, 0, -18});
    const int frames = RunUntil([&] { return tw->mode == kCabinClosingToTravel; });
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(NextLevel, -1) << "nothing until the doors have shut";
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinGone; }), 0);
    EXPECT_EQ(NextLevel, Level::GardenFirst);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 0);
}

TEST_F(VellgroveLiftsTest, AnOpenCabinShutsOnlyAfter110FramesAndOnlyWithThePlayerGone) {
    Task* cabin = Spawn(kHotel, {0, 0, 0}, {0, 0, 15});
    TaskWork* tw = cabin->work;
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinOpen; }), 0);
    MovePlayer({0, 0, 100});
    EXPECT_EQ(RunUntil([&] { return tw->mode == kCabinClosing; }), 111);
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinShut; }), 0);
    // Shut again: the one door across, the leaves off.
    EXPECT_EQ(GetCollisionEntry(tw, 0)->flags & kEntryDisabled, kEntryDisabled);
    EXPECT_EQ(GetCollisionEntry(tw, 2)->flags & kEntryDisabled, 0u);
    EXPECT_EQ(NextLevel, -1);
}

// A player taken by a cabin turns to face as the cabin does: toward its
// doors from the inner spot, at any yaw the set file gives it.
class VellgroveCabinFacingTest : public VellgroveLiftsTest, public testing::WithParamInterface<int16_t> {
protected:
    void TearDown() override {
        PlayerMotionWorks[0] = nullptr;
        VellgroveLiftsTest::TearDown();
    }
    MotionWork motion_{};
};

TEST_P(VellgroveCabinFacingTest, TheRiderFacesTheDoors) {
    const Angle yaw = GetParam();
    // The doors' side: the cabin's front, as far out as the test above.
    const Vec3 front{kvSin(yaw), 0.0f, kvCos(yaw)};
    const auto out = [&](float d) { return Vec3{front.x * d, 0.0f, front.z * d}; };
    Task* cabin = Spawn(kHotel, {0, 0, 0}, out(40.0f), static_cast<int16_t>(yaw));
    ASSERT_NE(cabin, nullptr);
    TaskWork* tw = cabin->work;
    PlayerMotionWorks[0] = &motion_;
    player0->work->rotation.y = yaw + 0x2345; // any way but the right one
    MovePlayer(out(15.0f));
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinOpen; }), 0);
    MovePlayer(out(-18.0f));
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinClosingToTravel; }), 0);
    // His forward (his +x in the world) points from where he stands to the doors.
    Vec3 forward{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(player0->work, &forward);
    EXPECT_NEAR(forward.x, front.x, 1e-3f);
    EXPECT_NEAR(forward.z, front.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FourYaws, VellgroveCabinFacingTest, testing::Values(0, 0x4000, -0x8000, -0x4000));

TEST_F(VellgroveLiftsTest, ServiceConditionsFollowTheCharacterAndFlags) {
    struct Case {
        int character;
        std::initializer_list<int> flags;
        bool view, rushvane, running;
    };
    const Case cases[] = {
        {Character::Zibex, {}, false, false, false},
        {Character::Zibex, {140}, false, true, false},
        {Character::Zibex, {140, 170}, false, false, false},
        {Character::Zibex, {140, 170, 171}, false, true, false},
        {Character::Zibex, {137}, false, false, true},
        {Character::Torvy, {198}, false, true, false},
        {Character::Torvy, {198, 227}, false, false, false},
        {Character::Torvy, {198, 227, 73}, false, true, false},
        {Character::Torvy, {199}, false, false, true},
        {Character::Brakklod, {300}, true, false, false},
        {Character::Brakklod, {300, 291}, false, false, false},
        {Character::Brakklod, {261}, false, false, true},
        {Character::Ryn, {300, 140, 324}, false, false, true},
        {Character::Q702, {387}, false, false, true},
        {Character::Gub, {450}, false, false, false},
        {Character::Gub, {450, 471}, false, false, true},
    };
    for (const Case& c : cases) {
        ClearFlags();
        SetCurrentCharacterOnly(static_cast<uint16_t>(c.character));
        for (int n : c.flags) SetEventFlag(n);
        EXPECT_EQ(IsViewElevatorOpen(), c.view) << "character " << c.character;
        EXPECT_EQ(IsRushvaneElevatorOpen(), c.rushvane) << "character " << c.character;
        EXPECT_EQ(IsElevatorRunning(), c.running) << "character " << c.character;
    }
}

TEST_F(VellgroveLiftsTest, TheViewCabinWaitsShutUntilItsConditionHolds) {
    SetCurrentCharacterOnly(Character::Brakklod);
    Task* cabin = Spawn(kView, {0, 0, 0}, {0, 0, 10});
    for (int i = 0; i < 30; ++i) RunAllTasks();
    EXPECT_EQ(cabin->exec, ObjElevatorWait);
    EXPECT_EQ(cabin->work->mode, kCabinShut) << "a near player does not open a cabin out of service";
    SetEventFlag(300);
    RunAllTasks();
    EXPECT_EQ(cabin->exec, ObjElevatorExec);
    ASSERT_GT(RunUntil([&] { return cabin->work->mode == kCabinOpening; }, 5), 0);
}

TEST_F(VellgroveLiftsTest, TheRushvaneCabinTakesThePlayerToTheCityRoads) {
    SetEventFlag(140);
    Task* cabin = Spawn(kRushvane, {100, 0, 100}, {100, 0, 110});
    TaskWork* tw = cabin->work;
    EXPECT_EQ(cabin->exec, ObjElevatorExec);
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinOpen; }), 0);
    MovePlayer({100, 0, 100 - 18});
    ASSERT_GT(RunUntil([&] { return tw->mode == kCabinGone; }), 0);
    EXPECT_EQ(NextLevel, Level::Rushvane);
    EXPECT_EQ(NextAct, 0);
}

// A cabin turned a quarter (yaw 0x4000) has its inner spot 18 along -x.
TEST_F(VellgroveLiftsTest, TheInnerSpotTurnsWithTheCabin) {
    Task* cabin = Spawn(kHotel, {0, 0, 0}, {0, 0, 10}, 0x4000);
    ASSERT_EQ(cabin->work->rotation.y, 0x4000);
    ASSERT_GT(RunUntil([&] { return cabin->work->mode == kCabinOpen; }), 0);
    MovePlayer({0, 0, -18});
    for (int i = 0; i < 10; ++i) RunAllTasks();
    EXPECT_EQ(CabinInnerSteps(cabin->work), 0u);
    MovePlayer({-18, 0, 0});
    for (int i = 0; i < 10; ++i) RunAllTasks();
    EXPECT_EQ(CabinInnerSteps(cabin->work), 10u);
}

TEST_F(VellgroveLiftsTest, TheElevatorBoxTakesAPlayerOnItsFloorToTheHarbourAct) {
    Task* box = Spawn(kEleboxIn, {0, 0, 0}, {0, 0, 60});
    ASSERT_NE(box, nullptr);
    TaskWork* tw = box->work;
    EXPECT_EQ(box->exec, ObjEleboxShut);
    MovePlayer({0, 0, 25});
    ASSERT_GT(RunUntil([&] { return box->exec == ObjEleboxOpen; }), 0);
    EXPECT_FLOAT_EQ(EleboxDoorFrame(tw), 7.0f);
    // Standing inside on its floor: the land collision names the box.
    MovePlayer({0, 1, -12});
    playerWork.standingOn = box;
    RunAllTasks();
    EXPECT_EQ(box->exec, ObjEleboxClosing);
    // The doors close from 7 by 0.2 a frame, then four frames to go.
    ASSERT_GT(RunUntil([&] { return box->exec == ObjEleboxDepart; }), 0);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(RunUntil([&] { return NextLevel != -1; }), 4);
    EXPECT_EQ(NextLevel, Level::VellgroveFirst);
    EXPECT_EQ(NextAct, 3);
    EXPECT_EQ(GetEntrance(), 2);
}

TEST_F(VellgroveLiftsTest, TheElevatorBoxShutsAgainWhenThePlayerWalksAway) {
    Task* box = Spawn(kEleboxIn, {0, 0, 0}, {0, 0, 25});
    TaskWork* tw = box->work;
    ASSERT_GT(RunUntil([&] { return box->exec == ObjEleboxOpen; }), 0);
    MovePlayer({0, 0, 100});
    ASSERT_GT(RunUntil([&] { return box->exec == ObjEleboxShut; }), 0);
    EXPECT_FLOAT_EQ(EleboxDoorFrame(tw), 0.0f);
    EXPECT_EQ(NextLevel, -1);
    // Shut, the leaves meet in the middle: each 5 wide at x -5 and 5.
    EXPECT_FLOAT_EQ(GetCollisionEntry(tw, 0)->centre.x, -5.0f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(tw, 1)->centre.x, 5.0f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(tw, 0)->a, 5.0f);
}

TEST_F(VellgroveLiftsTest, TheOuterElevatorBoxNeverOpens) {
    Task* box = Spawn(kEleboxOut, {0, 0, 0}, {0, 0, 5});
    for (int i = 0; i < 60; ++i) RunAllTasks();
    EXPECT_EQ(box->exec, ObjEleboxShut);
    EXPECT_FLOAT_EQ(EleboxDoorFrame(box->work), 0.0f);
    EXPECT_EQ(box->work->collision->entryCount, 3);
}

TEST_F(VellgroveLiftsTest, ThePlatformIsOutOfServiceUntilTheCharactersFlagIsSet) {
    Task* platform = Spawn(kElevator, {0, 100, 0}, {0, 0, 200});
    const Model* model = static_cast<const Model*>(LiftTrees().platform->model);
    EXPECT_EQ(platform->exec, ObjElevatorOutOfService);
    EXPECT_NE(model->materials[0].attributes & kOutOfServiceLook, 0u);
    EXPECT_NE(model->materials[1].attributes & kOutOfServiceLook, 0u);
    SetEventFlag(137);
    RunAllTasks();
    EXPECT_EQ(platform->exec, ObjElevatorIdle);
    EXPECT_EQ(model->materials[0].attributes & kOutOfServiceLook, 0u);
    EXPECT_EQ(model->materials[1].attributes & kOutOfServiceLook, 0u);
}

TEST_F(VellgroveLiftsTest, ThePlatformEasesDownWhenCalledFromBelowAndBackUpWhenLeft) {
    SetEventFlag(137);
    // Starts at its top stop, 47 above the low one; the player away.
    Task* platform = Spawn(kElevator, {0, 100, 0}, {0, 53, 200});
    TaskWork* tw = platform->work;
    EXPECT_EQ(platform->exec, ObjElevatorIdle);
    EXPECT_FLOAT_EQ(PlatformHeightAt(0, 53.0f), 100.0f);
    for (int i = 0; i < 30; ++i) RunAllTasks();
    EXPECT_FLOAT_EQ(tw->position.y, 100.0f);
    // Called: the player at the low stop, within 50.
    MovePlayer({30, 53, 0});
    ASSERT_GT(RunUntil([&] { return platform->exec == ObjElevatorGoingDown; }), 0);
    MovePlayer({45, 53, 0}); // out of the shaft, still by the landing
    EXPECT_EQ(RunUntil([&] { return PlatformStep(tw) == kPlatformBottomStep; }), kPlatformBottomStep);
    EXPECT_NEAR(tw->position.y, 53.0f, 0.01f);
    // The ease: slow at the stops, fastest midway.
    const float nearTop = PlatformHeightAt(0, 53) - PlatformHeightAt(1, 53);
    const float midway = PlatformHeightAt(48, 53) - PlatformHeightAt(49, 53);
    EXPECT_GT(nearTop, 0.0f);
    EXPECT_LT(nearTop * 40.0f, midway);
    // Left alone at the bottom (the player walked off), it rises again after its stop.
    MovePlayer({0, 53, 200});
    ASSERT_GT(RunUntil([&] { return platform->exec == ObjElevatorGoingUp; }), 60);
    ASSERT_GT(RunUntil([&] { return PlatformStep(tw) == 0; }), 0);
    EXPECT_FLOAT_EQ(tw->position.y, 100.0f);
}

TEST_F(VellgroveLiftsTest, AGoingDownPlatformTurnsBackOverAPlayerInTheShaft) {
    SetEventFlag(137);
    Task* platform = Spawn(kElevator, {0, 100, 0}, {30, 53, 0});
    ASSERT_GT(RunUntil([&] { return platform->exec == ObjElevatorGoingDown; }), 0);
    for (int i = 0; i < 20; ++i) RunAllTasks();
    const int32_t step = PlatformStep(platform->work);
    ASSERT_GT(step, 0);
    MovePlayer({0, 53, 0}); // right under it
    RunAllTasks();
    EXPECT_EQ(platform->exec, ObjElevatorGoingUp);
    RunAllTasks();
    EXPECT_LT(PlatformStep(platform->work), step);
}

TEST_F(VellgroveLiftsTest, EventFlagTwoHoldsThePlatformAtAStopOrShuttlesIt) {
    SetEventFlag(137);
    Task* platform = Spawn(kElevator, {0, 100, 0}, {0, 200, 300});
    TaskWork* tw = platform->work;
    // 2: at the bottom at once, and held there while it stays 2.
    SetEventFlagByte(kElevatorCommandFlag, kCommandBottom);
    for (int i = 0; i < 200; ++i) {
        RunAllTasks();
        ASSERT_EQ(PlatformStep(tw), kPlatformBottomStep) << "frame " << i;
        ASSERT_NEAR(tw->position.y, 53.0f, 0.01f);
    }
    // 1: at the top at once.
    SetEventFlagByte(kElevatorCommandFlag, kCommandTop);
    RunAllTasks();
    EXPECT_EQ(PlatformStep(tw), 0);
    EXPECT_FLOAT_EQ(tw->position.y, 100.0f);
    // 3: down, up and down again without anyone near.
    SetEventFlagByte(kElevatorCommandFlag, kCommandShuttle);
    int bottoms = 0, tops = 0;
    int32_t last = PlatformStep(tw);
    for (int i = 0; i < 600; ++i) {
        RunAllTasks();
        const int32_t step = PlatformStep(tw);
        if (step == kPlatformBottomStep && last != kPlatformBottomStep) ++bottoms;
        if (step == 0 && last != 0) ++tops;
        last = step;
    }
    EXPECT_GE(bottoms, 2);
    EXPECT_GE(tops, 1);
}

} // namespace
