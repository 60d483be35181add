// The hint orb's cycle, the message orb other code sends, the guide orb and
// the hint box, run as tasks next to a bare player 0 with message boxes
// that only record what they were asked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "events/message_boxes.h"
#include "events/player_control.h"
#include "frontend/hud/hud.h"
#include "objects/common/hints.h"
#include "objects/interact_points.h"
#include "object_fixture.h"

namespace {

using objtest::ObjectTest;

// A page without text ends the list.
const HintPage kPages[] = {{"Look up!", 60}, {nullptr, 0}};

// What the hooks below were asked, reset for each test. The busy pointer refers to a byte inside
// the orb's or box's own work, which is how the end of a message reaches the waiting task.
struct MessageBoxes {
    int32_t hintNumber = -1;
    uint32_t hasHint = 1;
    uint8_t* busy = nullptr;
    std::vector<HintRecord> shown;
    int aborts = 0;
} Boxes;

// The record is filled only when there is a hint. Its voice of 77 lets a test tell this hint from
// one passed in directly.
uint32_t FakeGetStageHint(int32_t n, HintRecord* out) {
    Boxes.hintNumber = n;
    if (Boxes.hasHint) *out = {kPages, 77, -1};
    return Boxes.hasHint;
}
void FakeSetBusy(uint8_t* flag) { Boxes.busy = flag; }
// The box takes over the registered byte and keeps it at 1 while it shows.
void FakeShowHint(const HintRecord* r) {
    Boxes.shown.push_back(*r);
    if (Boxes.busy != nullptr) *Boxes.busy = 1;
}
void FakeAbort() { ++Boxes.aborts; }
// Clearing the byte is what lets a waiting task move on. The pointer is dropped as well, so a
// later message cannot write to the byte of a task that has since been freed.
void EndMessage() {
    if (Boxes.busy != nullptr) *Boxes.busy = 0;
    Boxes.busy = nullptr;
}

class HintTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        Boxes = {};
        HintMessageHooks = {FakeGetStageHint, FakeShowHint, FakeSetBusy, FakeAbort};
        GameMode = GameModeId::StoryStage;
        CurrentHintMessageTask = nullptr;
        StageHintUseCount = 0;
        LogicPassesLeft = 0;
        TextLanguage = 1;
        CurrentCharacter = 0;
    }
    void TearDown() override {
        // The hooks are global, so the game's own services go back in for whatever test follows.
        HintMessageHooks = DefaultHintMessageServices;
        GameMode = GameModeId::Start;
        ObjectTest::TearDown();
    }
    // The z scale is not a size here: the orb and the box take their hint number from it, so 3.0
    // asks for hint 3.
    Task* Spawn(TaskFunc main, Vec3 at, float scaleZ) {
        Task* t = CreateTask(kTaskWork, 3, main);
        t->work->position = at;
        t->work->scale.z = scaleZ;
        return t;
    }
    // Both slot tables are cleared along with the task, so nothing can reach the freed player
    // before the next case places a new one.
    void DropPlayer0() {
        FreeTask(player0);
        PlayerTasks[0] = nullptr;
        PlayerTaskWorks[0] = nullptr;
    }
    static void Passes(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
};

