#pragma once
// Footprints on the beach's sand: one task per player watches its two foot
// points and lays a print (at most 100, the oldest replaced) each time a
// foot that was set down lifts again on footprint ground; the prints fade
// with age. Q-702 also leaves marks while hovering.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct Task;

constexpr int kMaxFootprints = 100;
// Land attribute of the ground that takes prints; the player's surface bits
// carry it while standing there.
constexpr uint32_t kFootprintGround = 0x00100000;
// The tagged model points of the feet.
constexpr int kFootPointA = 2, kFootPointB = 3;

enum : int8_t { kPrintOrdinary = 0, kPrintGub = 1, kPrintQ702 = 2 };

struct Footprint {
    Vec3 position;
    Angle rotation[3];
    Model* model;
};

// The task's block (game heap, in work word B).
struct FootprintBlock {
    Footprint prints[kMaxFootprints];
    int32_t oldest, count;
    Vec3 previousB, previousA;          // last frame's foot points, body frame
    Vec3 worldB, worldA;                // last frame's foot points, world
    Vec3 playerAtLastPrint;
};

struct FootprintKind {
    Model* prints[2]; // foot B, foot A
    Model* hover;     // null: the kind does not hover
    float spacing;
    float setDownHeight;
    Vec3 footOffset;
};
// Models are stage data, null until bound (no print is drawn then).
extern FootprintKind FootprintKinds[3];

// Foot flags.
constexpr uint16_t kFootBDown = 0x1, kFootADown = 0x2, kFootAirborne = 0x4;

void FootprintMain(Task* task);     // "O ASIATO"; scale x: player slot
void UpdateFootprints(Task* task);
void DrawFootprints(Task* task);
// Lays a print at the point when the ground under it takes prints.
void LayFootprint(Task* task, Model* model, const Vec3& point, const Angle rotation[3]);
FootprintBlock* GetFootprintBlock(const Task* task);
uint16_t& FootFlags(Task* task);
