// Torvy's new plane, the Vortalk 2, takes off in Orlumbra.
#include "events/scripts/torvy/ev0047.h"

#include <array>
#include <cstddef>

#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/red_gem.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev0017.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stages a scene as one straight script: Ev0047Main in Play mode wipes the work record, then runs
// a setup and four acts that start camera moves, sounds and motions and wait a set number of
// frames for them. The acts share the tasks held in Ev0047 and lean on what the act before left
// behind, such as a parked plane, a sound slot still playing or a screen gone black. CleanUp is a
// separate mode that puts back control, rider, sounds and doors from whatever point was reached.
// BindEv0047 has to fill the pack table and the rider link before the scene plays.
Ev0047Work Ev0047;
VortalkTwoRider Ev0047Rider;

// The leading byte is a literal of its own because \x takes in every hex digit after it: joined to
// a line starting with "Come", \x07 would become 0x7C. Lines are picked by index, so one added in
// the middle shifts the numbers given to Say.
constexpr EventMessageTable<8> Ev0047Lines = EnglishInEverySlot<8>({
    "\x07" "The moment has come at last!",                // 0 Torvy, voice 753
    "\x07" "My new plane should fly much better...",     // 1 Torvy, voice 754
    "\x07" "I've ironed out most of the problems.",      // 2 Torvy, voice 754
    "\x07" "Here goes!",                                 // 3 Torvy, voice 755
    "\x07" "Gem, do your work!",                         // 4 Torvy, voice 756
    "\x07" "Zibex! I'm coming!",                         // 5 Torvy, voice 757
    "\x07" "The Vortalk 2 is ready for take-off!",       // 6 Torvy, voice 758
    "\x07" "Off we go!",                                 // 7 Torvy, voice 758
});
static_assert(Ev0047Lines.AllCentred());

namespace {

constexpr Vec3 kRampFoot = {439.4f, -299.0f, 296.0f}, kRampTop = {440.0f, -271.0f, 321.0f};
constexpr int kRampPoints = 50, kTakeOffPoints = 178, kRunwayPoints = 100;

// i runs to 49 and is divided by 49, so the last point lands on kRampTop. From point to point the
// plane rises about 0.57 and goes 0.51 along z.
constexpr std::array<ActorPathPoint, kRampPoints> RampPoints() {
    std::array<ActorPathPoint, kRampPoints> points{};
    for (int i = 0; i < kRampPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kRampPoints - 1);
        points[static_cast<std::size_t>(i)] = {-12, 0, 0, 0, kRampFoot.x + (kRampTop.x - kRampFoot.x) * t,
                                               kRampFoot.y + (kRampTop.y - kRampFoot.y) * t,
                                               kRampFoot.z + (kRampTop.z - kRampFoot.z) * t};
    }
    return points;
}

// Down the runway toward +z, dipping 8.7 half-way, to z 990; then climbing
// and turning off toward -x, its nose up and its heading swinging round.
constexpr std::array<ActorPathPoint, kTakeOffPoints> TakeOffPoints() {
    constexpr Vec3 from = {439.9f, -271.2f, 436.5f}, lift = {439.9f, -271.2f, 990.0f};
    constexpr Vec3 bend = {439.9f, -240.0f, 1800.0f}, to = {49.2f, -124.2f, 2259.1f};
    std::array<ActorPathPoint, kTakeOffPoints> points{};
    for (int i = 0; i < kTakeOffPoints; ++i) {
        ActorPathPoint& p = points[static_cast<std::size_t>(i)];
        if (i < kRunwayPoints) {
            // Dividing by 100 and not 99 stops the runway one step short: point 99 has t = 0.99
            // and z 984.5, and point 100 opens the climb at z 990. With 99 the two parts would
            // share a point and the plane would hang there for a step.
            const float t = static_cast<float>(i) / static_cast<float>(kRunwayPoints);
            p = {0, 0, 0, 0, from.x, from.y - 8.7f * 4.0f * t * (1.0f - t), from.z + (lift.z - from.z) * t};
            continue;
        }
        const float t = static_cast<float>(i - kRunwayPoints) / static_cast<float>(kTakeOffPoints - 1 - kRunwayPoints);
        // Weights of a quadratic curve from lift to the end point, pulled toward bend; they add up
        // to 1. bend has the same x as lift, so the climb leaves the runway straight ahead before
        // it turns. Half-way, 0.25, 0.5 and 0.25 give x 342.2 and z 1712.3.
        const float a = (1.0f - t) * (1.0f - t), b = 2.0f * t * (1.0f - t), c = t * t;
        // The angle bytes count 256 to a turn: the first eases from -16 back to level while the
        // heading goes from 0 to -48, or 67.5 degrees.
        p = {static_cast<int8_t>(-static_cast<int>(16.0f * (1.0f - t))), static_cast<int8_t>(-static_cast<int>(48.0f * t)),
             0, 0, a * lift.x + b * bend.x + c * to.x, a * lift.y + b * bend.y + c * to.y,
             a * lift.z + b * bend.z + c * to.z};
    }
    return points;
}

