// Ryn shields Q-702 from Zibex on the fortress's deck.
#include "events/scripts/zibex/ev001B.h"

#include <array>
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex_bound.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/player_control.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "player/player_requests.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays the deck scene as one long script of timed steps: it queues motions, moves the camera,
// shows lines and starts voices, then waits out frames before going on. Ev001BMain runs the five
// parts in order, and a part relies on the places, motions and camera the one before it left.
// Zibex is taken as found in the scene, while Q-702, Ryn and Torvy are created in slots by
// FaceToFace and removed by CleanUp. CleanUp also undoes what a skip may leave halfway, such as
// the patched hand link. BindEv001B has to fill Packs and HandNode before the scene is played.
Ev001BWork Ev001B;

// Line and LineFor take these indices, so the order of the entries is part of the script. Voices
// do not match them one to one: 550 is played without a caption, and entries 9 and 10 are both
// shown over 558.
constexpr EventMessageTable<11> Ev001BLines = EnglishInEverySlot<11>({
    "\x07" "Zibex, stop!",                                 // 0 Ryn, voice 548
    "\x07" "Out of the way, Ryn!",                         // 1 Zibex, voice 549
    "\x07" "He's my friend! He helped me!",                // 2 Ryn, voice 551
    "\x07" "Please don't hurt him!",                       // 3 Ryn, voice 552
    "\x07" "All right, all right...",                      // 4 Zibex, voice 553
    "\x07" "I guess you know\nwhat you're doing.",          // 5 Zibex, voice 554
    "\x07" "The fortress is going down!",                  // 6 Torvy, voice 555
    "\x07" "Torvy, take Ryn and\nget out of here!",         // 7 Zibex, voice 556
    "\x07" "What about you, Zibex?",                       // 8 Ryn, voice 557
    "\x07" "I'm going after Graxol...",                    // 9 Zibex, voice 558
    "\x07" "...and this time I'll\nstop him for good!",     // 10 Zibex, voice 558
});
static_assert(Ev001BLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 81, kMusic = 94;
constexpr int32_t kStep = 1334, kStomp = 1335, kBlast = 1333, kSkid = 18, kRumbling = 1325;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Entries of the action tables: Zibex's wait, run, skid and stance; Ryn's
// stance and run.
constexpr int32_t kZibexWaits = 123, kZibexRuns = 5, kZibexSkids = 7, kZibexStands = 1;
constexpr int32_t kRynStands = 69, kRynRuns = 44;
// Event records: Zibex's Zb1-Zb3 (30, 31, 15), Zc (60), ZA (8) and ZB
// (15); Q-702's Q1-Q4 (60, 60, 30, 30); Ryn's Rb1 (25) and Rb2 (32);
// Torvy's T1 (30).
constexpr int32_t kZb1 = 45, kZb2 = 46, kZb3 = 47, kZc = 42, kZA = 43, kZB = 15;
constexpr int32_t kQ1 = 20, kQ2 = 21, kQ3 = 22, kQ4 = 23, kRb1 = 23, kRb2 = 24, kT1 = 14;
// A full circle is 0x10000, so 0x1C72 is 7282 * 360 / 65536, or 40 degrees.
constexpr int32_t kDegrees40 = 0x1C72, kDegrees69 = 0x3111, kDegrees85 = 0x3C72, kDegrees55 = 0x271C;
// His hand's place on his arm.
constexpr Vec3 kHandOffset = {1.03f, 0.03f, -0.16f};

constexpr float kDeck = 1525.69f;
constexpr Vec3 kSpot = {kEv001BSpotX, kDeck, kEv001BSpotZ};
// Z 3520.8 against 3420.8 for kSpot, so Q-702 stands 100 ahead of Zibex along +z.
constexpr Vec3 kQ702Spot = {kEv001BSpotX, kDeck, kEv001BQ702Z};
constexpr Vec3 kRynAside = {kEv001BSpotX - 80.0f, kDeck, kEv001BQ702Z - 40.0f};
constexpr Vec3 kFarPoint = {kEv001BSpotX - 60.0f, kDeck, kEv001BSpotZ - 300.0f};
// Takes him from Z 3420.8 to 3480.8, so even a charge that runs its full length ends 40 short of
// Q-702.
constexpr float kCharge = 60.0f;

// Empty until BindEv001B fills it. Ev001BHeader refers to this same array, so the entries can be
// written after the header is set up.
TexPackTableEntry Packs[4];
ObjectNode* HandNode = nullptr;

Task* Zibex() { return ZibexInScene(); }
Task* Ryn() { return EV_GetPlayer(kEv001BRynSlot); }
Task* Torvy() { return EV_GetPlayer(kEv001BTorvySlot); }
Task* Q702() { return EV_GetPlayer(kEv001BQ702Slot); }
// Falls back to `otherwise` when the task or its work is missing, so a shot or sound placed from
// an actor still has a point to use.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
TexList* Q702List() { return CharacterMainTable[Character::Q702].texlist; }

// Empties the queue so that the next motion does not have to follow earlier ones. Two motions are
// chained by queueing the second without this call, as with kQ2 and kQ3.
void Fresh(Task* t) { EV_ClearMotionQueue(t); }
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), a, ZibexSceneTexlist(), speed, mode, blend);
}
void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), a, ryn_scene::RynTexlist(), speed, mode, blend);
}
void Rob(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), a, Q702List(), speed, mode, blend);
}
void Place(Task* t, Vec3 at, int32_t facing) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, facing, 0);
}
void Face(Task* t, const char* letters) { NewFace(t, letters); }
void Line(int line) { EV_MsgShow(Ev001BLines.Line(static_cast<std::size_t>(line))); }
void LineFor(int frames, int line) { EV_MsgShowTimed(frames, Ev001BLines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t n) { EV_PlayVoiceAfter(n); }
void AtQ702Feet(int32_t sound, int32_t volume) {
    const Vec3 q = At(Q702(), kQ702Spot);
    PlaySoundAtPos(sound, nullptr, 0, volume, q.x, q.y, q.z);
}
void AtFarPoint(int32_t volume) { PlaySoundAtPos(kBlast, nullptr, 0, volume, kFarPoint.x, kFarPoint.y, kFarPoint.z); }
// The two languages share lines, waits and camera, but the face letters are set or cleared at
// different frames for each. A SpeechLanguage other than 0 or 1 takes neither branch.
bool Japanese() { return SpeechLanguage == 0; }
bool English() { return SpeechLanguage == 1; }
// Ryn turned to face against Zibex: her stored yaw his turned half round,
// and the facing she turns toward with it, so she keeps it.
void RynFacesAgainstZibex() {
    Task* ryn = Ryn();
    Task* zibex = Zibex();
    if (ryn == nullptr || zibex == nullptr) return;
    const TaskWork* z = zibex->work;
    // Worked out as a heading, where half a turn is 0x8000, so a heading of 0 becomes 0x8000. The
    // stored yaw goes through PlayerYaw first, because EV_SetAngle is given heading units.
    const Heading against = Heading(Heading::FromPlayerYaw(PlayerYaw(z->rotation.y)).Units() + 0x8000);
    EV_SetAngle(ryn, z->rotation.x, against.Units(), z->rotation.z);
    SetPlayerYaw(kEv001BRynSlot, PlayerYaw::FromHeading(against));
}
// His run to Ryn and his skid end when he stops; a run kept from its point
// or a motion that never ends gives up after this many frames.
constexpr int32_t kWaitAtMost = 300;
// Zibex's charge at `speed`, `ahead` along +z from where he stands.
void Charge(float speed, uint8_t blend, float ahead) {
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexRuns), speed, kLoop, blend);
    // Read at the call, so the target lies ahead of wherever he stands now. To show the same run
    // again, the caller has to Place him back first.
    const Vec3 z = At(Zibex(), kSpot);
    EV_MoveToPoint(Zibex(), z.x, z.y, z.z + ahead);
}
// A shake of the camera's pitch: `moves` moves of `frames` frames each,
// one every three frames, through the pitches given in turn.
void Shake(std::initializer_list<int32_t> pitches, int32_t frames, int32_t yaw) {
    for (int32_t pitch : pitches) {
        // The callers give a move 5 or 4 frames but only three are waited, so the next pitch takes
        // over before the last is reached and the shake does not rest at either end. The yaw is
        // passed again each time because one move sets both angles.
        EV_CameraMoveB(EventCurve::Linear, frames, pitch, yaw, 0);
        EV_Wait(3);
    }
}

