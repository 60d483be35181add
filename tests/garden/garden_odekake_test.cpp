// The going-out room as the player reaches it through the transfer machine:
// the main screen's three options, the name screen's character grid with
// its voiced marks, and the release that asks twice before the creature is
// gone for good.
#include <cstring>
#include <string>
#include <vector>

#include "core/load/files.h"
#include "creature_fixture.h"
#include "garden/ui/draw_2d.h"
#include "garden_message_file.h"
#include "support/colour_recorder.h"
#include "garden/core/card.h"
#include "garden/ui/dialog_windows.h"
#include "garden/ui/odekake_menu.h"
#include "garden/ui/odekake_widgets.h"
#include "garden/ui/save_dialogs.h"
#include "core/input/game_input.h"
#include "platform/kv/controller_ports.h"

namespace {

constexpr uint32_t kUp = 0x10, kDown = 0x20, kLeft = 0x40, kRight = 0x80, kConfirm = 0x04, kCancel = 0x02;
constexpr int32_t kMessages = 37;

// The going-out message set: message n reads "GO n".
std::string MessageFile() {
    std::vector<std::string> texts;
    for (int32_t n = 0; n < kMessages; ++n) texts.push_back("GO " + std::to_string(n));
    return GardenMessageFileBytes(texts);
}

struct Cell {
    int16_t row, column;
};
// Where the grid holds some codes and the two marks.
constexpr Cell kVoicedMark{4, 10}, kSemiVoicedMark{3, 10};

class OdekakeTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        for (char letter : std::string("jefsg")) {
            folder_.write(std::string("SYSTEM/MopiDX_Message_Odekake_") + letter + ".bin", MessageFile());
        }
    }
    // Out of the room back into the garden, as the player leaves it, before
    // the level goes: a level torn down inside the room keeps its ground's
    // mesh buffers.
    void TearDown() override {
        if (AL_GetCurrentStage() == kStageOdekake && LevelChangeKind != LevelChange::PauseRestart) {
            AL_ReturnToPrevStage();
            Frame();
        }
        if (LevelChangeKind == LevelChange::PauseRestart) {
            DestroyTasksExceptTop();
            StartGardenLevel();
        }
        CreatureTest::TearDown();
    }
    // Into the room from the first garden, the first record lent (or none).
    void EnterRoom(bool lend, const std::vector<uint8_t>& name = {}) {
        EnterWith({{2, 0, {0, 0, 0}, 0.5f}});
        record_ = &AL_GetSaveBuffer()->records[0];
        for (size_t i = 0; i < name.size(); ++i) record_->name[i] = name[i];
        if (lend) AL_SetLentRecord(record_);
        AL_ChangeStage(kStageOdekake);
        Frame();
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        StartGardenLevel();
        ASSERT_EQ(AL_GetCurrentStage(), kStageOdekake);
        ASSERT_NE(OdekakeMenuRecord, nullptr);
        pad_ = GamePortPointers[0];
        ASSERT_NE(pad_, nullptr);
        // The main screen's widgets open, then it takes the cursor.
        for (int i = 0; i < 200 && AL_OdekakeGetStep() != 3; ++i) Press(0);
        ASSERT_EQ(AL_OdekakeGetStep(), 3);
    }
    void Press(uint32_t pressed) {
        pad_->pressed = pressed;
        RunAllTasks();
        pad_->pressed = 0;
    }
    int32_t Screen() const { return OdekakeMenuRecord != nullptr ? OdekakeMenuRecord->screen : -1; }
    void OpenNameScreen() {
        ASSERT_EQ(OdekakeMenuRecord->row, 2);
        Press(kConfirm);
        for (int i = 0; i < 300 && AL_GetNameEntry() == nullptr; ++i) Press(0);
        ASSERT_NE(AL_GetNameEntry(), nullptr);
    }
    const OdekakeNameEntry& Entry() const { return *AL_GetNameEntry(); }
    // Walks the grid cursor to a cell (columns first: rows move only in the
    // grid) and confirms it.
    void Pick(Cell c) {
        for (int i = 0; i < 40 && Entry().gridColumn != c.column; ++i) Press(Entry().gridColumn > c.column ? kLeft : kRight);
        for (int i = 0; i < 40 && Entry().gridRow != c.row; ++i) Press(Entry().gridRow > c.row ? kUp : kDown);
        ASSERT_EQ(Entry().gridRow, c.row);
        ASSERT_EQ(Entry().gridColumn, c.column);
        Press(kConfirm);
    }
    // The side buttons: right of the grid, then the button row.
    void ToSideButton(int16_t buttonRow) {
        for (int i = 0; i < 40 && Entry().gridColumn < 16; ++i) Press(kRight);
        for (int i = 0; i < 5 && Entry().buttonRow != buttonRow; ++i) Press(Entry().buttonRow > buttonRow ? kUp : kDown);
        ASSERT_EQ(Entry().buttonRow, buttonRow);
    }
    void SideButton(int16_t buttonRow) {
        ToSideButton(buttonRow);
        Press(kConfirm);
    }
    // What the end button answers for the name as it stands: a copy of the
    // screen's block takes the press, the creature's record left out.
    uint8_t EndResult() {
        OdekakeNameEntry copy = Entry();
        copy.record = nullptr;
        AL_NameEntryInput(copy, kConfirm);
        EXPECT_EQ(copy.active, 0);
        return copy.result;
    }

    MopiSaveRecord* record_ = nullptr;
    PadState* pad_ = nullptr;
};

