#include <gtest/gtest.h>

#include "frontend/menus/sound_test.h"
#include "menu_fixture.h"

namespace {

class SoundTest : public MenuFixture {
protected:
    static SoundTestWork& st() { return *GetSoundTestWork(); }
    static MenuScreenWork* work() {
        SoundTestWork* w = GetSoundTestWork();
        return w != nullptr ? &w->head : nullptr;
    }
    void openSoundTest() {
        open(MenuScreen::SoundTest, work);
        until([] { return st().subState == SoundTestState::Categories; }, 10);
        ASSERT_EQ(st().subState, SoundTestState::Categories);
    }
    // Chooses item n of the category dialog (the dialog opens on the chosen category).
    static void chooseItem(int n) {
        until(dialogOpen, 60);
        frames(6);
        for (int i = st().category; i < n; ++i) press(MenuButton::Down);
        press(MenuButton::A);
        until([] { return st().subState != SoundTestState::Categories; }, 60);
    }
};

// The tester's set index runs 0-33 without wrapping; a new set starts at its
// first bank and sound, and the bank stops at the set's count.
TEST_F(SoundTest, TheTesterStaysWithinItsSetsAndBanks) {
    openSoundTest();
    chooseItem(SoundTestItem::Tester);
    until([] { return st().subState == SoundTestState::Tester; }, 5);
    ASSERT_EQ(st().subState, SoundTestState::Tester);
    EXPECT_EQ(st().category, SoundTestItem::Tester);

    press(MenuButton::Down); // column 0: the set, already at 0
    EXPECT_EQ(st().setIndex, 0);
    press(MenuButton::Right);
    EXPECT_EQ(st().column, 1);
    for (int i = 0; i < 8; ++i) press(MenuButton::Up);
    EXPECT_EQ(st().bank, static_cast<int8_t>(SoundTestBanks[0].bankCount - 1)); // 6 banks: 0-5
    press(MenuButton::Left);
    for (int i = 0; i < 8; ++i) press(MenuButton::Up);
    EXPECT_EQ(st().setIndex, 8);
    EXPECT_EQ(st().bank, 0);
    EXPECT_EQ(st().sound, 0);
    EXPECT_EQ(st().lastDirection, 0);
    press(MenuButton::Right);
    for (int i = 0; i < 4; ++i) press(MenuButton::Up);
    EXPECT_EQ(st().bank, 1); // set 8 has two banks
    press(MenuButton::Left);
    for (int i = 0; i < 40; ++i) press(MenuButton::Up);
    EXPECT_EQ(st().setIndex, kSoundTestSetCount - 1);
    for (int i = 0; i < 40; ++i) press(MenuButton::Down);
    EXPECT_EQ(st().setIndex, 0);
    EXPECT_EQ(st().lastDirection, 1);
    press(MenuButton::Left);
    EXPECT_EQ(st().column, 0);
    press(MenuButton::Right);
    press(MenuButton::Right);
    press(MenuButton::Right);
    EXPECT_EQ(st().column, 2);
    // Without a loaded bank there is no sound to move to.
    press(MenuButton::Up);
    EXPECT_EQ(st().sound, 0);

    press(MenuButton::B);
    EXPECT_EQ(st().subState, SoundTestState::TesterClosed);
    frame();
    EXPECT_EQ(st().subState, SoundTestState::Categories);
}

// A track list plays the chosen track; leaving it stops the music and comes
// back to the categories on the same one.
TEST_F(SoundTest, ATrackListPlaysTheChosenTrackAndStopsOnLeaving) {
    openSoundTest();
    chooseItem(4); // the menu and tutorial tracks
    until([] { return st().subState == SoundTestState::List; }, 5);
    ASSERT_EQ(st().subState, SoundTestState::List);
    EXPECT_EQ(st().listCount, 10u);
    for (int i = 0; i < 3; ++i) press(MenuButton::Down);
    EXPECT_EQ(st().cursor.cursor, 3);
    EXPECT_EQ(st().cursor.windowTop, 1);
    press(MenuButton::A);
    ASSERT_NE(MenuMusicStartTask, nullptr);
    EXPECT_EQ(MenuMusicStartTask->smallWork->As<MenuStartWork>()->number, 103u); // the fourth of the category
    press(MenuButton::B);
    EXPECT_EQ(MenuMusicStartTask, nullptr);
    EXPECT_EQ(st().subState, SoundTestState::ListClosed);
    frame();
    EXPECT_EQ(st().subState, SoundTestState::Categories);
    EXPECT_EQ(GetMenuDialogWork()->cursor, 4);
}

TEST_F(SoundTest, BackReturnsToTheOptions) {
    openSoundTest();
    chooseItem(SoundTestItem::Back);
    EXPECT_EQ(st().subState, SoundTestState::Done);
    until([&] { return manager->currentScreen == MenuScreen::Options; }, 20);
    EXPECT_EQ(manager->currentScreen, MenuScreen::Options);
}

} // namespace
