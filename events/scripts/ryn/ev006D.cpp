// Ryn back in Vellgrove with the bird's pendant.
#include "events/scripts/ryn/ev006D.h"

#include <array>

#include "characters/effects/character_effects.h"
#include "characters/torvy/torvy.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a long talking scene as six steps in a fixed order, each taking over the actors, motions
// and camera as the step before left them. Ev006DMain calls the steps for Play, and CleanUp for
// the other mode, which has to cope with a stop at any point. The work keeps the bird, the carry
// link and two screen pictures between steps, while players are looked up by slot. BindEv006D has
// to fill the pack table first, since motions and pictures draw on its lists.
Ev006DWork Ev006D;

// Shares its numbering with kLines below, which holds the voice and face for each line, so a line
// added or moved here has to be added or moved there as well.
constexpr EventMessageTable<14> Ev006DLines = EnglishInEverySlot<14>({
    "\x07" "I wonder what Zibex is doing now.",             // 0 voice 964
    "\x07" "He's always the one\nwho comes to save me.",     // 1 voice 965
    "\x07" "I should learn to stand\non my own two feet.",   // 2 voice 966
    "\x07" "You gave me a fright, little one,\ncarrying one of the seven gems!", // 3 voice 967
    "\x07" "No wonder they were after you.",                 // 4 voice 968
    "\x07" "Oh? What's this pendant?",                       // 5 voice 969
    "\x07" "I'll help you find your family.",               // 6 voice 970
    "\x07" "Could Graxol be keeping them\nprisoner too?",    // 7 voice 971
    "\x07" "...",                                            // 8 no voice
    "\x07" "I'm sure of it.",                                // 9 voice 972
    "\x07" "We'll find your family together.",              // 10 voice 973
    "\x07" "We've come this far.\nI'm not giving up now.",   // 11 voice 974
    "\x07" "That robot said Graxol's base\nis in Orlumbra.", // 12 voice 975
    "\x07" "Shall we go and take a look?",                  // 13 voice 976
});
static_assert(Ev006DLines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 95, kSlots = 5, kMusic = 89, kDotsSound = 1338;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t kWorldPath = 0;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr int32_t kSceneLens = 0x31C7, kCloseLens = 0x1C72;
constexpr float kPathSpeed = 0.2f;
// Where she walks to as she speaks of the gem and her promise.
constexpr Vec3 kPromiseSpot = {115.86f, 0.00531f, 1522.62f};

// Her records R43-R50 and R2, R3 (R43 as on Skarnhold's deck; R2 and R3
// again at the bridge in Orlumbra); Torvy's T41-T44.
enum RynRecord : int32_t { kR43 = kRynR43, kR44 = 50, kR45, kR46, kR47, kR48, kR49, kR50, kR2 = kRynR2, kR3 = kRynR3 };
// These values equal the numbers in their names, 41 to 44, while Ryn's run six ahead from R44 on:
// R44 is 50 and R50 is 56.
enum TorvyRecord : int32_t { kT41 = 41, kT42, kT43, kT44 };
constexpr int32_t kRynStands = 69, kTorvyWalks = 47;
// TheyFlyIn sets only the rotor bit, but the landing and CleanUp clear both, so neither outlasts
// the scene.
constexpr uint8_t kTorvyFlightBits = kTorvyEventRotors | kTorvyEventNoMorph;

// In list order: the bird's two lists, the pendant's, Torvy's, the pictures'.
TexPackTableEntry Packs[6];
// The accessors below pick lists by position, so their indices have to agree with the order of
// names in BindEv006D: 3 is Torvy's there and here.
TexList PackLists[5];
TexList* BirdAList() { return &PackLists[0]; }
TexList* BirdBList() { return &PackLists[1]; }
TexList* PendantList() { return &PackLists[2]; }
TexList* TorvyList() { return &PackLists[3]; }
TexList* PictureList() { return &PackLists[4]; }

Task* Ryn() { return EV_GetPlayer(0); }
Task* Torvy() { return EV_GetPlayer(kEv006DTorvySlot); }
// Reads the work each time, so after NewBird it gives the new actor, and a pointer kept from
// before would be the old one.
Task* Bird() { return Ev006D.bird; }

void RynRec(RynRecord r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), speed, mode, blend);
}
void RynStands(uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, blend);
}
void TorvyRec(TorvyRecord t, float speed, uint8_t mode) {
    EV_QueueAction(Torvy(), TorvyEvMotion(t), TorvyList(), speed, mode, 0);
}
// The bird's W1 (its second model) or W41-W43 (its first).
void BirdFlies() { EV_QueueAction(Bird(), RynSceneFigureSlots.birdFollows, BirdBList(), 1.0f, kLoop, 0); }
// k runs over the pendant motions used here: 0 while she walks with the bird, 1 for the close look
// and 2 once she has stopped to promise.
void BirdPendant(int k) {
    EV_QueueAction(Bird(), RynSceneFigureSlots.pendantBird[k], BirdAList(), 1.0f, kLoop, 0);
}
// A new plain bird at `at`, standing level and turned as Ryn is.
void NewBird(Vec3 at) {
    // The new actor takes over the work's bird reference. It starts without the old one's motion
    // or movement, so callers queue a motion for it straight away.
    EV_CreateActor(Ev006D.bird.Into(), at.x, at.y, at.z, 0, RynHeading(), 0);
}

