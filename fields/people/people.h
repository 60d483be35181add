#pragma once
// The talking people of the five hub fields: per act a few people stand at
// their places, play a looping motion and, when the player walks up and
// presses the action button, show their hint in a message box while player 0
// looks at them. A person appears only when its hint has a text for the
// current character in the field's default hint table.
//   people.cpp             create and free per field, the person's task, drawing
//   people_joins.cpp       the seams of skinned people (JoinNpcVertexes)
//   people_placements.cpp  where each field's people stand, by act
#include <cstdint>

#include "core/work.h"
#include "events/message_boxes.h"
#include "fields/field_control.h"
#include "fields/field_tables.h"

struct Task;
struct VertexJoinEntry;

// One person's place: Skarnhold inside and outside, Orlumbra and the past
// turn about all three axes, Vellgrove only about y (its rotation x and z are
// 0 in its table).
struct NpcPlacement {
    float x, y, z;
    int16_t rotation[3];
    int8_t hint;
    int8_t kind;
};

struct NpcActPlacements {
    const NpcPlacement* placements; // null: nobody in the act
    int32_t count;
};

// Where each field's people stand, by act.
extern const NpcActPlacements SkarnholdInNpcPlacements[kSkarnholdInActs];
extern const NpcActPlacements SkarnholdNpcPlacements[kSkarnholdOutActs];
extern const NpcActPlacements OrlumbraNpcPlacements[kOrlumbraActs];
extern const NpcActPlacements VellgroveNpcPlacements[kVellgroveActs];
extern const NpcActPlacements PastNpcPlacements[kPastActs];

constexpr int kNpcSlots = 3;
constexpr int kPastNpcSlots = 12;

// A field's people tasks, filled from slot 0.
struct NpcSlots {
    Task** tasks;
    int32_t limit;
    int32_t count;
};
// Exported for tests.
extern NpcSlots SkarnholdNpcTable, OrlumbraNpcTable, VellgroveNpcTable, PastNpcTable;

// A person's own record, in its task's motion slot.
struct NpcWork {
    uint8_t busy;           // 1 while its message box shows
    int32_t kind;
    float frame;            // of its motion
    uint32_t activity;      // raised by the interaction point when the player talks
    uint16_t facing;        // its rotation y, for the interaction point
    int8_t hint;
    Field field;
    HintRecord* record;     // parsed when it was made, or at the last talk
    const NpcKindEntry* kindEntry;
};
static_assert(sizeof(NpcWork) <= MotionWork::kBytes);
NpcWork* NpcOf(Task* task);

// Create the people of the current act; free them from the last slot down.
void CreateSkarnholdInNpcs();
void CreateSkarnholdNpcs();
void CreateOrlumbraNpcs();
void CreateVellgroveNpcs();
void CreatePastNpcs();
void FreeSkarnholdInNpcs();
void FreeSkarnholdNpcs();
void FreeOrlumbraNpcs();
void FreeVellgroveNpcs();
void FreePastNpcs();

// Forget the slots without destroying anything (the level starts, or the
// task pool was rebuilt under them).
void ClearSkarnholdNpcTable();
void ClearOrlumbraNpcTable();
// All five fields' slots: the task pool was rebuilt, and a slot must never
// lead to a task that has since become another.
void ClearFieldNpcTables();

// The person's routines: its first exec, idle, talking, display, destructor.
void InitFieldNpc(Task* task);
void FieldNpcIdle(Task* task);
void FieldNpcTalk(Task* task);
void DrawFieldNpc(Task* task);
void FreeFieldNpc(Task* task);

// The past's static people draw with this node callback: the field's
// camera-facing node turns by the camera's yaw, and by its pitch half a
// turn round.
void TurnPastFacingNode(ObjectNode* node);

// The shared drop shadow under the current matrix, raised by 0.6 and scaled
// by the size, queued among the first-drawn.
void DrawFixedModelScaled(float size);
// The same shadow on the ground under a task.
void DrawNpcShadow(Task* task, float size);

// The seams of a skinned kind: the first person of the kind saves the
// model's vertices before anyone edits them and the last one gone writes
// them back; JoinNpcVertexes welds them for a frame of the action.
void AcquireNpcJoins(VertexJoinEntry* joins);
void ReleaseNpcJoins(VertexJoinEntry* joins);
void JoinNpcVertexes(uint32_t nodeCount, const Action* action, VertexJoinEntry* joins, float frame);

// A task that showed a message box goes: its busy flag must not be written
// once the box closes.
void DropMessageBusyFlag(uint8_t* flag);
