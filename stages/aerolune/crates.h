#pragma once
// "O CRATE": a loose crate on the deck that a player lifts, carries and
// throws. While it flies it keeps itself in the shared table of thrown
// objects, which the two large guns watch: one thrown down a barrel from
// afar destroys the gun. A gun that turns it away (or a broken gun) spends
// it: it drops out of its flight and out of the table.
#include <cstdint>

struct ObjectNode;
struct Task;

enum CrateMode : int8_t { kCrateSetUp, kCrateResting, kCrateFlying };
constexpr float kCrateRangeSq = 1440000.0f;

// Filled by the stage data; a null model is not drawn.
extern ObjectNode* CrateObject;

void CrateMain(Task* task);
