#pragma once
// Placed objects that live beside the enemy kinds: the clear marker ("O
// CLROBJ"), an invisible point that ends the stage when a player touches it
// or, once the level's event flag is set, puts the goal capsule in its
// place; and the sample objects ("O SAMPLE S", "O SAMPLE M", "O SAMPLE L",
// "O SAMPLE SW"), movable blocks of three sizes and a tall pole drawn with
// one shared object tree.
#include <cstdint>

struct Task;
struct ObjectNode;

// The shared sample object tree, filled by the data binding; without it the
// samples collide but are not drawn.
extern ObjectNode* SampleObjectTree;

enum ClearMarkerMode : int8_t { kMarkerSetUp, kMarkerWaiting = 2, kMarkerCapsule, kMarkerDone, kMarkerCleared };

void ClearMarkerExec(Task* task);
void SampleSInit(Task* task);
void SampleMInit(Task* task);
void SampleLInit(Task* task);
void SampleSWInit(Task* task);
void SampleSExec(Task* task);
void SampleMExec(Task* task);
void SampleLExec(Task* task);
void SampleSWExec(Task* task);
