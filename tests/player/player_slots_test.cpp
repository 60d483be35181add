// Player slots: registration and release on the game heap, the physics copy,
// upgrade bits, accessors, history and the underwater count.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "player/player_effects.h"
#include "player_fixture.h"

namespace {

// Checks what a player slot owns and reports, from registration to release. Spawn fills the slot's
// work, physics copy, upgrade bits and position history and creates an auxiliary task; the
// accessors then read these by slot number, and ResetPlayerAction is called once per simulated
// frame to clear frame state and count time under water. The tests call these functions directly
// instead of running the task lists, so frame counts are exact. CountTasks walks one list to tell
// whether the countdown task was created, and how often.
int CountTasks(int list, TaskFunc exec) {
    int n = 0;
    for (Task* t = TaskListHeads[list]; t; t = t->next) n += t->exec == exec;
    return n;
}

TEST(PlayerSlotsTest, RegisterThenFreeLeavesTheHeapBalanced) {
    PlayerWorld world;
    const uint32_t before = FreeHeapBytes();
    Task* t = world.Spawn(0, 2, {1, 2, 3});
    ASSERT_NE(t, nullptr);
    PlayerWork* pw = GetPlayerWork(0);
    ASSERT_NE(pw, nullptr);
    EXPECT_LT(FreeHeapBytes(), before);
    EXPECT_EQ(PlayerMotion(t->motionWork)->player, pw);
    EXPECT_EQ(pw->params.jumpHoldLimit, 60);
    EXPECT_FLOAT_EQ(pw->physics[PhysParam::SpeedThreshold9], 0.49f); // Torvy's row
    EXPECT_FLOAT_EQ(pw->shadowSize, 3.5f * 0.2f);
    // The pointer refers to a field of the same PlayerWork, so a block that is copied or moved
    // would keep pointing at the old one.
    EXPECT_EQ(pw->motion.speedSource, &pw->localSpeed.x);
    EXPECT_EQ(t->work->spareByteA, 1);
    EXPECT_EQ(t->work->scale.x, 1.0f);
    // The auxiliary task knows its slot by its z scale.
    Task* aux = TaskListHeads[2];
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->work->scale.z, 0.0f);

