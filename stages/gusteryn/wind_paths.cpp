/*
 * Moves players and leaves along stored paths. WindPathExec watches the path's first point, hands
 * a player who comes close to the player code, and feeds in leaves that PathLeafExec carries
 * along. WhirlwindCarryPathExec instead moves the player itself: a collision hit catches him, then
 * HoldPlayerOnPath places him a little further on at each call until he is thrown off near the
 * end. Both path tasks keep per-slot bits and counters, and free themselves when the act changes
 * or the path is missing.
 */
#include "stages/gusteryn/wind_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/frame.h"
#include "core/game_random.h"
#include "core/level_state.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/path.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/gusteryn/wind.h"

namespace {

// Path tasks: work word A = the level x 256 + act they were started in,
// word B = the path. Wind path: spare byte B = caught bits, the object
// word one u16 wait counter per slot, sub-mode = leaf index, spare word =
// leaf frame counter. Carrying path: spare byte B = caught bits, the object
// word one u16 distance per slot, spare word = done bits, scale x = end.
const PathData* PathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }
uint16_t& Slot16(TaskWork* tw, int slot) { return tw->objectHalves[slot]; }

// The creator must store the packed value in work word A, or the task frees itself on its first
// call. Level 5, act 2 packs to 1282.
bool ActChanged(const TaskWork* tw) {
    return (tw->workWordA & 0xFFFF) != static_cast<uint32_t>(CurrentLevel * 256 + CurrentAct);
}

constexpr int8_t kLeafSetUp = 0, kLeafFlow = 2, kLeafApproach = 8;
constexpr uint8_t kLeafIndexCount = 16;
constexpr uint16_t kLeafEvery = 6;
constexpr int8_t kPathRunning = 1, kCarryRunning = 2;
constexpr uint8_t kCarryKind = 4;
constexpr uint8_t kRequestHeld = kRequestPose14;

const CollisionEntry kCarryShape[1] = {
    {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 30.0f, 0, 0, 0, {0, 0, 0}},
};

bool HitBy(const TaskWork* tw, const TaskWork* player) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || player == nullptr) return false;
    // The hits fill the list from the front and a negative entry ends it, so the scan can stop
    // there.
    for (int i = 0; i < kCollisionHitSlots && c->hits[i].otherEntry >= 0; ++i) {
        if (c->hits[i].other == player) return true;
    }
    return false;
}

// The step has a fixed size and is never zero, even on the target. Added to a velocity each frame,
// it makes a leaf overshoot and swing about its goal instead of settling on it.
float Toward(float from, float to, float step) { return to >= from ? step : -step; }

} // namespace

uint8_t WindPathCaughtBits(const TaskWork* tw) { return tw->spareByteB; }
uint16_t WindPathWait(const TaskWork* tw, int slot) { return tw->objectHalves[slot]; }
uint16_t CarryDistance(const TaskWork* tw, int slot) { return tw->objectHalves[slot]; }

void WindPathExec(Task* task) {
    TaskWork* tw = task->work;
    const PathData* path = PathOf(tw);
    // The point count has to be checked before points[0] is read below.
    if (ActChanged(tw) || path == nullptr || path->pointCount == 0) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        tw->spareByteB = 0;
        // The waits start full, so a player can be caught on the very first call.
        Slot16(tw, 0) = Slot16(tw, 1) = kWindPathRecatchFrames;
        tw->mode = kPathRunning;
    }
    const PathPoint& start = path->points[0];
    for (int slot = 0; slot < 2; ++slot) {
        TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const uint8_t bit = static_cast<uint8_t>(1u << slot);
        uint16_t& wait = Slot16(tw, slot);
        // The bit holds while the player code keeps its on-path flag set. Once the flag drops, the
        // wait restarts from zero, so a player let go near the start is not caught again at once.
        if ((tw->spareByteB & bit) != 0) {
            if ((p->flags & kPlayerOnPathFlag) == 0) {
                wait = 0;
                tw->spareByteB &= static_cast<uint8_t>(~bit);
            }
            continue;
        }
        if (wait < kWindPathRecatchFrames) ++wait;
        if (wait < kWindPathRecatchFrames) continue;
        const float dx = p->position.x - start.x, dy = p->position.y - start.y, dz = p->position.z - start.z;
        if (dx * dx + dy * dy + dz * dz >= kWindPathCatchDistanceSq) continue;
        PlaySound3D(kWindPathSound, task, 1, 0, 60);
        // The ride itself belongs to the player code; it takes the path by
        // the path request, whose parameter holds a whole address.
        RequestPlayerPath(static_cast<uint8_t>(slot), path);
        tw->spareByteB |= bit;
    }
    // Every sixth call moves the leaf index on, through 0 to 15 and round again. It advances
    // before the clip level test, so it keeps cycling even when no leaf may be created.
    if (++tw->spareWord % kLeafEvery != 0) return;
    tw->subMode = static_cast<uint8_t>((tw->subMode + 1) % kLeafIndexCount);
    if (GetClipLevelSetting() >= 2) return;
    Task* leaf = CreateTask(kLeafCreateFlags, kLeafList, PathLeafExec);
    if (leaf == nullptr || leaf->work == nullptr) return;
    // The work's pointer slot is not const; PathOf restores the const when the leaf reads it back.
    leaf->work->workPtrB = const_cast<PathData*>(path);
    leaf->work->subMode = tw->subMode;
}

