// Gub has his frog again after Steamvault.
#include "events/scripts/gub/ev00DA.h"

#include <array>
#include <cmath>

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

// Plays a reunion scene in two stages, TogetherAgain and then TheGlow, which share the frog and
// glow tasks held in Ev00DA. The glow follows a path that is computed, not stored: BindEv00DA
// fills its points and the pack list, so it has to run before Play. The scene also opens an event
// sound slot and leaves a white flash standing, and both are released only by CleanUp.
Ev00DAWork Ev00DA;

constexpr EventMessageTable<4> Ev00DALines = EnglishInEverySlot<4>({
    "\x07"
    "Yahoo!", // 0 Gub, voice 1346
    "\x07"
    "We're together again,\nbuddy!", // 1 Gub, voice 1347
    "\x07"
    "Hm? Huh?", // 2 Gub, voice 1348
    "\x07"
    "That's funny...", // 3 Gub, voice 1349
});
static_assert(Ev00DALines.AllCentred());

namespace {

// The glow's way: it dips about 19 below its start, winding within about 18
// of it, and climbs back to 15 above.
std::array<ActorPathPoint, kEv00DAGlowPoints> GlowPoints;

// Dividing by the count less one makes t run from 0 to 1 inclusive, so there must be at least two
// points. The angle makes three turns while the radius swells to 18 and shrinks back to 0. At t =
// 0.5 the radius is 18 and the angle 3 pi, giving the offset (0, -19, 36); at t = 1 it is about
// (0, 15, 0). The two height formulas meet at -19, so the path has no step there.
void LayTheGlowsWay() {
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < kEv00DAGlowPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kEv00DAGlowPoints - 1);
        const float r = 18.0f * std::sin(kPi * t);
        const float a = 6.0f * kPi * t;
        const float y = t < 0.5f ? -19.0f * std::sin(kPi * t) : -19.0f + 68.0f * (t - 0.5f);
        GlowPoints[static_cast<size_t>(i)] = {0, 0, 0, 0, r * std::sin(a), y, r * (1.0f - std::cos(a))};
    }
}

} // namespace

// Holds only the address of GlowPoints, so it can be set up before the points are computed. Until
// LayTheGlowsWay runs they are all zero.
const ActorPath Ev00DAGlowPath = {kEv00DAGlowPoints, GlowPoints.data()};

namespace {

constexpr int32_t kSoundSlots = 1, kMusic = 95, kFirstVoice = 1346, kHum = 760, kLongSound = 1800;
constexpr int32_t kGubHugs = 35, kGubWonders = 34; // GubEvMotion35 and 34
constexpr uint8_t kLoop = kControlMotionLoop, kFromItsStart = 2;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
Vec3 GubAt() {
    Task* gub = Gub();
    return gub && gub->work ? gub->work->position : Vec3{kEv00DAGubX, kEv00DAGubY, kEv00DAGubZ};
}
// The frog, held half a unit under Gub's place.
void FrogInHisArms() {
    // This places the frog once and does not make it follow, so the stages call it again as the
    // scene goes on.
    const Vec3 at = GubAt();
    EV_SetPosition(Ev00DA.frog, at.x, at.y - 0.5f, at.z);
}
void GubPlays(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Gub(), GubEvMotion(record), GubTexlist(), speed, mode, blend);
}
// Does not close the text; the stages call EV_MsgClose themselves, often many frames later.
void Say(int32_t line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev00DALines.Line(static_cast<std::size_t>(line)));
}

