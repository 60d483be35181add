#pragma once
// The three ways the game shows that an emblem was won: the screen display
// the result screens start, the emblem standing in the hub fields
// ("O EMBLEM") and the pickup display it leaves behind when touched.
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

struct Task;
struct HudNumberRecord;

// The two emblem-count numbers (screen display, pickup display).
// Exported for tests.
extern HudNumberRecord EmblemGetNumber;
extern HudNumberRecord EmblemPickupNumber;

// The screen display: null while Metal Zibex plays or no task is free.
Task* CreateEmblemGetDisplay();
void EmblemGetDisplayExec(Task* task);
void DrawEmblemGetDisplay(Task* task);
void EmblemGetDisplayDestructor(Task* task);

// The pickup display the field emblem leaves where it was taken.
Task* CreateEmblemPickup(const Vec3* position);
void EmblemPickupExec(Task* task);
void DrawEmblemPickup(Task* task);

// The field emblem's object-list main function and its display.
void InitEmblemObject(Task* task);
void DrawEmblemObject(Task* task);
// The emblem bit a field emblem of the current level stands for: the
// level's first field-emblem bit plus its id (0-3, from its first
// parameter); -1 on a level without field emblems.
int32_t FieldEmblemBit(float idParameter);
