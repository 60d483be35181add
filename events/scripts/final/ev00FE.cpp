// The ending: the calmed creature, Ossra's farewell and Zibex's departure.
#include "events/scripts/final/ev00FE.h"

#include <array>
#include <cstddef>
#include <span>

#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/ryn/ryn.h"
#include "characters/scene/scene.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/sound_sets.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/past_person.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/small_props.h"
#include "events/scripts/event_ids.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "player/player_slots.h"

// Plays a cutscene as nine blocking steps run in order, each driving actors, camera, sound and
// text with calls timed by frame waits. The steps share one work struct, which holds the task
// references for spawned props, temporary grounds and screen fades. A step may free a reference
// that an earlier step filled, so the steps depend on their order. Clean-up is a separate mode
// that goes over the same struct and leaves the player at a fixed place with control back. The
// binding function fills the texture lists and most of the motions, so it has to run before play.
Ev00FEWork Ev00FE;

constexpr EventMessageTable<8> Ev00FELines = EnglishInEverySlot<8>({
    "\x07" "The creature has changed again... for the better.",   // 0 Brakklod, voice 1505
    "\x07" "Your super form calmed it, Zibex.\nIt's gentle again!", // 1 Torvy, voice 1506
    "\x07" "These are the Mopi you protected, Zibex.",            // 2 a voice, 1507
    "\x07" "They lived on, age after age,\nand now live in peace with people.", // 3 a voice, 1508
    "\x07" "The fighting is over. Harmony is back,\nand life goes on.", // 4 Ossra, voice 1509
    "\x07" "Thank you, all of you.",                              // 5 Ossra, voice 1510
    "\x07" "Well, all's well that ends well!",                    // 6 Torvy, voice 1511
    "\x07" "Hey, Zibex...?",                                      // 7 Torvy, voice 1512
});
static_assert(Ev00FELines.AllCentred());

namespace {

constexpr uint8_t kJump = 0x04; // the jump button's bit in a recorded pad frame

// Built at compile time. The jump is held for frames 0-7, released for 8-15, held again for 16-23
// and released up to frame 60; the gap is what makes two presses instead of one long one.
constexpr std::array<PadInputRecord, kEv00FELeapFrames> TwoLeaps() {
    std::array<PadInputRecord, kEv00FELeapFrames> r{};
    for (uint32_t f = 0; f < kEv00FELeapFrames; ++f) {
        const bool held = f <= 7 || (f >= 16 && f <= 23);
        r[f] = {held ? kJump : uint8_t{0}, 0, 0};
    }
    return r;
}
constexpr auto kLeap = TwoLeaps();

} // namespace

// Points into kLeap, which has static storage, so the list stays valid for as long as the input is
// being replayed.
const PadInputList Ev00FELeap = {kLeap.data(), static_cast<uint32_t>(kLeap.size())};