// Beats 1 to 12: the two facing each other, Q-702's glints and steps.
void FaceToFace() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    EventShot(EventCurve::Linear, 0, kSpot.x + 80.0f, kDeck + 20.0f, kSpot.z + 50.0f, 0xF800, 0x4000, 0);
    EV_CameraMoveA(EventCurve::Linear, 120, kSpot.x + 40.0f, kDeck + 12.0f, kSpot.z + 50.0f);
    Place(Zibex(), kSpot, 0);
    EV_Wait(1);
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 0.5f, kLoop, 0);
    // Q-702, Ryn and Torvy are each created, given one frame, and then placed with their queue
    // cleared, so the scene's own position and motion are set after that first frame. Keep the
    // wait between creating and placing.
    EV_CreatePlayer(kEv001BQ702Slot, Q702Main, kQ702Spot.x, kQ702Spot.y, kQ702Spot.z, 0, 0x8000, 0);
    EV_Wait(1);
    Place(Q702(), kQ702Spot, 0x8000);
    EV_CreateGlints(kQ702Spot.x, kQ702Spot.y, kQ702Spot.z, 4);
    Fresh(Q702());
    Rob(Q702EvMotion(kQ1), 1.0f, kLoop, 16);
    EV_CreatePlayer(kEv001BRynSlot, RynMain, kRynAside.x - 200.0f, kDeck, kRynAside.z, 0, 0x4000, 0);
    EV_Wait(1);
    Place(Ryn(), kRynAside, 0x4000);
    Fresh(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv001BTorvySlot, TorvyMain, kSpot.x - 40.0f, kDeck, kSpot.z - 10.0f, 0, 0x1000, 0);
    EV_Wait(1);
    Place(Torvy(), {kSpot.x - 40.0f, kDeck, kSpot.z - 10.0f}, 0x1000);
    Fresh(Torvy());
    EV_QueueAction(Torvy(), TorvyEvMotion(kT1), TorvyTexlist(), 1.0f, kLoop, 0);
    SetMusic(kMusic);
    EV_LookAtTaskPoint(Torvy(), Q702(), 0.0f, 6.0f, 0.0f);
    EV_Wait(60);
    const int32_t stepWaits[5] = {35, 15, 10, 15, 5};
    for (int i = 0; i < 5; ++i) {
        // The waits so far are four single frames, 60, and 35 + 15 + 10 in this loop, 124 in all,
        // so the opening 120-frame move has run out before this one starts.
        if (i == 3) EV_CameraMoveA(EventCurve::Linear, 160, kSpot.x + 25.0f, kDeck + 10.0f, kSpot.z + 50.0f);
        AtQ702Feet(kStep, 100);
        EV_Wait(stepWaits[i]);
    }
    Fresh(Q702());
    Rob(Q702EvMotion(kQ2), 1.0f, kOnce, 16);
    // Queued behind kQ2, which plays once, so Q-702 drops into this loop when kQ2 ends.
    Rob(Q702EvMotion(kQ3), 1.0f, kLoop, 0);
    EV_Wait(40);
    AtQ702Feet(kStomp, 120);
    EV_Wait(80);
    EV_FreeGlints();
    EventShot(EventCurve::Linear, 0, kSpot.x + 15.0f, kDeck + 8.0f, kSpot.z - 10.0f, 0, 0x2000, 0);
    EV_CameraMoveA(EventCurve::Linear, 70, kSpot.x + 12.0f, kDeck + 8.0f, kSpot.z - 8.0f);
    EV_Wait(70);
    // Only 50 of these 150 frames are waited before the next shot cuts in, so the camera covers
    // about a third of the way and appears to creep.
    EV_CameraMoveA(EventCurve::Linear, 150, kSpot.x + 8.0f, kDeck + 8.0f, kSpot.z - 5.0f);
    EV_Wait(50);
    EV_CameraPerspective(EventCurve::Cosine, 1, kDegrees40);
    EventShot(EventCurve::Linear, 0, kSpot.x, kDeck + 3.0f, kSpot.z + 20.0f, 0x0400, 0x8000, 0);
    EV_Wait(20);
    // Runs on into TheCharge: 10 frames are waited here and 30 there, so the first charge is seen
    // through 40 of its 45 frames.
    EV_CameraMoveA(EventCurve::Linear, 45, kSpot.x, kDeck + 4.0f, kSpot.z + 25.0f);
    EV_Wait(10);
}