// The setting and beats 1 to 3: up to Gub and his frog, round about them.
void TogetherAgain() {
    // Opens the single slot, number 0, that TheGlow plays its hum in.
    InitEventSoundSlots(kSoundSlots);
    StartGubScene(-1, 0);
    SetMusic(kMusic);
    EV_SetPosition(Gub(), kEv00DAGubX, kEv00DAGubY, kEv00DAGubZ);
    EV_SetAngle(Gub(), 0, kEv00DAGubFacing, 0);
    EV_Wait(1);
    GubShot(Ease, 0, 590.0f, -59.9f, -669.1f, 0xFD9C, 0xBBB0, 0);
    GubShot(Ease, 200, 579.4f, -10.1f, -670.2f, 0x089C, 0xBBB0, 0);
    Say(0, 0);
    MakeFrogTurnedAsGub(Ev00DA.frog.Into());
    EV_Wait(1);
    EV_SetGroundFlags(Ev00DA.frog, 0);
    FrogInHisArms();
    EV_ClearMotionQueue(Ev00DA.frog);
    EV_QueueAction(Ev00DA.frog, GubFrogReturnRecords[1].get(), Packs[0].list, 2.0f, kLoop, 0);
    GubPlays(kGubHugs, 0.2f, 0, 32);
    EV_Wait(50);
    FrogInHisArms();
    EV_Wait(50);
    EV_MsgClose();
    // The waits since the 200-frame camera move began now total 201, so it has finished before the
    // camera is released for the orbit.
    EV_Wait(100);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraLookAtTask(Lin, 1, Gub(), 0.0f, 10.0f, 0.0f, 0);
    // The 150 frames of this orbit match the waits of 20 and 130 below.
    EV_CameraOrbitTask(Lin, 150, Gub(), 15.0f, 0, 0xEAAC, 0, 150.0f, 0, 0x9556, 0, 25.0f);
    EV_QueueAction(Gub(), GubEvMotion36.get(), GubTexlist(), 0.6f, kLoop, 0);
    EV_Wait(20);
    Say(1, 1);
    FrogInHisArms();
    EV_Wait(130);
    EV_MsgClose();
}

// Beats 4 to 7: the glow winds off, Gub wonders, the screen turns white.
void TheGlow() {
    StartEventSound(0, kHum, kLongSound);
    EV_CameraLookAtTask(Lin, 1, Gub(), -5.0f, 12.0f, 0.0f, 0);
    EV_CameraOrbitTask(Lin, 150, Gub(), 10.0f, 0, 0xB8E5, 0, 20.0f, 0, 0xB8E5, 0, 15.0f);
    EV_ClearMotionQueue(Gub());
    GubPlays(kGubWonders, 0.2f, kLoop, 16);
    FrogInHisArms();
    EV_ClearMotionQueue(Ev00DA.frog);
    EV_QueueAction(Ev00DA.frog, GubFrogReturnRecords[2].get(), Packs[0].list, 1.0f, kLoop, 0);
    EV_Wait(20);
    const Vec3 at = GubAt();
    // The start is an offset from Gub's place at this moment. The path's points are offsets from
    // that start, so moving this point shifts the whole flight.
    Ev00DA.glow = EV_CreatePointTask(at.x + 6.8f, at.y + 36.0f, at.z + 30.7f);
    EV_Wait(1);
    EV_SetGroundFlags(Ev00DA.glow, 0);
    EV_ClearPathQueue(Ev00DA.glow);
    EV_MoveAlongPath(Ev00DA.glow, &Ev00DAGlowPath, 4.0f, kFromItsStart);
    EV_Wait(30);
    Say(2, 0);
    EV_Wait(30);
    // Takes over from the 150-frame orbit after about 81 frames, for a closer view of Gub.
    EV_CameraLookAtTask(Lin, 1, Gub(), 0.0f, 15.0f, 0.0f, 0);
    EV_CameraOrbitTask(Lin, 100, Gub(), 15.0f, 0, 0x9556, 0, 13.0f, 0, 0x9556, 0, 7.0f);
    Say(3, 0);
    StartEventSound(0, kHum, kLongSound);
    SetEventSoundParamA(0, -120, 120);
    EV_StartWhiteFlashHold(60, 30, 0);
    EV_Wait(30);
    EV_MsgClose();
    // The path is dropped before its task is freed, so nothing queued still refers to the glow.
    // Both tasks go 30 frames after the flash was started.
    EV_ClearPathQueue(Ev00DA.glow);
    FreeTaskRef(Ev00DA.glow);
    FreeTaskRef(Ev00DA.frog);
    EV_Wait(40);
    EV_CameraFollowOff();
    EV_CameraLookOff();
}

void CleanUp() {
    EV_ClearPathQueue(Ev00DA.glow);
    // The sound is stopped while its slot still exists; the slots are freed next.
    StopEventSound(0);
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_MsgClose();
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_StopVoice();
    // After a full play TheGlow has already released both tasks; these calls cover a scene stopped
    // earlier.
    FreeTaskRef(Ev00DA.frog);
    FreeTaskRef(Ev00DA.glow);
    EV_FreeWhiteFlash();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00DAMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00DA);
        TogetherAgain();
        TheGlow();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00DAHeader = {Ev00DAMain, Packs};

void BindEv00DA() {
    BindFrogPackList(Packs);
    LayTheGlowsWay();
}
