#pragma once
// Gusteryn's updrafts: the upright wind column ("WC WIND"), the turnable
// wind box ("PU WIND"), both lifting the players inside them and filling
// themselves with leaves, and the leaf emitter ("B LEAF "). The leaves are
// free tasks: they rise in a volume, follow a lifted player or drift.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

// The three leaf objects; W0 is also the column's marker. Null until bound.
struct GusterynWindModels {
    ObjectNode* leaves[3];
};
extern GusterynWindModels GusterynWind;

// Leaves are never spawned from clip level 2 on.
constexpr uint8_t kLeafCreateFlags = 2;
constexpr int8_t kLeafList = 6;

// Column set-up limits.
constexpr float kColumnRadiusMin = 1.0f, kColumnRadiusMax = 100.0f;
constexpr float kColumnHeightMin = 10.0f, kColumnHeightMax = 100.0f;
constexpr float kColumnPowerMin = 1.0f, kColumnPowerMax = 10.0f;
// Box set-up limits.
constexpr int32_t kBoxPowerMin = 1, kBoxPowerMax = 8;
constexpr float kBoxSizeMin = 10.0f, kBoxSizeMax = 200.0f;

// Column and box modes.
constexpr int8_t kWindSetUp = 0, kWindBoxRunning = 2, kColumnActive = 4, kColumnIdle = 5;

void WindColumnExec(Task* task);
void DrawWindColumn(Task* task);
void WindBoxExec(Task* task);
void LeafEmitterExec(Task* task);

void UpdraftLeafExec(Task* task);
void PlayerLeafExec(Task* task);
void DriftLeafExec(Task* task);
void DrawWindLeaf(Task* task);

// The push of the nearest player (slot 0 or 1) within 20 of the leaf;
// returns its strength, 0 when none is near (out is then zero).
float GetLeafPushFromPlayers(const TaskWork* leaf, Vec3* out);

// Created leaves; null when no task is free.
Task* CreateUpdraftLeaf(const Vec3& at, float ceiling, float power);
Task* CreatePlayerLeaf(TaskWork* player);

// Work views shared with the tests.
uint8_t WindActiveFlag(const TaskWork* tw);
uint8_t WindFramesInside(const TaskWork* tw, int slot);
float& ColumnMarkerOffset(TaskWork* tw);
float& LeafCeiling(TaskWork* tw);
int16_t& LeafFramesLeft(TaskWork* tw);
