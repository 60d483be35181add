/*
 * Runs Gub's lure through a cast, with the line, tension, camera look point and fishing displays
 * that go with it. GubLureExec steps the modes each pass: the lure hangs at the rod tip, flies to
 * the aim point, splashes, moves in the water with or without a catch, and is drawn home, where
 * Arrival resets it. FishingState is the meeting point with the fish and frogs: the lure takes a
 * hooked creature's velocity, and the creature reads flags such as Landed and Snapped. WaterStep
 * can end the water phase midway, so its callers look at the mode afterwards. A catch is counted
 * when its weight panel is destroyed.
 */
#include "characters/gub/fishing/lure.h"

#include <cmath>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_hud.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/gub.h"
#include "characters/gub/gub_bound.h"
#include "characters/gub/gub_local.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "objects/common/item_boxes.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_line.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

using namespace LureWork;

namespace {

constexpr uint32_t kReelRod = 0x402;   // the rod button: slow reel
constexpr uint32_t kReelFast = 0x4;    // the jump button: fast reel
// Tested for equality with the whole mask, so one trigger alone does nothing.
constexpr uint32_t kBothTriggers = 0x10000 | 0x20000;

const CollisionEntry kLureShape = {0, kShapeSphere, 0xF0, 0x4E, 0x400, {2.0f, -1.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0,
                                   {0, 0, 0}};

// The small work: the model's roll and wobble phase, the wobble angle, and
// the line record.
struct LureSmallWork {
    int16_t modelRoll;
    uint16_t wobblePhase;
    int32_t wobbleAngle;
    RopeWork* line;
};
// The view is laid over the task's small work, so its size is pinned: 2 + 2 + 4 bytes and an
// 8-byte pointer.
static_assert(sizeof(LureSmallWork) == 16);
LureSmallWork* Small(Task* t) { return ViewOf<LureSmallWork>(t->smallWork); }
int16_t& ModelRoll(Task* t) { return Small(t)->modelRoll; }
uint16_t& WobblePhase(Task* t) { return Small(t)->wobblePhase; }
int32_t& WobbleAngle(Task* t) { return Small(t)->wobbleAngle; }
RopeWork*& Line(Task* t) { return Small(t)->line; }

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool HubField() { return CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Past; }
bool HubOutsideMission() { return HubField() && GameMode != GameModeId::Mission; }
bool Garden() { return CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast; }

uint32_t Pad0Held() { return PlayerPads[0].held; }
uint32_t Pad0Pressed() { return PlayerPads[0].pressed; }

bool GubFishingNow() { return CheckPlayerModeNot32to45() == 0; }

// The water surface above a point and the floor below it, from the pieces
// gathered around it: false when no water was found.
bool FindSurfaces(const Vec3& p, float* water, float* floor, Vec3* floorNormal) {
    GatherGroundNearPoint(p.x, p.y, p.z, 25.0f);
    bool found = false;
    float bestWater = 1000000.0f;
    *floor = -1000000.0f;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        FloorCeilingProbe probe{p.x, p.y, p.z, {}, {}};
        // Pieces carrying this mask are taken as water and never as floor; the others are asked
        // only for a floor.
        if (e.flags & kLandNotFloorMask) {
            SphereHitsLandObject(&probe, e.object);
            const float y = probe.ceiling.found ? probe.ceiling.coordinate
                                                : probe.floor.found ? probe.floor.coordinate : 1000000.0f;
            // Of several surfaces the one nearest in height wins: from a point at 10, one at 12 is
            // taken over one at 3.
            if ((probe.ceiling.found || probe.floor.found) && std::fabs(y - p.y) < std::fabs(bestWater - p.y)) {
                bestWater = y;
                found = true;
            }
            continue;
        }
        if (!GetFloorOnLandObject(&probe, e.object)) continue;
        // The highest floor at or below the point is kept. The small allowance still counts a
        // floor the point rests on exactly.
        if (probe.floor.found && probe.floor.coordinate <= p.y + 0.01f && probe.floor.coordinate > *floor) {
            *floor = probe.floor.coordinate;
            if (floorNormal) *floorNormal = probe.floor.normal;
        }
    }
    // With no water found the caller's value stays as it was, and WaterStep relies on that. The
    // floor is always written, as -1000000 when there is none.
    if (found) *water = bestWater;
    return found;
}

void StopReelSound(TaskWork*) { StopSoundById(845); }

// A hub-field cast's reward: rings or a life, shown in the item row.
void QueueItemExplosion(int32_t kind, int32_t rings) {
    // Rings come first, so kind 6 gives its life only because GubItemRoll returns it with no
    // rings.
    if (rings > 0) {
        AddRings(static_cast<int16_t>(rings));
        PlaySound(7, nullptr, 0, 0);
    } else if (kind == 6) {
        AddLives(1);
    }
    QueueItemIcon(kind);
}

// The camera's look point follows the lure in the water.
void GubLureLook(const TaskWork* lure) { SetGubLookPoint(lure->position, 30.0f); }

// The fish flags and hookedFish are left alone on purpose: a creature just landed has yet to read
// Landed on its own pass. The next cast clears the flags.
void LureReset(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = LureMode::Hanging;
    ModelRoll(task) = 0;
    WobblePhase(task) = 0;
    WobbleAngle(task) = 0;
    FishingState.lineOut = 0.0f;
    FishingState.lineLength = 0.0f;
    FishingState.tension = 0.0f;
    FishingState.tensionTarget = 0.0f;
    FishingState.reelAngle = 0;
    if (FishingState.flags & FishingFlag::FishOn) RestartMusic();
    StopReelSound(tw);
}

// The line's end on the lure, turned by the yaw alone. GetLureHookPoint is the point below it and
// follows all three angles.
Vec3 LureEndPoint(const TaskWork* tw) {
    const Vec3 o = TurnByYaw({0.6f, 0.0f, 0.0f}, tw->rotation.y);
    return {tw->position.x + o.x, tw->position.y + o.y, tw->position.z + o.z};
}

void HangingSwing(TaskWork* tw, MotionWork* mw) {
    // x within 0x5800..0xA800 by 0x200, z within 0x2800..0x5800 by 0x80;
    // the direction of each swing is its sign bit in the pitch word.
    int32_t& dir = Pitch(mw);
    const int32_t dx = (dir & 1) ? -0x200 : 0x200;
    const int32_t dz = (dir & 2) ? -0x80 : 0x80;
    // A lure back from a cast can have any angle, so one outside the range starts again at its
    // lower end.
    if (tw->rotation.x < 0x5800 || tw->rotation.x > 0xA800) tw->rotation.x = 0x5800;
    if (tw->rotation.z < 0x2800 || tw->rotation.z > 0x5800) tw->rotation.z = 0x2800;
    tw->rotation.x += dx;
    tw->rotation.z += dz;
    // Reaching an end flips the direction for the next pass. One way takes 0x5000 / 0x200 = 40
    // passes in x and 0x3000 / 0x80 = 96 in z, so the two swings drift apart.
    if (tw->rotation.x >= 0xA800 || tw->rotation.x <= 0x5800) dir ^= 1;
    if (tw->rotation.z >= 0x5800 || tw->rotation.z <= 0x2800) dir ^= 2;
}

void HangAtRodTip(Task* task) {
    TaskWork* tw = task->work;
    Vec3 tip;
    GubRodTip(&tip);
    tw->position = tip;
    if (const TaskWork* gub = PlayerTaskWorks[0]) tw->rotation.y = gub->rotation.y;
    HangingSwing(tw, task->motionWork);
}

void LineStep(Task* task, bool taut) {
    RopeWork* line = Line(task);
    if (line == nullptr) return;
    Vec3 tip, end;
    GubRodTip(&tip);
    end = LureEndPoint(task->work);
    SetItemBoxAirPose(line, &tip, &end, taut ? 1 : 0);
}

void MeasureLine(Task* task) {
    Vec3 tip;
    GubRodTip(&tip);
    FishingState.lineLength = Distance(tip, LureEndPoint(task->work));
    // Keeps the slack between 0 and 5: for a length of 40, 38 paid out becomes 40 and 47 becomes
    // 45.
    if (FishingState.lineOut < FishingState.lineLength) FishingState.lineOut = FishingState.lineLength;
    if (FishingState.lineOut > FishingState.lineLength + 5.0f) FishingState.lineOut = FishingState.lineLength + 5.0f;
}

void Drift(MotionWork* mw) {
    Vec3& v = Velocity(mw);
    // Slows by 0.05 a pass and stops dead once under 0.1: 0.14 becomes 0.09 and so 0. Without the
    // dead zone a small speed would flip sign for ever.
    auto shrink = [](float c) {
        if (c > 0.0f) c -= 0.05f;
        else if (c < 0.0f) c += 0.05f;
        return c > -0.1f && c < 0.1f ? 0.0f : c;
    };
    v.x = shrink(v.x);
    v.z = shrink(v.z);
    const uint32_t f = FishingState.flags;
    if (f & FishingFlag::Bottom) {
        v.y = 0.0f;
    } else if (f & FishingFlag::FishOn) {
        // A hooked creature makes the lure jitter, rising in about one pass in five and sinking in
        // the rest.
        v.y = Random01() < 0.2f ? 0.05f : -0.05f;
    } else {
        // The fastest sinking speed. From rest at 0.005 a pass it takes 10 passes to reach 0.05,
        // or 20 to reach 0.1.
        const float floorSpeed = (CurrentLevel == Level::Glacimor && CurrentAct == 3) ? -0.1f : -0.05f;
        v.y -= 0.005f;
        if (v.y < floorSpeed) v.y = floorSpeed;
    }
}

void GubLureLeaveWater(Task* task);

// The reel: fast with the jump button, slow with the rod button alone.
void Reel(Task* task, bool fast) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    // A hooked creature's weight slows the pull: 500 gives 5000 / 5500, about 0.91, and 5000 gives
    // one half.
    float k = 1.0f;
    if (FishingState.hookedFish != nullptr && (FishingState.flags & FishingFlag::FishOn) &&
        FishingState.hookedFish->motionWork != nullptr)
        k = 5000.0f / (FishWork::Weight(FishingState.hookedFish->motionWork) + 5000.0f);
    FishingState.lineOut -= fast ? 0.2f : 0.1f;
    const int32_t before = FishingState.reelAngle;
    FishingState.reelAngle = (FishingState.reelAngle + (fast ? 0x11C7 : 0x71C)) & 0xFFFF;
    // The top bit changes every half turn, so the reel sounds about every 18 passes when slow and
    // every 7 when fast.
    if ((before ^ FishingState.reelAngle) & 0x8000) PlaySound(845, tw, 0, 0);
    // While there is slack, reeling only takes up line and the lure drifts. The pull starts once
    // the line paid out is no longer than the distance to the rod.
    if (FishingState.lineLength < FishingState.lineOut) {
        Drift(mw);
        return;
    }
    Vec3 tip;
    GubRodTip(&tip);
    // The pull is level only. The rise is a fixed speed set below, so a high rod tip does not lift
    // the lure out early.
    Vec3 d = {tip.x - tw->position.x, 0.0f, tip.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len > 0.0f) d = {d.x / len, 0.0f, d.z / len};
    const float s = k * (fast ? 0.2f : 0.08f);
    Vec3& v = Velocity(mw);
    v.x = d.x * s;
    v.z = d.z * s;
    const bool pools = CurrentLevel == Level::Glacimor && CurrentAct == 3;
    v.y = fast ? (pools ? 0.18f : 0.06f) : (pools ? 0.06f : 0.02f);
    tw->rotation.z = Roll(mw) + 0x2000;
    // Needs a new press, and GubLureExec clears the flag at the start of each pass, so holding the
    // button marks a single pass.
    if (Pad0Pressed() & (kReelRod | kReelFast)) FishingState.flags |= FishingFlag::ReelPressed;
    const TaskWork* gub = PlayerTaskWorks[0];
    if (gub != nullptr && Distance(gub->position, tw->position) < 20.0f) GubLureLeaveWater(task);
}