// Returns 0 only when the player is too far from the sampled point to be held. A missing player or
// a failed path sample returns 1, so the caller carries on counting his distance.
int32_t HoldPlayerOnPath(float distance, const PathData* path, int slot) {
    TaskWork* p = PlayerTaskWorks[slot];
    PathSample s{};
    s.distance = distance;
    if (p == nullptr || !GetPathPosition(path, &s)) return 1;
    const float ox = p->position.x - s.position.x, oy = p->position.y - s.position.y, oz = p->position.z - s.position.z;
    if (ox * ox + oy * oy + oz * oz > kCarryHoldDistanceSq) return 0;
    // The segment's direction in the path's own upright frame.
    const Vec3 d = s.direction;
    // Undoes the path's tilt about x and then about z, leaving the direction as a plain heading.
    // Only its x and z are needed for the yaw, so the turned y is not computed.
    const float cx = kvCos(-s.angleX), sx = kvSin(-s.angleX), cz = kvCos(-s.angleZ), sz = kvSin(-s.angleZ);
    const float y1 = d.y * cx - d.z * sx, z1 = d.y * sx + d.z * cx;
    const float x2 = d.x * cz - y1 * sz, z2 = z1;
    p->position = s.position;
    p->rotation.x = s.angleX;
    p->rotation.z = s.angleZ;
    // Converts radians to 65536 units a turn: a direction along +x gives a quarter of pi times
    // two, which becomes 16384.
    const Heading along(static_cast<Angle>(std::atan2(x2, z2) * 65536.0f / (2.0f * std::numbers::pi_v<float>)));
    PutPlayerYaw(p, PlayerYaw::FromHeading(along));
    return 1;
}

