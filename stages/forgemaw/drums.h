#pragma once
// The factory's oil drums. The solid drum ("O RYN DRUM") stands where it is
// placed and never breaks, whatever hits it.
#include <cstdint>

struct Task;
struct ObjectNode;

// The drum's tree: its top-level nodes (the first and its siblings) are its
// parts, each at its offset from the drum's foot.
extern ObjectNode* DrumModel;

constexpr float kDrumRadius = 5.0f, kDrumHalfHeight = 10.0f;

void RynDrumMain(Task* task);

void BuildDrumModel();