void TwitchStep(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    Vec3& v = Velocity(mw);
    if (FishingState.lineOut > FishingState.lineLength + 5.0f) {
        if (v.y > 0.02f) v.y = 0.02f;
        Drift(mw);
        return;
    }
    Vec3 tip;
    GubRodTip(&tip);
    Vec3 d = {tip.x - tw->position.x, tip.y - tw->position.y, tip.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = {d.x / len * 0.5f, d.y / len * 0.5f, d.z / len * 0.5f};
    const PlayerWork* gp = PlayerWorks[0];
    const TaskWork* gub = PlayerTaskWorks[0];
    const uint16_t motion = gp != nullptr ? gp->motion.requested : 0;
    // How far the lure's bearing from Gub has moved from the way he faces, wrapped to 0..0xFFFF,
    // so a small negative difference shows up near 0xFFFF.
    const int32_t diff = gub != nullptr ? (WantedYaw(mw) - gub->rotation.y) & 0xFFFF : 0;
    // Adds a full unit sideways to a pull of half a unit and brings the sum back to length 1, so
    // the sideways part outweighs the pull home.
    auto side = [&](float sign) {
        const Vec3 s = TurnByYaw({0.0f, 0.0f, sign}, tw->rotation.y);
        d = {d.x + s.x, d.y, d.z + s.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
        v = d;
    };
    if (motion == 57 || motion == 59 || motion == 71 || motion == 73) {
        // 0x1555 is 30 degrees. Once the lure is that far round to this side it drifts instead of
        // being pulled further; the other side mirrors the test with 0xEAAA, 30 degrees short of a
        // full circle.
        if (diff >= 0x1555 && diff <= 0x8000) {
            Drift(mw);
        } else {
            side(1.0f);
            if (AngleAbsDiff(tw->rotation.y, WantedYaw(mw) - 0x2000) > 0x100) tw->rotation.y -= 0x100;
        }
    } else if (motion == 56 || motion == 58 || motion == 70 || motion == 72) {
        if (diff >= 0x8000 && diff <= 0xEAAA) {
            Drift(mw);
        } else {
            side(-1.0f);
            if (AngleAbsDiff(tw->rotation.y, WantedYaw(mw) + 0x2000) > 0x100) tw->rotation.y += 0x100;
        }
    } else if (motion == 55 || motion == 69) {
        v = d;
    } else {
        v.x = 0.0f;
        v.z = 0.0f;
        if (v.y > 0.02f) v.y = 0.02f;
    }
    // The motions that get this far share one slow rise and differ only in x and z, which are
    // halved to keep the jerk short.
    v.y = 0.04f;
    v.x *= 0.5f;
    v.z *= 0.5f;
    tw->rotation.z = Roll(mw) + 0x1000;
    if (gp != nullptr && gp->motion.frame == 15.0f) FishingState.flags |= FishingFlag::ReelPressed;
}

void GubLureLeaveWater(Task* task) {
    TaskWork* tw = task->work;
    // In the hub outside missions and in the gardens Splash ends the cast itself, so leaving the
    // water changes nothing there.
    if (HubOutsideMission() || Garden()) return;
    StopReelSound(tw);
    FishingState.flags &= ~FishingFlag::InWater;
    if (tw->mode < LureMode::InWater) RestoreCameraMode();
    else RestoreCameraOverride();
    const TaskWork* gub = PlayerTaskWorks[0];
    if (!(FishingState.flags & FishingFlag::FishOn)) {
        tw->mode = LureMode::ReelHome;
    } else {
        RestartMusic();
        // Within 50 of Gub the creature comes home with the lure, at the slower speed. Farther
        // off, or with no player, it is lost: the lure goes home alone and the creature is freed.
        if (gub != nullptr && Distance(gub->position, tw->position) <= 50.0f) {
            tw->mode = LureMode::ReelHomeSlow;
        } else {
            tw->mode = LureMode::ReelHome;
            if (Task* fish = FishingState.hookedFish) {
                // The claim is dropped before the task is freed, so nothing finds a dead task
                // through hookedFish. With FishOn cleared below, Arrival does not count a landing
                // either.
                FishingState.hookedFish = nullptr;
                FreeTask(fish);
            }
            FishingState.flags &= ~(FishingFlag::FishOn | FishingFlag::Lost | FishingFlag::Running);
        }
    }
    if (tw->mode == LureMode::ReelHomeSlow || CurrentLevel == Level::Steamvault) {
        SetCameraModeFuncOverride(GubCatchCamera, 0, 2);
        if (gub != nullptr) SetGubLookPoint(gub->position, 10.0f);
    } else {
        SetCameraModeFunc(CameraModeBehindPlayerToPoint, 3, 2);
        SetGubLookPoint(tw->position, 30.0f);
    }
}

// The drag of a hooked creature: the lure takes its velocity.
bool FishDrags() {
    // A running creature drags the lure whatever the player does. Otherwise it does so only while
    // he neither twitches nor holds a reel button.
    const uint32_t f = FishingState.flags;
    if (f & FishingFlag::Running) return true;
    return (f & FishingFlag::FishOn) && !(f & FishingFlag::Twitch) && !(Pad0Held() & (kReelRod | kReelFast));
}

void WaterStep(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    // The clearance kept from land, floor and surface, wider with a creature on the hook.
    const float s = (FishingState.flags & FishingFlag::FishOn) ? 1.5f : 0.5f;
    float water = FishingState.waterHeight, floor = -1000000.0f;
    Vec3 floorNormal{0.0f, 1.0f, 0.0f};
    // Where no water is found the last known height is kept, so a gap in the gathered pieces does
    // not move the surface.
    if (FindSurfaces(tw->position, &water, &floor, &floorNormal)) FishingState.waterHeight = water;
    // Under 2 of depth the lure cannot swim and the phase ends. With no floor found the depth
    // comes out huge, so that case goes on.
    if (water - floor < 2.0f && !(CurrentLevel == Level::Glacimor && CurrentAct == 3)) {
        tw->position.y = FishingState.waterHeight;
        GubLureLeaveWater(task);
        return;
    }
    Vec3& v = Velocity(mw);
    const bool drag = FishDrags();
    // The creature's own step has already tested its path and set this velocity to zero when
    // blocked.
    if (drag && FishingState.hookedFish != nullptr && FishingState.hookedFish->motionWork != nullptr) {
        v = FishWork::Velocity(FishingState.hookedFish->motionWork);
        if (!(Pad0Held() & (kReelRod | kReelFast))) StopReelSound(tw);
        const float limit = (GetEventFlag(StoryFlag::PowerRod) ? 400.0f : 300.0f);
        // Too much line loses the catch: over 300, or 400 with the power rod. The flag is only
        // raised here; the creature reads it and lets go.
        if (FishingState.lineLength >= limit) FishingState.flags |= FishingFlag::Lost;
    } else if (FishingState.flags & FishingFlag::Twitch) {
        // The order decides when inputs overlap: a twitch comes before both reels, and holding
        // both buttons reels fast.
        TwitchStep(task);
    } else if (Pad0Held() & kReelFast) {
        Reel(task, true);
    } else if (Pad0Held() & kReelRod) {
        Reel(task, false);
    } else {
        StopReelSound(tw);
        Drift(mw);
    }
    if (tw->mode < LureMode::Splash) return; // the reel ended the water phase
    Vec3 start = tw->position;
    Vec3 move = v;
    int32_t angles[3] = {0, 0, 0};
    // The call may change the step it is given, and the lure then keeps that step as its velocity.
    if (CheckLineHitsLandEx(&start, &move, angles, kLandNotFloorMask, s)) {
        v = move;
    }
    // Holds the lure under the surface: with water at 10 and a clearance of 0.5 it stops at 9.4,
    // and its rise is cancelled.
    if (tw->position.y + v.y > FishingState.waterHeight - s - 0.1f) {
        // A floor piece that is nearly upright means the lure has met a wall at the surface, so it
        // leaves the water. The normal starts pointing up, so with no floor found this does not
        // happen.
        if (!drag && !(FishingState.flags & FishingFlag::Twitch) && CurrentLevel != Level::Tidemarl &&
            std::fabs(floorNormal.y) <= 0.01f) {
            GubLureLeaveWater(task);
            return;
        }
        tw->position.y = FishingState.waterHeight - s - 0.1f;
        if (v.y > 0.0f) v.y = 0.0f;
    }
    // Bottom is cleared at the start of each pass, so it is set only while the lure touches. A
    // frog gives up a lure lying there.
    if (tw->position.y + v.y < floor + s) {
        FishingState.flags |= FishingFlag::Bottom;
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Needs a real knock of 0.15 or more. Splashed then blocks another until the splash task
        // clears it.
        if (!(FishingState.flags & FishingFlag::Splashed) && speed >= 0.15f) {
            CreateGubLureSplash(tw->position);
            PlaySound(854, tw, 0, 0);
            FishingState.flags |= FishingFlag::Splashed;
        }
        if (speed < 0.03f) v = {0.0f, 0.0f, 0.0f};
        tw->position.y = floor + s;
        if (v.y < 0.0f) v.y = 0.0f;
    }
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    GubLureTensionStep(task);
    // The surface limit above keeps the lure lower than this, so only the floor can push it here:
    // with clearance 1.5 and depth 2.5 it sits 1.5 over the floor but only 1 under the surface.
    if (tw->position.y > FishingState.waterHeight - s + 0.001f && !drag) GubLureLeaveWater(task);
}

void Turn(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (const TaskWork* gub = PlayerTaskWorks[0])
        WantedYaw(mw) =
            (0x4000 - VectorHeading(tw->position.x - gub->position.x, tw->position.z - gub->position.z)) & 0xFFFF;
    // Turns slowly, about a third of a degree a pass, so a lure drawn sideways swings round behind
    // its line. Without a player the last wanted heading stays.
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, WantedYaw(mw), 0x40));
    Roll(mw) = static_cast<int32_t>(AngleApproach(Roll(mw), 0, 0x80));
    Pitch(mw) = static_cast<int32_t>(AngleApproach(Pitch(mw), 0, 0x80));
}