// Every line is hers; the face string comes before the voice.
constexpr int32_t kNoVoice = -1;
struct LineSpec {
    int32_t voice;
    const char* face;
};
constexpr LineSpec kLines[14] = {
    {964, "CDE"},      {965, "DECDED"},  {966, nullptr}, {967, "CDEDCDEC"}, {968, "CDEDCDEC"},
    {969, "H"},        {970, "CD"},      {971, "CDEDCDE"}, {kNoVoice, nullptr}, {972, "CD"},
    {973, "CD"},       {974, "EDCD"},    {975, "CDEDCD"}, {976, nullptr},
};
const char* LineText(int line) { return Ev006DLines.Line(static_cast<std::size_t>(line)); }
void Speak(int line) {
    if (kLines[line].face) Face(Ryn(), kLines[line].face);
    if (kLines[line].voice != kNoVoice) EV_PlayVoiceAfter(kLines[line].voice);
}
// The voice asked for just before is given one frame before its end is waited for. The face is
// cleared last so that it lasts as long as the speech.
void VoiceOut() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
}
// Returns when the voice is over but does not close the text; the caller shows the next line over
// it or closes it.
void SayOut(int line) {
    Speak(line);
    EV_MsgShow(LineText(line));
    VoiceOut();
}

void Opening() {
    SetEffectDrawMode(0);
    EV_ClearActorControl(Ryn());
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // Both sprites use the same texture list and differ by their parameter, 0 or 1, and their
    // depth. They are made now and first faded up in ThePendant.
    Ev006D.pictureA = EV_CreateScreenSprite(PictureList(), 0);
    EV_SetScreenSpriteParam(Ev006D.pictureA, 0);
    EV_SetScreenSpriteDepth(Ev006D.pictureA, -5.0f);
    Ev006D.pictureB = EV_CreateScreenSprite(PictureList(), 0);
    EV_SetScreenSpriteParam(Ev006D.pictureB, 1);
    EV_SetScreenSpriteDepth(Ev006D.pictureB, -3.0f);
    SetMusic(kMusic);
    EV_CreatePlayer(kEv006DTorvySlot, TorvyMain, 340.01f, 0.01f, 1650.25f, 0, 0x4300, 0);
    EV_SetGroundFlags(Torvy(), 0);
    Place(Ryn(), {340.01f, 0.01f, 1630.25f}, 0x7800);
    Ev006D.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev006D.bird, SceneMade::Named, nullptr, "bird");
    // The bird starts on Ryn's own position and heading, which can be read only if she has her
    // work.
    if (Task* r = Ryn(); r && r->work) {
        EV_SetPosition(Bird(), r->work->position.x, r->work->position.y, r->work->position.z);
        TurnAsRyn(Bird(), 0);
    }
    EV_SetGroundFlags(Bird(), 0);
    BirdFlies();
    EV_Wait(1);
    EV_SetShadowScale(Bird(), 0.5f);
    EV_Wait(1);
}

