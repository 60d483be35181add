/*
 * Moves the camera along a rail of path points while player 0 is near it, and hands it back when
 * he leaves. A starter checks the rail, allocates the task's block and gives the task over to
 * ForgemawRailCameraExec, which waits for a start through TryStart and then runs UpdateCamera on
 * drawn frames. The result goes into the shared ObjectCamera record; its applied field, cleared
 * here after each write, tells the next pass whether the camera mode took the record. The rail
 * indices in the block are carried from pass to pass, so the usual search is just a step or two
 * along the rail.
 */
#include "stages/forgemaw/rail_cameras.h"

#include <cmath>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/common/path_bounds.h"

using land::Add;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;

// The block keeps a pointer to these settings, so they must live as long as the task; a temporary
// would not do.
const RailCameraParams ForgemawRailParamsA = {
    kRailEndNearEnds, 55.0f, 45.0f, 0.6f, 0.9f, 15.0f, 0.1f, 0.5f, 180, 3, 0, 260.0f, 300.0f, 0, 0,
};
const RailCameraParams ForgemawRailParamsB = {
    kRailEndNearEnds, 30.0f, 70.0f, 1.0f, 0.3f, 10.0f, 0.1f, 0.3f, 180, 3, 3, 100.0f, 150.0f, 10, 10,
};