void Arrival(Task* task) {
    const TaskWork* gub = PlayerTaskWorks[0];
    // Sent for an empty lure too, so that Gub can end the cast whether or not he caught anything.
    if (PlayerWork* pw = PlayerWorks[0]) GubRequestWord(pw) |= GubRequest::CastOver;
    if (FishingState.hookedFish != nullptr && (FishingState.flags & FishingFlag::FishOn)) {
        RestoreCameraMode();
        SetCameraModeFuncOverride(GubCatchCamera, 0, 2);
        // Set before the reset, which leaves the flag and the claim standing; a frog on the hook
        // answers it by moving to its Caught mode.
        FishingState.flags |= FishingFlag::Landed;
        if (gub != nullptr) SetGubLookPoint(gub->position, 10.0f);
    }
    LureReset(task);
}

void Flight(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    ++Counter(tw);
    Vec3& v = Velocity(mw);
    // The launch speed in GubLureExec is worked out for this fall of 0.02 a pass, so the two
    // numbers must change together.
    v.y -= 0.02f;
    Vec3 start = tw->position;
    Vec3 move = v;
    const bool hitLand = CheckLineHitsLand(&start, &move, nullptr, 0.5f);
    // An object met in flight stops the lure; the players it passes do not.
    const CollisionInfo* ci = tw->collision;
    const bool hitObject = ci != nullptr && (tw->flags & 0x3C) != 0 && ci->lastOther != nullptr &&
                           ci->lastOther->kind > 1;
    const Vec3 target = Target(mw);
    float water = 0.0f, floor = 0.0f;
    // The surface is searched where the lure came down; on water it
    // splashes at the aimed x and z.
    auto land = [&](const Vec3& at) {
        // The search starts 10 higher because floors above the starting point are ignored, and the
        // lure may have come down slightly under one. Water counts only when it lies over the
        // floor.
        const bool onWater = FindSurfaces({at.x, at.y + 10.0f, at.z}, &water, &floor, nullptr) && water > floor;
        if (onWater && !hitObject) {
            tw->mode = LureMode::Splash;
            // The lure jumps to the aimed x and z, not to where it touched, so small errors of the
            // flight do not show in the landing.
            tw->position = {target.x, water - 0.6f, target.z};
            FishingState.waterHeight = water;
        } else {
            tw->mode = LureMode::ReelHome;
            PlaySound(844, tw, 0, 0);
            FishingState.flags &= ~FishingFlag::InWater;
        }
    };
    if (hitLand || hitObject) {
        land({start.x, start.y, start.z});
    } else {
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
        const float d = Distance(tw->position, target);
        // Within 3 counts as having arrived. If instead the distance grows, the lure has passed
        // its target and goes home.
        if (d < 3.0f) {
            land(target);
        } else if (d > 500.0f || d > PreviousDistance(mw)) {
            tw->mode = LureMode::ReelHome;
            PlaySound(844, tw, 0, 0);
        }
        PreviousDistance(mw) = d;
    }
    LineStep(task, false);
    if (tw->collision) RegisterCollision(tw);
}

