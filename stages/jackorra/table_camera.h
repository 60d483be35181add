#pragma once
// The pinball tables' camera: it holds the view of the table and moves it
// to one of nine preset views whenever a table object writes a new preset
// number (TableCameraPreset), an eighth of the way each pass.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

struct TableCameraView {
    Vec3 position;
    Vec3 target;
};
constexpr int kTableCameraPresets = 9;
extern const TableCameraView TableCameraPresets[kTableCameraPresets];

// The preset numbers (the low seven bits of TableCameraPreset); bit 7 is
// set while the camera moves to a new view.
namespace TableView {
enum : uint8_t {
    Normal = 0,
    Slot = 1,
    RightRampTop = 2,
    LeftRampTop = 3,
    Jackpot1 = 4,
    Jackpot2 = 5,
    Jackpot3 = 6,
    RightRampJackpot = 7,
    LeftRampJackpot = 8,
    Moving = 0x80,
};
}
constexpr int32_t kTableCameraMode = 62;
// Below this each of the view's six values is at its goal.
constexpr float kTableCameraSettle = 0.01f;

// The view the camera record holds, which camera mode 62 copies.
TableCameraView CameraRecordView();
void SetCameraRecordView(const TableCameraView& view);

// The camera object's goal and the preset it last saw.
TableCameraView TableCameraGoal(const TaskWork* tw);
uint8_t TableCameraSeen(const TaskWork* tw);
bool TableCameraSettled(const TaskWork* tw);

void TableCameraMain(Task* task);
void TableCameraExec(Task* task);