// Beats 13 to 22: the charge three times over, Ryn in its way, the skid.
void TheCharge() {
    Charge(3.5f, 8, kCharge);
    EV_Wait(30);
    // Back to the starting spot, so the next run repeats the last one from a new view instead of
    // carrying on from where he got to. The same is done before the third.
    Place(Zibex(), kSpot, 0);
    Charge(3.5f, 0, kCharge);
    EV_CameraPerspective(EventCurve::Cosine, 1, kDegrees69);
    EventShot(EventCurve::Linear, 0, kSpot.x + 20.0f, kDeck + 6.0f, kSpot.z + 20.0f, 0, 0xC000, 0);
    EV_CameraMoveB(EventCurve::Linear, 30, 0, 0xA000, 0);
    EV_Wait(25);
    Place(Zibex(), kSpot, 0);
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees85);
    Charge(3.5f, 10, kCharge);
    EventShot(EventCurve::Linear, 0, kSpot.x, kDeck + 40.0f, kSpot.z - 20.0f, 0x1800, 0, 0);
    EV_CameraMoveA(EventCurve::Linear, 35, kSpot.x, kDeck + 12.0f, kSpot.z - 25.0f);
    EV_Wait(30);
    EV_CameraMoveA(EventCurve::Linear, 15, kSpot.x, kDeck + 10.0f, kSpot.z - 22.0f);
    EV_Wait(15);
    const Vec3 q = At(Q702(), kQ702Spot);
    // To one side of Q-702 and 15 nearer Zibex: X 17.54, Z 3505.8 when Q-702 is on its spot. Ryn
    // is put here at once, and her run into the charge's path starts from here.
    const Vec3 before = {q.x - 20.0f, q.y, q.z - 15.0f};
    EV_SetPosition(Ryn(), before.x, before.y, before.z);
    EventShot(EventCurve::Linear, 0, before.x + 10.0f, before.y + 7.0f, before.z - 20.0f, 0, 0, 0);
    EV_CameraMoveA(EventCurve::Linear, 20, before.x + 8.0f, before.y + 7.0f, before.z - 16.0f);
    Face(Ryn(), "FF");
    Voice(548);
    Line(0);
    EV_Wait(20);
    EV_CameraMoveA(EventCurve::Linear, 50, before.x + 6.0f, before.y + 7.0f, before.z - 14.0f);
    EV_Wait(3);
    // English stops her mouth 23 frames after the voice is asked for, Japanese after 50, within
    // the same waits.
    if (English()) EV_ClearFaceAnim(Ryn());
    EV_Wait(27);
    if (Japanese()) EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, kSpot.x + 80.0f, kDeck + 30.0f, kSpot.z + 20.0f, 0xF800, 0xC000, 0);
    EV_CameraMoveA(EventCurve::Linear, 150, kSpot.x + 70.0f, kDeck + 26.0f, kSpot.z + 30.0f);
    Fresh(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynRuns), 2.5f, kLoop, 0);
    // Moves her 20 along X to Q-702's own X while staying 15 in front of it, which puts her on the
    // line of the charge.
    EV_MoveToPoint(Ryn(), q.x, q.y, q.z - 15.0f);
    // Set back to Z 3390.8, so a run of 80 ends at 3470.8 and the skid of 10 at 3480.8. That
    // leaves him 25 short of Ryn at 3505.8.
    Place(Zibex(), {kSpot.x, kDeck, kSpot.z - 30.0f}, 0);
    Charge(2.5f, 0, 80.0f);
    EV_Wait(60);
    // She stands where her run has brought her, so her walk turns her no
    // more and she keeps the facing against him.
    EV_MoveOff(Ryn());
    Fresh(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    RynFacesAgainstZibex();
    WaitMoveEndWithin(Zibex(), kWaitAtMost);
    PlaySound(kSkid, nullptr, 0, 0);
    Zib(ZibexLibraryAction(kZibexSkids), 0.8f, kOnce, 0);
    // Taken after the wait, so the slide starts from where he really stopped, even if the wait
    // gave up early.
    const Vec3 z = At(Zibex(), kSpot);
    EV_MoveToPoint(Zibex(), z.x, z.y, z.z + 10.0f);
    // The skid plays once, so the queue can run out. With a looping motion last in it, the scene
    // would stand still for all 300 frames.
    WaitQueueEndWithin(Zibex(), kWaitAtMost);
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 0.5f, kLoop, 0);
    EV_Wait(30);
}

