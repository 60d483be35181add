// The fortress falls, and Ossra's warning.
#include "events/scripts/final/ev00FD.h"

#include <array>
#include <cstddef>

#include "bosses/murko/final/perfect_murko.h"
#include "characters/scene/scene.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/settings.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/objects/effects/small_props.h"
#include "events/objects/effects/water_effects.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a long scripted scene from the fortress's attack and fall to Ossra's warning, as ten acts
// called in order by Ev00FDMain. The acts share one work record, Ev00FD, which holds the tasks the
// scene creates, such as the gems, the bolt, the light, the fade and the two collision floors;
// later acts rely on what TheCastGathers and OssraAppears put there. Small helpers wrap the
// camera, text and voice calls, and waits between them set the timing. BindEv00FD fills the pack
// table that several helpers read by fixed index, and CleanUp releases the cast and restores
// control, camera and fog.
Ev00FDWork Ev00FD;

constexpr EventMessageTable<21> Ev00FDLines = EnglishInEverySlot<21>({
    "\x07" "So it wasn't a dream... that monster is real.",   // 0 Zibex, voice 1476
    "\x07" "Graxol!",                                         // 1 Zibex, voice 1477
    "\x07" "Looks like he's after the creature too.",         // 2 Zibex, voice 1478
    "\x07" "I had my new fortress built for just this!",      // 3 Graxol, voice 1479
    "\x07" "How dare you turn on your master!",               // 4 Graxol, voice 1480
    "\x07" "Destroy it, whatever it takes!",                  // 5 Graxol, voice 1481
    "\x07" "Aaaaaaaaaaah!",                                   // 6 Graxol, voice 1482
    "\x07" "That's enough! Who do you think you are?!",       // 7 Zibex, voice 1483
    "\x07" "That light... I know it.",                        // 8 Zibex, voice 1484
    "\x07" "She's the one who sealed it in the great gem!",   // 9 Zibex, voice 1485
    "\x07" "Ossra!",                                          // 10 Zibex, voice 1486
    "\x07" "My heart has always been in the great gem, with it.", // 11 Ossra, voice 1470
    "\x07" "Now it is full of anger and sorrow.",             // 12 Ossra, voice 1471
    "\x07" "If this goes on, it will destroy the world again.", // 13 Ossra, voice 1472
    "\x07" "Look! It has taken the gems' power.",             // 14 Ossra, voice 1473
    "\x07" "It must be sealed in the great gem at once.",     // 15 Ossra, voice 1474
    "\x07" "And what good would that do?",                    // 16 Zibex, voice 1487
    "\x07" "Sealing it won't change how it feels.",           // 17 Zibex, voice 1488
    "\x07" "Its heart would still hurt, its anger still burn.", // 18 Zibex, voice 1489
    "\x07" "It would just be shut away for ever.",            // 19 Zibex, voice 1490
    "\x07" "We have no other choice.",                        // 20 Ossra, voice 1475
});
static_assert(Ev00FDLines.AllCentred());

namespace {

// Fifteen places, falling from a height of 318.995 to 158.995. The count in the header must match:
// a larger one would still compile and leave the extra points at the origin.
constexpr Vec3 kPathPoints[kEv00FDLightPoints] = {
    {861.212f, 318.995f, -178.693f}, {860.423f, 303.427f, -180.531f}, {861.658f, 288.285f, -182.569f},
    {865.403f, 274.46f, -188.945f},  {869.462f, 262.386f, -198.023f}, {872.673f, 252.331f, -209.66f},
    {875.038f, 240.094f, -218.718f}, {874.857f, 227.036f, -226.808f}, {867.951f, 218.353f, -237.5f},
    {863.849f, 205.993f, -246.226f}, {855.027f, 194.57f, -251.424f},  {846.981f, 181.231f, -252.104f},
    {838.919f, 168.162f, -252.155f}, {825.307f, 161.995f, -250.353f}, {810.263f, 158.995f, -247.525f},
};
// Builds the path at compile time, copying each place into the last three fields of a point and
// leaving the first four at 0.
constexpr std::array<ActorPathPoint, kEv00FDLightPoints> MakeOssraLightPath() {
    std::array<ActorPathPoint, kEv00FDLightPoints> points{};
    for (std::size_t k = 0; k < points.size(); ++k) points[k] = {0, 0, 0, 0, kPathPoints[k].x, kPathPoints[k].y, kPathPoints[k].z};
    return points;
}
// Kept as a named constant because the path below stores only a pointer to its data, which has to
// stay alive as long as the path does.
constexpr std::array<ActorPathPoint, kEv00FDLightPoints> LightPoints = MakeOssraLightPath();

} // namespace

const ActorPath OssraLightPath = {kEv00FDLightPoints, LightPoints.data()};