void Splash(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    const TaskWork* gub = PlayerTaskWorks[0];
    if (!HubOutsideMission() && !Garden()) FishingState.lastSpot = tw->position;
    tw->mode = LureMode::InWater;
    tw->position.y -= 0.5001f;
    WaterStep(task);
    if (HubOutsideMission() || Garden()) {
        // In these fields lastSpot is where Gub stood at his last prize, so he must walk more than
        // 20 away before a cast can win again. A cast that wins nothing does not move it.
        if (gub != nullptr && Distance(gub->position, FishingState.lastSpot) > 20.0f) {
            int32_t rings = 0;
            const int32_t kind = GubItemRoll(Random01(), Random01(), &rings);
            if (kind > 0) {
                QueueItemExplosion(kind, rings);
                FishingState.lastSpot = gub->position;
            }
        }
        FishingState.flags &= ~FishingFlag::InWater;
        tw->mode = LureMode::ReelHome;
        RestoreCameraMode();
        return;
    }
    if (!GubFishingNow()) {
        LureReset(task);
        return;
    }
    const bool pools = CurrentLevel == Level::Glacimor && CurrentAct == 3;
    // A lure landing this close to Gub goes straight home, except in the pools when it is 10 or
    // more under the surface.
    if (gub != nullptr && Distance(gub->position, tw->position) < 20.0f &&
        (!pools || FishingState.waterHeight - tw->position.y < 10.0f)) {
        FishingState.flags &= ~FishingFlag::InWater;
        tw->mode = LureMode::ReelHome;
        return;
    }
    FishingState.flags |= FishingFlag::InWater;
    FishingState.lastSpot = tw->position;
    // The water takes three quarters of the speed left from the flight.
    Velocity(mw) = {Velocity(mw).x * 0.25f, Velocity(mw).y * 0.25f, Velocity(mw).z * 0.25f};
    // Starts with no slack, from the length measured while the lure was flying, so the reel pulls
    // at once.
    FishingState.lineOut = FishingState.lineLength;
    tw->rotation.x = 0;
    PlaySound3D(843, tw, 0, 0, 60);
    RestoreCameraMode();
    SetCameraModeFuncOverride(GubLureCamera, 0, 2);
}

