// Ryn sees Ossra calm the Mopi at the shrine pool.
#include "events/scripts/ryn/ev0068.h"

#include <initializer_list>

#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/past_person.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

// Stages Ossra quieting four Mopi while a creature stirs in the pool and rises, ending in white.
// Ev0068Main runs six phases strictly in order: Frame creates the cast and the later ones work on
// it, so none of those can run alone. Ev0068 holds the Mopi and white-screen references that
// CleanUp frees. Motions come from records: those of the Mopi are bound by BindEv0068, those of
// Ossra in each play once her body exists. Camera moves, walks and sounds run side by side, and
// EV_Wait lines them up.
Ev0068Work Ev0068;

// The prefix byte is a literal of its own because a hex escape swallows every hex digit after it:
// joined to the second line, \x07 and the D of Don't would become one character.
constexpr EventMessageTable<2> Ev0068Lines = EnglishInEverySlot<2>({
    "\x07" "Those little ones...\nthey're Mopi!",         // 0 Ryn, unseen, voice 919
    "\x07" "Don't be afraid.\nYou're safe here with me.", // 1 Ossra, voice 920
});
static_assert(Ev0068Lines.AllCentred());
const char* const kEv0068OssraMouthJapanese = "CCCCCCC";
const char* const kEv0068OssraMouthEnglish = "BCE";

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 97, kSlots = 5, kMusic = 95;
constexpr int32_t kHop = 1333, kCalm = 1334, kRipple = 1335, kCall = 1336, kCallBack = 1337, kHum = 760;
constexpr int32_t kCreature = 1336, kLongSound = 1800;
constexpr int32_t kNormalLens = 0x31C7, kWideLens = 0x238E;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr uint32_t kMopiFace = 2;
constexpr float kMopiShadow = 0.6f;
// The creature's first form, deep under the pool, and where it rises.
constexpr Vec3 kCreatureDeep = {-66.0f, -602.3f, 234.6f};
constexpr int32_t kCreatureMorph = 360;
constexpr Vec3 kRynAt = {-66.8f, -0.01f, 400.35f};
constexpr int32_t kRynTilt = 0x04F0;

TexPackTableEntry Packs[7];
// The Mopi's E30-E32 (29, 29, 50 frames) on the past's people's tree;
// Ossra's O30-O33 (20, 91, 50, 33) on her body once she is made.
SceneMotionRecord MopiRecords[3];
SceneMotionRecord OssraRecords[4];
TexList* MopiTexlist = nullptr;

// The values index MopiRecords, so their order has to match the frame counts in BindEv0068: kE32
// is record 2, 50 frames long.
enum MopiAction : int { kE30, kE31, kE32 };
enum OssraAction : int { kO30, kO31, kO32, kO33 };

Task* Ryn() { return EV_GetPlayer(0); }
Task* Ossra() { return EV_GetPlayer(kEv0068OssraSlot); }
// Counts from 1 to kEv0068Mopi: Mopi(4) is mopi[3], and 0 would read before the array.
Task* Mopi(int m) { return Ev0068.mopi[m - 1]; }
// Relies on BindEv0068 putting Ossra's pack first; with no bound packs this is the null of the
// closing pair.
TexList* OssraTexlist() { return Packs[0].list; }