namespace {

constexpr int32_t kSoundSet = 119, kSoundSlots = 5, kMusicA = 95, kMusicB = 31;
constexpr int32_t kShot = 14, kHum = 760, kCall = 1334, kVolleyA = 1336, kVolleyB = 1337, kBurst = 1338;
constexpr int32_t kFall = 1339, kCrash = 1340, kChime = 1341, kScatter = 1342, kDrain = 1344;
// A long life for sounds that are meant to be stopped by hand: the call in slot 1 and the hum in
// slot 4 each have their own StopEventSound in a later act.
constexpr int32_t kSoundFrames = 1800;
constexpr int32_t kZibexFirstVoice = 1476, kOssraFirstVoice = 1470, kZibexLaterVoice = 1484;
constexpr int32_t kZibexStands = 1;
constexpr uint32_t kEnglishVoices = 1;
// Lens angles count 65536 to a full turn: 60 degrees is 60 / 360 * 65536 = 10923, or 0x2AAB, and
// 90 degrees is 0x4000.
constexpr int32_t kLens35 = 0x18E4, kLens40 = 0x1C72, kLens25 = 0x11C7, kLens50 = 0x238E, kLens60 = 0x2AAB,
                  kLens69 = 0x3111, kLens80 = 0x38E4, kLens90 = 0x4000, kLens100 = 0x471C, kLens120 = 0x5555;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr uint8_t kPathFromItsPoints = 0;
constexpr int32_t kFortressPlaysOn = -1;
constexpr Vec3 kFortressFrom = {3500.0f, 1500.0f, 100.0f}, kFortressTo = {2000.0f, 1000.0f, 100.0f};
// Offsets from Zibex, 6 units below his position. They fill a grid of three by three with 8 units
// between neighbours, leaving out the middle, where he stands, and the corner at -8, 8.
constexpr Vec3 kGemOffsets[kEv00FDGems] = {{8, -6, -8}, {8, -6, 8}, {8, -6, 0}, {-8, -6, 0},
                                           {0, -6, 8},  {0, -6, -8}, {-8, -6, -8}};
struct GlowColour {
    float r, g, b;
};
// Indexed like the gems themselves, so entry k colours the glow on gem k; the order here and in
// Ev00FD.gems must stay matched.
constexpr GlowColour kGlows[kEv00FDGems] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}};
// The fortress's hit: slot, offset on it, sixteen- or eight-picture list, size.
struct Burst {
    int16_t slot;
    Vec3 at;
    bool sixteen;
    float size;
};
// The order is the order in which the bursts appear. CleanUp deletes these sprites as a range of
// slots, so a slot added here has to lie inside that range.
constexpr Burst kBursts[] = {{10, {100, -30, 500}, true, 10}, {11, {-100, 10, 100}, true, 8},
                             {12, {100, -200, -250}, true, 8}, {13, {-250, -250, -300}, true, 8},
                             {14, {100, -50, 0}, false, 12},  {15, {-100, -100, 500}, false, 6}};

// Six packs and the closing null pair. Helpers pick lists by position: 2 for the fortress, 3 for
// the pod, 4 for the blue gem and 5 for the black, so the order of names in BindEv00FD can't
// change alone.
TexPackTableEntry Packs[7];

Task* Zibex() { return ZibexInScene(); }
Task* Ossra() { return EV_GetPlayer(kEv00FDOssraSlot); }
Task* Fortress() { return EV_GetModelSlot(kEv00FDFortressSlot); }
// The gem that comes back to Zibex late in the scene; it is the same one that Gem reaches with
// index 1.
Task* Gem2() { return Ev00FD.gems[1]; }
TexList* BlueGemList() { return Packs[4].list; }
TexList* BlackGemList() { return Packs[5].list; }
// Zibex II's fortress, seen from afar, with its motion.
ObjectNode* FortressModel() { return FortressFromAfar(); }
Action* FortressAction() { return FortressFromAfarMotion(); }

