// Graxol catches Gub and his frog on the sixth fight's platform.
#include "events/scripts/gub/ev00DE.h"

#include <array>
#include <bit>
#include <cstddef>

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/shape_frog.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"

// Runs a long scene as nine functions in a fixed order, each relying on the places, motion queues,
// camera and tasks the one before it left. The work holds the tasks they share: the frog, the two
// gems and one screen fade that is freed and made again. Binding must come first, since it
// computes the gems' paths and fills the texture table and the frog's motion records. The fourth
// form, the boss pose, the pod and the particle emitter are reached through calls that name no
// task. The clean-up frees both kinds and puts Gub at his set place.
Ev00DEWork Ev00DE;

constexpr EventMessageTable<16> Ev00DELines = EnglishInEverySlot<16>({
    "\x07" "Caught you just in time!",                     // 0 Graxol, voice 1367
    "\x07" "Murko! Seize them both!",                      // 1 Graxol, voice 1368
    "\x07" "And the gem too!",                             // 2 Graxol, voice 1369
    "\x07" "And now, the frog!",                           // 3 Graxol, voice 1371
    "\x07" "That frog holds Murko's tail!",                // 4 Graxol, voice 1370
    "\x07" "With its tail, Murko will be\ncomplete... and mighty!", // 5 Graxol, voice 1372
    "\x07" "Whoa! What just happened?",                    // 6 Zibex, voice 1373
    "\x07" "It changed again!",                            // 7 Gub, voice 1374
    "\x07" "Hmm?",                                         // 8 Graxol, voice 1375
    "\x07" "Ha ha ha!",                                    // 9 Graxol, voice 1376
    "\x07" "Time for me to go!",                           // 10 Graxol, voice 1377
    "\x07" "Froggy!",                                      // 11 Gub, voice 1378
    "\x07" "Hang on, I'll save you!",                      // 12 Gub, voice 1379
    "\x07" "Is that your friend up there?",                // 13 Zibex, voice 1380
    "\x07" "Leave it to me.\nI'll win him back!",          // 14 Zibex, voice 1381
    "\x07" "Hold on, froggy!\nWe'll get you back!",        // 15 Gub, voice 1382
});
static_assert(Ev00DELines.AllCentred());

namespace {

// The gems' ways, each bowed through the point the Part names half-way:
// the yellow one rises off the frog's spot and drops into the creature, the
// sky-blue one swings in from Graxol's pod.
std::array<ActorPathPoint, kEv00DEYellowGemPoints> YellowGemPoints;
// Both arrays are zeros until BindEv00DE lays the ways into them; the paths below just point at
// them.
std::array<ActorPathPoint, kEv00DESkyGemPoints> SkyGemPoints;

// Steps t evenly from 0 to 1 over the N points, so the first lies on `from` and the last on `to`.
// N must be at least 2, as the index is divided by N - 1.
template <std::size_t N> void LayGemWay(std::array<ActorPathPoint, N>& points, Vec3 from, Vec3 over, Vec3 to) {
    // The quadratic through `from`, `over` at its middle and `to`.
    const Vec3 pull = {2.0f * over.x - 0.5f * (from.x + to.x), 2.0f * over.y - 0.5f * (from.y + to.y),
                       2.0f * over.z - 0.5f * (from.z + to.z)};
    for (std::size_t i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(N - 1), u = 1.0f - t;
        // The three weights add up to 1. For the yellow gem's y, pull is 2 * 784.5 - 0.5 * (751.5
        // + 780.5) = 803, and at t = 0.5 the weights 0.25, 0.5 and 0.25 give 187.875 + 401.5 +
        // 195.125 = 784.5, which is `over`.
        const float a = u * u, b = 2.0f * u * t, c = t * t;
        points[i] = {0, 0, 0, 0, a * from.x + b * pull.x + c * to.x, a * from.y + b * pull.y + c * to.y,
                     a * from.z + b * pull.z + c * to.z};
    }
}

} // namespace

const ActorPath Ev00DEYellowGemPath = {kEv00DEYellowGemPoints, YellowGemPoints.data()};
const ActorPath Ev00DESkyGemPath = {kEv00DESkyGemPoints, SkyGemPoints.data()};