    // Releasing the slot frees the player work but leaves both tasks to be destroyed by hand. The
    // motion work belongs to the task and outlives the player, so its back pointer has to be
    // cleared or it would point at freed memory.
    FreePlayerSlot(0);
    EXPECT_EQ(GetPlayerWork(0), nullptr);
    EXPECT_EQ(GetPlayerTask(0), nullptr);
    EXPECT_EQ(PlayerMotion(t->motionWork)->player, nullptr);
    DestroyTask(aux);
    DestroyTask(t);
    EXPECT_EQ(FreeHeapBytes(), before);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

TEST(PlayerSlotsTest, PhysicsRowsMatchTheTable) {
    struct Case { int character; int k; float value; };
    // Decimals are the nearest of the stored values.
    const Case cases[] = {{0, 26, -0.2825f}, {1, 28, 8.5f}, {3, 29, 11.4f}, {5, 30, 0.04f},
                          {6, 18, -0.25f},   {7, 2, 5.0f},  {7, 3, 8.0f},   {7, 30, 0.135f}};
    // k is the parameter number counted from 1, so parameter 26 is read from values[25].
    for (const Case& c : cases) {
        const float v = PlayerPhysicsTable[c.character].values[c.k - 1];
        EXPECT_NEAR(v, c.value, 1e-6f) << "character " << c.character << " parameter " << c.k;
    }
}

TEST(PlayerSlotsTest, UpgradeBitsComeFromEventFlagsByCharacter) {
    PlayerWorld world;
    // The flags are set before the spawns and are global, so they are cleared again at the end for
    // the tests that follow.
    for (int f : {141, 142, 205, 281, 338, 393, 464}) SetEventFlag(f);
    struct Case { int character; uint16_t bits; };
    const Case cases[] = {{0, 0x000B}, {1, 0}, {2, 0x0008}, {3, 0x0040}, {4, 0}, {5, 0x0100}, {6, 0x1400}, {7, 0x1000}};
    for (const Case& c : cases) {
        ASSERT_NE(world.Spawn(c.character, c.character, {0, 0, 0}), nullptr);
        EXPECT_EQ(GetPlayerWork(c.character)->upgradeBits, c.bits) << "character " << c.character;
    }
    for (int f : {141, 142, 205, 281, 338, 393, 464}) ClearEventFlag(f);
}

TEST(PlayerSlotsTest, AccessorsAndSearchesOnEmptyAndFullSlots) {
    PlayerWorld world;
    EXPECT_EQ(GetPlayerWork(8), nullptr);
    EXPECT_EQ(GetPlayerTask(-1), nullptr);
    EXPECT_EQ(GetPlayerHistory(8, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(CountPlayers(), 0u);
    const Vec3 origin{0, 0, 0};
    // With no players the answer is 0 as well, so a result of 0 does not prove that slot 0 is in
    // use.
    EXPECT_EQ(FindNearestPlayer(&origin), 0);
    Task* a = world.Spawn(0, 0, {10, 0, 0});
    Task* b = world.Spawn(3, 6, {4, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CountPlayers(), 2u);
    EXPECT_EQ(FindNearestPlayer(&origin), 3);
    EXPECT_EQ(GetCharacterOfPlayerTask(b), 6);
    EXPECT_EQ(GetCharacterOfPlayerTask(nullptr), -1);
    EXPECT_EQ(GetPlayerCharacter(3), 6u);
    // Registration leaves this byte at 1, so the two players now differ, and the search from slot
    // 3 has to come back with the other one.
    b->work->spareByteA = 3;
    EXPECT_EQ(FindPartnerSlot(3), 0u);
    // An airborne player reports no speed and leaves the caller's value.
    float speed = -1.0f;
    EXPECT_EQ(GetPlayerForwardSpeed(0, &speed), 0u);
    EXPECT_EQ(speed, -1.0f);
    // Player 0 stands at (10, 0, 0), straight below this point and 1 away in height. Radius 0 and
    // height 1 are thus both met exactly, which shows that the limits are inclusive; 0.99 just
    // misses.
    const Vec3 c{10, 1, 0};
    EXPECT_EQ(IsPlayer0InCylinder(&c, 0.0f, 1.0f), 1u);   // on the rim and at the top
    EXPECT_EQ(IsPlayer0InCylinder(&c, 0.0f, 0.99f), 0u);
}

TEST(PlayerSlotsTest, HistoryIsSeededAtRegistrationAndRecordsEachFrame) {
    PlayerWorld world;
    Task* t = world.Spawn(1, 0, {5, 6, 7});
    ASSERT_NE(t, nullptr);
    Vec3 p{};
    // Nothing has been recorded yet, so an age of 200 frames can only return the spawn position
    // written at registration.
    ASSERT_EQ(GetPlayerHistory(1, 200, &p, nullptr), 1u);
    EXPECT_EQ(p.x, 5.0f);
    t->work->position = {8, 9, 10};
    RecordPlayerHistory(1);
    GetPlayerHistory(1, 0, &p, nullptr);
    EXPECT_EQ(p.x, 8.0f);
    GetPlayerHistory(1, 1, &p, nullptr);
    EXPECT_EQ(p.x, 5.0f);
    // Together with the record above this makes 256, so age 255 reaches the first of them and the
    // spawn position is gone.
    for (int i = 0; i < 255; ++i) RecordPlayerHistory(1);
    GetPlayerHistory(1, 255, &p, nullptr);
    EXPECT_EQ(p.x, 8.0f);
}

TEST(PlayerSlotsTest, UnderwaterCountdownIsCreatedOnceAt1080) {
    PlayerWorld world;
    Task* t = world.Spawn(0, 0, {0, 0, 0});
    ASSERT_NE(t, nullptr);
    PlayerWork* pw = GetPlayerWork(0);
    pw->groundQuery.previousAboveFlags = kSurfaceWater;
    pw->groundQuery.aboveHeight = 7.0f;   // exactly at the head (parameter 31)
    // A height equal to the parameter already counts as under water. The 1079th reset creates
    // nothing, the 1080th creates the task, and 300 more must not add a second.
    for (int i = 0; i < 1079; ++i) ResetPlayerAction(t->work, t->motionWork, pw);
    EXPECT_EQ(pw->underwaterFrames, 1079);
    EXPECT_EQ(CountTasks(0, PlayerCountdownTask), 0);
    ResetPlayerAction(t->work, t->motionWork, pw);
    EXPECT_EQ(CountTasks(0, PlayerCountdownTask), 1);
    ASSERT_NE(TaskListHeads[0], nullptr);
    EXPECT_EQ(TaskListHeads[0]->smallWork->As<PlayerCountdownWork>()->slot, 0u);
    for (int i = 0; i < 300; ++i) ResetPlayerAction(t->work, t->motionWork, pw);
    EXPECT_EQ(CountTasks(0, PlayerCountdownTask), 1);
    // Surfacing resets the count.
    pw->groundQuery.aboveHeight = 6.9f;
    ResetPlayerAction(t->work, t->motionWork, pw);
    EXPECT_EQ(pw->underwaterFrames, 0);
}

TEST(PlayerSlotsTest, PerFrameResetClearsTheFrameState) {
    PlayerWorld world;
    Task* t = world.Spawn(0, 0, {0, 0, 0});
    ASSERT_NE(t, nullptr);
    PlayerWork* pw = GetPlayerWork(0);
    PlayerMotionWork* mw = PlayerMotion(t->motionWork);
    t->work->flags = 0xFFFF;
    mw->force = {1, 2, 3};
    mw->skidExcess = 4.0f;
    pw->noControlFrames = 1;
    pw->landingTargetCount = 3;
    PlayerPushingFlag = 1;
    ResetPlayerAction(t->work, t->motionWork, pw);
    // 0xFFFF minus 0xEFC7 is 0x1038: four flag bits are dropped each frame and the other twelve
    // are kept.
    EXPECT_EQ(t->work->flags, 0xEFC7);
    EXPECT_EQ(mw->force.y, 0.0f);
    EXPECT_EQ(mw->skidExcess, 0.0f);
    EXPECT_EQ(pw->noControlFrames, 0);
    EXPECT_EQ(pw->landingTargetCount, 0);
    EXPECT_EQ(PlayerPushingFlag, 0);
    // The count has reached 0 and must stay there instead of going below.
    ResetPlayerAction(t->work, t->motionWork, pw);
    EXPECT_EQ(pw->noControlFrames, 0);
}

} // namespace