// Reads where he is now, and falls back on his scene place when the task or its work is null, so
// shots built from it still have a target.
Vec3 ZibexAt() {
    const Task* z = Zibex();
    return z && z->work ? z->work->position : Vec3{kEv00FDAtX, kEv00FDAtY, kEv00FDAtZ};
}
// The fallback is the spot where OssraAppears puts her, so a shot framed without her task still
// points at the right place.
Vec3 OssraAt() {
    const Task* o = Ossra();
    return o && o->work ? o->work->position : Vec3{835.0f, 149.0f, -235.0f};
}
void Lens(int32_t angle) { EV_CameraPerspective(Lin, 1, angle); }
// With 0 frames for both the place and the angles, the view jumps instead of gliding. The lens is
// left alone, so a shot that needs another one calls Lens as well.
void Cut(Vec3 a, int32_t bx, int32_t by, int32_t bz) {
    EV_CameraMoveA(Lin, 0, a.x, a.y, a.z);
    EV_CameraMoveB(Lin, 0, bx, by, bz);
}
// A close shot of our own on an actor: cut in, then the camera's place
// drifts over `frames`.
void CloseOn(Vec3 target, Vec3 offset, int32_t frames, Vec3 drift) {
    // The target is a copy, so the shot doesn't follow an actor who moves later. With offset 10,
    // 8, -14 and drift 3, 0, 2 the camera ends at 13, 8, -12 from the target; with 0 frames the
    // drift is ignored.
    EventShotAt(Lin, 0, target, offset);
    if (frames > 0)
        EV_CameraMoveA(Lin, frames, target.x + offset.x + drift.x, target.y + offset.y + drift.y,
                       target.z + offset.z + drift.z);
}
void Line(int32_t line) { EV_MsgShow(Ev00FDLines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t voice, int32_t line) {
    EV_PlayVoiceAfter(voice);
    Line(line);
}
void TimedLine(int32_t voice, int32_t line, int32_t frames) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(frames, Ev00FDLines.Line(static_cast<std::size_t>(line)));
}
void Gem(int k, const SceneMotionRecord& action, TexList* list, float speed, uint8_t mode) {
    EV_QueueAction(Ev00FD.gems[k], action.get(), list, speed, mode, 0);
}
void Pod(const SceneMotionRecord& action, float speed, uint8_t mode) {
    EV_QueueAction(EV_GetHoverPod(), action.get(), Packs[3].list, speed, mode, 0);
}
void PlaceZibex() {
    EV_SetPosition(Zibex(), kEv00FDAtX, kEv00FDAtY, kEv00FDAtZ);
    EV_SetAngle(Zibex(), 0, kEv00FDHeading, 0);
}
// The wait follows each sound, the last one included, so five shots with a wait of 10 hold the
// scene for 50 frames.
void OneShots(int32_t sound, int32_t volume, int times, int32_t wait) {
    for (int i = 0; i < times; ++i) {
        PlayEventSoundOneShot(sound, volume, 0, 0);
        EV_Wait(wait);
    }
}

// Beats 1 to 4: the fog, the city, the creature, the pod, the fortress,
// the gems at Zibex's feet and the idle bolt.
void TheCastGathers() {
    // The fog is set to level 0 for the scene; CleanUp sets it again from the player's clip level
    // setting.
    SetPerfectMurkoFog(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_CreateRushvaneModel();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    BindFinalStoryProps();
    PlaceZibex();
    EV_CreateBossPoseA(150.0f, 0.0f, 50.0f, 0, 0, 0, 910);
    EV_CreateHoverPod(86.85f, 200.0f, -725.0f, 0, 0x4000, 0);
    EV_CreateModelSlot(kFortressFrom.x, kFortressFrom.y, kFortressFrom.z, 0, 0x4000, 0x0700, 0.15f, 0.15f, 0.15f,
                       FortressModel(), Packs[2].list, kEv00FDFortressSlot);
    EV_SetModelSlotParam(kEv00FDFortressSlot, FortressAction(), 0);
    // Each gem is created straight into its reference in Ev00FD, which is how the later acts reach
    // it and how CleanUp frees it. The real places are given further down, once Zibex is in
    // position.
    for (EventTaskRef& gem : Ev00FD.gems) EV_CreateActorRef(gem.Into(), 0.0f, 0.0f, 0.0f, 0, 0, 0);
    Ev00FD.bolt = EV_CreateLightningBolt(0.0f, 100.0f, 2000.0f, kEv00FDBoltFrames, 7.0f, 1800.0f);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 0);
    Ev00FD.zibexFloor = EV_AttachDynamicCollision(Zibex(), 150.0f);
    // He is put back in place before his position is read below, because the gems are laid out
    // around whatever ZibexAt returns.
    PlaceZibex();
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(HoverPodActionA, 1.0f, kLoop);
    const Vec3 z = ZibexAt();
    for (int k = 0; k < kEv00FDGems; ++k) {
        EV_SetGroundFlags(Ev00FD.gems[k], 0);
        EV_SetPosition(Ev00FD.gems[k], z.x + kGemOffsets[k].x, z.y + kGemOffsets[k].y, z.z + kGemOffsets[k].z);
        EV_SetAngle(Ev00FD.gems[k], 0, 0, 0);
    }
    EV_SetLightningBoltParams(Ev00FD.bolt, 0.99f, 4.0f, 1800.0f);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 256);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_SetModelSlotMotion(kEv00FDFortressSlot, 0, 1.0f, kFortressPlaysOn);
    for (int k = 0; k < kEv00FDGems; ++k) Gem(k, GemEventActionA, BlueGemList(), 1.0f, kLoop);
    SetMusic(kMusicA);
}

