#pragma once
// Control of the five hub fields (Vellgrove, Skarnhold outside and inside,
// Orlumbra, the past): their level and background tasks, the delayed field
// music, the task that makes each act's people, the act environments (fog,
// clip ranges, sky scale) and the entrances.
//   field_control.cpp      the level tasks, the music task, FieldAreaTask
//   field_background.cpp   the background tasks and the sky drawing
//   field_environment.cpp  the environment and entrance tables, their loaders
#include <cstdint>

#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"

struct Task;
struct TaskWork;

// ---- environment ----

// One act's environment at one clip level. The far clip's far value is kept
// as the field's data has it; loading lowers it by the field's offset.
struct FieldEnvironmentRow {
    StageFog fog;
    float clip[2];    // near, far: the field's land
    float farClip[2]; // near, far (before the offset): distant scenery and the sky
    float skyScale[3];
};

enum class Field : uint8_t { Vellgrove, SkarnholdOut, SkarnholdIn, Orlumbra, Past, Count };

constexpr int kFieldClipLevels = 3;
constexpr int kVellgroveActs = 6, kSkarnholdOutActs = 7, kSkarnholdInActs = 6, kOrlumbraActs = 4, kPastActs = 3;

// The rows of one act: [clip level].
using FieldEnvironmentAct = FieldEnvironmentRow[kFieldClipLevels];
extern const FieldEnvironmentAct VellgroveEnvironment[kVellgroveActs];
extern const FieldEnvironmentAct SkarnholdOutEnvironment[kSkarnholdOutActs];
extern const FieldEnvironmentAct SkarnholdInEnvironment[kSkarnholdInActs];
extern const FieldEnvironmentAct OrlumbraEnvironment[kOrlumbraActs];
extern const FieldEnvironmentAct PastEnvironment[kPastActs];

// How far the far clip's far value is lowered when a field loads it.
float FieldFarClipOffset(Field field);

// Orlumbra's fog by time of day (1 evening, 2 night) for act 0 and for acts
// 1-3, with the light set it records.
struct OrlumbraTimeOfDayRow {
    float fogNear, fogFar;
    uint32_t colour;
    int32_t lightSet;
};
extern const OrlumbraTimeOfDayRow OrlumbraTimeOfDayFog[2][2]; // [time - 1][act 0 / acts 1-3]
// The light set Orlumbra's fog loader recorded last.
extern int32_t OrlumbraLightSet;

// Loads the current act's rows at the current clip level (Orlumbra also its
// time-of-day fog): fog into the stage fog, the two clip ranges and the sky
// scale into the drawing's globals.
void SetVellgroveFog();
// Vellgrove's sky scale for the current act and clip level, alone (a scene
// that changes the sky's scale puts it back with this).
void SetVellgroveSkyScale();
void SetSkarnholdFog();
void SetSkarnholdInFog();
void SetOrlumbraFog();
void SetOrlumbraFogNow();
// Event scripts force a row: the row number stands in for the clip level.
void SetOrlumbraFogForArea(int32_t row);
void SetPastFog();
void TurnFogOff(Task* task);

// ---- entrances ----

struct FieldEntrances {
    const EntrancePoint* points;
    int count;
};
extern const FieldEntrances VellgroveEntrances[kVellgroveActs];
extern const FieldEntrances PastEntrances[kPastActs];

// Puts the player at entrance GetEntrance() of the current act (an entrance
// the act does not have counts as entrance 0) and returns its angle.
int32_t GetVellgroveStartPosition(TaskWork* work);
int32_t GetOrlumbraStartPosition(TaskWork* work);
int32_t SetPastStartPosition(TaskWork* work);

// Fills the game's Skarnhold entrance tables (done once at start-up).
bool InstallSkarnholdEntrances();

// Which side of the pool doorway the camera is on in Vellgrove act 4:
// 0 street, 1 pool, 2 inside.
int32_t GetVellgroveEntrySide();
// The hotel's pool door: 0 closed. Its door object publishes it.
int32_t GetPoolDoorState();

// ---- tasks ----

// Level task modes.
namespace FieldMode {
enum : int8_t { Start = 0, SetUpAct = 1, Run = 2, ActEnded = 3 };
}

constexpr int kFieldSetPieceSlots = 8;
constexpr int kSkarnholdOutSetPieceSlots = 4;
// The act's fixed set pieces of the field that runs (null: none).
extern Task* FieldSetPieceSlots[kFieldSetPieceSlots];

void VellgroveLevelMain(Task* task);
void SkarnholdLevelMain(Task* task);
void SkarnholdInLevelTask(Task* task);
void OrlumbraLevelMain(Task* task);
void PastLevelTask(Task* task);

void VellgroveBackground(Task* task);
void SkarnholdBackground(Task* task);
void SkarnholdInBgTask(Task* task);
void OrlumbraBackground(Task* task);
void PastBackground(Task* task);

// The field music, requested once its countdown runs out.
constexpr uint16_t kFieldMusicDelay = 10;
Task* CreateFieldMusicStartTask(int32_t track, bool vellgrove);
void FieldMusicStartTask(Task* task);
void VellgroveMusicStartTask(Task* task);

// Makes the act's people and pedestrians, and a new set when the act changes.
void FieldAreaTask(Task* task);
// Creates it on task list 1 and runs it once; null when no task is free.
Task* CreateFieldAreaTask();

// Skarnhold outside: whether the current character's key event had happened
// when the field started.
extern int32_t SkarnholdKeyEventState;
