#include "stages/jackorra/table_camera.h"

#include <cmath>

#include "core/draw/scene_state.h"
#include "core/task.h"
#include "core/work.h"
#include "player/camera/camera.h"
#include "stages/jackorra/jackorra.h"

const TableCameraView TableCameraPresets[kTableCameraPresets] = {
    {{9.0f, 120.0f, 204.0f}, {9.0f, -33.0f, 26.0f}},                // the normal table view
    {{9.0f, 90.0f, 90.0f}, {9.0f, 0.0f, 80.0f}},                    // the slot reels
    {{66.77f, 59.01f, -70.68f}, {74.97f, 59.01f, -89.06f}},         // the right ramp's top
    {{-23.83f, 61.49f, -114.99f}, {-24.1f, 61.48f, -134.85f}},      // the left ramp's top
    {{50.41f, 18.05f, 22.02f}, {96.47f, 3.09f, -4.4f}},             // drop-target jackpots 1-3
    {{60.12f, 14.49f, -36.45f}, {97.61f, 2.2f, -6.18f}},
    {{84.93f, 7.82f, 27.52f}, {97.61f, 2.2f, -6.18f}},
    {{-104.0f, 56.0f, 150.0f}, {-95.0f, 64.0f, 110.0f}},            // the right ramp target's jackpot
    {{124.0f, 56.0f, 150.0f}, {115.0f, 64.0f, 110.0f}},             // the left ramp target's jackpot
};

namespace {

// Set once the view has reached its goal; a new preset clears it.
constexpr uint16_t kSettled = 0x8000;
constexpr uint8_t kNothingSeen = 255;
constexpr uint8_t kPresetBits = 0x7F;
constexpr float kEase = 0.125f;

uint8_t& Seen(TaskWork* tw) { return tw->spareByteB; }

void SetGoal(TaskWork* tw, const TableCameraView& goal) {
    tw->scale = goal.position;
    tw->objectFloat = goal.target.x;
    tw->workFloatA = goal.target.y;
    tw->workFloatB = goal.target.z;
}

// One value an eighth of the way on; true once it stands at its goal.
bool Ease(float& value, float goal) {
    if (std::fabs(value - goal) < kTableCameraSettle) {
        value = goal;
        return true;
    }
    value -= (value - goal) * kEase;
    return false;
}

} // namespace

TableCameraView CameraRecordView() {
    if (CameraView == nullptr) return {};
    return {CameraView->scale, {CameraView->objectFloat, CameraView->workFloatA, CameraView->workFloatB}};
}

void SetCameraRecordView(const TableCameraView& view) {
    if (CameraView == nullptr) return;
    CameraView->scale = view.position;
    CameraView->objectFloat = view.target.x;
    CameraView->workFloatA = view.target.y;
    CameraView->workFloatB = view.target.z;
}

TableCameraView TableCameraGoal(const TaskWork* tw) {
    return {tw->scale, {tw->objectFloat, tw->workFloatA, tw->workFloatB}};
}
uint8_t TableCameraSeen(const TaskWork* tw) { return tw->spareByteB; }
bool TableCameraSettled(const TaskWork* tw) { return (tw->flags & kSettled) != 0; }

// Placed at the normal view's target, its parameters the view's position.
void TableCameraMain(Task* task) {
    TaskWork* tw = task->work;
    SetCameraMode(kTableCameraMode, 0);
    Seen(tw) = kNothingSeen;
    JackorraState.tableCameraPreset = kTableViewPreset;
    SetCameraRecordView({tw->scale, tw->position});
    task->exec = TableCameraExec;
    task->destructor = NullFunction;
}

// A new preset becomes the goal at once, even while the camera still moves
// to the last one. While bit 7 stands the view eases on, each of its six
// values settling on its own goal; the preset word keeps what the tables
// wrote (128 in the normal view, which the bonus panels wait for).
void TableCameraExec(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t preset = JackorraState.tableCameraPreset;
    if (preset != Seen(tw)) {
        Seen(tw) = preset;
        const uint8_t index = preset & kPresetBits;
        if (index < kTableCameraPresets) SetGoal(tw, TableCameraPresets[index]);
        tw->flags &= static_cast<uint16_t>(~kSettled);
        return;
    }
    if ((preset & TableView::Moving) == 0 || TableCameraSettled(tw) || CameraView == nullptr) return;
    TableCameraView view = CameraRecordView();
    const TableCameraView goal = TableCameraGoal(tw);
    int settled = 0;
    settled += Ease(view.position.x, goal.position.x);
    settled += Ease(view.position.y, goal.position.y);
    settled += Ease(view.position.z, goal.position.z);
    settled += Ease(view.target.x, goal.target.x);
    settled += Ease(view.target.y, goal.target.y);
    settled += Ease(view.target.z, goal.target.z);
    SetCameraRecordView(view);
    if (settled == 6) tw->flags |= kSettled;
}
