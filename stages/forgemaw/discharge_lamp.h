#pragma once
// The factory's discharge lamp ("O DSCHG_LAMP"): it hovers and bobs, its
// head turning, and switches a long beam in front of it on and off by its
// scale x (off time) and scale y (on time); struck, it shakes, swells and
// bursts into pieces that bounce on the floor under it.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

enum LampState : uint8_t { kLampWorking, kLampBreaking, kLampFlying, kLampGone };

constexpr float kLampSpinStep = 2.9f;
constexpr int32_t kLampSpinFrames = 60, kLampBeamFrames = 30;
constexpr int32_t kLampBobStep = 512;
constexpr float kLampBob = 1.2f;
constexpr int32_t kLampSwell = 20, kLampShake = 40, kLampSparks = 130, kLampPiecesLast = 160;
constexpr int32_t kLampBreakSound = 25;
constexpr uint32_t kLampBeamEntry = 2;

struct LampPiece {
    Vec3 position;
    Vec3 velocity;
    int32_t rotation[3];
    int32_t spin[3];
};

// The lamp's own block on the game heap, freed when it ends.
struct LampBlock {
    float groundHeight;
    float spinStep;
    float spinFrame;
    int32_t bobPhase;
    int32_t wobbleX, wobbleZ;
    int32_t beamCounter;
    LampPiece pieces[4];
};

struct LampModelSet {
    ObjectNode* body;
    ObjectNode* head;
    ObjectNode* beam;
    ObjectNode* piece;
};
extern LampModelSet LampModels;

LampBlock* LampBlockOf(const TaskWork* lamp);
uint8_t LampStateOf(const TaskWork* lamp);
bool LampBeamOn(const TaskWork* lamp);
float LampBob(const TaskWork* lamp);

void DischargeLampMain(Task* task);
void BuildLampModels();
