#pragma once
// The garden's spine: the module prolog and epilog the game core calls for
// the garden levels (39-42), the garden main task (their level task) and its
// states, the three stage numbers and the stage-change protocol (a change
// restarts the level), leaving the garden, placing the player on arrival,
// the creature or egg the player carries from stage to stage, the garden
// task list and the shared record slots.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TexList;
struct MopiSaveRecord;

// The creatures' body textures ("AL_BODY"), loaded for the whole visit.
extern TexList BodyTexList;

// Garden stage numbers.
constexpr int32_t kStageNone = -1;
constexpr int32_t kStageRace = 1;
constexpr int32_t kStageEntrance = 2;
constexpr int32_t kStageOdekake = 3;
constexpr int32_t kStageGarden1 = 4;
constexpr int32_t kStageGarden2 = 5;
constexpr int32_t kStageGarden3 = 6;
constexpr int32_t kStageBlackmarket = 7;
constexpr int32_t kStageLeave = 8;

inline bool IsGardenProper(int32_t stage) { return stage >= kStageGarden1 && stage <= kStageGarden3; }

// Main task states (its TaskWork mode byte).
enum MopiMainState : int8_t {
    kMopiMainStart = 0,
    kMopiMainLoad = 1,
    kMopiMainLoadWait = 2,
    kMopiMainBuild = 7,
    kMopiMainRun = 8,
    kMopiMainLeave = 11,
    kMopiMainSaveWait = 12,
    kMopiMainHandBack = 13,
    kMopiMainIdle = 14,
};

struct GardenArrivalPoint {
    float x, y, z;
    uint32_t heading; // the yaw he arrives with, as a player keeps it
};
// Sixteen creature start points per garden, gardens 4, 5 and 6.
extern const Vec3 GardenMopiStartPoints[3][16];

constexpr int32_t kGardenTaskListSize = 16;
constexpr int32_t kRecordSlotCount = 8;

// ---- entry points of the game core ----

void MopiMainProlog();
void MopiMainEpilog();
void MopiMainConstructor();
void MopiMainExec(Task* task);
void AL_LeaveGarden();

// ---- stages ----

int32_t AL_GetCurrentStage();
int32_t AL_GetPrevStage();
int32_t AL_GetNextStage();
void AL_ChangeStage(int32_t stage);
void AL_ExitGarden(int32_t level, int32_t act);
void AL_ApplyStageChange(int32_t stage);
void AL_ReturnToPrevStage();
void AL_CheckStageChangeRequest();
void AL_BuildStage();
int32_t AL_IsChangeRequested();
int32_t AL_GetExitDestination();
int32_t AL_IsGardenConstructed();
Task* AL_GetMainTask();

// ---- creature records ----

int32_t AL_CountMopiInStage(int32_t garden);
int32_t AL_CountMopiInCurrentStage();
int32_t AL_CountUsedMopiRecords();
MopiSaveRecord* AL_AllocMopiSaveRecord();
MopiSaveRecord* AL_NewCarriedEgg(int32_t code);
MopiSaveRecord* AL_GetCarriedRecord();
void AL_ClearCarriedRecord();
// What the player holds through a stage change: the creature's or the egg's
// garden record (null task: none).
void AL_CarryMopiRecord(Task* creature);
void AL_CarryEggRecord(Task* egg);
void AL_CreateGardenMopi();
void AL_CreateCarriedMopi();
void AL_DeliverSpecialEgg();

// Where a creature carried into the full garden G goes (step one of
// AL_CreateGardenMopi): the target garden and which of G's records (by
// its order among them) moves out; index -1 when none moves.
struct GardenMoveOut {
    int32_t target;
    int32_t index;
};
GardenMoveOut AL_ChooseMoveOut(int32_t garden);

// ---- the player ----

void AL_FreezePlayer();
void AL_UnfreezePlayer();
int32_t AL_IsPlayerFrozen();
void AL_CreateArrivalPlacement();
const GardenArrivalPoint& AL_GetArrivalPoint(int32_t current, int32_t previous);

// ---- garden task list and record slots ----

void AL_AddGardenTask(Task* task);
void AL_RemoveGardenTask(Task* task);
int32_t AL_GetGardenTaskCount();
Task* AL_GetGardenTask(int32_t i);
void AL_SetRecordSlot(int32_t i, MopiSaveRecord* record);
MopiSaveRecord* AL_GetRecordSlot(int32_t i);
void AL_ClearRecordSlots();
