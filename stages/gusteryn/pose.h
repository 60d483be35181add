#pragma once
// The valley's objects draw in the pose of their work (turned about z, x,
// then y) with the stage object texture list.
#include "core/draw/model_drawers.h"
#include "core/load/texture_packs.h"
#include "stages/tidemarl/pose.h"

// Draws an object tree in the work's pose; nothing for a null tree.
inline void DrawStageObjectInPose(const TaskWork* tw, ObjectNode* tree) {
    if (tree == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObject(tree);
    kvPopMatrix1();
}
