// The wrong room.
#include "events/scripts/q702/ev00BE.h"

#include "events/event_api.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/sound/music.h"

constexpr EventMessageTable<2> Ev00BELines = EnglishInEverySlot<2>({
    "\x07" "......",                   // 0 Q-702, no voice
    "\x07" "This is the wrong room.", // 1 Q-702, voice 1241
});
static_assert(Ev00BELines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 91, kVoice = 1241;
constexpr int32_t kWalking = 3, kAttentive = 2; // ___Q702_ACTIONS entries
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

void WalksIn() {
    // The frame's start, the robot not stopped: it walks in as it came.
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    Place(Q702(), kEv00BEWalkFrom, kEv00BEComeInHeading);
    Cut({38.5f, 7.0f, 190.3f}, 0x0F00, 0xB200);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 1, 0.7f, true);
    EV_MoveToPointEx(Q702(), kEv00BEWalkTo.x, kEv00BEWalkTo.y, kEv00BEWalkTo.z, 0.8f, 0.06f);
    GlideA(40, {38.5f, 8.5f, 190.3f}, Ease);
    EV_CameraLookAtTask(Ease, 0, Q702(), 0.0f, 15.0f, 0.0f, 0x0100);
    EV_WaitMoveEnd(Q702());
    EV_CameraLookOff();
    Q702Plays(Q702LibraryAction(kAttentive), kLoop, 16, 0.6f);
    EV_Wait(60);
}

void TheWrongRoom() {
    Cut({13.0f, 3.7f, 141.5f}, 0x0200, 0x9F00);
    GlideA(160, {13.0f, 11.7f, 141.5f}, Ease);
    GlideB(0, 0x0200, 0x9F00);
    // The window is only faded: each line takes the faded one's place, and
    // the scene's end closes it.
    EV_MsgShowTimed(100, Ev00BELines.Line(0));
    EV_MsgFadeOut();
    EV_Wait(30);
    EV_PlayVoiceAfter(kVoice);
    EV_MsgShowTimed(80, Ev00BELines.Line(1));
    EV_Wait(90);
    EV_MsgFadeOut();
}

// Played or skipped, the robot is left at its walk's end facing along it:
// skipped amid the walk it would stand where the skip found it.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    PlaceQ702AtWalkEnd(kEv00BEWalkFrom, kEv00BEWalkTo);
}

} // namespace

void Ev00BEMain(int32_t mode) {
    if (mode == EventMode::Play) {
        WalksIn();
        TheWrongRoom();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00BEHeader = {Ev00BEMain, Packs};
