// Graxol calls up the water creature against Brakklod.
#include "events/scripts/brakklod/ev0087.h"

#include <bit>
#include <cstdint>

#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Stages the meeting before the fight: Graxol shows a gem, calls up the creature and throws the
// gem, and the creature changes form. The acts run in a fixed order, because later ones use what
// earlier ones made: SetUp creates Graxol, the gem, the first form and a second body kept out of
// sight, and TheChange swaps one form for the other. Ev0087 holds the gem and the flash; the forms
// and sounds are reached through calls and numbers. CleanUp stops and removes these and puts
// Brakklod back on his starting spot.
Ev0087Work Ev0087;

// Line 6 centres each of its lines by itself.
constexpr EventMessageTable<16> Ev0087Lines = EnglishInEverySlot<16>({
    "\x07" "You! Give back the great gem!",            // 0 Brakklod, voice 1035
    "\x07" "B-Brakklod?!",                              // 1 Graxol, voice 1036
    "\x07" "This little stone is not the one you want.", // 2 Graxol, voice 1037
    "\x07" "...No. It isn't.",                          // 3 Brakklod, voice 1038
    "\x07" "Then I shall try it out on you!",           // 4 Graxol, voice 1039
    "\x07" "Murko! Murko, come!",                       // 5 Graxol, voice 1040
    "\x09" "Murko...?",                                 // 6 Brakklod, voice 1041
    "\x07" "That thing!",                               // 7 Brakklod, voice 1042
    "\x07" "I've seen it on my island.",                // 8 Brakklod, voice 1043
    "\x07" "It was there when the gem",                 // 9 Brakklod, voice 1044
    "\x07" "was broken!",                               // 10
    "\x07" "Now I can settle",                          // 11 Brakklod, voice 1045
    "\x07" "the score with it!",                        // 12
    "\x07" "Ha! See how it grows!",                     // 13 Graxol, voice 1046
    "\x07" "A new shape won't scare me.",               // 14 Brakklod, voice 1047
    "\x07" "Come on, then!",                            // 15 Brakklod, voice 1048
});

namespace {

constexpr int32_t kSoundSet = 100, kFirstMusic = 40, kFlashMusic = 37, kFirstVoice = 1035;
constexpr int32_t kQuake = 1333, kRoar = 1334, kBody = 1335, kRise = 1336;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
constexpr Vec3 kCreature = {-7.70f, 1.22f, -55.00f};
// TheChange later brings the body from here to the creature's own x and z, -7.70 and -55.
constexpr Vec3 kBodyStart = {-7.70f, -50.00f, 55.00f};
constexpr int32_t kBodyX = 0x0800, kBodyY = 0x432D, kBodyZ = 0xFA00;

// The scene's packs: the white gem's first.
TexPackTableEntry Packs[5];
TexList* GraxolTexlist = nullptr;
// Graxol's motions G2-G6 on his body once he is made; the gem's held turn.
SceneMotionRecord GraxolRecords[5];
SceneMotionRecord GemHeld;

// Sounds are started under a number and can be stopped by the same one: 2 begins the quake in
// HeKnowsIt and TheScore stops it. The pointer is a mere key and is not followed here. Sounds
// started under 0 are stopped by their id instead.
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number
Task* Brakklod() { return BrakklodPlayer(); }
Task* Graxol() { return EV_GetPlayer(kEv0087GraxolSlot); }
TexList* GemTexlist() { return Packs[0].list; }

void Brak(int32_t b, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(b), BrakklodSceneTexlist(), speed, mode, blend);
}
// Takes 2 to 6, mapped to records 0 to 4, and adds the motion to his queue. GraxolOnly empties the
// queue first, for a motion that must not wait behind another.
void Grax(int32_t g, float speed, uint8_t mode) {
    EV_QueueAction(Graxol(), GraxolRecords[g - 2].get(), GraxolTexlist, speed, mode, 0);
}
void GraxolOnly(int32_t g, float speed, uint8_t mode) {
    EV_ClearMotionQueue(Graxol());
    Grax(g, speed, mode);
}
void PlaceGraxol(float x, float z, int32_t heading) {
    EV_SetPosition(Graxol(), x, 0.0f, z);
    EV_SetAngle(Graxol(), 0, heading, 0);
}
void PlaceGem(float x, float y, float z, int32_t ax, int32_t ay) {
    EV_SetPosition(Ev0087.gem, x, y, z);
    EV_SetAngle(Ev0087.gem, ax, ay, 0);
}
void Face(const char* letters) {
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), letters);
}
void FaceFor(const char* japanese, const char* english) {
    EV_ClearFaceAnim(Brakklod());
    SetFaceFor(Brakklod(), japanese, english);
}
void Line(int32_t line) { EV_MsgShow(Ev0087Lines.Line(static_cast<std::size_t>(line))); }
// Lines 9-10 and 11-12 each share one voice.
void Voice(int32_t line) {
    const int32_t shared = line > 12 ? 2 : line > 10 ? 1 : 0;
    EV_PlayVoiceAfter(kFirstVoice + line - shared);
}
void Shot(uint8_t curve, int32_t frames, Vec3 at, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(curve, frames, at.x, at.y, at.z);
    EV_CameraMoveB(curve, frames, ax, ay, az);
}
void AtCreature(int32_t sound, uintptr_t owner, int32_t volume, int32_t frames) {
    PlaySoundAt(sound, Owner(owner), 1, volume, frames, kCreature.x, kCreature.y, kCreature.z);
}
void StopTheFourSounds() {
    for (int32_t sound : {kQuake, kRoar, kBody, kRise}) StopSoundById(sound);
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    SetMusic(kFirstMusic);
}

