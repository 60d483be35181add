#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/flow/story/story_state.h"
#include "frontend/menus/menus.h"
#include "frontend/progress/emblems.h"
#include "result_fixture.h"

namespace {

using test_support::ReadI32;
using test_support::ResultTask;

constexpr uint32_t kZibexBossTimes = SaveOffset::TimeRecords; // slot 0

void PutTimes(uint32_t offset, std::initializer_list<uint8_t> bytes) {
    std::memcpy(SaveBuffer.bytes + offset, bytes.begin(), bytes.size());
}

std::vector<uint8_t> Times(uint32_t offset) {
    return {SaveBuffer.bytes + offset, SaveBuffer.bytes + offset + 9};
}

class BossTrial : public ResultTask {
protected:
    void SetUp() override {
        ResultTask::SetUp();
        GameMode = GameModeId::Trial;
        CurrentLevel = Level::BossFirst + 4;
        ClearBossTimeTable();
        PutTimes(kZibexBossTimes, {4, 0, 0, 5, 0, 0, 6, 0, 0});
    }
    // One fight cleared in the given time; returns the passes its result ran.
    int32_t Fight(uint8_t minutes, uint8_t seconds, uint8_t frames) {
        LevelChangeKind = 0;
        SetTime(minutes, seconds, frames);
        return RunResult(CreateResultTask());
    }
};

// Zibex fights five bosses: frames 1, 7, 13, 19, 29 show as 1, 11, 21, 31 and
// 48 hundredths. T = 40+41+42+43 s + 1:00 + 69 frames = 13629 frames, H = 112:
// the total shows 3:47.12 and counts as 13620 + ceil(12 x 0.6) = 13628 frames,
// 3:47 and 8 frames.
TEST_F(BossTrial, FirstFightsLeaveAtOnceAndTheLastStoresTheTotalAmongTheBest) {
    const uint8_t fights[5][3] = {{0, 40, 1}, {0, 41, 7}, {0, 42, 13}, {0, 43, 19}, {1, 0, 29}};
    for (int i = 0; i < 4; ++i) {
        const int32_t passes = Fight(fights[i][0], fights[i][1], fights[i][2]);
        EXPECT_LE(passes, 185) << "fight " << i;
        EXPECT_EQ(LevelChangeKind, 1) << "fight " << i;
        EXPECT_EQ(BossFightIndex, static_cast<uint32_t>(i + 1));
        EXPECT_EQ(Times(kZibexBossTimes), (std::vector<uint8_t> {4, 0, 0, 5, 0, 0, 6, 0, 0})) << "fight " << i;
    }
    EXPECT_EQ(BossTimeTable[3].seconds, 43);
    EXPECT_EQ(BossTimeTable[3].frames, 19);

    LevelChangeKind = 0;
    SetTime(1, 0, 29);
    int32_t rowPasses = 0;
    const int32_t passes = RunResult(CreateResultTask(), [&](int32_t) {
        if (Result.mode >= 3 && Result.mode <= 5) ++rowPasses;
    });
    // 60 frames of captions, five rows 30 apart and 60 of the total.
    EXPECT_EQ(rowPasses, 60 + 5 * 30 + 60);
    EXPECT_GT(passes, 180 + 270);
    EXPECT_EQ(LevelChangeKind, 1);
    EXPECT_EQ(Times(kZibexBossTimes), (std::vector<uint8_t> {3, 47, 8, 4, 0, 0, 5, 0, 0}));
}

// Each character's boss row from the sub-game list, as the trial plays it:
// the list's boss starts the first fight of the series, each cleared fight's
// result leaves without rows while the row goes on to the next fight, and
// the last fight, the list's own boss, is the one whose result draws the
// rows and the total. The rows follow the stories: Zibex's five fights,
// Torvy's three, Brakklod's three ending in the sixth form's act 1, Q-702's
// two, and Ryn's and Gub's single fights.
TEST_F(BossTrial, EachBossRowGoesOnFightByFightToTheTotalOnTheListsBoss) {
    struct Row {
        uint8_t menuIndex;
        uint16_t character;
        uint16_t choice; // the sub-game list's boss entry: level, act << 8
        std::vector<std::pair<int, int>> fights;
    };
    const Row rows[] = {
        {0,
         Character::Zibex,
         Level::Coilrax,
         {{Level::Murko0, 0}, {Level::Stingrax, 0}, {Level::Murko4, 0}, {Level::Murko6, 0}, {Level::Coilrax, 0}}},
        {1, Character::Torvy, Level::Stompax, {{Level::Stingrax, 0}, {Level::Murko4, 0}, {Level::Stompax, 0}}},
        {2, Character::Brakklod, Level::Murko6 | 1 << 8, {{Level::Murko2, 0}, {Level::Murko4, 0}, {Level::Murko6, 1}}},
        {5, Character::Q702, Level::Q701R, {{Level::Q701, 0}, {Level::Q701R, 0}}},
        {3, Character::Ryn, Level::Zero, {{Level::Zero, 0}}},
        {4, Character::Gub, Level::Murko6, {{Level::Murko6, 0}}},
    };
    for (const Row& row : rows) {
        ModeSelectState.characterIndex = row.menuIndex;
        ModeSelectState.menuKind = MenuKind::Trial;
        ModeSelectState.trialKind = TrialKind::SubGames;
        MenuLevelSelection = row.choice;
        ApplyMenuChoice();
        ASSERT_EQ(CurrentCharacter, row.character);
        ResetRingsAndCounter();
        ClearBossTimeTable();
        std::vector<std::pair<int, int>> played;
        bool goesOn = true;
        while (goesOn && played.size() < 8) {
            played.emplace_back(CurrentLevel, CurrentAct);
            int32_t rowPasses = 0;
            LevelChangeKind = 0;
            SetTime(0, 30, 0);
            RunResult(CreateResultTask(), [&](int32_t) {
                if (Result.mode >= 3 && Result.mode <= 5) ++rowPasses;
            });
            EXPECT_EQ(LevelChangeKind, 1) << row.character << " fight " << played.size();
            goesOn = SetNextTrialLevel() != 0;
            // Rows and total only once the row has no fight left.
            EXPECT_EQ(rowPasses > 0, !goesOn) << row.character << " fight " << played.size();
            if (goesOn) SetLevelAndAct(static_cast<uint8_t>(NextLevel), static_cast<uint8_t>(NextAct));
        }
        EXPECT_EQ(played, row.fights) << "character " << row.character;
        EXPECT_EQ(played.back(), std::make_pair(row.choice & 0xFF, row.choice >> 8)) << "character " << row.character;
    }
}

TEST_F(BossTrial, ATotalWorseThanTheThirdChangesNothingAndQ702KeepsTheLargest) {
    for (int i = 0; i < 5; ++i) Fight(2, 0, 0); // 10:00 in all
    EXPECT_EQ(Times(kZibexBossTimes), (std::vector<uint8_t> {4, 0, 0, 5, 0, 0, 6, 0, 0}));

    // Q-702's two fights count the time left: 2:30 + 1:45 = 4:15 beats 4:00 only.
    SetCurrentCharacterOnly(Character::Q702);
    ResetRingsAndCounter();
    ClearBossTimeTable();
    constexpr uint32_t kQ702BossTimes = SaveOffset::TimeRecords + 9 * 4;
    PutTimes(kQ702BossTimes, {5, 0, 0, 4, 30, 0, 4, 0, 0});
    Fight(2, 30, 0);
    Fight(1, 45, 0);
    EXPECT_EQ(Times(kQ702BossTimes), (std::vector<uint8_t> {5, 0, 0, 4, 30, 0, 4, 15, 0}));
}

// Ryn's hammer game: 10 hits of 500, 5 of 100 and 4 penalties of -200 make
// 4700 points; the 800 lost are counted out of the shown total.
TEST_F(ResultTask, HammerGameCountsTheLostPointsDownAndEarnsMissionOneFirst) {
    SetCurrentCharacterOnly(Character::Ryn);
    CurrentLevel = Level::HammerGame;
    HammerResultCounters[0] = {10, 500};
    HammerResultCounters[1] = {5, 100};
    HammerResultCounters[2] = {4, -200};
    ResultPoints = 4700;
    float highest = 0.0f, onScoreLine = -1.0f;
    RunResult(CreateResultTask(), [&](int32_t) {
        if (Result.mode == 6) highest = std::max(highest, Result.shownTotal);
        if (Result.mode == 7) onScoreLine = Result.shownTotal;
    });
    EXPECT_FLOAT_EQ(highest, 5500.0f);
    EXPECT_FLOAT_EQ(onScoreLine, 4700.0f);
    // The hammer game leaves by itself once the screen is over.
    EXPECT_EQ(LevelChangeKind, 0);
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Ryn, Level::HammerGame, 1), 1);
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Ryn, Level::HammerGame, 0), 0);
    // The next result evaluates mission 0: 4700 points reach its 3000.
    RunResult(CreateResultTask());
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Ryn, Level::HammerGame, 0), 1);
}

