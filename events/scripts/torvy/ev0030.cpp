// Torvy's plane fails over Vellgrove and comes down.
#include "events/scripts/torvy/ev0030.h"

#include <array>
#include <initializer_list>

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays one story event as a fixed run of timed steps: a plane cruises, shakes, dives over a city
// and climbs away until the screen fades. Ev0030Main starts each play by clearing the shared
// Ev0030 work, then calls the step functions in order. They pass the plane, puffs, sky and fade
// tasks on through that work and rely on movers, sounds and camera settings left running by the
// step before. BindEv0030 has to fill the pack table and the sky list before the event is played.
// The clean-up mode releases whatever Play has made.
Ev0030Work Ev0030;

namespace {

// The order is fixed by the voices: Say(k) plays voice 616 + k, so a line moved here would speak
// with another's voice. The \x07 stands in a literal of its own because a hex escape swallows
// every hex digit after it, such as the E of "Everything".
constexpr std::array<const char*, 9> kLines = {
    "\x07" "Everything's running smoothly.",     // 0 Torvy, voice 616
    "\x07" "All systems go. Full speed ahead!",  // 1 Torvy, voice 617
    "\x07" "Huh? Something's not right...",      // 2 Torvy, voice 618
    "\x07" "Whoaaaaaaaaa!",                      // 3 Torvy, voice 619
    "\x07" "Nngh...!",                           // 4 Torvy, voice 620
    "\x07" "She won't answer! Mayday, mayday!",  // 5 Torvy, voice 621
    "\x07" "I'm going down!",                    // 6 Torvy, voice 622
    "\x07" "Nngh...!",                           // 7 Torvy, voice 623
    "\x07" "Look out below!",                    // 8 Torvy, voice 624
};

// Path A, relative to where the plane starts: up to 139 over it while
// drifting 70 toward -x, then back down to 23 over it, 123 toward -x.
constexpr std::array<ActorPathPoint, 100> PathA() {
    std::array<ActorPathPoint, 100> points{};
    // The peak lies at 57% of the way, where x is -123 * 0.57, about -70. Both halves are
    // parabolas that meet there at height 139 with no slope, so the climb turns into the fall
    // without a kink.
    constexpr float kTop = 0.57f;
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) / 99.0f;
        const float up = t <= kTop ? 1.0f - (1.0f - t / kTop) * (1.0f - t / kTop) : 0.0f;
        const float down = t > kTop ? (t - kTop) / (1.0f - kTop) : 0.0f;
        const float y = t <= kTop ? 139.0f * up : 139.0f - 116.0f * down * down;
        points[static_cast<size_t>(i)] = {0, 0, 0, 0, -123.0f * t, y, 0.0f};
    }
    return points;
}

// N points from `from` to `to`, raised by `bump` at the middle.
template <int N> constexpr std::array<ActorPathPoint, N> Arc(Vec3 from, Vec3 to, float bump) {
    // N must be at least 2, since t divides by N - 1. The term 4t(1 - t) is 0 at both ends and 1
    // at the middle, so the ends stay exact. On path C, point 52 of 0 to 104 has t = 0.5 and y =
    // 199.4 + 130 = 329.4.
    std::array<ActorPathPoint, N> points{};
    for (int i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(N - 1);
        points[static_cast<size_t>(i)] = {0, 0, 0, 0, from.x + (to.x - from.x) * t,
                                          from.y + (to.y - from.y) * t + bump * 4.0f * t * (1.0f - t),
                                          from.z + (to.z - from.z) * t};
    }
    return points;
}

constexpr auto kPathAPoints = PathA();
// Down over the city, falling a little faster at first.
constexpr auto kPathBPoints = Arc<200>({608.7f, 465.6f, 996.8f}, {501.6f, 116.4f, 1041.1f}, -40.0f);
// Off toward -x, up to about 330 and down again.
constexpr auto kPathCPoints = Arc<105>({214.3f, 218.0f, 1658.6f}, {-265.8f, 180.8f, 1617.2f}, 130.0f);

} // namespace

