#include "platform/kv/object_walk.h"

#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"

namespace {

// Chunk-format models are drawn by the chunk drawer.
void drawChunkModel(void* model) {
    (void)model; // kvDrawChunkModel (model), vertex colour as diffuse and ambient source
}

void applyTransform(const ObjectNode* n) {
    if (!(n->flags & kNodeNoTranslate)) kvTranslateCurrentByVector(&n->position);
    if (!(n->flags & kNodeNoRotate)) {
        if (n->flags & kNodeRotateZXY)
            kvRotateZXY(nullptr, n->rotation[0], n->rotation[1], n->rotation[2]);
        else
            kvRotateXYZ(nullptr, n->rotation[0], n->rotation[1], n->rotation[2]);
    }
    if (!(n->flags & kNodeNoScale)) kvScaleCurrentByVector(&n->scale);
}

// Posed walks push every node and walk every child; only the no-draw flag
// and a null model keep a node's model from being drawn.
template <typename Apply, typename Draw>
void walkPosed(ObjectNode* node, Apply apply, Draw draw) {
    for (; node; node = node->sibling) {
        kvPushMatrixDup();
        apply(node);
        if (node->model && !(node->flags & kNodeNoDraw)) draw(node);
        walkPosed(node->child, apply, draw);
        kvPopMatrix1();
    }
}

void drawActionModel(void* model) {
    if (kvPoseRecord.drawer)
        kvPoseRecord.drawer(static_cast<Model*>(model));
    else
        kvDrawModelMeshes(static_cast<Model*>(model));
}

} // namespace

void kvWalkObjectTree(ObjectNode* node, NodeModelDrawer draw) {
    for (; node; node = node->sibling) {
        bool ownLevel = (node->flags & kNodeNoTransform) != kNodeNoTransform;
        if (ownLevel) {
            kvPushMatrixDup();
            applyTransform(node);
        }
        if (!(node->flags & kNodeNoDraw)) draw(node->model);
        if (!(node->flags & kNodeNoChildren)) kvWalkObjectTree(node->child, draw);
        if (ownLevel) kvPopMatrix1();
    }
}

void kvDrawAction(const Action* action, float frame) {
    if (!action) return;
    kvSetMotion0(action->motion, frame);
    kvBeginModelDraw();
    walkPosed(
        action->object, [](ObjectNode* n) {
            kvApplyNodeMotion(n);
            if (kvModelDraw.nodeCallback) kvModelDraw.nodeCallback(n);
        },
        [](ObjectNode* n) { drawActionModel(n->model); });
    kvEndModelDraw();
}

void kvDrawModelVertexColored(ObjectNode* node) { kvWalkObjectTree(node, drawChunkModel); }

void kvDrawMotionVertexColored(ObjectNode* node, Motion* motion, float frame) {
    kvSetMotion0(motion, frame);
    walkPosed(node, kvApplyNodeMotion, [](ObjectNode* n) { drawChunkModel(n->model); });
}

void kvDrawBlendedMotionVertexColored(ObjectNode* node, const MotionBlend* blend, float ratio) {
    kvSetMotionBlend(blend, ratio);
    walkPosed(node, kvApplyNodeBlendedMotion, [](ObjectNode* n) { drawChunkModel(n->model); });
}