TEST_F(ResultTask, ShootingScoreEntersTheTopThreeAndTheRateComesFromTheStage) {
    SetCurrentCharacterOnly(Character::Torvy);
    CurrentLevel = Level::NimbrelB;
    constexpr uint32_t kTorvyLevel37 = 348 + 12;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t v = 20000 - 5000 * i;
        std::memcpy(SaveBuffer.bytes + kTorvyLevel37 + 4 * i, &v, 4);
    }
    const int32_t zibexLevel37 = ReadI32(348);
    struct Case {
        uint32_t points;
        int32_t first, second, third;
    };
    for (const Case& c : {Case {17000, 20000, 17000, 15000}, Case {9000, 20000, 17000, 15000},
                          Case {25000, 25000, 20000, 17000}}) {
        ResultPoints = c.points;
        ExtraResultValue = std::bit_cast<uint32_t>(62.5f);
        LevelChangeKind = 0;
        Task* t = CreateResultTask();
        RunAllTasks();
        EXPECT_FLOAT_EQ(Result.bonusB, 62.5f);
        RunResult(t);
        EXPECT_EQ(LevelChangeKind, 1);
        EXPECT_EQ(ReadI32(kTorvyLevel37), c.first) << c.points;
        EXPECT_EQ(ReadI32(kTorvyLevel37 + 4), c.second) << c.points;
        EXPECT_EQ(ReadI32(kTorvyLevel37 + 8), c.third) << c.points;
    }
    EXPECT_EQ(ReadI32(348), zibexLevel37);
}

