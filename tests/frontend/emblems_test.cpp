/*
 * Checks how won emblems are stored as bits in the save record, counted and turned into unlock
 * announcements, and how best scores and race times are ranked in the same record. The tests act
 * on global state such as SaveBuffer, MissionBytes and the game mode, which the fixture puts into
 * a known condition before a test and resets afterwards. The threshold tests set bits through the
 * fixture's helpers, run a check and read the announced ids from the pending list. The score and
 * race tests compare the returned place with the bytes written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "frontend/hud/counters.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/progress/emblems.h"

namespace {

class Emblems : public ::testing::Test {
protected:
    void SetUp() override {
        SaveBuffer = NewSaveRecord();
        std::memset(MissionBytes, 0, sizeof MissionBytes);
        ZibexSecondFormFlag = 0;
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacterOnly(Character::Zibex);
        CurrentAct = 0;
    }
    void TearDown() override {
        SaveBuffer = NewSaveRecord();
        std::memset(MissionBytes, 0, sizeof MissionBytes);
        ZibexSecondFormFlag = 0;
        ClearModeSelectState();
        GameMode = GameModeId::Start;
        ResultPoints = 0;
    }
    // Sets bits 0 to n - 1 and clears none, so a lower count needs a fresh save record first.
    static void WinEmblems(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) SetEmblemBit(&SaveBuffer, i);
    }
    static void ClearMissions(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) MissionBytes[i] = 0x80;
    }
    // The menus leave with the robot double chosen for trial play.
    static void ChooseRobotDoubleForTrial() {
        ModeSelectState.menuKind = MenuKind::Trial;
        ModeSelectState.characterIndex = 6;
        ApplyMenuChoice();
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_EQ(ZibexSecondFormFlag, 1);
    }
    // And with Zibex himself.
    static void ChooseZibex() {
        ModeSelectState.characterIndex = 0;
        ApplyMenuChoice();
        ASSERT_EQ(ZibexSecondFormFlag, 0);
    }
    static std::vector<uint8_t> Pending() {
        std::vector<uint8_t> ids;
        // Reads the list without consuming it. A null pointer gives an empty result, and the bound
        // at PendingUnlocks + 4 ends the loop when no 0xFF comes first.
        for (const uint8_t* p = PendingUnlockNext; p && p < PendingUnlocks + 4 && *p != 0xFF; ++p) ids.push_back(*p);
        return ids;
    }
};

// Every achievement the game awards owns a bit of its own, 0 to 129.
TEST_F(Emblems, EveryAchievementHasItsOwnBit) {
    std::set<uint32_t> bits;
    int awards = 0;
    // Counting calls as well as distinct bits exposes a shared bit: with one clash, 130 awards
    // would leave only 129 entries in the set. With 130 distinct values, a lowest of 0 and a
    // highest of 129 leave no gap.
    auto add = [&](uint32_t bit) {
        ++awards;
        bits.insert(bit);
    };
    for (int character = 0; character < 9; ++character)
        for (int level = Level::Tidemarl; level <= Level::LastStage; ++level)
            if (StageEmblemMaskTable[character] & (1u << level))
                for (int m = 0; m < 3; ++m) add(GetEmblemBitIndex(character, level, m));
    for (int m = 0; m < 2; ++m) {
        for (int level = Level::Lumitrack; level <= Level::Dunmarro; ++level) add(GetEmblemBitIndex(0, level, m));
        add(GetEmblemBitIndex(0, Level::HammerGame, m));
    }
    // The third argument is a race number from 0 to 4 here, not one of a stage's three emblems.
    for (int race = 0; race < 5; ++race) add(GetEmblemBitIndex(0, Level::GardenFirst, race));
    for (int character : {0, 2, 3, 5, 6, 7, 8}) {
        // A fresh record leaves only this character's bit for the scan to find. The scan runs past
        // the 130 bits in use, so a bit set too high is caught as well.
        SaveBuffer = NewSaveRecord();
        SetCharacterEmblem(&SaveBuffer, character);
        for (uint32_t i = 0; i < 136; ++i)
            if (TestEmblemBit(&SaveBuffer, i)) add(i);
    }
    for (uint32_t bit = 118; bit < 130; ++bit) add(bit); // the field emblems
    EXPECT_EQ(awards, 130);
    EXPECT_EQ(bits.size(), 130u);
    EXPECT_EQ(*bits.begin(), 0u);
    EXPECT_EQ(*bits.rbegin(), 129u);

    // A few entries of the table: Torvy's first stage is the 11th, Gub's last the 32nd.
    EXPECT_EQ(GetEmblemBitIndex(Character::Torvy, Level::Gusteryn, 0), 10u);
    // Stage emblems are grouped by emblem number, 32 stages to a group: 2 * 32 + 31 = 95.
    EXPECT_EQ(GetEmblemBitIndex(Character::Gub, Level::Steamvault, 2), 95u);
    EXPECT_EQ(GetEmblemBitIndex(0, Level::Dunmarro, 1), 104u);
    EXPECT_EQ(GetEmblemBitIndex(0, Level::HammerGame, 1), 105u);
    EXPECT_EQ(GetEmblemBitIndex(0, Level::VellgroveFirst, 0), 0u); // levels outside the table
}

TEST_F(Emblems, StoryEmblemsAndTheStageTest) {
    SetCharacterEmblem(&SaveBuffer, Character::Torvy);
    EXPECT_EQ(TestEmblemBit(&SaveBuffer, 112), 1);
    SetCharacterEmblem(&SaveBuffer, 8);
    EXPECT_EQ(TestEmblemBit(&SaveBuffer, 117), 1);
    EXPECT_EQ(TestCharacterEmblem(&SaveBuffer, Character::Torvy), 1);
    EXPECT_EQ(TestCharacterEmblem(&SaveBuffer, Character::Ryn), 0);
    SetEmblem(&SaveBuffer, Character::Ryn, Level::Forgemaw, 1);
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Ryn, Level::Forgemaw, 1), 1);
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Ryn, Level::Forgemaw, 0), 0);
    // Character and stage emblems share one count: Torvy's, character 8's and Ryn's single stage
    // emblem.
    EXPECT_EQ(CountEmblems(&SaveBuffer), 3u);
}

// Metal Zibex keeps his stage emblems apart; they are never counted.
TEST_F(Emblems, TheRobotDoubleHasAWordOfItsOwn) {
    ChooseRobotDoubleForTrial();
    WinEmblems(0);
    SetEmblem(&SaveBuffer, Character::Zibex, Level::Forgemaw, 2);
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Zibex, Level::Forgemaw, 2), 1);
    // Mask 0x20 is bit 5 of byte 3, and 3 * 8 + 5 = 29.
    EXPECT_EQ(SaveBuffer.bytes[kRobotDoubleEmblemOffset + 3], 0x20); // bit 29
    EXPECT_EQ(CountEmblems(&SaveBuffer), 0u);
    ChooseZibex();
    // The same arguments now read Zibex's own bits, because the lookup follows the form chosen in
    // the menu.
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Zibex, Level::Forgemaw, 2), 0);
    ChooseRobotDoubleForTrial();
    // Twenty emblems announce id 1 for Zibex himself, but nothing while the double is chosen.
    WinEmblems(20);
    EXPECT_EQ(CheckEmblemUnlockThreshold(), 0);
    EXPECT_EQ(PendingUnlockNext, nullptr);
}

TEST_F(Emblems, UnlocksAreAnnouncedAtTheThresholds) {
    struct Case {
        uint32_t emblems, missions;
        std::vector<uint8_t> ids;
    };
    // The first threshold needs exactly 20 emblems, as 21 announces nothing. The cleared missions
    // pick the id there: none gives 1, 25 gives 5, 45 gives 3 and 60 gives 6.
    const Case cases[] = {
        {19, 0, {}},       {20, 0, {1}},          {20, 25, {5}},          {20, 45, {3}}, {20, 60, {6}},
        {21, 0, {}},       {130, 0, {7, 0}},      {130, 60, {11, 0, 9}},
    };
    for (const Case& c : cases) {
        SaveBuffer = NewSaveRecord();
        std::memset(MissionBytes, 0, sizeof MissionBytes);
        WinEmblems(c.emblems);
        ClearMissions(c.missions);
        EXPECT_EQ(CheckEmblemUnlockThreshold(), c.ids.empty() ? 0 : 1) << c.emblems << "/" << c.missions;
        EXPECT_EQ(Pending(), c.ids) << c.emblems << "/" << c.missions;
    }
    // The 60th mission with every emblem won: the threshold's cartridge, then 9.
    ClearMissions(60);
    WinEmblems(130);
    // Id 0 is absent because the emblem check adds it, not the mission check.
    EXPECT_EQ(CheckMissionUnlockThreshold(), 1);
    EXPECT_EQ(Pending(), (std::vector<uint8_t> {11, 9}));
}

// Bits past the 130 in use or a field of all ones never break the count.
TEST_F(Emblems, HostileBytesInTheFieldAreCountedAsBits) {
    std::memset(&SaveBuffer.bytes[kEmblemFieldOffset], 0xFF, kEmblemFieldBytes);
    EXPECT_EQ(CountEmblems(&SaveBuffer), 136u);
    EXPECT_EQ(CheckEmblemUnlockThreshold(), 1); // 130 or more: Metal Zibex at least
    // Id 7 comes at exactly 130 and is missing at 136, while id 0 still comes.
    EXPECT_EQ(Pending(), (std::vector<uint8_t> {0}));
    EXPECT_EQ(TestEmblemBit(&SaveBuffer, 135), 1);
    EXPECT_EQ(TestEmblemBit(&SaveBuffer, 136), 0); // outside the field
    EXPECT_EQ(CountEmblems(nullptr), 0u);
}

// The mission and field modes save a new emblem at once; the stages save later.
TEST_F(Emblems, ANewEmblemAsksForASaveInTheFieldsAndMissions) {
    SaveFiles.saveRequest = 0;
    SaveFiles.noFile = 0;
    SetEmblemBit(&SaveBuffer, 3);
    EXPECT_EQ(SaveFiles.saveRequest, 0);
    GameMode = GameModeId::StoryField;
    SetEmblemBit(&SaveBuffer, 4);
    EXPECT_EQ(SaveFiles.saveRequest, 1);
    // TearDown does not touch SaveFiles, so a request left here would carry over into later tests.
    SaveFiles.saveRequest = 0;
}

TEST_F(Emblems, BestScoresPlaceTiesByTable) {
    // Defaults 9000, 6000, 3000: A puts an equal score in front, B behind.
    ResultPoints = 6000;
    // The new 6000 takes place 1, moves the old one to place 2 and drops the 3000, hence equal
    // values at offsets 4 and 8.
    EXPECT_EQ(GetLevelRankA(), 1);
    auto value = [](uint32_t at) {
        uint32_t v = 0;
        std::memcpy(&v, &SaveBuffer.bytes[at], 4);
        return v;
    };
    EXPECT_EQ(value(SaveOffset::TimesA + 4), 6000u);
    EXPECT_EQ(value(SaveOffset::TimesA + 8), 6000u);
    ResultPoints = 6000;
    EXPECT_EQ(GetLevelRankB(), 2); // 10000, 6000, 3000: after the 6000
    EXPECT_EQ(value(SaveOffset::TimesC + 8), 6000u);
    ResultPoints = 10;
    // Places run from 0 to 2, so 3 means the score did not enter the table.
    EXPECT_EQ(GetLevelRankB(), 3);
    // Torvy's tables follow Zibex's; other characters have none.
    SetCurrentCharacterOnly(Character::Torvy);
    ResultPoints = 9500;
    EXPECT_EQ(GetLevelRankA(), 0);
    // Three scores of 4 bytes make a table of 12, which puts Torvy's first entry at offset 12.
    EXPECT_EQ(value(SaveOffset::TimesA + 12), 9500u);
    SetCurrentCharacterOnly(Character::Ryn);
    // 9500 would lead a default table, so 3 here comes from the character having none.
    EXPECT_EQ(GetLevelRankA(), 3);
}

TEST_F(Emblems, ARaceTimeEqualToTheBestTakesItsPlaceWithItsLaps) {
    SetCurrentCharacterOnly(Character::Brakklod);
    // A record holds three times of 3 bytes, then the two laps of the best run: 9 + 6 = 15 bytes.
    // The pointer looks straight into SaveBuffer, so later updates show through it.
    const uint8_t* record = &SaveBuffer.bytes[SaveOffset::RacesA + 2 * kRaceRecordSize];
    EXPECT_EQ(GetLevelRecordPtr(), record);
    const uint8_t best[3] = {10, 0, 0}, laps[2][3] = {{3, 1, 2}, {6, 3, 4}};
    EXPECT_EQ(UpdateLevelRecord(best, laps), 0);
    // The equal time goes in front, moving the old 10, 0, 0 to second place and 15, 0, 0 to third.
    const uint8_t expected[kRaceRecordSize] = {10, 0, 0, 10, 0, 0, 15, 0, 0, 3, 1, 2, 6, 3, 4};
    EXPECT_EQ(std::memcmp(record, expected, kRaceRecordSize), 0);
    const uint8_t slow[3] = {20, 0, 1}, middle[3] = {12, 30, 50};
    EXPECT_EQ(UpdateLevelRecord(slow, laps), 3);
    // 12, 30, 50 falls between the two tens and the 15, so it takes the third place, which starts
    // at byte 6.
    EXPECT_EQ(UpdateLevelRecord(middle, laps), 2);
    EXPECT_EQ(record[6], 12);
    EXPECT_EQ(record[9], 3); // the laps stay with the best run
    uint8_t copy[kRaceRecordSize];
    CopyLevelRecord(copy);
    EXPECT_EQ(std::memcmp(copy, record, kRaceRecordSize), 0);
    CopyLevelRecord(nullptr);
    // Acts 1-5 keep unsaved records.
    CurrentAct = 3;
    // Both records begin with 10, so only the address tells them apart.
    EXPECT_NE(GetLevelRecordPtr(), record);
    EXPECT_EQ(GetLevelRecordPtr()[0], 10);
}

} // namespace
