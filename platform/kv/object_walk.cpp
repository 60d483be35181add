/*
 * Walks object trees depth first, keeping the matrix stack in step with the hierarchy, and hands
 * each drawable node's model to a drawer. One walk uses the transforms stored in the nodes; the
 * other takes them from a motion or a blend of two, which must be loaded before the walk starts.
 * The entry points pair a walk with either the basic-format or the chunk-format drawer and set up
 * the drawing state first.
 */
#include "platform/kv/object_walk.h"

#include "host/gfx/device.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"

namespace {

void drawChunkModel(void* model) { kvDevDrawChunkModelLists(static_cast<const ChunkModel*>(model)); }

// Chunk-format trees take their colours from the vertices, and skinned
// vertices are weighted relative to the matrix the tree starts from.
void beginVertexColored() {
    // Static, so that the pointer handed to the device layer stays valid after this function
    // returns.
    static constexpr Matrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    kvDevSetWeightBase(kvMatrixStack.current ? kvMatrixStack.current : &kIdentity);
    // Without a device the render states are skipped, but the weight base above is still set.
    if (host::gfx::Device* d = kvGetDevice()) {
        d->setRenderState(host::gfx::RenderState::AmbientMaterialSource, host::gfx::mcs::Color1);
        d->setRenderState(host::gfx::RenderState::DiffuseMaterialSource, host::gfx::mcs::Color1);
    }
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
        // Runs for hidden nodes too: a motion is read one record per node, so leaving one out
        // would give later nodes the wrong keys.
        apply(node);
        if (node->model && !(node->flags & kNodeNoDraw)) draw(node);
        // Called before the pop, so children build on this node's matrix while siblings start
        // again from the parent's.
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
        // Flags 0x03 still push a level and apply the scale; only all three bits together leave
        // the parent's matrix in use.
        bool ownLevel = (node->flags & kNodeNoTransform) != kNodeNoTransform;
        if (ownLevel) {
            kvPushMatrixDup();
            applyTransform(node);
        }
        // Unlike the posed walks, this passes on a null model too, so the drawer has to accept
        // one.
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
            // Called after the node's motion is applied and before its model is drawn, so it sees
            // the node's final matrix. It runs for nodes without a model as well.
            if (kvModelDraw.nodeCallback) kvModelDraw.nodeCallback(n);
        },
        [](ObjectNode* n) { drawActionModel(n->model); });
    kvEndModelDraw();
}

void kvWalkMotionObject(ObjectNode* node, Motion* motion, float frame, NodeModelDrawer draw) {
    kvSetMotion0(motion, frame);
    walkPosed(node, kvApplyNodeMotion, [draw](ObjectNode* n) { draw(n->model); });
}

void kvDrawModelVertexColored(ObjectNode* node) {
    beginVertexColored();
    kvWalkObjectTree(node, drawChunkModel);
}

void kvDrawMotionVertexColored(ObjectNode* node, Motion* motion, float frame) {
    beginVertexColored();
    kvWalkMotionObject(node, motion, frame, drawChunkModel);
}

void kvDrawBlendedMotionVertexColored(ObjectNode* node, const MotionBlend* blend, float ratio) {
    beginVertexColored();
    // Loads both contexts, which kvApplyNodeBlendedMotion then steps together node by node.
    kvSetMotionBlend(blend, ratio);
    walkPosed(node, kvApplyNodeBlendedMotion, [](ObjectNode* n) { drawChunkModel(n->model); });
}