namespace {

constexpr int32_t kSoundSet = 120, kSoundSlots = 1, kSoundFrames = 1800;
constexpr int32_t kMopiSound = 1334, kRiseSound = 1335, kLeapSound = 768;
constexpr int32_t kFirstMusic = 36, kOssraMusic = 39, kLastMusic = 94;
constexpr int32_t kZibexStands = 1, kTorvyStands = 79, kBrakklodStands = 82, kRynStands = 69, kGubStands = 23;
// Angles count 65536 to a full turn: 8192 is 45 degrees, and 5461 * 360 / 65536 is just under 30.
constexpr int32_t kLens30 = 5461, kLens45 = 8192, kLens60 = 10923, kLens70 = 12743;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr Vec3 kCreature = {kEv00FECreatureX, kEv00FECreatureY, kEv00FECreatureZ};
constexpr Vec3 kFriends = {694.0f, 156.0f, -762.0f};

// The scene's packs in their order; the table the scene loads skips a
// library's list the program has not bound.
enum PackIndex : int { kMurkoPack, kOssraPack, kMopiPack, kTorvyPack, kBrakklodPack, kPodPack, kCityPack,
                       kBirdPack, kGubPack, kRynPack, kPackCount };
// Has to keep the order of PackIndex, because BindEv00FE pairs name, list and bound table entry by
// the same index.
constexpr const char* kPackNames[kPackCount] = {"MURKO0", "OSSRA", "EV_ALIFE", "FENNO", "BRAKKLOD",
                                                "EV_GRAXMOBLE0", "LAST1A_RUSHVANE_A", "WING_P", "GUB", "RYN"};
// Indexed by PackIndex, with null left in place for a list that was not found. The steps read
// their lists from here, not from Packs, whose positions shift when an entry is skipped.
TexList* PackLists[kPackCount];
// One entry longer than the pack count, so the null terminator fits even when every list is found.
TexPackTableEntry Packs[kPackCount + 1];

// The Mopi's motions on the past's people's tree (29 frames each), Ossra's
// farewell (32 each, on her body once she is made) and Torvy's turn (32).
SceneMotionRecord FarewellMopiMotionA, FarewellMopiMotionB, FarewellMopiMotionC, FarewellMopiMotionD;
// Bound during play, in TheCalmWater, since their tree is the body of the Ossra that step creates.
SceneMotionRecord OssraFarewellActionA, OssraFarewellActionB;
SceneMotionRecord TorvyEventAction;

// One of the Mopi in its two placings: start and startYaw are used when it is created, the
// remaining fields when TheMopiGather puts it beside the creature.
struct MopiPlace {
    Vec3 start;
    int32_t startYaw;
    Vec3 byTheCreature;
    int32_t angle;
    // Points to the record, not to its action, because the records are filled later by BindEv00FE;
    // get() is called at the moment of use.
    const SceneMotionRecord* motion;
    float speed;
};
// Row m belongs to Ev00FE.mopi[m]. The first three start together at one side and the other four
// at another. Motions B, C and D repeat down the rows and the speeds differ, so neighbours do not
// move in step.
const MopiPlace kMopi[kEv00FEMopi] = {
    {{740.0f, 101.3f, -1030.57f}, 0x4000, {730.0f, 101.0f, -846.0f}, 0x3500, &FarewellMopiMotionB, 0.8f},
    {{732.0f, 101.3f, -1035.0f}, 0x4000, {736.0f, 101.0f, -838.0f}, 0x5000, &FarewellMopiMotionC, 0.7f},
    {{745.0f, 101.3f, -1040.57f}, 0x4000, {727.0f, 101.0f, -834.0f}, 0x5500, &FarewellMopiMotionD, 0.6f},
    {{848.67f, 101.3f, -788.0f}, 0xE800, {723.0f, 101.0f, -852.0f}, 0, &FarewellMopiMotionB, 0.7f},
    {{856.0f, 101.3f, -781.0f}, 0xE800, {716.0f, 101.0f, -848.5f}, 0xE000, &FarewellMopiMotionC, 0.9f},
    {{861.67f, 100.3f, -775.0f}, 0xE800, {730.0f, 101.0f, -855.0f}, 0x3000, &FarewellMopiMotionD, 0.7f},
    {{869.67f, 100.3f, -795.0f}, 0xE800, {736.0f, 101.0f, -847.0f}, 0x3500, &FarewellMopiMotionB, 0.8f},
};

// One play of the Mopi's sound: frames waited before it, and its volume.
struct MopiCall {
    // Zero plays the sound in the same frame as whatever came before it.
    int32_t wait;
    // Handed to the sound call unchanged; the runs below use values from 100 down to -20.
    int32_t volume;
};
// The waits add up to 45 frames; with the tail of 45 that TheMopiGather adds, the run fills its
// 90-frame shot.
constexpr MopiCall kRun1[] = {{5, 100}, {10, 100}, {15, 100}, {10, 100}, {5, 100}};
constexpr MopiCall kRun2[] = {{0, 50}, {10, 0}, {15, 0}, {10, 0}, {20, 0}, {15, 0}, {10, 0}, {10, 50}};
// Lasts 90 frames, ten more than the camera move it plays over.
constexpr MopiCall kRun3[] = {{0, 100}, {10, 100}, {15, 100}, {10, 100}, {15, 100}, {10, 100},
                              {15, 100}, {10, 100}, {15, 100}, {10, 100}, {10, 50}};
// Lasts 150 frames, the length of its shot, while the volume falls in pairs from 100 to 50.
constexpr MopiCall kRun4[] = {{0, 100}, {10, 100}, {15, 90}, {10, 90}, {15, 80}, {10, 80}, {15, 70},
                              {10, 70}, {15, 60}, {10, 60}, {15, 50}, {10, 50}, {15, 50}};
constexpr MopiCall kRun5[] = {{0, 40}, {10, 40}, {15, 50}, {10, 50}, {10, 40}, {0, 60}, {10, 60},
                              {15, 50}, {10, 50}, {15, 60}, {10, 60}, {15, 50}, {10, 50}, {5, 60}};
constexpr MopiCall kRun6[] = {{0, -20}, {10, -20}, {5, -20}, {10, -20}, {5, -20}, {10, -20}};

// These accessors look the task up at each call, so no step keeps a pointer to an actor that
// another step has since removed.
Task* Zibex() { return ZibexInScene(); }
Task* Ossra() { return EV_GetPlayer(kEv00FEOssraSlot); }
Task* Torvy() { return EV_GetPlayer(kEv00FETorvySlot); }
Task* Brakklod() { return EV_GetPlayer(kEv00FEBrakklodSlot); }
Task* Ryn() { return EV_GetPlayer(kEv00FERynSlot); }
Task* Gub() { return EV_GetPlayer(kEv00FEGubSlot); }
Task* Creature() { return EV_GetMurko0(); }
Task* Mopi(int m) { return Ev00FE.mopi[m]; }
const Action* BirdPinkA() { return RynSceneFigureSlots.birdFollows; }

// Falls back to the given place when the task or its work is missing, so a camera or a move still
// gets a usable starting point.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
void Place(Task* t, Vec3 p, int32_t heading) {
    EV_SetPosition(t, p.x, p.y, p.z);
    EV_SetAngle(t, 0, heading, 0);
}
// Empties the queue first, so the looping motion starts now and does not line up behind the one
// already playing.
void Stands(Task* t, const Action* action, TexList* list, float speed = 1.0f) {
    EV_ClearMotionQueue(t);
    EV_QueueAction(t, action, list, speed, kLoop, 0);
}
void Lens(int32_t angle) { EV_CameraPerspective(Lin, 1, angle); }
// Starts the voice and the text together and returns without waiting. The caller decides how long
// the line lasts and has to close the message.
void Say(int32_t voice, int32_t line) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev00FELines.Line(static_cast<std::size_t>(line)));
}