// These tables must last as long as the program, since the ActorPath records below hold pointers
// into them.
constexpr auto kRampTrack = RampPoints();
constexpr auto kTakeOffTrack = TakeOffPoints();

} // namespace

const ActorPath Ev0047Ramp = {kRampPoints, kRampTrack.data()};
const ActorPath Ev0047TakeOff = {kTakeOffPoints, kTakeOffTrack.data()};

namespace {

// The acts use sound slots 0 to 4, so another slot needs kSoundSlots raised. Sounds started with
// kSoundFrames are given far longer than their shots and are ended by StopEventSound.
constexpr int32_t kSoundSet = 89, kSoundSlots = 5, kSoundFrames = 1800, kMusic = 93;
constexpr int32_t kFacing = 0x532D;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr Vec3 kTorvyAt = {1413.8f, 201.8f, 813.5f};
constexpr Vec3 kFlashAt = {442.0f, -268.5f, 960.0f};
constexpr int16_t kFlash = 0;
constexpr float kFadeIn = 1.0f / 60.0f;

TexPackTableEntry Packs[4];

// Looked up afresh on each call. Plane and Gem have a task to give only once Setting has created
// them.
Task* Torvy() { return EV_GetPlayer(0); }
Task* Plane() { return Ev0047.plane; }
Task* Gem() { return Ev0047.gem; }
// Torvy's gem motion n with the gem's motion n; `fresh` clears both first.
void HoldTheGem(int n, float speed, uint8_t mode, uint8_t blend, bool fresh) {
    HoldTheRedGem(Gem(), n, speed, mode, blend, fresh);
}
// The queue is emptied first so that the new speed replaces the looping entry instead of lining up
// behind it. Speed 0 holds the plane in a still pose, as during the climb up the ramp.
void PlaneRuns(float speed) {
    EV_ClearMotionQueue(Plane());
    EV_QueueAction(Plane(), VortalkTwoAction(), VortalkTwoTexlist(), speed, kLoop, 0);
}
// Leaves the voice alone: recordings 754 and 758 each run on over two lines, so the second line
// must not start them again.
void Say(int line) { EV_MsgShow(Ev0047Lines.Line(static_cast<std::size_t>(line))); }
void SayWithVoice(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    Say(line);
}
void HideTheRider() { Ev0047Rider.Hide(); }
void ShowTheRider() { Ev0047Rider.Show(); }
void Lens(int32_t frames, int32_t angle) { EV_CameraPerspective(EventCurve::Linear, frames, angle); }
void Doors(uint8_t command) { EventFlags[kEv0047DoorsFlag] = command; }
void Place(Task* t, Vec3 at) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, kFacing, 0);
}