// Beats 23 to 35: Zibex tells Ryn to stand aside, she pleads, he gives in.
void RynPleads() {
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees69);
    const Vec3 z = At(Zibex(), kSpot);
    EventShot(EventCurve::Linear, 0, z.x + 12.0f, z.y + 8.0f, z.z + 14.0f, 0x0200, 0xA000, 0);
    EV_LookOff(Zibex());
    Face(Zibex(), "F");
    Voice(549);
    Line(1);
    Zib(ZibexEvMotion(kZb1), 1.0f, kOnce, 2);
    // English replaces the first face at once, Japanese ten frames later.
    if (English()) Face(Zibex(), "DE");
    EV_Wait(10);
    if (Japanese()) Face(Zibex(), "CD");
    // From here his arm leads to the scene's own hand, until Restore below. A skip between the two
    // calls skips that Restore, which is why CleanUp makes the call as well.
    Ev001B.hand.Point(HandNode);
    EV_Wait(25);
    Fresh(Zibex());
    Zib(ZibexEvMotion(kZb2), 1.0f, kLoop, 4);
    EV_Wait(20);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    Ev001B.hand.Restore();
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 0.5f, kLoop, 4);
    const Vec3 r = At(Ryn(), kQ702Spot);
    EventShot(EventCurve::Linear, 0, r.x - 10.0f, r.y + 7.0f, r.z - 16.0f, 0x0200, 0x1800, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, r.x - 8.0f, r.y + 7.0f, r.z - 13.0f);
    Fresh(Ryn());
    RynPlays(RynEvMotion(kRb1), 1.0f, kLoop, 16);
    EV_Wait(10);
    Face(Ryn(), "F");
    Voice(550);
    EV_Wait(20);
    EV_ClearFaceAnim(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 8);
    EV_Wait(10);
    Face(Ryn(), "ECD");
    Voice(551);
    LineFor(90, 2);
    EV_MsgClose();
    EV_ClearFaceAnim(Ryn());
    EV_Wait(20);
    // A move of zero frames, so the camera jumps closer instead of gliding.
    EV_CameraMoveA(EventCurve::Linear, 0, r.x - 7.0f, r.y + 7.0f, r.z - 11.0f);
    EV_Wait(4);
    Face(Ryn(), "FFF");
    Voice(552);
    Line(3);
    EV_Wait(16);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(14);
    EV_MsgClose();
    EV_Wait(10);
    // Torvy beside him, turned an eighth and more from him.
    const TaskWork* zw = Zibex() ? Zibex()->work : nullptr;
    const Vec3 zz = At(Zibex(), kSpot);
    EV_SetPosition(Torvy(), zz.x - 40.0f, zz.y, zz.z - 10.0f);
    // Goes through the same yaw conversion as RynFacesAgainstZibex. The 0x3000 added is 67.5
    // degrees.
    if (zw) EV_SetAngle(Torvy(), zw->rotation.x, Heading::FromPlayerYaw(PlayerYaw(zw->rotation.y)).Units() + 0x3000, zw->rotation.z);
    // Torvy has been looking at Q-702 since FaceToFace; that look is ended before Zibex becomes
    // the new target.
    EV_LookOff(Torvy());
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 6.0f, 0.0f);
    EventShot(EventCurve::Linear, 0, zz.x + 10.0f, zz.y + 8.0f, zz.z + 12.0f, 0x0200, 0xA400, 0);
    EV_CameraMoveA(EventCurve::Linear, 45, zz.x + 8.0f, zz.y + 8.0f, zz.z + 10.0f);
    EV_Wait(45);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "EE", "EEDEEE");
    Voice(553);
    LineFor(70, 4);
    EV_MsgClose();
    if (English()) EV_ClearFaceAnim(Zibex());
    EV_Wait(20);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 32);
    EV_Wait(30);
    if (Japanese()) Face(Zibex(), "DDE");
    if (English()) EV_SetFaceAnim(Zibex(), "EE");
    Voice(554);
    LineFor(60, 5);
    if (English()) EV_ClearFaceAnim(Zibex());
    EV_Wait(15);
    EV_MsgClose();
    if (Japanese()) EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
}

