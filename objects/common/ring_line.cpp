/*
 * Lays rings as child tasks in three formations: a straight line, a loop made of a quarter circle
 * and a vertical column, and a small group. Line and loop wait for a switch, lay one ring every
 * fourth pass, let the rings stand, destroy what is left and wait again, with their measures
 * worked out once at set-up. The group lays its rings at once and notes the taken ones in its
 * placement's user byte, so that they stay away when it is made again. All three read their
 * measures from the task's scale.
 */
#include "objects/common/ring_line.h"

#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "host/trace.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common/rings.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"

// Read by LayRing for the line and the loop; group rings are made directly and get no sparkle
// here.
uint32_t RingLineSparkle = 0;
ObjectNode* RingFormationMarkerModel;

namespace {

constexpr float kSparkleSize = 0.8f;
constexpr int32_t kSparkleSpin = 910;
constexpr uint16_t kPassesPerRing = 4;

constexpr float kMarkerScale = 0.3f;
constexpr uint16_t kLoopPassesPerRing = 4;
constexpr float kQuarterTurn = 1.570796f;
// A quarter turn below the horizontal: the cosine is 0 and the sine -1, so the first ring lies at
// the object's own position.
constexpr int32_t kLoopFoot = -16384;

RingLineWork* LineOf(Task* task) { return ViewOf<RingLineWork>(task->motionWork); }
RingLoopWork* LoopOf(Task* task) { return ViewOf<RingLoopWork>(task->motionWork); }

// A ring child at the point, with its sparkle when the switch is on.
Task* LayRing(Task* parent, const Vec3& at) {
    Task* ring = CreateChildTask(kTaskWork, RingMain, parent);
    if (ring == nullptr) return nullptr;
    ring->work->position = at;
    if (RingLineSparkle != 0) {
        const Vec3 up{0.0f, 0.05f, 0.0f};
        SpawnSpriteFxSpread(&at, &up, kSparkleSize, kSparkleSpin);
    }
    return ring;
}

// For scripted runs: a formation starts laying its rings.
void TraceFormation(const char* kind, int32_t size) {
    if (host::trace::enabled()) host::trace::event("rings", std::string(kind) + " " + std::to_string(size));
}

// The small marker where a formation starts.
void DrawFormationMarker(Task* task) {
    if (LogicPassesLeft != 0 || RingFormationMarkerModel == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, kMarkerScale, kMarkerScale, kMarkerScale);
    DrawObjectTree(RingFormationMarkerModel);
    kvPopMatrix1();
}

// Loop passes: the arc's length in the per-object word, the distance
// travelled in work word B.
float& LoopArc(TaskWork* tw) { return tw->objectFloat; }
float& LoopTravel(TaskWork* tw) { return tw->workFloatB; }

} // namespace

void SetSplineFlag(int32_t value) { RingLineSparkle = static_cast<uint32_t>(value); }

void RingLineMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.z = 0;
    tw->spareWord = 0;
    tw->mode = kRingLineWaiting;
    SetupRingLine(task);
    task->exec = RingLineExec;
    task->display = RingLineDisplay;
    task->destructor = DeleteTaskNow;
}

void SetupRingLine(Task* task) {
    TaskWork* tw = task->work;
    const float length = tw->scale.x, rise = tw->scale.y;
    float interval = tw->scale.z + kRingLineIntervalBase;
    if (interval < kRingLineMinInterval) interval = kRingLineMinInterval;
    Vec3 d{kvCos(tw->rotation.y) * length, rise, kvSin(tw->rotation.y) * length};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A line of no length lays its one ring where it stands.
    d = n > 0.0f ? Vec3{d.x / n, d.y / n, d.z / n} : Vec3{0.0f, 0.0f, 0.0f};
    if (RingLineWork* line = LineOf(task)) line->step = {d.x * interval, d.y * interval, d.z * interval};
    const float span = std::sqrt(length * length + rise * rise);
    const auto count = static_cast<int32_t>(span / interval) + 1;
    // With a length of 30, a rise of 40 and an interval of 10 the span is 50, giving 6 rings, both
    // ends included. A capped line keeps its spacing and ends short.
    tw->workIntA = count > kRingLineMax ? kRingLineMax : count;
}

void RingLineExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (GetGlobalStopFlags() != 0) {
        RingLineDisplay(task);
        return;
    }
    TaskWork* tw = task->work;
    RingLineWork* line = LineOf(task);
    if (line == nullptr) return;
    DrawFormationMarker(task);
    switch (tw->mode) {
    case kRingLineWaiting:
        // Read only while waiting: turning the switch off doesn't cut a line short, and leaving it
        // on starts another after the clearing.
        if (GetSwitchFlag(tw->rotation.x & 0xFF) != 0) {
            tw->mode = kRingLineLaying;
            tw->workIntB = 0;
            line->next = tw->position;
            TraceFormation("line", tw->workIntA);
        }
        break;
    case kRingLineLaying:
        if (++tw->spareWord >= kPassesPerRing) {
            tw->spareWord = 0;
            // Three rings use counts 1 to 3, and count 4 ends the laying. When no ring task can be
            // made, the place is kept for the next count, so the line loses a ring at its end
            // instead of showing a gap.
            if (++tw->workIntB > tw->workIntA) {
                tw->mode = kRingLineStanding;
            } else if (LayRing(task, line->next) != nullptr) {
                line->next = {line->next.x + line->step.x, line->next.y + line->step.y, line->next.z + line->step.z};
            }
        }
        RunChildTasks(task);
        break;
    case kRingLineStanding:
        // Ends early when no child is left, so a fully collected line can be laid again without
        // the whole wait.
        if (++tw->spareWord > kRingLineStandPasses || task->firstChild == nullptr) tw->mode = kRingLineClearing;
        RunChildTasks(task);
        break;
    default:
        DestroyChildTasks(task);
        tw->mode = kRingLineWaiting;
        break;
    }
}

// While the game stands still the line's rings are still drawn.
void RingLineDisplay(Task* task) {
    DrawFormationMarker(task);
    DisplayChildTasks(task);
}

// ---- the loop ----

void RingLoopMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.z = 0;
    tw->spareWord = 0;
    tw->mode = kRingLoopWaiting;
    SetupRingLoop(task);
    task->exec = RingLoopExec;
    task->display = RingLoopDisplay;
    task->destructor = DeleteTaskNow;
}

void SetupRingLoop(Task* task) {
    TaskWork* tw = task->work;
    RingLoopWork* loop = LoopOf(task);
    if (loop == nullptr) return;
    float radius = tw->scale.x + kRingLoopRadiusBase;
    if (radius < kRingLoopMinimum) radius = kRingLoopMinimum;
    float height = tw->scale.y < 0.0f ? 0.0f : tw->scale.y;
    float interval = tw->scale.z + kRingLoopIntervalBase;
    if (interval < kRingLoopMinimum) interval = kRingLoopMinimum;
    const float arc = radius * kQuarterTurn;
    // With radius 20 and interval 10 the arc is about 31.4, arcRings is 4 and overshoot about
    // -8.6, below zero because four intervals reach past the arc's top. The column's first ring
    // stands that 8.6 above the top.
    const auto arcRings = static_cast<int32_t>(arc / interval) + 1;
    const float overshoot = arc - static_cast<float>(arcRings) * interval;
    // An arc that needs too many rings by itself is spread over kRingLineMax intervals and loses
    // its column height; otherwise only the column is shortened.
    if (arcRings > kRingLineMax) {
        interval = arc / static_cast<float>(kRingLineMax);
        height = 0.0f;
    } else if (static_cast<int32_t>((overshoot + height) / interval) + arcRings > kRingLineMax) {
        height = static_cast<float>(kRingLineMax - arcRings) * interval - overshoot;
    }
    loop->radius = radius;
    loop->interval = interval;
    loop->height = height;
    // Taken after the interval is settled, so a long arc still ends at its top.
    loop->angleStep = static_cast<int32_t>(interval / arc * 16384.0f);
    LoopArc(tw) = arc;
}

namespace {

// The quarter circle: one ring every fourth pass, rising from the foot.
void RingLoopArcStep(Task* task, TaskWork* tw, RingLoopWork* loop) {
    // The circle's centre lies one radius above the object. At an angle of 0 a ring is one radius
    // out and one radius up, where the arc runs upright and the column takes over.
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    const float h = loop->radius * kvCos(loop->angle);
    LayRing(task, {tw->position.x + c * h, tw->position.y + loop->radius + loop->radius * kvSin(loop->angle),
                   tw->position.z - s * h});
    // An interval of 10 on an arc of 31.4 makes the step 5215, so the rings lie at -16384, -11169,
    // -5954 and -739.
    loop->angle += loop->angleStep;
    LoopTravel(tw) += loop->interval;
    if (LoopTravel(tw) > LoopArc(tw)) {
        tw->mode = kRingLoopColumn;
        // The distance past the arc's end carries over, which keeps the spacing even across the
        // change: 40 travelled on 31.4 starts the column 8.6 up.
        LoopTravel(tw) -= LoopArc(tw);
        loop->next = {tw->position.x + c * loop->radius, tw->position.y + loop->radius + LoopTravel(tw),
                      tw->position.z - s * loop->radius};
    }
}

void RingLoopColumnStep(Task* task, TaskWork* tw, RingLoopWork* loop) {
    // Laid before the height is tested, so a column of height 0 still gets one ring. The place
    // moves on even when no ring could be made, which leaves a gap, unlike in the line.
    LayRing(task, loop->next);
    loop->next.y += loop->interval;
    LoopTravel(tw) += loop->interval;
    if (LoopTravel(tw) > loop->height) {
        tw->mode = kRingLoopStanding;
        tw->spareWord = 0;
    }
}

} // namespace

void RingLoopExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (GetGlobalStopFlags() != 0) {
        RingLoopDisplay(task);
        return;
    }
    TaskWork* tw = task->work;
    RingLoopWork* loop = LoopOf(task);
    if (loop == nullptr) return;
    DrawFormationMarker(task);
    switch (tw->mode) {
    case kRingLoopWaiting:
        if (GetSwitchFlag(tw->rotation.x & 0xFF) != 0) {
            tw->mode = kRingLoopArc;
            LoopTravel(tw) = 0.0f;
            loop->angle = kLoopFoot;
            tw->spareWord = 0;
            TraceFormation("loop", static_cast<int32_t>(loop->radius));
        }
        break;
    case kRingLoopArc:
    case kRingLoopColumn:
        if (++tw->spareWord >= kLoopPassesPerRing) {
            tw->spareWord = 0;
            if (tw->mode == kRingLoopArc) RingLoopArcStep(task, tw, loop);
            else RingLoopColumnStep(task, tw, loop);
        }
        RunChildTasks(task);
        break;
    case kRingLoopStanding:
        if (++tw->spareWord > kRingLineStandPasses || task->firstChild == nullptr) tw->mode = kRingLoopClearing;
        RunChildTasks(task);
        break;
    default:
        DestroyChildTasks(task);
        tw->mode = kRingLoopWaiting;
        break;
    }
}

void RingLoopDisplay(Task* task) {
    DrawFormationMarker(task);
    DisplayChildTasks(task);
}

// ---- the group ----

bool RingGroupOffset(uint8_t pattern, int32_t i, int32_t count, float distance, Vec3* offset) {
    if (pattern == kRingGroupCircle) {
        if (i == 0 || count <= 0) return false;
        // Four rings stand at 16384, 32768, 49152 and 65536, the last a full turn. The product is
        // taken in 64 bits so that it can't overflow before the division.
        const auto a = static_cast<int32_t>(static_cast<int64_t>(i) * 65536 / count);
        *offset = {kvSin(a) * distance, 0.0f, kvCos(a) * distance};
        return true;
    }
    // A row: 0, +d, -d, +2d, -2d, ...
    const float z = (i & 1) != 0 ? static_cast<float>((i + 1) / 2) * distance : -static_cast<float>(i / 2) * distance;
    *offset = {0.0f, 0.0f, z};
    return true;
}

namespace {

constexpr int8_t kGroupRingTaken = 3; // the ring's own mode once it is picked up

void LayRingGroup(Task* task) {
    TaskWork* tw = task->work;
    task->destructor = DeleteTaskNow;
    int32_t count = static_cast<int32_t>(tw->scale.x);
    if (count > kRingGroupMaxCount) count = kRingGroupMaxCount;
    const auto pattern = static_cast<uint8_t>(tw->scale.z);
    const auto taken = static_cast<uint8_t>(GetSetEntryUserByte(task));
    // Runs from 0 to count inclusive: a count of 4 gives a row of 5 rings but a circle of 4, since
    // the circle refuses index 0.
    for (int32_t i = 0; i <= count; ++i) {
        Vec3 offset{};
        if (!RingGroupOffset(pattern, i, count, tw->scale.y, &offset)) continue;
        // Index i owns bit i of the user byte. A byte of 4 says that ring 2 was taken earlier, and
        // it is passed over.
        const auto bit = static_cast<uint8_t>(1u << i);
        if ((taken & bit) != 0) continue;
        RotateVectorByObjectAngles(tw, &offset);
        Task* ring = CreateChildTask(kTaskWork, RingMain, task);
        if (ring == nullptr) continue;
        ring->work->position = {tw->position.x + offset.x, tw->position.y + offset.y, tw->position.z + offset.z};
        ring->work->rotation = {0, 0, 0};
        // Kept on the ring so that RingGroupMain can tell which one was taken without relying on
        // the order of the children.
        RingGroupBit(ring->work) = bit;
    }
    tw->mode = kRingGroupLive;
}

} // namespace

void RingGroupMain(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kRingGroupSetUp:
        LayRingGroup(task);
        break;
    case kRingGroupLive:
        // Children run first, so a ring taken or ended on this pass is already seen by the scan
        // below.
        RunChildTasks(task);
        for (Task* ring = task->firstChild; ring != nullptr; ring = ring->next) {
            if (ring->work == nullptr) continue;
            if (ring->work->mode == kGroupRingTaken) {
                SetSetEntryUserByte(task, static_cast<uint8_t>(GetSetEntryUserByte(task) | RingGroupBit(ring->work)));
            }
            // A ring that left the range takes the group with it; the
            // placement makes the group again when it comes back in range.
            // A ring taken ends too, but the group stays for the others.
            if (ring->exec == DestroyTask && RingOutOfRangeByte(ring->work) != 0) tw->mode = kRingGroupLeaving;
        }
        break;
    // Leaving lasts one call and the next one frees the group; the children are not run from here
    // in between.
    case kRingGroupLeaving:
        tw->mode = kRingGroupGone;
        break;
    default:
        FreeTask(task);
        break;
    }
}