void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    // The flash is made at size zero and so stays out of sight; TheTakeOff gives it a size when it
    // is wanted.
    EV_CreateSpriteOnTask(nullptr, kFlash, kFlashAt.x, kFlashAt.y, kFlashAt.z, EightPictureEffectList());
    EV_SetSpriteSlotSize(kFlash, 0.0f, 0.0f);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    Doors(0);
    EV_CreateEffect(Ev0047.plane.Into(), -738.9f, 1120.0f, 3336.6f, 0, 0xF000, 0);
    Place(Torvy(), kTorvyAt);
    EV_CreateEffect(Ev0047.gem.Into(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, 0x8000, 0);
    EV_SetGroundFlags(Gem(), 0);
    Place(Gem(), kTorvyAt);
    HoldTheGem(1, 1.0f, kLoop, 8, true);
}

// Torvy, gem in hand, talks of his new plane.
void TorvyTalks() {
    // A shot given 0 frames cuts to its place, one with a count glides there. Neither holds up the
    // script, so the waits that follow have to add up to the time each move needs.
    EventShot(EventCurve::Linear, 0, 1377.4f, 271.6f, 843.4f, 0x1000, 0xDD00, 0xFF00);
    EV_CameraMoveA(EventCurve::Linear, 50, 1382.9f, 253.1f, 838.1f);
    EV_Wait(10);
    Place(Torvy(), kTorvyAt);
    EV_Wait(35);
    // The plane is parked at the ramp foot while the camera is on Torvy, some 500 units above it,
    // so that UpTheRamp finds it in place.
    EV_SetGroundFlags(Plane(), 0);
    Place(Plane(), kRampFoot);
    EV_CameraMoveA(EventCurve::Linear, 110, 1396.7f, 209.7f, 826.6f);
    EV_Wait(109);
    EventShot(EventCurve::Linear, 70, 1399.0f, 202.3f, 824.6f, 0x0F00, 0xDD00, 0);
    EV_Wait(10);
    EV_SetFaceAnim(Torvy(), "FED");
    SayWithVoice(0, 753);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(10);
    Lens(100, 0x3C72);
    EventShot(EventCurve::Linear, 100, 1402.7f, 202.9f, 816.9f, 0x1016, 0xC0E8, 0xFFFF);
    EV_Wait(20);
    EV_SetFaceAnim(Torvy(), "DEC");
    SayWithVoice(1, 754);
    EV_Wait(60);
    EV_CameraMoveA(EventCurve::Linear, 110, 1402.6f, 202.9f, 810.9f);
    Say(2);
    EV_Wait(20);
    EV_Wait(90);
    EventShot(EventCurve::Linear, 0, 1421.0f, 205.4f, 814.8f, 0x1000, 0x3900, 0xFE00);
    EV_CameraPerspective(EventCurve::Cosine, 30, 0x27D2);
    EV_PlayVoiceAfter(755);
    EV_SetFaceAnim(Torvy(), "FE");
    Say(3);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
}

