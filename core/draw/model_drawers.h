#pragma once
// The game's model drawers: immediate drawers that leave an unfogged copy
// for the fog emulation, sorted drawers that draw opaque models at once and
// queue translucent ones per model, per mesh or per polygon, clamp-preset
// drawers for far scenery, and the walkers that pose an object tree by a
// motion, a shape motion or a blend of two motions.
#include <cstdint>

#include "core/draw/late_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"

// A model drawer a walker hands each node's model to.
using ModelDrawer = void (*)(Model* model, uint32_t flags, float cullScale);

// model_drawers.cpp
// Culling rule of the drawers: no scale, no radius, or a visible sphere.
bool ModelPassesCulling(const Model* model, float scale);
// Walks a tree as the culled tree drawer does and gives each visible model
// to the drawer.
void WalkObjectCulled(ObjectNode* object, uint32_t flags, float scale, ModelDrawer drawer);

// While the fog emulation runs and the stage fog is off, an immediate
// drawer first has `queue` leave an unfogged copy of its draw in the queue
// for the emulation's second pass, below everything else of the frame; the
// queue's depth bias is back as it was afterwards.
bool FogEmulationCopyWanted();
float BeginFogEmulationCopy();
void EndFogEmulationCopy(float savedBias);
template <class Queue>
void FogEmulationCopy(Queue queue) {
    if (!FogEmulationCopyWanted()) return;
    const float saved = BeginFogEmulationCopy();
    queue();
    EndFogEmulationCopy(saved);
}

// Immediate drawers.
void DrawModel(Model* model);
void DrawModelCulled(Model* model, float scale);
int32_t DrawModelProc(Model* model);
void DrawObject(ObjectNode* object);
void DrawObjectProc(ObjectNode* object);
void DrawObjectCulled(ObjectNode* object, float scale);
void DrawScreenSprite(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes);
// Drawn at once (and copied for the fog emulation); placed as the queued world
// sprites are (core/draw/late_draw.h).
void DrawWorldSprite(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes);
void DrawWorldSprite(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes);
void DrawModelBySize(Model* model);
void DrawModelAltMaterial(Model* model);
void DrawObjectAltMaterial(ObjectNode* object);
void DrawMotionAltMaterial(ObjectNode* object, Motion* motion, float frame);
void DrawShapeMotionAltMaterial(ObjectNode* object, Motion* motion, Motion* shape, float frame);

// Sorted drawers.
void DrawModelSorted(Model* model, uint32_t flags);
void DrawModelSortedClamped(Model* model, uint32_t flags);
void DrawModelSortedMesh(Model* model, uint32_t flags);
void DrawModelCulledSorted(Model* model, uint32_t flags, float scale);
void DrawModelCulledClamped(Model* model, uint32_t flags, float scale);
void DrawModelCulledMesh(Model* model, uint32_t flags, float scale);
void DrawModelCulledSortedDefault(Model* model, uint32_t flags);
void DrawModelCulledClampedDefault(Model* model, uint32_t flags);
void DrawModelCulledMeshDefault(Model* model, uint32_t flags);
void DrawObjectCulledSorted(ObjectNode* object, uint32_t flags, float scale);
void DrawObjectCulledClamped(ObjectNode* object, uint32_t flags, float scale);
void DrawObjectCulledMesh(ObjectNode* object, uint32_t flags, float scale);
void DrawObjectCulledSortedDefault(ObjectNode* object, uint32_t flags);
void DrawObjectCulledMeshDefault(ObjectNode* object, uint32_t flags);

// Clamp presets.
float ClampPresetDepthHook7(LateDrawEntry* entry, const Model* model, float depth);
void DrawModelClampPreset(Model* model);
void DrawActionClampPreset(const Action* action, float frame);
void DrawShapeMotionClampPreset(ObjectNode* object, Motion* motion, Motion* shape, float frame);
void DrawObjectClampPreset(ObjectNode* object);

// ---- motion walkers ----

// A shape motion has a Motion's header: per-node records {key list, key
// count}, the frame count, and in kindMask the morph bits.
constexpr uint16_t kShapePositions = 0x10;
constexpr uint16_t kShapeNormals = 0x20;
constexpr uint32_t kNodeNoShape = 0x80; // the node takes no shape record
struct ShapeKey {
    uint32_t frame;
    const Vec3* values; // one per vertex of the node's model
};

// A tree with a two-motion blend.
struct MotionBlendAction {
    ObjectNode* object;
    MotionBlend* blend;
};

// motion_walkers.cpp
void DrawMotionWith(ObjectNode* object, Motion* motion, float frame, uint32_t flags, ModelDrawer drawer);
void DrawActionWith(const Action* action, float frame, uint32_t flags, ModelDrawer drawer);
void DrawShapeMotionWith(ObjectNode* object, Motion* motion, Motion* shape, float frame, uint32_t flags,
                         float cullScale, ModelDrawer drawer);
void DrawMotionBlendWith(const MotionBlendAction* record, float ratio, uint32_t flags, float cullScale,
                         ModelDrawer drawer);
void DrawObjectMotionBlendWith(ObjectNode* object, MotionBlend* blend, float ratio, uint32_t flags, float cullScale,
                               ModelDrawer drawer);

void DrawMotion(ObjectNode* object, Motion* motion, float frame);
void LateDrawMotion(ObjectNode* object, Motion* motion, float frame, uint32_t flags);

// model_drawers.cpp
void DrawMotionSorted(ObjectNode* object, Motion* motion, float frame, uint32_t flags);
void DrawMotionSortedMesh(ObjectNode* object, Motion* motion, float frame, uint32_t flags);

void DrawAction(const Action* action, float frame);
void LateDrawAction(const Action* action, float frame, uint32_t flags);
void DrawActionSorted(const Action* action, float frame, uint32_t flags);
void DrawActionSortedClamped(const Action* action, float frame, uint32_t flags);
void DrawActionSortedMesh(const Action* action, float frame, uint32_t flags);

void DrawShapeMotion(ObjectNode* object, Motion* motion, Motion* shape, float frame);
void LateDrawShapeMotion(ObjectNode* object, Motion* motion, Motion* shape, float frame, uint32_t flags);
void DrawShapeMotionSorted(ObjectNode* object, Motion* motion, Motion* shape, float frame, uint32_t flags);
void DrawShapeMotionSortedMesh(ObjectNode* object, Motion* motion, Motion* shape, float frame, uint32_t flags);

void DrawMotionBlend(const MotionBlendAction* record, float ratio);
void LateDrawMotionBlend(const MotionBlendAction* record, float ratio, uint32_t flags);
void DrawMotionBlendSorted(const MotionBlendAction* record, float ratio, uint32_t flags);
void DrawMotionBlendSortedMesh(const MotionBlendAction* record, float ratio, uint32_t flags);

void DrawObjectMotionBlend(ObjectNode* object, MotionBlend* blend, float ratio);
void DrawObjectMotionBlendSorted(ObjectNode* object, MotionBlend* blend, float ratio, uint32_t flags);