namespace {

// The pass counter stops here. Wrapping to 0 would make a long-idle rail wait out its restart
// delay again.
constexpr uint16_t kPassesMax = 0xFFFF;
constexpr uint8_t kActive = 0x1;
// The share of the old direction kept each pass, which softens the corner where two segments meet.
constexpr float kDirectionKeep = 0.7f;

// The points skipped at the rail's start and left out at its end.
int32_t Start(const RailCameraParams& p) {
    return static_cast<int32_t>(p.firstPoint);
}
int32_t End(const RailCameraParams& p) {
    return static_cast<int32_t>(p.leftOut);
}

// The rail must be in workPtrB before a starter runs; a null one makes the set-up free the task.
const PathData* RailOf(const TaskWork* tw) {
    return static_cast<const PathData*>(tw->workPtrB);
}
uint16_t& Passes(TaskWork* tw) {
    return tw->spareWord;
}
uint32_t MadeIn(const TaskWork* tw) {
    return tw->workWordA;
}

Vec3 PointAt(const PathData* rail, int32_t i) {
    const PathPoint& p = rail->points[i];
    return {p.x, p.y, p.z};
}

// The last index a segment may start at: one before the last counted point.
int32_t LastSegment(const PathData* rail, int32_t endMargin) {
    // With 10 points and an end margin of 3, the last counted point is 6 and the last segment
    // starts at 5. A result below the start margin means there is no segment to use.
    return static_cast<int32_t>(rail->pointCount) - endMargin - 2;
}

Vec3 Unit(Vec3 v) {
    const float l = Length(v);
    // A zero vector comes back unchanged, which avoids dividing by zero when two points coincide.
    return l > 0.0f ? Scale(v, 1.0f / l) : v;
}

// Projected, and projected again when the index moved.
Vec3 ProjectTwice(const PathData* rail, const RailCameraParams& p, const Vec3& point, int32_t* index,
                  Vec3* direction) {
    Vec3 out{};
    // The first call may only step to a neighbour and report the joint between them; the second
    // measures against that neighbour. One call therefore moves the index by two at most.
    if (ProjectOntoRail(rail, point, index, Start(p), End(p), &out, direction))
        ProjectOntoRail(rail, point, index, Start(p), End(p), &out, direction);
    return out;
}

// Player 0's head: his feet raised by the head height, tipped with him.
Vec3 HeadPoint(const TaskWork* player, float headHeight) {
    Matrix m;
    kvLoadIdentity(&m);
    if (player->rotation.z != 0) kvRotateZ(&m, player->rotation.z);
    if (player->rotation.x != 0) kvRotateX(&m, player->rotation.x);
    return Add(player->position, land::TransformVector(m, {0.0f, headHeight + 0.01f, 0.0f}));
}

// Only the whole turns carried in the upper half of the difference are
// scaled; read as a 16-bit angle, the angle is its target at once.
int32_t TurnToward(int32_t current, int32_t target, float factor) {
    // With current 0 and target 0x4000, the upper half of d is 0 and the result is 0x4000 whatever
    // the factor. With target 0x14000 and factor 0.5, the one whole turn is cut to 0 and the
    // result is again 0x4000.
    const int32_t d = target - current;
    const int32_t whole = static_cast<int32_t>(static_cast<float>(d >> 16) * factor);
    return current + static_cast<int32_t>((static_cast<uint32_t>(whole) << 16) | static_cast<uint32_t>(d & 0xFFFF));
}

int32_t AngleOf(float y, float x) {
    // Turns radians into 65536 units a turn, so a quarter turn is about 16384. Results run from
    // about -32768 to 32768 and are not wrapped to 0..65535.
    return static_cast<int32_t>(std::atan2(y, x) * 65536.0f / 6.2831855f);
}

bool InsideMargins(const PathData* rail, const RailCameraParams& p, int32_t index) {
    // Narrower than the range of usable segments: with 10 points and no margins, segments 0 to 8
    // exist but only 1 to 6 count as inside. The camera is thus let go before it runs out of rail.
    return index > Start(p) && index < static_cast<int32_t>(rail->pointCount) - End(p) - 3;
}

// Tries to take over the camera and returns false without touching it when the player is too far
// from the rail or too near its ends. The caller has already checked that player 0 exists.
bool TryStart(TaskWork* tw) {
    ForgemawRailBlock* b = RailCameraBlockOf(tw);
    const RailCameraParams& p = *b->params;
    const PathData* rail = RailOf(tw);
    const Vec3 at = PlayerTaskWorks[0]->position;
    int32_t i = FindNearestRailPoint(rail, at, Start(p), End(p), nullptr);
    if (i < 0) return false;
    Vec3 direction{};
    const Vec3 onRail = ProjectTwice(rail, p, at, &i, &direction);
    // All three indices start from the same segment; front and rear spread out once UpdateCamera
    // follows them.
    b->nearest = b->front = b->rear = i;
    b->direction = direction;
    if ((p.flags & kRailEndNearEnds) != 0 && !InsideMargins(rail, p, i)) return false;
    if (!(Length(Sub(at, onRail)) < p.startDistance)) return false;
    SetCameraModeFunc(CameraModeFromCameraTask, p.adjust, 0);
    if (CameraView != nullptr) {
        // The record starts as the present view, so a copy made before the first update does not
        // make the picture jump.
        ObjectCamera.position = CameraView->position;
        ObjectCamera.angles[0] = CameraView->rotation.x;
        ObjectCamera.angles[1] = CameraView->rotation.y;
        ObjectCamera.angles[2] = CameraView->rotation.z;
    }
    // Makes the first UpdateCamera count as fresh, so it searches the whole rail for its indices.
    ObjectCamera.applied = 0;
    return true;
}

// A front or rear point's place on the rail: from its own index while the
// camera mode keeps copying the record, else from the point nearest it.
Vec3 FollowOnRail(const PathData* rail, const RailCameraParams& p, const Vec3& point, int32_t* index,
                  bool fresh) {
    if (fresh) {
        const int32_t i = FindNearestRailPoint(rail, point, Start(p), End(p), nullptr);
        // When no point is found the old index is kept, and the projection clamps it into range.
        if (i >= 0) *index = i;
    }
    Vec3 unused{};
    return ProjectTwice(rail, p, point, index, &unused);
}

// One pass of the camera on the rail; false when it is to be let go.
bool UpdateCamera(TaskWork* tw) {
    ForgemawRailBlock* b = RailCameraBlockOf(tw);
    const RailCameraParams& p = *b->params;
    const PathData* rail = RailOf(tw);
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr || CameraView == nullptr) return false;
    const Vec3 head = HeadPoint(player, p.headHeight);
    // The last pass left applied at 0, so still finding 0 means nobody copied the record in
    // between. The stored indices may then be far behind the player and are searched again.
    const bool fresh = ObjectCamera.applied == 0;
    if (fresh) {
        // The search goes by the player's feet, and the projection below then uses his head.
        const int32_t i = FindNearestRailPoint(rail, player->position, Start(p), End(p), nullptr);
        if (i < 0) return false;
        b->nearest = b->front = b->rear = i;
    }
    Vec3 direction{}, onRail{};
    if (fresh)
        ProjectOntoRail(rail, head, &b->nearest, Start(p), End(p), &onRail, &direction);
    else
        onRail = ProjectTwice(rail, p, head, &b->nearest, &direction);
    // This is 0.3 of the new direction plus 0.7 of the old, brought back to length 1. At a
    // right-angled corner from (1,0,0) to (0,0,1) the first pass gives (0.7,0,0.3), or about
    // (0.92,0,0.39) as a unit vector.
    b->direction = Unit(Add(direction, Scale(Sub(b->direction, direction), kDirectionKeep)));
    // Only noted here: the record is still written for this pass, and the caller lets the camera
    // go afterwards.
    const bool leave = Length(Sub(head, onRail)) > p.endDistance ||
                       ((p.flags & kRailEndNearEnds) != 0 && !InsideMargins(rail, p, b->nearest));
    // The camera stands toward the rail's end and looks back toward its start.
    const Vec3 front = FollowOnRail(rail, p, Add(head, Scale(b->direction, p.aheadDistance)), &b->front, fresh);
    const Vec3 rear = FollowOnRail(rail, p, Sub(head, Scale(b->direction, p.backDistance)), &b->rear, fresh);
    // How far the head is off the rail. A factor of 0 pins a point to the rail, and 1 shifts it by
    // the player's full distance from it.
    const Vec3 offset = Sub(head, onRail);
    // Neither of our rails keeps the camera before walls (kRailTestSight).
    const Vec3 wanted = Add(front, Scale(offset, p.positionFactor));
    const Vec3 look = Add(rear, Scale(offset, p.targetFactor));
    const Vec3 current = CameraView->position;
    // Covers a fixed share of what is left, so the camera slows as it closes in: at 0.25, a gap of
    // 8 shrinks by 2, then by 1.5.
    const Vec3 at = Add(current, Scale(Sub(wanted, current), p.approachFactor));
    const float h = std::sqrt((at.x - look.x) * (at.x - look.x) + (at.z - look.z) * (at.z - look.z));
    ObjectCamera.position = at;
    ObjectCamera.angles[0] = TurnToward(CameraView->rotation.x, AngleOf(look.y - at.y, h), p.turnFactor);
    // The yaw is taken from the look point to the camera, the reverse of the line of sight, while
    // the pitch above is positive when the look point is higher than the camera.
    ObjectCamera.angles[1] = TurnToward(CameraView->rotation.y, AngleOf(at.x - look.x, at.z - look.z), p.turnFactor);
    ObjectCamera.angles[2] = 0;
    // Passes was cleared at the start, so the delay counts from there; once it is over, the
    // sub-mode is set again on each pass.
    if (Passes(tw) >= static_cast<uint16_t>(p.subModeDelay)) SetCameraSubMode(p.subMode);
    // Must follow the read of applied at the top, or each pass would count as fresh.
    ObjectCamera.applied = 0;
    return !leave;
}

