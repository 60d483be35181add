/*
 * Lays two rows of climbing points up a ladder, one row on either side, and puts players onto the
 * row picked for the side where player 0 stands. HallLadderMain allocates one HallLadderPaths
 * block and hands its address to a child watcher task, so ladder and watcher share it and the
 * ladder frees it. A pass then draws, picks the face, runs the watcher, tests for the way out and
 * registers the shapes, in that order. The watcher keeps who is riding as bits in its own work,
 * which the ladder reads through the shared block.
 */
#include "stages/jackorra/ladder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"

// Null until BuildHallLadderModel runs; HallLadderDisplay draws nothing while it is null, though
// the shapes and paths still work.
ObjectNode* HallLadderModel = nullptr;

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr int32_t kWatchedPlayers = 2;
// The box's half width is the rail offset plus the rail radius, 13.0 + 0.5 = 13.5, so the rungs'
// box ends flush with the rails' outer sides at normal width.
constexpr float kBoxHalfWidth = 13.5f, kBoxHalfDepth = 0.9f, kRailX = 13.0f, kRailRadius = 0.5f;
constexpr float kHalfHeight = 75.0f;

namespace WatcherMode {
// HallLadderMain doesn't write the watcher's mode, so SetUp has to stay 0 and relies on new work
// starting cleared.
enum : int8_t { SetUp = 0, Watching = 1 };
}

HallLadderPaths* PathsOf(TaskWork* tw) { return static_cast<HallLadderPaths*>(tw->workPtrB); }
// Level in the high byte and act in the low one: level 9, act 1 gives 2305 (0x0901). The act has
// to stay below 256 to keep the two apart.
uint16_t HereNow() { return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct); }

// The watcher's words: riders in byte B, a counter a player in each half of
// the object word, the level and act in word A, the ladder's paths in word B.
uint16_t& Counter(TaskWork* w, int32_t slot) { return w->objectHalves[slot]; }
HallLadderPaths* WatchedPaths(const TaskWork* w) { return static_cast<HallLadderPaths*>(w->workPtrB); }
const PathData* WatchedPath(const TaskWork* w) { return &WatchedPaths(w)->data; }

void TraceLadder(const std::string& what) { host::trace::event("stage", "jackorra ladder " + what); }

// A watcher gone with its act leaves the ladder without one.
void WatcherDestructor(Task* task) { WatchedPaths(task->work)->watcher = nullptr; }

// Point i of a face: (0, 6 + 3 (i + 1), -2.9) turned by the ladder's z
// turn and then by the yaw given, from the ladder's foot.
void LayFace(const TaskWork* tw, int32_t yaw, PathPoint* points) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    // The yaw is a parameter because both faces use the same local points: half a turn more
    // carries z -2.9 to the opposite side.
    kvRotateY(&m, yaw);
    kvRotateZ(&m, tw->rotation.z);
    for (int32_t i = 0; i < kHallLadderPoints; ++i) {
        // The first point lies 6 + 3 = 9 up and the last 6 + 3 * 48 = 150 up.
        const Vec3 local{0.0f, kHallLadderFoot + kHallLadderStep * static_cast<float>(i + 1), -kHallLadderFace};
        Vec3 at{};
        kvTransformPoint(&m, &local, &at);
        // A length runs to the next point, so the last has none: 47 lengths of 3 add up to 141,
        // the value of kHallLadderLength.
        const float length = i + 1 < kHallLadderPoints ? kHallLadderStep : 0.0f;
        points[i] = {static_cast<int16_t>(tw->rotation.x), static_cast<int16_t>(tw->rotation.z), length, at.x, at.y,
                     at.z};
    }
}

