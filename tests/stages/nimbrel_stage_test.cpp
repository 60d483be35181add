// The two flights on their rails: the cue frames, the change of the second
// flight, the boss rail and the hand-over to the result screen.
#include <cmath>
#include <utility>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "frontend/screens/result.h"
#include "nimbrel_fixture.h"

namespace {

using Cue = std::pair<int32_t, int32_t>; // stage frame before the pass, voice

class NimbrelStageTest : public NimbrelTest {
protected:
    // Runs passes until the level task reaches mode or limit passes ran;
    // every voice asked for is noted with the stage frame it was asked at.
    int RunUntilMode(Task* level, int8_t mode, int limit) {
        int n = 0;
        while (level->work->mode != mode && n < limit) {
            const int32_t before = NimbrelStage.stageFrame;
            Frame();
            if (RequestedVoice != -1) {
                cues_.push_back({before, RequestedVoice});
                RequestedVoice = -1;
            }
            ++n;
        }
        return n;
    }
    std::vector<Cue> cues_;
};

struct LanguageCase {
    uint32_t language;
    int32_t frame492;
};

TEST_F(NimbrelStageTest, FirstFlightGivesItsCuesOnceAndShowsTheResultAfterTheClear) {
    for (const LanguageCase c : {LanguageCase{0, 8500}, LanguageCase{1, 8520}}) {
        SCOPED_TRACE(c.language);
        SpeechLanguage = c.language;
        cues_.clear();
        NimbrelStage = {};
        Task* level = CreateTask(kTaskWork, 1, NimbrelLevelTask);
        RunUntilMode(level, NimbrelMode::ClearCountdown, 10000);
        ASSERT_EQ(level->work->mode, NimbrelMode::ClearCountdown);
        // The clear comes when the stage frame reaches the rail's count - 100.
        EXPECT_EQ(NimbrelStage.stageFrame, kNimbrelRailA - 100);
        EXPECT_EQ(NimbrelStage.railPointCount, kNimbrelRailA);
        const std::vector<Cue> want = {{8440, 491}, {c.frame492, 492}, {8899, 187}};
        EXPECT_EQ(cues_, want);
        EXPECT_EQ(CountTasks(ResultTaskExec), 0);
        EXPECT_EQ(IsNimbrelStageOver(), 1);

        // 900 passes later the result task is created, once.
        const int waited = RunUntilMode(level, NimbrelMode::ResultShown, 1000);
        EXPECT_EQ(waited, 900);
        EXPECT_EQ(CountTasks(ResultTaskExec), 1);
        EXPECT_EQ(NimbrelStage.stageMode, NimbrelMode::ResultShown);
        DestroyAllTasks();
    }
}

TEST_F(NimbrelStageTest, FirstFlightShotDownIdlesWithoutAResult) {
    Task* level = CreateTask(kTaskWork, 1, NimbrelLevelTask);
    Frame();
    Frame();
    NimbrelStage.stageFrame = 7000;
    NimbrelStage.energy = 0.0f;
    Frame();  // the energy is spent: shot down
    EXPECT_EQ(level->work->mode, NimbrelMode::ShotDown);
    Frame();  // the frame is past 5499 already
    EXPECT_EQ(level->work->mode, NimbrelMode::Idle);
    for (int i = 0; i < 3000; ++i) Frame();
    EXPECT_EQ(CountTasks(ResultTaskExec), 0);
    // The flagship of the first flight never starts its fight.
    EXPECT_EQ(NimbrelStage.flagshipFlag, 0);
}

TEST_F(NimbrelStageTest, SecondFlightChangesAt5500AndEndsOnTheBossRailWithTheResult) {
    CurrentLevel = Level::NimbrelB;
    Task* level = CreateTask(kTaskWork, 1, NimbrelLevel37Task);
    RunUntilMode(level, NimbrelMode::ChangeCountdown, 6000);
    ASSERT_EQ(level->work->mode, NimbrelMode::ChangeCountdown);
    const std::vector<Cue> want = {{5000, 765}, {5190, 766}, {5300, 767}, {5480, 2025}};
    EXPECT_EQ(cues_, want);
    EXPECT_EQ(NimbrelStage.stageFrame, 5500);
    EXPECT_EQ(NimbrelStage.aircraftVariant, 1);
    EXPECT_EQ(NimbrelStage.skyVariant, 1);

    // The change holds the rail for 700 passes, then the second form flies on
    // from 5500 with the shorter camera lead.
    EXPECT_EQ(RunUntilMode(level, NimbrelMode::Change, 800), 700);
    EXPECT_EQ(NimbrelStage.stageFrame, 5500);
    Frame();
    EXPECT_EQ(level->work->mode, NimbrelMode::SecondForm);
    EXPECT_EQ(NimbrelStage.aircraftVariant, 2);
    EXPECT_EQ(NimbrelStage.cameraLead, 5);
    EXPECT_EQ(NimbrelStage.cameraLag, 10);

    // Near the rail's end the boss rail takes over at its point 15.
    int32_t last = 0;
    while (level->work->mode == NimbrelMode::SecondForm && NimbrelStage.stageFrame < 20000) {
        last = NimbrelStage.stageFrame;
        Frame();
    }
    ASSERT_EQ(level->work->mode, NimbrelMode::FlagshipFight);
    EXPECT_EQ(last, kNimbrelRailB - 6);
    EXPECT_EQ(NimbrelStage.railPoints, NimbrelBossRail);
    EXPECT_EQ(NimbrelStage.railPointCount, kNimbrelBossRail);
    EXPECT_EQ(NimbrelStage.stageFrame, 15);
    EXPECT_EQ(NimbrelStage.cameraLead, 10);
    const Vec3 p = NimbrelRailPoint(NimbrelStage.stageFrame);
    EXPECT_FLOAT_EQ(p.y, -324.0f);
    EXPECT_NEAR(p.z, -4900.0f + 900.0f * 15.0f / 29.0f, 0.01f);

    // The flagship took up the fight (its flag back to 0); when it is gone
    // the result follows.
    Frame();
    EXPECT_EQ(NimbrelStage.flagshipFlag, 0);
    EXPECT_EQ(NimbrelStage.stageFrame, 15);
    EXPECT_EQ(CountTasks(ResultTaskExec), 0);
    BossHitPoints = 0.0f;
    RunUntilMode(level, NimbrelMode::ResultShown, 2000);
    EXPECT_EQ(level->work->mode, NimbrelMode::ResultShown);
    EXPECT_EQ(NimbrelStage.flagshipFlag, -1);
    EXPECT_EQ(CountTasks(ResultTaskExec), 1);
    // The chase camera closes in on the aircraft: 5 above it, 50 away at
    // the end, from four times that.
    EXPECT_EQ(CameraSpin.task, PlayerTaskWorks[0]);
    EXPECT_FLOAT_EQ(CameraSpin.point.y, PlayerTaskWorks[0]->position.y + 5.0f);
    EXPECT_FLOAT_EQ(CameraSpin.endDistance, 50.0f);
    EXPECT_FLOAT_EQ(CameraSpin.distance, 200.0f);
    EXPECT_EQ(CameraSpin.state, 0);
    EnableControl();  // the spin holds the player until it has turned
}

TEST_F(NimbrelStageTest, RailReadsOutsideTheRailAsPointZeroAndHeadsAlongIt) {
    UseRail(NimbrelBossRail, kNimbrelBossRail);
    for (int32_t i : {-1, kNimbrelBossRail, kNimbrelBossRail + 50}) {
        const Vec3 p = NimbrelRailPoint(i);
        EXPECT_FLOAT_EQ(p.z, NimbrelBossRail[0].z) << i;
    }
    // Turning the forward axis by the rail's rotation follows the rail.
    struct Dir {
        Vec3 d;
    };
    for (const Dir c : {Dir{{0, 0, 1}}, Dir{{1, 0, 0}}, Dir{{0, 1, 1}}, Dir{{-1, -1, 0.5f}}, Dir{{0.3f, 0.2f, -1}}}) {
        int32_t rx = 0, ry = 0;
        NimbrelAnglesToward(c.d, &rx, &ry);
        const Vec3 f = NimbrelTurn({0, 0, 1}, rx, ry, 0);
        const float len = std::sqrt(c.d.x * c.d.x + c.d.y * c.d.y + c.d.z * c.d.z);
        EXPECT_NEAR(f.x, c.d.x / len, 0.002f);
        EXPECT_NEAR(f.y, c.d.y / len, 0.002f);
        EXPECT_NEAR(f.z, c.d.z / len, 0.002f);
    }
}

TEST_F(NimbrelStageTest, OrbitCameraCloses120FramesThenTurnsHalfAround) {
    TaskWork subject{};
    subject.position = {100.0f, 50.0f, 0.0f};
    subject.rotation.y = 0x1000;
    StartNimbrelOrbitCamera(&subject, 5.0f, 30.0f, 240);
    EXPECT_EQ(CameraData.angleY, 0x9000);
    for (int i = 0; i < 119; ++i) NimbrelOrbitCamera(nullptr);
    EXPECT_GT(CameraData.distance, 30.0f);
    NimbrelOrbitCamera(nullptr);
    EXPECT_NEAR(CameraData.distance, 30.0f, 0.01f);
    EXPECT_EQ(CameraData.angleY, 0x9000);
    for (int i = 0; i < 240; ++i) NimbrelOrbitCamera(nullptr);
    // Half a turn: the camera now looks from the other side.
    EXPECT_EQ(CameraData.angleY, (0x9000 + 240 * (32768 / 240)) & 0xFFFF);
    EXPECT_FLOAT_EQ(CameraData.target.y, 55.0f);
}

} // namespace