namespace {

constexpr int32_t kSoundSet = 112, kSoundSlots = 4, kLongSound = 1800;
constexpr int32_t kFirstMusic = 40, kChangeMusic = 37, kZibexMusic = 94;
constexpr int32_t kRoar = 1337, kSwirl = 1333, kRush = 1334, kWhoosh = 1335, kFlee = 1336;
constexpr int32_t kCroak = 6, kSkid = 18;
constexpr int32_t kGubWaits = 23;                                  // Gub's library action
constexpr int32_t kGubStartles = 30, kGubReaches = 9, kGubPleads = 10; // GubEvMotion30, 09, 10
constexpr int32_t kZibexStands = 1, kZibexRuns = 6, kZibexStops = 7; // his library actions
constexpr int32_t kZibexPoints = 46, kZibexVows = 15;              // ZibexEvMotion46, 15
constexpr int kPodLaughs = 14, kPodFlees = 12;                      // GraxolPodAction14, 12
// The angle the camera view is put back to after the zoomed shots; a zoom that is not undone would
// carry into the shots after it.
constexpr int32_t kNormalView = 0x31C7;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop, kAbsolute = 0;
constexpr uint32_t kWhiteBits = 0xFFFFFF64u, kCyanBits = 0x00FFFF1Eu;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// The frog's own records: the plain frog B and C and the tailed frog's, with
// the "SHAPE_FROG" list. The gems turn by the opening's gem record, each
// with its own list.
struct FrogRecords {
    SceneMotionRecord frogB, frogC, tailed;
};
FrogRecords Records;

// Must match the number of names in BindEv00DE; the extra entry leaves room for the closing null
// pair even when all five lists are found.
constexpr int kPackCount = 5;
TexPackTableEntry Packs[kPackCount + 1];
TexList* YellowList = nullptr;
TexList* SkyList = nullptr;

Task* Gub() { return GubPlayer(); }
Task* Zibex() { return EV_GetPlayer(kEv00DEZibexSlot); }
TexList* FrogList() { return EventActorModelSlots.frogTexlist; }

void GubThen(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Gub(), action, GubTexlist(), speed, mode, blend);
}
void ZibexThen(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), action, ZibexTexlist(), speed, mode, blend);
}
void FrogThen(const SceneMotionRecord& record, float speed, uint8_t mode = kLoop, uint8_t blend = 0) {
    EV_QueueAction(Ev00DE.frog, record.get(), FrogList(), speed, mode, blend);
}
// Record numbers count from 1, so kPodLaughs, 14, reads motions[13]. When the pod's motion table
// is not there, a null action is queued instead of reading through the null pointer.
void PodPlays(int record, float speed) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    EV_ClearMotionQueue(EV_GetHoverPod());
    EV_QueueAction(EV_GetHoverPod(), motions ? motions[record - 1].action : nullptr,
                   EventActorModelSlots.hoverPodTexlist, speed, kLoop, 0);
}
// A line with its voice: the voice asked for first, then the line shown.
void Speak(std::size_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev00DELines.Line(line));
}
// The frame in front lets the voice just asked for begin; with no voice running yet, a wait for
// its end could be over at once.
void WaitVoice() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}
// The task's heading, its tilts kept.
void Faces(Task* t, int32_t heading) {
    // The work is read here for the two tilts, so a task that is missing, or has no work, is left
    // as it is.
    if (t == nullptr || t->work == nullptr) return;
    EV_SetAngle(t, t->work->rotation.x, heading, t->work->rotation.z);
}
// Gub's place is the same each time and just his angles change, so a call also brings him back
// after he has been moved elsewhere.
void GubStands(int32_t tilt, int32_t heading) {
    EV_SetPosition(Gub(), kEv00DEGubX, kEv00DEGubY, kEv00DEGubZ);
    EV_SetAngle(Gub(), tilt, heading, 0);
}
void Emitter(Vec3 at, int32_t count, int32_t spread, float size, float speed, uint32_t inner, uint32_t outer) {
    EV_CreateMurkoBitEmitter(at.x, at.y, at.z, count, spread, std::bit_cast<int32_t>(size),
                             std::bit_cast<int32_t>(speed), static_cast<int32_t>(inner), static_cast<int32_t>(outer));
}
void FadeStep(float step) {
    if (Task* fade = Ev00DE.fade) EV_SetScreenFadeStep(fade, step);
}
void SlotSound(int32_t slot, int32_t sound, int32_t volume, int32_t pan) {
    StartEventSound(slot, sound, kLongSound);
    SetEventSoundParamA(slot, volume, 1);
    SetEventSoundParamB(slot, pan, 1);
}
void View(uint8_t curve, int32_t frames, int32_t angle) { EV_CameraPerspective(curve, frames, angle); }

