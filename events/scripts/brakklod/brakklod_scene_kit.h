#pragma once
// What Brakklod's scenes share: him as player 0, his own list and the
// entries of his library's action table, the opening that reserves the
// scene's sound slots and stops him before the camera is taken, and the
// clean-up's hand back.
#include <cstdint>

#include "platform/kv/model.h"

struct Task;
struct TexList;

// Brakklod as player 0.
Task* BrakklodPlayer();
// His character list; bound with the libraries (BindBrakklodSceneKit).
TexList* BrakklodSceneTexlist();
// His library's action 82, standing and breathing; null without the
// libraries (he keeps his pose).
const Action* BrakklodStandingAction();
void BindBrakklodSceneKit();

// Places him at `at`, turned to `heading`.
void PlaceBrakklod(Vec3 at, int32_t heading);

// The opening of the scenes that reserve their sound slots (none for 0)
// and stop him first: then the event camera on, the controls off and the
// scene running.
void OpenSlotsFirst(int32_t slots);
// The camera and the controls handed back, last of a clean-up.
void HandBackControl();
