#pragma once
// The pinball tables' roll-over lanes and turning floor pieces: a row of
// three lanes whose lamps the ball lights and the flipper triggers shift,
// a single counting lane, and three floor pieces the ball rides as they
// turn or swing.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

struct LaneModels {
    ObjectNode* lamp[2];      // dark, lit
    ObjectNode* turntable[3]; // "RollUpR", "RollUpL", "RollDownL"
};
extern LaneModels JackorraLanes;

namespace LaneFlag {
enum : uint16_t { Lamp0 = 0x0100, Lamp1 = 0x0200, Lamp2 = 0x0400, AllLamps = 0x0700, Latch = 0x8000 };
}
constexpr uint16_t kLaneBlinkFrames = 80;
constexpr uint8_t kLaneRowPay = 15, kLaneRowBonusPay = 30;
constexpr uint8_t kSingleLanePay = 3, kSingleLaneFifthPay = 13;
constexpr uint16_t kTurntableNear = 0x0100;

// Named work.
uint16_t LaneLamps(const TaskWork* row);
uint16_t LaneBlinkTimer(const TaskWork* row);
uint8_t SingleLanePasses(const TaskWork* lane);
int32_t TurntablePause(const TaskWork* tw);

// The lit lamps moved one lane to the left (lane 0 wraps to 2) or right.
uint16_t ShiftLampsLeft(uint16_t lamps);
uint16_t ShiftLampsRight(uint16_t lamps);

void LaneRowMain(Task* task);
void LaneRowExec(Task* task);
void LaneRowDisplay(Task* task);
void LaneExec(Task* task);
void LaneDestructor(Task* task);
void SingleLaneMain(Task* task);
void SingleLaneExec(Task* task);
template <int Kind>
void TurntableMain(Task* task);
void TableTurntableExec(Task* task);
void TableTurntableDisplay(Task* task);

void BuildLaneModels();