// A run of the Mopi's calls; `atCall` runs before play `callIndex`.
void MopiCalls(std::span<const MopiCall> run, int32_t tail, std::size_t callIndex = 99,
               void (*atCall)() = nullptr) {
    for (std::size_t k = 0; k < run.size(); ++k) {
        if (run[k].wait > 0) EV_Wait(run[k].wait);
        // Runs after the wait and before the sound, in the same frame as the play. The default
        // index of 99 is beyond the longest run, which has 14 plays.
        if (k == callIndex && atCall) atCall();
        PlayEventSoundOneShot(kMopiSound, run[k].volume, 0, 0);
    }
    if (tail > 0) EV_Wait(tail);
}

// Beats 1 to 3: black, Zibex out of his super form by the water, the
// friends, Ossra out of sight, the creature and the Mopi.
void TheCalmWater() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // A step of 1.0 makes the screen fully black at once, which hides the creation and placing of
    // the actors below.
    Ev00FE.openingFade = EV_CreateScreenFade(1.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(1);
    // Clears just the super form's bit and keeps the other upgrades; the cast brings the promoted
    // int back to 16 bits.
    if (PlayerWork* pw = GetPlayerWork(0)) pw->upgradeBits &= static_cast<uint16_t>(~kUpgradeSuper);
    EV_StopPlayer(0);
    EV_CreateRushvaneModel();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    Place(Zibex(), {696.79f, 156.0f, -762.0f}, 0x6754);
    EV_Wait(1);
    EV_CreatePlayer(kEv00FEOssraSlot, OssraMain, 1015.0f, 84.0f, -825.0f, 0, 0xE500, 0);
    EV_CreatePlayer(kEv00FETorvySlot, TorvyMain, 703.0f, 156.0f, -755.0f, 0, 0x67C7, 0);
    EV_CreatePlayer(kEv00FEBrakklodSlot, BrakklodMain, 689.16f, 156.0f, -770.25f, 0, 0x6754, 0);
    EV_CreateMurko0(kCreature.x, kCreature.y, kCreature.z, 0, 0xA000, 0, 60);
    for (int m = 0; m < kEv00FEMopi; ++m) {
        const MopiPlace& p = kMopi[m];
        EV_CreateObjectFunc(Ev00FE.mopi[m].Into(), EV_CreatePastPerson, p.start.x, p.start.y, p.start.z, 0,
                            p.startYaw, 0);
    }
    // Gives the new actors a frame to run before their bodies are read for the motion bindings
    // below.
    EV_Wait(1);
    BindOssraEventActions(kEv00FEOssraSlot);
    OssraFarewellActionA.Bind(BodyInSlot(kEv00FEOssraSlot), 32);
    OssraFarewellActionB.Bind(BodyInSlot(kEv00FEOssraSlot), 32);
    Stands(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist());
    // The ground lies at the height he was placed at, 156. It is kept in a reference because it
    // must be freed before he can be moved to a lower place.
    Ev00FE.zibexFloor = EV_AttachDynamicCollision(Zibex(), 156.0f);
    Stands(Torvy(), TorvyLibraryAction(kTorvyStands), PackLists[kTorvyPack]);
    Ev00FE.torvyFloor = EV_AttachDynamicCollision(Torvy(), 156.0f);
    Stands(Brakklod(), BrakklodLibraryAction(kBrakklodStands), PackLists[kBrakklodPack]);
    Ev00FE.brakklodFloor = EV_AttachDynamicCollision(Brakklod(), 156.0f);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(Ossra(), OssraEventActionB, 0.5f, kLoop, 0);
    EV_SetMurko0Scale(0.6f, 0.6f, 0.6f);
    EV_Wait(1);
    EV_PlayMurko0ShapeA();
}

// Beats 4 to 6: the black lifts on the creature and the Mopi come up.
void TheMopiComeUp() {
    for (int m = 0; m < kEv00FEMopi; ++m) EV_SetGroundFlags(Mopi(m), 0);
    for (Task* t : {Zibex(), Torvy(), Brakklod()}) EV_LookAtTaskPoint(t, Creature(), 0.0f, 50.0f, 0.0f);
    SetMusic(kFirstMusic);
    // A length of 0 frames makes this and the two camera calls below a cut, made while the screen
    // is still black.
    EV_CameraPerspective(Lin, 0, kLens60);
    EV_CameraMoveA(Lin, 0, 758.24f, 245.88f, -843.28f);
    EV_CameraMoveB(Lin, 0, 0x0500, 0x3F00, 0);
    EV_Wait(45);
    // The black lifts over 180 frames, in step with the camera move started just below.
    FadeStep(Ev00FE.openingFade, -1.0f / 180.0f);
    EV_CameraMoveA(Ease, 180, 740.74f, 103.95f, -843.7f);
    EV_CameraMoveB(Ease, 180, 0x0500, 0x3F00, 0);
    for (int m = 0; m < kEv00FEMopi; ++m) {
        EV_QueueAction(Mopi(m), FarewellMopiMotionA.get(), PackLists[kMopiPack], 0.5f, kLoop, 0);
        // Staggers the starts by 8 frames each. The seven waits give 56 frames, and with the 140
        // after the loop that makes 196, so the 180-frame fade has ended before its task is freed.
        EV_Wait(8);
    }
    EV_Wait(140);
    FreeTaskRef(Ev00FE.openingFade);

    Lens(kLens30);
    DriftingShot({800.0f, 101.0f, -1000.0f}, {-30.0f, 14.0f, 40.0f}, Lin, 100, {8.0f, 0.0f, 10.0f});
    EV_Wait(90);
    DriftingShot({850.0f, 101.0f, -790.0f}, {-28.0f, 10.0f, -20.0f}, Lin, 80, {-6.0f, 0.0f, 4.0f});
    EV_Wait(45);
}