void SetUp() {
    PlaceBrakklod({kEv0087AtX, kEv0087AtY, kEv0087AtZ}, kEv0087Heading);
    EV_ClearMotionQueue(Brakklod());
    Brak(10, 1.0f, kLoop, 0);
    Shot(Ease, 0, {0.50f, 2.50f, -4.90f}, 0x0CF1, 0xDFDA, 0);
    EV_CreatePlayer(kEv0087GraxolSlot, GraxolMain, 6.16f, 0.0f, -49.70f, 0, 0x8100, 0);
    // A frame passes before his records are bound, because they go on the body he has once he is
    // made.
    EV_Wait(1);
    PlaceGraxol(6.16f, -49.70f, 0x8100);
    BindGraxolSceneRecords(GraxolRecords, kEv0087GraxolSlot);
    GraxolOnly(2, 1.0f, kLoop);
    EV_LookAtTaskPoint(Brakklod(), Graxol(), 0.0f, 9.0f, 0.0f);
    EV_CreateActor(Ev0087.gem.Into(), 28.00f, -15.00f, -50.00f, 0, 0xFB00, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0087.gem, 0);
    EV_Wait(1);
    const Task* graxol = Graxol();
    const Vec3 g = graxol && graxol->work ? graxol->work->position : Vec3{6.16f, 0.0f, -49.70f};
    // Kept out of sight below the ground: from Graxol's first spot this gives 8.66, -15.50,
    // -47.20.
    PlaceGem(g.x + 2.50f, g.y - 15.50f, g.z + 2.50f, 0, 0xFB00);
    EV_QueueAction(Ev0087.gem, GemHeld.get(), GemTexlist(), 1.0f, kLoop, 0);
    EV_SetMoveObjOnPlayer(Ev0087.gem, kEv0087GraxolSlot, -15.00f, -6.70f, 0.0f, 700);
    // The body is brought in stage by stage with a frame between, at y -50 and then -25, and stays
    // below the ground until TheChange raises it.
    EV_CreateBossPoseC(kBodyStart.x, kBodyStart.y, kBodyStart.z, kBodyX, kBodyY, kBodyZ, 8);
    EV_SetBossPoseCPos(kBodyStart.x, kBodyStart.y, kBodyStart.z);
    EV_Wait(1);
    EV_SetBossPoseCPos(kBodyStart.x, -25.00f, kBodyStart.z);
    EV_Wait(1);
    EV_SetBossPoseCAng(kBodyX, kBodyY, kBodyZ);
    EV_Wait(1);
    EV_BossPoseCAction1();
    EV_CreateMurko1(-7.70f, -20.00f, -55.00f, 0, kBodyY, 0, 80);
    EV_Wait(1);
    EV_SpinMurko1();
    EV_Wait(1);
    EV_SetMurko1Param(0.3f);
    Shot(Ease, 100, {-12.20f, 2.50f, -17.70f}, 0x09F1, 0xDFDA, 0);
    EV_Wait(110);
}