// The setting: Gub and the frog on the platform, the gems out of sight,
// the pod over them, the fourth form and the boss held in the scene.
void OnThePlatform() {
    StartGubScene(kSoundSet, kSoundSlots);
    EV_CreatePlayer(kEv00DEZibexSlot, ZibexMain, 185.0f, 766.0f, -199.0f, 0xF800, 0x2281, 0);
    // The gems are made at a far spot and moved a frame later to y 740.5, 8 units below the frog
    // at 748.5, which keeps them hidden until their beats.
    EV_CreateEffect(Ev00DE.yellowGem.Into(), 973.3f, 126.5f, 823.5f, 0xFFF0, 0x19E0, 0x0054);
    EV_CreateEffect(Ev00DE.skyGem.Into(), 973.3f, 126.5f, 823.5f, 0xFFF0, 0x19E0, 0x0054);
    EV_CreateObjectFunc(Ev00DE.frog.Into(), EV_CreateShapeFrog, 51.2f, 748.5f, -463.0f, 0, 0xA900, 0);
    EV_Wait(1);
    EV_SetPosition(Ev00DE.yellowGem, 4.8f, 740.5f, -440.6f);
    EV_SetPosition(Ev00DE.skyGem, 2.8f, 740.5f, -440.6f);
    EV_SetAngle(Ev00DE.yellowGem, 0x0600, 0x9FF3, 0);
    EV_SetAngle(Ev00DE.skyGem, 0x0600, 0x9FF3, 0);
    GubStands(0x0600, 0x9FF3);
    EV_SetPosition(Zibex(), -169.7f, 594.0f, -809.4f);
    EV_SetAngle(Zibex(), 0x0300, 0x0100, 0);
    EV_SetGroundFlags(Ev00DE.frog, 0);
    EV_SetGroundFlags(Ev00DE.yellowGem, 0);
    EV_SetGroundFlags(Ev00DE.skyGem, 0);
    EV_ClearMotionQueue(Ev00DE.frog);
    FrogThen(Records.frogB, 1.0f);
    EV_ClearMotionQueue(Ev00DE.yellowGem);
    EV_QueueAction(Ev00DE.yellowGem, GubFrogSceneRecords.gem.get(), YellowList, 1.0f, kLoop, 1);
    EV_ClearMotionQueue(Ev00DE.skyGem);
    EV_QueueAction(Ev00DE.skyGem, GubFrogSceneRecords.gem.get(), SkyList, 1.0f, kLoop, 1);
    EV_ClearMotionQueue(Gub());
    GubThen(GubLibraryAction(kGubWaits), 1.0f, kLoop, 1);
    EV_SetShadowScale(Ev00DE.frog, 0.6f);
    EV_CreateHoverPod(77.4f, 825.8f, -429.1f, 0, 0, 0);
    EV_Wait(3);
    EV_CreateMurko4(5.3f, 745.0f, -500.7f, 0, 0x6800, 0, 80);
    // The boss pose waits well below the platform, at y 592.5, until TheCreatureChanges brings it
    // to where the fourth form stood, so it already exists when the change comes.
    EV_CreateBossPoseB(-321.0f, 592.5f, -289.9f, 0, 0, 0, 100);
    EV_Wait(1);
    EV_SetMurko4Param(1.0f);
    EV_BossPoseBAction1();
    GubStands(kEv00DEGubTilt, kEv00DEGubHeading);
    SetMusic(kFirstMusic);
    SlotSound(1, kRoar, 20, 20);
}

