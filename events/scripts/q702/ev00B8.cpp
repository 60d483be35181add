// The frog at the beach.
#include "events/scripts/q702/ev00B8.h"

#include <array>

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short wordless shot: a point task loops near Q-702 and the frog while the camera pulls
// in and a white fade rises. The loop's 71 points are worked out at compile time from a few keys
// and reached through Ev00B8PointPath. Play mode clears the shared Ev00B8 work and fills its refs;
// CleanUp mode gives back control and camera and frees what the refs hold. BindEv00B8 has to run
// before the header's pack list is read.
Ev00B8Work Ev00B8;

namespace {

// The loop through a few turning points, about evenly spaced along it: out
// along +x, round behind and back past its start.
struct PathKey {
    // Place among the path's 71 points. The keys must rise from 0 to kEv00B8PathPoints - 1, or the
    // search in PointLoop would run past the table.
    int index;
    float x, y, z;
};
constexpr PathKey kKeys[] = {{0, 0.0f, 0.0f, 0.0f},        {2, 7.751f, -0.588f, 0.184f},
                             {16, 44.6f, -3.08f, -10.0f},   {28, 30.0f, -3.0f, -39.9f},
                             {42, -6.26f, -2.5f, -25.0f},   {57, -3.0f, -2.0f, 16.0f},
                             {69, 18.293f, -3.0f, -0.176f}, {70, 20.119f, -3.0f, -2.02f}};

constexpr std::array<ActorPathPoint, kEv00B8PathPoints> PointLoop() {
    std::array<ActorPathPoint, kEv00B8PathPoints> points{};
    for (int k = 0; k < kEv00B8PathPoints; ++k) {
        int key = 0;
        while (kKeys[key + 1].index < k) ++key;
        const PathKey& a = kKeys[key];
        const PathKey& b = kKeys[key + 1];
        // Share of the way from a to b. For k = 9 the keys are 2 and 16, so t = 7/14 = 0.5 and x =
        // 26.1755; at a key such as k = 2, t is 1 and the point is the key itself.
        const float t = static_cast<float>(k - a.index) / static_cast<float>(b.index - a.index);
        points[static_cast<size_t>(k)] = {0, 0, 0, 0, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    return points;
}
constexpr auto kPointLoop = PointLoop();

} // namespace

const ActorPath Ev00B8PointPath = {kEv00B8PathPoints, kPointLoop.data()};

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 95, kChime = 760, kLooking = 45; // ___Q702_ACTIONS entry
constexpr uint8_t kFromItsPlace = 2;

TexPackTableEntry Packs[2];

Vec3 Near(Vec3 p, Vec3 d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }

void TheBeach() {
    StartQ702Scene();
    InitEventSoundSlots(1);
    SetMusic(kMusic);
    Place(Q702(), kEv00B8At, 0);
    const Task* q702 = Q702();
    // The rest of the shot is set off from where Q-702 stands after Place, with the intended spot
    // as fallback when it has no task or work.
    const Vec3 p = q702 && q702->work ? q702->work->position : kEv00B8At;
    const Vec3 point = Near(p, {-20.2862f, 18.0f, 17.0f});
    Ev00B8.point = EV_CreatePointTask(point.x, point.y, point.z);
    EV_SetGroundFlags(Ev00B8.point, 0);
    MakeFrog(Ev00B8.frog, Near(p, {13.0f, 0.0f, 14.0f}), 0x8000);
    EV_SetGroundFlags(Ev00B8.frog, 0);
    EV_Wait(1);
    EV_SetAngle(Ev00B8.frog, 0, 0xB700, 0);
    Q702Plays(Q702LibraryAction(kLooking), kLoop, 0, 1.0f, true);
    EV_ClearMotionQueue(Ev00B8.frog);
    EV_QueueAction(Ev00B8.frog, Record(FrogEventAction), FrogTexlist(), 1.0f, kLoop, 0);
    Cut(Near(p, {0.0f, 16.498f, 28.821f}), 0xF800, 0);
    EV_MoveAlongPath(Ev00B8.point, &Ev00B8PointPath, 0.6f, kFromItsPlace);
    EV_Wait(120);
    GlideA(30, Near(p, {0.0f, 15.717f, 24.9f}), EventCurve::Cosine);
    StartEventSound(0, kChime, 90);
    // At one step a frame, 1/60 reaches full white in 60 frames; the wait of 90 then holds it for
    // 30 more.
    Ev00B8.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(90);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_CameraOff();
    EV_EnableControl();
    FreeTaskRef(Ev00B8.frog);
    EV_StopPlayer(0);
    FreeTaskRef(Ev00B8.fade);
    EV_ClearPathQueue(Ev00B8.point);
    FreeTaskRef(Ev00B8.point);
}

} // namespace

void Ev00B8Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00B8);
        TheBeach();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B8Header = {Ev00B8Main, Packs};

void BindEv00B8() {
    Packs[0] = {"GUB_KAERU", FrogTexlist()};
    Packs[1] = {nullptr, nullptr};
}