void TheDemand() {
    Shot(Ease, 0, {3.00f, 11.60f, -66.30f}, 0xFB53, 0x7C1B, 0);
    PlaceGraxol(11.70f, -53.70f, 0x8100);
    Brak(9, 1.4f, kOnce, 0);
    Brak(8, 1.5f, kLoop, 0);
    Face("EEECDFFFFDDCCCDDDDDA0");
    Voice(0);
    Line(0);
    Shot(Ease, 80, {7.00f, 11.60f, -65.70f}, 0xFD53, 0x861B, 0);
    EV_Wait(40);
    Brak(17, 0.9f, kLoop, 16);
    EV_Wait(20);
    EV_ClearFaceAnim(Brakklod());
    Grax(3, 0.55f, kOnce);
    Voice(1);
    Line(1);
    EV_Wait(50);
}

void TheGemShown() {
    Shot(Ease, 0, {6.30f, 12.10f, -39.00f}, 0x0429, 0xEFF4, 0xFF00);
    Shot(Ease, 20, {6.90f, 12.50f, -44.40f}, 0x0453, 0xED1B, 0xFF00);
    EV_SetAngle(Graxol(), 0, 0xF000, 0);
    GraxolOnly(4, 0.1f, kLoop);
    PlaceGem(5.20f, 14.00f, -56.70f, 0x1000, 0xFB00);
    // Ends the hold on Graxol that SetUp gave the gem. It has to come before the first
    // EV_SetMoveObjRot, or that move would be cleared as well.
    EV_ClearMoveObjAll();
    EV_SetAngle(Brakklod(), 0, 0x7000, 0);
    Voice(2);
    Line(2);
    // The gem is shown in three moves, each starting where the last one ended. This one takes 18
    // frames, the 10 and 8 waited next; the others take 40 and 75, with 45 and 85 waited.
    EV_SetMoveObjRot(Ev0087.gem, 5.20f, 14.00f, -56.70f, 4.90f, 14.00f, -58.50f, 0x1000, 0, 0, 0xF000, 0, 0, 18);
    EV_Wait(10);
    EV_Wait(8);
    Shot(Ease, 60, {5.70f, 11.68f, -45.00f}, 0x0C20, 0xFFFD, 0);
    EV_SetMoveObjRot(Ev0087.gem, 4.90f, 14.00f, -58.50f, 4.90f, 14.50f, -57.50f, 0x1000, 0, 0, 0xF000, 0, 0, 40);
    EV_Wait(45);
    EV_SetMoveObjRot(Ev0087.gem, 4.90f, 14.50f, -57.50f, 6.50f, 14.30f, -55.70f, 0xF000, 0, 0, 0x1000, 0, 0, 75);
    EV_Wait(25);
    EV_CameraMoveA(Lin, 55, 5.70f, 12.60f, -47.86f);
    EV_Wait(60);
}

void NotTheOne() {
    Grax(2, 1.0f, kLoop);
    Shot(Ease, 0, {-3.90f, 2.80f, -37.40f}, 0x0953, 0x901B, 0);
    Shot(Ease, 50, {-2.40f, 3.80f, -33.80f}, 0x0953, 0x901B, 0);
    PlaceGem(8.60f, -14.30f, -70.00f, 0, 0xFB00);
    FaceFor("CCCDCDC0", "C");
    Voice(3);
    Line(3);
    Brak(10, 0.7f, kLoop, 8);
    EV_Wait(40);
    EV_ClearFaceAnim(Brakklod());
    PlaceGem(7.00f, -18.00f, -57.60f, 0, 0xFB00);
    EV_Wait(40);
}