TEST_F(ResultTask, SandboardTotalsTrickTimeAndRingsAndOnlyTheRunEvaluates) {
    struct Case {
        GameModeId mode;
        int level, act;
        int32_t emblem; // mission 1 earned afterwards
    };
    for (const Case& c : {Case {GameModeId::StoryStage, Level::Dunmarro, 0, 1},
                          Case {GameModeId::Trial, Level::Glacimor, 2, 0}}) {
        GameMode = c.mode;
        SpecialHudSwitch = 1;
        CurrentLevel = static_cast<int16_t>(c.level);
        CurrentAct = static_cast<int16_t>(c.act);
        ResultPoints = 4000;
        SetTime(1, 0, 0); // time bonus 5000 - 60 x 10
        ResetRings();
        AddRings(20);
        LevelChangeKind = 0;
        float onScoreLine = -1.0f;
        RunResult(CreateResultTask(), [&](int32_t) {
            if (Result.mode == 8) onScoreLine = Result.shownTotal;
        });
        EXPECT_EQ(ResultPoints, 4000u + 4400u + 200u) << c.level;
        EXPECT_FLOAT_EQ(onScoreLine, 8600.0f) << c.level;
        EXPECT_EQ(LevelChangeKind, 1) << c.level;
        EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Zibex, c.level, 1), c.emblem) << c.level;
    }
    SpecialHudSwitch = 0;
}

TEST_F(ResultTask, CartRaceEvaluatesOnlyInActZeroAndLeavesTheLevelChangeToTheRace) {
    SetCurrentCharacterOnly(Character::Torvy);
    CurrentLevel = Level::Lumitrack;
    for (int16_t act : {1, 0}) {
        CurrentAct = act;
        LevelChangeKind = 0;
        const int32_t passes = RunResult(CreateResultTask());
        EXPECT_LT(passes, 5000);
        EXPECT_EQ(LevelChangeKind, 0);
        EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Torvy, Level::Lumitrack, 1), act == 0 ? 1 : 0);
        EXPECT_EQ(RingCount, 0);
    }
}

TEST_F(ResultTask, HoldingConfirmOnABossTotalRunsToTheEnd) {
    GameMode = GameModeId::Trial;
    SetCurrentCharacterOnly(Character::Ryn); // one fight
    CurrentLevel = Level::BossFirst + 4;
    ClearBossTimeTable();
    SetTime(0, 50, 0);
    const int32_t normal = RunResult(CreateResultTask());
    ResetRingsAndCounter();
    ClearBossTimeTable();
    const int32_t skipped = RunResult(CreateResultTask(), [&](int32_t) {
        GamePorts[0].held = Result.mode >= 3 ? 0x4u : 0u;
    });
    EXPECT_LT(skipped, normal - 200);
    EXPECT_EQ(LevelChangeKind, 1);
}

} // namespace