TEST_F(OdekakeTest, TheGridHoldsTheKanaRowsThenTheCodesInOrder) {
    EnterRoom(true);
    struct Case {
        int32_t row, column;
        uint8_t code;
    } cases[] = {{0, 0, 161}, {0, 11, 160},  {1, 7, 95},  {2, 3, 194},  {3, 10, 240}, {4, 10, 239},
                 {4, 15, 95}, {5, 0, 95},    {5, 1, 1},   {5, 15, 15},  {6, 0, 16},   {10, 5, 85},
                 {14, 15, 159}};
    for (const Case& c : cases) EXPECT_EQ(AL_NameGridCode(c.row, c.column), c.code) << c.row << "," << c.column;
}

TEST_F(OdekakeTest, TheMainScreenCyclesItsOptionsAndExplainsTheDisabledOnes) {
    EnterRoom(false);
    // The cursor starts on the name option and cycles down through all three.
    std::vector<int32_t> rows{OdekakeMenuRecord->row};
    for (int i = 0; i < 3; ++i) {
        Press(kDown);
        rows.push_back(OdekakeMenuRecord->row);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{2, 3, 4, 2}));
    Press(kUp);
    EXPECT_EQ(OdekakeMenuRecord->row, 4);
    Press(kDown);
    // Without a lent creature the name option explains itself and stays.
    Press(kConfirm);
    EXPECT_EQ(AL_OdekakeGetStep(), 5);
    ASSERT_NE(AL_GetFramedMessage(0), nullptr);
    EXPECT_TRUE(AL_GetFramedMessage(0)->open);
    for (int i = 0; i < 400 && AL_OdekakeGetStep() == 5; ++i) Press(i % 2 ? kConfirm : 0);
    EXPECT_EQ(AL_OdekakeGetStep(), 3);
    EXPECT_EQ(Screen(), kOdekakeMain);
    // Cancel goes to the way out, and again leaves for the garden.
    Press(kCancel);
    EXPECT_EQ(OdekakeMenuRecord->row, 4);
    Press(kCancel);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden1);
}