// Beats 5 to 8: Zibex among the gems; the fortress comes in.
void ItWasNoDream() {
    Lens(kLens80);
    Cut({816.39f, 155.76f, -271.26f}, 9009, 24965, 0);
    EV_Wait(45);
    EV_CameraMoveB(Lin, 100, 2353, 24965, 0);
    // The turn takes 100 of these 145 frames, which leaves the view still for 45 before the cut.
    EV_Wait(145);
    Lens(kLens60);
    CloseOn(ZibexAt(), {10.0f, 8.0f, -14.0f}, 240, {3.0f, 0.0f, 2.0f});
    NewFace(Zibex(), "CDE");
    Voice(kZibexFirstVoice, 0);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
    NewFace(Zibex(), "CDE");
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
    SetFaceFor(Zibex(), "CDE", "D");
    EV_Wait(75);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();

    Lens(kLens60);
    CloseOn(ZibexAt(), {-6.0f, 4.0f, -10.0f}, 0, {});
    EV_Wait(15);
    ZibexPlaysMotion(ZibexEventMotionB, 0.5f, kLoop, 4);
    // The fortress starts its approach here and keeps moving under the next act; TheFortressFalls
    // then clears this move and begins a new one.
    EV_SetMoveObj(Fortress(), kFortressFrom.x, kFortressFrom.y, kFortressFrom.z, kFortressTo.x, kFortressTo.y,
                  kFortressTo.z, 450);
    EV_Wait(30);
    const Vec3 here = ZibexAt();
    // The offset is the one used by the cut above, so if Zibex hasn't moved the camera stays where
    // it is and only its angles swing round.
    EV_CameraMoveA(Ease, 30, here.x - 6.0f, here.y + 4.0f, here.z - 10.0f);
    EV_CameraMoveB(Ease, 30, 3889, 48384, 0);
    EV_Wait(30);
    Voice(kZibexFirstVoice + 1, 1);
    EV_Wait(30);
    StopMusic();
    EV_Wait(1);
    SetMusic(kMusicB);
    EV_Wait(15);
    EV_MsgClose();
}

// Beats 9 to 13: Graxol's pod, his fortress set on the creature.
void GraxolsFortress() {
    Cut({1102.88f, 499.72f, -152.58f}, 5681, 45312, 0);
    EV_CameraMoveA(Lin, 120, 1273.65f, 610.59f, -86.71f);
    // The call is left sounding when this act ends and is stopped in the next, so slot 1 must not
    // be reused in between.
    StartEventSound(1, kCall, kSoundFrames);
    SetEventSoundParamA(1, 100, 60);
    EV_Wait(40);
    EV_ClearMotionQueue(Zibex());
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 4);
    // The value is one full turn, 0x10000, plus 0x3265, which is about 71 degrees. ZibexIsAngry
    // later turns him back to his usual heading.
    EV_SetAngle(Zibex(), 0, 0x13265, 0);
    EV_Wait(40);
    CloseOn(ZibexAt(), {-8.0f, 7.0f, 10.0f}, 90, {-2.0f, 0.0f, 2.0f});
    NewFace(Zibex(), "CDE");
    TimedLine(kZibexFirstVoice + 2, 2, 60);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    Lens(kLens35);
    Cut({87.17f, 213.74f, -720.29f}, 64305, 512, 0);
    TimedLine(1479, 3, 90);
    Lens(kLens60);
    Cut({1795.42f, 1494.81f, -217.61f}, 57905, 19200, 62976);
    EV_CameraMoveA(Lin, 200, 1707.89f, 1425.44f, -767.1f);
    Voice(1480, 4);
    EV_Wait(50);
    EV_BossPoseAAction2(5000);
    EV_Wait(50);
}

// Beats 14 to 17: the fortress's second run, the volley, the fall.
void TheFortressFalls() {
    // The first approach is ended, and a frame allowed, before the same object is given a new move
    // from the far end again.
    EV_ClearMoveObj(Fortress());
    EV_Wait(1);
    EV_SetMoveObj(Fortress(), kFortressFrom.x, kFortressFrom.y, kFortressFrom.z, kFortressTo.x, kFortressTo.y,
                  kFortressTo.z, 400);
    Lens(kLens90);
    EV_CameraMoveB(Lin, 0, 2097, 44165, 0);
    EV_CameraMoveA(Lin, 0, -16.27f, 504.47f, -367.99f);
    // The length sets a slow pace and isn't meant to be completed: the waits before the next cut
    // come to 55 + 50 + 15 = 120 frames, about an eighth of the way.
    EV_CameraMoveA(Lin, 1000, 156.85f, 544.2f, -278.27f);
    Voice(1481, 5);
    EV_Wait(55);
    OneShots(kShot, 50, 5, 10);
    EV_MsgClose();
    StartEventSound(2, kVolleyA, 90);
    SetEventSoundParamA(2, 120, 40);
    SetEventSoundParamC(2, 8000, 40);
    PlayEventSoundOneShot(kShot, 120, 0, 0);
    EV_Wait(15);
    StopEventSound(1);
    Cut({935.97f, 599.81f, 31.63f}, 65073, 16517, 0);
    EV_Wait(10);
    OneShots(kShot, 50, 3, 10);
    EV_CameraMoveA(Ease, 80, 1481.66f, 768.92f, 24.67f);
    EV_CameraMoveB(Ease, 80, 63025, 16517, 0);
    EV_CameraPerspective(Lin, 80, kLens120);
    StartEventSound(3, kVolleyB, 90);
    SetEventSoundParamA(3, 120, 40);
    SetEventSoundParamC(3, 8000, 40);
    EV_Wait(70);
    // The second volley has been sounding for 70 frames by now, so the two overlap and there is no
    // gap between them. The cut just after also comes 10 frames before the 80-frame camera move
    // would end.
    StopEventSound(2);
    Lens(kLens90);
    Cut({1193.63f, 674.3f, -93.49f}, 5681, 44165, 0);
    EV_Wait(30);
    for (const Burst& b : kBursts) {
        EV_CreateSpriteOnTask(Fortress(), b.slot, b.at.x, b.at.y, b.at.z,
                              b.sixteen ? SixteenPictureEffectList() : EightPictureEffectList());
        EV_SetSpriteSlotSize(b.slot, b.size, b.size);
        // Slots 10, 11 and 12 each get a sound and a 5-frame wait, so they burst one after
        // another; 13 to 15 have neither and appear together.
        if (b.slot < 13) OneShots(kBurst, 120, 1, 5);
    }
    OneShots(kBurst, 120, 3, 20);
    EV_ClearMoveObj(Fortress());
    EV_Wait(1);
    // The first angle is written past a full turn: 0x1036A is 66410, so the move to 63929 is a
    // small change of 2481. Starting from 0x036A, which is 874, the plain difference would be
    // 63055.
    Cut({1181.73f, 623.89f, -1111.48f}, 0x1036A, 32173, 0);
    EV_CameraMoveA(Lin, 560, 1189.7f, 424.98f, -314.87f);
    EV_CameraMoveB(Lin, 560, 63929, 28609, 0);
    StartEventSound(0, kFall, 200);
    SetEventSoundParamA(0, 120, 45);
    // The fall begins from a new place, and the cut just above covers the jump. It lasts 300
    // frames: the bolt is set off at 150, the crash sounds at 180, and the waits end at 330, after
    // the move is over.
    EV_SetMoveObjRot(Fortress(), 2000.0f, 1300.0f, 2000.0f, -600.0f, -100.0f, 2900.0f, 0, 0x4000, 0x1000, 0x3000,
                     0x4000, 0x1B00, 300);
    EV_Wait(150);
    EV_SetTaskMode(Ev00FD.bolt, 1);
    EV_Wait(30);
    PlayEventSoundOneShot(kCrash, 120, 0, 0);
    EV_Wait(150);
}