// Beats 1 to 9: the creature over them, Graxol's pod coming round.
void GraxolArrives() {
    // A shot of 0 frames is a cut and the next, with a frame count, glides on from there; this
    // pair recurs through the scene. The wait of 125 outlasts the glide of 110.
    GubShot(Ease, 0, -40.5f, 756.0f, -470.2f, 0xFF54, 0xB0E5, 0xFFB2);
    GubShot(Ease, 110, -34.2f, 758.2f, -495.4f, 0x0154, 0xBAE5, 0xFFB2);
    EV_Wait(125);
    GubShot(Lin, 0, -22.3f, 751.1f, -518.4f, 0x0C29, 0x84A9, 0xFFE0);
    GubShot(Lin, 55, 15.9f, 766.0f, -529.8f, 0x0429, 0x6AA9, 0xFEE0);
    EV_Wait(55);
    GubShot(Lin, 50, 34.2f, 775.4f, -495.8f, 0x1029, 0x4DA8, 0xFEE0);
    EV_Wait(50);
    GubShot(Lin, 85, 28.5f, 769.9f, -480.7f, 0x1E29, 0x19A8, 0xFBE0);
    EV_Wait(25);
    // This change of view runs 140 frames: 85 pass below and 110 more after the next cut, so it
    // goes on across the cut and is over before the view is reset.
    View(Lin, 140, 0x29F5);
    EV_Wait(85);
    GubShot(Lin, 0, 83.2f, 749.7f, -491.5f, 0x0F29, 0x4BA8, 0xFEE0);
    GubShot(Lin, 80, 88.1f, 749.4f, -466.2f, 0x1329, 0x3DA8, 0xFEE0);
    EV_Wait(110);
    GubThen(GubLibraryAction(kGubWaits), 1.0f, kLoop, 8);
    View(Lin, 1, kNormalView);
    EV_Wait(1);
    GubShot(Ease, 0, 61.0f, 756.0f, -487.0f, 0x0B29, 0x81A9, 0xFFE0);
    Speak(0, 1367);
    EV_MoveTurnHoverPod(11.0f, 765.0f, -411.0f, 0, -22016, 0, 100, 0);
    EV_CameraMoveB(Ease, 60, 0x0B29, 0x74C2, 0xFFE0);
    EV_Wait(120);
    EV_SetHoverPodMode(5);
    WaitVoice();
    EV_MsgFadeOut();
    GubStands(0x0600, 0x92F3);
    EV_CameraLookOff();
    GubShot(Ease, 0, 27.8f, 778.6f, -477.6f, 0, 0x01F3, 0);
    Speak(1, 1368);
    EV_CameraMoveB(Ease, 25, 0x0400, 0x10F3, 0);
    EV_Wait(23);
    EV_CameraMoveA(Ease, 8, 27.0f, 778.8f, -479.4f);
    EV_Wait(40);
    EV_LookOff(Gub());
    EV_CameraMoveA(Ease, 0, 39.5f, 765.5f, -480.0f);
    EV_CameraMoveA(Ease, 100, 42.6f, 757.6f, -475.3f);
    // From here the camera follows the frog by itself; the next function releases it with
    // EV_CameraLookOff before its own shot sets new angles.
    EV_CameraLookAtTask(Ease, 0, Ev00DE.frog, 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(40);
    EV_MsgClose();
}

// Beats 10 to 16: the sky-blue gem shown, the frog gives up the yellow one.
void TheFrogGivesUpTheGem() {
    EV_SetPosition(Ev00DE.skyGem, 18.5f, 781.0f, -415.4f);
    EV_SetAngle(Ev00DE.skyGem, 0, 0, 0);
    PodPlays(kPodLaughs, 1.1f);
    Speak(2, 1369);
    EV_CameraLookOff();
    GubShot(Ease, 0, 14.3f, 781.9f, -414.0f, 0xEDB3, 0x6031, 0);
    EV_Wait(20);
    GubShot(Lin, 17, 21.7f, 785.4f, -419.9f, 0xEDB3, 0x6531, 0);
    EV_Wait(60);
    WaitVoice();
    EV_MsgClose();
    GubShot(Ease, 0, 56.5f, 747.6f, -460.8f, 0x056A, 0x2474, 0);
    EV_CameraMoveB(Ease, 140, 0x146A, 0x2474, 0x0800);
    View(Lin, 1, 0x1DDE);
    EV_Wait(170);
    View(Lin, 1, kNormalView);
    EV_Wait(1);
    GubShot(Ease, 0, 51.9f, 753.3f, -480.8f, 0xF66A, 0x7C74, 0);
    EV_CameraMoveA(Ease, 80, 51.4f, 752.0f, -475.0f);
    // The frog's motion is queued again at rising speeds; the waits add up to 30 + 30 + 20 = 80
    // frames, the length of the camera move started just before.
    constexpr struct {
        float speed;
        int32_t frames;
    } kHops[] = {{1.8f, 30}, {3.3f, 30}, {4.0f, 20}};
    for (const auto& hop : kHops) {
        FrogThen(Records.frogB, hop.speed);
        EV_Wait(hop.frames);
    }
    GubShot(Ease, 0, 48.7f, 748.6f, -455.3f, 0xFB6A, 0xEED9, 0);
    GubShot(Ease, 80, 44.4f, 749.5f, -459.0f, 0xFB6A, 0xDAD9, 0);
    EV_Wait(25);
    EV_SetShapeFrogAction(1);
    EV_Wait(55);
    EV_SetShapeFrogAction(6);
    FrogThen(Records.frogB, 0.9f);
    EV_Wait(10);
    // The yellow gem goes to the very spot the frog was made on, in the middle of the shape
    // actions, so that it appears where the frog is.
    EV_SetPosition(Ev00DE.yellowGem, 51.2f, 748.5f, -463.0f);
    EV_SetAngle(Ev00DE.yellowGem, 0, 0, 0);
    GubShot(Ease, 60, 41.6f, 747.5f, -465.2f, 0x0E6A, 0xBCD9, 0);
    FrogThen(Records.frogB, 0.5f);
    EV_Wait(40);
    EV_SetShapeFrogAction(0);
    EV_Wait(20);
    Task* gem = Ev00DE.yellowGem;
    // Reads the gem's real place for the particles, and falls back on the coordinates just given
    // to it if the task or its work is missing.
    const Vec3 at = gem && gem->work ? gem->work->position : Vec3{51.2f, 748.5f, -463.0f};
    Emitter({at.x, at.y, at.z - 0.5f}, 2, 22, 0.2f, 0.7f, kWhiteBits, kCyanBits);
    // The gem's move takes 110 frames and the wait 140; the emitter, freed 20 frames into the next
    // shot, outlasts the move.
    EV_SetMoveObj(Ev00DE.yellowGem, 51.2f, 748.35f, -463.0f, 49.1f, 748.35f, -466.0f, 110);
    EV_Wait(140);
    GubShot(Lin, 0, 47.4f, 749.3f, -490.6f, 0x0600, 0x88FB, 0x0080);
    EV_CameraMoveA(Lin, 70, 35.7f, 750.1f, -497.4f);
    EV_Wait(20);
    EV_FreeMurkoBitEmitter();
    EV_Wait(50);
}

// Beats 17 to 21: both gems fly into the fourth form, which changes.
void TheCreatureChanges() {
    // The yellow gem starts 40 frames ahead of the sky-blue one. Both are freed together after 30
    // + 15 + 70 = 115 frames more, so the yellow gem has 155 frames for its way and the other 115.
    EV_MoveAlongPath(Ev00DE.yellowGem, &Ev00DEYellowGemPath, 0.08f, kAbsolute);
    EV_CameraLookAtTask(Ease, 20, Ev00DE.yellowGem, 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(40);
    EV_MoveAlongPath(Ev00DE.skyGem, &Ev00DESkyGemPath, 0.25f, kAbsolute);
    EV_CameraMoveA(Lin, 140, 55.8f, 745.5f, -501.4f);
    EV_CameraLookAtTask(Ease, 20, Ev00DE.skyGem, 0.0f, 0.0f, 0.0f, 0);
    SlotSound(1, kSwirl, 110, -30);
    EV_Wait(30);
    SetMusic(kChangeMusic);
    // This burst sits close to the end of the yellow gem's way, (10.7, 780.5, -496.7), and the
    // next one close to the end of the sky-blue gem's, so moving the path ends in BindEv00DE means
    // moving these too.
    Emitter({11.0f, 780.0f, -497.2f}, 3, 10, 0.4f, 2.0f, kWhiteBits, kCyanBits);
    EV_Wait(15);
    // The free call names no emitter, so the scene frees one before it makes the next and has just
    // one alive at a time.
    EV_FreeMurkoBitEmitter();
    Emitter({14.8f, 777.1f, -495.0f}, 3, 11, 0.5f, 2.6f, 0xFF1E1EFFu, 0x008282FFu);
    EV_Wait(70);
    Ev00DE.fade = EV_CreateScreenFade(0.00002f, 0.3f, 1.0f, 1.0f, 1.0f);
    FreeTaskRef(Ev00DE.yellowGem);
    FreeTaskRef(Ev00DE.skyGem);
    // The fourth form goes and the boss pose takes its place with no wait between, under the fade
    // just made, so no frame passes with both there or neither.
    EV_FreeMurko4();
    EV_SetBossPoseBPos(-5.3f, 745.0f, -500.7f);
    EV_SetBossPoseBAng(0, 0x6800, 0);
    EV_BossPoseBAction2();
    PodPlays(kPodFlees, 1.1f);
    GubThen(GubEvMotion(kGubStartles), 1.2f, kLoop, 0);
    EV_CameraLookOff();
    GubShot(Ease, 0, 23.7f, 751.1f, -470.7f, 0x0700, 0x12D1, 0x0018);
    GubShot(Lin, 25, 26.7f, 784.6f, -464.4f, 0xEA00, 0x12D1, 0x0018);
    EV_FreeMurkoBitEmitter();
    EV_Wait(30);
    FadeStep(-0.01f);
    GubShot(Lin, 80, 51.3f, 757.8f, -436.4f, 0, 0x18D1, 0x0018);
    EV_Wait(80);
    FadeStep(-0.00000001f);
    StopEventSound(1);
    GubThen(GubEvMotion(kGubStartles), 1.4f, kLoop, 0);
    EV_LookOff(Gub());
    GubShot(Ease, 0, 15.0f, 783.8f, -420.6f, 0xF200, 0x6D0C, 0);
    GubShot(Ease, 90, 14.6f, 782.8f, -417.5f, 0xF254, 0x6D0C, 0);
    Speak(3, 1371);
    WaitVoice();
    EV_MsgFadeOut();
}

// Beats 22 to 28: Graxol wants the frog for the creature's tail.
void GraxolWantsTheFrog() {
    GubShot(Ease, 0, 56.8f, 750.2f, -473.2f, 0xFD50, 0x7E0C, 0);
    EV_CameraMoveA(Lin, 8, 50.8f, 750.2f, -473.5f);
    EV_Wait(17);
    GubShot(Ease, 0, 15.0f, 778.9f, -416.5f, 0xFF50, 0x680C, 0);
    EV_CameraMoveB(Ease, 80, 0x0550, 0x680C, 0);
    Speak(4, 1370);
    FrogThen(Records.frogB, 1.5f);
    EV_Wait(85);
    GubShot(Ease, 0, 58.6f, 758.0f, -470.5f, 0x0D50, 0x8F0C, 0);
    WaitVoice();
    EV_CameraLookOff();
    EV_MsgShow(Ev00DELines.Line(5));
    EV_PlayVoiceAfter(1372);
    GubShot(Ease, 0, 5.9f, 753.5f, -451.0f, 0x1154, 0x220C, 0);
    EV_CameraMoveA(Lin, 50, 28.3f, 752.7f, -470.2f);
    EV_Wait(50);
    GubShot(Ease, 0, 13.7f, 788.5f, -419.8f, 0xE354, 0x770C, 0);
    EV_CameraMoveA(Lin, 50, 13.0f, 786.0f, -416.8f);
    EV_Wait(90);
    GubShot(Ease, 0, 52.7f, 753.5f, -471.7f, 0x1154, 0x9A0C, 0xFB00);
    WaitVoice();
    EV_MsgClose();
    GubShot(Ease, 0, 32.2f, 795.8f, -474.3f, 0xEA54, 0x270C, 0xFB00);
    GubShot(Ease, 40, 38.7f, 771.8f, -471.0f, 0xF854, 0x270C, 0);
    EV_Wait(40);
    GubThen(GubLibraryAction(kGubWaits), 1.4f, kLoop, 0);
    EV_CameraMoveA(Ease, 0, 56.9f, 750.0f, -463.1f);
    EV_CameraMoveB(Ease, 100, 0x0454, 0x2D0C, 0);
    View(Ease, 100, 0x24FA);
    EV_Wait(120);
    View(Lin, 1, kNormalView);
    EV_Wait(1);
}

// Beats 29 to 33: the frog carried up to the creature and its tail taken;
// Graxol flees in a flash and Zibex comes.
void TheFrogIsTaken() {
    GubShot(Ease, 0, 80.9f, 763.0f, -460.7f, 0xF6CC, 0x40DA, 0x0100);
    GubShot(Ease, 100, 80.6f, 763.1f, -466.7f, 0xF7C8, 0x3ADA, 0x0200);
    FrogThen(Records.frogC, 1.0f);
    // The rise lasts 130 frames but 120 are waited, so the tailed motion is queued 10 frames
    // before the frog arrives.
    EV_SetMoveObj(Ev00DE.frog, 53.0f, 750.0f, -461.2f, 2.8f, 773.0f, -486.0f, 130);
    EV_Wait(120);
    FrogThen(Records.tailed, 1.0f);
    // The ref holds one fade, so the old one is freed before a new one is made, which leaves the
    // clean-up a single fade to free.
    FreeTaskRef(Ev00DE.fade);
    Ev00DE.fade = EV_CreateScreenFade(0.00002f, 0.3f, 0.6f, 0.6f, 1.0f);
    GubShot(Ease, 0, 8.9f, 773.7f, -486.0f, 0x0100, 0x3629, 0x0400);
    GubShot(Ease, 90, 9.6f, 771.6f, -481.3f, 0x123C, 0x3000, 0x0400);
    EV_Wait(40);
    EV_SetShapeFrogAction(2);
    PlayEventSoundOneShot(kCroak, 60, 0, 0);
    EV_Wait(60);
    PlayEventSoundOneShot(kCroak, 90, 0, 0);
    GubShot(Ease, 50, 6.8f, 771.6f, -482.3f, 0x053C, 0x3029, 0x0400);
    EV_Wait(50);
    EV_MsgFadeOut();
    EV_MsgClose();
    FreeTaskRef(Ev00DE.fade);
    GubShot(Ease, 0, -64.2f, 761.7f, -464.0f, 0x103C, 0xD229, 0x0400);
    GubShot(Ease, 80, -82.3f, 757.7f, -506.0f, 0x163C, 0xC929, 0x0400);
    Emitter({-35.4f, 791.2f, -523.9f}, 4, 10, 0.5f, 2.6f, 0xFFDCDCB4u, 0x00B4B428u);
    EV_Wait(20);
    SlotSound(2, kRush, 128, 20);
    Ev00DE.fade = EV_CreateScreenFade(0.01f, 0.3f, 1.0f, 1.0f, 0.95f);
    EV_Wait(60);
    FadeStep(-0.05f);
    GubShot(Ease, 0, -70.2f, 864.7f, -497.0f, 0xE03C, 0xD729, 0x0400);
    GubShot(Lin, 70, -28.2f, 820.7f, -445.0f, 0x083C, 0x0229, 0x0400);
    EV_Wait(70);
    GubShot(Lin, 140, -7.7f, 849.7f, -412.0f, 0xE83C, 0x0329, 0xFD00);
    StopEventSound(2);
    PlayEventSoundOneShot(kFlee, 128, -10, 0);
    EV_LookOff(Gub());
    // While the shot is high above the platform, Zibex and Gub are placed for the next beat.
    // Zibex's run is queued 5 + 40 + 40 = 85 frames before ZibexRunsUp makes him move.
    EV_SetPosition(Zibex(), 171.6f, 747.0f, -397.4f);
    EV_SetAngle(Zibex(), 0, 0x9600, 0);
    EV_SetPosition(Gub(), 66.1f, 759.5f, -458.3f);
    EV_SetAngle(Gub(), 0x0900, 0x9AF3, 0);
    EV_ClearMotionQueue(Zibex());
    ZibexThen(ZibexLibraryAction(kZibexRuns), 1.2f, kLoop, 0);
    EV_Wait(5);
    EV_Wait(40);
    PlayEventSoundOneShot(kWhoosh, 128, -10, 0);
    EV_Wait(40);
    EV_FreeMurkoBitEmitter();
}

// Beats 34 to 38: Zibex runs up; Gub wonders at the creature; Graxol goes.
void ZibexRunsUp() {
    EV_MoveToPointEx(Zibex(), 70.6f, 747.0f, -477.0f, 1.6f, 0.1f);
    EV_Wait(40);
    GubShot(Ease, 0, 39.5f, 756.7f, -469.4f, 0x0500, 0xB129, 0);
    EV_CameraMoveB(Ease, 90, 0x0500, 0xBB29, 0);
    SetMusic(kZibexMusic);
    // The limit of 600 keeps the scene from hanging if Zibex does not reach his point; the skid
    // sound and the stopping motion depend on this wait for their timing.
    WaitMoveEndWithin(Zibex(), 600);
    PlayEventSoundOneShot(kSkid, 100, 0, 0);
    EV_SetAngle(Zibex(), 0xF800, 0xB500, 0);
    ZibexThen(ZibexLibraryAction(kZibexStops), 1.4f, kOnce, 16);
    // The stopping motion plays once and is waited for, so that standing does not cut it off.
    WaitQueueEndWithin(Zibex(), 600);
    ZibexThen(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 4);
    NewFace(Zibex(), "CAAAAAAAAAAAAAAAAAAAAA");
    Speak(6, 1373);
    WaitVoice();
    EV_Wait(30);
    EV_ClearMotionQueue(Gub());
    GubShot(Ease, 0, 80.5f, 747.7f, -457.4f, 0x1303, 0x2C27, 0);
    GubShot(Ease, 100, 113.6f, 747.5f, -460.6f, 0x0C03, 0x3727, 0);
    View(Ease, 90, 0x25B0);
    EV_Wait(1);
    Speak(7, 1374);
    // At least 100 frames pass even when the voice is short, and a longer voice is then waited
    // out.
    EV_Wait(100);
    EV_WaitVoiceEnd();
    Speak(8, 1375);
    WaitVoice();
    EV_LookOff(Gub());
    EV_Wait(20);
    GubShot(Ease, 24, 95.6f, 752.7f, -456.6f, 0x0A03, 0x4C27, 0);
    Speak(9, 1376);
    ZibexThen(ZibexEvMotion(kZibexPoints), 0.7f, kOnce, 16);
    EV_Wait(10);
    EV_MoveToPointEx(Zibex(), 68.6f, 747.0f, -477.0f, 0.8f, 0.06f);
    WaitQueueEndWithin(Zibex(), 600);
    ZibexThen(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 4);
    Faces(Zibex(), 0xC000);
    GubThen(GubLibraryAction(kGubWaits), 1.0f, kLoop, 0);
    View(Lin, 1, kNormalView);
    EV_Wait(1);
    GubShot(Ease, 0, 31.0f, 777.7f, -411.9f, 0x02DD, 0x480C, 0);
    GubShot(Ease, 20, 27.4f, 778.1f, -416.6f, 0x05DD, 0x500C, 0);
    View(Lin, 1, 0x1C72);
    Speak(10, 1377);
    EV_Wait(20);
    GubShot(Ease, 34, 19.9f, 782.4f, -420.3f, 0xFADD, 0x620C, 0);
    EV_Wait(40);
    FreeTaskRef(Ev00DE.fade);
}

// Beats 39 to 43: Gub calls his frog; Zibex promises to win it back and
// runs off to the fight.
void ZibexPromises() {
    Speak(11, 1378);
    GubShot(Ease, 0, 89.4f, 762.0f, -470.0f, 0x0884, 0x4351, 0);
    GubStands(0xFCD0, 0xA0BA);
    View(Lin, 1, 0x2AAB);
    EV_Wait(1);
    EV_CameraMoveB(Ease, 70, 0x0884, 0x3E51, 0);
    EV_Wait(70);
    EV_SetPosition(Ev00DE.frog, -18.7f, 775.6f, -488.0f);
    Faces(Ev00DE.frog, 0x5700);
    Faces(Zibex(), 0x9600);
    GubShot(Ease, 0, 8.9f, 775.5f, -446.6f, 0x0084, 0x1A51, 0);
    GubShot(Ease, 80, 2.9f, 775.5f, -454.6f, 0x0084, 0x1851, 0);
    NewFace(Zibex(), "CCAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    Speak(12, 1379);
    WaitVoice();
    Faces(Gub(), 0xAC00);
    Faces(Zibex(), 0xA400);
    Task* gub = Gub();
    // Zibex looks at a point 8 units above Gub's origin until EV_LookOff further down, which comes
    // before his heading is set again for the next line.
    EV_LookAtTaskPoint(Zibex(), gub, 0.0f, 8.0f, 0.0f);
    Speak(13, 1380);
    View(Lin, 1, kNormalView);
    EV_Wait(1);
    GubShot(Ease, 0, 42.0f, 767.6f, -457.9f, 0xF184, 0xC551, 0);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), kEv00DEZibexAsksJapanese, kEv00DEZibexAsksEnglish);
    EV_Wait(5);
    EV_Wait(5);
    // Queued one behind the other without clearing: the reach plays once and the pleading loops
    // after it, so no wait is needed between the two calls.
    GubThen(GubEvMotion(kGubReaches), 0.9f, kOnce, 8);
    GubThen(GubEvMotion(kGubPleads), 1.0f, kLoop, 0);
    EV_Wait(40);
    EV_MsgFadeOut();
    EV_MsgClose();
    EV_LookOff(Zibex());
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "AAAAAAAAAAAAAAAAAAAAA", nullptr);
    Faces(Zibex(), 0xA400);
    EV_ClearMotionQueue(Zibex());
    ZibexThen(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 16);
    View(Lin, 1, kNormalView);
    EV_Wait(1);
    // The SetFaceFor call above gave letters for its first choice and null for its second; the
    // face is cleared for language 0 alone before the letters shared by both are set.
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "DCDEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    Speak(14, 1381);
    ZibexThen(ZibexEvMotion(kZibexPoints), 1.0f, kOnce, 1);
    ZibexThen(ZibexEvMotion(kZibexVows), 0.5f, kLoop, 4);
    EV_LookOff(Gub());
    EV_Wait(140);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_ClearMotionQueue(Zibex());
    ZibexThen(ZibexLibraryAction(kZibexRuns), 1.4f, kLoop, 0);
    GubShot(Ease, 0, 69.1f, 755.6f, -429.6f, 0x0584, 0x1B51, 0);
    GubShot(Ease, 80, 90.2f, 755.6f, -446.5f, 0x0984, 0x2751, 0);
    GubThen(GubLibraryAction(kGubWaits), 1.0f, kLoop, 16);
    // The run is not waited for; 80 frames later the next function cuts away, whether or not he
    // has arrived.
    EV_MoveToPointEx(Zibex(), -89.5f, 766.5f, -520.3f, 0.46f, 0.06f);
    EV_Wait(80);
}

