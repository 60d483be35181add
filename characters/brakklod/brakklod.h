#pragma once
// Brakklod, character 3: the digger who glides, climbs and punches, and whose
// stages are a hunt for three hidden targets.
//
//   brakklod_main.cpp     BrakklodMain, set-up, the per-pass order, the
//                         movement of each mode, zone push-back, shapes,
//                         display, sway task, destructor, queries
//   brakklod_actions.cpp  BrakklodActionHandler: damage, requests, the shared
//                         checks and the movement modes
//   brakklod_attacks.cpp  punches, roll attack, the charge and the dash
//   brakklod_objects.cpp  pushing, lifting, carrying and throwing
//   brakklod_glide.cpp    gliding, climbing and his land probes
//   brakklod_dig.cpp      digging and what he digs up
//   brakklod_hunt.cpp     the hunt for three targets and its radar
//   brakklod_effects.cpp  his sparks, clods, waves, glows and HUD sprites
//   brakklod_nodes.h      the nodes of his object table his code names (the
//                         data kit reads the same rows)
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

void BrakklodMain(Task* task);
void BrakklodDisplay(Task* task);
void BrakklodDestructor(Task* task);
void BrakklodActionHandler(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// The class of his action for other parts of the game: 0 unless the slot
// plays Brakklod.
int32_t GetBrakklodActionClass(int32_t slot);
uint32_t IsBrakklodInAction56(const TaskWork* tw);
uint32_t IsBrakklodInAction40(const TaskWork* tw);
// Copies the two actions of his motion module into motions 39 and 40.
void LoadBrakklodExtraMotions();
// What the load of his motion module runs.
void FillBrakklodMotionSlots();

// Set in every mode but 0 and 51: the hunt may end the stage.
extern uint8_t BrakklodHuntAllowed;
extern Vec3 BrakklodDigPoint;
extern float BrakklodDigOdds[7];

// ---- the hunt ----
struct HuntTargetRecord {
    uint32_t id;
    uint32_t found;
    uint32_t positionSet;
    uint32_t secondPositionSet;
    Vec3 position;
    Vec3 secondPosition;
};
struct HuntTableRow {
    int8_t count0, count1, count2, count3;
    uint16_t key; // level x 256 + act; 0xFFFF ends the table
};
extern const HuntTableRow HuntTable[];
extern HuntTargetRecord HuntTargets[3];
extern uint32_t HuntActive;
extern uint32_t HuntFoundCount;
extern Vec3 HuntClearPoint;

uint32_t SetupHuntTargets();
uint32_t ReportHuntTargetPosition(uint32_t id, const Vec3* position);
uint32_t ReportHuntTargetPositionB(uint32_t id, const Vec3* position);
uint32_t CollectHuntTarget(uint32_t id, const Vec3* position);
uint32_t NearestHuntTarget(const Vec3* point, Vec3* outPosition, float* outDistance);
uint32_t IsDigNearBuriedTarget(const Vec3* point);
const HuntTableRow* FindHuntRow(int32_t level, int32_t act);
// The beep interval of the radar at a distance (below 400).
int32_t HuntBeepInterval(float distance);
// The radar icon frame of a slot at a distance (400 or less).
int32_t HuntIconFrame(float distance);
void HuntRadarTask(Task* task);
// The placed hunt object "O EME P" and its model, bound at start-up (null:
// only its glow is drawn).
void EmeraldPieceMain(Task* task);
extern ObjectNode* EmeraldPieceModel;
constexpr int32_t kEmeraldPieceTurn = 256; // yaw per pass
constexpr float kEmeraldPieceScale = 2.0f;

// ---- digging ----
uint32_t BrakklodTryDig(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BrakklodDigFind(TaskWork* tw);
void BrakklodUpdateDigOdds(TaskWork* tw);
// The find index for a uniform draw r against the current odds.
int32_t BrakklodPickFind(float r);
void SpawnItemBoxAir(const Vec3* position, int32_t itemKind);

// ---- effects ----
void SpawnBrakklodBurst10(const Vec3* position);
void SpawnBrakklodBurst4(const Vec3* position, const Vec3* baseVelocity);
void SpawnBrakklodEffectAt(const Vec3* position);
void SpawnBrakklodSpinEffect(float strength);
void SpawnBrakklodGrowEffectA();
void SpawnBrakklodGrowEffectB();
void ResetBrakklodEffectCount();
void DrawBrakklodEffectBuffer(TaskWork* tw);
void DrawBrakklodEffectA(float x, float y, int32_t frame, float size, float alpha);
void DrawBrakklodEffectB(const Vec3* position, float s);
// A glow sprite of his effect list in the world (drawing passes only).
void DrawBrakklodGlow(const Vec3* position, float size, float alpha);
Task* SpawnDirtClod(const Vec3* position, const Vec3* velocity);
Task* SpawnPunchWave(const Vec3* position, const Vec3* velocity);
Task* SpawnSwingGlow(const Vec3* position, float strength);
Task* SpawnDashRing(TaskWork* player, float frame);
void PunchWaveTask(Task* task);
void RingFountainTask(Task* task);
void BrakklodChargeEffectTask(Task* task);
struct BrakklodTrailBuffer {
    Vec3 points[16][8];
    int32_t count;
};
