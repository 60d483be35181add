// Ryn comes to in the past.
#include "events/scripts/ryn/ev0067.h"

#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Brings Ryn round out of a white screen, with her gaze led by an undrawn actor. ComesTo creates
// that target, makes her look at it and swings it low, right and left; camera cuts, sounds and two
// voiced lines are timed around it with EV_Wait. CleanUp gives back camera and control and puts
// her in the same end pose, so playing and skipping finish alike.
Ev0067Work Ev0067;

constexpr EventMessageTable<2> Ev0067Lines = EnglishInEverySlot<2>({
    "\x07" "Huh...?",                 // 0 Ryn, voice 917
    "\x07" "Where... am I?",          // 1 Ryn, voice 918
});
static_assert(Ev0067Lines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 97, kSlots = 3, kGlow = 760;
constexpr Vec3 kTargetAt = {0.0f, 10.0f, 1371.7f};
constexpr Vec3 kLow = {0.0f, -42.0f, 1371.7f}, kRight = {20.0f, -42.0f, 1378.0f}, kLeft = {-20.0f, -42.0f, 1378.0f};

TexPackTableEntry Packs[1];

Task* Ryn() { return EV_GetPlayer(0); }
void Swing(Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(Ev0067.target, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Say(int line, const char* face, int32_t voice) {
    Face(Ryn(), face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0067Lines.Line(static_cast<std::size_t>(line)));
}

void ComesTo() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_StopPlayer(0);
    EV_CreateActor(Ev0067.target.Into(), kTargetAt.x, kTargetAt.y, kTargetAt.z, 0, 0, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0067.target, 0);
    Place(Ev0067.target, kTargetAt, 0);
    StartEventSound(1, kGlow, 90);
    // Starting at 1 and losing 0.0012 a frame, the white is still about 0.964 after the 30-frame
    // wait; the faster step of 0.016 then needs about 61 frames, well inside the 140 before it is
    // freed.
    Ev0067.white = EV_CreateScreenFade(-0.0012f, 1.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(30);
    EV_SetScreenFadeStep(Ev0067.white, -0.016f);
    Place(Ryn(), {kEv0067EndX, kEv0067EndY, kEv0067EndZ}, kEv0067EndHeading);
    EV_LookAtTaskPoint(Ryn(), Ev0067.target, 0.0f, 0.0f, 0.0f);
    Cut({21.8f, 12.0f, 1375.7f}, 0x0F00, 0x6300, 0x0300);
    Glide(140, {3.4f, 10.2f, 1358.97f}, 0x0F00, 0x7E00, 0xFD00, EventCurve::Cosine);
    EV_Wait(140);
    FreeTaskRef(Ev0067.white);
    Cut({0.68f, 13.1f, 1381.7f}, 0x0F00, 0x7E00, 0xFD00);
    Glide(100, {0.45f, 14.3f, 1385.89f}, 0x0F00, 0x8000, 0xFD00, EventCurve::Cosine);
    // Each wait is at least as long as its swing, so the target arrives before the next leg starts
    // from that same point: 10 frames out and 2 held, 8 back and none held.
    Swing(kLow, kRight, 10);
    EV_Wait(12);
    Swing(kRight, kLow, 8);
    EV_Wait(8);
    Swing(kLow, kLeft, 10);
    EV_Wait(12);
    Swing(kLeft, kLow, 8);
    EV_Wait(8);
    Swing(kLow, kRight, 10);
    Say(0, "MCC", 917);
    EV_Wait(22);
    Swing(kRight, kLow, 8);
    EV_Wait(8);
    EV_LookOff(Ryn());
    Cut({-11.5f, 20.7f, 1429.2f}, 0x0700, 0xFB00, 0xFD00);
    Glide(130, {10.3f, 20.3f, 1431.6f}, 0x0700, 0x0200, 0xFD00, EventCurve::Cosine);
    EV_Wait(130);
    EV_LookAtTaskPoint(Ryn(), Ev0067.target, 0.0f, 0.0f, 0.0f);
    // The same point twice: the target is put there and stays for the 30 frames, giving her a
    // fixed spot to look at.
    Swing({0.0f, -25.0f, 1326.0f}, {0.0f, -25.0f, 1326.0f}, 30);
    Cut({11.4f, 40.95f, 1380.2f}, 0xDE00, 0x6600, 0xFD00);
    Glide(90, {-5.9f, 18.9f, 1381.0f}, 0xF600, 0x9100, 0xFD00, EventCurve::Cosine);
    Say(1, "NOOOOOO", 918);
    EV_Wait(190);
    EV_ClearFaceAnim(Ryn());
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    // Still on screen if the scene is skipped during the 170 frames of waits before ComesTo frees
    // it.
    FreeTaskRef(Ev0067.white);
    EV_StopVoice();
    // Skipped early she would be left wherever the stage left her.
    PlaceRynToStay({kEv0067EndX, kEv0067EndY, kEv0067EndZ}, kEv0067EndHeading);
}

} // namespace

void Ev0067Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0067);
        ComesTo();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0067Header = {Ev0067Main, Packs};

void BindEv0067() { Packs[0] = {nullptr, nullptr}; }