void ReleaseRailBlock(Task* task) {
    if (task->work->extension == nullptr) return;
    FreeMemory(task->work->extension);
    // Cleared so that a second call finds nothing to free.
    task->work->extension = nullptr;
}

// The common set-up: counter 0, inactive, the block and the rail's box. A
// rail too short for its margins to leave one segment never starts.
void SetUpRailCamera(Task* task, const RailCameraParams& params) {
    TaskWork* tw = task->work;
    Passes(tw) = 0;
    tw->spareByteB = 0;
    tw->workWordA = GetLevelAct();
    const PathData* rail = RailOf(tw);
    // The length test comes after the null tests because it reads pointCount. Two points with no
    // margins give one segment and pass; a single point gives -1 and fails.
    const bool usable = rail != nullptr && rail->points != nullptr &&
                        LastSegment(rail, End(params)) >= Start(params) && Start(params) >= 0 && End(params) >= 0;
    auto* b = usable ? static_cast<ForgemawRailBlock*>(AllocMemoryZero(1, sizeof(ForgemawRailBlock))) : nullptr;
    if (b == nullptr || !GetPathBounds(static_cast<uint32_t>(Start(params)), rail, Vec3{0.0f, 0.0f, 0.0f},
                                       static_cast<uint32_t>(End(params)), &b->boxMin, &b->boxMax)) {
        // The destructor is not set yet, so the block has to be freed by hand before the task
        // goes.
        if (b != nullptr) FreeMemory(b);
        FreeTask(task);
        return;
    }
    b->params = &params;
    tw->extension = b;
    // Replaces the starter as the task's function, so the set-up runs once.
    task->exec = ForgemawRailCameraExec;
    task->destructor = ReleaseRailBlock;
}

} // namespace

bool RailCameraActive(const TaskWork* tw) {
    return (tw->spareByteB & kActive) != 0;
}
uint16_t RailCameraPasses(const TaskWork* tw) {
    return tw->spareWord;
}
ForgemawRailBlock* RailCameraBlockOf(const TaskWork* tw) {
    // Null until the set-up has succeeded, and null again once the block is released.
    return static_cast<ForgemawRailBlock*>(tw->extension);
}

