/*
 * Checks which save bytes the trial records are read from, and how the stage list screen scrolls,
 * cancels and confirms. The record tests write known values straight into SaveBuffer at literal
 * offsets and read them back through the record functions, so they fix the save layout as well as
 * the lookup. The screen tests set StageClearCounts first, open the screen through the fixture,
 * press buttons and then look at the screen's work and the menu manager. All of this is global
 * state, which is why the record tests call ClearMenuProgress at either end.
 */
#include <gtest/gtest.h>

#include "core/flow/game_mode.h"
#include "core/ids.h"
#include "frontend/menus/trial_select.h"
#include "menu_fixture.h"

namespace {

// Stores the low byte first. The cast to unsigned comes before the shift, so a negative value
// gives its two's complement bytes.
void Put32(uint32_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) SaveBuffer.bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void Put16(uint32_t at, int16_t v) {
    SaveBuffer.bytes[at] = static_cast<uint8_t>(v);
    SaveBuffer.bytes[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
void Put3(uint32_t at, uint8_t a, uint8_t b, uint8_t c) {
    SaveBuffer.bytes[at] = a;
    SaveBuffer.bytes[at + 1] = b;
    SaveBuffer.bytes[at + 2] = c;
}

// Each stage's records come from its own slot: the record index is the
// character's base plus the level's place in the character's record list.
TEST(TrialRecords, StageRecordsReadTheSlotsOfACraftedSave) {
    ClearMenuProgress();
    struct Case {
        uint32_t index;
        int32_t level;
        int32_t recordIndex;
    };
    // The slots do not follow the order of the character index: index 5 has records 23 to 27,
    // ahead of index 4, which starts at 28.
    const Case cases[] = {
        {0, 1, 0},   {0, 10, 9},  {1, 2, 10},  {1, 9, 14},  {2, 4, 15},  {2, 9, 19},
        {3, 3, 20},  {3, 12, 22}, {4, 1, 28},  {4, 12, 31}, {5, 1, 23},  {5, 12, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.level);
        ASSERT_EQ(TrialRecordIndex(c.index, c.level), c.recordIndex);
        const uint32_t r = static_cast<uint32_t>(c.recordIndex);
        CreateNewSaveData();
        // Record r has its score at 8 + 4r, its time at 136 + 3r and its rings at 260 + 2r, so
        // record 9 uses 44, 163 and 278. Each of the three values includes the record number, so a
        // read from a neighbouring slot fails.
        Put32(8 + 4 * r, 100000 + c.recordIndex);
        Put3(136 + 3 * r, 1, 2, 3 + static_cast<uint8_t>(r));
        Put16(260 + 2 * r, static_cast<int16_t>(500 + c.recordIndex));
        const uint32_t position = r - LevelRecordBase[c.index];
        // This must come after the time is written. Level 1 of index 4 is record 28, whose time
        // bytes begin at 136 + 84 = 220, the same place as the weight of position 0.
        if (c.index == 4) Put16(220 + 6 * position, static_cast<int16_t>(70 + position));
        TrialStageRecord rec;
        ASSERT_TRUE(ReadTrialStageRecord(c.index, c.level, &rec));
        EXPECT_EQ(rec.score, 100000 + c.recordIndex);
        EXPECT_EQ(rec.rings, 500 + c.recordIndex);
        if (c.index == 4) {
            // The save holds a tenth of the weight: a stored 70 is read as 700.
            EXPECT_EQ(rec.weight, static_cast<int32_t>(70 + position) * 10);
        } else {
            EXPECT_EQ(rec.time[0], 1);
            EXPECT_EQ(rec.time[2], 3 + r);
        }
    }
    // The robot double's records go by level.
    CreateNewSaveData();
    // The level itself is the slot number here, with no base added: level 3 has its score at 1256,
    // its time at 1294 and its rings at 1322.
    Put32(1244 + 4 * 3, 4242);
    Put3(1285 + 3 * 3, 9, 8, 7);
    Put16(1316 + 2 * 3, 33);
    TrialStageRecord rec;
    ASSERT_TRUE(ReadTrialStageRecord(6, 3, &rec));
    EXPECT_EQ(rec.score, 4242);
    EXPECT_EQ(rec.time[0], 9);
    EXPECT_EQ(rec.rings, 33);
    // A level outside the character's list has no record.
    EXPECT_EQ(TrialRecordIndex(3, 1), -1);
    EXPECT_FALSE(ReadTrialStageRecord(3, 1, &rec));
    ClearMenuProgress();
}

TEST(TrialRecords, SubGameRecordsByKind) {
    ClearMenuProgress();
    struct Case {
        uint32_t index;
        int32_t level;
        int32_t kind;
        uint32_t offset;
    };
    // An entry takes 12 bytes for scores, 15 for race times and 9 for boss times. In the race
    // table index 4 has place 5 and index 5 has place 4, so the index alone does not give the
    // offset.
    const Case cases[] = {
        {0, Level::NimbrelA, SubGameRecordKind::Scores, 324},
        {1, Level::NimbrelB, SubGameRecordKind::Scores, 348 + 12},
        {1, 8, SubGameRecordKind::Scores, 372 + 12},
        {0, Level::Dunmarro, SubGameRecordKind::Scores, 396},
        {3, 0, SubGameRecordKind::Scores, 420}, // the hammer game
        {6, 8, SubGameRecordKind::Scores, 1340},
        {6, Level::Dunmarro, SubGameRecordKind::Scores, 1352},
        {4, Level::Lumitrack, SubGameRecordKind::RaceTimes, 432 + 15 * 5},
        {5, Level::Lumitrack, SubGameRecordKind::RaceTimes, 432 + 15 * 4},
        {6, Level::Lumitrack, SubGameRecordKind::RaceTimes, 1364},
        {3, 23, SubGameRecordKind::BossTimes, 522 + 9 * 3},
        {4, 18, SubGameRecordKind::BossTimes, 522 + 9 * 5},
        {1, 21, SubGameRecordKind::BossTimes, 522 + 9 * 1},
        {6, 22, SubGameRecordKind::BossTimes, 1379},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.level);
        std::memset(SaveBuffer.bytes, 0, kSaveRecordSize);
        // The bytes run from 11 to 22 over a zeroed record, so a read that starts even one byte
        // off gives other numbers. Three scores use all twelve, the three times checked only the
        // first nine.
        for (uint32_t i = 0; i < 12; ++i) SaveBuffer.bytes[c.offset + i] = static_cast<uint8_t>(11 + i);
        SubGameRecord r;
        ReadSubGameRecord(c.index, c.level, &r);
        ASSERT_EQ(r.kind, c.kind);
        if (c.kind == SubGameRecordKind::Scores) {
            // Bytes 11 to 14, low byte first, make 0x0E0D0C0B.
            EXPECT_EQ(r.scores[0], 11 | 12 << 8 | 13 << 16 | 14 << 24);
            EXPECT_EQ(r.scores[2], 19 | 20 << 8 | 21 << 16 | 22 << 24);
        } else {
            EXPECT_EQ(r.times[0][0], 11);
            EXPECT_EQ(r.times[1][0], 14);
            EXPECT_EQ(r.times[2][2], 19);
        }
    }
    ClearMenuProgress();
}

class TrialSelect : public MenuFixture {
protected:
    // Dereferences the work unchecked, so it is for use only once openStages has run.
    static TrialSelectWork& stages() { return *GetTrialSelectWork(MenuScreen::TrialStageSelect); }
    // Handed to open as a function, so it has to give null, not an address inside a null work,
    // while the screen has none.
    static MenuScreenWork* work() {
        TrialSelectWork* w = GetTrialSelectWork(MenuScreen::TrialStageSelect);
        return w != nullptr ? &w->head : nullptr;
    }
    // The character reaches the screen through ModeSelectState, so it is set before open. The
    // index is the menus' own number, 3 for Ryn, while StageClearCounts goes by the Character
    // value.
    void openStages(uint32_t index) {
        ModeSelectState.menuKind = MenuKind::Trial;
        ModeSelectState.characterIndex = static_cast<uint8_t>(index);
        open(MenuScreen::TrialStageSelect, work);
        frame();
    }
};

// Ten stages: the window scrolls to keep the cursor in the middle rows and
// stops at either end.
TEST_F(TrialSelect, TheWindowScrollsToKeepTheCursorInTheMiddle) {
    for (int level = 1; level <= 10; ++level) StageClearCounts[Character::Zibex][level] = 1;
    openStages(0);
    ASSERT_EQ(stages().list.count, 10);
    EXPECT_EQ(ModeSelectState.trialKind, TrialKind::Stages);
    // {window top, cursor} after each press of down.
    const uint8_t expected[9][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {5, 8}, {5, 9}};
    // The window top is the cursor less 2, held between 0 and 5: cursor 3 gives 1, and cursor 9
    // would give 7 but stops at 5.
    for (const auto& e : expected) {
        press(MenuButton::Down);
        EXPECT_EQ(stages().cursor.windowTop, e[0]);
        EXPECT_EQ(stages().cursor.cursor, e[1]);
    }
    // Down on the last entry does not wrap to the first.
    press(MenuButton::Down);
    EXPECT_EQ(stages().cursor.cursor, 9);
    const uint8_t back[3][2] = {{5, 8}, {5, 7}, {4, 6}};
    for (const auto& e : back) {
        press(MenuButton::Up);
        EXPECT_EQ(stages().cursor.windowTop, e[0]);
        EXPECT_EQ(stages().cursor.cursor, e[1]);
    }
}

// Cancelling back to the character select leaves no trial's code behind,
// so that a later exit from the menus does not start that trial.
TEST_F(TrialSelect, ACancelLeavesNoTrialCode) {
    StageClearCounts[Character::Ryn][3] = 1;
    StageClearCounts[Character::Ryn][12] = 1;
    const int32_t before = manager->resultCode;
    // Were the code TrialFromSave already, the closing comparison would pass even if the cancel
    // had left it behind.
    ASSERT_NE(before, MenuResult::TrialFromSave);
    openStages(3);
    press(MenuButton::B);
    EXPECT_EQ(stages().subState, TrialSelectState::Done);
    until([&] { return manager->currentScreen == MenuScreen::CharacterSelect; }, 80);
    ASSERT_EQ(manager->currentScreen, MenuScreen::CharacterSelect);
    frames(30); // the trial select fades out behind the character select
    EXPECT_EQ(manager->resultCode, before);
}

// A list of one: up and down do nothing, confirm still asks; "no" keeps the
// cursor; "yes" leaves the menus with the entry's level and act.
TEST_F(TrialSelect, ConfirmingAnEntryLeavesWithItsLevelAndAct) {
    // Ryn's first stage is offered once her second is open.
    StageClearCounts[Character::Ryn][3] = 1;
    StageClearCounts[Character::Ryn][12] = 1;
    openStages(3);
    ASSERT_EQ(stages().list.count, 1);
    press(MenuButton::Down);
    press(MenuButton::Up);
    EXPECT_EQ(stages().cursor.cursor, 0);
    press(MenuButton::A);
    ASSERT_EQ(stages().subState, TrialSelectState::Confirm);
    // The question starts on "yes", so Right is needed to reach "no".
    answer(MenuButton::Right); // "no"
    answer(MenuButton::A);
    until([] { return stages().subState == TrialSelectState::Browse; }, 30);
    EXPECT_EQ(stages().subState, TrialSelectState::Browse);
    frames(2);
    // Asked again, the question is back on "yes": the earlier "no" is not remembered, and A alone
    // accepts.
    press(MenuButton::A);
    answer(MenuButton::A); // "yes"
    until([&] { return manager->currentScreen == MenuScreen::Left; }, 60);
    ASSERT_EQ(manager->currentScreen, MenuScreen::Left);
    EXPECT_EQ(manager->gameModeRequest, MenuResult::TrialFromSave);
    // The level is in the low byte and the act in the next one: 3 | 1 << 8 is 259.
    EXPECT_EQ(MenuLevelSelection, 3 | 1 << 8);
    EXPECT_EQ(CurrentCharacter, Character::Ryn);
    EXPECT_EQ(CurrentLevel, 3);
    EXPECT_EQ(CurrentAct, 1);
}

} // namespace