// A plain function without arguments, so that MopiCalls can run it in the middle of a run.
void CreatureTurnsToTheMopi() {
    EV_SetAngle(Creature(), 0, 0x7900, 0);
    EV_PlayMurko0ShapeC();
}
void CameraBTurns() { EV_CameraMoveB(Lin, 45, 0x0600, 0x2000, 0); }

// Beats 7 and 8: the Mopi call to the creature, then gather round it.
void TheMopiGather() {
    DriftingShot(kCreature, {40.0f, 12.0f, -30.0f}, Lin, 90, {-6.0f, 0.0f, 6.0f});
    // Index 4 is the last play of kRun1, so the creature turns 45 frames in, leaving the 45-frame
    // tail to show it.
    MopiCalls(kRun1, 45, 4, CreatureTurnsToTheMopi);
    DriftingShot({760.0f, 101.0f, -900.0f}, {30.0f, 10.0f, -30.0f}, Ease, 80, {-8.0f, 0.0f, 0.0f});
    MopiCalls(kRun2, 0);
    DriftingShot(kCreature, {-30.0f, 8.0f, -30.0f}, Ease, 120, {6.0f, 2.0f, 0.0f});
    MopiCalls(kRun3, 0);
    // Moves the Mopi straight to their places by the creature, with no walk between; the next shot
    // starts in the same frame, so the jump falls on a cut.
    for (int m = 0; m < kEv00FEMopi; ++m) {
        const MopiPlace& p = kMopi[m];
        EV_SetPosition(Mopi(m), p.byTheCreature.x, p.byTheCreature.y, p.byTheCreature.z);
        EV_SetAngle(Mopi(m), 0, p.angle, 0);
        Stands(Mopi(m), p.motion->get(), PackLists[kMopiPack], p.speed);
    }
    EV_SetAngle(Creature(), 0, 0xA000, 0);
    EV_PlayMurko0ShapeA();
    DriftingShot(kCreature, {24.0f, 10.0f, 24.0f}, Ease, 150, {-4.0f, 0.0f, 6.0f});
    MopiCalls(kRun4, 0);
    EV_PlayMurko0ShapeC();
    EV_CameraMoveB(Lin, 0, 0x0800, 0x1000, 0);
    EV_CameraMoveA(Lin, 0, kCreature.x - 20.0f, kCreature.y + 12.0f, kCreature.z - 26.0f);
    // Play 5 has no wait of its own and comes after 0 + 10 + 15 + 10 + 10 = 45 frames. The
    // 45-frame camera turn then ends at frame 90 of the run's 135.
    MopiCalls(kRun5, 0, 5, CameraBTurns);
    DriftingShot(kCreature, {-18.0f, 16.0f, 30.0f});
    MopiCalls(kRun6, 20);
}

