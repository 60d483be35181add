/*
 * Runs and draws a big clock whose time advances by counting frames. The exec keeps the counter,
 * minutes and hours in the task's work fields, and the draw routine turns them into angles for the
 * two hands. Time lives only in the task, so it is lost when the task goes out of range.
 */
#include "fields/vellgrove/clock.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/task.h"
#include "fields/vellgrove/models.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"

namespace {

constexpr int32_t kFullTurn = 0x10000;
enum ClockMode : int8_t { kClockStart = 0, kClockRunning = 1 };

uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
int32_t& Minutes(TaskWork* tw) { return tw->workIntA; }
int32_t& Hours(TaskWork* tw) { return tw->workIntB; }

// A full turn is 65536, and the fraction is cut off: 90 degrees gives 16384.
int32_t Degrees(float degrees) { return static_cast<int32_t>(degrees * kFullTurn / 360.0f); }

// A hand about its pivot; a turn of exactly a full circle is left out.
void DrawHand(const ObjectNode* hand, int32_t turn) {
    if (hand == nullptr || hand->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, hand->position.x, hand->position.y, hand->position.z);
    if (turn % kFullTurn != 0) kvRotateZ(nullptr, turn);
    DrawModel(static_cast<Model*>(hand->model));
    kvPopMatrix1();
}

} // namespace

int32_t MinuteHandTurn(int32_t minutes) { return -Degrees(static_cast<float>(minutes) * 6.0f); }
// The hour hand creeps on by half a degree a minute: 3:30 is 90 + 15 = 105 degrees, or -19114.
int32_t HourHandTurn(int32_t hours, int32_t minutes) {
    return -Degrees(static_cast<float>(hours) * 30.0f + static_cast<float>(minutes) * 0.5f);
}

int32_t BigClockHours(const TaskWork* tw) { return tw->workIntB; }
int32_t BigClockMinutes(const TaskWork* tw) { return tw->workIntA; }

void InitBigClock(Task* task) {
    task->exec = ObjBigClockExec;
    task->display = DrawBigClock;
    // Run at once, so the start time is set before the first separate display call.
    ObjBigClockExec(task);
}

void ObjBigClockExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kClockRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kClockStart) {
        Counter(tw) = 0;
        Minutes(tw) = 0;
        Hours(tw) = kClockStartHours;
        task->destructor = FreeTaskThunk;
        tw->mode = kClockRunning;
    } else if (++Counter(tw) > kClockFramesPerMinute) {
        Counter(tw) = 0;
        if (++Minutes(tw) > 60) {
            Minutes(tw) = 0;
            if (++Hours(tw) > 12) Hours(tw) = 0;
        }
    }
    DrawBigClock(task);
}

void DrawBigClock(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* body = ClockTree();
    // Draws only when no logic passes are left, though the exec counts on each one.
    if (LogicPassesLeft != 0 || body == nullptr) return;
    PushPlacedFrame(tw);
    if (body->model != nullptr) DrawModel(static_cast<Model*>(body->model));
    const ObjectNode* minuteHand = body->child;
    // The hands are known by order alone: the first child is the minute hand, its sibling the hour
    // hand.
    const ObjectNode* hourHand = minuteHand != nullptr ? minuteHand->sibling : nullptr;
    DrawHand(minuteHand, MinuteHandTurn(Minutes(tw)));
    DrawHand(hourHand, HourHandTurn(Hours(tw), Minutes(tw)));
    kvPopMatrix1();
}
