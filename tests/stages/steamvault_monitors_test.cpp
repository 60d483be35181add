// Act 1's monitor room: the talking monitor's message on switch 4 and the
// large monitor's burst on switch 5.
#include <gtest/gtest.h>

#include "bosses/robots/companion/companion.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "stages/common/debris.h"
#include "stages/steamvault/monitors.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

class SteamvaultMonitorTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 1;
        CurrentCharacter = Character::Ryn;
        ClearGraxrobHandle();
        RoboTvTask = nullptr;
        player_->work->position = {540.0f, 150.0f, -2700.0f};
    }
    void TearDown() override {
        ClearGraxrobHandle();
        RoboTvTask = nullptr;
        CurrentCharacter = Character::Zibex;
        SteamvaultObjectTest::TearDown();
    }
    // The large monitor placed anywhere, and the talking monitor it makes.
    Task* Start() {
        Task* tv = Place(CrashTvMain, kTaskWork | kTaskExtWork, {0.0f, 16.0f, 0.0f}, 0x2000, {});
        CrashTvMain(tv);
        return tv;
    }
    static void Pass(Task* tv) {
        if (RoboTvTask != nullptr) RoboTvTask->exec(RoboTvTask);
        tv->exec(tv);
    }
    static int Children(const Task* t) {
        int n = 0;
        for (const Task* c = t->firstChild; c != nullptr; c = c->next)
            ++n;
        return n;
    }
    static bool RobotOut() {
        Vec3 at{};
        return GetGraxrobPosition(&at) != 0;
    }
};

// Wherever placed, the large monitor stands at its place in the room and
// its talking monitor at its own. Switch 4 makes it talk (324): 60 passes
// on it shows the message's 69 pictures two passes each, then turns switch
// 5 on, and the large monitor bursts on its next pass (309): its pieces out
// of its face, the talking monitor gone, the robot out for Ryn.
TEST_F(SteamvaultMonitorTest, TheMessagePlaysThenTheLargeMonitorBursts) {
    Task* tv = Start();
    EXPECT_EQ(tv->work->position.x, 540.0f);
    EXPECT_EQ(tv->work->position.y, 153.0f);
    EXPECT_FLOAT_EQ(tv->work->position.z, -2789.4f);
    EXPECT_EQ(tv->work->rotation.y, 16384);
    ASSERT_NE(RoboTvTask, nullptr);
    Task* talking = RoboTvTask;
    EXPECT_EQ(talking->work->position.y, 228.0f);
    EXPECT_EQ(talking->work->position.z, -2605.0f);
    for (int i = 0; i < 30; ++i)
        Pass(tv);
    EXPECT_EQ(talking->work->mode, kRoboTvStatic);
    SetSwitchFlag(kMessageSwitch, 1);
    Pass(tv);
    EXPECT_TRUE(SoundPosted(kMonitorTalkSound));
    int waited = 0;
    while (talking->work->mode == kRoboTvWaiting && waited < 200) {
        Pass(tv);
        ++waited;
    }
    EXPECT_EQ(waited, 60);
    for (int frame = 0; frame < 2 * kMessagePictures; ++frame) {
        Pass(tv);
        ASSERT_EQ(talking->work->mode, kRoboTvSpeaking);
        EXPECT_EQ(GetSwitchFlag(kSpokenSwitch), 0);
        EXPECT_EQ(RoboTvPicture(), static_cast<uint32_t>(frame / 2)) << frame;
    }
    Pass(tv);
    EXPECT_EQ(talking->work->mode, kRoboTvSpoken);
    EXPECT_EQ(GetSwitchFlag(kSpokenSwitch), 1);
    EXPECT_EQ(tv->work->mode, kCrashTvBursting);
    EXPECT_TRUE(SoundPosted(kMonitorBurstSound));
    Pass(tv);
    EXPECT_EQ(tv->work->mode, kCrashTvBurst);
    EXPECT_EQ(RoboTvTask, nullptr);
    EXPECT_EQ(Children(tv), 6 * 4);
    EXPECT_TRUE(RobotOut());
    // Its pieces fly out of its face: its -x, turned a quarter, is +z (the
    // room, where the talking monitor hangs).
    for (Task* c = tv->firstChild; c != nullptr; c = c->next)
        if (DebrisModelOf(c->work) == nullptr) EXPECT_GT(DebrisPieceOf(c)->velocity.z, 0.0f);
}

// Switch 5 turned on otherwise bursts the monitor at once, and a talking
// monitor that has already ended (out of range) is not ended twice.
TEST_F(SteamvaultMonitorTest, SwitchFiveBurstsItAtOnceWhateverTheTalkingMonitorDid) {
    Task* tv = Start();
    Pass(tv);
    Task* talking = RoboTvTask;
    ASSERT_NE(talking, nullptr);
    FreeTask(talking);
    DestroyTask(talking);
    EXPECT_EQ(RoboTvTask, nullptr) << "the large monitor still holds the ended one";
    SetSwitchFlag(kSpokenSwitch, 1);
    Pass(tv);
    Pass(tv);
    EXPECT_EQ(tv->work->mode, kCrashTvBurst);
    EXPECT_TRUE(RobotOut());
}

} // namespace