TEST_F(OdekakeTest, TheMarksVoiceTheCodeBeforeTheCursor) {
    struct Case {
        const char* what;
        std::vector<Cell> picks;
        uint8_t first;  // the name's first code after the picks, 0 for none
        bool buzz;
    } cases[] = {
        {"170 voiced", {{0, 1}, kVoicedMark}, 171, false},
        {"165 voiced", {{2, 0}, kVoicedMark}, 254, false},
        {"194 voiced", {{2, 3}, kVoicedMark}, 196, false},
        {"206 semi-voiced", {{0, 5}, kSemiVoicedMark}, 208, false},
        {"206 voiced", {{0, 5}, kVoicedMark}, 207, false},
        {"160 takes no mark", {{0, 11}, kVoicedMark}, 160, true},
        {"a mark at the start", {kVoicedMark}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterRoom(true);
        OpenNameScreen();
        ASSERT_EQ(Entry().length, 0);
        StopAllSounds();
        for (Cell p : c.picks) Pick(p);
        EXPECT_EQ(Entry().name[0], c.first);
        EXPECT_EQ(Entry().length, c.first != 0 ? 1 : 0);
        EXPECT_EQ(SoundPlaying(29), c.buzz);
        // Ending writes the name into the creature's record.
        ToSideButton(1);
        EXPECT_EQ(EndResult(), c.first != 0 ? 1 : 2);
        Press(kConfirm);
        EXPECT_EQ(record_->name[0], c.first);
        EXPECT_EQ(AL_GetNameEntry(), nullptr);
        for (int i = 0; i < 200 && Screen() != kOdekakeMain; ++i) Press(0);
        EXPECT_EQ(Screen(), kOdekakeMain);
        TearDown();
        SetUp();
    }
}

TEST_F(OdekakeTest, ANameOfSevenTakesNoMoreAndCancelRemovesTheCodeBeforeTheCursor) {
    EnterRoom(true);
    OpenNameScreen();
    for (int i = 0; i < 8; ++i) Pick({6, static_cast<int16_t>(i)});  // codes 16..23
    EXPECT_EQ(Entry().length, 7);
    EXPECT_EQ(Entry().cursor, 7);
    EXPECT_EQ(Entry().name[6], 22);
    EXPECT_EQ(Entry().name[7], 0);
    // Column 16 on the first button row steps the name cursor left, column
    // 17 right; cancel takes the code before the cursor and the rest close up.
    SideButton(0);
    ASSERT_EQ(Entry().gridColumn, 16);
    EXPECT_EQ(Entry().cursor, 6);
    Press(kConfirm);
    EXPECT_EQ(Entry().cursor, 5);
    Press(kCancel);
    EXPECT_EQ(Entry().cursor, 4);
    EXPECT_EQ(Entry().length, 6);
    const uint8_t after[] = {16, 17, 18, 19, 21, 22};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Entry().name[i], after[i]) << i;
    // Stepping right past the end fills the gap with blanks, up to seven.
    Press(kRight);
    ASSERT_EQ(Entry().gridColumn, 17);
    for (int i = 0; i < 4; ++i) Press(kConfirm);
    EXPECT_EQ(Entry().cursor, 7);
    EXPECT_EQ(Entry().length, 7);
    EXPECT_EQ(Entry().name[6], 95);
    // Ending drops the blanks at the end.
    SideButton(1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record_->name[i], after[i]) << i;
    EXPECT_EQ(record_->name[6], 0);
}

TEST_F(OdekakeTest, AnEmptyOrBlankNameLeavesTheCreaturesNameAlone) {
    const std::vector<uint8_t> old{33, 34, 35};
    for (bool blanks : {false, true}) {
        SCOPED_TRACE(blanks ? "blanks" : "empty");
        EnterRoom(true, old);
        OpenNameScreen();
        EXPECT_EQ(Entry().length, 3);
        for (int i = 0; i < 3; ++i) Press(kCancel);
        EXPECT_EQ(Entry().length, 0);
        StopAllSounds();
        Press(kCancel);
        EXPECT_TRUE(SoundPlaying(29));  // nothing left to remove
        if (blanks) {
            Pick({1, 7});
            Pick({1, 7});
            EXPECT_EQ(Entry().length, 2);
        }
        ToSideButton(1);
        EXPECT_EQ(EndResult(), 2);
        Press(kConfirm);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(record_->name[i], old[i]);
        for (int i = 0; i < 200 && Screen() != kOdekakeMain; ++i) Press(0);
        EXPECT_EQ(Screen(), kOdekakeMain);
        TearDown();
        SetUp();
    }
}

class OdekakeReleaseTest : public OdekakeTest {
protected:
    void OpenRelease() {
        Press(kDown);
        ASSERT_EQ(OdekakeMenuRecord->row, 3);
        Press(kConfirm);
        for (int i = 0; i < 400 && !(Screen() == kOdekakeRelease && AL_OdekakeGetStep() == 2); ++i) Press(0);
        ASSERT_EQ(Screen(), kOdekakeRelease);
        ASSERT_EQ(AL_OdekakeGetStep(), 2);
        Press(kUp);
        Press(kUp);
        ASSERT_EQ(OdekakeMenuRecord->row, 0);
    }
    // Reads a question out and answers it: yes is the first item.
    void Answer(bool yes) {
        const int32_t asked = AL_OdekakeGetStep();
        for (int i = 0; i < 600 && !(AL_OdekakeGetStep() == asked + 2 && AL_IsChoiceOpen(0)); ++i) {
            Press(i % 2 ? kConfirm : 0);
        }
        ASSERT_EQ(AL_OdekakeGetStep(), asked + 2);
        EXPECT_EQ(AL_GetChoiceCursor(0), 1);  // the cursor starts on "no"
        if (yes) Press(kUp);
        Press(kConfirm);
        Press(0);
    }
};