void HeCallsTheCreature() {
    EV_LookAtTaskPoint(Brakklod(), Graxol(), 0.0f, 12.0f, 0.0f);
    Shot(Lin, 120, {-17.70f, 1.80f, -25.00f}, 0x0C53, 0xD01B, 0xFB00);
    Voice(4);
    Line(4);
    EV_WaitVoiceEnd();
    GraxolOnly(5, 1.0f, kOnce);
    Shot(Lin, 90, {-11.70f, 1.00f, -26.50f}, 0x0BF1, 0xE7DA, 0xFBE6);
    Line(5);
    EV_Wait(15);
    Voice(5);
    EV_Wait(15);
}

void TheFirstFormRises() {
    Shot(Ease, 70, {-4.90f, 1.27f, -14.70f}, 0x0BF1, 0xF6DA, 0x02E6);
    Brak(9, 1.3f, kOnce, 16);
    Brak(17, 1.3f, kLoop, 16);
    // The calling motion plays once and its end has to be waited for: GraxolOnly clears the queue
    // and would cut it short.
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolOnly(2, 1.0f, kLoop);
    PlaySound3D(kRise, Owner(1), 1, 0, 128);
    // Rises from y -8 to -2 in steps of 0.5, one a frame. The last step, k = 12, takes no wait of
    // its own, as the 18 frames below follow it.
    for (int k = 0; k <= 12; ++k) {
        EV_SetMurko1Pos(-7.70f, -8.00f + 0.50f * static_cast<float>(k), -55.00f);
        if (k < 12) EV_Wait(1);
    }
    EV_Wait(18);
    EV_SetMurko1Pos(-7.70f, -2.00f, -55.00f);
    StopSoundById(kRise);
    EV_Murko1State2();
    EV_SetMurko1Param(0.3f);
    EV_Wait(35);
}

void HeKnowsIt() {
    AtCreature(kQuake, 2, 400, 128);
    Face("ECDDA0");
    Voice(6);
    Line(6);
    EV_Wait(30);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(10);
    EV_LookAlong(Brakklod(), -18.00f, 12.00f, -63.00f);
    Shot(Ease, 0, {-11.05f, 0.30f, -66.20f}, 0x07F1, 0x8ADA, 0xFDE6);
    EV_SetMurko1Pos(-7.70f, -1.00f, -55.00f);
    EV_SetAngle(Brakklod(), 0, 0x9200, 0);
    EV_SetAngle(Graxol(), 0, 0xC000, 0);
    Shot(Ease, 290, {-10.60f, 17.60f, -64.60f}, 0xF9A1, 0x88DA, 0xFDE6);
    Face("ECEDAC0");
    Voice(7);
    Line(7);
    EV_Wait(40);
    EV_ClearFaceAnim(Brakklod());
    FaceFor("ECEDDDEECCDECADDEECCAC0", "ECE0");
    Voice(8);
    Line(8);
    EV_Wait(70);
    EV_Wait(70);
    EV_ClearFaceAnim(Brakklod());
}

void TheScore() {
    StopSoundByOwner(Owner(2));
    PlaySound(kQuake, Owner(0), 0, 0);
    FaceFor("ECEDDECCDECADDEECCAC0", "DDED");
    Voice(9);
    Line(9);
    EV_Wait(80);
    Line(10);
    EV_Wait(30);
    EV_ClearFaceAnim(Brakklod());
    AtCreature(kRoar, 3, 10, 300);
    Brak(17, 1.0f, kLoop, 16);
    EV_Wait(10);
    Shot(Ease, 0, {-9.30f, 5.00f, -30.70f}, 0x00F1, 0xAADA, 0x00E6);
    StopSoundByOwner(Owner(3));
    AtCreature(kQuake, 9, 0, 300);
    StopSoundById(kRoar);
    Voice(11);
    Face("ECEDDECCDECADDEECCACCACCA0");
    Line(11);
    Shot(Ease, 70, {-8.50f, 5.10f, -30.20f}, 0x00F1, 0xAADA, 0x00E6);
    EV_Wait(45);
    Line(12);
    EV_Wait(25);
    EV_Wait(20);
    EV_Wait(20);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(10);
    EV_MsgClose();
}