void InitShapes(Task* task) {
    const float width = task->work->scale.x;
    // The rungs' box must stay entry 0, since ChooseFace moves that entry by index. Width scales
    // the offsets and the box but not the rails' radius: at scale 2 the rails stand at 26 either
    // side, still 0.5 thick in radius.
    const CollisionEntry shapes[3] = {
        {0, kShapeBox, 0x77, 0, 0, {0, kHalfHeight, kBoxHalfDepth}, kBoxHalfWidth * width, kHalfHeight, kBoxHalfDepth,
         0, {0, 0, 0}},
        {0, kShapeUprightCylinder, 0x77, 0, 0, {kRailX * width, kHalfHeight, 0}, kRailRadius, kHalfHeight, 0, 0,
         {0, 0, 0}},
        {0, kShapeUprightCylinder, 0x77, 0, 0, {-kRailX * width, kHalfHeight, 0}, kRailRadius, kHalfHeight, 0, 0,
         {0, 0, 0}},
    };
    InitCollision(task, shapes, 3, kKindCollision);
}

// Valid once SetUpWatcher has run: the watcher's position then holds the box's low corner and its
// scale the high one. Points on the boundary count as inside.
bool Inside(const TaskWork* w, const Vec3& p) {
    return p.x >= w->position.x && p.x <= w->scale.x && p.y >= w->position.y && p.y <= w->scale.y &&
           p.z >= w->position.z && p.z <= w->scale.z;
}

// The box round both faces' points, widened on every side: a player at
// either face is within it.
void SetUpWatcher(TaskWork* w, const HallLadderPaths& paths) {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const PathPoint* face : {paths.front, paths.back}) {
        for (int32_t i = 0; i < kHallLadderPoints; ++i) {
            lo = {std::min(lo.x, face[i].x), std::min(lo.y, face[i].y), std::min(lo.z, face[i].z)};
            hi = {std::max(hi.x, face[i].x), std::max(hi.y, face[i].y), std::max(hi.z, face[i].z)};
        }
    }
    // An upright ladder with its foot at y 0 has points from 9 to 150, so its box runs from 1 to
    // 158.
    w->position = {lo.x - kHallLadderMargin, lo.y - kHallLadderMargin, lo.z - kHallLadderMargin};
    w->scale = {hi.x + kHallLadderMargin, hi.y + kHallLadderMargin, hi.z + kHallLadderMargin};
    // Starting at the full count lets a player already in the box be taken on the first watching
    // pass, without the wait that follows a ride.
    Counter(w, 0) = kHallLadderRearm;
    Counter(w, 1) = kHallLadderRearm;
    w->spareByteB = 0;
    w->mode = WatcherMode::Watching;
}

// Returns the lowest point in reach, not the nearest. For a player on the line of points at height
// 60, the point at 54 (index 15) is 6 away and wins over the one at 60; the point at 51 is 9 away
// and fails.
int32_t FirstPointNear(const PathData* path, const Vec3& at) {
    for (int32_t i = 0; i < path->pointCount; ++i) {
        const PathPoint& p = path->points[i];
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        if (dx * dx + dy * dy + dz * dz < kHallLadderNear * kHallLadderNear) return i;
    }
    return -1;
}

void WatchPlayer(TaskWork* w, int32_t slot) {
    const TaskWork* player = PlayerTaskWorks[slot];
    if (player == nullptr) return;
    const auto bit = static_cast<uint8_t>(1u << slot);
    if (w->spareByteB & bit) {
        // On it until he has let go of the path.
        if ((player->flags & kPlayerAttached) == 0) {
            // Restarts the wait: the count goes up by one a pass and he can be taken again on the
            // pass that brings it to 60.
            Counter(w, slot) = 0;
            w->spareByteB &= static_cast<uint8_t>(~bit);
        }
        return;
    }
    if (Counter(w, slot) < kHallLadderRearm) ++Counter(w, slot);
    if (Counter(w, slot) < kHallLadderRearm || !Inside(w, player->position)) return;
    // Being in the box is not enough, because its corners lie further than 8 from the points; -1
    // here leaves the player alone and he is tried again next pass.
    const int32_t index = FirstPointNear(WatchedPath(w), player->position);
    if (index < 0) return;
    // He climbs facing the ladder: the watcher's +z looks at it from his face.
    const PlayerTurn turn{w->rotation.x, Heading::OfObjectZ(ObjectYaw(w->rotation.y)), w->rotation.z};
    RequestPlayerPathFrom(static_cast<uint8_t>(slot), WatchedPath(w), index, turn);
    w->spareByteB |= bit;
    TraceLadder("takes player " + std::to_string(slot) + " at point " + std::to_string(index));
}

