// Vellgrove's still props, all spawned at once from one set file through the
// field's list: each takes its kind's collision shapes, draws through its own
// exec, and ranges out when the player goes away, except the two shop props
// that never test their range.
#include <algorithm>
#include <vector>

#include "fields/vellgrove/clock.h"
#include "fields/vellgrove/props.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

class VellgrovePropsTest : public VellgroveTest {};

struct PropCase {
    uint16_t index;
    const char* name;
    int shapes;      // collision entries of the kind
    bool rangesOut;  // leaves when the player is far
};
const PropCase kProps[] = {
    {23, "O POLE", 1, true},          {35, "O KOMONOBIN", 1, true},    {36, "O KOMONOEXIT", 1, true},
    {37, "O KOMONOISUA", 2, true},    {38, "O KOMONOISUB", 2, true},   {39, "O KOMONOKEIKOTO", 0, true},
    {40, "O KOMONORMLT", 0, true},    {46, "O SIGNAL", 1, true},       {48, "O S1 CHAIR", 5, true},
    {49, "O S2 KASEKI", 0, false},    {50, "O S2 RADIO", 0, false},    {51, "O S2 ROBOT", 0, true},
    {52, "O S2 FRAME", 0, true},      {54, "O LFTESURI", 2, true},     {58, "O S2 AOROBOT", 0, true},
    {59, "O S2 BOXFUTA", 0, true},    {60, "O S2 BOXMI", 0, true},     {62, "O SYOUKAKI", 1, true},
    {64, "O POOLCHAIR", 1, true},     {65, "O PARASOL", 1, true},
};

TEST_F(VellgrovePropsTest, EveryPropSpawnsWithItsShapesAndRangesOutUnlessItNeverTests) {
    const ObjectList* list = ObjectListTable[Level::VellgroveFirst * kActCount + CurrentAct];
    std::vector<objtest::Placement> records;
    for (size_t i = 0; i < std::size(kProps); ++i) {
        ASSERT_STREQ(list->entries[kProps[i].index].name, kProps[i].name);
        ASSERT_NE(list->entries[kProps[i].index].main, nullptr) << kProps[i].name;
        records.push_back({kProps[i].index, 20.0f * static_cast<float>(i) - 200.0f, 0.0f, 30.0f});
    }
    UseFile(CurrentAct, records);
    PlacePlayer0(0, 0, 0);
    CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    for (int frame = 0; frame < 10; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, static_cast<int16_t>(std::size(kProps)));
    for (size_t i = 0; i < std::size(kProps); ++i) {
        const Task* t = SetStatusTable[i].task;
        ASSERT_NE(t, nullptr) << kProps[i].name;
        const int shapes = t->work->collision != nullptr ? t->work->collision->entryCount : 0;
        EXPECT_EQ(shapes, kProps[i].shapes) << kProps[i].name;
        EXPECT_EQ(t->work->rotation.x, 0) << kProps[i].name;
        EXPECT_TRUE(t->exec == ObjSmallPropExec || t->exec == DrawRangedSmallProp) << kProps[i].name;
        EXPECT_NE(PropTree(static_cast<VellgroveProp>(t->work->objectWord)), nullptr) << kProps[i].name;
    }
    // The player goes far away: the set manager spawns nothing more and
    // every prop but the two that never test leaves.
    player0->work->position = {5000.0f, 0.0f, 5000.0f};
    SetPlayerPosition(0, 5000.0f, 0.0f, 5000.0f);
    for (int frame = 0; frame < 10; ++frame) RunAllTasks();
    for (size_t i = 0; i < std::size(kProps); ++i) {
        const bool alive = (SetStatusTable[i].flags & kSetStatusAlive) != 0;
        EXPECT_EQ(alive, !kProps[i].rangesOut) << kProps[i].name;
    }
}

// The chairs' shapes stand 17 apart along the row.
TEST_F(VellgrovePropsTest, TheChairRowHasFiveSeats17Apart) {
    Task* chairs = Spawn(48, {0, 0, 0}, {0, 0, 10});
    ASSERT_NE(chairs, nullptr);
    for (int i = 0; i < kChairCount; ++i) {
        const CollisionEntry* e = GetCollisionEntry(chairs->work, static_cast<uint32_t>(i));
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->centre.z, kChairSpacing * static_cast<float>(i));
        EXPECT_FLOAT_EQ(e->a, 2.0f);
    }
}

} // namespace

