// Brakklod comes to in the past.
#include "events/scripts/brakklod/ev0084.h"

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Runs the waking scene in two modes: Play clears the shared work and goes through five acts in
// order, from a full white screen to the last line, and CleanUp hands the white, his spot and his
// heading to LeaveHimWhereHeCameTo. The white is held in Ev0084 from Opening until HeWonders frees
// it, so both modes can reach it. BindEv0084 binds the shared scene kit and has to run before
// Play.
Ev0084Work Ev0084;

// All Brakklod's, a voice each.
constexpr EventMessageTable<4> Ev0084Lines = EnglishInEverySlot<4>({
    "\x07" "Where... where am I?",                // 0 voice 1020
    "\x07" "I have never been here before.",      // 1 voice 1021
    "\x07" "And yet... I feel I know this place.", // 2 voice 1022
    "\x07" "What is going on?",                   // 3 voice 1023
});
static_assert(Ev0084Lines.AllCentred());

namespace {

constexpr int32_t kHum = 760, kHumParameter = 90, kFirstVoice = 1020;
constexpr int32_t kLies = 14; // BrakklodEvMotion14
constexpr Vec3 kAt = {kEv0084AtX, kEv0084AtY, kEv0084AtZ};
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;

Task* Brakklod() { return BrakklodPlayer(); }
void Face(const char* letters) { EV_SetFaceAnim(Brakklod(), letters); }
void Shot(uint8_t curve, int32_t frames, Vec3 at, int32_t ax, int32_t ay) {
    EV_CameraMoveA(curve, frames, at.x, at.y, at.z);
    EV_CameraMoveB(curve, frames, ax, ay, 0);
}
// A line of his own voice, said to its end, the window closed after.
void Says(int32_t line, const char* face, bool closeFirst) {
    Face(face);
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0084Lines.Line(static_cast<std::size_t>(line)));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    // The flag only decides whether the window goes before or after the face is reset; the voice
    // has ended by then either way.
    if (closeFirst) EV_MsgClose();
    EV_ClearFaceAnim(Brakklod());
    if (!closeFirst) EV_MsgClose();
}

void Opening() {
    OpenSlotsFirst(1);
    StartEventSound(0, kHum, kHumParameter);
    Ev0084.white = EV_CreateScreenFade(1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    Face("VVVVVVVV");
    EV_Wait(1);
}

void HeLiesThere() {
    PlaceBrakklod(kAt, kEv0084Heading);
    EV_QueueAction(Brakklod(), BrakklodEvMotion(kLies), BrakklodSceneTexlist(), 1.0f, kLoop, 0);
    Shot(Ease, 0, {2.98f, 110.25f, -710.81f}, 0xF100, 0);
    EV_Wait(29);
    // The opening's one frame and the 29 above make this the 30th. At -0.0167 a frame the white is
    // gone in about 60, inside the 80 waited below.
    if (Task* white = Ev0084.white) EV_SetScreenFadeStep(white, kEv0084Clearing);
    Shot(Ease, 120, {3.00f, 113.85f, -701.49f}, 0xF100, 0);
    EV_Wait(80);
}

void HeComesTo() {
    // The blend of 8 into standing is matched by the 8 frames waited before his face changes.
    EV_QueueAction(Brakklod(), BrakklodStandingAction(), BrakklodSceneTexlist(), 1.0f, kLoop, 8);
    EV_Wait(8);
    Face("XBB");
    EV_Wait(80);
    Says(0, "ED", false);
}

void HeLooksRound() {
    Shot(Ease, 0, {0.75f, 110.21f, -716.75f}, 0xFC00, 0x4700);
    EV_CameraMoveB(Ease, 200, 0xFC00, 0xA800, 0);
    EV_Wait(160);
    Says(1, "EEAE", true);
    Shot(Ease, 0, {-3.58f, 107.02f, -709.53f}, 0xFC00, 0xEF00);
    Shot(Ease, 100, {-0.73f, 106.53f, -715.90f}, 0x0100, 0xEF00);
    EV_Wait(30);
    Says(2, "CAAAAACD", false);
    EV_Wait(30);
}

void HeWonders() {
    Shot(Ease, 0, {2.35f, 108.17f, -741.11f}, 0, 0x8000);
    Shot(Ease, 60, {2.35f, 108.17f, -757.11f}, 0x0800, 0x8000);
    Face("DAAAAD");
    EV_PlayVoiceAfter(kFirstVoice + 3);
    EV_MsgShow(Ev0084Lines.Line(3));
    // Says has no room for this step: the white, clear since HeLiesThere, is freed while the line
    // is up.
    FreeTaskRef(Ev0084.white);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    EV_Wait(30);
}

// Played or skipped he lies where he came to, facing the way he lay.
void CleanUp() {
    LeaveHimWhereHeCameTo(Ev0084.white, kAt, kEv0084Heading);
}

// No packs of its own: Brakklod's are the player's.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0084Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Cleared before Opening stores the white; done later, it would make the scene lose hold
        // of it.
        ClearEventWork(Ev0084);
        Opening();
        HeLiesThere();
        HeComesTo();
        HeLooksRound();
        HeWonders();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0084Header = {Ev0084Main, Packs};

void BindEv0084() { BindBrakklodSceneKit(); }
