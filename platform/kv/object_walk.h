#pragma once
// Walking an object tree on the matrix stack, as it stands or posed by a
// motion.
#include <cstdint>

#include "platform/kv/model.h"
#include "platform/kv/motion.h"

// Receives each drawn node's model pointer unchanged (possibly null).
using NodeModelDrawer = void (*)(void* model);

void kvWalkObjectTree(ObjectNode* node, NodeModelDrawer draw);
void kvDrawAction(const Action* action, float frame);
// Poses the tree by the motion at the frame and walks it, every node pushed
// and every child walked, handing each drawn node's model to draw.
void kvWalkMotionObject(ObjectNode* node, Motion* motion, float frame, NodeModelDrawer draw);
// Chunk-format trees (drawn through the vertex cache).
void kvDrawModelVertexColored(ObjectNode* node);
void kvDrawMotionVertexColored(ObjectNode* node, Motion* motion, float frame);
void kvDrawBlendedMotionVertexColored(ObjectNode* node, const MotionBlend* blend, float ratio);