void InWaterPass(Task* task) {
    TaskWork* tw = task->work;
    if (!GubFishingNow()) {
        LureReset(task);
        return;
    }
    GubLureLook(tw);
    WaterStep(task);
    // WaterStep may have sent the lure home; turning it and choosing a mode below would undo that.
    if (tw->mode != LureMode::InWater && tw->mode != LureMode::FishOn) return;
    Turn(task);
    LineStep(task, true);
    // A copy taken after WaterStep. Retrieve is set below in the record itself, which is why it is
    // read from there and not from the copy.
    const uint32_t f = FishingState.flags;
    if (tw->mode == LureMode::InWater) {
        if ((Pad0Held() & kBothTriggers) == kBothTriggers && !(f & FishingFlag::FishOn))
            FishingState.flags |= FishingFlag::Retrieve;
        if (CurrentLevel == Level::Steamvault && (f & FishingFlag::SpecialCatch) && !(f & FishingFlag::FishOn))
            FishingState.flags |= FishingFlag::Retrieve;
        if (FishingState.flags & FishingFlag::Retrieve) {
            FishingState.flags &= ~FishingFlag::InWater;
            tw->mode = LureMode::ReelHome;
            StopReelSound(tw);
            return;
        }
        // The mode follows the flag in both directions, so a creature that lets go puts the lure
        // back to plain swimming and restarts the music.
        if (f & FishingFlag::FishOn) tw->mode = LureMode::FishOn;
    } else if (!(f & FishingFlag::FishOn)) {
        tw->mode = LureMode::InWater;
        RestartMusic();
    }
}

void ReelHomePass(Task* task) {
    TaskWork* tw = task->work;
    StopSoundById(855);
    Vec3 tip;
    GubRodTip(&tip);
    const float step = tw->mode == LureMode::ReelHome ? 10.0f : 2.0f;
    Vec3 d = {tip.x - tw->position.x, tip.y - tw->position.y, tip.z - tw->position.z};
    // Near enough on all three axes ends the trip. The lure is not placed on the tip here; the
    // Hanging mode does that on its next pass.
    if (std::fabs(d.x) < 5.0f && std::fabs(d.y) < 5.0f && std::fabs(d.z) < 5.0f) {
        Arrival(task);
        return;
    }
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Never goes past the tip: with 40 left and a step of 10 it covers a quarter, and with less
    // than one step left it goes all the way.
    const float k = len > step ? step / len : 1.0f;
    tw->position = {tw->position.x + d.x * k, tw->position.y + d.y * k, tw->position.z + d.z * k};
    LineStep(task, true);
}

} // namespace

// The chances add up along one roll: up to 0.10 gives 5 rings, up to 0.15 gives 10, up to 0.18 a
// random number, up to 0.19 a life, and the remaining 81 percent nothing, returned as -1. A roll
// of 0.17 with r2 at 0.5 picks index 3, 15 rings.
int32_t GubItemRoll(float r, float r2, int32_t* rings) {
    static const int32_t kRings[6] = {1, 5, 10, 15, 20, 40};
    *rings = 0;
    float c = 0.1f;
    if (r <= c) {
        *rings = 5;
        return 2;
    }
    c += 0.05f;
    if (r <= c) {
        *rings = 10;
        return 3;
    }
    c += 0.03f;
    if (r <= c) {
        // An r2 of exactly 1 would give index 6, so the index is held to the table.
        const int i = static_cast<int>(r2 * 6.0f);
        *rings = kRings[i < 0 ? 0 : i > 5 ? 5 : i];
        return 4;
    }
    c += 0.01f;
    if (r <= c) return 6;
    return -1;
}

RopeWork* GubLureLine() {
    Task* lure = FishingState.lureTask;
    return lure != nullptr && lure->smallWork != nullptr ? Line(lure) : nullptr;
}