TEST_F(HintTest, OrbRisesFor60PassesFliesFor240AndRestsFor300BeforeStartingAgain) {
    TaskWork* p0 = PlacePlayer0(100.0f, 0.0f, 0.0f); // within 340, not touching
    Task* orb = Spawn(HintOrbMain, {0.0f, 0.0f, 0.0f}, 3.0f);
    RunAllTasks();
    ASSERT_EQ(orb->exec, HintOrbExec);
    EXPECT_EQ(Boxes.hintNumber, 3);
    TaskWork* tw = orb->work;

    // The pass above only set the orb up, so the 60 rising passes are counted from here: after 59
    // it still rises, and the 60th ends it.
    Passes(59);
    EXPECT_EQ(tw->mode, kHintOrbRise);
    RunAllTasks();
    EXPECT_EQ(tw->mode, kHintOrbWait);
    EXPECT_NEAR(tw->position.y, 20.0f, 1e-3f);
    EXPECT_EQ(tw->scale.x, 4.0f);
    EXPECT_EQ(tw->scale.y, 0.8f);

    Passes(30);
    EXPECT_EQ(tw->mode, kHintOrbWait); // waits for the touch however long
    p0->position = tw->position;
    RunAllTasks();
    ASSERT_EQ(tw->mode, kHintOrbCircle);
    ASSERT_EQ(Boxes.shown.size(), 1u);
    EXPECT_EQ(Boxes.shown[0].pages, kPages);
    EXPECT_EQ(Boxes.shown[0].voice, 77);
    EXPECT_EQ(Boxes.busy, &tw->spareByteB);
    EXPECT_EQ(tw->scale.y, 1.0f);

    Passes(50);
    EXPECT_EQ(tw->mode, kHintOrbCircle); // circles while the message shows
    EndMessage();
    RunAllTasks();
    ASSERT_EQ(tw->mode, kHintOrbFly);
    Passes(239);
    EXPECT_EQ(tw->mode, kHintOrbFly);
    // The speed starts at 1 and gains 0.0791667 a pass, which would reach 20 after 240 passes.
    // After 239 it is about 19.92.
    EXPECT_NEAR(tw->workFloatB, 1.0f + 239 * 0.0791667f, 1e-3f); // speed toward 20
    RunAllTasks();
    ASSERT_EQ(tw->mode, kHintOrbRest);

    Passes(299);
    EXPECT_EQ(tw->mode, kHintOrbRest);
    // Moved close to the orb's first place before the last resting pass, so that the return and
    // the new start both happen in that one pass.
    p0->position = {50.0f, 0.0f, 0.0f};
    RunAllTasks();
    // Back at its place and started again for the player still near.
    EXPECT_EQ(tw->position.x, 0.0f);
    EXPECT_EQ(tw->position.z, 0.0f);
    EXPECT_EQ(orb->exec, HintOrbExec);
    EXPECT_EQ(tw->mode, kHintOrbRise);
    EXPECT_EQ(tw->spareWord, kHintOrbRisePasses);
    EXPECT_EQ(StageHintUseCount, 0u); // only the guide orb counts
}

TEST_F(HintTest, OrbNeverStartsInMissionModeWithoutAHintOrWithThePlayerFar) {
    struct Case {
        GameModeId mode;
        uint32_t hasHint;
        float playerX;
        bool starts;
    };
    // The first row is the one that starts. Each other row changes a single condition from it, so
    // a failure names the condition at fault.
    const Case cases[] = {
        {GameModeId::StoryStage, 1, 300.0f, true},
        {GameModeId::Mission, 1, 300.0f, false},
        {GameModeId::StoryStage, 0, 300.0f, false},
        {GameModeId::StoryStage, 1, 345.0f, false},
    };
    for (const Case& c : cases) {
        GameMode = c.mode;
        Boxes.hasHint = c.hasHint;
        PlacePlayer0(c.playerX, 0.0f, 0.0f);
        Task* orb = Spawn(HintOrbMain, {0.0f, 0.0f, 0.0f}, 1.0f);
        orb->work->mode = 0;
        Passes(3);
        EXPECT_EQ(orb->exec == HintOrbExec, c.starts) << static_cast<int>(c.mode) << " " << c.playerX;
        FreeTask(orb);
        DropPlayer0();
        RunAllTasks();
    }
}