// Beats 9 to 13: the friends on the change, the voice, the white flash and
// Ossra.
void OssraComes() {
    DriftingShot(kFriends, {-16.0f, 8.0f, -20.0f}, Lin, 450, {-4.0f, 0.0f, -8.0f});
    NewFace(Brakklod(), "CDECDE");
    EV_Wait(5);
    Say(1505, 0);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(15);
    NewFace(Torvy(), "GGG");
    EV_Wait(5);
    Say(1506, 1);
    EV_Wait(2);
    // The first face is dropped two frames into the voice and a second one is started 15 frames
    // later, while he is still speaking; the wait for the voice's end comes after that.
    EV_ClearFaceAnim(Torvy());
    EV_Wait(15);
    NewFace(Torvy(), "GGGGGG");
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_Wait(60);
    EV_PlayMurko0ShapeA();

    Lens(kLens30);
    DriftingShot(kCreature, {-30.0f, 14.0f, 36.0f});
    EV_Wait(15);
    EV_CameraMoveA(Lin, 280, kCreature.x - 22.0f, kCreature.y + 12.0f, kCreature.z + 28.0f);
    // Voice and text are started separately here instead of through Say, because the music is
    // changed between them.
    EV_PlayVoiceAfter(1507);
    StopMusic();
    EV_Wait(1);
    SetMusic(kOssraMusic);
    EV_MsgShow(Ev00FELines.Line(2));
    EV_Wait(60);
    EV_MsgClose();
    EV_StartWhiteFlashHold(60, 15, 60);
    // The flash takes 60 frames to reach white and holds it for 15, so frame 65 falls inside the
    // hold and Ossra can appear at her new place unseen.
    EV_Wait(65);
    Place(Ossra(), {740.0f, 100.0f, -870.0f}, 0xE500);
    EV_Wait(120);

    DriftingShot({740.0f, 106.0f, -870.0f}, {-20.0f, 6.0f, 24.0f}, Ease, 100, {-4.0f, 0.0f, 4.0f});
    EV_Wait(100);
    DriftingShot(kCreature, {-34.0f, 12.0f, 30.0f}, Lin, 180, {-6.0f, 2.0f, 0.0f});
    EV_PlayVoiceAfter(1508);
    EV_MsgShowTimed(180, Ev00FELines.Line(3));
    EV_Wait(180);
    EV_MsgClose();

    DriftingShot({740.0f, 106.0f, -870.0f}, {-12.0f, 4.0f, 14.0f});
    NewFace(Ossra(), "GGGGG");
    EV_Wait(5);
    Say(1509, 4);
    EV_Wait(2);
    EV_ClearFaceAnim(Ossra());
    EV_Wait(15);
    NewFace(Ossra(), "GGG");
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
    EV_Wait(15);
}