Task* CreateGubLureTask(Task* gub) {
    Task* task = CreateTask(kTaskWork | kTaskMotionWork | kTaskSmallWork, 2, GubLureExec);
    if (task == nullptr) return nullptr;
    auto* line = static_cast<RopeWork*>(AllocMemoryZero(1, sizeof(RopeWork)));
    if (line == nullptr) {
        // Nothing points to this task yet, so an earlier lure and the flags are left as they were.
        FreeTask(task);
        return nullptr;
    }
    Line(task) = line;
    if (gub != nullptr && gub->work != nullptr) {
        task->work->position = gub->work->position;
        task->work->rotation = gub->work->rotation;
    }
    // All the fishing flags lie in the low 16 bits, so a new lure does not inherit the catch or
    // the snapped line of the one it replaces.
    if (FishingState.lureTask != nullptr) FishingState.flags &= 0xFFFF0000u;
    FishingState.reelAngle = 0;
    FishingState.lureTask = task;
    task->destructor = GubLureDestructor;
    return task;
}

void GubLureDestructor(Task* task) {
    if (task->work) StopSoundById(845);
    if (task->smallWork != nullptr && Line(task) != nullptr) {
        FreeMemory(Line(task));
        Line(task) = nullptr;
    }
    // Cleared only when it still points here, as a newer lure may already have taken the slot.
    if (FishingState.lureTask == task) FishingState.lureTask = nullptr;
}

void GubLureExec(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr || task->smallWork == nullptr) return;
    // These two flags describe a single pass. Clearing them before the mode runs leaves them
    // readable by other tasks until the lure's next pass.
    FishingState.flags &= ~(FishingFlag::ReelPressed | FishingFlag::Bottom);
    switch (tw->mode) {
    case LureMode::Reset:
        LureReset(task);
        task->destructor = GubLureDestructor;
        task->display = GubLureDisplay;
        break;
    case LureMode::Hanging:
        HangAtRodTip(task);
        // A request is taken only while the lure hangs, and the aim is fixed at this moment. The
        // flags of the last cast, Landed and Snapped among them, are cleared for the new one.
        if (FishingState.flags & FishingFlag::CastRequest) {
            FishingState.flags &= ~FishingFlag::CastRequest;
            tw->mode = LureMode::AboutToFly;
            Target(mw) = GubTakeAimPoint();
            Counter(tw) = 10;
            FishingState.flags &= 0xFFFF0000u;
        }
        break;
    case LureMode::AboutToFly: {
        HangAtRodTip(task);
        // The lure stays on the moving rod tip for nine more passes and leaves on the tenth, from
        // wherever the tip is by then.
        if (--Counter(tw) > 0) break;
        const Vec3 t = Target(mw);
        const float dx = t.x - tw->position.x, dy = t.y - tw->position.y, dz = t.z - tw->position.z;
        // The number of passes in the air, at 3 a pass over the ground: 90 away takes 30. At least
        // 1, so a target straight below does not divide by zero.
        float n = std::sqrt(dx * dx + dz * dz) / 3.0f;
        if (n < 1.0f) n = 1.0f;
        // The upward part cancels the fall of 0.02 a pass over the flight. For 30 passes it adds
        // 0.3, and the lure ends about 0.3 under the target, well within the 3 that Flight
        // accepts.
        Velocity(mw) = {dx / n, 0.01f * n + dy / n, dz / n};
        InitCollision(task, &kLureShape, 1, 1);
        // Larger than a real distance, so the first pass is not taken for having flown past the
        // target.
        PreviousDistance(mw) = 99999.0f;
        if (RopeWork* line = Line(task)) GetItemFloatPose(line, &tw->position, &tw->position);
        PlaySound(842, tw, 0, 0);
        PlaySound(1318, tw, 0, 0);
        tw->mode = LureMode::Flying;
        Counter(tw) = 0;
        break;
    }
    case LureMode::Flying:
        Flight(task);
        break;
    case LureMode::Splash:
        Splash(task);
        break;
    case LureMode::InWater:
    case LureMode::FishOn:
        InWaterPass(task);
        break;
    case LureMode::ReelHome:
    case LureMode::ReelHomeSlow:
        ReelHomePass(task);
        break;
    default:
        tw->mode = LureMode::Reset;
        break;
    }
    // Measured on the last logic pass only, after the lure has moved. A hanging lure keeps the
    // zero length from its reset.
    if (tw->mode >= LureMode::Flying && LogicPassesLeft == 0) MeasureLine(task);
    // Displays run on their own only while the game is paused.
    if (task->display != nullptr) task->display(task);
}

namespace {
// The lure model of the current lure upgrades, a third of its size, held
// off the rod tip while it hangs.
void DrawLureModel(const TaskWork* tw) {
    ObjectNode* tree = gub::BoundLureTree(CountGubUpgrades());
    if (tree == nullptr) return;
    if (TexList* list = gub::GubModelTexlist()) SetTexlist(list);
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The yaw is turned the other way from the other two angles, and GetLureHookPoint does the
    // same; if they differed, a catch would hang beside the lure.
    if (tw->rotation.y) kvRotateY(nullptr, -tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    // Applied before the scaling, so the offset is in full units and not in thirds.
    if (tw->mode == LureMode::Hanging) kvTranslate(nullptr, 0.6f, -0.3f, 0.0f);
    kvScale(nullptr, 0.3f, 0.3f, 0.3f);
    LateDrawObjectCulled(tree, 0, 0.3f);
    kvPopMatrix1();
}
} // namespace

void GubLureDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Several logic passes can run for one picture; only the last of them draws.
    if (tw == nullptr || LogicPassesLeft != 0) return;
    if (GameMode == GameModeId::Mission && IsMissionCardActive()) return;
    // A snapped line hides the lure, the line and the gauges until the next cast clears the flag.
    if (FishingState.flags & FishingFlag::Snapped) return;
    if (tw->mode >= LureMode::Hanging) DrawLureModel(tw);
    if (tw->mode >= LureMode::Flying) {
        if (RopeWork* line = Line(task)) DrawItemTrail(line);
        fishing_hud::DrawTensionGauge(FishingState.tension, FrameCount);
        // The reel picture turns only while the lure is in the water; in flight and on the way
        // home it rests at 0.
        const bool turning = tw->mode >= LureMode::Splash && tw->mode <= LureMode::FishOn;
        fishing_hud::DrawReelIcon(turning ? FishingState.reelAngle : 0);
        fishing_hud::DrawLineOut(FishingState.lineOut);
    }
}

void GubLureLinePoint(Vec3* out) {
    Task* lure = FishingState.lureTask;
    *out = lure != nullptr && lure->work != nullptr ? LureEndPoint(lure->work) : Vec3{0.0f, 0.0f, 0.0f};
}

