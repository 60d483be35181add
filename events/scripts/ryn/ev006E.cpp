// Ryn and the bird at the bridge in Orlumbra.
#include "events/scripts/ryn/ev006E.h"

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/player_control.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short scripted exchange at a bridge, timed by frame waits. Ev006EHeader hands out
// Ev006EMain and the pack table; a Play call runs Opening and then TheBridge, while a CleanUp call
// frees the bird and gives back camera and control. The two calls share only Ev006E.bird, so that
// reference must outlive the play run. Her walk and the clean-up both use kEv006EEnd, which leaves
// her at the same spot whether the scene ran out or was skipped. BindEv006E must have filled Packs
// before the bird's texture list is of use.
Ev006EWork Ev006E;

constexpr EventMessageTable<4> Ev006ELines = EnglishInEverySlot<4>({
    "\x07" "I don't remember this bridge.", // 0 Ryn, voice 977
    "\x07" "It looks a bit suspicious...",  // 1 Ryn, voice 978
    "\x07" "...",                           // 2 no voice
    "\x07" "What do you think?\nShall we go on?", // 3 Ryn, voice 979
});
static_assert(Ev006ELines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kMusic = 89;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
// Her records R1 (30 frames, stepping up to look) and R51 (40, peering
// ahead); R2 and R3 as back in Vellgrove.
constexpr int32_t kR1 = 59, kR51 = 60;
constexpr int32_t kRynRuns = 44, kRynStands = 69;

TexPackTableEntry Packs[2];
TexList BirdList;

Task* Ryn() { return EV_GetPlayer(0); }
void RynRec(int32_t r, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), 1.0f, mode, blend);
}
// Sets face, then voice, then text, all in one pass with no wait, so the caller decides how long
// the line stays up and when to close it.
void SayOver(int line, const char* face, int32_t voice) {
    Face(Ryn(), face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(0, Ev006ELines.Line(static_cast<std::size_t>(line)));
}

// The bird spends its first frame about 108 units away along z (-1743.58 against -1635.81) and is
// moved to its place in the scene after the wait.
void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    SetMusic(kMusic);
    Ev006E.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev006E.bird, SceneMade::Named, nullptr, "bird");
    Place(Ev006E.bird, {74.42f, 7.0f, -1743.58f}, 0x5351);
    EV_Wait(1);
    EV_SetGroundFlags(Ev006E.bird, 0);
    Place(Ev006E.bird, {79.22f, 6.01f, -1635.81f}, 0x9E6C);
    EV_ClearMotionQueue(Ev006E.bird);
    EV_QueueAction(Ev006E.bird, RynSceneFigureSlots.birdFollows, &BirdList, 1.0f, kLoop, 0);
    Place(Ryn(), {73.04f, -0.41f, -1625.85f}, 0x85BE);
    EV_Wait(1);
}

void TheBridge() {
    EV_MoveToPointEx(Ryn(), kEv006EEnd.x, kEv006EEnd.y, kEv006EEnd.z, 1.0f, 0.06f);
    EV_QueueAction(Ryn(), RynLibraryAction(kRynRuns), RynTexlist(), 1.0f, kOnce, 0);
    Cut({56.27f, 6.69f, -1611.07f}, 0xFF28, 0xEE6C, 0);
    EV_Wait(8);
    RynRec(kR1, kLoop, 16);
    EV_Wait(50);
    Glide(50, {67.96f, 5.95f, -1645.84f}, 0xFF28, 0x976C, 0);
    EV_Wait(50);
    SayOver(0, "DED", 977);
    EV_Wait(70);

    // Both moves are longer than the 120 frames this shot lasts, so the next cut ends them early:
    // the position gets through two thirds of its 180 frames and the turn through three fifths of
    // its 200.
    Cut({-13.79f, 36.59f, -1577.18f}, 0xF828, 0xED6C, 0);
    EV_CameraMoveA(EventCurve::Linear, 180, -13.6f, 38.79f, -1577.56f);
    EV_CameraMoveB(EventCurve::Linear, 200, 0xF828, 0xF1E6, 0);
    EV_Wait(120);

    // The same point and angles the 50-frame glide above ended on, so the view returns to her
    // unchanged.
    Cut({67.96f, 5.95f, -1645.84f}, 0xFF28, 0x976C, 0);
    SayOver(1, "CD", 978);
    RynRec(kR51, kOnce, 16);
    EV_Wait(40);
    RynRec(kRynR2, kOnce, 8);
    EV_Wait(30);
    RynRec(kRynR3, kLoop, 0);
    EV_Wait(30);
    EV_MsgClose();
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, 8);
    EV_Wait(60);

    // This line has no voice, so it goes round SayOver, which would start one.
    EV_MsgShowTimed(0, Ev006ELines.Line(2));
    EV_Wait(30);
    SayOver(3, "EE", 979);
    EV_Wait(60);
    EV_MsgClose();
    EV_Wait(10);
}

// Stops her before placing her, since a skip can come in the middle of her walk.
void CleanUp() {
    EV_StopPlayer(0);
    FreeTaskRef(Ev006E.bird);
    PlaceRynToStay(kEv006EEnd, kEv006EEndHeading);
    EV_Wait(1);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev006EMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Cleared on Play only: CleanUp still needs the bird's reference to free it.
        ClearEventWork(Ev006E);
        Opening();
        TheBridge();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev006EHeader = {Ev006EMain, Packs};

void BindEv006E() {
    Packs[0] = {"VER2_WING", &BirdList};
    Packs[1] = {nullptr, nullptr};
}