constexpr int32_t kSideYaw = 0xC000;

// Beats 36 to 43: the blasts, the deck shaking, Torvy's warning.
void TheBlasts() {
    EventShot(EventCurve::Linear, 0, kSpot.x + 90.0f, kDeck + 12.0f, kSpot.z + 40.0f, 0x0480, kSideYaw, 0);
    EV_Wait(20);
    // Lasts exactly as long as the shaking: 3 frames waited below, then 39 shakes of 3 frames, 120
    // in all. Adding or dropping a shake breaks that match.
    EV_CameraMoveA(EventCurve::Linear, 120, kSpot.x + 100.0f, kDeck + 16.0f, kSpot.z + 40.0f);
    EV_CameraMoveB(EventCurve::Linear, 5, 0x1280, kSideYaw, 0);
    EV_Wait(3);
    Zib(ZibexEvMotion(kZb3), 1.0f, kLoop, 4);
    Rob(Q702EvMotion(kQ4), 1.0f, kLoop, 4);
    RynPlays(RynEvMotion(kRb2), 1.0f, kLoop, 8);
    AtQ702Feet(kBlast, 120);
    StartRumbleTimed(0, 3);
    // The shaking dies down in stages. The pitch swings by 0x0E00 here, about 20 degrees, then by
    // 0x0500, about 7, and at last by 0x0100, about 1.4.
    for (int i = 0; i < 7; ++i) Shake({0x0480, 0x1280}, 5, kSideYaw);
    // The same three motions queued again at half speed, as the swings of the camera get smaller.
    Zib(ZibexEvMotion(kZb3), 0.5f, kLoop, 0);
    Rob(Q702EvMotion(kQ4), 0.5f, kLoop, 0);
    RynPlays(RynEvMotion(kRb2), 0.5f, kLoop, 0);
    Shake({0x0480, 0x0980, 0x0480, 0x0980, 0x0480}, 4, kSideYaw);
    for (int i = 0; i < 7; ++i) Shake({0x0580, 0x0480}, 4, kSideYaw);
    Shake({0x0580, 0x0580, 0x0480}, 4, kSideYaw);
    StopSoundById(kRumbling); // after the 22nd
    Shake({0x0580, 0x0480, 0x0580}, 4, kSideYaw);
    EV_CameraMoveB(EventCurve::Linear, 4, 0x0480, kSideYaw, 0);
    StartRumbleTimed(0, 3);
    AtQ702Feet(kBlast, 120);
    EventShot(EventCurve::Linear, 0, kSpot.x - 50.0f, kDeck + 10.0f, kSpot.z - 30.0f, 0xF780, 0x2000, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, kSpot.x - 60.0f, kDeck + 12.0f, kSpot.z - 40.0f);
    for (int i = 0; i < 15; ++i) {
        // Even steps go to one pitch and odd steps to the other. The last step, 14, takes zero
        // frames, so the camera is set straight to 0xF680 and the shake ends on a fixed angle.
        EV_CameraMoveB(EventCurve::Linear, i == 14 ? 0 : 4, i % 2 == 0 ? 0xF680 : 0xF780, 0x2000, 0);
        EV_Wait(3);
        // The caption comes up after five steps, 15 frames, and the voice and mouth follow after
        // seven, 21 frames.
        if (i == 4) Line(6);
        if (i == 6) {
            Voice(555);
            Face(Torvy(), "EFCD");
        }
    }
    EV_Wait(57);
    StopSoundById(kRumbling);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 0);
    EV_Wait(1);
    // At speed 0.4 the 60 frames of this record stretch to about 150, so it runs on into
    // HeRunsOff, which gives him no new motion before kZA.
    Zib(ZibexEvMotion(kZc), 0.4f, kOnce, 4);
    EV_Wait(15);
    AtFarPoint(100);
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EventShot(EventCurve::Linear, 30, kSpot.x - 40.0f, kDeck + 10.0f, kSpot.z - 30.0f, 0xF900, 0x2400, 0);
    EV_Wait(30);
}