void TheThrow() {
    // Moves left over from the earlier acts are dropped so that they can't pull the gem away from
    // the throw.
    EV_ClearMoveObjAll();
    PlaceGem(8.00f, 12.80f, -56.90f, 0, 0xD000);
    PlaceGraxol(13.37f, -52.40f, 0xDB00);
    Grax(6, 0.8f, kOnce);
    EV_Wait(10);
    Shot(Ease, 0, {-1.40f, 3.12f, -29.90f}, 0x0DDC, 0xF8DA, 0);
    // The camera follows the gem from here until EV_CameraLookOff, 10 frames before the fall is
    // over.
    EV_CameraLookAtTask(Ease, 30, Ev0087.gem, 0.0f, 0.0f, 0.0f, 0);
    // The throw is three moves: 10 frames, then 20 up to y 39, then 55 down from y 41 to 5. The
    // last two waits, 45 and 10, add up to those 55, so the fall is over when the act ends.
    EV_SetMoveObj(Ev0087.gem, 8.00f, 12.80f, -56.90f, 5.80f, 12.40f, -53.80f, 10);
    EV_Wait(10);
    EV_SetMoveObj(Ev0087.gem, 5.80f, 12.40f, -53.80f, -3.00f, 39.00f, -52.60f, 20);
    EV_Wait(25);
    Grax(2, 1.0f, kLoop);
    const EventActorModels& m = EventActorModelSlots;
    EV_QueueAction(Ev0087.gem, m.whiteGemLanding, GemTexlist(), 0.7f, kOnce, 0);
    EV_QueueAction(Ev0087.gem, m.whiteGemResting, GemTexlist(), 1.0f, kLoop, 0);
    EV_SetMoveObj(Ev0087.gem, -3.00f, 41.00f, -52.60f, -9.00f, 5.00f, -52.60f, 55);
    EV_Wait(45);
    EV_CameraLookOff();
    EV_Wait(10);
}

void TheChange() {
    AtCreature(kRise, 8, 90, 128);
    Shot(Ease, 0, {-28.40f, 14.12f, -62.20f}, 0x00B6, 0xAB98, 0);
    Shot(Ease, 80, {-25.40f, 4.12f, -63.80f}, 0x00B6, 0x9F98, 0);
    EV_Murko1State1();
    EV_Wait(10);
    const Task* gem = Ev0087.gem;
    // Read now, while the gem still exists: it is freed further down. Without it the emitter is
    // put at the end point of the throw, -9, 5, -52.60.
    const Vec3 at = gem && gem->work ? gem->work->position : Vec3{-9.00f, 5.00f, -52.60f};
    // Two of these integer parameters carry the bits of a float. A plain cast would turn 0.4 into
    // 0.
    EV_CreateMurkoBitEmitter(at.x, at.y, at.z, 3, 10, std::bit_cast<int32_t>(0.4f), std::bit_cast<int32_t>(2.0f), -1,
                             static_cast<int32_t>(0x96969696u));
    Ev0087.flash = EV_CreateScreenFade(0.04f, 0.1f, 1.0f, 1.0f, 1.0f);
    StopMusic();
    SetMusic(kFlashMusic);
    EV_Wait(50);
    EV_FreeMurkoBitEmitter();
    // From here the white fades by 0.02 a frame, so a full screen takes 50 frames to clear. The
    // gem and the first form go and the body comes in at the start of that, while the white still
    // covers them.
    if (Task* flash = Ev0087.flash) EV_SetScreenFadeStep(flash, -0.02f);
    FreeTaskRef(Ev0087.gem);
    EV_SetBossPoseCPos(-7.70f, -8.00f, -55.00f);
    EV_SetBossPoseCAng(kBodyX, kBodyY, kBodyZ);
    EV_Wait(1);
    EV_FreeMurko1();
    EV_BossPoseCAction2();
    // Lifts the body from y -7.50 to -1.00 over 14 frames, under the fading white.
    for (int k = 0; k < 14; ++k) {
        EV_SetBossPoseCPos(-7.70f, -7.50f + 0.50f * static_cast<float>(k), -55.00f);
        EV_Wait(1);
    }
    // Passes the bits of 3.0 in a 32-bit word, not the number 3.
    EV_SetMurkoEventWordEv(std::bit_cast<uint32_t>(3.0f));
}

