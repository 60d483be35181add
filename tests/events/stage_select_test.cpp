// The stage-select screen: its grid, cursor wrapping and column moves, the
// character choice, and the stage it hands to the game.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ids.h"
#include "event_fixture.h"
#include "events/stage_select.h"
#include "platform/kv/debug_text.h"

namespace {

using evtest::EventTest;

TEST(StageSelectGrid, EntriesRunThroughTheLevelsWithTheirActs) {
    const struct {
        int index, level, act;
    } landmarks[] = {
        {0, Level::HammerGame, 0}, {1, Level::Tidemarl, 0}, {21, Level::Vinecrypt, 2}, {22, Level::Glacimor, 0},
        {25, Level::Glacimor, 3}, {26, Level::Jackorra, 0}, {30, Level::Forgemaw, 0}, {33, Level::Steamvault, 0},
        {37, Level::MurkoFirst, 0}, {40, Level::MurkoLast, 0}, {41, Level::MurkoLast, 1}, {42, Level::PerfectMurko, 0},
        {43, Level::Stingrax, 0}, {48, Level::Q701R, 0}, {49, Level::VellgroveFirst, 0}, {54, Level::VellgroveFirst, 5},
        {55, Level::SkarnholdOut, 0}, {61, Level::SkarnholdIn, 0}, {67, Level::Orlumbra, 0}, {70, Level::Orlumbra, 3},
        {71, Level::Lumitrack, 0}, {78, Level::GardenRace, 0},
        // Added last: Skarnhold's departure and the past's acts by the river.
        {79, Level::SkarnholdOut, 6}, {80, Level::Past, 1}, {81, Level::Past, 2},
    };
    for (const auto& l : landmarks) {
        EXPECT_EQ(StageSelectEntries[l.index].level, l.level) << l.index;
        EXPECT_EQ(StageSelectEntries[l.index].act, l.act) << l.index;
    }
}

TEST(StageSelectGrid, TheCursorWrapsAndMovesByColumnsOfTwentyEight) {
    constexpr uint32_t kPrev = 0x10, kNext = 0x20, kLeft = 0x40, kRight = 0x80;
    const struct {
        int from;
        uint32_t press;
        int to;
    } moves[] = {
        {0, kPrev, 81}, {81, kNext, 0}, {78, kNext, 79}, {5, kNext, 6}, {5, kPrev, 4},
        {30, kLeft, 2}, {0, kLeft, 56},   // first column to the third
        {27, kLeft, 55},                  // the third column has no row 27: the second
        {10, kRight, 38}, {53, kRight, 81}, {54, kRight, 26}, {60, kRight, 4}, {78, kRight, 22},
    };
    for (const auto& m : moves) EXPECT_EQ(StageSelectMoveCursor(m.from, m.press), m.to) << m.from << " " << m.press;
}

alignas(16) unsigned char TextQueue[kDebugTextEntries * sizeof(DebugTextEntry) + kDebugTextBytes];

class StageSelectTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        kvSetupDebugText(TextQueue, kDebugTextEntries, kDebugTextBytes);
    }
    void TearDown() override {
        kvFlushDebugText(0);
        kvSetupDebugText(nullptr, 0, 0);
        EventTest::TearDown();
    }
    // One frame of the stage-select game mode with these buttons newly pressed.
    int32_t Frame(uint32_t pressed = 0) {
        GamePorts[0].pressed = pressed;
        const int32_t r = StageSelectModeStep();
        GamePorts[0].pressed = 0;
        return r;
    }
    int8_t Mode() const { return screen->work->mode; }
    Task* screen = nullptr;
};

TEST_F(StageSelectTest, ChoosingStartsTheSelectedLevelWithTheChosenCharacter) {
    SetLevelAndAct(Level::Rushvane, 1);
    SetCurrentCharacter(Character::Zibex);
    screen = CreateStageSelectTask();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(StageSelect.done, 0);
    EXPECT_EQ(StageSelect.characterCount, 6);
    int frames = 0;
    while (Mode() != StageSelectMode::Choose && frames < 200) {
        EXPECT_EQ(Frame(), 0);
        ++frames;
    }
    ASSERT_EQ(Mode(), StageSelectMode::Choose);
    // The screen opens on the current stage.
    EXPECT_EQ(StageSelect.level, Level::Rushvane);
    EXPECT_EQ(StageSelect.act, 1);

    Frame(0x400);  // previous character from the first: the sixth
    EXPECT_EQ(StageSelect.characterIndex, 5);
    EXPECT_STREQ(StageSelectCharacterNames[StageSelect.characterIndex], " Q_702  ");
    Frame(0x002);
    Frame(0x002);  // next wraps to the first, then the second
    EXPECT_EQ(StageSelect.characterIndex, 1);
    kvFlushDebugText(0);
    Frame(0x20);
    EXPECT_EQ(StageSelect.level, Level::Rushvane);
    EXPECT_EQ(StageSelect.act, 2);

    // The prompt, the character's name and the cursor are on screen.
    bool prompt = false, name = false, cursor = false;
    for (int i = 0; i < kvDebugTextCount(); ++i) {
        const DebugTextEntry* e = kvDebugTextEntry(i);
        prompt |= std::strcmp(e->text, "<-X        B->") == 0 && e->color == 0xFFD0B072;
        name |= std::strcmp(e->text, " FENNO  ") == 0 && e->color == 0xFFC0C0C0;
        cursor |= std::strcmp(e->text, "@") == 0 && e->color == 0xFFE04054;
    }
    EXPECT_TRUE(prompt);
    EXPECT_TRUE(name);
    EXPECT_TRUE(cursor);

    // The stick moves the cursor as the pad's direction buttons do.
    GamePorts[0].y1 = 127;
    Frame();
    GamePorts[0].y1 = 0;
    Frame();
    EXPECT_EQ(StageSelect.level, Level::Cindrel);
    EXPECT_EQ(StageSelect.act, 0);
    Frame(0x10);

    Frame(0x4);  // confirm
    EXPECT_EQ(Mode(), StageSelectMode::FadeOut);
    EXPECT_EQ(CurrentLevel, Level::Rushvane);
    EXPECT_EQ(CurrentAct, 2);
    EXPECT_EQ(GetCurrentCharacter(), Character::Torvy);
    int32_t r = 0;
    for (frames = 0; r == 0 && frames < 200; ++frames) r = Frame();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(StageSelect.done, 1);
    EXPECT_EQ(LiveTaskCount(), 0);
}

} // namespace
