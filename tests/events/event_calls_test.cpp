// The calls scripts make on actors, the message window, voices and pad input,
// run inside a scene where they must.
#include <vector>

#include "event_fixture.h"
#include "events/player_control.h"

namespace {

using evtest::EventTest;

constexpr int32_t kEventNumber = 0x50;

// A scene that runs one test body on the event thread.
void (*SceneBody)() = nullptr;
void BodyScript(int32_t mode) {
    if (mode == EventMode::Play && SceneBody) SceneBody();
}
const EventHeader kBodyEvent = {BodyScript, nullptr};

class EventCallsTest : public EventTest {
protected:
    void RunScene(void (*body)()) {
        SceneBody = body;
        StartScript(kEventNumber, &kBodyEvent);
        ASSERT_TRUE(FinishScene());
        SceneBody = nullptr;
    }
};

int Ran = 0;
void CountingMain(Task*) { ++Ran; }

TEST_F(EventCallsTest, PlayersAndActorsByReference) {
    Task* existing = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[2] = existing;
    PlayerTaskWorks[2] = existing->work;
    Ran = 0;
    // A taken slot: nothing is made and the given main never runs.
    EV_CreatePlayer(2, CountingMain, 0, 0, 0, 0, 0, 0);
    Pass();
    EXPECT_EQ(Ran, 0);
    EV_CreatePlayer(3, CountingMain, 1.0f, 2.0f, 3.0f, 5, 0x1000, 7);
    Pass();
    EXPECT_EQ(Ran, 1);
    // Headings are stored as 16384 - heading by EV_SetAngle, as given by EV_CreateEffect.
    Task* actor = nullptr;
    EV_CreateEffect(&actor, 1.0f, 2.0f, 3.0f, 10, 20, 30);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->work->rotation.y, 20);
    EV_SetAngle(actor, 0, 0x1000, 0);
    EXPECT_EQ(actor->work->rotation.y, 16384 - 0x1000);
    // A second effect on the same reference replaces the first.
    Task* first = actor;
    EV_CreateEffect(&actor, 0, 0, 0, 0, 0, 0);
    EXPECT_NE(actor, first);
    Pass();
    EXPECT_EQ(IsTaskLive(first), 0);
    FreeTaskRef(&actor);
    EXPECT_EQ(actor, nullptr);
    // Every call takes a null task quietly.
    EV_SetPosition(nullptr, 0, 0, 0);
    EV_MoveToPoint(nullptr, 0, 0, 0);
    EV_WaitMotionQueue(nullptr);
    EV_ClearActorControl(nullptr);
}

// The control word of a task is shared with other kinds' own blocks: the
// calls that set a control record's fields leave such a block alone and set
// a real record's.
TEST_F(EventCallsTest, ControlCallsTouchOnlyARealControlRecord) {
    Task* object = CreateTask(kTaskWork, 3, NullFunction);
    auto* block = static_cast<uint8_t*>(AllocMemoryZero(1, 256));
    for (int i = 0; i < 256; ++i) block[i] = static_cast<uint8_t>(0x5A ^ i);
    object->work->extension = block;
    std::vector<uint8_t> before(block, block + 256);
    EV_SetGroundFlags(object, 0);
    EV_SetShadowScale(object, 3.0f);
    EV_LookOff(object);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 256), before);

    Task* actor = CreateTask(kTaskWork, 3, NullFunction);
    AllocPlayerControlWork(actor->work);
    ASSERT_NE(actor->work->control, nullptr);
    actor->work->control->lookMode = 1;
    EV_SetGroundFlags(actor, 0);
    EV_SetShadowScale(actor, 3.0f);
    EV_LookOff(actor);
    EXPECT_EQ(actor->work->control->flags, 0);
    EXPECT_FLOAT_EQ(actor->work->control->shadowSize, 3.0f);
    EXPECT_EQ(actor->work->control->lookMode, 0);
    FreeTask(object);
    FreeTask(actor);
}

TEST_F(EventCallsTest, MovesLooksAndTheClearing) {
    Task* actor = CreateEventActorTask();
    PlayerControlWork* c = actor->work->control;
    EV_MoveToPointEx(actor, 1.0f, 2.0f, 3.0f, 0.5f, 1.5f);
    EXPECT_EQ(c->autoMoveMode, 2);
    EXPECT_EQ(c->moveTargetZ, 3.0f);
    EXPECT_EQ(c->accelerationLimit, 1.5f);
    EV_TurnTo(actor, 0, 0x8000, 0);
    EXPECT_EQ(c->autoMoveMode, 5);
    EXPECT_EQ(c->turnAngles[1], 0x8000);
    EV_LookAtTaskPoint(actor, actor, 1, 2, 3);
    EXPECT_EQ(c->lookMode, 3);
    EV_LookAtPos(actor, 4, 5, 6); // the other name of EV_LookAlong
    EXPECT_EQ(c->lookMode, 2);
    EXPECT_EQ(c->lookDirection.z, 6.0f);
    EV_SetFaceAnim(actor, "AB");
    EV_ClearActorControl(actor);
    EXPECT_EQ(c->lookMode, 0);
    EXPECT_EQ(c->autoMoveMode, 0);
    EXPECT_EQ(c->speedLimit, 0.0f);
    EXPECT_EQ(c->faceDuration, 0);
}

