// Q-702's search of its series' data on the fortress.
#include "events/scripts/short/ev0141.h"

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"
#include "platform/sound/music.h"

constexpr EventMessageTable<5> Ev0141Lines = EnglishInEverySlot<5>({
    "\x07" "Series data: search begins.",    // 0 Q-702, voice 1307
    "\x07" ". . . . . . . .",                // 1 no voice
    "\x07" "Accessing the data...",          // 2 Q-702, voice 1308
    "\x07" "Series located: Steamvault.",    // 3 Q-702, voice 1309
    "\x07" "Unlocking the Steamvault\nsector.", // 4 Q-702, voice 1310
});
static_assert(Ev0141Lines.AllCentred());

namespace {

Task* Q702() { return EV_GetPlayer(0); }

// The view behind and above where Q-702 stands now, looking at the deck's
// far end: the same whether the scene ran out or was skipped.
Vec3 ClosingPoint() {
    const Vec3 p = Q702() && Q702()->work ? Q702()->work->position : Vec3{};
    return {p.x + kEv0141ClosingOffset.x, p.y + kEv0141ClosingOffset.y, p.z + kEv0141ClosingOffset.z};
}

void ClosingView(int32_t moveFrames) {
    const Vec3 at = ClosingPoint();
    EV_CameraMoveA(EventCurve::Linear, moveFrames, at.x, at.y, at.z);
    EV_CameraLookAtPoint(EventCurve::Cosine, 1, kEv0141ClosingLook.x, kEv0141ClosingLook.y, kEv0141ClosingLook.z, 0);
    EV_Wait(1);
}

void Say(int32_t voice, std::size_t line) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0141Lines.Line(line));
}

void Play() {
    OpenAsideLeavingThePlayer();
    SetMusic(kEv0141Music);
    EV_CameraMoveToTaskOffset(EventCurve::Linear, 0, Q702(), -10.0f, 3.0f, 15.0f);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Q702(), 0.0f, 15.0f, 0.0f, 0);
    EV_CameraMoveToTaskOffset(EventCurve::Linear, kEv0141Slide, Q702(), 10.0f, 3.0f, 15.0f);
    Say(kEv0141Voices[0], 0);
    EV_WaitVoiceEnd();
    EV_MsgShow(Ev0141Lines.Line(1));
    EV_Wait(kEv0141DotsHeld);
    Say(kEv0141Voices[1], 2);
    Say(kEv0141Voices[2], 3);
    Say(kEv0141Voices[3], 4);
    ClosingView(kEv0141ClosingMove);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

void CleanUp() {
    ClosingView(1);
    EndAsideLeavingThePlayer();
}

} // namespace

void Ev0141Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Play();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0141Header = {Ev0141Main, nullptr};