// Beats 14 to 16: Ossra thanks them.
void OssraThanksThem() {
    DriftingShot(kFriends, {30.0f, 10.0f, -24.0f});
    EV_CameraPerspective(Lin, 120, kLens45);
    EV_Wait(120);
    EV_SetAngle(Ossra(), 0, 0xF500, 0);
    OssraPlays(Ossra(), OssraEventActionD, 0.5f, kLoop, 32);
    Lens(kLens30);
    // Read once: the two camera moves below keep to this point, while the look-at follows her
    // task.
    const Vec3 o = At(Ossra(), {740.0f, 100.0f, -870.0f});
    EV_CameraMoveA(Lin, 0, o.x - 10.0f, o.y + 8.0f, o.z + 16.0f);
    EV_CameraLookAtTask(Lin, 0, Ossra(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraMoveA(Lin, 100, o.x - 8.0f, o.y + 7.0f, o.z + 12.0f);
    EV_Wait(50);
    NewFace(Ossra(), "GGGGG");
    EV_Wait(5);
    Say(1510, 5);
    EV_Wait(20);
    EV_ClearFaceAnim(Ossra());
    EV_Wait(25);
    EV_MsgClose();
    // Releases the camera from Ossra before the next shot aims it at the creature.
    EV_CameraLookOff();
    DriftingShot(kCreature, {-26.0f, 10.0f, 34.0f}, Lin, 90, {-4.0f, 0.0f, 0.0f});
    EV_Wait(100);
}

// Beats 17 to 20: the white comes in, and Ossra and the creature rise into
// the sky and are gone.
void TheyRise() {
    // Creeps in at 1/300 a frame. After 60 frames it stands near 0.2, and the much smaller step
    // set then adds about 0.1 over the next 520 frames, so the picture stays pale but visible.
    Ev00FE.whiteFade = EV_CreateScreenFade(1.0f / 300.0f, 0.01f, 1.0f, 1.0f, 1.0f);
    EV_CameraMoveA(Lin, 0, 722.06f, 102.98f, -795.72f);
    EV_CameraLookAtTask(Lin, 0, Ossra(), 0.0f, 4.0f, -4.0f, 0);
    EV_CameraMoveA(Ease, 160, 688.28f, 102.98f, -842.08f);
    EV_SetShadowScale(Ossra(), 0.1f);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(Ossra(), OssraFarewellActionA, 0.5f, kLoop, 32);
    Place(Ossra(), {730.0f, 105.0f, -850.0f}, 0xE500);
    Ev00FE.ossraFloor = EV_AttachDynamicCollision(Ossra(), 105.0f);
    // Mopi 0, 5 and 6 stood nearest to Ossra's new place at (730, -850), about 4, 5 and 7 units
    // off, so they are moved to leave her room. The other four keep their places from
    // TheMopiGather.
    Place(Mopi(0), {722.0f, 101.0f, -835.0f}, 0x5500);
    Place(Mopi(5), {720.0f, 101.0f, -858.0f}, -1280);
    Place(Mopi(6), {731.0f, 101.0f, -837.0f}, 0x5500);
    EV_Wait(60);
    FadeStep(Ev00FE.whiteFade, 0.0002f);
    EV_Wait(100);

    EV_CameraLookOff();
    DriftingShot({730.0f, 105.0f, -850.0f}, {-20.0f, 8.0f, 20.0f}, Ease);
    OssraPlays(Ossra(), OssraFarewellActionB, 0.5f, kLoop, 32);
    EV_PlayMurko0ShapeD();
    EV_Wait(75);
    DriftingShot(kCreature, {-36.0f, 20.0f, 30.0f}, Ease, 100, {-6.0f, 6.0f, 0.0f});
    EV_Wait(100);

    for (Task* t : {Zibex(), Torvy(), Brakklod()}) EV_LookOff(t);
    DriftingShot(kCreature, {-60.0f, 30.0f, 50.0f}, Ease);
    StartEventSound(0, kRiseSound, kSoundFrames);
    SetEventSoundParamA(0, -128, 1);
    // Lets the low starting value take hold for a frame before the 180-frame rise begins from it.
    EV_Wait(1);
    SetEventSoundParamA(0, 120, 180);
    EV_Wait(29);
    EV_CameraLookAtTask(Lin, 120, Ossra(), 8.0f, 6.0f, 0.0f, 0);
    const Vec3 o = At(Ossra(), {730.0f, 105.0f, -850.0f});
    // Starts from where she is now, so there is no jump. She rises 100 units in 300 frames; the
    // creature starts 15 frames later and takes 400 for the same height, so it falls behind her.
    EV_SetMoveObj(Ossra(), o.x, o.y, o.z, o.x - 10.0f, o.y + 100.0f, o.z, 300);
    EV_Wait(15);
    const Vec3 c = At(Creature(), kCreature);
    EV_SetMoveObj(Creature(), c.x, c.y, c.z, c.x + 10.0f, c.y + 100.0f, c.z, 400);
    EV_Wait(200);

    EV_StartWhiteFlashHold(60, 15, 60);
    FadeStep(Ev00FE.whiteFade, -1.0f / 120.0f);
    // Waits until the flash is fully white, so the removals below are not seen. The remaining
    // tint, about 0.3, needs some 37 frames at 1/120 and is gone by then too.
    EV_Wait(61);
    FreeTaskRef(Ev00FE.ossraFloor);
    // Both moves are still running here, at frame 276 of 300 and 261 of 400, so they are ended
    // before their actors are removed.
    EV_ClearMoveObj(Ossra());
    EV_ClearMoveObj(Creature());
    EV_RemovePlayer(kEv00FEOssraSlot);
    EV_FreeMurko0();
    SetEventSoundParamA(0, -100, 60);
    for (EventTaskRef& m : Ev00FE.mopi) FreeTaskRef(m);
    EV_CameraLookOff();
    // Outlasts the 60-frame drop of the sound, so the stop that follows does not cut it off
    // loudly.
    EV_Wait(70);
    StopEventSound(0);
    for (Task* t : {Zibex(), Torvy(), Brakklod()}) EV_LookOff(t);
}

// Beats 21 to 25: Graxol's pod rises, turns and flies off.
void ThePodFliesOff() {
    Lens(kLens30);
    DriftingShot(kFriends, {-20.0f, 10.0f, 26.0f}, Lin, 220, {-4.0f, 2.0f, 4.0f});
    EV_Wait(115);
    DriftingShot(kFriends, {24.0f, 8.0f, -24.0f}, Lin, 150, {4.0f, 0.0f, -4.0f});
    EV_Wait(30);
    // Turns his gaze to the pod's place before the pod is created there.
    EV_LookAlong(Zibex(), 893.71f, 400.0f, -1298.07f);
    EV_CreateHoverPod(893.71f, 350.0f, -1298.07f, 0, 0x3400, 0);
    EV_Wait(10);
    EV_ClearMotionQueue(EV_GetHoverPod());
    EV_Wait(10);
    EV_SetHoverPodBob(0.5f, 256);
    EV_CameraMoveA(Lin, 0, 690.26f, 157.64f, -732.03f);
    EV_CameraMoveB(Lin, 0, 0x074C, 0xF516, 0);
    EV_CameraMoveA(Lin, 100, 686.82f, 229.47f, -719.49f);
    EV_Wait(80);

    EV_CameraMoveA(Lin, 0, 910.17f, 370.72f, -1211.57f);
    EV_CameraMoveB(Lin, 0, 0xFA4C, 0x0716, 0);
    EV_Wait(15);
    EV_CameraMoveA(Lin, 300, 916.71f, 389.2f, -1006.85f);
    EV_CameraMoveB(Lin, 200, 0x004C, 0xFC16, 0);
    const Vec3 from = kEv00FEPodFlightFrom, to = kEv00FEPodFlightTo;
    EV_MoveTurnHoverPod(from.x, from.y, from.z, 0, -32768, 0, 30, 1);
    // Five frames more than the 30-frame rise and half turn, so the flight away begins from a
    // finished move.
    EV_Wait(35);
    EV_MoveTurnHoverPod(to.x, to.y, to.z, 0, 0, 0, kEv00FEPodFlightFrames, 1);

    // While the camera is on the pod, the three friends are moved from the ground at 156 to one at
    // 150. The old grounds go first and get a frame to disappear; then each friend is placed at
    // the new height, 5 units over in x, and given a new ground.
    FreeTaskRef(Ev00FE.zibexFloor);
    FreeTaskRef(Ev00FE.torvyFloor);
    FreeTaskRef(Ev00FE.brakklodFloor);
    EV_Wait(1);
    EV_SetPosition(Zibex(), 691.79f, 150.0f, -762.0f);
    EV_SetPosition(Torvy(), 698.0f, 150.0f, -755.0f);
    EV_SetPosition(Brakklod(), 684.16f, 150.0f, -770.25f);
    Ev00FE.zibexFloor2 = EV_AttachDynamicCollision(Zibex(), 150.0f);
    Ev00FE.torvyFloor2 = EV_AttachDynamicCollision(Torvy(), 150.0f);
    Ev00FE.brakklodFloor2 = EV_AttachDynamicCollision(Brakklod(), 150.0f);
    EV_Wait(60);

    Lens(kLens70);
    DriftingShot({691.0f, 150.0f, -762.0f}, {-24.0f, 12.0f, -30.0f}, Lin, 90, {-4.0f, 0.0f, -4.0f});
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(10);
    // The pod is removed 71 frames into its 300-frame flight, ten frames after the camera has cut
    // back to the friends, so it does not reach the end point.
    EV_FreeHoverPod();
    EV_Wait(160);
}

// Beats 26 to 28: Ryn and Gub, with the bird, in a shot of their own.
void RynAndGub() {
    EV_CreatePlayer(kEv00FERynSlot, RynMain, 671.54f, 150.0f, -533.45f, 0, 0x5700, 0);
    EV_CreatePlayer(kEv00FEGubSlot, GubMain, 717.56f, 150.0f, -585.12f, 0, 0x4D00, 0);
    Ev00FE.bird = EV_CreateJoinedActorB();
    TraceSceneMade(Ev00FE.bird, SceneMade::Named, nullptr, "bird");
    Place(Ev00FE.bird, {671.54f, 150.0f, -533.45f}, 0x5700);
    EV_Wait(1);
    Stands(Ryn(), ryn_scene::RynLibraryAction(kRynStands), PackLists[kRynPack]);
    Ev00FE.rynFloor = EV_AttachDynamicCollision(Ryn(), 150.0f);
    Stands(Gub(), GubLibraryAction(kGubStands), PackLists[kGubPack]);
    Ev00FE.gubFloor = EV_AttachDynamicCollision(Gub(), 150.0f);
    // Cleared before the bird is lifted to 158, which is 8 units above the ground Ryn stands on.
    EV_SetGroundFlags(Ev00FE.bird, 0);
    Place(Ev00FE.bird, {669.54f, 158.0f, -538.45f}, 0x5700);
    Stands(Ev00FE.bird, BirdPinkA(), PackLists[kBirdPack]);
    EV_Wait(1);

    // The two with the bird, from her side and then from his.
    constexpr Vec3 kRynAndGub = {694.55f, 154.0f, -559.29f};
    // The anchor is the midpoint of the two, for example (671.54 + 717.56) / 2 = 694.55, raised 4
    // above their ground. It has to be worked out again if either of them is moved.
    DriftingShot(kRynAndGub, {-44.0f, 12.0f, 36.0f});
    EV_Wait(60);
    DriftingShot(kRynAndGub, {46.0f, 12.0f, 30.0f}, Lin, 90, {4.0f, 0.0f, 4.0f});
    EV_Wait(60);

    Lens(kLens70);
    // Cuts back to the friends first, so that Ryn, Gub and the bird are removed out of view.
    DriftingShot(kFriends, {-22.0f, 10.0f, -26.0f});
    EV_SetAngle(Brakklod(), 0, 0x4754, 0);
    FreeTaskRef(Ev00FE.rynFloor);
    FreeTaskRef(Ev00FE.gubFloor);
    EV_RemovePlayer(kEv00FERynSlot);
    EV_RemovePlayer(kEv00FEGubSlot);
    FreeTaskRef(Ev00FE.bird);
    StopMusic();
}

// Beats 29 to 34: Torvy's last word, and Zibex gone: the high place far
// off, his two leaps, and the black.
void ZibexDeparts() {
    SetFaceFor(Torvy(), "GGG", "G");
    EV_Wait(5);
    Say(1511, 6);
    EV_Wait(60);
    EV_ClearFaceAnim(Torvy());
    FreeTaskRef(Ev00FE.zibexFloor2);
    EV_LookOff(Zibex());
    // Puts Zibex 15 units below the friends' ground, on a ground of his own, while Torvy goes on
    // talking to him.
    Place(Zibex(), {691.79f, 135.0f, -762.0f}, 0xEA86);
    Ev00FE.zibexLowFloor = EV_AttachDynamicCollision(Zibex(), 135.0f);
    EV_Wait(30);
    EV_MsgClose();

    EV_SetAngle(Torvy(), 0, 0x87C7, 0);
    DriftingShot({698.0f, 156.0f, -755.0f}, {-14.0f, 6.0f, 18.0f}, Ease, 300, {-4.0f, 2.0f, 6.0f});
    EV_LookOff(Torvy());
    Stands(Torvy(), TorvyEventAction.get(), PackLists[kTorvyPack]);
    EV_Wait(15);
    // The music stopped at the end of RynAndGub, so Torvy's earlier line is spoken without it; 110
    // frames pass before this track starts.
    SetMusic(kLastMusic);
    Say(1512, 7);
    EV_Wait(50);
    EV_MsgClose();
    EV_Wait(30);

    FreeTaskRef(Ev00FE.zibexLowFloor);
    EV_Wait(1);
    EV_SetPosition(Zibex(), -402.65f, 556.86f, -264.29f);
    EV_ClearMotionQueue(Zibex());
    Ev00FE.zibexFarFloor = EV_AttachDynamicCollision(Zibex(), 522.0f);
    EV_CameraMoveA(Lin, 0, -324.32f, 534.34f, -300.59f);
    EV_CameraMoveB(Lin, 0, 0x084C, 0x6516, 0);
    EV_Wait(45);

    EV_ClearMotionQueue(Zibex());
    // Replays the recorded jumps on port 0. His motion queue is emptied just before, so no earlier
    // motion is left in it.
    EV_StartThread(0, &Ev00FELeap);
    EV_Wait(10);
    // Ten frames in, the first hold (frames 0-7) is over, so the ground is still there for the
    // first jump and gone before the second press at frame 16.
    FreeTaskRef(Ev00FE.zibexFarFloor);
    EV_CameraMoveA(Lin, 300, -34.67f, 600.22f, -673.36f);
    EV_Wait(45);

    PlayEventSoundOneShot(kLeapSound, 100, 0, 0);
    // Puts him at the scene's end place 55 frames into the 61 of input, while the camera stays on
    // the far view.
    Place(Zibex(), {kEv00FEEndX, kEv00FEEndY, kEv00FEEndZ}, 0);
    // With the 45 frames waited before it, this completes the 300-frame camera move before the
    // black begins.
    EV_Wait(255);
    Ev00FE.closingFade = EV_CreateScreenFade(1.0f / 120.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(120);
}

// Goes over everything the steps may have created, including what they normally free themselves,
// because the scene can also be skipped partway. A new reference in Ev00FEWork needs a matching
// release here.
void CleanUp() {
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    // Holds pointers, so that FreeTaskRef works on the references in Ev00FE and not on copies. The
    // bird and the Mopi are released separately below.
    for (EventTaskRef* f : {&Ev00FE.closingFade, &Ev00FE.whiteFade, &Ev00FE.openingFade, &Ev00FE.zibexFloor,
                            &Ev00FE.torvyFloor, &Ev00FE.brakklodFloor, &Ev00FE.rynFloor, &Ev00FE.gubFloor,
                            &Ev00FE.ossraFloor, &Ev00FE.zibexFloor2, &Ev00FE.torvyFloor2, &Ev00FE.brakklodFloor2,
                            &Ev00FE.zibexLowFloor, &Ev00FE.zibexFarFloor})
        FreeTaskRef(*f);
    EV_StopPlayer(0);
    for (int32_t slot : {kEv00FEOssraSlot, kEv00FETorvySlot, kEv00FEBrakklodSlot, kEv00FERynSlot, kEv00FEGubSlot})
        EV_RemovePlayer(slot);
    EV_FreeHoverPod();
    FreeTaskRef(Ev00FE.bird);
    for (EventTaskRef& m : Ev00FE.mopi) FreeTaskRef(m);
    EV_FreeMurko0();
    EV_FreeWhiteFlash();
    EV_FreeRushvaneModel();
    // The same place ZibexDeparts ends on, so a skipped scene leaves him where a played one does.
    // It comes after his grounds are freed, since those lie at other heights.
    Place(Zibex(), {kEv00FEEndX, kEv00FEEndY, kEv00FEEndZ}, 0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00FEMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Cleared on play alone: clean-up needs the references that the steps left behind.
        ClearEventWork(Ev00FE);
        TheCalmWater();
        TheMopiComeUp();
        TheMopiGather();
        OssraComes();
        OssraThanksThem();
        TheyRise();
        ThePodFliesOff();
        RynAndGub();
        ZibexDeparts();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the address of Packs, so the header can be built before BindEv00FE fills the table.
const EventHeader Ev00FEHeader = {Ev00FEMain, Packs};

void BindEv00FE() {
    // The bound table names the library's lists (the creature's and the
    // Mopi's) too; without it the scene loads the program's own.
    const TexPackTableEntry* bound = FindBoundEventTexPacks(EventNumber(EventId::FinalEnding));
    int n = 0;
    for (int k = 0; k < kPackCount; ++k) {
        // A bound table is read by position, so its entries have to follow PackIndex; otherwise
        // the list is looked up by name.
        PackLists[k] = bound ? bound[k].list : FinalStoryPackList(kPackNames[k]);
        // Closes the gaps: if the list at index 6 is missing, the bird's goes to Packs[6] but
        // stays at PackLists[7].
        if (PackLists[k] != nullptr) Packs[n++] = {kPackNames[k], PackLists[k]};
    }
    // Ends the table after the last list found, and also cuts off entries left by an earlier,
    // longer binding.
    Packs[n] = {nullptr, nullptr};
    const bool loaded = AreDataModulesLoaded();
    // Without the data modules the tree is null, and the records are still bound, to that null.
    ObjectNode* mopi = loaded ? BoundExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", 1) : nullptr;
    for (SceneMotionRecord* m : {&FarewellMopiMotionA, &FarewellMopiMotionB, &FarewellMopiMotionC, &FarewellMopiMotionD})
        m->Bind(mopi, 29);
    TorvyEventAction.Bind(loaded ? CharacterBody("___FENNO_OBJECTS") : nullptr, 32);
}