// Beats 18 to 20: Graxol thrown about, Zibex's anger, the pod gone.
void ZibexIsAngry() {
    EV_ClearMotionQueue(EV_GetHoverPod());
    // With the queue just cleared, the first motion starts at once and plays through, and the
    // looping one queued behind it takes over.
    Pod(HoverPodActionB, 1.0f, kOnce);
    Pod(HoverPodActionA, 1.0f, kLoop);
    EV_Wait(10);
    Lens(kLens60);
    Cut({65.08f, 237.6f, -654.83f}, 7729, 9728, 3328);
    EV_CameraMoveA(Lin, 140, 111.43f, 252.18f, -694.93f);
    EV_ClearMoveObj(Fortress());
    EV_PlayVoiceAfter(1482);
    EV_Wait(20);
    // The text comes 20 frames after the voice, which is why the voice call is made separately
    // here instead of through Voice.
    Line(6);
    EV_Wait(60);
    EV_MsgClose();
    EV_SetAngle(Zibex(), 0, kEv00FDHeading, 0);
    EV_Wait(30);
    CloseOn(ZibexAt(), {12.0f, 7.0f, -8.0f}, 140, {2.0f, 0.0f, -3.0f});
    NewFace(Zibex(), "F");
    Voice(kZibexFirstVoice + 7, 7);
    EV_Wait(5);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    // The two languages close the mouth at different points, one before the text goes and the
    // other 15 frames after, while the waits are the same for both.
    const bool english = SpeechLanguage == kEnglishVoices;
    SetFaceFor(Zibex(), "FFFF", "FE");
    EV_Wait(45);
    if (!english) EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(15);
    if (english) EV_ClearFaceAnim(Zibex());
    EV_Wait(15);
    // The pod is finished with by this point; CleanUp frees it as well, for a scene that was cut
    // short before this act.
    EV_FreeHoverPod();
    StopMusic();
    EV_Wait(1);
    SetMusic(kMusicA);
}

// Line 9 in each voice language: the mouth moves and stops at its own
// points, the waits the same.
void SheSealedIt(bool english) {
    // Both branches wait 185 frames in all, start the voice after 60 and close the text after 150.
    // A wait changed in one needs the same change in the other, or the languages drift apart.
    if (!english) {
        NewFace(Zibex(), "CD");
        EV_Wait(45);
        EV_ClearFaceAnim(Zibex());
        EV_Wait(10);
        NewFace(Zibex(), "CDECD");
        EV_Wait(5);
        Voice(kZibexLaterVoice + 1, 9);
        EV_Wait(10);
        EV_ClearFaceAnim(Zibex());
        EV_Wait(10);
        NewFace(Zibex(), "CDECD");
        EV_Wait(70);
        EV_ClearFaceAnim(Zibex());
        EV_MsgClose();
        EV_Wait(25);
        EV_Wait(10);
    } else {
        // Kept as three waits so that they match the steps of the other branch one for one.
        EV_Wait(45);
        EV_Wait(10);
        EV_Wait(5);
        Voice(kZibexLaterVoice + 1, 9);
        NewFace(Zibex(), "CDECD");
        EV_Wait(10);
        EV_ClearFaceAnim(Zibex());
        EV_Wait(10);
        NewFace(Zibex(), "DDE");
        EV_Wait(70);
        EV_MsgClose();
        EV_Wait(25);
        EV_ClearFaceAnim(Zibex());
        EV_Wait(10);
    }
}

