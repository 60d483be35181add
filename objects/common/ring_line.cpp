#include "objects/common/ring_line.h"

#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common/rings.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/sound/music.h"

uint32_t RingLineSparkle = 0;

namespace {

constexpr float kSparkleSize = 0.8f;
constexpr int32_t kSparkleSpin = 910;
constexpr uint16_t kPassesPerRing = 4;

RingLineWork* LineOf(Task* task) { return ViewOf<RingLineWork>(task->motionWork); }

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
    switch (tw->mode) {
    case kRingLineWaiting:
        if (GetSwitchFlag(tw->rotation.x & 0xFF) != 0) {
            tw->mode = kRingLineLaying;
            tw->workIntB = 0;
            line->next = tw->position;
        }
        break;
    case kRingLineLaying:
        if (++tw->spareWord >= kPassesPerRing) {
            tw->spareWord = 0;
            if (++tw->workIntB > tw->workIntA) {
                tw->mode = kRingLineStanding;
            } else if (Task* ring = CreateChildTask(kTaskWork, RingMain, task)) {
                ring->work->position = line->next;
                if (RingLineSparkle != 0) {
                    const Vec3 up{0.0f, 0.05f, 0.0f};
                    SpawnSpriteFxSpread(&line->next, &up, kSparkleSize, kSparkleSpin);
                }
                line->next = {line->next.x + line->step.x, line->next.y + line->step.y, line->next.z + line->step.z};
            }
        }
        RunChildTasks(task);
        break;
    case kRingLineStanding:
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
void RingLineDisplay(Task* task) { DisplayChildTasks(task); }
