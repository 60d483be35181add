#pragma once
#include <cstdint>
// The past village's scenery: palms and trees, the ferns and cycads that
// shake when touched, the snake, the well, the broken tree and door, the
// stairways drawn near and far, the tree that falls once, the altar's large
// gem and the small coloured gems, and the invisible scene changes between
// the acts (fields/past/scenery.cpp).
#include <cstdint>

struct Task;

void PastPalmMain(Task* task);
void PastTreeMain(Task* task);
void PastSnakeMain(Task* task);
void FallTreeMain(Task* task);
void PastWellMain(Task* task);
void PastSceneChangeMain(Task* task);
void BrokenTreeMain(Task* task);
void PyramidStairsMain(Task* task);
void BigStairsMain(Task* task);
void BrokenDoorMain(Task* task);
void FernMain(Task* task);
void CycadMain(Task* task);
void PastMasterGemMain(Task* task);
void PastColourGemMain(Task* task);

// The colour a small gem's set record asks for: 0-6, anything else 0.
int32_t ColourGemNumber(int32_t rotationX);