// He holds the gem up to it and calls to Zibex.
void TheGemGlows() {
    // Motions go in pairs, one played once and a loop queued behind it to hold the pose. Only the
    // first call clears the queue; motions 4 and 5 further down join on behind the loop of 3.
    HoldTheGem(2, 1.0f, kOnce, 8, true);
    HoldTheGem(3, 1.0f, kLoop, 0, false);
    Lens(110, 0x29F5);
    EventShot(EventCurve::Linear, 110, 1423.0f, 204.6f, 814.1f, 0x0E00, 0x3E00, 0xFE00);
    EV_PlayVoiceAfter(756);
    EV_SetFaceAnim(Torvy(), "D");
    Say(4);
    EV_Wait(50);
    SetMusic(kMusic);
    HoldTheGem(4, 1.0f, kOnce, 8, false);
    HoldTheGem(5, 1.0f, kLoop, 0, false);
    EV_Wait(40);
    EV_PlayVoiceAfter(757);
    SetFaceFor(Torvy(), "EAEP", "EAEPP");
    Say(5);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    // At 1/60 a frame the black is full after 60 frames. The waits of 40 and 30 below pass that,
    // so the cut to the ramp is hidden.
    Ev0047.fade = EV_CreateScreenFade(kFadeIn, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_MsgClose();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(40);
    PlayEventSoundOneShot(1333, 0, 0, 0);
    EV_Wait(30);
}

// Far below, the plane climbs its ramp and waits at the top.
void UpTheRamp() {
    StartEventSound(0, 1335, kSoundFrames);
    Place(Torvy(), {1527.3f, 192.8f, 694.5f}); // out of the way
    Place(Gem(), {1527.3f, 192.8f, 694.5f});
    // Torvy and the gem have been moved under the black; a step of -0.1 now clears it in about ten
    // frames.
    EV_SetScreenFadeStep(Ev0047.fade, -0.1f);
    PlaneRuns(0.0f);
    HideTheRider();
    EV_MoveAlongPath(Plane(), &Ev0047Ramp, 0.71f, 0);
    EventShot(EventCurve::Linear, 0, 453.9f, -295.4f, 295.2f, 0x0700, 0x44E0, 0xFFE0);
    EV_Wait(5);
    EventShot(EventCurve::Linear, 50, 453.8f, -281.2f, 305.9f, 0x1700, 0x64D0, 0xFF00);
    EV_Wait(50);
    StopEventSound(0);
    EventShot(EventCurve::Linear, 0, 404.9f, 374.5f, 1676.3f, 0xF1D0, 0x0660, 0);
    StartEventSound(1, 1338, kSoundFrames);
    SetEventSoundParamA(1, -30, 1);
    EV_CameraMoveA(EventCurve::Linear, 130, 416.5f, 137.4f, 1743.2f);
    EV_Wait(130);
    StopEventSound(1);
    PlaneRuns(1.0f);
    Lens(1, 0x471C);
    EventShot(EventCurve::Linear, 0, 435.3f, -270.7f, 291.5f, 0x0149, 0x8381, 0xFF00);
    StartEventSound(0, 1335, kSoundFrames);
    SetEventSoundParamA(0, -20, 1);
    EV_CameraMoveA(EventCurve::Linear, 60, 444.3f, -270.5f, 291.7f);
    Lens(60, 0x3111);
    EV_Wait(60);
    StopEventSound(0);
    Lens(1, 0x3111);
    EventShot(EventCurve::Linear, 0, 407.4f, -248.9f, 1034.2f, 0x0BD4, 0xF561, 0);
    StartEventSound(3, 1338, kSoundFrames);
    EV_CameraMoveA(EventCurve::Linear, 50, 410.5f, -289.3f, 1022.5f);
    EV_Wait(49);
    // This move takes 70 frames but only 10 are waited here. The first wait of 60 in TheTakeOff
    // lets it finish, and sound slot 3 is stopped there too.
    EV_CameraMoveA(EventCurve::Linear, 70, 411.8f, -306.4f, 1017.7f);
    EV_Wait(10);
}

// The doors open, the plane runs down the runway and takes off.
void TheTakeOff() {
    Doors(kEv0047DoorsOpen);
    StartEventSound(2, 1334, kSoundFrames);
    SetEventSoundParamA(2, 120, 1);
    EV_Wait(60);
    StopEventSound(2);
    StopEventSound(3);
    // The command goes back to 0 so that the doors can be told to open a second time, five frames
    // into the next view, from behind the plane.
    Doors(0);
    Lens(1, 0x2000);
    EventShot(EventCurve::Linear, 0, 435.3f, -274.0f, 308.0f, 0x05D0, 0x9600, 0x0200);
    EventShot(EventCurve::Linear, 80, 433.6f, -273.6f, 311.7f, 0x05D0, 0xAC00, 0x0200);
    EV_Wait(5);
    Doors(kEv0047DoorsOpen);
    PlayEventSoundOneShot(1334, -40, 0, 0);
    EV_Wait(25);
    PlaneRuns(2.0f);
    SayWithVoice(6, 758);
    EV_Wait(60);
    Say(7);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    // Only the start of this run is seen: 10 of its 120 frames pass, about 44 of 525 units at an
    // even pace. The mover is then cleared, or it would go on pulling at the plane once the path
    // takes over.
    EV_SetMoveObj(Plane(), kRampTop.x, kRampTop.y, kRampTop.z, 440.0f, -268.0f, 846.0f, 120);
    EV_Wait(10);
    EV_ClearMoveObjAll();
    EV_ClearMotionQueue(Plane());
    EventShot(EventCurve::Linear, 0, 439.0f, -275.0f, 370.9f, 0x0200, 0x8000, 0);
    StartEventSound(4, 1337, kSoundFrames);
    EV_CameraMoveA(EventCurve::Linear, 40, 438.9f, -271.6f, 961.1f);
    // 30 + 4 + 6 frames fill the 40-frame rush of the camera down the runway, with the flash
    // showing for the last 6.
    EV_Wait(30);
    PlaneRuns(2.0f);
    EV_Wait(4);
    PlayEventSoundOneShot(1339, 120, 0, 0);
    EV_SetSpriteSlotSize(kFlash, 1.8f, 1.8f);
    EV_Wait(6);
    EV_SetSpriteSlotSize(kFlash, 0.0f, 0.0f);
    StopEventSound(4);
    EV_CameraFollowOff();
    // The ramp path leaves the queue first, so the take-off begins at its own first point without
    // waiting behind it.
    EV_ClearPathQueue(Plane());
    EventShot(EventCurve::Linear, 0, 470.1f, -292.9f, 1009.9f, 0x08D0, 0x0E00, 0xFF00);
    EV_MoveAlongPath(Plane(), &Ev0047TakeOff, 1.0f, 0);
    EV_CameraLookAtTask(EventCurve::Cosine, 1, Plane(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(54);
    PlayEventSoundOneShot(1339, 120, 0, 0);
    // The size is not set back this time; the flash stays until its slot is deleted, when the
    // screen is already black.
    EV_SetSpriteSlotSize(kFlash, 1.8f, 1.8f);
    EV_Wait(83);
    // 43 + 18 = 61 frames follow, just enough for the black to fill at 1/60 a frame before the
    // sprite goes and the rider is shown.
    Ev0047.fadeOut = EV_CreateScreenFade(kFadeIn, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(43);
    EV_ClearMotionQueue(Plane());
    EV_Wait(18);
    EV_DeleteSpriteSlot(kFlash);
    ShowTheRider();
}

// The doors are left open, as the take-off leaves them, however far it got.
void CleanUp() {
    // Repeats steps the last act has done already when the scene ran to its end, because a scene
    // cut short may not have reached them. The plane's path is cleared while its task still
    // exists, before the reference is freed.
    EV_CameraOff();
    EV_EnableControl();
    EV_ClearPathQueue(Plane());
    ShowTheRider();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    FreeTaskRef(Ev0047.gem);
    FreeTaskRef(Ev0047.plane);
    FreeEventSoundSlots();
    FreeTaskRef(Ev0047.fade);
    FreeTaskRef(Ev0047.fadeOut);
    EV_DeleteSpriteSlot(kFlash);
    Doors(kEv0047DoorsOpen);
}

} // namespace

// The work record is cleared before Setting so that no task reference from an earlier run is taken
// for a live one. Modes other than these two do nothing.
void Ev0047Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0047);
        Setting();
        TorvyTalks();
        TheGemGlows();
        UpTheRamp();
        TheTakeOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the address of Packs, so the rows BindEv0047 writes later are seen through it.
const EventHeader Ev0047Header = {Ev0047Main, Packs};

void BindEv0047() {
    BindEv0017(); // its packs and path, as when this scene's binding ran first
    // The rider is bound once; a later call keeps the record already made.
    if (Ev0047Rider.rider == nullptr) Ev0047Rider.Bind();
    Packs[0] = {"M_EM_RED", EventActorModelSlots.redGemTexlist};
    Packs[1] = {"EV_VT2BEFORE_WITH_ZIBEX", VortalkTwoTexlist()};
    Packs[2] = {nullptr, EightPictureEffectList()};
    Packs[3] = {nullptr, nullptr};
    BindTorvyGemMotions();
}