TEST_F(HintTest, MessageOrbAppearsShowsItsPagesFliesOffAndIsGone) {
    PlacePlayer0(0.0f, 0.0f, 0.0f);
    Task* t = ShowHintMessages(kPages, 12);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CurrentHintMessageTask, t);
    // Growing takes 24 passes: nothing is shown after 23, and the next one shows the pages.
    Passes(23);
    EXPECT_TRUE(Boxes.shown.empty());
    RunAllTasks();
    ASSERT_EQ(Boxes.shown.size(), 1u);
    EXPECT_EQ(Boxes.shown[0].voice, 12);
    EXPECT_EQ(Boxes.shown[0].flag, -1);
    EXPECT_EQ(t->work->mode, kHintMessageCircle);

    CloseHintMessage(); // while it shows: the message is stopped
    EXPECT_EQ(Boxes.aborts, 1);
    EndMessage();
    RunAllTasks();
    ASSERT_EQ(t->work->mode, kHintMessageFly);
    CloseHintMessage(); // flying off: nothing
    EXPECT_EQ(Boxes.aborts, 1);
    EXPECT_EQ(t->work->mode, kHintMessageFly);
    Passes(239);
    EXPECT_EQ(CurrentHintMessageTask, t);
    Passes(2); // deleted at the end of the flight, gone at its next run
    EXPECT_EQ(CurrentHintMessageTask, nullptr);
    CloseHintMessage(); // no task: nothing
    EXPECT_EQ(Boxes.aborts, 1);
}

TEST_F(HintTest, MessageOrbClosedWhileAppearingShrinksAwayWithoutShowing) {
    PlacePlayer0(0.0f, 0.0f, 0.0f);
    Task* t = ShowHintMessages(kPages, -1);
    Passes(12); // half grown: size 2.0
    CloseHintMessage();
    EXPECT_EQ(t->work->mode, kHintMessageShrink);
    // Closed half way, the orb is still there after 12 passes and gone within 2 more, so it
    // shrinks about as fast as it grew.
    Passes(12);
    EXPECT_EQ(CurrentHintMessageTask, t);
    Passes(2);
    EXPECT_EQ(CurrentHintMessageTask, nullptr);
    EXPECT_TRUE(Boxes.shown.empty());
    EXPECT_EQ(Boxes.aborts, 0);
}

TEST_F(HintTest, GuideOrbServesOnlyBrakklodCountsItsHintAndLetsThePlayerLookAway) {
    CurrentCharacter = 0;
    TaskWork* p0 = PlacePlayer0(50.0f, 0.0f, 0.0f);
    // The orb turns the player's look towards itself through this control work, so it has to exist
    // before the orb leads.
    AllocPlayerControlWork(p0);
    Task* other = Spawn(GuideOrbMain, {0.0f, 0.0f, 0.0f}, 0.0f);
    RunAllTasks();
    EXPECT_NE(other->exec, GuideOrbExec);

    CurrentCharacter = 3;
    Task* orb = Spawn(GuideOrbMain, {0.0f, 0.0f, 0.0f}, 0.0f);
    Passes(2);
    ASSERT_EQ(orb->exec, GuideOrbExec);
    EXPECT_EQ(orb->work->scale.x, 0.03f); // brightens within 100 units
    p0->position = {0.0f, -5.0f, 0.0f};
    RunAllTasks();
    EXPECT_EQ(StageHintUseCount, 1u);
    ASSERT_EQ(Boxes.shown.size(), 1u);
    EXPECT_EQ(Boxes.shown[0].voice, 1954);
    EXPECT_STREQ(Boxes.shown[0].pages[0].text, "\x07This way!");
    EXPECT_EQ(Boxes.shown[0].pages[0].frames, 60);
    EXPECT_EQ(orb->work->mode, kGuideOrbCircle);

    // EndMessage is not called in this test. The orb leaves its circle on the 102nd pass all the
    // same, unlike the hint orb, which circles until its message ends.
    Passes(101);
    EXPECT_EQ(orb->work->mode, kGuideOrbCircle);
    RunAllTasks();
    EXPECT_EQ(orb->work->mode, kGuideOrbLead);
    EXPECT_EQ(p0->control->lookMode, 3);
    EXPECT_EQ(p0->control->lookTarget, orb);
    RunAllTasks(); // no hunt target: it goes at once, and the player's look with it
    // The player's look still points at the orb's task when the orb goes, so it must be released
    // in the same pass or it would refer to a deleted task.
    EXPECT_NE(orb->exec, GuideOrbExec);
    EXPECT_EQ(p0->control->lookMode, 0);
    EXPECT_EQ(StageHintUseCount, 1u);
}

