// Message and hint boxes: the hint script walker, the stage hint lookup, the
// box's page fades and a second box stopping the first.
#include <vector>

#include "event_fixture.h"
#include "objects/interact_points.h"

namespace {

using evtest::EventTest;

class MessageBoxTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        std::fill(std::begin(EventFlags), std::end(EventFlags), 0);
        CurrentCharacter = 2;
    }
    void TearDown() override {
        SetStageHintTable(nullptr);
        SetHintTableB(nullptr);
        EventTest::TearDown();
    }
    static uint8_t TextAlpha() { return MessageBoxData.window.windowColor >> 24; }
    static uint8_t PanelAlpha() { return MessageBoxData.window.panelColor >> 24; }
};

// Three timed page groups, one per alternative.
const HintPage kGroups[] = {{"first", 10}, {nullptr, 0}, {"second", 20}, {nullptr, 0}, {"third", 0}, {nullptr, 0}};
const HintPage* const kFirst = &kGroups[0];
const HintPage* const kSecond = &kGroups[2];
const HintPage* const kThird = &kGroups[4];

struct ScriptRow {
    const char* what;
    std::vector<uint16_t> script;
    const HintPage* pages;
    int32_t result;
    const HintPage* chosen;
    int32_t voice, flag;
};

TEST_F(MessageBoxTest, HintScriptCases) {
    SetEventFlag(7);
    EventSeenFlags[9] = 1;
    const ScriptRow rows[] = {
        {"plain end", {0xFFFE}, kGroups, HintResult::Pages, kFirst, -1, -1},
        {"flag 5 clear holds", {0xFFF9, 5, 0xFFFE, 0xFFFF}, kGroups, HintResult::Pages, kFirst, -1, -1},
        {"flag 7 set fails, next chosen", {0xFFF9, 7, 0xFFFE, 0xFFFE, 0xFFFF}, kGroups, HintResult::Pages, kSecond,
         -1, -1},
        {"any entry of the list", {0xFFF9, 7, 0x4007, 0xFFFE, 0xFFFF}, kGroups, HintResult::Pages, kFirst, -1, -1},
        {"seen 9", {0xFFFA, 0x4009, 0xFFFC, 44, 0xFFFE, 0xFFFF}, kGroups, HintResult::Pages, kFirst, 44, -1},
        {"two skipped, third", {0xFFFA, 9, 0xFFFE, 0xFFFB, 0x0001, 0xFFFE, 0xFFFD, 0x4003, 0xFFFE, 0xFFFF},
         kGroups, HintResult::Pages, kThird, -1, 0x4003},
        {"character 2 in the mask", {0xFFFB, 0x0004, 0xFFFE, 0xFFFF}, kGroups, HintResult::Pages, kFirst, -1, -1},
        {"last alternative skipped to the end", {0xFFFB, 0x0001, 0xFFFE, 0xFFFF}, kGroups, HintResult::None,
         nullptr, -1, -1},
        {"skip meets the end", {0xFFF9, 7, 0xFFFC, 3, 0xFFFF}, kGroups, HintResult::None, nullptr, -1, -1},
        {"voice without pages", {0xFFFC, 31, 0xFFFF}, nullptr, HintResult::NoPages, nullptr, 31, -1},
        {"invalid code", {0x1234, 0xFFFF}, kGroups, HintResult::None, nullptr, -1, -1},
    };
    for (const ScriptRow& r : rows) {
        SCOPED_TRACE(r.what);
        HintRecord record{nullptr, -1, -1};
        const void* chosen = nullptr;
        EXPECT_EQ(ParseHintScript(&record, r.script.data(), r.pages, HintPageForm::Timed, &chosen), r.result);
        if (r.result == HintResult::Pages) {
            EXPECT_EQ(chosen, r.chosen);
        }
        EXPECT_EQ(record.voice, r.voice);
        EXPECT_EQ(record.flag, r.flag);
    }
    // A null script takes the first group; plain groups end at a null text.
    HintRecord record{nullptr, -1, -1};
    const void* chosen = nullptr;
    EXPECT_EQ(ParseHintScript(&record, nullptr, kGroups, HintPageForm::Timed, &chosen), HintResult::Pages);
    EXPECT_EQ(chosen, kFirst);
    const char* const plain[] = {"a", "b", nullptr, "c", nullptr};
    const uint16_t skipFirst[] = {0xFFF9, 7, 0xFFFE, 0xFFFE, 0xFFFF};
    EXPECT_EQ(ParseHintScript(&record, skipFirst, plain, HintPageForm::Plain, &chosen), HintResult::Pages);
    EXPECT_EQ(chosen, &plain[3]);
}

TEST_F(MessageBoxTest, StageHintsComeFromTheLevelTableOrTheDefault) {
    const uint16_t voiceOnly[] = {0xFFFC, 31, 0xFFFF};
    const HintTableEntry entries[] = {{nullptr, kGroups}, {voiceOnly, nullptr}};
    const HintTable table = {entries, 2};
    HintRecord record{};
    EXPECT_EQ(GetStageHint(0, &record), 0u); // no table at all
    SetStageHintTable(&table);
    ASSERT_EQ(GetStageHint(0, &record), 1u);
    EXPECT_EQ(record.pages, kFirst);
    // A voiced hint without pages plays the voice and shows no box.
    ASSERT_EQ(GetStageHint(1, &record), 1u);
    EXPECT_EQ(record.pages, nullptr);
    EXPECT_EQ(record.voice, 31);
    ShowHintEntry(&record);
    EXPECT_EQ(RequestedVoice, 31);
    Passes(3);
    EXPECT_EQ(MessageBoxData.running, 0);
    EXPECT_EQ(GetStageHint(2, &record), 0u); // past the table
}

