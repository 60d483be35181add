#pragma once
// The hall's shutters ("O SHAT1", "O SHAT2"): raised doors that drop shut
// once a player has gone through and stayed behind them, with the others
// of their group, and rise again for a player in front of them.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

namespace ShutterMode {
enum : int8_t { Open = 1, Closing = 2, Opening = 3, Closed = 4 };
}

constexpr int kShutterKinds = 2;
constexpr float kShutterReach = 600.0f;
constexpr uint8_t kShutterCloseAfter = 10, kShutterOpenAfter = 2;
constexpr float kShutterFall = 0.2f, kShutterDrag = 0.9f, kShutterBounce = -0.4f, kShutterRise = 1.0f;
constexpr float kShutterInsideMargin = 20.0f;
constexpr int32_t kShutterSound = 277;
constexpr uint16_t kShutterHeldOpen = 0x8000;

struct ShutterKind {
    ObjectNode* tree;   // the door, drawn at its height
    ObjectNode* frame;  // its posts and lintel, standing where it is placed
    Vec3 doorHalf;      // the door's box half sizes
    Vec3 doorCentre;    // its centre, shut
    float depth;        // how deep the passage runs either side
    float openHeight;
};
extern ShutterKind JackorraShutters[kShutterKinds];

// Where a player stands to a shutter: -1 in the passage before it, 1 gone
// through it, 0 otherwise; `mark` keeps whether he was in front.
int32_t ShutterPassage(const ShutterKind& k, const Vec3& local, uint8_t& mark);
float ShutterOffset(const TaskWork* tw);
float ShutterSpeed(const TaskWork* tw);

template <int Kind>
void HallShutterMain(Task* task);
void HallShutterExec(Task* task);
void HallShutterDisplay(Task* task);
void HallShutterDestructor(Task* task);
void BuildShutterModels();