TEST_F(HintTest, GuideOrbPagesFollowTheTextLanguage) {
    // The array index is the TextLanguage value; 1 is the text the test above saw. A hex escape
    // runs on for as long as hex digits follow, so a text starting with a digit or a letter from A
    // to F would be swallowed by the \x07 before it.
    const char* want[5] = {"\x07\xC0\xCC\xC2\xCA\xC0\xCC\xBE\xDF!", "\x07This way!", "\x07Par ici!",
                           "\x07\xA1Por aqu\xED!", "\x07Hier entlang!"};
    for (uint32_t lang = 0; lang < 5; ++lang) {
        const HintRecord& r = GuideOrbHintRecord[lang];
        EXPECT_STREQ(r.pages[0].text, want[lang]) << lang;
        EXPECT_EQ(r.pages[1].text, nullptr) << lang;
        EXPECT_EQ(r.flag, -1);
    }
}

class HintBoxTest : public HintTest {
protected:
    // A box facing +z (its home yaw) at the origin.
    Task* SpawnBox() {
        // The z scale of 5 makes this the box for hint 5, which the last test relies on. Position
        // and yaw must be set before the first pass, because that is when InitHintBox runs.
        Task* box = Spawn(InitHintBox, {0.0f, 0.0f, 0.0f}, 5.0f);
        box->work->rotation.y = 16384;
        RunAllTasks();
        return box;
    }
};

TEST_F(HintBoxTest, OnlyAPlayerInFrontWithinRangeWakesTheBox) {
    struct Case {
        Vec3 player;
        bool wakes;
    };
    // The second row stands about 22 degrees off the front at a distance of 10.8, inside both
    // limits. The row at 16 is straight ahead and fails on distance alone.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, true},    // in front
        {{4.0f, 0.0f, 10.0f}, true},    // within 30 degrees
        {{10.0f, 0.0f, 0.0f}, false},   // beside
        {{0.0f, 0.0f, -10.0f}, false},  // behind
        {{0.0f, 0.0f, 16.0f}, false},   // beyond the talk range of 15
        {{0.0f, 20.0f, 10.0f}, false},  // too far above
    };
    for (const Case& c : cases) {
        PlacePlayer0(c.player.x, c.player.y, c.player.z);
        Task* box = SpawnBox();
        ASSERT_EQ(box->exec, HintBoxExec);
        RunAllTasks();
        EXPECT_EQ(box->work->mode == kHintBoxApproach, c.wakes) << c.player.x << "," << c.player.y << "," << c.player.z;
        FreeTask(box);
        DropPlayer0();
        RunAllTasks();
    }
}

TEST_F(HintBoxTest, TalkLightsTheScreenStopsTheTimerAndEndsWhenTheMessageDoes) {
    PlacePlayer0(0.0f, 0.0f, 10.0f);
    Task* box = SpawnBox();
    TaskWork* tw = box->work;
    EXPECT_EQ(GetHintBoxScreenColour(box), 0xFF000000u);
    StartStageTimer();
    RunAllTasks();
    ASSERT_EQ(tw->mode, kHintBoxApproach);
    ASSERT_NE(InteractPointList, nullptr);
    Passes(6);
    // The screen brightens step by step: B2 is 178 of 255 in each colour, so it is not yet full
    // white here.
    EXPECT_EQ(GetHintBoxScreenColour(box), 0xFFB2B2B2u);

    ActivateInteractPoint(InteractPointList); // the action button at the point
    // Activating the point only sets this flag. The box acts on it in its next pass, where it
    // stops the stage timer, and the message follows one pass later.
    EXPECT_EQ(tw->objectWord, 1u);
    RunAllTasks();
    EXPECT_EQ(tw->mode, kHintBoxTalk);
    EXPECT_EQ(StageTimer.running, 0);
    RunAllTasks();
    ASSERT_EQ(tw->mode, kHintBoxWaitMessage);
    ASSERT_EQ(Boxes.shown.size(), 1u);
    EXPECT_EQ(Boxes.busy, &tw->spareByteB);
    Passes(10);
    EXPECT_EQ(tw->mode, kHintBoxWaitMessage);

    EndMessage();
    RunAllTasks();
    // Back to idle, and at once near again for the player still in front.
    EXPECT_EQ(tw->mode, kHintBoxApproach);
    // The flag has to be cleared on the way back to idle, or the box would start talking again to
    // the player who still stands there.
    EXPECT_EQ(tw->objectWord, 0u);
    EXPECT_EQ(StageTimer.running, 1);
    EXPECT_EQ(StageHintUseCount, 0u);
}