// Takes the body from the first action in Ossra's own motion table, so it has to follow her
// creation in Frame and run again in each play. If any link of that chain is null, the records are
// bound to a null body.
void BindOssraRecords() {
    const PlayerWork* pw = PlayerWorks[kEv0068OssraSlot];
    ObjectNode* body =
        pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
    constexpr uint32_t kFrames[4] = {20, 91, 50, 33};
    for (int k = 0; k < 4; ++k) OssraRecords[k].Bind(body, kFrames[k]);
}
// Adds to her queue without clearing it, unlike MopiPlays; callers that want the new motion at
// once clear the queue first.
void OssraPlays(OssraAction o, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Ossra(), OssraRecords[o].get(), OssraTexlist(), speed, mode, blend);
}
void MopiPlays(int m, MopiAction e, float speed, uint8_t mode = kLoop) {
    EV_ClearMotionQueue(Mopi(m));
    EV_QueueAction(Mopi(m), MopiRecords[e].get(), MopiTexlist, speed, mode, 0);
}
// All four play `e`, each at its speed.
void AllMopiPlay(MopiAction e, const float (&speeds)[kEv0068Mopi]) {
    // Entry m - 1 is the speed of Mopi m. More than kEv0068Mopi speeds will not compile, but a
    // shorter list does, and the Mopi left out get speed 0.
    for (int m = 1; m <= kEv0068Mopi; ++m) MopiPlays(m, e, speeds[m - 1]);
}
void MopiAt(int m, Vec3 at, int32_t rx, int32_t ry, int32_t rz) {
    EV_SetPosition(Mopi(m), at.x, at.y, at.z);
    EV_SetAngle(Mopi(m), rx, ry, rz);
}
void MopiTurn(int m, int32_t rx, int32_t ry, int32_t rz) { EV_SetAngle(Mopi(m), rx, ry, rz); }
void MopiMoves(int m, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(Mopi(m), from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void OssraAt(Vec3 at, int32_t heading) {
    EV_SetPosition(Ossra(), at.x, at.y, at.z);
    EV_SetAngle(Ossra(), 0, heading, 0);
}
void RynAt(Vec3 at, int32_t heading) {
    EV_SetPosition(Ryn(), at.x, at.y, at.z);
    EV_SetAngle(Ryn(), kRynTilt, heading, 0);
}
void MoveA(uint8_t curve, int32_t frames, Vec3 a) { EV_CameraMoveA(curve, frames, a.x, a.y, a.z); }
void Ripple(Vec3 at, float step, int32_t every, int32_t frames, int32_t slot) {
    EV_CreateWaveEmitter(at.x, at.y, at.z, step, 1.0f, every, frames, slot);
}
// Hops: after each wait a hop at its volume and pan.
struct Hop {
    int32_t wait, volume, pan;
};
void Hops(std::initializer_list<Hop> hops) {
    // The waits are relative and block the script, so a list lasts the sum of its waits: {0, 60,
    // 0}, {21, 80, 0} gives one hop at once and one 21 frames later.
    for (const Hop& h : hops) {
        EV_Wait(h.wait);
        PlayEventSoundOneShot(kHop, h.volume, h.pan, 0);
    }
}

// The creature deep under the pool, Ossra and the four Mopi; then where
// they stand as the scene opens.
void Frame() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_CreateMurko0(kCreatureDeep.x, kCreatureDeep.y, kCreatureDeep.z, 0x3000, 0xA200, 0, kCreatureMorph);
    EV_SpinMurko0();
    EV_CreatePlayer(kEv0068OssraSlot, OssraMain, 0.0f, 0.0f, 511.5f, 0x04F0, 0xB350, 0);
    EV_CreateObjectFunc(Ev0068.mopi[0].Into(), EV_CreatePastPerson, -123.4f, 0.0f, 313.45f, 0xFD00, 0xA200, 0);
    EV_CreateObjectFunc(Ev0068.mopi[1].Into(), EV_CreatePastPerson, -139.0f, 0.0f, 346.6f, 0xFD00, 0x1000, 0);
    EV_CreateObjectFunc(Ev0068.mopi[2].Into(), EV_CreatePastPerson, -145.0f, 0.0f, 363.6f, 0xFD00, 0x1500, 0);
    EV_CreateObjectFunc(Ev0068.mopi[3].Into(), EV_CreatePastPerson, -135.0f, 0.0f, 358.8f, 0xFD00, 0x1300, 0);
    // The new tasks get a frame before they are used; the poses they were created in are replaced
    // further down.
    EV_Wait(1);
    for (int m = 1; m <= kEv0068Mopi; ++m) EV_SetGroundFlags(Mopi(m), 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    BindOssraRecords();

    RynAt(kRynAt, 0xAF00);
    OssraAt({-80.0f, 0.0f, 369.5f}, 0xBF00);
    EV_LookAlong(Ossra(), -115.6f, 1.5f, 368.8f);
    MopiAt(1, {-107.4f, 1.5f, 361.25f}, 0, 0xCC00, 0xFC00);
    MopiAt(2, {-113.0f, 1.5f, 366.6f}, 0, 0xC800, 0xFC00);
    MopiAt(3, {-117.0f, 1.5f, 379.6f}, 0, 0xBB00, 0xFC00);
    MopiAt(4, {-109.0f, 1.5f, 374.8f}, 0, 0xBB00, 0xFC00);
    AllMopiPlay(kE30, {0.8f, 0.7f, 0.6f, 1.0f});
    for (int m = 1; m <= kEv0068Mopi; ++m) {
        EV_SetPastPersonTexture(Mopi(m), kMopiFace);
        EV_SetShadowScale(Mopi(m), kMopiShadow);
    }
}

// Shots 1 to 3: Ryn at the edge, the Mopi at play, her line.
void TheMopiPlay() {
    Cut({-69.33f, 5.8f, 409.84f}, 0x0200, 0x0A00, 0);
    Glide(50, {-68.0f, 5.75f, 410.34f}, 0x0200, 0x1300, 0);
    EV_Wait(50);
    Glide(100, {-66.22f, 3.55f, 413.8f}, 0x0400, 0x1300, 0);
    EV_Wait(100);

    MopiAt(3, {-128.0f, 1.5f, 371.87f}, 0, 0xBB00, 0xFD00);
    MopiAt(4, {-129.0f, 1.5f, 374.8f}, 0, 0xBB00, 0xFD00);
    Cut({-129.66f, 0.75f, 379.6f}, 0x0F00, 0xE800, 0xFD00);
    Glide(160, {-123.94f, 0.73f, 385.21f}, 0x0F00, 0xE000, 0);
    EV_Wait(60);
    EV_SetPosition(Mopi(4), -101.0f, 1.5f, 377.8f);
    EV_Wait(10);
    // The 140-frame walk fits in the 90 and 55 frames waited below, so it is over before the next
    // phase places this Mopi again.
    MopiMoves(3, {-100.0f, 1.5f, 382.86f}, {-104.0f, 1.5f, 372.86f}, 140);
    EV_Wait(90);
    Glide(55, {-121.54f, 0.87f, 383.14f}, 0x0F00, 0xDD00, 0);
    EV_Wait(55);

    Cut({-85.48f, 3.86f, 371.88f}, 0xF400, 0xDE00, 0);
    MoveA(Ease, 25, {-84.12f, 3.86f, 373.22f});
    EV_PlayVoiceAfter(919);
    EV_MsgShow(Ev0068Lines.Line(0));
    OssraPlays(kO30, 0.4f, kOnce, 4);
    MotionsEnd(Ossra);
}

// Shots 4 and 5: the Mopi scatter and call; Ossra's line.
void OssraCalmsThem() {
    // Twenty units back from her place at the edge while the Mopi are shown from close by;
    // SheLiftsOne returns her to kRynAt.
    EV_SetPosition(Ryn(), kRynAt.x, kRynAt.y, kRynAt.z + 20.0f);
    OssraAt({-100.0f, 0.0f, 369.6f}, 0xBF00);
    EV_SetPosition(Mopi(3), -95.0f, 0.86f, 370.0f);
    MopiTurn(2, 0, 0x4C00, 0x1100);
    MopiTurn(4, 0, 0x4300, 0x1000);
    AllMopiPlay(kE31, {1.0f, 0.9f, 0.9f, 0.82f});
    // The four moves take 34 to 37 frames and the waits between the calls below add up to 10 + 10
    // + 17 = 37, so the longest just ends before the Mopi are placed anew.
    MopiMoves(1, {-107.4f, 1.5f, 361.25f}, {-109.3f, 1.45f, 360.79f}, 34);
    EV_SetMoveObjRot(Mopi(2), -113.0f, 1.5f, 366.6f, -118.4f, 1.35f, 365.3f, 0, 0x0C00, 0x1100, 0, 0x0C00, 0x3F00,
                     35);
    MopiMoves(3, {-104.0f, 1.5f, 379.86f}, {-108.8f, 1.45f, 380.0f}, 37);
    MopiMoves(4, {-104.0f, 1.5f, 377.8f}, {-117.33f, 1.45f, 374.58f}, 36);
    Cut({-127.84f, 1.841f, 370.92f}, 0x0A00, 0xC300, 0);
    EV_MsgClose();
    PlayEventSoundOneShot(kCall, 10, 80, 0);
    EV_Wait(10);
    PlayEventSoundOneShot(kCallBack, 0, -20, 0);
    EV_Wait(10);
    PlayEventSoundOneShot(kCallBack, 0, -20, 0);
    EV_Wait(17);

    AllMopiPlay(kE30, {0.8f, 0.7f, 0.6f, 1.0f});
    MopiAt(1, {-126.3f, 1.45f, 359.79f}, 0, 0xC800, 0xFC00);
    MopiAt(2, {-124.4f, 1.45f, 365.3f}, 0, 0xC800, 0xFC00);
    MopiAt(3, {-123.0f, 1.45f, 375.3f}, 0, 0xB700, 0xFD00);
    MopiAt(4, {-119.83f, 1.45f, 367.78f}, 0, 0xBA00, 0xFC00);
    EV_Wait(1);
    Cut({-108.12f, 6.42f, 370.7f}, 0x0800, 0xC500, 0);
    Glide(120, {-107.12f, 5.42f, 370.7f}, 0x0800, 0xC800, 0, Ease);
    EV_ClearFaceAnim(Ossra());
    SetFaceFor(Ossra(), kEv0068OssraMouthJapanese, kEv0068OssraMouthEnglish);
    EV_PlayVoiceAfter(920);
    EV_MsgShowTimed(60, Ev0068Lines.Line(1));
    // Waiting on the voice instead of a frame count lets the shot last as long as the recording.
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Shots 6 to 10: Ossra lifts M4 and holds it; the others walk up.
void SheLiftsOne() {
    Cut({-96.04f, 10.0f, 376.97f}, 0xF400, 0x2400, 0);
    Glide(90, {-102.1f, 7.97f, 374.2f}, 0xF400, 0x2F00, 0, Ease);
    PlayEventSoundOneShot(kCalm, 50, 0, 0);
    EV_Wait(100);

    RynAt(kRynAt, 0x9000);
    MopiAt(1, {-126.3f, 1.45f, 359.79f}, 0, 0xCC00, 0xFC00);
    MopiAt(2, {-124.4f, 1.45f, 365.3f}, 0, 0xCA00, 0xFC00);
    MopiAt(3, {-123.0f, 1.45f, 375.3f}, 0, 0xB000, 0xFD00);
    MopiAt(4, {-117.83f, 1.45f, 367.78f}, 0, 0xB900, 0xFC00);
    MopiMoves(4, {-117.83f, 1.45f, 367.78f}, {-112.33f, 1.45f, 368.0f}, 50);
    Cut({-106.84f, 9.6f, 369.44f}, 0xE300, 0x3600, 0);
    EV_Wait(51);
    MopiPlays(4, kE30, 1.0f);
    Hops({{0, 60, 0}, {21, 80, 0}});

    MopiAt(4, {-105.5f, 1.45f, 369.6f}, 0, 0xB900, 0xFC00);
    Cut({-90.4f, 2.68f, 364.4f}, 0x1000, 0x5300, 0);
    Glide(75, {-87.45f, 6.47f, 368.7f}, 0xF700, 0x4200, 0, Ease);
    OssraPlays(kO31, 1.1f, kOnce);
    PlayEventSoundOneShot(kHop, 100, 0, 0);
    MopiMoves(4, {-105.5f, 1.45f, 369.6f}, {-105.5f, 2.6f, 369.6f}, 50);
    EV_Wait(75);
    // OssraPlays only queues, so kO31 is cleared here for kO32 to start with the next shot.
    EV_ClearMotionQueue(Ossra());

    Cut({-104.45f, 9.16f, 378.54f}, 0xEC00, 0xDD00, 0x0400);
    MoveA(Lin, 120, {-113.2f, 12.49f, 379.54f});
    MopiAt(4, {-102.2f, 4.3f, 369.6f}, 0, 0x3F00, 0);
    MopiPlays(4, kE32, 0.5f);
    EV_SetPastPersonTexture(Mopi(4), kMopiFace);
    OssraPlays(kO32, 0.5f, kLoop);
    MopiMoves(1, {-126.3f, 1.45f, 359.79f}, {-109.0f, 1.45f, 361.1f}, 90);
    MopiMoves(2, {-124.4f, 1.45f, 365.3f}, {-112.2f, 1.45f, 367.0f}, 100);
    MopiMoves(3, {-123.0f, 1.45f, 375.3f}, {-110.0f, 1.45f, 375.76f}, 80);
    // Covers the 120-frame camera move and the three walks of 80 to 100 frames, each Mopi having
    // arrived before it is placed again.
    EV_Wait(120);

    MopiAt(1, {-106.0f, 1.45f, 361.1f}, 0, 0xBC00, 0xFC00);
    MopiAt(2, {-113.2f, 1.45f, 367.0f}, 0, 0xCA00, 0xFC00);
    MopiAt(3, {-111.0f, 1.45f, 375.76f}, 0, 0xB000, 0xFD00);
    Cut({-119.08f, 1.6f, 369.6f}, 0x0700, 0xDD00, 0x0400);
    Glide(140, {-118.6f, 7.37f, 377.95f}, 0xF700, 0xD900, 0x0400);
    // These waits also time the shot: 20 + 40 + 20 + 30 + 10 + 10 = 130 frames, so the next phase
    // cuts in 10 frames before the 140-frame glide would end.
    Hops({{20, 100, 120}, {40, 110, -100}, {20, 100, -20}, {30, 90, 80}, {10, 20, 30}, {10, 90, -90}});
}

// Shots 11 to 13: ripples on the pool; Ossra turns to it.
void ThePoolStirs() {
    Cut({-87.29f, 35.42f, 257.0f}, -0x1F00, 0xD600, 0xF900);
    MoveA(Ease, 80, {-91.3f, 31.1f, 258.32f});
    constexpr Vec3 kNear = {-73.0f, -0.6f, 223.6f}, kDeeper = {-73.0f, -1.3f, 223.6f};
    constexpr Vec3 kFar = {-66.0f, -2.3f, 234.6f};
    PlayEventSoundOneShot(kRipple, 110, -100, 0);
    // A slot is used again only when its earlier ripple has run out: slot 1 gets 18 frames and is
    // reused after 30, slot 3 gets 19 and is reused after 25.
    Ripple(kNear, 0.25f, 6, 18, 1);
    EV_Wait(30);
    PlayEventSoundOneShot(kRipple, 100, -80, 0);
    Ripple(kNear, 0.2f, 7, 22, 1);
    EV_Wait(30);
    PlayEventSoundOneShot(kRipple, 110, -90, 0);
    Ripple(kDeeper, 0.2f, 6, 18, 2);
    EV_Wait(30);
    PlayEventSoundOneShot(kRipple, 110, -20, 0);
    Ripple(kFar, 0.3f, 6, 19, 3);
    EV_Wait(25);
    Ripple(kFar, 0.3f, 6, 19, 3);
    PlayEventSoundOneShot(kRipple, 100, 10, 0);
    EV_Wait(40);

    MopiAt(1, {-126.3f, 1.45f, 339.79f}, 0, 0x9400, 0xFC00);
    MopiAt(2, {-124.4f, 1.45f, 345.3f}, 0, 0x9100, 0xFC00);
    MopiAt(3, {-123.0f, 1.45f, 355.3f}, 0, 0x7000, 0xFD00);
    MopiAt(4, {-104.5f, 1.45f, 372.6f}, 0, 0x9F00, 0);
    OssraAt({-100.0f, 0.0f, 369.6f}, 0x8000);
    EV_ClearMotionQueue(Ossra());
    Cut({-95.2f, 6.13f, 364.7f}, 0x0800, 0x5D87, 0);
    MoveA(Ease, 4, {-95.9f, 6.32f, 365.4f});
    EV_PlayVoiceAfter(921);
    OssraPlays(kO33, 1.1f, kOnce);
    EV_LookOff(Ossra());
    EV_Wait(30);

    EV_LookAlong(Ossra(), -63.4f, 18.49f, 300.3f);
    Cut({-119.15f, 3.95f, 364.87f}, 0x0100, 0x9F00, 0);
    Glide(30, {-104.9f, 2.15f, 352.19f}, 0x0700, 0x9400, 0xFF00);
    EV_ShrinkMurko0();
    EV_Wait(30);
    EV_ClearMotionQueue(Ossra());
}

// Shots 14 to 16: the creature rises out of the pool; white.
void TheCreatureRises() {
    StartEventSound(1, kCreature, kLongSound);
    SetEventSoundParamB(1, 30, 1);
    SetEventSoundParamA(1, 60, 1);
    EV_Wait(1);
    // The wait above gives the start value of 60 its one frame before this longer change to 128
    // over 140 frames begins.
    SetEventSoundParamA(1, 128, 140);
    constexpr float kRiseX = -42.1f, kRiseZ = 238.26f;
    EV_SetMurko0Pos(kRiseX, -3.0f, kRiseZ);
    EV_SetMurko0Ang(0, 0x4900, 0);
    Cut({-32.1f, 0.013f, 222.7f}, 0x088C, 0x6EB9, 0x0200);
    // Widened for this shot only; the normal lens is put back one frame before the next cut.
    EV_CameraPerspective(Ease, 1, kWideLens);
    EV_Wait(4);
    EV_LookOff(Ossra());
    OssraAt({-65.1f, 0.0f, 301.4f}, 0x6B00);
    Glide(100, {-35.8f, 3.7f, 231.8f}, 0, 0x73B9, 0x0200);
    // A tenth a frame from -2.9 up to -0.8, a frame apart.
    for (int k = 29; k >= 8; --k) {
        // Leaving out 10 skips -1.0: the height goes from -1.1 straight to -0.9. That makes 21
        // steps in 21 frames, ending on -0.8 at k = 8.
        if (k == 10) continue;
        EV_SetMurko0Pos(kRiseX, -0.1f * static_cast<float>(k), kRiseZ);
        EV_Wait(1);
    }
    EV_SetMurko0Pos(kRiseX, -0.8f, kRiseZ);
    EV_Wait(75);

    EV_CameraPerspective(Ease, 1, kNormalLens);
    EV_Wait(1);
    OssraAt({-100.0f, 0.0f, 369.6f}, 0x6B00);
    Cut({-71.2f, 16.26f, 314.9f}, 0xF800, 0x6C00, 0x0100);
    MoveA(Lin, 24, {-95.7f, 9.3f, 360.66f});
    EV_CameraMoveB(Lin, 0, 0xF700, 0x6C00, 0xFF00);
    StartEventSound(2, kHum, 90);
    EV_Wait(24);
    SetEventSoundParamA(1, -20, 80);

    RynAt(kRynAt, 0x8200);
    Cut({-69.6f, 6.49f, 376.8f}, 0, 0x8500, 0);
    MoveA(Ease, 28, {-67.55f, 6.49f, 393.77f});
    // Rising from 0 at 0.016 a frame, the white is full after 63 frames (62.5 rounded up), so the
    // last 27 of the 90 are pure white and the creature is removed unseen.
    Ev0068.white = EV_CreateScreenFade(0.016f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(90);
    EV_FreeMurko0();
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_StopVoice();
    // Moves stop before the Mopi they drive are freed below. The creature is freed here as well,
    // since a skip can come before the last phase does it.
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0068OssraSlot);
    FreeTaskRef(Ev0068.white);
    for (EventTaskRef& m : Ev0068.mopi) FreeTaskRef(m);
    EV_FreeMurko0();
}

} // namespace

void Ev0068Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0068);
        Frame();
        TheMopiPlay();
        OssraCalmsThem();
        SheLiftsOne();
        ThePoolStirs();
        TheCreatureRises();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0068Header = {Ev0068Main, Packs};

void BindEv0068() {
    // The shrine's packs: Ossra's first, then the pool's and the creature's.
    int n = 0;
    // Copies up to six bound entries until an empty pair. The seventh slot is kept for the
    // terminator: with six copied, n is 6 and Packs[6] closes the list; with no table found,
    // Packs[0] does.
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(0x068)) {
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 6; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
    const bool loaded = AreDataModulesLoaded();
    // With the data modules not loaded, both lookups are skipped and the records are bound to a
    // null body, with a null texture list.
    ObjectNode* mopi = loaded ? BoundExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", 1) : nullptr;
    MopiTexlist = loaded ? BoundExport<TexList>(DataModule::Div03, "___DIV03_TEXLISTS", 0) : nullptr;
    constexpr uint32_t kFrames[3] = {29, 29, 50};
    for (int k = 0; k < 3; ++k) MopiRecords[k].Bind(mopi, kFrames[k]);
}
