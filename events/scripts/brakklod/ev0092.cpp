// Brakklod on the robot's trail to Graxol's base.
#include "events/scripts/brakklod/ev0092.h"

#include "characters/q702/q702.h"
#include "core/bind/program_data.h"
#include "events/event_api.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short trailing scene in three steps, then takes it down in the clean-up mode. Robot and
// follower are walked by queueing a looping action and giving a target point, and cuts hide the
// moments when one of them is set down elsewhere. The robot is removed as soon as the view leaves
// him, so the last step must not use him. BindEv0092 has to run first, because the robot's texture
// list is read from the pack table it fills.
Ev0092Work Ev0092;

// Both Brakklod's.
constexpr EventMessageTable<2> Ev0092Lines = EnglishInEverySlot<2>({
    "\x07" "Just as I thought!",                   // 0 voice 1124
    "\x07" "Time I paid that base a visit.",       // 1 voice 1125
});
static_assert(Ev0092Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 91, kFirstVoice = 1124;
constexpr int32_t kStands = 82, kWalks = 83; // his library's actions
constexpr int32_t kRobotStands = 0, kRobotWalks = 3; // the robot's
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

Task* Brakklod() { return BrakklodPlayer(); }
Task* Q702() { return EV_GetPlayer(kEv0092Q702Slot); }
// Reads the first pack, so Q-702 must stay at index 0 in BindEv0092.
TexList* Q702List() { return Packs[0].list; }

void RobotDoes(int32_t entry) {
    EV_QueueAction(Q702(), q702_scene::Q702LibraryAction(entry), Q702List(), 1.0f, kLoop, 0);
}
void Does(int32_t entry, float speed) {
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(entry), BrakklodSceneTexlist(), speed, kLoop, 0);
}
// Drops whatever was looping, such as the standing action, before the walk is queued and the
// target given.
void WalksAfresh(Vec3 to, float a, float b) {
    EV_ClearMotionQueue(Brakklod());
    Does(kWalks, 0.8f);
    EV_MoveToPointEx(Brakklod(), to.x, to.y, to.z, a, b);
}
void Says(const char* face, int32_t line) {
    EV_SetFaceAnim(Brakklod(), face);
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0092Lines.Line(static_cast<std::size_t>(line)));
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

void Opening() {
    OpenSlotsFirst(0);
    SetMusic(kMusic);
    EV_CreatePlayer(kEv0092Q702Slot, Q702Main, -108.464f, 0.0f, -1699.87f, 0xFFEF, 0x33C1, 0);
    EV_Wait(1);
    RobotDoes(kRobotStands);
    PlaceTask(Brakklod(), {-367.72f, 0.0f, -1676.06f}, 0xFFE2, 0x5ED4, 0x001D);
    Does(kStands, 0.5f);
}

// Shots 1 to 4: he watches the robot walk into the base.
void TheRobotGoesIn() {
    CameraShot(Ease, 0, {-380.139f, 7.588f, -1679.49f}, 0xF800, 0xBEAC, 0);
    EV_CameraMoveA(Lin, 200, -378.178f, 7.198f, -1679.43f);
    EV_Wait(60);
    CameraShot(Ease, 0, {-84.848f, 15.529f, -1713.20f}, 0xF800, 0x52AC, 0);
    EV_MoveToPointEx(Q702(), 64.163f, -0.44f, -1688.43f, 0.2f, 0.2f);
    RobotDoes(kRobotWalks);
    EV_Wait(120);
    // Ends the walk after 120 frames whether or not he has reached the point, so the placing below
    // is not fought by the old move.
    EV_MoveOff(Q702());
    EV_Wait(1);
    // Sets him down at the x and y of the last target but 80 further along z. No new action is
    // queued, so the walking loop carries over into this stretch.
    PlaceTask(Q702(), {64.163f, -0.44f, -1608.43f}, 0, 0x8000, 0);
    EV_Wait(1);
    CameraShot(Ease, 0, {66.853f, 20.636f, -1565.67f}, 0xFC00, 0, 0);
    EV_MoveToPointEx(Q702(), kEv0092BaseWay.x, kEv0092BaseWay.y, kEv0092BaseWay.z, 0.2f, 0.2f);
    EV_Wait(60);
    EV_CameraMoveA(Ease, 0, -380.139f, 7.588f, -1599.49f);
    EV_CameraLookAtTask(Ease, 0, Brakklod(), 0.0f, 5.0f, 0.0f, 0);
    // The camera has just jumped to Brakklod, so the robot goes unseen and his walk need not be
    // finished.
    EV_RemovePlayer(kEv0092Q702Slot);
    WalksAfresh({-298.549f, -0.461f, -1725.04f}, 0.5f, 0.5f);
    EV_Wait(60);
    EV_CameraLookOff();
}

// Shot 5: he guessed right, and goes after it into the dark.
void HeGoesAfterIt() {
    CameraShot(Ease, 0, {35.901f, 6.466f, -1605.87f}, 0, 0xFAAC, 0);
    PlaceTask(Brakklod(), {0.897f, -0.38f, -1587.12f}, 0xFFEE, 0x658B, 0xFFFD);
    EV_Wait(1);
    // He still has the walk queued by WalksAfresh in the step before, so only a target is given.
    EV_MoveToPointEx(Brakklod(), 35.269f, -0.451f, -1619.90f, 0.7f, 0.7f);
    EV_Wait(1);
    EV_WaitMoveEnd(Brakklod());
    EV_ClearMotionQueue(Brakklod());
    Does(kStands, 0.8f);
    Says("D", 0);
    EV_ClearFaceAnim(Brakklod());
    Says("ED", 1);
    EV_MsgClose();
    WalksAfresh(kEv0092BaseWay, 0.2f, 0.2f);
    // Counted once a frame, 1/60 goes from clear to black in 60 frames; the wait of 90 leaves 30
    // frames of full black before the scene ends.
    Ev0092.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// The story goes on to the fortress: he is left where the scene took him.
void CleanUp() {
    // Repeats the removal done in TheRobotGoesIn, for a scene skipped before it got that far.
    EV_RemovePlayer(kEv0092Q702Slot);
    EV_StopPlayer(0);
    FreeTaskRef(Ev0092.fade);
    HandBackControl();
}

} // namespace

void Ev0092Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0092);
        Opening();
        TheRobotGoesIn();
        HeGoesAfterIt();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0092Header = {Ev0092Main, Packs};

void BindEv0092() {
    BindBrakklodSceneKit();
    Packs[0] = {"Q702", ProgramTexlist("Q702")};
    Packs[1] = {nullptr, nullptr};
}