// Beats 44 to 47: Gub's promise to his frog, the creature before him.
void GubPromises() {
    GubStands(kEv00DEGubTilt, kEv00DEGubHeading);
    GubShot(Ease, 0, 40.0f, 760.3f, -512.8f, 0xFC1D, 0x999A, 0xFFB2);
    GubShot(Ease, 80, 27.6f, 752.2f, -498.5f, 0x0190, 0x9C5A, 0xFFB0);
    EV_Wait(80);
    GubShot(Ease, 0, 49.4f, 764.3f, -456.8f, 0xF41D, 0xCA9A, 0);
    GubShot(Ease, 30, 55.4f, 765.5f, -449.1f, 0xF81D, 0xBC9A, 0);
    Speak(15, 1382);
    EV_Wait(30);
    GubShot(Ease, 0, 43.0f, 748.3f, -457.7f, 0x123A, 0xBE62, 0xFFB2);
    GubShot(Lin, 60, 42.3f, 760.0f, -467.4f, 0xFD3A, 0xAF62, 0xFFB2);
    EV_Wait(60);
    GubShot(Lin, 60, 49.8f, 761.3f, -464.2f, 0x023A, 0xAF62, 0xFFB2);
    EV_Wait(60);
    PlayEventSoundOneShot(kWhoosh, 128, -10, 0);
    GubShot(Ease, 0, 113.0f, 756.7f, -438.9f, 0x0D3A, 0x2F62, 0xFFB2);
    GubShot(Ease, 70, 114.5f, 749.1f, -449.0f, 0x0F3A, 0x2F62, 0xFFB2);
    EV_Wait(160);
    StopEventSound(1);
    // The last voice may outlast the camera work, so the line is closed only when the speech is
    // over.
    EV_WaitVoiceEnd();
    View(Lin, 1, 0x3111);
    EV_Wait(1);
    EV_MsgFadeOut();
    EV_MsgClose();
}

