/*
 * Keeps and draws single-colour polygons on the screen, one task for each. Creation scales the
 * caller's points into a copy that belongs to the task; the exec then eases the alpha byte and
 * queues the polygon for late drawing once LogicPassesLeft is 0. A fade request and the exec meet
 * only in the task's work fields, so a fade can be asked for at any time after creation.
 */
#include "events/objects/effects/screen_polygons.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/event_props.h"
#include "platform/kv/primitives.h"

namespace {

constexpr int32_t kPolygonTaskList = 5;
constexpr float kPolygonDepth = -1.0f;
constexpr uint32_t kPolygonAttributes = 96;
constexpr uint32_t kQueueFlags = 4;

// The colour in work word A, the point count in the object word, the fade
// frames in rotation x, the target alpha in byte 3 and the depth in scale x.
void ScreenPolygonDisplay(Task* t) {
    const TaskWork* tw = t->work;
    const int32_t n = tw->objectInt;
    const auto* points = static_cast<const float*>(tw->workPtrB);
    if (points == nullptr || n <= 0) return;
    // One entry for each point, all of the same colour. If the memory can't be had, the polygon is
    // left out of this pass.
    auto* colors = static_cast<uint32_t*>(late_alloca(static_cast<uint32_t>(n) * sizeof(uint32_t)));
    if (colors == nullptr) return;
    for (int32_t i = 0; i < n; ++i) colors[i] = tw->workWordA;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const PolygonRecord record = {points, colors, nullptr, n};
    LateDrawPolygon2D(&record, n, tw->scale.x, kPolygonAttributes, kQueueFlags);
}

// Swaps the top byte alone: 0x80FF0000 with alpha 0x40 becomes 0x40FF0000.
void SetAlpha(TaskWork* tw, uint32_t alpha) { tw->workWordA = (tw->workWordA & 0x00FFFFFF) | (alpha & 0xFF) << 24; }

void ScreenPolygonExec(Task* t) {
    TaskWork* tw = t->work;
    const int32_t n = tw->rotation.x;
    if (n > 0) {
        const int32_t now = static_cast<int32_t>(tw->workWordA >> 24);
        // A mean weighted by n: with n 4, alpha 0 and target 200 this pass gives (3 * 0 + 200) / 4
        // = 50.
        SetAlpha(tw, static_cast<uint32_t>(((n - 1) * now + tw->spareByteB) / n));
    }
    if (LogicPassesLeft == 0) ScreenPolygonDisplay(t);
}

} // namespace

Task* EV_CreateScreenPolygon(uint32_t color, const float* points, int32_t count) {
    if (points == nullptr || count <= 0) return nullptr;
    Task* t = CreateTask(kTaskWork, kPolygonTaskList, ScreenPolygonExec);
    if (t == nullptr) return nullptr;
    auto* copy = static_cast<float*>(AllocMemory(static_cast<uint32_t>(count) * 2 * sizeof(float)));
    if (copy == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        copy[2 * i] = points[2 * i] * ScreenScaleX;
        copy[2 * i + 1] = points[2 * i + 1] * ScreenScaleY;
    }
    t->display = ScreenPolygonDisplay;
    t->destructor = EV_FreeTaskWorkBlock;
    TaskWork* tw = t->work;
    tw->workPtrB = copy;
    tw->objectInt = count;
    tw->workWordA = color;
    tw->scale.x = kPolygonDepth;
    tw->rotation.x = 0;
    return t;
}

void EV_FadeScreenPolygon(Task* task, uint8_t alpha, int32_t frames) {
    if (task == nullptr || task->work == nullptr) return;
    TaskWork* tw = task->work;
    tw->spareByteB = alpha;
    tw->rotation.x = frames;
    // The exec skips a count below 1, so the alpha has to be set here.
    if (frames < 1) SetAlpha(tw, alpha);
}

uint8_t ScreenPolygonAlpha(const Task* task) {
    return task != nullptr && task->work != nullptr ? static_cast<uint8_t>(task->work->workWordA >> 24) : 0;
}