TEST_F(OdekakeReleaseTest, NoAtEitherQuestionKeepsTheCreature) {
    EnterRoom(true);
    record_->name[0] = 40;
    OpenRelease();
    Press(kConfirm);
    Answer(false);
    EXPECT_EQ(AL_OdekakeGetStep(), 2);
    Press(kConfirm);
    Answer(true);
    EXPECT_EQ(AL_OdekakeGetStep(), 6);
    Answer(false);
    EXPECT_EQ(AL_OdekakeGetStep(), 2);
    EXPECT_EQ(record_->type, 2);
    EXPECT_EQ(record_->name[0], 40);
    EXPECT_NE(AL_GetLentRecord(), nullptr);
}

TEST_F(OdekakeReleaseTest, YesTwiceReleasesTheCreatureForGood) {
    EnterRoom(true);
    record_->name[0] = 40;
    OpenRelease();
    Press(kConfirm);
    Answer(true);
    Answer(true);
    for (int i = 0; i < 800 && AL_GetNextStage() != kStageGarden1; ++i) Press(i % 2 ? kConfirm : 0);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden1);
    EXPECT_EQ(record_->type, 0);
    EXPECT_EQ(record_->name[0], 0);
    EXPECT_EQ(AL_GetLentRecord(), nullptr);
}

TEST_F(OdekakeReleaseTest, BackReturnsToTheMainScreenOnceTheWidgetsHaveLeft) {
    EnterRoom(true);
    OpenRelease();
    Press(kDown);
    Press(kConfirm);
    EXPECT_EQ(AL_OdekakeGetStep(), 14);
    EXPECT_EQ(AL_OdekakeIsClosing(), 1u);
    int frames = 0;
    while (Screen() == kOdekakeRelease && frames < 400) {
        Press(0);
        ++frames;
    }
    EXPECT_EQ(Screen(), kOdekakeMain);
    // 31 frames of waiting, then until every widget has faded and shut.
    EXPECT_GT(frames, 31);
    EXPECT_EQ(record_->type, 2);
}

} // namespace

namespace {

TEST_F(OdekakeTest, TheRoomReadsASecondCopyOfTheGardenFileAndTrustsItOnceChecked) {
    EnterRoom(true);
    EXPECT_EQ(AL_IsSpareValid(), 1);
    EXPECT_EQ(std::memcmp(AL_GetSpareBuffer()->records, AL_GetSaveBuffer()->records, sizeof(MopiSaveRecord)), 0);
}

} // namespace

namespace {

uint32_t Drawn(uint32_t rgb) { return AL_RgbaToArgb(rgb << 8 | 0xFF); }

TEST_F(OdekakeTest, TheOptionsDrawLitEnabledOrOffAndTheNameScreenItsCursor) {
    namespace colour = odekake_colour;
    // One recorder for both visits: the game draws in every frame.
    test_support::ColourRecorder r;
    for (bool lend : {true, false}) {
        SCOPED_TRACE(lend ? "lent" : "nothing lent");
        EnterRoom(lend);
        r.dev.clearCalls();
        Press(0);
        // The cursor's option is lit; without a creature the first two are off.
        EXPECT_EQ(r.drew(Drawn(colour::kOptionLit)), lend);
        EXPECT_TRUE(r.drew(Drawn(colour::kOption)));
        EXPECT_EQ(r.drew(Drawn(colour::kOptionOff)), !lend);
        EXPECT_FALSE(r.drew(Drawn(colour::kNameCursor)));
        if (lend) {
            OpenNameScreen();
            EXPECT_TRUE(r.drew(Drawn(colour::kNameCursor)));
        }
        TearDown();
        SetUp();
    }
}

} // namespace

