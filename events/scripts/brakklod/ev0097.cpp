// Ossra tells Brakklod what befell her people.
#include "events/scripts/brakklod/ev0097.h"

#include <array>

#include "characters/scene/scene.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Plays a conversation between Brakklod and a second actor, Ossra, who exists only for the scene.
// Opening creates her in her slot, waits a frame and binds her five motions; OssraPlays depends on
// that and on the texture list BindEv0097 has put in Packs. The three parts after it run in order,
// each taking over the poses and camera the one before has left. CleanUp takes away the moves,
// sounds, actor and fade, wherever the scene was stopped.
Ev0097Work Ev0097;

constexpr EventMessageTable<7> Ev0097Lines = EnglishInEverySlot<7>({
    "\x07" "Ossra! What happened here?",               // 0 Brakklod, voice 1137
    "\x07" "I couldn't stop them...",                   // 1 Ossra, voice 1138
    "\x07" "They came, and my father...",               // 2 Ossra, voice 1139
    "\x07" "I never thought it would\ncome to this.",   // 3 Ossra, voice 1140
    "\x07" "No... this can't be!",                      // 4 Brakklod, voice 1141
    "\x07" "Look, the gem!",                            // 5 Brakklod, voice 1142
    "\x07" "Ossra, wait!",                              // 6 Brakklod, voice 1143
});
static_assert(Ev0097Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 117, kSlots = 2, kFirstVoice = 1137;
constexpr int32_t kHum = 760, kHumParameter = 1800, kGasp = 1337;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// Her slack face as the scene opens.
constexpr const char* kSlack = "VVVVVVVVVVVVVV";

// Packs as the scene's list names them: Ossra's first.
TexPackTableEntry Packs[2];
// Her O1-O5 on her body once she is made.
enum OssraAction : int { kO1, kO2, kO3, kO4, kO5 };
// Frame counts in the order of OssraAction, since both are used as indexes into the same records:
// kO1 has 40, kO4 has 36. A new motion needs its place in the enum, here and in the size of
// OssraRecords.
constexpr std::array<uint32_t, 5> kOssraFrames = {40, 60, 60, 36, 32};
// Filled by BindSlotSceneRecords in Opening; OssraPlays must not be called before that.
std::array<SceneMotionRecord, 5> OssraRecords;

Task* Brakklod() { return BrakklodPlayer(); }
// Looked up afresh at each call, as the slot is filled in Opening and emptied in CleanUp.
Task* Ossra() { return EV_GetPlayer(kEv0097OssraSlot); }
void Plays(int32_t n, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(n), BrakklodSceneTexlist(), speed, mode, blend);
}
// Draws with Packs[0], so her pack has to stay first in the list.
void OssraPlays(OssraAction o, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ossra(), OssraRecords[static_cast<std::size_t>(o)].get(), Packs[0].list, speed, mode, blend);
}
void Cut(Vec3 at, int32_t ax, int32_t ay, int32_t az) { CameraShot(Ease, 0, at, ax, ay, az); }
// Voice and text are kept apart because the scene starts them in either order, line by line.
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Line(int32_t line) { EV_MsgShow(Ev0097Lines.Line(static_cast<std::size_t>(line))); }
// The frame's wait lets a voice that was only just asked for begin, so that its end can be waited
// for.
void VoiceEnds() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    PlaceTask(Brakklod(), {-18.64f, -11.09f, 496.33f}, 0x04F0, 0x83C8, 0);
    EV_CreatePlayer(kEv0097OssraSlot, OssraMain, kEv0097OssraAt.x, kEv0097OssraAt.y, kEv0097OssraAt.z, 0x04F0, 0x4C00,
                    0);
    // Gives her task a frame to come up before motions are bound to the body in her slot.
    EV_Wait(1);
    BindSlotSceneRecords(OssraRecords, kEv0097OssraSlot, kOssraFrames);
    EV_SetFaceAnim(Ossra(), kSlack);
    Plays(3, 1.0f, kLoop, 0);
    OssraPlays(kO1, 1.0f, kLoop, 0);
}

// Shots 1 to 4: he comes up to her; she tells him.
void SheTellsHim() {
    Cut({-37.8866f, 28.458f, 479.70f}, 0xE800, 0xED00, 0);
    EV_CameraMoveA(Ease, 80, -29.10f, 14.58f, 464.93f);
    // Carries him from z 496 to z 442 in 55 frames, with its own starting point in place of the
    // one from Opening. The cut comes after 35 of them, so he is still moving as the next shot
    // begins.
    EV_SetMoveObj(Brakklod(), -11.00f, -10.45f, 496.00f, -18.74f, -4.90f, 442.00f, 55);
    EV_Wait(35);
    Plays(5, 0.8f, kLoop, 16);
    Cut({-19.854f, -0.7165f, 428.12f}, 0x0200, 0x9200, 0x0200);
    CameraShot(Lin, 50, {-19.7556f, -2.6655f, 428.558f}, 0x0900, 0x9200, 0x0200);
    Voice(0);
    EV_SetFaceAnim(Brakklod(), "EAF");
    Line(0);
    VoiceEnds();
    EV_ClearFaceAnim(Brakklod());

    Cut({-25.873f, -3.23f, 437.537f}, 0x0A00, 0xC300, 0x0200);
    CameraShot(Lin, 190, {-27.44f, -2.55f, 441.58f}, 0x0400, 0xCA00, 0x0200);
    EV_Wait(5);
    Voice(1);
    Line(1);
    EV_Wait(40);
    OssraPlays(kO2, 0.49f, kOnce, 4);
    EV_WaitVoiceEnd();
    EV_Wait(5);
    EV_SetFaceAnim(Ossra(), "DE");
    Line(2);
    Voice(2);
    EV_Wait(1);
    EV_Wait(50);
    EV_ClearFaceAnim(Ossra());
    EV_WaitMotionQueueEmpty(Ossra());

    Cut({-18.68f, -1.727f, 437.35f}, 0x1700, 0x9100, 0x0400);
    EV_CameraMoveB(Lin, 170, 0x1700, 0x7F00, 0x0400);
    EV_SetAngle(Ossra(), 0x04F0, 0x7000, 0);
    Line(3);
    Voice(3);
    VoiceEnds();
    EV_MsgClose();
    EV_Wait(10);
}

