#pragma once
// The shared exec and display routines of simple placed objects (rocks,
// plants, signs): an object's main stores its model and hands over to one
// of these, which tests the range, picks the texture list, installs the
// running routines and draws. A second family does the same for objects
// whose model is also ground the players stand on. Also the model draw
// call they share and the small destructors used all over the game.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

// TaskWork flags choosing how DrawObjectModel draws.
constexpr uint16_t kDrawVariantSortedB = 0x4000;
constexpr uint16_t kDrawVariantSorted = 0x8000;
constexpr uint16_t kDrawVariantMesh = 0x2000;
// A player is near a dynamic-collision object (its ground entry is on).
constexpr uint16_t kPlayerNearObject = 0x0100;

void DrawObjectModel(const TaskWork* work, ObjectNode* node, float scale);
void SetTaskWorkFlag4000(Task* task);
void SetTaskWorkFlag8000(Task* task);
void SetTaskWorkFlag6000(Task* task);
void SetTaskWorkFlagA000(Task* task);

// First execs: 1 when the object was ranged out this pass, else 0.
int32_t ExecCommonObject(Task* task);
int32_t ExecCommonObjectB(Task* task);
int32_t ExecCommonObjectTex(Task* task);
int32_t ExecCommonObjectScaled(Task* task);
int32_t ExecCommonObjectScaledB(Task* task);
int32_t ExecCommonObjectFar(Task* task);
// The same as task execs, for object lists and tail calls.
void ExecCommonObjectTask(Task* task);
void ExecCommonObjectBTask(Task* task);
void ExecCommonObjectTexTask(Task* task);
void ExecCommonObjectScaledTask(Task* task);
void ExecCommonObjectScaledBTask(Task* task);
void ExecCommonObjectFarTask(Task* task);

void CommonObjectExec(Task* task);
void CommonObjectExecFar(Task* task);
void CommonObjectExecScaled(Task* task);
void DisplayCommonObject(Task* task);
void DisplayCommonObjectTex(Task* task);
void DisplayCommonObjectScaled(Task* task);
void ReleaseObjectTexlist(Task* task);

// Dynamic-collision objects: the main puts the template node in work word A.
int32_t ExecCommonObjectDynCol(Task* task);
void ExecCommonObjectDynColTask(Task* task);
void DynColObjectExec(Task* task);
void DynColObjectExecNode(Task* task);
void DynColObjectDisplay(Task* task);
void DynColObjectDisplayNode(Task* task);
void ReleaseDynColObject(Task* task);
void ReleaseDynColTreeObject(Task* task);

void ReleaseDynamicObject(Task* task);
void ReleaseDynamicObjectNoCheck(Task* task);
void FreeTaskThunk(Task* task);