// The point a hooked creature is placed on, under the line's end and turned with the lure in the
// same order as it is drawn. Without a lure it is the origin, so callers that move something there
// should test for one first.
void GetLureHookPoint(Vec3* out) {
    Task* lure = FishingState.lureTask;
    if (lure == nullptr || lure->work == nullptr) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    const TaskWork* tw = lure->work;
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, -tw->rotation.y);
    const Vec3 o{0.6f, -0.45f, 0.0f};
    Vec3 r;
    kvTransformVector(&m, &o, &r);
    *out = {tw->position.x + r.x, tw->position.y + r.y, tw->position.z + r.z};
}

void GubRodTipPosition(Vec3* out) { GetLureHookPoint(out); }

int32_t LureWantedYaw() {
    Task* lure = FishingState.lureTask;
    return lure != nullptr && lure->motionWork != nullptr ? WantedYaw(lure->motionWork) : 0;
}

// Moves in steps of 1/85 while more than 0.02 away, then 1/850, and takes the target itself within
// 0.002. Each step is smaller than the gap it is used for, so it cannot overshoot. From 0 to 1
// takes at least 85 calls, which gives the player time to release the reel.
float GubTensionApproach(float tension, float target) {
    const float d = target - tension;
    const float a = std::fabs(d);
    if (a > 0.02f) tension += d > 0.0f ? 0.011764705f : -0.011764705f;
    else if (a > 0.002f) tension += d > 0.0f ? 0.0011764707f : -0.0011764707f;
    else tension = target;
    return tension < 0.0f ? 0.0f : tension > 1.0f ? 1.0f : tension;
}

// Works out the tension the line is heading for from the creature's weight and pull, the buttons
// held and the strain built up, then moves the real tension towards it and snaps the line at 1.
// Without a creature the target is a low 0.1 plus jitter. A null lure still gets a tension but
// cannot snap or creak.
void GubLureTensionStep(Task* lure) {
    const uint32_t held = Pad0Held();
    const bool rod = (held & kReelRod) != 0, jump = (held & kReelFast) != 0;
    uint32_t& f = FishingState.flags;
    float& strain = FishingState.strain;
    float target = 0.1f;
    Task* fish = FishingState.hookedFish;
    if (lure != nullptr && fish != nullptr && fish->work != nullptr && fish->motionWork != nullptr) {
        const float weight = FishWork::Weight(fish->motionWork);
        // A weight of zero is treated as 1000, so w is then 0.1 and not nothing.
        const float w = (weight != 0.0f ? weight : 1000.0f) * 0.0001f;
        if (f & FishingFlag::FishOn) {
            // Strain builds at half the rate it fades: 200 passes of reeling add 0.1 and 100
            // passes of rest remove it. A twitch takes off another 0.001, so it lowers the strain
            // even while reeling.
            if (rod || jump) strain += 0.0005f;
            else if (strain > 0.0f) strain -= 0.001f;
            if ((f & FishingFlag::Twitch) && strain > 0.0f) strain -= 0.001f;
            const Vec3& v = FishWork::Velocity(fish->motionWork);
            const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            // The part of the creature's speed along the lure's heading. A negative value adds to
            // the tension below; a positive one is ignored.
            const float p = speed * kvCos(fish->work->rotation.y - LureWantedYaw());
            if (!(f & FishingFlag::Running)) {
                target = p < 0.0f ? w - 2.0f * p : w;
                // The buttons add tension only when the pull is still under one half. With w 0.05
                // and p -0.1 the target is 0.25, and the fast reel makes it 0.75 before strain.
                // For a heavy creature already over 0.5 only the strain is added.
                if (target < 0.5f && jump) {
                    target += 0.5f + strain;
                } else {
                    if (target < 0.5f && rod) target += 0.3f;
                    target += strain;
                }
            } else {
                // A run adds a random share that shrinks with weight. With w 0.05 and p -0.1 the
                // target lies between 0.265 and about 0.49, and the fast reel then takes it close
                // to the breaking point.
                target = p < 0.0f ? 1.1f * w - 2.1f * p + Random01() * (0.24f - w) * 1.2f : 2.0f * w;
                if (target < 0.5f) target += jump ? 0.5f : rod ? 0.3f : 0.0f;
                target += strain;
                // After 1800 passes of fight a high target is eased, so a long fight becomes
                // easier to win.
                if (FishingState.fightTime > 1800 && target > 0.8f) target -= 0.1f;
            }
        } else {
            if (strain > 0.0f) strain -= 0.001f;
            target = (f & FishingFlag::Twitch) ? 0.1f : 0.2f;
        }
    }
    target += Random01() * 0.1f;
    FishingState.tensionTarget = target;
    // The target is worked out every pass, but the tension moves once a picture, so its speed does
    // not change with the number of logic passes.
    if (LogicPassesLeft == 0) {
        FishingState.tension = GubTensionApproach(FishingState.tension, target);
        // Snapped is tested so that the jingle and the panel come once. Kind 999 marks the panel
        // as a broken line, and its weight is not counted.
        if (FishingState.tension >= 1.0f && lure != nullptr && !(f & FishingFlag::Snapped)) {
            StopSoundById(855);
            f |= FishingFlag::Snapped;
            PlayJingle(46);
            if (fish != nullptr && fish->motionWork != nullptr)
                CreateGubFishTask(static_cast<int32_t>(FishWork::Weight(fish->motionWork)), 999);
        }
    }
    if (FishingState.creakTimer > 0) --FishingState.creakTimer;
    // The creak repeats every 120 passes under high tension and stops at once below 0.8. The timer
    // keeps running then, so crossing back soon after stays silent until it is out.
    if (FishingState.tension >= 0.8f) {
        if (FishingState.creakTimer <= 0) {
            if (lure != nullptr) PlaySound(855, lure->work, 0, 0);
            FishingState.creakTimer = 120;
        }
    } else if (lure != nullptr) {
        StopSoundById(855);
    }
}

// ---- the camera of the fishing ----