// Beats 44 to 49: Zibex sends the two away and runs off after Graxol.
void HeRunsOff() {
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "FCE", "FDE");
    Voice(556);
    LineFor(80, 7);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    const Vec3 r = At(Ryn(), kQ702Spot);
    EventShot(EventCurve::Linear, 0, r.x - 10.0f, r.y + 7.0f, r.z - 16.0f, 0x0200, 0x1800, 0);
    Fresh(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 8);
    Fresh(Q702());
    Rob(Q702EvMotion(kQ3), 1.0f, kLoop, 0);
    Face(Ryn(), "D");
    Voice(557);
    LineFor(25, 8);
    EV_MsgClose();
    EV_ClearFaceAnim(Ryn());
    AtFarPoint(80);
    EV_LookOff(Zibex());
    EV_Wait(5);
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 8.0f, 0.0f);
    Zib(ZibexEvMotion(kZA), 1.0f, kOnce, 8);
    Zib(ZibexEvMotion(kZB), 1.0f, kLoop, 0);
    // Used again for the high shot after his lines, which holds because nothing moves him in
    // between. His position is read afresh when he starts to run.
    const Vec3 z = At(Zibex(), kSpot);
    EventShot(EventCurve::Linear, 0, z.x + 8.0f, z.y + 8.0f, z.z + 10.0f, 0x0200, 0xA000, 0);
    // Narrows the view over 120 frames, the length of the two 60-frame lines that follow.
    EV_CameraPerspective(EventCurve::Linear, 120, kDegrees55);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "FCEDEC", "FCE");
    Voice(558);
    LineFor(60, 9);
    // Second caption over the same voice, so no new one is started.
    LineFor(60, 10);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    EV_LookOff(Zibex());
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees69);
    EV_Wait(1);
    AtFarPoint(80);
    EventShot(EventCurve::Linear, 0, z.x + 40.0f, z.y + 60.0f, z.z + 60.0f, 0x1800, 0xA000, 0);
    EV_CameraMoveA(EventCurve::Linear, 120, z.x + 60.0f, z.y + 90.0f, z.z + 90.0f);
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexRuns), 2.5f, kLoop, 10);
    const Vec3 now = At(Zibex(), kSpot);
    // From X 37.54, Z 3480.8, where the skid leaves him, this leads to X -42.46, Z 3240.8, the
    // very point CleanUp sets. If the charge, the skid or this run changes, kEv001BEndX and
    // kEv001BEndZ must change with it, or he jumps at the end.
    EV_MoveToPoint(Zibex(), now.x - 80.0f, now.y, now.z - 240.0f);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 6.0f, 0.0f);
    // With the 80 below this makes 120 frames, the length of the camera's climb.
    EV_Wait(40);
    AtFarPoint(50);
    EV_Wait(80);
    StopAllSounds();
    EV_Wait(22);
}

