#pragma once
// Working machinery on the castle's outside decks: the side lift between two
// landings, the sliding doors, the parked plane and the breakable box.
#include <cstdint>

struct Task;

void ObjSideLiftMain(Task* task); // "O SIDELIFT"
void ObjSkDoorMain(Task* task);   // "O SK DOOR": the door with a frame
void ObjSkDoorsMain(Task* task);  // "O SK DOORS": the single door
void ObjVortalkMain(Task* task);  // "O VORTALK2"
void ObjHBoxMain(Task* task);     // "O HBOX"

// Whether a scene sequence runs (the doors stay shut and the outside lift
// out of service while one does).
bool SceneSequenceRuns();

// Whether a sliding door of `kind` opens for a player of `character` in
// `act` (the distance and the scene-sequence test aside).
bool SkDoorKindOpens(int32_t kind, uint32_t character, int32_t act);

// The current character's parked-plane flag; -1 for a character without one.
int32_t PlaneFlagOf(uint32_t character);

// How far each leaf of a sliding door travels.
constexpr float kSkDoorTravel = 15.0f;
