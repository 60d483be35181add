#pragma once
// Props single scenes create and free: the big turning frog, a light set-up
// that lasts while its task lives, the ring of glowing pieces that gathers
// round the player and flies to a fixed point, a stage model, the grabbing
// hand and the villain's missile; and the destructor several scene objects
// share.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

namespace GrabHandMode {
enum : int8_t { Rest = 0, Close = 1, Open = 2, Move = 3 };
}
constexpr int32_t kGrabHandClosed = 12288; // 67.5 degrees

// The hand's MotionWork: the move state and its two grip steps.
struct GrabHandWork {
    Vec3 velocity;
    float frame;
    uint32_t spare[6];
    int32_t closeStep;
    int32_t openStep;
    uint32_t spare2;
    float length;
};

// One glowing piece of the gathering.
struct GatherPiece {
    Vec3 position;
    float radius;
    float height;
    int32_t angle;
};
static_assert(sizeof(GatherPiece) == 24);

// The gathering's state in its TaskWork's words.
namespace GatherState {
enum : int8_t { Glow = 0, Ring = 1, Fly = 2, Spiral = 3, Pulse = 4, Held = 5 };
}
constexpr Vec3 kGatherPoint = {-2.9f, -162.18f, 2149.59f};

// Missile effect flags (its byte 3).
namespace MissileFlag {
enum : uint8_t { Glow = 0x1, Smoke = 0x2, FlameScroll = 0x4 };
}

extern Task* FrogTask;
extern Task* EventLightTask;
extern Task* GatherTask;

// Frees (game heap) the block whose pointer is in the task's work word B.
void EV_FreeTaskWorkBlock(Task* task);

void EV_CreateFrog();
void EV_FreeFrog();
Task* EV_CreateEventLight();
void EV_FreeEventLight();
void EV_CreateStageObjTask(int32_t n);
void EV_FreeStageObjTask();
// The pieces of the gathering (null while there is none) and their count.
const GatherPiece* GatherPieces(int32_t* count);
Task* EV_CreateStageObjModel();
Task* EV_CreateGrabHand(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz);
void EV_SetTaskModeIfIdle(Task* task, uint8_t mode);
void EV_SetGrabHandParams(Task* task, int32_t closeStep, int32_t openStep);
Task* EV_CreateMissile();
void EV_SetTaskScale(Task* task, float s);
void EV_SetTaskByte3(Task* task, uint8_t value);
void EV_FreeSpareTask();