TEST_F(EventCallsTest, ShowingALineOpensFadesAndTimes) {
    static std::vector<int> spent;
    static int* counter;
    counter = &passes;
    spent.clear();
    RunScene([] {
        int start = *counter;
        // Shorter than the opening: back as soon as the line shows.
        EV_MsgShowTimed(5, "one");
        spent.push_back(*counter - start);
        start = *counter;
        EV_MsgShowTimed(100, "two");
        spent.push_back(*counter - start);
        EV_MsgFadeOut();
        start = *counter;
        EV_MsgShow("three"); // a faded-out window: no fade-out, no opening
        spent.push_back(*counter - start);
        EV_MsgClose();
    });
    ASSERT_EQ(spent.size(), 3u);
    const int opening = spent[0];
    EXPECT_GT(opening, 5);
    EXPECT_EQ(spent[1], 100);
    EXPECT_LT(spent[2], opening);
}

TEST_F(EventCallsTest, VoiceWaits) {
    static int before;
    VoiceStatusWord = 0;
    RunScene([] {
        EV_PlayVoiceAfter(40); // nothing plays: at once
        before = RequestedVoice;
    });
    EXPECT_EQ(before, 40);
    static int* counter;
    static int waited;
    counter = &passes;
    SceneBody = [] {
        const int start = *counter;
        EV_WaitVoiceEnd();
        waited = *counter - start;
    };
    StartScript(kEventNumber, &kBodyEvent);
    VoiceStatusWord = 2; // playing (the start restarted the music manager)
    Passes(10);
    VoiceStatusWord = 5;
    ASSERT_TRUE(FinishScene());
    EXPECT_GE(waited, 9);
    SceneBody = nullptr;
}

// What the players see of their pads: a task runs after the threads in each
// pass, as the player tasks do, and notes every pass in which slot 1 or 2
// holds anything.
struct SeenPad {
    uint32_t held, pressed, angle;
    float magnitude;
    bool operator==(const SeenPad&) const = default;
};
std::vector<SeenPad> SeenBySlot[3];
void WatchPads(Task*) {
    for (int slot = 1; slot <= 2; ++slot) {
        const PadState& pad = PlayerPads[slot];
        if (pad.held != 0)
            SeenBySlot[slot].push_back(
                {pad.held, pad.pressed, GatedAnalogTable[slot].angle, GatedAnalogTable[slot].magnitude});
    }
}

// Recorded input plays one record a pass on a child thread while controls
// are off (the game's own input step empties the slot every pass): held =
// the record's buttons with 8, newly pressed = against the held word of the
// pass before, so a button held over several records is pressed once.
TEST_F(EventCallsTest, PadInputIsReplayedOnAChildThread) {
    static const PadInputRecord kRecords[] = {{0x02, 64, 255}, {0x00, -64, 0}, {0x04, 0, 128}};
    static const PadInputList kList = {kRecords, 3};
    static const PadInputList kEmpty = {kRecords, 0};
    static const PadInputRecord kJumpHeld[] = {{0x04, 0, 0}, {0x04, 0, 0}, {0x04, 0, 0}, {0x04, 0, 0}};
    static const PadInputList kJump = {kJumpHeld, 4};
    for (auto& seen : SeenBySlot) seen.clear();
    ASSERT_NE(CreateTask(0, 1, WatchPads), nullptr);
    RunScene([] {
        EV_PlayPadInput(1, &kList);
        EV_Wait(6);
        EV_StartThread(2, &kEmpty); // no records: the neutral one stays
        EV_Wait(2);
        EV_PlayPadInput(1, &kJump);
        EV_Wait(8);
    });
    // The neutral record each start writes is replaced by the first record
    // in the same pass, before the players look.
    const std::vector<SeenPad> expected = {
        {0x0A, 0x0A, 64u * 256, 1.0f},
        {0x08, 0x00, static_cast<uint32_t>(-64 * 256), 0.0f},
        {0x0C, 0x04, 0, 128.0f / 255.0f},
        {0x0C, 0x0C, 0, 0.0f}, // the jump, pressed on its first record only
        {0x0C, 0x00, 0, 0.0f},
        {0x0C, 0x00, 0, 0.0f},
        {0x0C, 0x00, 0, 0.0f},
    };
    ASSERT_EQ(SeenBySlot[1].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(SeenBySlot[1][i].held, expected[i].held) << i;
        EXPECT_EQ(SeenBySlot[1][i].pressed, expected[i].pressed) << i;
        EXPECT_EQ(SeenBySlot[1][i].angle, expected[i].angle) << i;
        EXPECT_FLOAT_EQ(SeenBySlot[1][i].magnitude, expected[i].magnitude) << i;
    }
    ASSERT_EQ(SeenBySlot[2].size(), 1u);
    EXPECT_EQ(SeenBySlot[2][0].held, 0x08u);
    EXPECT_EQ(SeenBySlot[2][0].magnitude, 0.0f);
}

} // namespace