// The fight follows at once, so the controls stay off for it to give back.
// Gub is put where beat 44 puts him: a skip before it left him turned to
// 0x92F3 (beat 8) or on the raised spot of beat 33. The frog's shapes are
// reset before it goes, as the opening's clean-up does.
void CleanUp() {
    EV_CameraOff();
    EV_StopPlayer(0);
    EV_StopVoice();
    EV_FreeMurko4();
    EV_RemovePlayer(kEv00DEZibexSlot);
    EV_RemovePlayer(3);
    EV_RemovePlayer(4);
    // Moves set with EV_SetMoveObj act on the yellow gem and the frog, so they are ended before
    // those tasks are freed.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev00DE.yellowGem);
    FreeTaskRef(Ev00DE.skyGem);
    // The shape action names no frog, so it is asked for only while the frog's task exists.
    if (Ev00DE.frog.get() != nullptr) EV_SetShapeFrogAction(7);
    FreeTaskRef(Ev00DE.frog);
    EV_FreeHoverPod();
    EV_FreeMurkoBitEmitter();
    FreeTaskRef(Ev00DE.fade);
    EV_FreeBossPoseB();
    FreeEventSoundSlots();
    GubStands(kEv00DEGubTilt, kEv00DEGubHeading);
    EV_Wait(1);
}

} // namespace