constexpr EventMessageTable<9> Ev0030Lines = EnglishInEverySlot<9>(kLines);
static_assert(Ev0030Lines.AllCentred());
// The paths hold only a count and a pointer, so the point arrays must stay at namespace scope.
const ActorPath Ev0030PathA = {static_cast<int32_t>(kPathAPoints.size()), kPathAPoints.data()};
const ActorPath Ev0030PathB = {static_cast<int32_t>(kPathBPoints.size()), kPathBPoints.data()};
const ActorPath Ev0030PathC = {static_cast<int32_t>(kPathCPoints.size()), kPathCPoints.data()};

namespace {

constexpr int32_t kSoundSet = 74, kSoundSlots = 5, kHeld = 1800;
constexpr int32_t kEngine = 1333, kCough = 1325, kRattle = 1326, kCrash = 1335;
constexpr int32_t kMusic = 25;
constexpr int32_t kFirstVoice = 616;
// The plane's motion table: cruising, the cough (then 2), shaking, falling.
constexpr uint32_t kCough1 = 1, kFalling = 3;
// Where the plane is put for the close shots in the sky; the puffs are placed a few units from it
// in Opening.
constexpr Vec3 kHigh = {321.0f, 933.8f, 750.8f};

// Three packs and a closing null pair; another pack needs a larger array.
TexPackTableEntry Packs[4];
TexList* SkyTexlist = nullptr;

Task* Plane() { return Ev0030.plane; }

void Line(std::size_t k) { EV_MsgShow(Ev0030Lines.Line(k)); }
// Voice and text start together here; a caller that wants the text later plays the voice itself
// and calls Line.
void Say(std::size_t k) {
    EV_PlayVoiceAfter(kFirstVoice + static_cast<int32_t>(k));
    Line(k);
}

// The plane's rotation, kept as given: it is an object, not a player.
void Turn(int32_t x, int32_t y, int32_t z) {
    if (Task* plane = Plane()) {
        TaskWork* tw = plane->work;
        tw->rotation.x = x;
        tw->rotation.y = y;
        tw->rotation.z = z;
    }
}

// The camera's pitch jerked through `pitches` at yaw `yaw`, each move over
// `frames` and `gap` frames after the one before; the last leaves no gap
// when `settle` is false.
void Shake(uint8_t curve, int32_t frames, int32_t gap, int32_t yaw, std::initializer_list<int32_t> pitches,
           bool settle) {
    // Masking to 16 bits lets callers write pitches below zero: -0x0800 becomes 0xF800. The gaps
    // used are shorter than the moves, so each jerk cuts off the one before and the camera never
    // rests. Seven pitches with a gap of 3 and no settling take 6 * 3 = 18 frames.
    std::size_t k = 0;
    for (int32_t pitch : pitches) {
        EV_CameraMoveB(curve, frames, pitch & 0xFFFF, yaw, 0);
        if (++k < pitches.size() || settle) EV_Wait(gap);
    }
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    Ev0030.sky = EV_CreateScreenSprite(SkyTexlist, 1);
    EV_SetScreenSpriteParam(Ev0030.sky, 0);
    EV_SetScreenSpriteDepth(Ev0030.sky, -790.0f);
    Ev0030.puffs = EV_CreateSpinFxEmitter();
    // The emitter's settings are changed only if it has some to give.
    if (SpriteFxParams* d = SpinFxEmitterDesc(Ev0030.puffs)) {
        d->size = 1.2f;
        d->frameStep = 0.09f;
        d->a = 0.9f;
        d->r = d->g = d->b = 0.3f;
    }
    EV_SetPosition(Ev0030.puffs, 313.0f, 933.4f, 752.3f);
    // The plane is the head actor, which is why EV_SetHeadActorMotion, which takes no task, drives
    // it throughout. It starts where the first mover in AcrossTheSky picks it up.
    EV_CreateObjectFunc(Ev0030.plane.Into(), EV_CreateHeadActor, 400.0f, 470.0f, 400.0f, 0, 0, 0);
}

void AcrossTheSky() {
    EventShot(EventCurve::Cosine, 0, 103.7f, 247.7f, 1002.0f, 0x0E00, 0xFB00, 0);
    StartEventSound(0, kEngine, kHeld);
    SetEventSoundParamA(0, -65, 1);
    EV_SetMoveObj(Plane(), 400.0f, 470.0f, 400.0f, 180.0f, 470.0f, 400.0f, 180);
    EV_Wait(180);
    // The mover is dropped before the plane is placed by hand, so that the two do not both set its
    // position.
    EV_ClearMoveObjAll();
    EV_FadeScreenSprite(Ev0030.sky, 1.0f, 1);
    EV_SetPosition(Plane(), kHigh.x, kHigh.y, kHigh.z);
    EV_CreateCameraParticles(2.2f, 8);
    EventShot(EventCurve::Linear, 0, 323.2f, 941.0f, 762.3f, 0xF100, 0, 0);
    SetEventSoundParamA(0, -30, 1);
    EventShot(EventCurve::Linear, 140, 315.8f, 941.0f, 759.5f, 0xF100, 0xED00, 0);
    EV_Wait(50);
    // Say is not used here because the text comes 5 frames after the voice.
    EV_PlayVoiceAfter(kFirstVoice);
    EV_Wait(5);
    Line(0);
    EV_Wait(35);
    EV_MsgClose();
    EventShot(EventCurve::Linear, 130, 314.9f, 942.0f, 767.9f, 0xF800, 0xED00, 0);
    Say(1);
    EV_WaitVoiceEnd();
    EV_Wait(20);
}

void TheEngineCoughs() {
    EventShot(EventCurve::Cosine, 0, 308.0f, 930.9f, 760.9f, 0x0C00, 0xDF00, 0);
    EV_CameraMoveA(EventCurve::Cosine, 95, 305.7f, 930.9f, 759.0f);
    EV_Wait(110);
    EV_SetHeadActorMotion(kCough1, 2.1f);
    EV_CameraMoveB(EventCurve::Cosine, 4, 0x1100, 0xDF00, 0);
    StartEventSound(2, kCough, kHeld);
    EV_Wait(3);
    // No last gap: the cough has to stop with the final jerk, and the wait after it holds the view
    // still.
    Shake(EventCurve::Cosine, 4, 3, 0xDF00, {0x0500, 0x0F00, 0x0900, 0x0D00, 0x0A00, 0x0C00, 0x0A00}, false);
    StopEventSound(2);
    EV_Wait(37);
    EV_SetHeadActorMotion(kFalling, 0.1f);
    EV_CameraPerspective(EventCurve::Cosine, 1, 0x216C);
    EventShot(EventCurve::Cosine, 0, 316.2f, 940.1f, 760.0f, 0xF900, 0xE500, 0);
    EV_Wait(1);
    Say(2);
    EV_SetHeadActorMotion(kFalling, 1.4f);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

void ItShakes() {
    constexpr int32_t kYaw = 0x4100;
    SetMusic(kMusic);
    EV_SetScreenSpriteDepth(Ev0030.sky, -700.0f);
    EV_CameraPerspective(EventCurve::Cosine, 1, 0x3C72);
    EventShot(EventCurve::Linear, 0, 322.0f, 939.7f, 750.7f, 0xEE00, kYaw, 0);
    EV_SetHeadActorMotion(kFalling, 0.2f);
    EV_Wait(20);
    StartEventSound(1, kRattle, kHeld);
    SetEventSoundParamA(1, -30, 1);
    // Twelve pitches without settling take 11 * 3 = 33 frames; then the rattle stops for a lull of
    // 37 before it returns with wider jerks.
    Shake(EventCurve::Linear, 4, 3, kYaw,
          {0xEE00, 0xF000, 0xEC00, 0xEF00, 0xED00, 0xF000, 0xEC00, 0xEF00, 0xED00, 0xEC00, 0xEF00, 0xEC00}, false);
    StopEventSound(1);
    EV_Wait(37);
    SetSpinFxEmitterPeriod(Ev0030.puffs, 6);
    EV_FreeCameraParticles();
    StartEventSound(1, kRattle, kHeld);
    SetEventSoundParamA(1, 0, 1);
    Shake(EventCurve::Linear, 4, 3, kYaw, {0xF500, 0xE400, 0xF500, 0xE400, 0xF400, 0xE500, 0xF500, 0xE500, 0xF400},
          true);
    Shake(EventCurve::Linear, 3, 2, kYaw, {0xE500, 0xF500, 0xE600, 0xF500, 0xE600}, true);
    Say(3);
    SetSpinFxEmitterPeriod(Ev0030.puffs, 3);
    Shake(EventCurve::Linear, 3, 2, kYaw,
          {-0x0800, -0x1D00, -0x0700, -0x1E00, -0x0800, -0x1D00, -0x0700, -0x1E00, -0x0800, -0x1D00, -0x0700,
           -0x1E00, -0x0700, -0x1E00},
          true);
    Shake(EventCurve::Linear, 3, 1, kYaw, {-0x0600}, true);
    Shake(EventCurve::Linear, 3, 2, kYaw, {-0x1F00, -0x0600, -0x1F00, -0x0600, -0x1F00}, false);
    EV_MsgClose();
    // Each pair must settle, or the next pair's first move would replace this one's second in the
    // same frame. The seven pairs take 7 * 2 * 2 = 28 frames.
    for (int pair = 0; pair < 7; ++pair) Shake(EventCurve::Linear, 3, 2, kYaw, {-0x0500, -0x2000}, true);
    SetSpinFxEmitterPeriod(Ev0030.puffs, 2);
    EV_CreateCameraParticles(1.0f, 5);
    EV_Wait(15);
}

void ItVeersAndDives() {
    EV_SetMoveObjFollow(Ev0030.puffs, 0.0f, 0.0f, 0.0f, 9999, Plane());
    EV_SetHeadActorMotion(kFalling, 1.0f);
    EventShot(EventCurve::Linear, 0, 323.7f, 931.4f, 835.4f, 0, 0, 0);
    SetEventSoundParamB(0, -100, 40);
    // At 1.5 points a frame the path is cleared after 33 frames, near point 49 of 99. The plane is
    // then about 137 up, just short of the peak, so the path's downward half is not flown here.
    EV_MoveAlongPath(Plane(), &Ev0030PathA, 1.5f, kControlPathRelative);
    EV_Wait(5);
    EV_Wait(28);
    EV_StopVoice();
    // The path has to let go of the plane before the mover below takes it over.
    EV_ClearPathQueue(Plane());
    EV_Wait(6);
    SetEventSoundParamB(0, 100, 1);
    EV_Wait(1);
    SetEventSoundParamB(0, -100, 50);
    Turn(0, 0x4000, 0x1000);
    EV_SetMoveObj(Plane(), 400.0f, 1000.0f, 820.0f, 250.0f, 850.0f, 790.0f, 50);
    EV_Wait(3);
    EV_Wait(28);
    EV_StopVoice();
    EV_Wait(20);
    SetEventSoundParamB(0, 100, 50);
    Turn(0, 0xDD00, 0x1000);
    // This leg is set for 55 frames, but DownOverTheCity clears it after the wait of 35 below.
    EV_SetMoveObj(Plane(), 200.0f, 850.0f, 650.0f, 370.0f, 960.0f, 880.0f, 55);
    Say(4);
    EV_Wait(35);
}

void DownOverTheCity() {
    EV_ClearMoveObjAll();
    EV_FreeCameraParticles();
    FreeTaskRef(Ev0030.sky);
    SetSpinFxEmitterPeriod(Ev0030.puffs, 1);
    // Set again because EV_ClearMoveObjAll above also dropped the puffs' own mover.
    EV_SetMoveObjFollow(Ev0030.puffs, 0.0f, 0.0f, 0.0f, 9999, Plane());
    // Unlike path A, this one is flown without kControlPathRelative: its points are places in the
    // world. At one point a frame it needs 199 frames, and the waits below give it 181 before the
    // view cuts.
    EV_MoveAlongPath(Plane(), &Ev0030PathB, 1.0f, 0);
    EV_CameraPerspective(EventCurve::Cosine, 201, 0x3111);
    EventShot(EventCurve::Linear, 0, 310.0f, 1.7f, 1241.9f, 0x1321, 0xE6AF, 0);
    SetEventSoundParamA(0, -40, 1);
    SetEventSoundParamA(1, -20, 1);
    EV_Wait(90);
    Say(5);
    EV_Wait(91);
    EventShot(EventCurve::Linear, 0, 519.7f, 144.2f, 1048.5f, 0xE521, 0x29AF, 0xE900);
    EV_CameraFollowTask(Plane());
    SetEventSoundParamA(0, -55, 45);
    SetEventSoundParamA(1, -45, 45);
    EV_SetMoveObj(Plane(), 501.6f, 130.4f, 1041.1f, 391.2f, 28.2f, 1047.5f, 70);
    Say(6);
    EV_Wait(26);
    // The following ends before the next shot, which sets the camera's direction itself.
    EV_CameraFollowOff();
    EventShot(EventCurve::Linear, 0, 382.7f, 23.2f, 1048.7f, 0, 0x41AF, 0);
    EV_CameraMoveA(EventCurve::Linear, 40, 233.2f, 10.2f, 1061.0f);
    EV_Wait(40);
}

void UpAndAway() {
    EventShot(EventCurve::Linear, 15, 225.7f, 0.8f, 1086.6f, 0x1500, 0x75AF, 0);
    EV_CameraFollowOff();
    Say(7);
    Turn(0xD6DA, 0xD193, 0x2AE0);
    EV_SetMoveObj(Plane(), 202.1f, -5.7f, 1061.3f, 201.5f, 170.6f, 1295.6f, 50);
    EV_Wait(50);
    EventShot(EventCurve::Linear, 0, 198.6f, 174.9f, 1290.7f, 0xC3C7, 0x9CBD, 0x7400);
    // Starts exactly where the last mover ended, so the climb runs on unbroken across the camera
    // cut. Change both points together.
    EV_SetMoveObj(Plane(), 201.5f, 170.6f, 1295.6f, 193.4f, 304.8f, 1324.2f, 50);
    EV_Wait(1);
    EV_CameraMoveA(EventCurve::Linear, 51, 190.7f, 310.0f, 1319.3f);
    EV_Wait(52);
    EV_CameraPerspective(EventCurve::Cosine, 1, 0x38E4);
    EventShot(EventCurve::Linear, 0, 314.9f, 0.4f, 1580.8f, 0x12C7, 0x50BD, 0);
    SetEventSoundParamA(0, -95, 100);
    SetEventSoundParamA(1, -95, 100);
    EV_CameraMoveA(EventCurve::Linear, 180, 320.8f, 0.4f, 1522.6f);
    EV_MoveAlongPath(Plane(), &Ev0030PathC, 0.9f, 0);
    Say(8);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    PlayEventSoundOneShot(kCrash, 0, 0, 0);
    // A step of 1/60 from 0.1 reaches full black in 54 frames, so the wait of 70 lets the engine
    // and rattle stop behind a dark screen. The fade stays up until CleanUp frees it.
    Ev0030.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(70);
    StopEventSound(0);
    StopEventSound(1);
    StopEventSound(2);
    SetSpinFxEmitterPeriod(Ev0030.puffs, 0);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // Movers and the path queue go first, while the tasks they act on still exist.
    EV_ClearMoveObjAll();
    EV_ClearPathQueue(Plane());
    EV_StopPlayer(0);
    FreeTaskRef(Ev0030.plane);
    EV_FreeCameraParticles();
    FreeTaskRef(Ev0030.puffs);
    FreeTaskRef(Ev0030.sky);
    FreeEventSoundSlots();
    FreeTaskRef(Ev0030.fade);
}

} // namespace

// Other modes, loading among them, do nothing here. Clearing comes before Opening because Opening
// stores its new tasks in the work.
void Ev0030Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0030);
        Opening();
        AcrossTheSky();
        TheEngineCoughs();
        ItShakes();
        ItVeersAndDives();
        DownOverTheCity();
        UpAndAway();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// The header keeps the address of Packs, so it can be constant although the entries are filled in
// later.
const EventHeader Ev0030Header = {Ev0030Main, Packs};

// The texture lists are looked up at run time, so this must run once the program's data can be
// found and before the event loads its packs.
void BindEv0030() {
    Packs[0] = {"M_HEAD_1", ProgramTexlist("M_HEAD_1")};
    Packs[1] = {"M_VT_P", ProgramTexlist("M_VT_P")};
    Packs[2] = {"EV_SKCLOUD", ProgramTexlist("EV_SKCLOUD")};
    Packs[3] = {nullptr, nullptr};
    // Without the field's library the sky picture has no list and draws nothing.
    SkyTexlist = AreDataModulesLoaded() ? BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", 1) : nullptr;
}