void SetGubLookPoint(const Vec3& toward, float distance) {
    const TaskWork* gub = PlayerTaskWorks[0];
    if (gub == nullptr) return;
    Vec3 d = {toward.x - gub->position.x, toward.y - gub->position.y, toward.z - gub->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A point already within the distance is used as it is. The zero test keeps the division below
    // valid even if a distance under zero is passed.
    if (len <= distance || len == 0.0f) {
        CameraAdjust.lookPoint2 = toward;
        return;
    }
    // A lure 100 away with a distance of 30 gives 0.3, so the camera looks at a point 30 from Gub
    // in its direction.
    const float k = distance / len;
    CameraAdjust.lookPoint2 = {gub->position.x + d.x * k, gub->position.y + d.y * k, gub->position.z + d.z * k};
}

void GubLureCamera(CameraModeParams* p) { CameraModeBehindPlayerToPoint(p); }
void GubCatchCamera(CameraModeParams* p) { CameraModeBehindPlayerToPoint(p); }

// ---- the fight banner and the weight panel ----

namespace {
void FishingHudDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    fishing_hud::DrawFightBanner(task->work->workIntA);
}

void FishingHudExec(Task* task) {
    TaskWork* tw = task->work;
    int32_t& offset = tw->workIntA;
    int32_t& passes = tw->workIntB;
    ++passes;
    // The banner slides from 420 to 0 in 27 passes, rests until pass 60, then needs another 27 to
    // go below -420, so it is freed on pass 87.
    if (passes <= 60) {
        offset = offset > 16 ? offset - 16 : 0;
    } else {
        offset -= 16;
        if (offset < -420) {
            FreeTask(task);
            return;
        }
    }
    FishingHudDisplay(task);
}

void FishPanelDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const auto place = fishing_hud::WeightPanelPlace(static_cast<int32_t>(tw->workWordB), tw->objectWord == 999);
    fishing_hud::DrawWeightPanel(place.x, place.y, place.scale, static_cast<int32_t>(tw->workWordA));
}

void FishPanelExec(Task* task) {
    TaskWork* tw = task->work;
    // Freeing the panel after 120 passes is what counts the catch, through its destructor; the
    // total does not change while the panel is showing.
    if (++tw->workWordB >= 120) {
        const int32_t kind = static_cast<int32_t>(tw->objectWord);
        if (kind == 0 && GameMode != GameModeId::Trial && GameMode != GameModeId::Mission &&
            (CurrentLevel == Level::Lumifair || CurrentLevel == Level::Glacimor))
            PlaySound(1334, nullptr, 0, 0);
        FreeTask(task);
        return;
    }
    FishPanelDisplay(task);
}
} // namespace

Task* CreateGubFishingHud() {
    Task* task = CreateTask(kTaskWork, 6, FishingHudExec);
    if (task != nullptr) {
        task->work->workWordA = 420;
        task->display = FishingHudDisplay;
    }
    // Each fight starts without strain, even when the banner's task could not be made.
    FishingState.strain = 0.0f;
    PlayJingle(45);
    return task;
}

Task* CreateGubFishTask(int32_t weight, int32_t kind) {
    Task* task = CreateTask(kTaskWork, 6, FishPanelExec);
    if (task == nullptr) return nullptr;
    // The limit applies to the weight that is counted as well as to the one shown, since the
    // destructor reads this same word.
    task->work->workWordA = static_cast<uint32_t>(weight > 99999 ? 99999 : weight);
    task->work->objectWord = static_cast<uint32_t>(kind);
    task->destructor = GubFishTaskDestructor;
    task->display = FishPanelDisplay;
    return task;
}

// ---- the stage counters and the splash ----

void GubStageCountersExec(Task* task) {
    if (PlayerTasks[0] == nullptr) {
        FreeTask(task);
        return;
    }
    // Without rings the phase goes round in 64 passes, as 1024 is a 64th of the circle. Picking up
    // a ring puts it back to 0.
    FishingState.hudBlink = GetRings() == 0 ? (FishingState.hudBlink + 1024) & 0xFFFF : 0;
    GubStageCountersDisplay(task);
}

void GubStageCountersDisplay(Task*) {
    if (LogicPassesLeft != 0 || IsLevelNumber35() || static_cast<int8_t>(HudHidden) < 0) return;
    if (GameMode == GameModeId::Mission && IsMissionCardShowing()) return;
    using fishing_hud::CounterPlace;
    const CounterPlace place = HubField() ? CounterPlace::Hub : Garden() ? CounterPlace::Garden : CounterPlace::Stage;
    fishing_hud::DrawStageCounters(place, FishingState.totalWeight, GetLives(), GetRings(), FishingState.hudBlink);
}

Task* CreateGubStageCounters() {
    Task* task = CreateTask(kTaskWork, 6, GubStageCountersExec);
    if (task != nullptr) task->display = GubStageCountersDisplay;
    return task;
}

// The splash: eight pictures of 5 passes, then a fade by 0.1 every 10
// passes; the passes in work word A. The lure may splash again once the
// last picture shows.
void GubLureSplashExec(Task* task) {
    TaskWork* tw = task->work;
    const auto n = static_cast<int32_t>(++tw->workWordA);
    constexpr int32_t kPicturePasses = 5, kShown = kPicturePasses * fishing_hud::kSplashPictures;
    // The count starts at 1, so passes 1 to 5 show picture 0 and 36 to 40 the last one, which then
    // stays during the fade.
    const int32_t picture = n <= kShown ? (n - 1) / kPicturePasses : fishing_hud::kSplashPictures - 1;
    // Tested for one exact pass, so an older splash that is still fading does not clear the flag
    // again after a new splash has set it.
    if (n == (fishing_hud::kSplashPictures - 1) * kPicturePasses + 1) FishingState.flags &= ~FishingFlag::Splashed;
    // Full strength lasts through pass 49, the first drop comes at 50, and at pass 140 nothing is
    // left and the task ends.
    const int32_t tenths = n <= kShown ? 10 : 10 - (n - kShown) / 10;
    if (tenths <= 0) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft == 0) fishing_hud::DrawSplash(tw->position, picture, static_cast<float>(tenths) * 0.1f);
}

Task* CreateGubLureSplash(const Vec3& at) {
    Task* task = CreateTask(kTaskWork, 6, GubLureSplashExec);
    if (task != nullptr) task->work->position = at;
    return task;
}

// The catch is counted here, so it is not lost if the panel is removed before its time is up. A
// broken line returns first, with neither weight nor sound; kind 0 goes on to write the save
// record.
void GubFishTaskDestructor(Task* task) {
    const auto kind = static_cast<int32_t>(task->work->objectWord);
    if (kind == 999) return;
    GubRecordCatch(static_cast<int32_t>(task->work->workWordA), kind);
    PlaySound(7, nullptr, 0, 0);
}