// Zibex says a line: his face, five frames, the voice and the line, the
// wait, his face cleared.
void ZibexSays(const char* face, int32_t voice, int32_t line, int32_t wait) {
    // The text is left open: a following line replaces it, or the caller closes it.
    NewFace(Zibex(), face);
    EV_Wait(5);
    Voice(voice, line);
    EV_Wait(wait);
    EV_ClearFaceAnim(Zibex());
}

// Beats 21 to 23: the light comes down to Zibex, the glare, and Ossra.
void OssrasLight() {
    const Vec3 z = ZibexAt();
    Ev00FD.light = EV_CreatePointTask(z.x + 4.0f, z.y + 9.0f, z.z - 200.0f);
    EV_SetGroundFlags(Ev00FD.light, 0);
    EV_MoveAlongPath(Ev00FD.light, &OssraLightPath, 0.25f, kPathFromItsPoints);
    EV_Wait(1);
    PlayEventSoundOneShot(kChime, 120, 0, 0);
    Lens(kLens69);
    Cut({804.33f, 155.76f, -268.48f}, 9265, 39045, 0);
    EV_SetAngle(Zibex(), 0, 0x2000, 0);
    // The camera goes on aiming at the light through the later camera moves of this act, until
    // OssraAppears calls EV_CameraLookOff.
    EV_CameraLookAtTask(Lin, 15, Ev00FD.light, 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(80);

    Lens(kLens50);
    EV_CameraMoveA(Lin, 0, 802.68f, 151.44f, -269.29f);
    EV_CameraMoveA(Lin, 350, 831.47f, 151.44f, -252.32f);
    // The path has to be dropped before the light is placed beside Zibex; otherwise it could go on
    // steering the light away from there.
    EV_ClearPathQueue(Ev00FD.light);
    const Vec3 by = ZibexAt();
    EV_SetPosition(Ev00FD.light, by.x + 4.0f, by.y + 9.0f, by.z + 4.0f);
    ZibexPlaysMotion(ZibexEventMotionC, 0.5f, kOnce, 32);
    ZibexPlaysMotion(ZibexEventMotionD, 0.5f, kLoop, 8);
    StartEventSound(4, kHum, kSoundFrames);
    SetEventSoundParamA(4, 80, 160);
    NewFace(Zibex(), "CD");
    EV_Wait(5);
    Voice(kZibexLaterVoice, 8);
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(35);
    SheSealedIt(SpeechLanguage == kEnglishVoices);
    NewFace(Zibex(), "CDECD");
    EV_Wait(5);
    Voice(kZibexLaterVoice + 2, 10);
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(15);
    EV_MsgClose();
}

void OssraAppears() {
    // Aiming at the light is switched off first so that the angles given by the cut below can take
    // hold.
    EV_CameraLookOff();
    Lens(kLens50);
    Cut({798.81f, 156.04f, -270.16f}, 65329, 39301, 0);
    // A step of 1/85 needs 85 frames to add up to 1, and the waits before it is reversed come to
    // 40 + 40 + 1 + 5 = 86. Ossra is created and the light freed behind that glare.
    Ev00FD.fade = EV_CreateScreenFade(1.0f / 85.0f, 0.2f, 1.0f, 1.0f, 0.88f);
    EV_Wait(40);
    StopEventSound(4);
    EV_Wait(40);
    EV_CreatePlayer(kEv00FDOssraSlot, OssraMain, 835.0f, 149.0f, -235.0f, 0, 0xA900, 0);
    EV_Wait(1);
    EV_SetPosition(Ossra(), 835.0f, 149.0f, -235.0f);
    EV_SetAngle(Ossra(), 0, 0xA900, 0);
    BindOssraEventActions(kEv00FDOssraSlot);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(Ossra(), OssraEventActionB, 0.5f, kLoop, 0);
    Ev00FD.ossraFloor = EV_AttachDynamicCollision(Ossra(), 150.0f);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 1.0f, kLoop, 0);
    EV_LookAtTaskPoint(Zibex(), Ossra(), 0.0f, 6.0f, 0.0f);
    EV_Wait(5);
    EV_ClearPathQueue(Ev00FD.light);
    FreeTaskRef(Ev00FD.light);
    // Sixty steps of -1/60 take away a full 1, matching the wait of 60 before the fade is freed.
    FadeStep(Ev00FD.fade, -1.0f / 60.0f);
    EV_Wait(60);
    FreeTaskRef(Ev00FD.fade);
}

// Ossra says a line: her face, five frames, the voice and the line.
void OssraSays(const char* face, int32_t line) {
    NewFace(Ossra(), face);
    EV_Wait(5);
    Voice(kOssraFirstVoice + line - 11, line);
}