namespace {

// The send and receive screens: no option of the main screen leads to them,
// so they are opened here as a screen change opens any screen, from the
// main screen once it listens. No handheld is ever connected here.
class OdekakeLinkTest : public OdekakeTest {
protected:
    void OpenScreen(int32_t screen) {
        AL_OdekakeSetNextScreen(screen);
        AL_OdekakeChangeScreen();
        for (int i = 0; i < 300 && AL_OdekakeGetStep() != 2; ++i) Press(0);
        ASSERT_EQ(Screen(), screen);
        ASSERT_EQ(AL_OdekakeGetStep(), 2);
    }
    // A port tells it is not connected and the window closes on a press.
    void ExpectNotConnected() {
        EXPECT_EQ(AL_OdekakeGetStep(), 10);
        ASSERT_NE(AL_GetFramedMessage(0), nullptr);
        EXPECT_TRUE(AL_GetFramedMessage(0)->open);
        for (int i = 0; i < 400 && AL_OdekakeGetStep() == 10; ++i) Press(i % 2 ? kConfirm : 0);
        EXPECT_EQ(AL_OdekakeGetStep(), 2);
        EXPECT_FALSE(AL_GetFramedMessage(0)->open);
    }
    int32_t LitPorts(OdekakeWidgetKind kind, int32_t* port) const {
        int32_t n = 0;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
            const OdekakeWidget* w = AL_GetOdekakeWidget(t);
            if (w == nullptr || w->kind != kind || w->state != kOdekakeLit) continue;
            ++n;
            *port = w->index;
        }
        return n;
    }
    void ExpectBackOnMain() {
        EXPECT_EQ(AL_OdekakeIsClosing(), 1u);
        int frames = 0;
        for (; frames < 400 && Screen() != kOdekakeMain; ++frames) Press(0);
        EXPECT_EQ(Screen(), kOdekakeMain);
        EXPECT_GT(frames, 31);
    }
};

TEST_F(OdekakeLinkTest, TheSendScreenLightsThePortUnderTheRowAndTellsAnUnconnectedOne) {
    EnterRoom(true);
    OpenScreen(kOdekakeSend);
    // The rows run 0-3 without wrapping; the port of the row is lit.
    for (int i = 0; i < 4; ++i) Press(kUp);
    EXPECT_EQ(OdekakeMenuRecord->row, 0);
    Press(0);
    int32_t port = 0;
    EXPECT_EQ(LitPorts(kOdekakeSendPortWidget, &port), 1);
    EXPECT_EQ(port, 1);
    Press(kDown);
    Press(0);
    EXPECT_EQ(LitPorts(kOdekakeSendPortWidget, &port), 1);
    EXPECT_EQ(port, 2);
    Press(kConfirm);
    ExpectNotConnected();
    // Cancel goes to the back row, again leaves for the main screen.
    Press(kCancel);
    EXPECT_EQ(OdekakeMenuRecord->row, 3);
    EXPECT_EQ(AL_OdekakeIsClosing(), 0u);
    Press(kCancel);
    EXPECT_TRUE(SoundPlaying(610));
    ExpectBackOnMain();
    EXPECT_NE(AL_GetLentRecord(), nullptr);
}

TEST_F(OdekakeLinkTest, TheReceiveScreenMovesOverTheEntriesAndItsTwoButtons) {
    EnterRoom(false);
    OpenScreen(kOdekakeReceive);
    for (int i = 0; i < 2; ++i) Press(kUp);
    ASSERT_EQ(OdekakeMenuRecord->row, 0);
    for (int i = 0; i < 14; ++i) Press(kRight);
    EXPECT_EQ(OdekakeMenuRecord->column, 10);
    Press(kConfirm);
    ExpectNotConnected();
    EXPECT_EQ(AL_CountReceivePending(), 0);
    // On the buttons' row left is back and right is end.
    for (int i = 0; i < 4; ++i) Press(kDown);
    EXPECT_EQ(OdekakeMenuRecord->row, 3);
    Press(kLeft);
    EXPECT_EQ(OdekakeMenuRecord->column, 3);
    Press(kRight);
    EXPECT_EQ(OdekakeMenuRecord->column, 6);
    Press(kLeft);
    Press(kConfirm);
    ExpectBackOnMain();
}

TEST_F(OdekakeLinkTest, EndOnTheReceiveScreenLeavesTheRoomAfterItsWait) {
    EnterRoom(false);
    OpenScreen(kOdekakeReceive);
    Press(kDown);
    Press(kRight);
    ASSERT_EQ(OdekakeMenuRecord->column, 6);
    Press(kConfirm);
    EXPECT_EQ(AL_OdekakeIsClosing(), 1u);
    int frames = 0;
    // The garden is saved first (it was read on this visit), then 91 frames.
    bool saved = false;
    for (; frames < 600 && AL_GetNextStage() != kStageGarden1; ++frames) {
        Press(0);
        saved = saved || AL_IsSaveDialogRunning();
        // The main loop's frame end takes down the saving notice.
        if (!SaveFiles.saveRequest && SavingNoticeState == 1) SavingNoticeState = 0;
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden1);
    EXPECT_GE(frames, 90);
}

} // namespace