// Beats 1 and 2: the flight in along the path, and the landing.
void TheyFlyIn() {
    EV_SetCollisionEntryBits(Ryn());
    Cut({-10.22f, 40.72f, 1504.89f}, 0xFE00, 0x7700, 0);
    if (Task* t = Torvy(); t && t->work) TorvyControlBits(t->work) |= kTorvyEventRotors;
    // From here the link places Ryn by Torvy, so the path below is given to him and to the bird
    // but not to her.
    StartCarryLink6D();
    EV_Wait(20);
    EV_SetGroundFlags(Ryn(), 0);
    EV_SetGroundFlags(Torvy(), 0);
    EV_ClearMotionQueue(Ryn());
    RynRec(kR43, 1.0f, kLoop, 0);
    EV_ClearMotionQueue(Torvy());
    TorvyRec(kT41, 1.0f, kLoop);
    EV_MoveAlongPath(Torvy(), &Ev006DFlightIn, kPathSpeed, kWorldPath);
    EV_Wait(40);
    EV_MoveAlongPath(Bird(), &Ev006DFlightIn, kPathSpeed, kWorldPath);
    EV_Wait(450);

    // By now Torvy has had 40 + 450 = 490 frames on the path and the bird 450. Clearing the queues
    // ends both flights wherever they have got to, and the landing is then set by hand.
    EV_ClearPathQueue(Torvy());
    if (Task* t = Torvy(); t && t->work) TorvyControlBits(t->work) &= ~kTorvyFlightBits;
    // Has to go before the waits that follow, or the link would keep putting Ryn back at Torvy
    // after she is placed on the ground.
    FreeTaskRef(Ev006D.link);
    EV_ClearPathQueue(Bird());
    EV_SetGroundFlags(Ryn(), 3);
    Place(Ryn(), {-18.4f, 0.0f, 1534.46f}, 0x7800);
    RynStands(0);
    EV_SetGroundFlags(Torvy(), 3);
    Place(Torvy(), {-11.85f, 0.0f, 1545.28f}, 0x4300);
    EV_ClearMotionQueue(Torvy());
    TorvyRec(kT42, 1.0f, kLoop);
    EV_Wait(10);
    NewBird({-23.28f, 9.0f, 1531.51f});
    EV_SetGroundFlags(Bird(), 0);
    BirdFlies();
    EV_Wait(10);
}

// Beats 3 to 5: Torvy goes his way; Ryn muses.
void TorvyLeaves() {
    Cut({-2.62f, 9.3f, 1473.18f}, 0xFE00, 0x7800, 0, Ease);
    EV_CameraMoveA(Ease, 120, -10.22f, 7.38f, 1511.38f);
    // R44 plays once and the looping stand queued behind it takes over, so she is never left
    // without a motion during the wait.
    RynRec(kR44, 1.0f, kOnce, 8);
    RynStands(0);
    EV_Wait(60);
    RynRec(kR2, 1.0f, kOnce, 8);
    RynRec(kR3, 1.0f, kLoop, 0);
    EV_Wait(10);
    TorvyRec(kT43, 0.8f, kOnce);
    TorvyRec(kT44, 1.0f, kOnce);
    EV_Wait(1);
    // T43 and T44 both play once, so this queue can run out. A looping motion at its end would
    // hold the scene here.
    EV_WaitMotionQueueEmpty(Torvy());
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyLibraryAction(kTorvyWalks), TorvyList(), 1.0f, kLoop, 0);
    // Nothing waits for him to arrive: the spot is about 240 units off, and he is removed after
    // her second line however far he has got.
    EV_MoveToPointEx(Torvy(), 183.27f, 0.0f, 1405.26f, 0.4f, 0.0f);
    EV_Wait(15);
    RynRec(kR45, 1.0f, kLoop, 8);
    EV_Wait(120);
    Face(Ryn(), "G");
    EV_Wait(30);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(40);

    Glide(180, {-15.93f, 2.92f, 1519.62f}, 0x300, 0x7800, 0, Ease);
    EV_ClearMotionQueue(Ryn());
    RynRec(kR46, 0.5f, kLoop, 32);
    EV_Wait(60);
    SayOut(0);
    SayOut(1);
    EV_RemovePlayer(kEv006DTorvySlot);
    EV_Wait(1);

    EV_SetMoveObj(Bird(), -23.28f, 9.0f, 1531.51f, -16.4f, 4.0f, 1531.38f, 60);
    // FaceFor may give no string, so the face is set and later cleared only when there is one.
    // VoiceOut would clear it regardless, which is why its waits are repeated here.
    const char* face = FaceFor("NNN", "FF");
    if (face) Face(Ryn(), face);
    EV_PlayVoiceAfter(kLines[2].voice);
    EV_MsgShow(LineText(2));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    if (face) EV_ClearFaceAnim(Ryn());
}

