/*
 * Checks the act-to-file tables, the title card and the story hooks through direct calls, with no
 * fixture behind them. Most of these functions take their input from globals such as the current
 * level, character, language and boss, and leave their answer in other globals. Tests that change
 * this state therefore have to put it back by hand, or later tests would start from it.
 */
#include <gtest/gtest.h>

#include "bosses/common/boss_actions.h"
#include "core/flow/game_state.h"
#include "core/work.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/flow/save/save_file.h"
#include "frontend/act_file_maps.h"
#include "frontend/screens/story_hooks.h"
#include "frontend/screens/title_card.h"

namespace {

TEST(ActFileMaps, ActsUseTheirLevelsSlots) {
    struct Case {
        uint32_t level;
        uint32_t set[6];
        uint32_t camera[7];
    };
    // Each row lists the expected slot per act, starting at act 0. Slot 0 also stands for acts
    // without an entry of their own, and the set and camera slots can differ: act 1 of the second
    // Vellgrove level uses set slot 1 but camera slot 3.
    const Case cases[] = {
        {Level::HammerGame, {0, 1, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {Level::Tidemarl, {0, 1, 2, 0, 0, 0}, {0, 1, 2, 0, 0, 0, 0}},
        {Level::Forgemaw, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 0, 0, 0, 0}},
        {Level::VellgroveFirst + 1, {0, 1, 2, 3, 4, 5}, {0, 3, 1, 4, 2, 5, 0}},
        {Level::Orlumbra, {0, 1, 2, 3, 4, 0}, {0, 1, 2, 3, 4, 5, 0}},
        {Level::NimbrelA, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {Level::GardenRace, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}},
        {Level::Stingrax, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (uint32_t act = 0; act < 6; ++act) EXPECT_EQ(ActSetFileSlot(c.level, act), c.set[act]) << c.level << "/" << act;
        for (uint32_t act = 0; act < 7; ++act)
            EXPECT_EQ(ActCameraFileSlot(c.level, act), c.camera[act]) << c.level << "/" << act;
    }
    // Inputs outside the rows above, such as act 8, must also give slot 0.
    EXPECT_EQ(ActSetFileSlot(43, 1), 0u);
    EXPECT_EQ(ActCameraFileSlot(Level::Tidemarl, 8), 0u);
}

TEST(TitleCard, PicturesAreFoundByLevelCharacterAndLanguage) {
    // The entry with the null name ends the list; the search for level 4 runs up to it and returns
    // null.
    const TitleCardPicture list[] = {{3, "a"}, {5, "b"}, {3, "c"}, {0, nullptr}};
    EXPECT_STREQ(FindTitleCardPicture(3, list), "a"); // the first entry of the level
    EXPECT_EQ(FindTitleCardPicture(4, list), nullptr);
    EXPECT_EQ(FindTitleCardPicture(3, nullptr), nullptr);

    // Ryn has no card for Tidemarl, and no level outside the lists has one.
    const uint16_t character = CurrentCharacter;
    SetCurrentCharacterOnly(Character::Ryn);
    CurrentLevel = Level::Tidemarl;
    EXPECT_EQ(ShowStageTitleCard(1), -1);
    CurrentLevel = Level::Stingrax;
    EXPECT_EQ(ShowStageTitleCard(1), -1);
    // Gusteryn's card is asked for by name; without the picture in the data
    // it does not show.
    SetCurrentCharacterOnly(Character::Torvy);
    CurrentLevel = Level::Gusteryn;
    // The call fails, yet it has already filled in the layout, the time and the texture name, and
    // these are what the next checks read.
    EXPECT_EQ(StartTitleCard(0), -1);
    EXPECT_EQ(TitleCard.layout, TitleCardLayout::Stage);
    EXPECT_EQ(TitleCard.time, 180);
    EXPECT_STREQ(static_cast<const char*>(TitleCardTexlist.entries[0].name), "f_stage01");
    // Language 1 selects the names ending in "_e". The result of StartTitleCard is ignored here,
    // since only the layout and the name matter.
    TextLanguage = 1;
    CurrentLevel = Level::VellgroveFirst + 2;
    StartTitleCard(1);
    EXPECT_EQ(TitleCard.layout, TitleCardLayout::Field);
    EXPECT_STREQ(static_cast<const char*>(TitleCardTexlist.entries[0].name), "t_vellgrove_e");
    CurrentLevel = Level::HammerGame;
    StartTitleCard(1);
    EXPECT_EQ(TitleCard.layout, TitleCardLayout::MiniGame);
    EXPECT_STREQ(static_cast<const char*>(TitleCardTexlist.entries[0].name), "st_stage05_e");
    // Puts back the language, the character and the level for the tests that follow.
    TextLanguage = 0;
    SetCurrentCharacterOnly(character);
    CurrentLevel = 0;
}

// Time 1: up for two frames, and longer while a save is being written.
TEST(TitleCard, TheCardWaitsForItsTimeAndForAPendingSave) {
    LogicPassesLeft = 1; // nothing is drawn here
    TitleCard = {TitleCardLayout::Field, 0, 26, 1};
    TitleCardDoneWord = 0;
    SaveFiles.saveRequest = 1;
    int frames = 0;
    // The limit of 20 keeps a card that never ends from hanging the test. The count covers only
    // steps that returned 0: the request is cleared after the fifth, the sixth step ends the card,
    // and frames stays at 5.
    while (StepTitleCard() == 0 && frames < 20) {
        ++frames;
        if (frames == 5) SaveFiles.saveRequest = 0;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(TitleCardDoneWord, 1u);

    // The same card again with no save pending: now its own time alone decides, and it ends after
    // two frames.
    TitleCard = {TitleCardLayout::Field, 0, 26, 1};
    frames = 0;
    while (StepTitleCard() == 0 && frames < 20) ++frames;
    EXPECT_EQ(frames, 2);
    LogicPassesLeft = 0;
}

TEST(StoryHooks, WordsAndFlags) {
    SetEventCharacterWord(7);
    EXPECT_EQ(GetEventCharacterWord(), 7u);
    SetEventCharacterWord(0);
    SetPartnerSuppressFlag();
    EXPECT_EQ(PartnerSuppressFlag, 1u);
    ClearPartnerSuppressFlag();
    EXPECT_EQ(PartnerSuppressFlag, 0u);
}

// The boss setters ask for their action unless the boss already runs it;
// a sub-state is set either way, and without a boss nothing happens.
TEST(StoryHooks, BossSettersRequestTheirActions) {
    // One setter with the action it should request and the sub-state it should write.
    struct Case {
        void (*set)();
        int8_t action;
        int subState; // -1: none
    };
    const Case cases[] = {
        {SetEventAction13, 13, -1},    {SetEventAction8Sub18, 8, 18}, {SetEventAction9Sub17, 9, 17},
        {SetEventAction8Sub19, 8, 19}, {SetEventAction9Sub18, 9, 18},
    };
    TaskWork boss{};
    for (const Case& c : cases) {
        // Names the failing row in the output: action 8 with sub-state 18 shows as 818.
        SCOPED_TRACE(c.action * 100 + c.subState);
        CurrentBossWork = nullptr;
        BossNextAction = BossPreviousAction = 0;
        c.set(); // no boss: nothing to change, and no fault
        EXPECT_EQ(BossNextAction, 0);
        CurrentBossWork = &boss;
        boss = TaskWork{};
        // Mode 1 is none of the requested actions, so the request must go through. The 3 in
        // subMode shows whether a setter without a sub-state left it alone.
        boss.mode = 1;
        boss.subMode = 3;
        c.set();
        EXPECT_EQ(BossNextAction, c.action);
        EXPECT_EQ(BossPreviousAction, 1);
        EXPECT_EQ(boss.mode, 1); // the body switches by itself
        EXPECT_EQ(boss.subMode, c.subState < 0 ? 3 : c.subState);
        // Already in the action: only the sub-state changes.
        boss.mode = c.action;
        boss.subMode = 0;
        // Cleared so that any request written by the next call would show.
        BossNextAction = BossPreviousAction = 0;
        c.set();
        EXPECT_EQ(BossNextAction, 0);
        EXPECT_EQ(BossPreviousAction, 0);
        EXPECT_EQ(boss.subMode, c.subState < 0 ? 0 : c.subState);
    }
    boss = TaskWork{};
    boss.mode = 2;
    SetEventAction16(77);
    EXPECT_EQ(BossNextAction, 16);
    EXPECT_EQ(boss.objectWord, 77u);
    // While action 16 runs, a new word is dropped as well: 77 stays and 5 is not stored. This
    // differs from the sub-states above, which are written either way.
    boss.mode = 16;
    SetEventAction16(5);
    EXPECT_EQ(boss.objectWord, 77u);
    // The global must not keep pointing at this local boss once the test ends. The call after it
    // also shows that the setter copes with having no boss.
    CurrentBossWork = nullptr;
    SetEventAction16(5);
    BossNextAction = BossPreviousAction = 0;
}

} // namespace