// Whether a player is at the face the ladder's yaw points to (its +z half).
bool AtBackFace(const TaskWork* tw, const TaskWork* player) {
    // Projects the player's offset from the foot onto the ladder's level z direction, ignoring
    // height. A player exactly in the ladder's plane gives 0 and counts as at the back.
    const Vec3 z = ObjectYaw(tw->rotation.y).ZDirection();
    return (player->position.x - tw->position.x) * z.x + (player->position.z - tw->position.z) * z.z >= 0.0f;
}

// The face the nearest player is at picks the path handed out, the
// watcher's facing and the side of the rungs' box away from him.
void ChooseFace(TaskWork* tw, HallLadderPaths& paths) {
    // Player 0 alone decides; without him the last choice stands.
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    const bool back = AtBackFace(tw, player);
    // The PathData record keeps its address and just its points pointer changes, which is also
    // what HallLadderUsesBack compares.
    paths.data.points = back ? paths.back : paths.front;
    // The mask keeps the yaw within one turn: 0xC000 plus half a turn is 0x14000, stored as
    // 0x4000.
    if (paths.watcher != nullptr) paths.watcher->work->rotation.y = (tw->rotation.y + (back ? 0x8000 : 0)) & 0xFFFF;
    if (tw->collision != nullptr && tw->collision->entries != nullptr)
        tw->collision->entries[0].centre.z = back ? -kBoxHalfDepth : kBoxHalfDepth;
}

// In the lower area, player 0 climbing to 120 up leads back into the hall.
void CheckWayOut(TaskWork* tw, HallLadderPaths& paths) {
    if (CurrentAct != JackorraAct::LowerArea || tw->mode != HallLadderMode::Normal || paths.watcher == nullptr ||
        paths.watcher->work->spareByteB == 0)
        return;
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    // Measured from the spot straight above the foot. A player 2.9 out from it at height 105 gives
    // 225 + 8.41, under 400, and leaves; at height 100 he gives 408.41 and does not yet.
    const float dx = player->position.x - tw->position.x;
    const float dy = player->position.y - (tw->position.y + kHallLadderExitHeight);
    const float dz = player->position.z - tw->position.z;
    if (dx * dx + dy * dy + dz * dz >= kHallLadderExitReach * kHallLadderExitReach) return;
    JackorraState.actRequest = JackorraRequest::LeaveLowerArea;
    TraceLadder("leads back to the hall");
    RequestPlayerAction(0, kHallLadderLeaveAction);
    // With the watcher gone nobody is taken again, and HallLadderRiders reports 0, so
    // HallLadderDestructor won't ask for the leave action a second time.
    DestroyTask(paths.watcher);
    paths.watcher = nullptr;
    tw->mode = HallLadderMode::Exited;
}

} // namespace

const HallLadderPaths* HallLadderPathsOf(const TaskWork* ladder) {
    return static_cast<const HallLadderPaths*>(ladder->workPtrB);
}

bool HallLadderUsesBack(const TaskWork* ladder) {
    const HallLadderPaths* paths = HallLadderPathsOf(ladder);
    return paths != nullptr && paths->data.points == paths->back;
}

uint8_t HallLadderRiders(const TaskWork* ladder) {
    const HallLadderPaths* paths = HallLadderPathsOf(ladder);
    return paths != nullptr && paths->watcher != nullptr ? paths->watcher->work->spareByteB : 0;
}

void HallLadderMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallLadderRangeSq)) return;
    TaskWork* tw = task->work;
    auto* paths = static_cast<HallLadderPaths*>(AllocMemory(sizeof(HallLadderPaths)));
    // Without room for its paths it stands as nothing at all.
    if (paths == nullptr) {
        FreeTask(task);
        return;
    }
    // The points are worked out once in world space, so a ladder moved after this would leave its
    // paths behind.
    LayFace(tw, tw->rotation.y, paths->front);
    LayFace(tw, tw->rotation.y + 0x8000, paths->back);
    paths->data = {kPathOpen, 0, kHallLadderPoints, kHallLadderLength, paths->front, HallLadderWatcher};
    paths->watcher = CreateChildTask(kTaskWork, HallLadderWatcher, task);
    // Without a watcher the ladder is still drawn and solid, but takes no one.
    if (paths->watcher != nullptr) {
        TaskWork* w = paths->watcher->work;
        w->workWordA = HereNow();
        w->workPtrB = paths;
        w->rotation = tw->rotation;
        paths->watcher->destructor = WatcherDestructor;
    }
    tw->workPtrB = paths;
    tw->mode = HallLadderMode::Normal;
    InitShapes(task);
    task->exec = HallLadderExec;
    task->display = HallLadderDisplay;
    // Set last, so the early returns above never reach a destructor that expects the paths.
    task->destructor = HallLadderDestructor;
}

void HallLadderExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallLadderRangeSq)) return;
    TaskWork* tw = task->work;
    HallLadderPaths& paths = *PathsOf(tw);
    HallLadderDisplay(task);
    // Must come before the watcher runs, so that a player taken in this pass gets the face chosen
    // in this pass.
    ChooseFace(tw, paths);
    if (paths.watcher != nullptr) RunChildTasks(task);
    CheckWayOut(tw, paths);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void HallLadderWatcher(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == WatcherMode::SetUp) {
        SetUpWatcher(w, *WatchedPaths(w));
        return;
    }
    // The stamp from HallLadderMain no longer matches once the level or act changes, and the
    // watcher ends itself.
    if (w->workWordA != HereNow()) {
        FreeTask(task);
        return;
    }
    for (int32_t slot = 0; slot < kWatchedPlayers; ++slot) WatchPlayer(w, slot);
}

void HallLadderDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || HallLadderModel == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, tw->scale.x, 1.0f, 1.0f);
    DrawObjectCulled(HallLadderModel, std::min(tw->scale.x, 1.0f));
    kvPopMatrix1();
}

// Whoever is still on it lets go; the paths go with it.
void HallLadderDestructor(Task* task) {
    TaskWork* tw = task->work;
    HallLadderPaths* paths = PathsOf(tw);
    if (paths == nullptr) return;
    // Read before the watcher is destroyed, because the rider bits live in its work.
    const uint8_t riders = HallLadderRiders(tw);
    for (int32_t slot = 0; slot < kWatchedPlayers; ++slot)
        if (riders & (1u << slot)) RequestPlayerAction(static_cast<uint8_t>(slot), kHallLadderLeaveAction);
    // Must precede FreeMemory: WatcherDestructor writes to the paths block.
    if (paths->watcher != nullptr) DestroyTask(paths->watcher);
    FreeMemory(paths);
    tw->workPtrB = nullptr;
}

// Stand-in: two rails 150 high and a rung every 9, in brass, 27 wide.
void BuildHallLadderModel() {
    using stand_in::Extent;
    ObjectNode* left = stand_in::BoxNode(Extent{{-kRailX, kHalfHeight, 0}, {1.0f, kHalfHeight, 1.0f}}, 0xFFC8A040);
    ObjectNode* right = stand_in::BoxNode(Extent{{kRailX, kHalfHeight, 0}, {1.0f, kHalfHeight, 1.0f}}, 0xFFC8A040);
    // Rails and rungs form one sibling chain headed by the left rail, so drawing that node reaches
    // them all.
    left->sibling = right;
    ObjectNode* last = right;
    // Sixteen rungs put the top one at 144, just below the rails' end at 150.
    for (int i = 1; i <= 16; ++i) {
        ObjectNode* rung =
            stand_in::BoxNode(Extent{{0.0f, 9.0f * static_cast<float>(i), 0.0f}, {kRailX, 0.6f, 0.8f}}, 0xFFA88030);
        last->sibling = rung;
        last = rung;
    }
    HallLadderModel = left;
}