void ForgemawRailStarterA(Task* task) {
    SetUpRailCamera(task, ForgemawRailParamsA);
}
void ForgemawRailStarterB(Task* task) {
    SetUpRailCamera(task, ForgemawRailParamsB);
}

void ForgemawRailCameraExec(Task* task) {
    TaskWork* tw = task->work;
    // The act is noted at set-up, so a rail left over from another act removes itself before it
    // can touch the camera.
    if (GetLevelAct() != MadeIn(tw)) {
        FreeTask(task);
        return;
    }
    // The camera copies the record once a drawn frame; the extra passes of
    // a slow frame leave it be.
    if (LogicPassesLeft != 0) return;
    if (IsCameraLevel3()) {
        // Returning here also skips the pass counter, and clearing applied makes an active rail
        // look up its place anew when it resumes.
        ObjectCamera.applied = 0;
        return;
    }
    const ForgemawRailBlock* b = RailCameraBlockOf(tw);
    if (!RailCameraActive(tw)) {
        const TaskWork* player = PlayerTaskWorks[0];
        // TryStart stands last because it changes the camera mode when it succeeds. The box test
        // before it is a cheap way to skip the search along the rail while the player is far off.
        // The delay applies to the first start too, since the set-up clears the counter.
        if (IsCameraSetByCode() == 0 && Passes(tw) >= kRailRestartDelay && player != nullptr &&
            IsPointInExpandedBox(&player->position, &b->boxMin, &b->boxMax, b->params->startDistance) != 0 &&
            TryStart(tw)) {
            tw->spareByteB |= kActive;
            Passes(tw) = 0;
        }
    } else if (!UpdateCamera(tw)) {
        // The counter is cleared along with the active bit, so the rail cannot seize the camera
        // again until the restart delay has passed.
        RestoreCameraMode();
        tw->spareByteB &= static_cast<uint8_t>(~kActive);
        Passes(tw) = 0;
    }
    // Runs after the clears above, so the pass that starts or releases the camera already counts
    // as 1.
    if (Passes(tw) < kPassesMax) ++Passes(tw);
}

int32_t FindNearestRailPoint(const PathData* rail, const Vec3& point, int32_t first, int32_t endMargin,
                             float* distance) {
    if (rail == nullptr || rail->points == nullptr) return -1;
    // This is the last counted point, one further than the last segment's start: with 10 points
    // and a margin of 3 it is 6.
    const int32_t last = static_cast<int32_t>(rail->pointCount) - endMargin - 1;
    int32_t best = -1;
    float bestSq = 0.0f;
    for (int32_t i = first < 0 ? 0 : first; i <= last; ++i) {
        const Vec3 d = Sub(PointAt(rail, i), point);
        const float sq = Dot(d, d);
        // Squared distances are enough to compare. On a tie the lower index stays, and an empty
        // range leaves best at -1 and the caller's distance unwritten.
        if (best < 0 || sq < bestSq) {
            best = i;
            bestSq = sq;
        }
    }
    if (best >= 0 && distance != nullptr) *distance = std::sqrt(bestSq);
    return best;
}

// Finds the point of one segment nearest to the given point, or steps the index to a neighbour and
// returns true when the point lies past an end. The rail must have a segment within its margins,
// since the points are read without a further check.
bool ProjectOntoRail(const PathData* rail, const Vec3& point, int32_t* index, int32_t startMargin,
                     int32_t endMargin, Vec3* out, Vec3* direction) {
    const int32_t lastSegment = LastSegment(rail, endMargin);
    int32_t i = *index;
    if (i > lastSegment) i = lastSegment;
    if (i < startMargin) i = startMargin;
    *index = i;
    const Vec3 a = PointAt(rail, i);
    const Vec3 along = Sub(PointAt(rail, i + 1), a);
    const float lengthSq = Dot(along, along);
    // The place along the segment, 0 at its start and 1 at its end, not yet clamped. A segment of
    // no length gives 0, and so no step.
    const float t = lengthSq > 0.0f ? Dot(Sub(point, a), along) / lengthSq : 0.0f;
    *direction = Unit(along);
    if (t < 0.0f && i > startMargin) {
        *out = a;
        *index = i - 1;
        return true;
    }
    // On a segment 10 long, a point 12 along gives t = 1.2: the result is the far end and the
    // index goes up by one. On the last segment the same point is clamped to the far end and the
    // index stays.
    if (t > 1.0f && i < lastSegment) {
        *out = Add(a, along);
        *index = i + 1;
        return true;
    }
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *out = Add(a, Scale(along, clamped));
    return false;
}