// Beats 24 to 27: her warning.
void OssrasWarning() {
    Cut({825.09f, 156.41f, -249.56f}, 65329, 38533, 0);
    EV_CameraMoveA(Ease, 180, 828.76f, 156.27f, -243.61f);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(Ossra(), OssraEventActionC, 0.5f, kLoop, 32);
    OssraSays("CDECDE", 11);
    EV_Wait(130);
    EV_ClearFaceAnim(Ossra());
    // The fixed wait before this only times the mouth; waiting on the voice itself keeps the next
    // shot from cutting her off.
    EV_WaitVoiceEnd();
    EV_Wait(25);
    Cut({851.45f, 155.47f, -219.0f}, 65329, 9861, 0);
    EV_CameraMoveA(Ease, 120, 844.19f, 155.47f, -210.85f);
    EV_CameraMoveB(Ease, 120, 65329, 6277, 0);
    OssraSays("CDECDE", 12);
    EV_Wait(80);
    EV_ClearFaceAnim(Ossra());
    EV_Wait(15);
    Lens(kLens80);
    Cut({579.0f, 537.8f, -368.33f}, 1841, 31621, 0);
    EV_CameraMoveA(Ease, 180, 752.9f, 537.8f, -349.14f);
    NewFace(Ossra(), "FFFFF");
    EV_Wait(5);
    TimedLine(kOssraFirstVoice + 2, 13, 120);
    EV_Wait(120);
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
    // She is turned away here for the gems' part, and NoOtherChoice turns her back to 0xA900
    // during a close shot of Zibex.
    EV_SetAngle(Ossra(), 0, 0xD000, 0);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(Ossra(), OssraEventActionD, 0.5f, kLoop, 0);
    EV_Wait(20);
}

// Beats 28 to 30: the gems rise in a ring and fly apart; the blue one
// comes back to Zibex and turns black.
void TheGemsArePowerless() {
    Lens(kLens100);
    Cut({893.67f, 178.0f, -298.35f}, 6705, 23941, 0);
    EV_CameraMoveA(Lin, 180, 881.06f, 161.38f, -292.53f);
    EV_CameraMoveB(Lin, 180, 5169, 23941, 0);
    EV_CreateGemRing(671.0f, 750.0f, -73.22f, 200.0f, 182, Ev00FD.gems[0], Ev00FD.gems[1], Ev00FD.gems[2],
                     Ev00FD.gems[3], Ev00FD.gems[4], Ev00FD.gems[5], Ev00FD.gems[6]);
    // The ring's sprites are numbered from 1 while the gems and colours count from 0, hence k + 1.
    for (int k = 0; k < kEv00FDGems; ++k)
        EV_AttachGemRingSprite(k + 1, GlowEffectList(), 1.5f, 1.0f, kGlows[k].r, kGlows[k].g, kGlows[k].b);
    EV_BossPoseAAction1();
    EV_Wait(180);
    EV_ScatterGemRing(10.0f);
    PlayEventSoundOneShot(kScatter, 120, 0, 0);
    EV_Wait(120);
    // Only the ring goes; the gems stay held in Ev00FD, and the second one is used again just
    // below.
    EV_FreeGemRing();

    Lens(kLens50);
    Cut({804.29f, 158.71f, -268.21f}, 60470, 6178, 0);
    EV_Wait(30);
    EV_CreateSpriteOnTask(Gem2(), kEv00FDFlareSprite, 0.0f, 0.0f, 0.0f, EightPictureEffectList());
    EV_SetSpriteSlotSize(kEv00FDFlareSprite, 0.13f, 0.13f);
    const Vec3 z = ZibexAt();
    EV_SetPosition(Gem2(), z.x - 8.0f, z.y, z.z - 30.0f);
    EV_SetAngle(Gem2(), 0, 0x7000, 0);
    EV_ClearMotionQueue(Gem2());
    Gem(1, GemEventActionB, BlueGemList(), 1.0f, kOnce);
    EV_Wait(10);
    StartEventSound(4, kDrain, 40);
    // The motion was queued to play once, so the queue can run out; the limit keeps the scene
    // going if it doesn't.
    WaitQueueEndWithin(Gem2(), kSceneQueueWaitMost);
    EV_DeleteSpriteSlot(kEv00FDFlareSprite);
    // The flare goes and the black texture list comes in within the same step, so the gem is seen
    // to change colour as the flare ends.
    Gem(1, GemEventActionC, BlackGemList(), 1.0f, kLoop);
    EV_Wait(45);

    Lens(kLens100);
    Cut({836.51f, 153.31f, -251.76f}, 7217, 26757, 0);
    EV_CameraMoveA(Ease, 80, 835.11f, 150.23f, -249.62f);
    const Vec3 now = ZibexAt();
    // The gem is set 10 units lower than in the shot before, again measured from where Zibex is
    // now.
    EV_SetPosition(Gem2(), now.x - 8.0f, now.y - 10.0f, now.z - 30.0f);
    EV_SetAngle(Gem2(), 0, 0x7000, 0);
    OssraSays("FFFFF", 14);
    EV_Wait(50);
    EV_ClearFaceAnim(Ossra());
    EV_Wait(20);
}