TEST_F(HintBoxTest, LeavingBeforeTalkingDarkensTheScreenAndTurnsTheBoxHome) {
    TaskWork* p0 = PlacePlayer0(0.0f, 0.0f, 10.0f);
    Task* box = SpawnBox();
    TaskWork* tw = box->work;
    Passes(2);
    ASSERT_EQ(tw->mode, kHintBoxApproach);
    p0->position = {0.0f, 0.0f, 40.0f};
    RunAllTasks();
    EXPECT_EQ(tw->mode, kHintBoxTurnBack);
    // The point goes in the same pass that the player is found too far away, so the action button
    // can no longer start a talk while the box turns back.
    EXPECT_EQ(InteractPointList, nullptr);
    Passes(30);
    EXPECT_EQ(tw->mode, kHintBoxIdle);
    EXPECT_EQ(tw->rotation.y, 16384);
    EXPECT_EQ(GetHintBoxScreenColour(box), 0xFF000000u);
}

TEST_F(HintBoxTest, LogicAndHoverRunOnlyOnTheDrawingPass) {
    PlacePlayer0(0.0f, 0.0f, 10.0f);
    Task* box = SpawnBox();
    TaskWork* tw = box->work;
    // With a logic pass still left, five runs must change nothing. At 0 a single run both wakes
    // the box and moves the hover angle by one step of 728.
    LogicPassesLeft = 1;
    Passes(5);
    EXPECT_EQ(tw->mode, kHintBoxIdle);
    EXPECT_EQ(GetHintBoxWork(box)->hoverAngle, 0);
    LogicPassesLeft = 0;
    RunAllTasks();
    EXPECT_EQ(tw->mode, kHintBoxApproach);
    EXPECT_EQ(GetHintBoxWork(box)->hoverAngle, 728);
}

TEST_F(HintBoxTest, BoxWithoutAHintDeletesItself) {
    Boxes.hasHint = 0;
    PlacePlayer0(0.0f, 0.0f, 10.0f);
    Task* box = SpawnBox();
    EXPECT_NE(box->exec, HintBoxExec);
    // The box's extra work must be gone too, not just its exec.
    EXPECT_EQ(GetHintBoxWork(box), nullptr);
}

// With the game's own message services (no test hooks) a box finds its hint
// in the stage's hint table by its number, and deletes itself without one.
TEST_F(HintBoxTest, TheGamesMessageServicesGiveTheBoxItsStageHint) {
    HintMessageHooks = DefaultHintMessageServices;
    const uint16_t voiceOnly[] = {0xFFFC, 31, 0xFFFF};
    // The position in the array is the hint number, so only hint 5 has content.
    const HintTableEntry entries[6] = {{}, {}, {}, {}, {}, {voiceOnly, nullptr}};
    struct Case {
        const char* what;
        // With a count of 5 the valid numbers are 0 to 4, so hint 5 is refused although the array
        // behind the table still holds it.
        int32_t count;   // of the table's entries; 0: no table
        bool kept;
    } cases[] = {
        {"hint 5 in the table", 6, true},
        {"the table ends before 5", 5, false},
        {"no table", 0, false},
    };
    for (const Case& c : cases) {
        const HintTable table = {entries, c.count};
        SetStageHintTable(c.count ? &table : nullptr);
        PlacePlayer0(0.0f, 0.0f, 10.0f);
        Task* box = SpawnBox();   // its number is its scale z: 5
        EXPECT_EQ(box->exec == HintBoxExec, c.kept) << c.what;
        EXPECT_EQ(GetHintBoxWork(box) != nullptr, c.kept) << c.what;
        FreeTask(box);
        DropPlayer0();
        RunAllTasks();
    }
    // The stage keeps a pointer to a table local to the loop, so it is cleared before the test
    // ends.
    SetStageHintTable(nullptr);
}

} // namespace