// Shot 5 and the sweep over the ruin.
void HeIsShocked() {
    PlayEventSoundOneShot(kGasp, 0, 0, 0);
    EV_Wait(5);
    Plays(4, 1.0f, kLoop, 4);
    CameraShot(Ease, 10, {-18.55f, -1.636f, 436.10f}, 0x1200, 0x7F00, 0x0300);
    Line(4);
    Voice(4);
    VoiceEnds();
    EV_MsgClose();
    Cut({-19.318f, -1.40f, 428.483f}, 0x0B00, 0x9000, 0x0500);
    OssraPlays(kO3, 0.75f, kOnce, 0);
    CameraShot(Ease, 90, {-13.132f, -1.40f, 428.976f}, 0x1500, 0x72B0, 0x0500);
    EV_WaitMotionQueueEmpty(Ossra());
    // Both are moved with no wait before the next cut, so the jump falls between two shots.
    EV_SetPosition(Brakklod(), -18.74f, -4.90f, 437.00f);
    EV_SetPosition(Ossra(), -14.00f, -4.20f, 429.40f);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(kO4, 1.0f, kLoop, 0);
    Plays(10, 1.0f, kLoop, 16);
    // The sweep is two moves with a cut between. Each covers 100 units of z in 40 frames, 456 to
    // 356 and then 267 to 167, so the pace stays the same across the cut.
    CameraShot(Lin, 0, {-14.88f, -2.00f, 456.00f}, 0x0BF0, 0xFDCC, 0x0500);
    CameraShot(Lin, 40, {-10.00f, 28.00f, 356.00f}, 0x0AF0, 0, 0x0300);
    EV_Wait(40);
    CameraShot(Lin, 0, {-5.00f, 55.00f, 267.00f}, 0x09F0, 0, 0x0200);
    CameraShot(Lin, 40, {0.0f, 85.00f, 167.00f}, 0x08F0, 0, 0);
    EV_Wait(50);
}

// Shot 7: the gem; she walks off, he calls after her, and white.
void SheWalksOff() {
    CameraShot(Lin, 0, {-15.47f, -0.45f, 424.70f}, 0x05F0, 0x77CC, 0);
    Voice(5);
    SetFaceFor(Brakklod(), "HE", "ID");
    Line(5);
    VoiceEnds();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(10);
    OssraPlays(kO5, 1.0f, kLoop, 4);
    EV_Wait(10);
    // She is moved here while kO5 loops on her; the motion and the move are started separately.
    EV_MoveToPointEx(Ossra(), -28.60f, -1.75f, 417.00f, 0.5f, 0.5f);
    Voice(6);
    SetFaceFor(Brakklod(), "EAD", "E");
    Line(6);
    EV_LookAtTaskPoint(Brakklod(), Ossra(), 0.0f, 2.5f, 0.0f);
    EV_Wait(1);
    EV_CameraPerspective(Lin, 70, 0x1C72);
    CameraShot(Lin, 70, {-15.86f, 0.0f, 426.63f}, 0x0750, 0x77CC, 0);
    EV_Wait(10);
    StartEventSound(0, kHum, kHumParameter);
    SetEventSoundParamA(0, -120, 120);
    // From 0.1 in steps of 1/70 the white is full after 63 frames. The wait for the voice and the
    // 30 frames after it run alongside.
    Ev0097.fade = EV_CreateScreenFade(1.0f / 70.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    EV_Wait(30);
    StopEventSound(0);
}

// The story goes on to the fortress; Ossra and the white go with the scene.
void CleanUp() {
    HandBackControl();
    // A skip may come during his timed move to her, so the moves are dropped before he is stopped
    // and she is removed.
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    // Repeats the stop at the end of SheWalksOff, which a skip never reaches.
    StopEventSound(0);
    EV_RemovePlayer(kEv0097OssraSlot);
    FreeEventSoundSlots();
    FreeTaskRef(Ev0097.fade);
}

} // namespace

void Ev0097Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0097);
        Opening();
        SheTellsHim();
        HeIsShocked();
        SheWalksOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0097Header = {Ev0097Main, Packs};

void BindEv0097() {
    BindBrakklodSceneKit();
    // Filled at run time because ProgramTexlist has to look the list up. The entry of nulls ends
    // the list, so a further pack goes before it and the array has to grow.
    Packs[0] = {"OSSRA", ProgramTexlist("OSSRA")};
    Packs[1] = {nullptr, nullptr};
}
