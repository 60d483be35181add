// The scene modules' frame: task holders that forget a dead task, the
// language-slot line tables and the mouth strings by voice language.
#include "event_fixture.h"
#include "events/scripts/event_frame.h"

namespace {

using evtest::EventTest;

constexpr int32_t kEventNumber = 0x51;

// A module as the scenes write them: its work, its main.
struct HolderWork {
    EventTaskRef actor;
    EventTaskRef fade;
};
HolderWork Work;
Task* Newcomer = nullptr;

// The scene makes an actor, lets it die on its own, and waits while other
// code makes a task (which takes the dead actor's pool slot); then its
// clean-up frees what its holders still hold.
void HolderMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Work);
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        EV_CreateEffect(Work.actor.Into(), 1.0f, 0.0f, 2.0f, 0, 0, 0);
        Work.fade = EV_CreateScreenFade(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        EV_Wait(2);
        FreeTask(Work.actor.get()); // it ends on its own, its holder untouched
        EV_Wait(30);
    } else if (mode == EventMode::CleanUp) {
        FreeTaskRef(Work.actor);
        FreeTaskRef(Work.fade);
        EV_CameraOff();
        EV_EnableControl();
    }
}
const EventHeader kHolderEvent = {HolderMain, nullptr};

class EventFrameTest : public EventTest {};

TEST_F(EventFrameTest, AHolderWhoseTaskEndedNeverFreesTheTaskInItsSlot) {
    StartScript(kEventNumber, &kHolderEvent);
    ASSERT_TRUE(PassUntil([] { return Work.actor.get() != nullptr; }, 10));
    Task* actorSlot = Work.actor.get();
    ASSERT_TRUE(PassUntil([] { return Work.actor.get() == nullptr; }, 10));
    // The next task made takes the dead actor's pool slot.
    Newcomer = CreateTask(kTaskWork, 1, NullFunction);
    ASSERT_EQ(Newcomer, actorSlot);
    EXPECT_EQ(Work.actor.get(), nullptr);
    // A plain word would still point at the slot, alive again.
    EXPECT_EQ(IsTaskLive(actorSlot), 1);
    ASSERT_TRUE(FinishScene());
    EXPECT_EQ(IsTaskLive(Newcomer), 1);
    EXPECT_EQ(Newcomer->exec, static_cast<TaskFunc>(NullFunction));
    EXPECT_EQ(Work.actor.get(), nullptr);
    EXPECT_EQ(Work.fade.get(), nullptr);
}

TEST_F(EventFrameTest, AHolderReadsNullOnceItsTaskIsMarkedAndMakesAfreshThroughIt) {
    EventTaskRef ref;
    EXPECT_EQ(ref.get(), nullptr);
    Task* first = CreateTask(kTaskWork, 1, NullFunction);
    ref = first;
    EXPECT_EQ(ref.get(), first);
    FreeTask(first); // marked: it dies at its next run
    EXPECT_EQ(ref.get(), nullptr);
    Pass();
    // The dead task's slot goes to a task of other code; a create call
    // through the holder must not free it, and the holder takes the new one.
    Task* other = CreateTask(kTaskWork, 1, NullFunction);
    ASSERT_EQ(other, first);
    Task** word = nullptr;
    {
        EventTaskRef::Word into = ref.Into();
        word = into;
        EXPECT_EQ(*word, nullptr);
        *word = CreateTask(kTaskWork, 1, NullFunction);
    }
    EXPECT_NE(ref.get(), nullptr);
    EXPECT_NE(ref.get(), other);
    FreeTaskRef(ref);
    EXPECT_EQ(ref.get(), nullptr);
    Pass();
    EXPECT_EQ(IsTaskLive(other), 1);
    EXPECT_EQ(other->exec, static_cast<TaskFunc>(NullFunction));
}

TEST_F(EventFrameTest, EnteringTheSceneZeroesTheWork) {
    Task* left = CreateTask(kTaskWork, 1, NullFunction);
    Work.actor = left;
    ClearEventWork(Work);
    EXPECT_EQ(Work.actor.get(), nullptr);
    FreeTaskRef(Work.actor); // frees nothing
    Pass();
    EXPECT_EQ(IsTaskLive(left), 1);
}

constexpr EventMessageTable<2> kLines = {{{
    {"\x07slot 0 first", "\x07slot 0 second"},
    {"\x07" "English first", "\x07" "English second"},
    {"\x07slot 2 first", "\x07slot 2 second"},
    {"\x07slot 3 first", "\x07slot 3 second"},
    {"\x07slot 4 first", "\x07slot 4 second"},
}}};
static_assert(kLines.AllCentred());
static_assert(!EventMessageTable<1>{{{{"\x07a"}, {"b"}, {"\x07" "c"}, {"\x07" "d"}, {"\x07" "e"}}}}.AllCentred());
static_assert(EnglishInEverySlot<1>({"\x07one"}).AllCentred());

TEST_F(EventFrameTest, ALineIsReadInTheLanguageOfItsCallAndPastTheTableNothing) {
    TextLanguage = 1;
    EXPECT_STREQ(kLines.Line(0), "\x07" "English first");
    TextLanguage = 4; // changed between two lines: the next line follows it
    EXPECT_STREQ(kLines.Line(1), "\x07slot 4 second");
    EXPECT_EQ(kLines.Line(2), nullptr);
    TextLanguage = 5;
    EXPECT_EQ(kLines.Line(0), nullptr);
    TextLanguage = 0;
    EXPECT_STREQ(kLines.Line(1), "\x07slot 0 second");
}

TEST_F(EventFrameTest, TheMouthStringFollowsTheVoiceLanguage) {
    struct Case {
        uint32_t voices;
        const char* face;
    };
    const Case cases[] = {{0, "JAP"}, {1, "ENG"}, {2, nullptr}};
    for (const Case& c : cases) {
        SpeechLanguage = c.voices;
        EXPECT_EQ(FaceFor("JAP", "ENG"), c.face) << c.voices;
    }
    SpeechLanguage = 0;
}

} // namespace