namespace {

class BigClockTest : public VellgroveTest {};

// The clock reads 10:00 whenever it spawns; a minute passes once the frame
// count goes past 3600; past minute 60 the hour turns, past 12 it starts at 0.
TEST_F(BigClockTest, TheClockStartsAtTenAndGainsAMinuteEachMinuteOfPlay) {
    Task* clock = Spawn(41, {0, 0, 0}, {0, 0, 100});
    ASSERT_NE(clock, nullptr);
    TaskWork* tw = clock->work;
    EXPECT_EQ(BigClockHours(tw), 10);
    EXPECT_EQ(BigClockMinutes(tw), 0);
    for (int i = 0; i < kClockFramesPerMinute; ++i) RunAllTasks();
    EXPECT_EQ(BigClockMinutes(tw), 0);
    RunAllTasks();
    EXPECT_EQ(BigClockMinutes(tw), 1);
    EXPECT_EQ(BigClockHours(tw), 10);
    // 60 more minutes of 3601 frames: the hour turns over minute 60.
    for (int i = 0; i < 60 * (kClockFramesPerMinute + 1); ++i) RunAllTasks();
    EXPECT_EQ(BigClockHours(tw), 11);
    EXPECT_EQ(BigClockMinutes(tw), 0);
}

TEST_F(BigClockTest, TheHandsTurnClockwiseBySixDegreesAMinuteAndThirtyAnHour) {
    // 16-bit angles: 90 degrees is 0x4000.
    EXPECT_EQ(MinuteHandTurn(15), -0x4000);
    EXPECT_EQ(MinuteHandTurn(0), 0);
    EXPECT_EQ(HourHandTurn(3, 0), -0x4000);
    EXPECT_EQ(HourHandTurn(10, 0), -300 * 0x10000 / 360);
    EXPECT_EQ(HourHandTurn(9, 30), -(9 * 30 + 15) * 0x10000 / 360);
}

TEST_F(BigClockTest, ARespawnedClockStartsAtTenAgain) {
    Task* clock = Spawn(41, {0, 0, 0}, {0, 0, 100});
    for (int i = 0; i < 3 * (kClockFramesPerMinute + 1); ++i) RunAllTasks();
    EXPECT_EQ(BigClockMinutes(clock->work), 3);
    // Out of its 3100 units: gone; back in range: placed afresh.
    MovePlayer({0, 0, 4000});
    for (int i = 0; i < 5; ++i) RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0);
    MovePlayer({0, 0, 100});
    for (int i = 0; i < 5; ++i) RunAllTasks();
    ASSERT_NE(SetStatusTable[0].flags & kSetStatusAlive, 0);
    EXPECT_EQ(BigClockHours(SetStatusTable[0].task->work), 10);
    EXPECT_EQ(BigClockMinutes(SetStatusTable[0].task->work), 0);
}

} // namespace

namespace {

class PlanetTest : public VellgroveTest {};

TEST_F(PlanetTest, ThePlanetTurnsOnceEvery200Frames) {
    Task* planet = Spawn(69, {0, 0, 0}, {0, 0, 100});
    ASSERT_NE(planet, nullptr);
    TaskWork* tw = planet->work;
    ASSERT_NE(tw->collision, nullptr);
    EXPECT_EQ(tw->collision->entryCount, 1);
    EXPECT_FLOAT_EQ(tw->collision->entries[0].a, 30.0f);
    EXPECT_FLOAT_EQ(PlanetPhase(tw), 0.0f);
    for (int i = 0; i < 100; ++i) RunAllTasks();
    EXPECT_NEAR(PlanetPhase(tw), 0.5f, 0.001f);
    // Round again after 200: the phase wraps back from 1 to 0.
    float highest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        RunAllTasks();
        highest = std::max(highest, PlanetPhase(tw));
    }
    EXPECT_LT(highest, 1.0f);
    EXPECT_LT(std::min(PlanetPhase(tw), 1.0f - PlanetPhase(tw)), 0.006f);
}

} // namespace