TEST_F(MessageBoxTest, ABoxOpensInTenAndTenFramesAndTurnsPagesInSevenAndSeven) {
    const char* const pages[] = {"one", "two", nullptr};
    uint8_t busy = 0;
    SetMessageBusyFlagPtr(&busy);
    ShowMessagePagesFixed(pages);
    EXPECT_EQ(busy, 1);
    ASSERT_TRUE(PassUntil([&] { return PanelAlpha() != 0; }, 10));
    std::vector<int> panel{PanelAlpha()}, text{TextAlpha()};
    for (int i = 0; i < 200 && MessageBoxData.running; ++i) {
        Pass();
        panel.push_back(PanelAlpha());
        text.push_back(TextAlpha());
    }
    // Opening: the window 12 a frame for 10 frames, then the text 24 a frame for 10.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(panel[k], 12 * (k + 1)) << k;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(text[10 + k], 24 * (k + 1)) << k;
    EXPECT_EQ(text[20], 255);
    // The page change: 7 frames down by 32, 7 frames up by 32.
    int down = 0, up = 0;
    for (size_t k = 21; k < text.size() && text[k] != 255 - 24; ++k) {
        if (text[k] < text[k - 1] && panel[k] == 128) ++down;
        if (text[k] > text[k - 1]) ++up;
    }
    EXPECT_EQ(down, 7);
    EXPECT_EQ(up, 7);
    EXPECT_EQ(MessageBoxData.running, 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(MessageBoxData.windowOpen, 0);
}

TEST_F(MessageBoxTest, ASecondBoxStopsTheFirstAndOpensAfresh) {
    const char* const first[] = {"first one", "first two", nullptr};
    const char* const second[] = {"second", nullptr};
    uint8_t busyA = 0, busyB = 0;
    SetMessageBusyFlagPtr(&busyA);
    ShowMessagePagesFixed(first);
    ASSERT_TRUE(PassUntil([] { return TextAlpha() == 255; }, 40));
    Passes(5);
    SetMessageBusyFlagPtr(&busyB);
    ShowMessagePagesFixed(second);
    // The first box's fades and waits end at once: it is gone on its next turn.
    Pass();
    EXPECT_EQ(busyA, 0);
    EXPECT_EQ(busyB, 1);
    ASSERT_TRUE(PassUntil([] { return PanelAlpha() != 0; }, 10));
    EXPECT_EQ(PanelAlpha(), 12); // opened afresh
    ASSERT_TRUE(PassUntil([] { return MessageBoxData.running == 0; }, 200));
    EXPECT_EQ(busyB, 0);
}

TEST_F(MessageBoxTest, ATimedPageOfZeroFramesWaitsForAButton) {
    static const HintPage pages[] = {{"press", 0}, {nullptr, 0}};
    const HintRecord record{pages, -1, 0x4010};
    ShowHintEntry(&record);
    EXPECT_EQ(GetEventFlag(0x10), 1);
    Passes(200);
    EXPECT_EQ(MessageBoxData.running, 1);
    EXPECT_EQ(TextAlpha(), 255);
    Press(ButtonRoleMasks[1]);
    Pass();
    ASSERT_TRUE(PassUntil([] { return MessageBoxData.running == 0; }, 40));
}

// The hint box freezes the player through its interaction point, which
// takes both players' input away: the button that turns a waiting page is
// read from controller port 0, so the box still ends.
TEST_F(MessageBoxTest, AWaitingPageTurnsUnderAFrozenPlayer) {
    static const HintPage pages[] = {{"press", 0}, {nullptr, 0}};
    const HintRecord record{pages, -1, 0x4011};
    uint32_t activity = 0;
    InteractPoint point{};
    point.activityFlag = &activity;
    ActivateInteractPoint(&point);
    ASSERT_EQ(GetPlayerInputFlag(0), 0);
    ShowHintEntry(&record);
    Passes(100);
    ASSERT_EQ(MessageBoxData.running, 1);
    Press(ButtonRoleMasks[1]);
    Pass();
    EXPECT_EQ(PlayerPads[0].pressed, 0u); // the player's own record stays empty
    EXPECT_TRUE(PassUntil([] { return MessageBoxData.running == 0; }, 40));
    DeactivateInteractPoint();
}

TEST_F(MessageBoxTest, PlayingStaysOnWhileTheVoiceDoes) {
    // With no box: a playing voice counts, a finished or absent one does not.
    VoiceStatusWord = 1;
    EXPECT_EQ(IsMessagePlaying(), 1u);
    VoiceStatusWord = 5;
    EXPECT_EQ(IsMessagePlaying(), 0u);
    VoiceStatusWord = 0;
    EXPECT_EQ(IsMessagePlaying(), 0u);
    MessageBoxData.running = 1;
    EXPECT_EQ(IsMessagePlaying(), 1u);
}

} // namespace