void WhirlwindCarryPathExec(Task* task) {
    TaskWork* tw = task->work;
    const PathData* path = PathOf(tw);
    if (ActChanged(tw) || path == nullptr) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        tw->mode = kCarryRunning;
        tw->spareByteB = 0;
        tw->spareWord = 0;
        tw->objectWord = 0;
        // Fixed collider position; the path itself only matters once a player has been caught.
        tw->position = kCarryPathCollider;
        InitCollision(task, kCarryShape, 1, kCarryKind);
        // The ride ends 10 short of the path's length, so the player is let go before the samples
        // run out: a path of 500 releases him once he is past 490.
        tw->scale.x = path->totalLength - 10.0f;
    }
    for (int slot = 0; slot < 2; ++slot) {
        TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const uint8_t bit = static_cast<uint8_t>(1u << slot);
        // The catching call only sends the pose request; the movement begins with the next one.
        // The bit is never cleared, so each player is caught at most once by this task.
        if ((tw->spareByteB & bit) == 0) {
            if (HitBy(tw, p)) {
                RequestPlayerAction(static_cast<uint8_t>(slot), kRequestHeld);
                tw->spareByteB |= bit;
            }
            continue;
        }
        if ((tw->spareWord & bit) != 0) continue;
        uint16_t& distance = Slot16(tw, slot);
        // The distance is kept as a whole number of path units in the slot's 16 bits.
        distance = static_cast<uint16_t>(distance + kCarryStep);
        if (!HoldPlayerOnPath(distance, path, slot)) {
            tw->spareWord &= static_cast<uint16_t>(~bit);
            break;
        }
        if (distance > tw->scale.x) {
            RequestPlayerAction(static_cast<uint8_t>(slot), kRequestStop);
            tw->spareWord |= bit;
            // Thrown off along his yaw at a horizontal speed of 1, with an upward speed of 1.
            SetPlayerVelocity(static_cast<uint8_t>(slot), kvCos(p->rotation.y), 1.0f, -kvSin(p->rotation.y));
        }
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void PathLeafExec(Task* task) {
    TaskWork* tw = task->work;
    const PathData* path = PathOf(tw);
    // Two points are the least that gives a segment, as set-up reads the point after the chosen
    // one.
    if (path == nullptr || path->pointCount < 2) {
        FreeTask(task);
        return;
    }
    // Spreads the 16 leaf indices over the first three quarters of the path: with 40 points, index
    // 15 starts at point 30. The limit keeps the next point in range on short paths; with 2
    // points, index 15 would give 1 and is cut to 0.
    const int k = std::min<int>(path->pointCount * tw->subMode / 20, path->pointCount - 2);
    const PathPoint& pk = path->points[k];
    Vec3& v = tw->scale;
    int16_t& framesLeft = tw->spareHalf;
    int32_t& spin = tw->objectInt;
    // The spare word counts the approach frames down, then the age up.
    uint16_t& age = tw->spareWord;
    switch (tw->mode) {
    case kLeafSetUp: {
        const PathPoint& next = path->points[k + 1];
        float ux = next.x - pk.x, uy = next.y - pk.y, uz = next.z - pk.z;
        const float len = std::sqrt(ux * ux + uy * uy + uz * uz);
        // Coinciding points give no direction; the leaf then starts on the point itself.
        if (len > 0.0f) ux /= len, uy /= len, uz /= len;
        // Starts behind the point, against the path's direction, by 12 to 132 units scaled on each
        // axis, so the leaf is drawn into the path rather than appearing on it.
        tw->position = {pk.x - (Random01() + 0.1f) * 120.0f * ux, pk.y - (Random01() + 0.1f) * 120.0f * uy,
                        pk.z - (Random01() + 0.1f) * 120.0f * uz};
        v = {Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f};
        tw->rotation.x = static_cast<Angle>(Random01() * 65536.0f);
        tw->rotation.y = static_cast<Angle>(Random01() * 65536.0f);
        spin = static_cast<int32_t>(Random01() * 65536.0f);
        tw->spareByteA = static_cast<uint8_t>((2.0f * Random01() + 1.0f) * 16.0f);
        tw->spareByteB = static_cast<uint8_t>(static_cast<int32_t>(Random01() * 10.0f) % 3);
        framesLeft = 60;
        tw->mode = kLeafApproach;
        task->display = DrawPathLeaf;
        break;
    }
    case kLeafApproach:
        v.x += Toward(tw->position.x, pk.x, 0.89f);
        v.y += Toward(tw->position.y, pk.y, 0.89f);
        v.z += Toward(tw->position.z, pk.z, 0.89f);
        tw->position.x += v.x;
        tw->position.y += v.y;
        tw->position.z += v.z;
        tw->rotation.x += spin / 32;
        tw->rotation.y += spin / 32;
        // After 60 frames the leaf is put down afresh around the point, wherever the approach took
        // it. One in twenty gets a wide spread of 25 either way instead of 5.
        if (--framesLeft <= 0) {
            const bool wide = Random01() < 0.05f;
            const float spread = wide ? 50.0f : 10.0f;
            tw->position = {pk.x + (Random01() - 0.5f) * spread, pk.y + (Random01() - 0.5f) * spread,
                            pk.z + (Random01() - 0.5f) * spread};
            GetPathDistanceToPoint(path, static_cast<uint32_t>(k), &tw->workFloatA);
            v = {Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f};
            // From here on spin no longer turns the leaf but holds its speed along the path in
            // 1/256 units: 448 means 1.75 a frame. Narrow leaves run at 1 to 2.5, wide ones at up
            // to 6.
            spin = static_cast<int32_t>((Random01() * (wide ? 5.0f : 1.5f) + 1.0f) * 256.0f);
            age = 0;
            tw->mode = kLeafFlow;
        }
        break;
    case kLeafFlow: {
        if (LogicPassesLeft != 0) {
            ++age;
            break;
        }
        if (age > 100) {
            FreeTask(task);
            return;
        }
        PathSample s{};
        s.distance = tw->workFloatA + static_cast<float>(spin) / 256.0f;
        tw->workFloatA = s.distance;
        // No sample at this distance means there is no more path to follow, so the leaf ends.
        if (!GetPathPosition(path, &s)) {
            FreeTask(task);
            return;
        }
        // The leaf chases a point that moves along the path rather than sitting on it, which gives
        // the stream its loose, swirling look.
        v.x += Toward(tw->position.x, s.position.x, 0.89f);
        v.y += Toward(tw->position.y, s.position.y, 0.89f);
        v.z += Toward(tw->position.z, s.position.z, 0.89f);
        tw->position.x += v.x;
        tw->position.y += v.y;
        tw->position.z += v.z;
        tw->rotation.x += static_cast<Angle>((v.x + v.y + v.z) * 1024.0f);
        tw->rotation.y += static_cast<Angle>((v.x + v.z) * 1024.0f);
        break;
    }
    default: break;
    }
    const Vec3& c = CameraData.position;
    const float dx = tw->position.x - c.x, dy = tw->position.y - c.y, dz = tw->position.z - c.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Squared limits of 1400 and 700 from the camera: beyond the first the leaf is freed, and
    // between the two it keeps moving without being drawn here.
    if (d2 >= 1960000.0f) {
        FreeTask(task);
        return;
    }
    if (d2 < 490000.0f) DrawPathLeaf(task);
}

// Sharing the drawing means path leaves must keep size in spare byte A and kind in spare byte B,
// just as LeafLooks stores them.
void DrawPathLeaf(Task* task) { DrawWindLeaf(task); }