// Beats 6 and 7: the gem the bird carried.
void TheGem() {
    EV_ClearMotionQueue(Ryn());
    RynRec(kR47, 1.0f, kLoop, 0);
    NewBird({-17.4f, 0.0f, 1533.46f});
    EV_ClearMotionQueue(Bird());
    BirdPendant(0);
    // This walk goes on under the talk until ThePendant stops it with EV_MoveOff; SheSetsOff then
    // sends her on to the same spot at half the speed.
    EV_MoveToPointEx(Ryn(), kPromiseSpot.x, kPromiseSpot.y, kPromiseSpot.z, 0.2f, 0.1f);
    EV_ClearMoveObj(Bird());
    // The 50 frames match the waits of 40 and 10 below, after which the follow is set again, now
    // 1.0 higher and for 480 frames.
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, 50, Ryn());
    EV_Wait(40);
    EV_MsgClose();
    EV_Wait(10);
    EV_ClearMoveObj(Bird());
    EV_SetMoveObjFollow(Bird(), 0.0f, 1.0f, 0.0f, 480, Ryn());
    EV_CameraLookAtTask(Ease, 0, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    Cut({15.409f, 9.65f, 1541.04f}, 0xFA00, 0x3D00, 0, Ease);
    EV_CameraFollowTask(Ryn());
    EV_Wait(40);
    Speak(3);
    EV_MsgShowTimed(100, LineText(3));
    VoiceOut();
    EV_CameraFollowOff();
    EV_Wait(30);

    Speak(4);
    EV_MsgShowTimed(100, LineText(4));
    EV_ClearFaceAnim(Ryn());
    EV_Wait(40);
    EV_CameraMoveA(Ease, 60, 86.92f, 7.55f, 1535.65f);
    EV_Wait(60);
}

// Beats 8 and 9: the pendant, close, with its two pictures over it.
void ThePendant() {
    EV_MoveOff(Ryn());
    RynRec(kR48, 1.0f, kLoop, 0);
    BirdPendant(1);
    // The pendant is a separate model set well away from Ryn, near x -110 while she walks towards
    // x 115. The cut below puts the camera under 4 units from it.
    EV_CreateModelSlotB(-109.708f, 10.005f, 1486.62f, 0, 0, 0, 1.0f, 1.0f, 1.0f,
                        RynSceneFigureSlots.pendant ? RynSceneFigureSlots.pendant->object : nullptr, PendantList(),
                        kEv006DPendantSlot);
    EV_SetModelSlotParam(kEv006DPendantSlot, RynSceneFigureSlots.pendant, 0);
    EV_Wait(1);
    Speak(5);
    EV_MsgShow(LineText(5));
    EV_Wait(10);

    EV_CameraLookOff();
    Cut({-113.545f, 10.0f, 1486.52f}, 0, 0xBF00, 0, Ease);
    EV_CameraPerspective(Ease, 1, kCloseLens);
    EV_FadeScreenSprite(Ev006D.pictureA, 1.0f, 1);
    // The pendant holds the first pose of its motion.
    EV_SetModelSlotMotion(kEv006DPendantSlot, 0, 0.00001f, 1);
    EV_Wait(7);
    EV_StopModelSlotMotion(kEv006DPendantSlot);
    EV_Wait(60);
    // Picture A only drops to 0.8 while B comes up over 40 frames. The model is deleted after B
    // has been full for about 20, and only then does A fade out.
    EV_FadeScreenSprite(Ev006D.pictureA, 0.8f, 40);
    EV_Wait(1);
    EV_FadeScreenSprite(Ev006D.pictureB, 1.0f, 40);
    EV_Wait(60);
    EV_DeleteModelSlot(kEv006DPendantSlot);
    EV_FadeScreenSprite(Ev006D.pictureA, 0.0f, 40);
    EV_Wait(30);
}