// Written to work from whatever point the scene has reached: the glints and the hand are released
// again here although the played scene has already done so. Control comes back last, once Zibex is
// in place and the other three are removed.
void CleanUp() {
    StopAllSounds();
    EV_Wait(29);
    EV_FreeGlints();
    Ev001B.hand.Restore();
    EV_StopPlayer(0);
    EV_SetPosition(Zibex(), kEv001BEndX, kEv001BEndY, kEv001BEndZ);
    // 0x8D17 is half a turn and about 18.4 degrees, which fits the direction of his run, 80 along
    // -x for 240 along -z.
    EV_SetAngle(Zibex(), 0, kEv001BEndFacing, 0);
    EV_RemovePlayer(kEv001BRynSlot);
    EV_RemovePlayer(kEv001BTorvySlot);
    EV_RemovePlayer(kEv001BQ702Slot);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// The parts run in sequence within one call, with the waits inside them. A mode other than Play or
// CleanUp does nothing.
void Ev001BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        FaceToFace();
        TheCharge();
        RynPleads();
        TheBlasts();
        HeRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev001BHeader = {Ev001BMain, Packs};

bool Ev001BHandWhole() { return Ev001B.hand.Whole(); }
const ObjectNode* Ev001BHand() { return HandNode; }

// Can be called again: the packs are written anew and the link is bound again, but the hand node
// is made just once, so a pointer handed out by Ev001BHand stays good.
void BindEv001B() {
    Packs[0] = {"RYN", ProgramTexlist("RYN")};
    Packs[1] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[2] = {"Q702", ProgramTexlist("Q702")};
    // The null entry marks the end of the list, so a new pack goes before it and the array grows
    // by one.
    Packs[3] = {nullptr, nullptr};
    // The hand: a stand-in of our own, one box in Zibex's first texture,
    // set on his arm where his own hand is.
    if (HandNode == nullptr) {
        HandNode = stand_in::TexturedBoxNode({{0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.6f}}, 0);
        HandNode->position = kHandOffset;
    }
    Ev001B.hand.Bind(zibex::BoundObject(6));
}