void TheFight() {
    Shot(Ease, 0, {-2.90f, 2.80f, -40.20f}, 0xFEF1, 0x17E1, 0x0100);
    PlaceGraxol(7.54f, -49.20f, 0xE000);
    Shot(Ease, 120, {12.20f, 1.50f, -25.70f}, 0x0F08, 0x16DA, 0x0100);
    EV_Wait(40);
    Voice(13);
    Line(13);
    Grax(5, 1.0f, kOnce);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolOnly(2, 1.0f, kLoop);
    EV_LookAlong(Graxol(), -18.00f, 19.00f, 63.00f);
    StopSoundById(kBody);
    Shot(Ease, 0, {-7.20f, 5.70f, -28.30f}, 0x03F1, 0xA7DA, 0);
    EV_CameraMoveA(Lin, 90, -5.50f, 5.70f, -30.85f);
    Voice(14);
    Face("AAAADDEAAECCAC0");
    Line(14);
    EV_Wait(100);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(20);
    AtCreature(kQuake, 6, 20, 140);
    EV_Wait(70);
    Shot(Ease, 0, {-15.10f, 1.90f, -16.60f}, 0x09F1, 0xF5DA, 0);
    EV_BossPoseCAction3(0);
    PlaySoundAtPos(kBody, Owner(0), 0, 128, kBodyStart.x, kBodyStart.y, kBodyStart.z);
    PlaceGraxol(9.70f, -69.17f, 0xE000);
    Shot(Ease, 100, {-6.40f, 1.90f, -13.80f}, 0x09F1, 0xF8D8, 0);
    Brak(7, 1.4f, kLoop, 20);
    Face("ECEDDECCDECADDEECCAC0");
    Voice(15);
    Line(15);
    EV_Wait(130);
    EV_ClearFaceAnim(Brakklod());
    StopTheFourSounds();
    EV_Wait(1);
}

// The game gives control back as the fight starts.
void CleanUp() {
    EV_CameraOff();
    EV_ClearMoveObjAll();
    StopTheFourSounds();
    // These are the owner numbers the acts use, apart from 0, whose sounds StopTheFourSounds has
    // just stopped by id. A new number in an act has to be added here too.
    for (uintptr_t owner : {1u, 2u, 3u, 6u, 8u, 9u}) StopSoundByOwner(Owner(owner));
    EV_StopPlayer(0);
    // One start for the fight however far the scene got: where the set-up
    // put him, before his turns to Graxol and the creature.
    PlaceBrakklod({kEv0087AtX, kEv0087AtY, kEv0087AtZ}, kEv0087Heading);
    EV_RemovePlayer(kEv0087GraxolSlot);
    // After a full play TheChange has already freed the gem, the first form and the emitter; the
    // calls for them here are for a scene ended sooner.
    FreeTaskRef(Ev0087.gem);
    EV_FreeMurko1();
    EV_FreeBossPoseC();
    EV_StopVoice();
    EV_FreeMurkoBitEmitter();
    FreeTaskRef(Ev0087.flash);
}

} // namespace

void Ev0087Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0087);
        Opening();
        SetUp();
        TheDemand();
        TheGemShown();
        NotTheOne();
        HeCallsTheCreature();
        TheFirstFormRises();
        HeKnowsIt();
        TheScore();
        TheThrow();
        TheChange();
        TheFight();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0087Header = {Ev0087Main, Packs};

void BindEv0087() {
    // GEM_WHITE has to stay first, as GemTexlist reads entry 0. Four names leave the fifth entry
    // of Packs over for the end of the list.
    BindBrakklodScenePacks(Packs, {"GEM_WHITE", "EV_MURKO1", "EV_MURKO0_MANJU", "MURKO_SURFACE"});
    GraxolTexlist = ProgramPackTexlist("GRAXOL");
    // Takes the gem's object from its landing action, which must be in its slot by now; with none
    // there the record is bound to null.
    const Action* landing = EventActorModelSlots.whiteGemLanding;
    GemHeld.Bind(landing ? landing->object : nullptr, 5);
}
