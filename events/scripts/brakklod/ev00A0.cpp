// Brakklod sees Graxol with a piece in Vellgrove.
#include "events/scripts/brakklod/ev00A0.h"

#include "characters/scene/scene.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/murko_forms.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

Ev00A0Work Ev00A0;

// All Brakklod's, a voice each.
constexpr EventMessageTable<4> Ev00A0Lines = EnglishInEverySlot<4>({
    "\x07" "That's... Graxol!",                      // 0 voice 1167
    "\x07" "What's that he's holding?",              // 1 voice 1168
    "\x07" "It must be a piece of\nthe great gem!",  // 2 voice 1169
    "\x07" "Hey! Stop! Come back here!",             // 3 voice 1170
});
static_assert(Ev00A0Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 101, kMusic = 33, kGlowSound = 1335, kLongSound = 1800, kFirstVoice = 1167;
constexpr int32_t kRuns = 56; // his library's action
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];
// Graxol's G1, 40 frames, on his body once he is made.
SceneMotionRecord GraxolRecord[1];
constexpr uint32_t kGraxolFrames[1] = {40};

Task* Brakklod() { return BrakklodPlayer(); }
Task* Graxol() { return EV_GetPlayer(kEv00A0GraxolSlot); }
void Shot(int32_t frames, Vec3 at, int32_t ax, int32_t ay) { CameraShot(Lin, frames, at, ax, ay, 0); }
void Plays(int32_t n, float speed, uint8_t mode) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(n), BrakklodSceneTexlist(), speed, mode, 0);
}
// A new face for his next line: the one for the voices playing.
void NewFace(const char* japanese, const char* english) {
    EV_ClearFaceAnim(Brakklod());
    SetFaceFor(Brakklod(), japanese, english);
}
// His line with its voice.
void Says(int32_t line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev00A0Lines.Line(static_cast<std::size_t>(line)));
}

// Steps 1 to 4: the street, Graxol with his back to Brakklod.
void TheStreet() {
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    SetMusic(kMusic);
    EV_CameraPerspective(EventCurve::Cosine, 1, kEv00A0FirstLens);
    EV_CreatePlayer(kEv00A0GraxolSlot, GraxolMain, -143.89f, 108.75f, 12.23f, 0, 0xA6FC, 0);
    EV_Wait(1);
    BindSlotSceneRecords(GraxolRecord, kEv00A0GraxolSlot, kGraxolFrames);
    PlaceTask(Graxol(), {-368.30f, 0.0f, 1666.12f}, 0, 0xC294, 0);
    EV_ClearMotionQueue(Graxol());
    EV_QueueAction(Graxol(), GraxolRecord[0].get(), Packs[0].list, 1.3f, kLoop, 8);
    PlaceBrakklod({-342.30f, 0.0f, 1653.25f}, 0xDD36);
    Shot(0, {-329.04f, 9.72f, 1658.38f}, 0xFD89, 0x4600);
    EV_Wait(20);
    Shot(50, {-355.72f, 8.09f, 1662.38f}, 0xFD89, 0x4600);
    EV_Wait(60);
}

// Steps 5 to 7: he knows him; the glow in Graxol's hands.
void TheGlow() {
    Shot(0, {-364.12f, 3.55f, 1670.98f}, 0x0289, 0xDE00);
    EV_CameraPerspective(EventCurve::Cosine, 1, kEv00A0Lens);
    EV_ClearMotionQueue(Brakklod());
    Plays(2, 0.5f, kOnce);
    EV_Wait(30);
    Plays(7, 1.0f, kLoop);
    EV_Wait(1);
    NewFace("D", "DE");
    Says(0, 1);
    EV_Wait(60);
    EV_MoveToPointEx(Graxol(), -398.32f, 0.0f, 1666.29f, 0.07f, 0.06f);
    Shot(0, {-358.89f, 16.17f, 1654.32f}, 0xF713, 0x5E1A);
    Shot(100, {-367.48f, 17.00f, 1659.52f}, 0xF59E, 0x4DE7);
    StartEventSound(0, kGlowSound, kLongSound);
    EmitBits({-374.00f, 13.29f, 1661.00f}, 1, 5, 1.8f, 0.005f, 0xB4FFFF91u, 0x00FFFF32u);
    EV_Wait(20);
    EV_FreeMurkoBitEmitter();
    StopEventSound(0);
    Says(1, 1); // line 0's face runs on
    EV_Wait(70);
    NewFace("D", "DD");
    Says(2, 1);
}

// Steps 8 to 10: he shouts after Graxol, who is gone, and runs after him.
void AfterHim() {
    Shot(0, {-355.12f, 5.45f, 1665.17f}, 0x0213, 0xE11A);
    EV_Wait(1);
    Shot(10, {-349.62f, 5.86f, 1659.37f}, 0x0213, 0xE11A);
    EV_Wait(60);
    Shot(0, {-351.95f, 12.08f, 1624.68f}, 0xFD13, 0x641A);
    EV_Wait(15);
    NewFace("DE", "DE");
    Says(3, 0);
    EV_Wait(30);
    EV_RemovePlayer(kEv00A0GraxolSlot);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kRuns), BrakklodSceneTexlist(), 2.0f, kLoop, 8);
    EV_Wait(1);
    EV_MoveToPointEx(Brakklod(), kEv00A0RunEnd.x, kEv00A0RunEnd.y, kEv00A0RunEnd.z, 0.35f, 0.06f);
    Shot(0, {-355.12f, 5.45f, 1665.17f}, 0x0213, 0xE11A);
    EV_Wait(5);
    Shot(30, {-329.04f, 9.72f, 1658.38f}, 0xFD89, 0x4600);
    EV_Wait(40);
    EV_MsgClose();
}

// Played or skipped the glow and Graxol are gone and he stands at the end
// of his run. His run is ended, his stop taken and Graxol gone a frame
// before he is put there: else what is left of his run carries him on and
// turns him, and Graxol, standing close by when the skip comes early,
// pushes him off the spot.
void CleanUp() {
    FreeEventSoundSlots();
    EV_FreeMurkoBitEmitter();
    EV_StopPlayer(0);
    EV_MoveOff(Brakklod());
    EV_RemovePlayer(kEv00A0GraxolSlot);
    EV_Wait(1);
    PlaceBrakklod(kEv00A0RunEnd, kEv00A0RunEndHeading);
    EV_Wait(1);
    HandBackControl();
}

} // namespace

void Ev00A0Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheStreet();
        TheGlow();
        AfterHim();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00A0Header = {Ev00A0Main, Packs};

void BindEv00A0() { BindBrakklodScenePacks(Packs, {"GRAXOL"}); }