// Beats 10 to 12: her promise, the plan, and off they go.
void SheSetsOff() {
    // Picture B is still up from ThePendant as the camera jumps back to Ryn; it fades over 40
    // frames while the lens widens back over 30.
    EV_CameraMoveA(Lin, 0, 102.383f, 7.523f, 1506.66f);
    EV_CameraLookAtTask(Ease, 0, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    EV_FadeScreenSprite(Ev006D.pictureB, 0.0f, 40);
    EV_CameraPerspective(Ease, 30, kSceneLens);
    EV_Wait(1);
    BirdPendant(0);
    RynRec(kR47, 1.0f, kLoop, 0);
    EV_ClearMoveObj(Bird());
    EV_MoveToPointEx(Ryn(), kPromiseSpot.x, kPromiseSpot.y, kPromiseSpot.z, 0.1f, 2.0f);
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.5f, 0.0f, 490, Ryn());
    EV_Wait(30);
    SayOut(6);
    SayOut(7);
    PlayEventSoundOneShot(kDotsSound, 0, 0, 0);
    EV_MsgShow(LineText(8));
    EV_Wait(60);
    EV_MsgClose();

    // She has to have finished walking before she and the bird are turned and the camera cuts to a
    // view about 15 units from kPromiseSpot. Her last walk also starts there, which the end
    // heading relies on.
    MoveEnds(Ryn);
    EV_ClearMoveObj(Bird());
    EV_SetAngle(Ryn(), 0, 0x1863, 0);
    EV_SetAngle(Bird(), 0, 0x1863, 0);
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.5f, 0.0f, 600, Ryn());
    EV_CameraLookOff();
    Cut({121.319f, 9.699f, 1536.27f}, 0xF59E, 0x10C0, 0, Ease);
    RynRec(kR49, 1.0f, kLoop, 0);
    BirdPendant(2);
    SayOut(9);
    SayOut(10);
    SayOut(11);
    Face(Ryn(), "UXI");
    EV_Wait(1);
    SayOut(12);
    EV_MsgFadeOut();
    EV_Wait(1);

    Cut({157.76f, 17.271f, 1566.0f}, 0x600, 0x1A00, 0, Ease);
    EV_ClearMotionQueue(Ryn());
    RynRec(kR50, 1.0f, kLoop, 0);
    // The bird is gone before the last walk, so Bird() must not be used from here on.
    FreeTaskRef(Ev006D.bird);
    EV_MoveToPointEx(Ryn(), kEv006DEnd.x, kEv006DEnd.y, kEv006DEnd.z, 0.3f, 0.3f);
    SayOut(13);
    EV_ClearCollisionEntryBit(Ryn());
    EV_Wait(60);
}

void CleanUp() {
    // Torvy is already removed if the scene got past TorvyLeaves, but a skip during the flight
    // finds him with his rotor bit set, so he is checked first and removed further down.
    if (Task* t = Torvy(); t && t->work) TorvyControlBits(t->work) &= ~kTorvyFlightBits;
    FreeEventSoundSlots();
    FreeTaskRef(Ev006D.pictureA);
    FreeTaskRef(Ev006D.pictureB);
    // Facing the way her last walk goes, played or skipped: the field goes
    // on with her turned that way rather than wherever a skip caught her.
    PlaceRynToStay(kEv006DEnd, kEv006DEndHeading);
    EV_SetGroundFlags(Ryn(), 3);
    FreeTaskRef(Ev006D.link);
    EV_ClearCollisionEntryBit(Ryn());
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv006DTorvySlot);
    EV_ClearMoveObjAll();
    EV_DeleteModelSlot(kEv006DPendantSlot);
    FreeTaskRef(Ev006D.bird);
    EV_CameraOff();
    EV_EnableControl();
    // Pairs with the mode 0 set at the start of Opening.
    SetEffectDrawMode(1);
}

