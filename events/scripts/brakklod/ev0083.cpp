// The white light after Jackorra.
#include "events/scripts/brakklod/ev0083.h"

#include <array>

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene of the white light: in Play mode Ev0083Main clears the shared work, places
// Brakklod, sends a point task along a fixed path while he watches, then closes in and fades to
// white. The path is a table worked out at compile time from a few keys. Ev0083 keeps the light
// and the fade so that the CleanUp mode can free them. BindEv0083 has to run first, since TheFlash
// hands its texture list to Brakklod's motions.
Ev0083Work Ev0083;

namespace {

// The light's way through a few turning points: it rises a touch, swings
// left and drops, back right, and settles short of its farthest point.
struct PathKey {
    int index;
    float x, y;
};
// Indices must rise, start at 0 and end at the path's last point, 177: LightPoints stops its
// search on the last key and would otherwise run past the array.
constexpr PathKey kKeys[] = {{0, 0.0f, 0.0f},      {30, 2.10f, 0.01f},   {70, -15.05f, -4.0f},
                             {110, 1.0f, -10.0f}, {152, -8.0f, -8.0f}, {177, -3.53f, -7.0f}};
constexpr int kFarthest = 152;
constexpr float kFarthestZ = 39.95f, kLastZ = 31.61f;

// Each point lies on the straight line between the two keys around it. For k = 50 these are 30 and
// 70, so t is 0.5, x is (2.10 - 15.05) / 2 = -6.475 and y is -1.995. A k that falls on a key, such
// as 30, stays in the segment before it and gets t = 1.
constexpr std::array<ActorPathPoint, kEv0083PathPoints> LightPoints() {
    std::array<ActorPathPoint, kEv0083PathPoints> points{};
    for (int k = 0; k < kEv0083PathPoints; ++k) {
        int key = 0;
        while (kKeys[key + 1].index < k) ++key;
        const PathKey& a = kKeys[key];
        const PathKey& b = kKeys[key + 1];
        const float t = static_cast<float>(k - a.index) / static_cast<float>(b.index - a.index);
        // Depth turns just once and needs no keys: up to 39.95 at point 152, then back to 31.61 at
        // 177. At point 50 it is 39.95 * 50 / 152, about 13.14.
        const float z = k <= kFarthest ? kFarthestZ * static_cast<float>(k) / kFarthest
                                       : kFarthestZ + (kLastZ - kFarthestZ) * static_cast<float>(k - kFarthest) /
                                                          static_cast<float>(kEv0083PathPoints - 1 - kFarthest);
        points[static_cast<size_t>(k)] = {0, 0, 0, 0, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z};
    }
    return points;
}
constexpr auto kLightPoints = LightPoints();

} // namespace

const ActorPath Ev0083LightPath = {kEv0083PathPoints, kLightPoints.data()};

// The mask wraps a negative result into 16 bits: with his y at 0x4000, a turn of 0x3F00 gives
// 0xFF00. Without a task or its work his rotation counts as 0.
Ev0083Angles Ev0083BesideAngles(const Task* brakklod, int32_t turn, int32_t rise) {
    const TaskWork* w = brakklod && brakklod->work ? brakklod->work : nullptr;
    const int32_t x = w ? w->rotation.x : 0, y = w ? w->rotation.y : 0, z = w ? w->rotation.z : 0;
    return {(x - rise) & 0xFFFF, (turn - y) & 0xFFFF, z & 0xFFFF};
}

namespace {

constexpr int32_t kMusic = 95, kHumSound = 760, kHumFrames = 260;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t kOffsetsFromStart = 2;

TexList* BrakklodTexlist = nullptr;

Task* Brakklod() { return EV_GetPlayer(0); }
Vec3 Beside(Vec3 d) {
    const Task* b = Brakklod();
    const Vec3 at = b && b->work ? b->work->position : Vec3{kEv0083AtX, kEv0083AtY, kEv0083AtZ};
    return {at.x + d.x, at.y + d.y, at.z + d.z};
}
// A cut beside him, the camera turned from his stored rotation.
void CutBeside(Vec3 d, int32_t turn) {
    const Vec3 at = Beside(d);
    const Ev0083Angles b = Ev0083BesideAngles(Brakklod(), turn);
    EV_CameraMoveA(EventCurve::Cosine, 0, at.x, at.y, at.z);
    EV_CameraMoveB(EventCurve::Cosine, 0, b.x, b.y, b.z);
}

void Opening() {
    OpenSlotsFirst(1);
    SetMusic(kMusic);
    PlaceBrakklod({kEv0083AtX, kEv0083AtY, kEv0083AtZ}, kEv0083Heading);
    EV_Wait(1);
}

void TheLightRises() {
    const Vec3 start = Beside({kEv0083LightDx, kEv0083LightDy, kEv0083LightDz});
    Ev0083.light = EV_CreatePointTask(start.x, start.y, start.z);
    EV_SetGroundFlags(Ev0083.light, 0);
    CutBeside({22.46f, 11.40f, 0.71f}, 0x3F00);
    StartEventSound(0, kHumSound, kHumFrames);
    // At one point a frame the path outlasts this act: 130 frames pass here, so the last 47 or so
    // run during TheFlash, whose camera follows the light.
    EV_MoveAlongPath(Ev0083.light, &Ev0083LightPath, 1.0f, kOffsetsFromStart);
    EV_Wait(50);
    EV_LookAtTaskPoint(Brakklod(), Ev0083.light, 0.0f, 0.0f, 0.0f);
    EV_Wait(80);
}

void TheFlash() {
    const Vec3 close = Beside({1.33f, 7.60f, 2.90f});
    EV_CameraMoveA(EventCurve::Cosine, 0, close.x, close.y, close.z);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Ev0083.light, 0.0f, 0.0f, 0.0f, 0);
    EV_SetAngle(Brakklod(), 0, 0x2000, 0);
    EV_Wait(29);
    EV_CameraLookOff();
    EV_Wait(1);
    EV_QueueAction(Brakklod(), BrakklodEvMotion(15), BrakklodTexlist, 0.5f, kOnce, 8);
    EV_QueueAction(Brakklod(), BrakklodEvMotion(14), BrakklodTexlist, 1.0f, kLoop, 0);
    CutBeside({22.46f, 11.40f, 0.71f}, 0x5F00);
    EV_CameraPerspective(EventCurve::Cosine, 30, 0x1555);
    EV_Wait(30);
    // At 0.0167 a frame the white is full after about 60 frames, which leaves some 30 of the 90
    // waited below on a white screen.
    Ev0083.fade = EV_CreateScreenFade(0.0167f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(89);
    EV_CameraPerspective(EventCurve::Linear, 1, 0x31C7);
    EV_LookOff(Brakklod());
    EV_Wait(1);
}

void CleanUp() {
    EV_StopPlayer(0);
    FreeTaskRef(Ev0083.fade);
    FreeEventSoundSlots();
    // The queue is found by the light's task, so it is emptied while that task is still there.
    EV_ClearPathQueue(Ev0083.light);
    FreeTaskRef(Ev0083.light);
    HandBackControl();
}

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0083Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0083);
        Opening();
        TheLightRises();
        TheFlash();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0083Header = {Ev0083Main, Packs};

void BindEv0083() { BrakklodTexlist = ProgramTexlist("BRAKKLOD"); }
