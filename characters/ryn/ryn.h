#pragma once
// Ryn, character 5: her swings, spin, second form and balancing, and what
// other parts of the game ask of her module.
//
//   ryn_main.cpp      RynMain, set-up, the order of a pass, the movement of
//                     each mode, damage, destructor
//   ryn_requests.cpp  the two request tables
//   ryn_actions.cpp   RynActionHandler and the checks of her modes
//   ryn_moves.cpp     the hand-stepped modes: balance, spin, stick circling,
//                     throwing, the run and stand choosers
//   ryn_display.cpp   RynDisplay, the attachment, the attack sphere,
//                     after-images, the two sway tasks, SetRynFloatParam
//   ryn_stage.cpp     stage watchers, balance spot, pickup objects, the
//                     follower, the target point and the queries
//   ryn_effects.cpp   rings, shock sprites, sparks, dizzy stars, wave field
//   ryn_nodes.h       the nodes of her object table her code names (the data
//                     kit reads the same rows)
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

void RynMain(Task* task);
void RynDisplay(Task* task);
void RynDestructor(Task* task);
void RynActionHandler(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynSetMode1(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t RynTakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t RynTakeRequestHolding(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t RynCheckDamage(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// 1 when the stick of her pad has circled far enough in one direction.
uint32_t RynDetectStickSpin(TaskWork* tw, PlayerWork* pw);

// Event scripts: a weapon scale above 0 shows and holds the weapon part,
// 0 or below lets her actions drive it again. 0 without a PlayerWork.
uint32_t SetRynFloatParam(int32_t slot, float value);

// ---- stage tasks and queries (ryn_stage.cpp) ----

// Where a stage object of the third group points her dash.
struct RynTargetRecord {
    int32_t aiming;       // 1 while she aimed (mode 15) when the point was set
    int32_t stickGiven;
    int32_t stickAngle;
    int32_t targetAngle;
    Vec3 point;
};
RynTargetRecord* SetRynTargetPoint(const Vec3* point, int32_t angle);
RynTargetRecord* GetRynTargetRecord();
uint32_t SetRynFlag1();
uint32_t SetRynFlag4();
uint8_t GetRynStateByte(int32_t slot);
int32_t GetRynActionClass(int32_t slot);
Task* GetRynStateWord();
uint32_t SpawnRynEffectAt(const Vec3* position);
void RynStageTable();
void RynStage12Task();
void SpawnRynPickupObjects();
void CreateRynFollower();
uint32_t IsRynInAction52(const TaskWork* tw);
uint32_t IsRynInAction24(const TaskWork* tw);
uint32_t IsRynInAction36(const TaskWork* tw);

// ---- effect tasks and the wave field (ryn_effects.cpp) ----

void DrawRynEffectModel(const Vec3* point, int32_t rotationX, int32_t rotationZ);
void SpawnRynFloatEffect(const Vec3* point);
// Kind 0 small rings, kind 1 the shock model; a ring a pass for `life` passes.
Task* SpawnRynWaveSpawner(const Vec3* point, int32_t rotationX, int32_t rotationZ, int32_t life, int32_t kind);
Task* SpawnRynDizzyStars();

// The wave field stage objects drift with: one at most.
Task* CreateWaveField(int32_t strength, const int32_t* direction);
void DeleteWaveField();
uint32_t GetWaveOffsetAt(const Vec3* point, Vec3* out);
void ResetWaveFieldHandle();

// Its state, for the stage objects that read it and for tests.
struct WaveFieldState {
    Vec3 centre;
    int32_t direction;
    int32_t strength;
    int32_t phase;
    int32_t phaseStep;
    float amplitude;
    float wavelength;
};
WaveFieldState* GetWaveFieldState();