// Torvy's flight in, ours between its given ends: down from over the
// rooftops in a shallow S, nose down and banked, its last two points on the
// landing spot. Each point's heading byte is the way to the next.
constexpr int kFlightPoints = 102;
constexpr Vec3 kFlightFrom = {-234.33f, 208.49f, 2002.3f}, kFlightTo = {-18.4f, 0.0f, 1534.46f};
// Point i has t = i / 100. Halfway, at i = 50, ease is 0.5 and sway is 0, giving x -126.4 and y
// 104.2, with the first byte at 16 and the third at -13. Those bytes run from 31 to 1 and from -25
// to -1, so the tilt has almost gone at the landing.
const std::array<ActorPathPoint, kFlightPoints> kFlightIn = [] {
    std::array<ActorPathPoint, kFlightPoints> out{};
    constexpr int kLast = kFlightPoints - 2;
    for (int i = 0; i <= kLast; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kLast);
        // Flat at both ends, so the height changes slowly at the start and levels out at the
        // ground, while x and z move evenly.
        const float ease = t * t * (3.0f - 2.0f * t);
        // Zero at both ends and in the middle, positive before it and negative after, which makes
        // the S: at t = 0.25 it is 40 * 0.25 * 0.75 * 0.5 = 3.75.
        const float sway = 40.0f * t * (1.0f - t) * (1.0f - 2.0f * t);
        out[static_cast<std::size_t>(i)] = {static_cast<int8_t>(1 + 30.0f * (1.0f - t)), 0,
                                             static_cast<int8_t>(-1 - 24.0f * (1.0f - t)), 0,
                                             kFlightFrom.x + (kFlightTo.x - kFlightFrom.x) * t + sway,
                                             kFlightFrom.y + (kFlightTo.y - kFlightFrom.y) * ease,
                                             kFlightFrom.z + (kFlightTo.z - kFlightFrom.z) * t};
    }
    out[kFlightPoints - 1] = out[kLast];
    for (int i = 0; i < kFlightPoints; ++i) {
        // Points 100 and 101 coincide and would give no direction, so both take the heading of the
        // last real step, from 99 to 100.
        const ActorPathPoint& a = out[static_cast<std::size_t>(i < kLast ? i : kLast - 1)];
        const ActorPathPoint& b = out[static_cast<std::size_t>(i < kLast ? i + 1 : kLast)];
        const int32_t yaw = PlayerYaw::FromDirection(b.x - a.x, b.z - a.z).Units();
        // Keeps the top byte of the 16-bit angle, signed: 0xC000 becomes -64. The path therefore
        // turns in steps of 256 units.
        out[static_cast<std::size_t>(i)].angleY = static_cast<int8_t>(static_cast<int16_t>(yaw) >> 8);
    }
    return out;
}();

} // namespace

const ActorPath Ev006DFlightIn = {kFlightPoints, kFlightIn.data()};
// Worked out from the two ends of her last walk, so moving either spot turns the final pose with
// it.
const int32_t kEv006DEndHeading =
    Heading::FromDirection(kEv006DEnd.x - kPromiseSpot.x, kEv006DEnd.z - kPromiseSpot.z).Units();

void ExecCarryLink6D(Task* task) { CarryOnTorvy(task, false); }

// Keeps the link in the work so that the landing can free it, or CleanUp if the flight is skipped.
// The offset raises Ryn 5.0 in y.
void StartCarryLink6D() { Ev006D.link = MakeCarryLink(ExecCarryLink6D, {{0.0f, 5.0f, 0.0f}, 0, 0}); }

void Ev006DMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev006D);
        Opening();
        TheyFlyIn();
        TorvyLeaves();
        TheGem();
        ThePendant();
        SheSetsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev006DHeader = {Ev006DMain, Packs};

void BindEv006D() {
    // The order here fixes which list each accessor returns. Five entries are filled and the sixth
    // is the null one that ends the table.
    constexpr const char* kNames[5] = {"VER1_WING", "VER2_WING", "LOCKET", "FENNO", "ICM006D"};
    for (int k = 0; k < 5; ++k) Packs[k] = {kNames[k], &PackLists[k]};
    Packs[5] = {nullptr, nullptr};
}