// Beats 31 to 36: it must be sealed; Zibex objects; there is no choice.
void NoOtherChoice() {
    Lens(kLens40);
    CloseOn(OssraAt(), {-6.0f, 8.0f, -10.0f}, 0, {});
    OssraSays("EFCE", 15);
    EV_Wait(70);
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
    EV_Wait(25);
    EV_CameraMoveA(Ease, 20, 846.53f, 157.09f, -198.06f);
    EV_CameraMoveB(Ease, 20, 65329, 4997, 0);
    NewFace(Zibex(), "FFF");
    EV_Wait(5);
    Voice(1487, 16);
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(25);
    CloseOn(ZibexAt(), {8.0f, 7.0f, -10.0f}, 240, {2.0f, 0.0f, -2.0f});
    // He has been looking at Ossra since she appeared; that is released before his new motions are
    // queued.
    EV_LookOff(Zibex());
    EV_ClearMotionQueue(Zibex());
    ZibexPlaysMotion(ZibexEventMotionE, 0.5f, kOnce, 4);
    ZibexPlaysMotion(ZibexEventMotionF, 0.5f, kLoop, 4);
    ZibexSays("FEFEFE", 1488, 17, 50);
    EV_Wait(25);
    ZibexSays("FDFFF", 1489, 18, 100);
    EV_Wait(25);
    Lens(kLens50);
    CloseOn(ZibexAt(), {-7.0f, 7.0f, -9.0f}, 0, {});
    NewFace(Zibex(), "FEFEFE");
    EV_Wait(5);
    Voice(1490, 19);
    // She is turned and given her motion while the camera is close on Zibex, ready for the cut
    // back to her.
    EV_SetAngle(Ossra(), 0, 0xA900, 0);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(Ossra(), OssraEventActionC, 0.5f, kLoop, 0);
    EV_Wait(20);
    // Going from 50 to 25 degrees over 10 frames closes in on his face without moving the camera;
    // the lens is set back to 50 before the next shot.
    EV_CameraPerspective(Ease, 10, kLens25);
    EV_Wait(25);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(20);
    Lens(kLens50);
    CloseOn(OssraAt(), {6.0f, 8.0f, -12.0f}, 100, {2.0f, 0.0f, 2.0f});
    NewFace(Ossra(), "FEO");
    EV_Wait(5);
    Voice(kOssraFirstVoice + 5, 20);
    EV_Wait(30);
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
    EV_Wait(20);
    EV_Wait(50);
}

// Also covers a scene stopped partway, so it repeats releases that the acts make themselves, such
// as the light, the fade, the pod and the ring. The order matters: sprites go before the fortress
// that carries them, the ring before its gems, and Ossra's collision before Ossra.
void CleanUp() {
    EV_ClearMoveObjAll();
    FreeEventSoundSlots();
    FreeTaskRef(Ev00FD.zibexFloor);
    FreeTaskRef(Ev00FD.ossraFloor);
    // Takes in both ends of the range, from the first burst on the fortress to the flare on the
    // gem.
    for (int16_t slot = kEv00FDFirstHitSprite; slot <= kEv00FDFlareSprite; ++slot) EV_DeleteSpriteSlot(slot);
    FreeTaskRef(Ev00FD.bolt);
    EV_FreeGemRing();
    for (EventTaskRef& gem : Ev00FD.gems) FreeTaskRef(gem);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00FDOssraSlot);
    EV_DeleteModelSlot(kEv00FDFortressSlot);
    EV_FreeHoverPod();
    PlaceZibex();
    EV_FreeBossPoseA(nullptr);
    EV_FreeRushvaneModel();
    EV_ClearPathQueue(Ev00FD.light);
    FreeTaskRef(Ev00FD.light);
    FreeTaskRef(Ev00FD.fade);
    EV_CameraOff();
    EV_EnableControl();
    SetPerfectMurkoFog(GetClipLevelSetting());
}

} // namespace

void Ev00FDMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // The record is cleared only when the scene starts. Clearing it on the way into CleanUp
        // would lose the references that CleanUp has to free.
        ClearEventWork(Ev00FD);
        TheCastGathers();
        ItWasNoDream();
        GraxolsFortress();
        TheFortressFalls();
        ZibexIsAngry();
        OssrasLight();
        OssraAppears();
        OssrasWarning();
        TheGemsArePowerless();
        NoOtherChoice();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00FDHeader = {Ev00FDMain, Packs};

void BindEv00FD() {
    int i = 0;
    for (const char* name : {"OSSRA", "LAST1A_RUSHVANE_A", "SK_LIGHT", "EV_GRAXMOBLE0", "M_EM_BLUE", "M_EM_BLACK"})
        Packs[i++] = {name, FinalStoryPackList(name)};
    // This has to follow the loop, which fills the same entry with the list found under its name;
    // from here on the fortress is drawn with its own list.
    Packs[2].list = FortressFromAfarTexlist();
    // After six names i is 6, the last place in the table, so a seventh name needs a larger table
    // too.
    Packs[i] = {nullptr, nullptr};
}
