// Gub's opening: the frog takes his lucky charm.
#include "events/scripts/gub/ev00D0.h"

#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/effects/effect_models.h"
#include "events/scripts/event_ids.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"

// Plays the scene as one straight run of timed beats, which Ev00D0Main calls in order in Play
// mode. A beat starts camera moves, actions and object moves, then waits a set number of frames
// while they run. The beats share the gem, floor and frog refs in Ev00D0, and one often relies on
// the places, queues and sounds the last one left, so their order matters. CleanUp gives back the
// camera and control and frees the tasks. BindEv00D0 has to fill the packs and records beforehand,
// since the actions are looked up in them.
Ev00D0Work Ev00D0;

// The order is tied to the voices: Speak adds a line's index to kFirstVoice, so a line put in the
// middle would shift the voice of those after it.
constexpr EventMessageTable<8> Ev00D0Lines = EnglishInEverySlot<8>({
    "\x07"
    "Mmh...? Wha... whuh?", // 0 Gub, voice 1315
    "\x07"
    "Huh? Is that my frog?", // 1 Gub, voice 1316
    "\x07"
    "He looks kind of funny.", // 2 Gub, voice 1317
    "\x07"
    "Hey, where'd you get\nthat tail?", // 3 Gub, voice 1318
    "\x07"
    "Oh no! He swallowed\nmy lucky charm!", // 4 Gub, voice 1319
    "\x07"
    "Come back here, frog!", // 5 Gub, voice 1320
    "\x07"
    "Something's wrong\nwith my old pal...", // 6 Gub, voice 1321
    "\x07"
    "Wait! Froggy, wait for me!", // 7 Gub, voice 1322
});
static_assert(Ev00D0Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 110, kSoundSlots = 5;
constexpr int32_t kFirstMusic = 40, kSecondMusic = 90;
constexpr int32_t kFirstVoice = 1315;
constexpr int32_t kHum = 1334, kJolt = 1338, kSwirl = 1333, kLongSound = 1800;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t kNoGround = 0, kOnGround = 3;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// The bound list's five packs and its end.
constexpr int kPackCount = 5;
// One entry more than the packs, left null by BindEv00D0 so that the list has an end even when
// five packs are bound.
TexPackTableEntry Packs[kPackCount + 1];
// An index into the bound list, so the gem's textures depend on the order of the packs there.
constexpr int kGemPack = 1;

Task* Gub() {
    return GubPlayer();
}
Task* Frog() {
    return Ev00D0.frog;
}

// The letter picks one of Gub's records for these scenes. The blend is narrowed to a byte, so it
// has to stay within 0 to 255; the largest passed here is 20.
void GubPlays(char letter, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Gub(), RecordOf(GubFrogSceneRecords.gub, letter), GubTexlist(), speed, mode,
                   static_cast<uint8_t>(blend));
}
void FrogPlays(char letter, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.tailedFrog, letter), EventActorModelSlots.frogTexlist,
                   speed, mode, static_cast<uint8_t>(blend));
}
// The frog's heading, its tilts kept.
void FrogHeading(int32_t heading) {
    // The present tilts are read from the frog's work, so without a frog or its work there is
    // nothing to turn.
    Task* frog = Frog();
    if (frog == nullptr || frog->work == nullptr) return;
    EV_SetAngle(frog, frog->work->rotation.x, heading, frog->work->rotation.z);
}
// Without a frog or its work this answers Gub's seat, so a caller still gets a point on the slope.
Vec3 FrogAt() {
    Task* frog = Frog();
    return frog && frog->work ? frog->work->position : Vec3{kEv00D0GubX, kEv00D0GubY, kEv00D0GubZ};
}
// The start is read at the moment of the call, so a move asked for before the last one has ended
// sets off from wherever the frog has got to.
void FrogMoves(Vec3 to, int32_t frames) {
    const Vec3 from = FrogAt();
    EV_SetMoveObj(Frog(), from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
// Here the caller gives the start, so the path does not depend on where earlier moves left the
// frog.
void FrogMoves(Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(Frog(), from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00D0Lines.Line(static_cast<std::size_t>(line)));
}
void GubAt(float x, float y, float z) {
    EV_SetPosition(Gub(), x, y, z);
}

// The setting: Gub on his floor on the slope, the tailed frog by him.
void OnTheSlope() {
    StartGubScene(kSoundSet, kSoundSlots);
    // The floor is kept in the work because it has to go in mid-scene, when TheFrogComesBack puts
    // Gub lower down the slope.
    Ev00D0.floor = EV_AttachDynamicCollision(Gub(), kEv00D0FloorHeight);
    GubAt(kEv00D0GubX, kEv00D0GubY, kEv00D0GubZ);
    EV_SetAngle(Gub(), 0, kEv00D0GubFacing, 0);
    EV_StopPlayer(0);
    // The frog is made at Gub's spot, 12 units up at y 142; GubDozes gives it its real place.
    EV_CreateObjectFunc(Ev00D0.frog.Into(), EV_CreateShapeFrog, kEv00D0GubX, kEv00D0GubY + 12.0f, kEv00D0GubZ,
                        0, kEv00D0GubFacing, 0);
}

// Beats 1 to 3: the sky, and a sparkle falling out of it.
void TheSparkle() {
    // A shot of 0 frames is a cut. The shot after it, with 100 frames, glides on from there, a
    // pairing used throughout the scene.
    GubShot(Lin, 0, 1263.3f, 316.3f, -615.8f, 0x1700, 0x4300, 0);
    EV_Wait(20);
    GubShot(Lin, 100, 1274.0f, 245.9f, -617.3f, 0x1000, 0x4300, 0);
    EV_Wait(130);
    EV_CreateSpriteAt(nullptr, kEv00D0SparkleSlot, 700.0f, 490.0f, -597.0f, EffectModelSlots.sparkTexlist);
    EV_SetSpriteSlotSize(kEv00D0SparkleSlot, -9.5f, -9.5f);
    EV_Wait(8);
    EV_DeleteSpriteSlot(kEv00D0SparkleSlot);
    EV_Wait(10);
    // The spark starts at the very point where the sprite was shown for 8 frames, so the flash
    // seems to turn into the falling spark.
    const Vec3 at = {700.0f, 490.0f, -597.0f}, velocity = {0.01f, -3.6f, -0.12f};
    EV_SpawnSparkParticle(&at, &velocity, 0.6f, 1.0f);
    EV_Wait(29);
}

// Beats 4 to 7: Gub dozes, the frog stirs, the gem lies by them.
void GubDozes() {
    EV_SetShapeFrogAction(2);
    // The ground flags are cleared while the frog is placed by hand; DownTheSlope sets them again
    // for its long run.
    EV_SetGroundFlags(Frog(), kNoGround);
    EV_SetPosition(Frog(), 1298.8f, 138.8f, -732.8f);
    EV_SetAngle(Frog(), 0xF500, 0x9500, 0xF000);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    GubPlays('A', 0.5f, kLoop, 0);
    EV_ClearMotionQueue(Frog());
    FrogPlays('A', 1.0f, kLoop, 0);
    StartEventSound(1, kHum, kLongSound);
    SetEventSoundParamA(1, -110, 1);
    GubShot(Lin, 105, 1290.7f, 135.4f, -619.7f, 0x0600, 0x4122, 0x00EE);
    EV_Wait(1);
    // The ramp's 59 frames match the wait after it, so the next ramp starts where this one ended.
    // That last ramp, of 90 frames, is still under way when the shot changes 41 frames later.
    SetEventSoundParamA(1, -40, 59);
    EV_Wait(59);
    SetEventSoundParamA(1, -70, 90);
    EV_Wait(40);
    EV_DeleteSpriteSlot(kEv00D0SparkleSlot);
    EV_Wait(1);
    GubShot(Lin, 30, 1290.2f, 123.3f, -619.8f, 0x1000, 0x4100, 0x0100);
    // The gem is made far from the slope and brought to its place 40 frames later, just before the
    // cut that shows it.
    EV_CreateEffect(Ev00D0.gem.Into(), -550.3f, 1.5f, 973.9f, 0, 0, 0);
    EV_SetGroundFlags(Ev00D0.gem, kNoGround);
    EV_Wait(40);
    EV_SetPosition(Ev00D0.gem, 1290.8f, 126.6f, -685.5f);
    EV_SetAngle(Ev00D0.gem, 0x2000, 0, 0);
    EV_ClearMotionQueue(Ev00D0.gem);
    EV_QueueAction(Ev00D0.gem, GubFrogSceneRecords.gem.get(), Packs[kGemPack].list, 1.0f, kLoop, 0);
    GubShot(Lin, 0, 1240.7f, 132.1f, -693.6f, 0x0700, 0xF400, 0);
    EV_Wait(4);
    EV_CameraMoveA(Lin, 150, 1275.5f, 132.1f, -683.1f);
    EV_Wait(140);
    // This move takes over 10 frames before the one of 150 would have ended, so the camera does
    // not come to a stop between them.
    EV_CameraMoveA(Lin, 71, 1279.4f, 132.1f, -681.9f);
    EV_Wait(66);
}

// Beat 8: the jolt that rouses Gub, the camera shaken.
void TheJolt() {
    StartRumbleTimed(0, 8);
    GubPlays('B', 1.0f, kLoop, 1);
    // Angles wrap at 0x10000, so 0xFA00 stands for -0x0600: the pitches fall by turns above and
    // below level, which makes the shake.
    constexpr int32_t kPitches[8] = {0x0900, 0xFA00, 0x0700, 0xFC00, 0x0600, 0xFE00, 0x0700, 0xFD00};
    // A height of 0 means no change of place in that step, so only steps 1, 4 and 6 move the
    // camera itself.
    constexpr float kHeights[8] = {0.0f, 134.05f, 0.0f, 0.0f, 130.05f, 0.0f, 132.05f, 0.0f};
    for (int k = 0; k < 8; ++k) {
        // A swing is given 3 frames but the next is asked for after 2, so the camera is still
        // moving when it is turned back. The eight steps take 16 frames.
        EV_CameraMoveB(Lin, 3, kPitches[k], k == 3 ? 0xF500 : 0xF400, 0);
        if (kHeights[k] != 0.0f) EV_CameraMoveA(Lin, 1, 1279.4f, kHeights[k], -681.9f);
        // The hum that GubDozes started in slot 1 gives way to the jolt on the first swing.
        if (k == 0) {
            StopEventSound(1);
            PlayEventSoundOneShot(kJolt, 0, 0, 0);
        }
        EV_Wait(2);
    }
    constexpr int32_t kSettle[6][2] = {{0x0600, 0xF300}, {0xFF00, 0xF400}, {0x0500, 0xF400},
                                       {0xFF00, 0xF500}, {0x0400, 0xF400}, {0, 0xF400}};
    // The same overlap at a slower pace, moves of 4 frames with waits of 3, lets the shake die
    // down over 18 frames.
    for (const auto& move : kSettle) {
        EV_CameraMoveB(Lin, 4, move[0], move[1], 0);
        EV_Wait(3);
    }
    GubPlays('A', 0.5f, kLoop, 6);
    EV_CameraMoveB(Lin, 4, 0x0400, 0xF400, 0);
    EV_Wait(3);
    EV_CameraMoveB(Lin, 4, 0x0200, 0xF400, 0);
    EV_Wait(10);
}

// Beats 9 to 12: music; the frog rises and goes down the slope.
void DownTheSlope() {
    EV_CameraMoveA(Ease, 190, 1280.3f, 132.3f, -685.8f);
    EV_CameraPerspective(Ease, 190, 9102);
    EV_Wait(30);
    SetMusic(kFirstMusic);
    FrogMoves({1298.8f, 138.8f, -732.8f}, {1298.4f, 143.0f, -731.9f}, 6);
    EV_Wait(20);
    EV_SetAngle(Frog(), 0xF500, 0xC000, 0x1000);
    EV_Wait(25);
    EV_SetAngle(Frog(), 0xF500, 0x9500, 0);
    EV_Wait(18);
    FrogPlays('B', 1.1f, kLoop, 0);
    EV_Wait(15);
    EV_SetAngle(Frog(), 0xF500, 0xC400, 0x1000);
    EV_Wait(5);
    FrogMoves({1293.0f, 131.5f, -730.8f}, 5);
    EV_Wait(10);
    FrogMoves({1257.0f, 130.0f, -728.8f}, 35);
    EV_Wait(35);
    // The frog should be at the end of its 35-frame move by now, but its true place is read, so
    // that the turn joins on without a jump.
    const Vec3 from = FrogAt();
    EV_SetMoveObjRot(Frog(), from.x, from.y, from.z, 1236.7f, 120.0f, -712.5f, 0xF500, 0xC400, 0x1000, 0,
                     0x7C00, 0, 1);
    FrogPlays('B', 1.45f, kLoop, 0);
    GubAt(kEv00D0GubX, kEv00D0FloorHeight, kEv00D0GubZ);
    GubShot(Lin, 0, 1147.6f, 100.8f, -697.2f, 0x0900, 0xCB00, 0);
    EV_CameraPerspective(Ease, 1, 13653);
    EV_Wait(1);
    // For the long run the ground flags are set, and stay so until TheCreature clears them.
    EV_SetGroundFlags(Frog(), kOnGround);
    EV_SetCollisionSize(Frog(), 1.0f);
    FrogMoves({1137.7f, 99.6f, -708.0f}, 145);
    // Only 101 of the run's 145 frames pass here. The first two waits of TheCreature, 4 and 42,
    // bring the count to 147, so the frog has just arrived when it changes to action 'C'.
    EV_Wait(101);
}

// Beats 13 to 17: the creature's small form rises, grows and spins into
// the frog.
void TheCreature() {
    EV_CreateMurko0(1081.5f, 97.5f, -711.3f, 0, 0, 0, 1);
    EV_Wait(4);
    EV_GrowMurko0();
    GubShot(Lin, 122, 1141.7f, 100.4f, -705.0f, 0x0300, 0x3300, 0xFE00);
    EV_Wait(42);
    FrogPlays('C', 0.5f, kLoop, 0);
    EV_Wait(10);
    EV_SetGroundFlags(Frog(), kNoGround);
    EV_Wait(70);
    GubShot(Lin, 95, 1140.8f, 100.5f, -705.3f, 0x0300, 0x3500, 0xFE00);
    EV_CameraPerspective(Ease, 95, 12561);
    EV_Wait(105);
    FrogPlays('C', 0.1f, kLoop, 0);
    EV_MoveMurko0Spin(1123.8f, 96.5f, -708.6f, 44);
    // The sound is started with a long length and stopped by hand when the spin ends; if the scene
    // is skipped before that, CleanUp frees the slots.
    StartEventSound(2, kSwirl, kLongSound);
    SetEventSoundParamA(2, -20, 1);
    EV_Wait(4);
    GubShot(Lin, 41, 1139.3f, 101.6f, -706.3f, 0xF0C0, 0x3BA0, 0xFEE0);
    EV_Wait(40);
    StopEventSound(2);
    EV_SetPosition(Frog(), 1137.7f, 99.8f, -708.0f);
    // The waits of 4 and 40 add up to the 44 frames of the spin, so the small form goes just as
    // its move ends.
    EV_FreeMurko0();
    GubShot(Lin, 0, 1080.9f, 106.8f, -703.7f, 0xF900, 0xC300, 0xFE00);
    EV_CameraPerspective(Ease, 45, 10012);
    EV_CameraMoveA(Lin, 50, 1134.9f, 101.0f, -707.6f);
    EV_CameraMoveB(Lin, 20, 0xFB00, 0xC300, 0x0900);
    EV_Wait(20);
    EV_CameraMoveB(Lin, 25, 0xFB00, 0xC300, 0xFF00);
    EV_Wait(29);
}

// Beats 18 to 24: Gub wakes, and sees the frog down the slope.
void GubWakes() {
    StopMusic();
    GubAt(kEv00D0GubX, kEv00D0FloorHeight, kEv00D0GubZ);
    EV_LookAlong(Gub(), 1265.0f, 142.0f, -714.5f);
    // A change of one frame acts as a cut. The view starts at 182 and, with the shot after next,
    // opens to 12743 over 160 frames.
    EV_CameraPerspective(Ease, 1, 182);
    EV_Wait(1);
    EV_SetShapeFrogAction(7);
    GubShot(Lin, 0, 1285.0f, 133.3f, -715.2f, 0x090F, 0xDCF9, 0);
    EV_Wait(60);
    FrogPlays('C', 1.0f, kLoop, 0);
    GubShot(Lin, 160, 1274.1f, 135.1f, -706.4f, 0x0600, 0xDCF9, 0);
    EV_CameraPerspective(Ease, 160, 12743);
    EV_Wait(140);
    SetMusic(kSecondMusic);
    GubShot(Lin, 340, 1281.0f, 136.6f, -712.5f, 0x0C00, 0xDFF9, 0xFC00);
    GubPlays('C', 1.0f, kOnce, 0);
    // Queued behind 'C', which plays once, so Gub passes into this loop by himself while the
    // camera makes its long move.
    GubPlays('D', 1.0f, kLoop, 16);
    EV_Wait(380);
    GubShot(Lin, 80, 1283.8f, 141.7f, -715.5f, 0x0400, 0xE000, 0);
    EV_Wait(60);
    Speak(0);
    GubShot(Lin, 40, 1284.5f, 141.8f, -716.2f, 0x0400, 0xDF00, 0);
    GubPlays('D', 0.8f, kLoop, 16);
    EV_MsgClose();
    EV_Wait(25);
    GubAt(kEv00D0GubX, kEv00D0FloorHeight, kEv00D0GubZ);
    FrogHeading(0xB000);
    GubShot(Lin, 0, 1302.9f, 144.6f, -725.8f, 0xF500, 0x4300, 0);
    GubShot(Lin, 160, 1303.6f, 144.6f, -716.8f, 0xEC00, 0x4200, 0);
    for (int32_t line : {1, 2}) {
        Speak(line);
        EV_Wait(1);
        // The next text waits for the voice to end and 10 frames more, so the two lines do not run
        // into each other.
        EV_WaitVoiceEnd();
        EV_Wait(10);
    }
    EV_MsgClose();
}

// Beats 25 to 31: down to the frog, which climbs back up past Gub.
void TheFrogComesBack() {
    EV_CameraMoveB(Lin, 230, 0x0D00, 0x4600, 0);
    EV_CameraMoveA(Lin, 140, 1146.0f, 98.9f, -707.0f);
    EV_Wait(180);
    GubPlays('E', 1.0f, kLoop, 20);
    FrogPlays('D', 1.0f, kOnce, 20);
    EV_Wait(32);
    EV_CameraMoveA(Lin, 85, 1145.8f, 98.9f, -709.0f);
    EV_Wait(25);
    FrogHeading(0xA000);
    FrogPlays('E', 1.0f, kLoop, 8);
    EV_Wait(63);
    FrogMoves({1137.7f, 99.8f, -708.0f}, {1153.2f, 110.5f, -720.9f}, 15);
    // The look and the floor belong to Gub's seat at height 131. Both are let go before he is put
    // down at y 121, where the floor would no longer fit.
    EV_LookOff(Gub());
    FreeTaskRef(Ev00D0.floor);
    GubAt(1262.0f, 121.0f, -711.5f);
    EV_SetAngle(Gub(), 0, 0xBD00, 0);
    EV_Wait(15);
    EV_ClearMotionQueue(Gub());
    EV_ClearMotionQueue(Frog());
    FrogPlays('B', 1.6f, kLoop, 1);
    GubShot(Lin, 0, 1251.3f, 134.0f, -713.9f, 0x0B00, 0xB800, 0);
    GubShot(Lin, 80, 1234.4f, 127.7f, -712.6f, 0x0400, 0xB700, 0);
    EV_SetAngle(Frog(), 0x1200, 0x3A00, 0);
    EV_SetCollisionSize(Frog(), 1.5f);
    EV_SetGroundFlags(Frog(), kOnGround);
    FrogMoves({1229.8f, 112.0f, -702.8f}, {1287.5f, 127.6f, -685.8f}, 80);
    Speak(3);
    EV_Wait(10);
    EV_ClearMotionQueue(Gub());
    // Played once and not looped, because the next line waits for the queue to run out.
    GubPlays('F', 0.8f, kOnce, 8);
    EV_WaitMotionQueueEnd(Gub());
    GubShot(Lin, 0, 1293.5f, 127.1f, -688.0f, 0x0700, 0x3A00, 0);
    EV_ClearMotionQueue(Gub());
    GubPlays('E', 1.0f, kLoop, 0);
    FrogPlays('C', 1.0f, kLoop, 1);
    GubShot(Lin, 90, 1293.4f, 127.1f, -686.0f, 0x0B00, 0x4700, 0xFD00);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Beats 32 to 36: the frog swallows the gem.
void TheGemIsGone() {
    FrogPlays('F', 1.7f, kOnce, 1);
    EV_SetShapeFrogAction(0);
    EV_CameraMoveB(Lin, 50, 0x0E00, 0x4700, 0xFD00);
    EV_Wait(56);
    GubShot(Lin, 0, 1273.1f, 136.2f, -711.8f, 0, 0x4000, 0);
    // The gem goes together with the cut, so the close shot before it does not show it vanish.
    FreeTaskRef(Ev00D0.gem);
    GubShot(Lin, 105, 1277.1f, 131.7f, -707.5f, 0x0D00, 0x3400, 0);
    EV_Wait(10);
    EV_SetShapeFrogAction(6);
    GubPlays('G', 1.2f, kOnce, 4);
    EV_WaitMotionQueueEnd(Gub());
    GubShot(Lin, 0, 1257.6f, 144.9f, -715.5f, 0xEF00, 0xA100, 0);
    EV_ClearMotionQueue(Gub());
    GubPlays('E', 1.0f, kLoop, 0);
    EV_SetGroundFlags(Frog(), kNoGround);
    GubAt(1266.3f, 120.4f, -707.2f);
    EV_SetAngle(Gub(), 0, 0x2100, 0);
    EV_SetPosition(Frog(), 1287.1f, 129.0f, -685.8f);
    FrogHeading(0xAE00);
    EV_CameraPerspective(Ease, 120, 10741);
    EV_CameraMoveA(Lin, 120, 1259.9f, 142.5f, -713.3f);
    Speak(4);
    EV_Wait(85);
    FrogPlays('B', 1.5f, kLoop, 8);
    EV_Wait(10);
    FrogMoves({1287.1f, 129.0f, -685.8f}, {1276.2f, 122.4f, -691.9f}, 10);
    EV_MsgClose();
    EV_Wait(10);
}

// Beats 37 to 41: the frog hops off and Gub goes after it.
void AfterTheFrog() {
    GubPlays('H', 1.0f, kLoop, 0);
    EV_SetAngle(Gub(), 0, 0xD500, 0);
    FrogMoves({1270.6f, 122.4f, -686.4f}, {1236.6f, 120.8f, -704.8f}, 70);
    EV_CameraPerspective(Ease, 1, 12561);
    GubShot(Lin, 0, 1249.0f, 121.6f, -689.0f, 0x0900, 0xC800, 0xFE00);
    EV_CameraLookAtTask(Ease, 1, Frog(), 0.0f, 5.0f, 0.0f, 0);
    EV_CameraMoveA(Lin, 63, 1230.6f, 121.9f, -701.8f);
    EV_Wait(30);
    // From 0xD400 to 0xCA00 in steps of 0x0100 gives 11 headings. The last has no wait of its own,
    // so the turn takes 10 frames.
    for (int32_t facing = 0xD400; facing >= 0xCA00; facing -= 0x0100) {
        EV_SetAngle(Gub(), 0, facing, 0);
        if (facing != 0xCA00) EV_Wait(1);
    }
    EV_Wait(40);
    // The camera stops looking at the frog before the next shot gives angles of its own.
    EV_CameraLookOff();
    EV_ClearMotionQueue(Gub());
    EV_SetAngle(Gub(), 0, 0xC500, 0);
    FrogHeading(0xC100);
    GubShot(Lin, 0, 1227.5f, 150.8f, -682.4f, 0xE844, 0xE80C, 0x0100);
    // The run of 70 frames is over by now, after waits of 30, 10 and 40, and this one sets off
    // from its end point.
    FrogMoves({1236.6f, 120.8f, -704.8f}, {1204.1f, 115.2f, -704.2f}, 60);
    EV_MoveToPoint(Gub(), 1244.2f, 122.3f, -706.0f);
    EV_CameraMoveA(Lin, 250, 1220.8f, 145.7f, -682.8f);
    Speak(5);
    EV_Wait(1);
    Speak(6);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    GubShot(Lin, 0, 1235.9f, 138.7f, -701.2f, 0xF044, 0xD80C, 0xFC00);
    GubShot(Ease, 100, 1229.0f, 142.1f, -696.6f, 0xF044, 0xD80C, 0xFC00);
    EV_Wait(20);
    Speak(7);
    EV_Wait(15);
    EV_MoveToPoint(Gub(), 1196.2f, 117.3f, -708.9f);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_MoveOff(Gub());
}

// Runs after a full play as well as after a skip, so it cannot count on how far the beats got.
// After a full play the floor and gem refs have been freed already; after an early skip they may
// still hold tasks.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_SetShapeFrogAction(7);
    EV_ClearMoveObjAll();
    EV_DeleteSpriteSlot(kEv00D0SparkleSlot);
    EV_Wait(1);
    EV_FreeMurko0();
    FreeTaskRef(Ev00D0.floor);
    EV_StopPlayer(0);
    FreeTaskRef(Ev00D0.frog);
    FreeTaskRef(Ev00D0.gem);
    FreeEventSoundSlots();
}

} // namespace

void Ev00D0Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The refs are cleared before a beat fills them, so nothing from an earlier run is taken
        // for this one's.
        ClearEventWork(Ev00D0);
        OnTheSlope();
        TheSparkle();
        GubDozes();
        TheJolt();
        DownTheSlope();
        TheCreature();
        GubWakes();
        TheFrogComesBack();
        TheGemIsGone();
        AfterTheFrog();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Packs is still empty when the header is built; the header refers to the array that BindEv00D0
// fills later.
const EventHeader Ev00D0Header = {Ev00D0Main, Packs};

// The scene loads the bound pack list of its event: the tailed frog's
// shapes, the yellow gem ("GEM_YELLOW", where the stone's own pack is named
// "M_EM_YELLOW" elsewhere) and the creature's small form.
void BindEv00D0() {
    const TexPackTableEntry* bound = FindBoundEventTexPacks(EventNumber(EventId::GubOpening));
    // Runs one past the packs to take in the end entry as well, so a second binding leaves nothing
    // of the first.
    for (int k = 0; k <= kPackCount; ++k)
        Packs[k] = {nullptr, nullptr};
    // Copying stops at the first entry without a list, or after five. With three packs bound,
    // entries 3 to 5 stay null; with no list found, all six do.
    for (int k = 0; bound && k < kPackCount && bound[k].list; ++k)
        Packs[k] = bound[k];
    BindGubFrogSceneRecords();
}