void Ev00DEMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00DE);
        OnThePlatform();
        GraxolArrives();
        TheFrogGivesUpTheGem();
        TheCreatureChanges();
        GraxolWantsTheFrog();
        TheFrogIsTaken();
        ZibexRunsUp();
        ZibexPromises();
        GubPromises();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00DEHeader = {Ev00DEMain, Packs};

// Has to run before the scene plays, since the paths are all zeros and both gem lists null until
// then.
void BindEv00DE() {
    LayGemWay(YellowGemPoints, {51.2f, 751.5f, -462.9f}, {35.5f, 784.5f, -476.8f}, {10.7f, 780.5f, -496.7f});
    LayGemWay(SkyGemPoints, {17.9f, 781.5f, -415.2f}, {36.5f, 790.5f, -459.3f}, {13.3f, 776.5f, -494.9f});
    YellowList = ProgramTexlist("M_EM_YELLOW");
    SkyList = ProgramTexlist("M_EM_SKY");
    // A list that is not found is left out and the next takes its place, so with one missing the
    // null pair lands at Packs[4] and the table has no gap.
    std::size_t n = 0;
    for (const char* name : {"M_EM_YELLOW", "M_EM_SKY", "EV_GRAXMOBLE0", "MURKO4_COMMON", "SHAPE_FROG"})
        if (TexList* list = ProgramTexlist(name)) Packs[n++] = {name, list};
    Packs[n] = {nullptr, nullptr};
    // Without the frog's model the two plain records are bound to null. The plain and the tailed
    // frog have separate trees, so a record must be bound to the tree its motion is meant for.
    ObjectNode* frog = EffectModelSlots.frog ? EffectModelSlots.frog->object : nullptr;
    Records.frogB.Bind(frog, 48);
    Records.frogC.Bind(frog, 30);
    Records.tailed.Bind(EventActorModelSlots.frogTree, 30);
}
