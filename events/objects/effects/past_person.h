#pragma once
// The people of the past field as scene actors: driven through a control
// record (path, motions, ground flags, shadow), drawn with one of the two
// face textures on their face models, and with a head the scene can turn.
#include <cstdint>

struct ObjectNode;
struct Task;

constexpr uint32_t kPastPersonRestFace = 2;

// Makes the actor (null when no task is free); scripts hand it to
// EV_CreateObjectFunc, which places it.
Task* EV_CreatePastPerson();
void EV_SetPastPersonTexture(Task* task, uint32_t n);

// The node callback of the person's display: turns the head node of the
// past people's model set by the event camera's head angles. Other nodes
// are left as posed.
void TurnPastPersonHead(ObjectNode* node);

// Binds the model set from the past field's library (the first person kind:
// its tree, the head node and the two face models, the people's list).
void BindPastPersonModels();
