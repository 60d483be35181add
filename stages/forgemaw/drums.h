#pragma once
// The factory's oil drums. The breakable drum ("O DRUM") bursts into its own
// parts and twenty scraps when anything hits it; the solid drum ("O RYN
// DRUM") looks the same, stands where it is placed and never breaks.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

// The drum's tree: its top-level nodes (the first and its siblings) are its
// parts, each at its offset from the drum's foot.
extern ObjectNode* DrumModel;

constexpr float kDrumRadius = 5.0f, kDrumHalfHeight = 10.0f;

constexpr int kDrumScraps = 20;
constexpr int kDrumSmokePuffs = 8;
constexpr int32_t kDrumBurstSound = 290;

void DrumMain(Task* task);
void RynDrumMain(Task* task);
// The drum's parts fly off away from its centre; the scraps scatter round it.
void BurstDrum(Task* drum);
// The exec of a part and of a scrap, for the checks that tell them apart.
void DrumPartMain(Task* task);
void DrumScrapMain(Task* task);

// The stage's objects' texture list, and a matrix pushed at a flying
// piece's place and turn (y, then x, then z): the drums' parts and the
// capsules and their shells draw under it.
void PushPiecePlace(const TaskWork* tw);
// The same turned about y only: the standing machines draw under it.
void PushYawPlace(const TaskWork* tw);
// A piece cut from a broken object's tree, drawing its node's model, and a
// scrap, a small debris model at a uniform scale of its scale x: both at
// their place and turn.
void DrawCutPiece(Task* task);
void DrawDebrisScrap(Task* task);

void BuildDrumModel();
void BuildDebrisModels();
