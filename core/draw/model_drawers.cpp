/*
 * Draws models, node trees, motions and sprites, either straight away or through the late draw
 * queue. The sorted drawers read material attributes to decide which it is: opaque models go
 * straight to DrawModel, while blended ones become queue entries holding the matrix current at
 * that moment. Tree walks carry a matrix and a cull scale down the nodes and hand each surviving
 * model to a ModelDrawer, so one walk serves the direct, queued, per-mesh and per-polygon forms.
 * When the queue gives no entry, the same piece is drawn at once between LateDrawNowBegin and
 * LateDrawNowEnd. Clamp-preset draws set the shared depth limits, bias and hook around such a walk
 * and must clear them afterwards.
 */
#include "core/draw/model_drawers.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/draw_state.h"

namespace {

constexpr float kFogCopyBias = -47952.0f;
constexpr float kPresetBias = -7952.0f;

// While logic passes are still pending the drawers that ask this return before they queue, draw or
// push a matrix.
bool skipDrawing() { return LogicPassesLeft != 0; }

// Siblings are looped over and children recursed into, so stack use grows with tree depth, not
// with sibling count. The cull scale multiplies downwards: running 2 and a node factor of 3 test a
// radius of 10 as 60. A running scale of 0 stays 0 for the whole tree, which turns culling off.
void walkCulled(ObjectNode* node, uint32_t flags, float running, ModelDrawer drawer) {
    for (; node; node = node->sibling) {
        // The push is skipped only when the whole mask is set; such a node draws, and passes on to
        // its children, its parent's matrix and scale unchanged.
        const bool push = (node->flags & kNodeNoTransform) != kNodeNoTransform;
        // Taken afresh from running for each sibling, so one node's scale never leaks into the
        // next.
        float scale = running;
        if (push) {
            kvPushMatrixDup();
            // Matrix operations do not commute: translate, rotate, scale must stay in this order.
            if (!(node->flags & kNodeNoTranslate)) kvTranslateCurrentByVector(&node->position);
            if (!(node->flags & kNodeNoRotate)) {
                if (node->flags & kNodeRotateZXY)
                    kvRotateZXY(nullptr, node->rotation[0], node->rotation[1], node->rotation[2]);
                else
                    kvRotateXYZ(nullptr, node->rotation[0], node->rotation[1], node->rotation[2]);
            }
            if (!(node->flags & kNodeNoScale)) {
                kvScaleCurrentByVector(&node->scale);
                scale *= MaxAbsComponent(&node->scale);
            }
        }
        auto* model = static_cast<Model*>(node->model);
        if (!(node->flags & kNodeNoDraw) && model && ModelPassesCulling(model, scale)) drawer(model, flags, scale);
        // Children are walked before the pop because they inherit this node's matrix. A node that
        // is hidden or culled still has its children walked; only kNodeNoChildren stops the
        // descent.
        if (!(node->flags & kNodeNoChildren)) walkCulled(node->child, flags, scale, drawer);
        if (push) kvPopMatrix1();
    }
}

// ---- sorting helpers ----

uint32_t firstMaterialAttributes(const Model* m) {
    // A model without materials yields 0, which sortClass puts in class 0, so DrawModelSorted
    // draws it at once.
    return (m->materials && m->materialCount) ? m->materials[0].attributes : 0;
}

// Class 0 is drawn at once, class 1 is queued with Z write, class 2 is queued with light set 0.
// The three listed blends override the alpha flag: 0x84000000 gives 2 with kMatNoLighting and 1
// without it, even if kMatAlphaBlend is clear. Other blends depend on kMatAlphaBlend alone.
int sortClass(uint32_t attr) {
    int c = (attr & kMatAlphaBlend) ? 1 : 0;
    const uint32_t blend = attr & 0xFC000000;
    if (blend == 0x84000000 || blend == 0x24000000 || blend == 0x30000000) c = (attr & kMatNoLighting) ? 2 : 1;
    return c;
}

// A material index out of range yields 0. In sortedPerMesh that matches neither drawnAtOnceAlone
// nor the light set test, so the mesh is queued with the caller's flags.
uint32_t meshAttributes(const Model* m, const ModelMesh* mesh) {
    const uint32_t i = meshMaterialIndex(mesh);
    return (m->materials && i < m->materialCount) ? m->materials[i].attributes : 0;
}

// Tests the six blend bits together with bit 20, which must be clear: 0x94000000 passes,
// 0x94100000 does not and is queued.
bool drawnAtOnceAlone(uint32_t attr) { return (attr & 0xFC100000) == 0x94000000; }

// Depths are negated view z, so farther means smaller: an origin at z 500 has depth -500. Callers
// check that a current matrix exists first.
float currentDepth() { return -kvMatrixStack.current->m[14]; }

// Index words of one polygon: the vertex count and where its indices start.
struct PolygonSpan {
    const int16_t* start; // the polygon's data (a strip's header word)
    // Same as start for triangles and quads, one word further for a strip.
    const int16_t* indices;
    uint32_t count;
};

// Walks a mesh's polygons: triangles 3, quads 4, strips by their header.
template <class Fn>
void forEachPolygon(const ModelMesh* mesh, Fn fn) {
    const int16_t* p = mesh->polygons;
    if (!p) return;
    const uint32_t type = meshPolygonType(mesh);
    for (uint32_t n = 0; n < mesh->polygonCount; ++n) {
        if (type == kMeshTriangles || type == kMeshQuads) {
            const uint32_t c = type == kMeshQuads ? 4 : 3;
            fn(PolygonSpan{p, p, c});
            p += c;
        } else {
            // The bits outside the length mask are dropped. A strip of length 5 moves on 6 words,
            // header included; an empty strip is not reported but still uses up its header word
            // and one of polygonCount.
            const uint32_t c = static_cast<uint16_t>(*p) & kStripLengthMask;
            if (c) fn(PolygonSpan{p, p + 1, c});
            p += 1 + c;
        }
    }
}

// The farthest vertex of a polygon set, as a sort depth (never positive).
float farthestDepth(const Model* model, const int16_t* indices, uint32_t count, float depth) {
    // The passed depth is the starting minimum, so a caller can chain polygons to get the depth of
    // a whole mesh. Starting from 0, vertices at z 100 and 250 give -250, and geometry wholly
    // behind the eye gives 0.
    const float* m = kvMatrixStack.current->m;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint16_t>(indices[i]);
        // Indices are read as unsigned, so a negative one becomes large and is skipped here
        // instead of reading outside the points array.
        if (v >= model->vertexCount) continue;
        const Vec3& p = model->points[v];
        const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
        depth = std::min(depth, -z);
    }
    return depth;
}

// Begin and End must stay paired around the draw: Begin sets the state the flush would have used
// for these flags.
void drawNow(Model* model, uint32_t flags) {
    LateDrawNowBegin(flags, false, 0.0f);
    DrawModel(model);
    LateDrawNowEnd();
}

// Model and mesh share one block so that the model's mesh pointer can refer to its neighbour. A
// plain copy of this struct would still point into the old one, so meshes must be set again after
// copying.
struct SingleMesh {
    Model model;
    ModelMesh mesh;
};

// Queues one mesh (or one polygon of it) as a model of its own, or draws it
// at once when the queue takes nothing (suspended, after the flush, flag 8,
// or full); the model's other pieces are each handled the same way.
void queueMeshCopy(const Model* source, const ModelMesh& mesh, uint32_t flags, float depth) {
    auto* e = static_cast<LateModelEntry*>(LateAllocEntry(sizeof(LateModelEntry), kLateModel, flags, 0));
    auto* copy = e ? static_cast<SingleMesh*>(late_alloca(sizeof(SingleMesh))) : nullptr;
    if (!copy) {
        // A stack copy is enough here, since it is drawn before the function returns.
        SingleMesh local{*source, mesh};
        local.model.meshCount = 1;
        local.model.meshes = &local.mesh;
        drawNow(&local.model, flags);
        return;
    }
    // The copy is shallow: points, materials and polygon data still belong to the source and must
    // stay in place until the flush.
    copy->model = *source;
    copy->mesh = mesh;
    copy->model.meshCount = 1;
    copy->model.meshes = &copy->mesh;
    // The hook runs before the entry's model and matrix are filled in, so it may rely only on its
    // model argument and on the header fields LateAllocEntry has set.
    if (LateActiveDepthHook) depth = LateActiveDepthHook(e, &copy->model, depth);
    e->model = &copy->model;
    // The matrix stack will have moved on by the time of the flush, so the entry keeps its own
    // copy.
    kvGetMatrix(&e->matrix);
    LateLinkEntry(e, depth, 2);
}

// Unlike drawNow, this sets no queue state and draws under whatever state is current.
void drawMeshAlone(const Model* source, const ModelMesh& mesh) {
    SingleMesh local{*source, mesh};
    local.model.meshCount = 1;
    local.model.meshes = &local.mesh;
    DrawModel(&local.model);
}

// Looks at bits 26 to 28 alone: 0x84000000 and 0x24000000 add light set 0, 0x30000000 and
// 0x94000000 do not.
uint32_t meshFlags(uint32_t flags, uint32_t attr) {
    return (attr & 0x1C000000) == 0x04000000 ? flags | kLateLightSet0 : flags;
}

// Splits a model into one entry per mesh, or per polygon, each sorted by its own farthest vertex,
// so that interlocking translucent parts order better than under a single depth.
void sortedPerMesh(Model* model, uint32_t flags, bool perPolygon) {
    if (skipDrawing() || !model || !model->meshes || !kvMatrixStack.current) return;
    // Far models are not worth splitting: with a limit of -1000, an origin at -1200 falls back to
    // one entry for the whole model.
    if (currentDepth() < DepthClamp[2]) {
        DrawModelSorted(model, flags);
        return;
    }
    for (uint32_t k = 0; k < model->meshCount; ++k) {
        const ModelMesh& mesh = model->meshes[k];
        const uint32_t attr = meshAttributes(model, &mesh);
        // The kLatePerPolygon flag matters only in per-polygon mode, where it makes these meshes
        // go through the queue as well. Other meshes are split in that mode with or without it.
        if (drawnAtOnceAlone(attr) && !(perPolygon && (flags & kLatePerPolygon))) {
            drawMeshAlone(model, mesh);
            continue;
        }
        const uint32_t f = meshFlags(flags, attr);
        if (!perPolygon) {
            // Carried across the polygons, so the mesh sorts by its farthest vertex; a mesh with
            // no polygons keeps 0.
            float depth = 0.0f;
            forEachPolygon(&mesh, [&](const PolygonSpan& s) { depth = farthestDepth(model, s.indices, s.count, depth); });
            queueMeshCopy(model, mesh, f, depth);
            continue;
        }
        // One entry per polygon: each copy's arrays start at its own vertices.
        uint32_t before = 0;
        // The side arrays hold one element per polygon vertex, not per shared point, so before
        // counts the vertices already passed. For the second triangle it is 3: 36 bytes into the
        // reserved arrays, 3 colours, 6 texture coordinates.
        forEachPolygon(&mesh, [&](const PolygonSpan& s) {
            ModelMesh one = mesh;
            one.polygonCount = 1;
            // Uses start, not indices, because a strip copy must keep its header word to be read
            // back as a strip.
            one.polygons = const_cast<int16_t*>(s.start);
            one.buffers = nullptr; // prepared buffers hold the whole mesh
            // Null arrays must stay null; adding an offset would turn them into bogus pointers
            // that look present.
            if (mesh.reserved0) one.reserved0 = static_cast<uint8_t*>(mesh.reserved0) + 12 * before;
            if (mesh.reserved1) one.reserved1 = static_cast<uint8_t*>(mesh.reserved1) + 12 * before;
            if (mesh.colors) one.colors = mesh.colors + before;
            if (mesh.uvs) one.uvs = mesh.uvs + 2 * before;
            // Each polygon takes a LateModelEntry and a SingleMesh from the frame's buffer, so
            // dense meshes fill it quickly; once it is full, the remaining polygons are drawn at
            // once, unsorted.
            queueMeshCopy(model, one, f, farthestDepth(model, s.indices, s.count, 0.0f));
            before += s.count;
        });
    }
}

// Runs a clamp-preset draw with the preset's range, hook and bias.
template <class Draw>
void withClampPreset(Draw draw) {
    // The hook, limits and bias are globals read by the drawers, so they must be in place before
    // draw runs. Setting and clearing the bias are separate switches: with PresetResetBias off,
    // the bias stays in force for later draws. Preset draws must not be nested, as the inner one
    // would clear the hook and limits of the outer.
    LateActiveDepthHook = PresetDepthHook;
    for (int i = 0; i < 3; ++i) DepthClamp[i] = PresetClamp[i];
    if (PresetBiasOn) SetLateDepthBias(kPresetBias);
    draw();
    if (PresetResetBias) SetLateDepthBias(0.0f);
    ResetDepthClamp();
    LateActiveDepthHook = nullptr;
}

// These adapters give the drawers the walker's signature. The scale is dropped because the walker
// has already used it for culling.
void sortedDrawer(Model* m, uint32_t flags, float) { DrawModelSorted(m, flags); }
void clampedDrawer(Model* m, uint32_t flags, float) { DrawModelSortedClamped(m, flags); }
void meshDrawer(Model* m, uint32_t flags, float) { DrawModelSortedMesh(m, flags); }
void directDrawer(Model* m, uint32_t, float) { DrawModelDirect(m); }

// Takes a plain function pointer, so the lambdas passed in cannot capture and their arguments
// travel through the alt variables. Afterwards the colour is set to CurrentMaterialColor, not to
// whatever was set before the call.
void withAltMaterial(void (*draw)()) {
    kvSetMaterialColor(&AltMaterialColor);
    draw();
    kvSetMaterialColor(&CurrentMaterialColor);
}

} // namespace

// A zero scale or zero radius means no culling, so the model passes. Otherwise scale 2 and radius
// 50 test a sphere of radius 100. The model must not be null.
bool ModelPassesCulling(const Model* model, float scale) {
    return scale == 0.0f || model->radius == 0.0f || CheckObjectVisible(&model->center, scale * model->radius);
}

// Does not ask skipDrawing itself, so the drawer passed in has to.
void WalkObjectCulled(ObjectNode* object, uint32_t flags, float scale, ModelDrawer drawer) {
    walkCulled(object, flags, scale, drawer);
}

// ---- immediate drawers ----

// The copies sort below everything of the frame (bucket 0 for anything less
// than 7904 units away) and are drawn at the start of the second pass, over
// the fog layers. Later entries keep the bias they had.
bool FogEmulationCopyWanted() {
    // Every bit of the mask has to be set; a partly set mask gives no copy.
    return (FogEmulationFlags & kFogEmulationActive) == kFogEmulationActive && StageFogActive == 0;
}

// The returned bias must be handed to EndFogEmulationCopy, which also sets the armed flag whether
// or not it was set here, so the two calls belong in pairs.
float BeginFogEmulationCopy() {
    const float saved = LateDrawDepthBias;
    FogEmulationFlags &= ~kFogEmulationArmed;
    SetLateDepthBias(kFogCopyBias);
    return saved;
}

void EndFogEmulationCopy(float savedBias) {
    SetLateDepthBias(savedBias);
    FogEmulationFlags |= kFogEmulationArmed;
}

// The copy is a separate queue entry and does not replace the direct draw that follows it.
void DrawModel(Model* model) {
    if (skipDrawing() || !model) return;
    FogEmulationCopy([&] { LateDrawModel(model, kLateZWrite); });
    DrawModelDirect(model);
}

void DrawModelCulled(Model* model, float scale) {
    if (skipDrawing() || !model || !ModelPassesCulling(model, scale)) return;
    DrawModel(model);
}

int32_t DrawModelProc(Model* model) {
    DrawModel(model);
    return 0;
}

void DrawObject(ObjectNode* object) {
    if (skipDrawing() || !object) return;
    // Scale 0 leaves the copy unculled, in line with the unculled direct draw below;
    // DrawObjectCulled passes its own scale to both instead.
    FogEmulationCopy([&] { LateDrawObjectCulled(object, kLateZWrite, 0.0f); });
    DrawObjectTree(object);
}

void DrawObjectProc(ObjectNode* object) { DrawObject(object); }

void DrawObjectCulled(ObjectNode* object, float scale) {
    if (skipDrawing() || !object) return;
    FogEmulationCopy([&] { LateDrawObjectCulled(object, kLateZWrite, scale); });
    DrawObjectTreeCulled(object, scale);
}

void DrawScreenSprite(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes) {
    if (skipDrawing() || !sprite || IsTexlistNotLoaded(sprite->texlist)) return;
    FogEmulationCopy([&] { LateDrawScreenSprite(sprite, frame, depth, attributes, kLateZWrite); });
    kvDrawScreenSprite(sprite, frame, depth, attributes);
}

void DrawWorldSprite(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes) {
    if (skipDrawing() || !sprite || IsTexlistNotLoaded(sprite->texlist)) return;
    FogEmulationCopy([&] { LateDrawWorldSprite(sprite, at, frame, attributes, kLateZWrite); });
    // The offset goes into a local copy, so the shared sprite record is left unchanged.
    Sprite placed = *sprite;
    placed.position = at.offset;
    kvDrawWorldSprite(&placed, frame, attributes);
}

void DrawWorldSprite(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes) {
    if (skipDrawing() || !sprite || IsTexlistNotLoaded(sprite->texlist)) return;
    // Under this matrix a world point serves directly as a model offset, so the other overload can
    // do the rest. The early return above comes before the push, which keeps the stack balanced.
    PushSpriteWorldFrame();
    DrawWorldSprite(sprite, SpriteInModel{at.point}, frame, attributes);
    kvPopMatrix1();
}

void DrawModelBySize(Model* model) {
    if (!model) return;
    // Models of radius 900 or more skip sorting altogether. Smaller ones are queued only if their
    // first material calls for it; opaque ones still end in DrawModel.
    if (model->radius >= 900.0f)
        DrawModelCulled(model, 1.0f);
    else
        DrawModelCulledSorted(model, 0, 1.0f);
}

namespace {
// Arguments for the captureless lambdas below. Each call overwrites them, so an alternate-material
// draw must not start another from inside.
Model* altModel;
ObjectNode* altObject;
Motion* altMotion;
Motion* altShape;
float altFrame;
} // namespace

void DrawModelAltMaterial(Model* model) {
    altModel = model;
    // Calls DrawModelDirect, which bypasses the fog copy step of DrawModel.
    withAltMaterial([] { DrawModelDirect(altModel); });
}

void DrawObjectAltMaterial(ObjectNode* object) {
    altObject = object;
    withAltMaterial([] { DrawObjectTree(altObject); });
}

void DrawMotionAltMaterial(ObjectNode* object, Motion* motion, float frame) {
    altObject = object, altMotion = motion, altFrame = frame;
    withAltMaterial([] { DrawMotion(altObject, altMotion, altFrame); });
}

void DrawShapeMotionAltMaterial(ObjectNode* object, Motion* motion, Motion* shape, float frame) {
    altObject = object, altMotion = motion, altShape = shape, altFrame = frame;
    withAltMaterial([] { DrawShapeMotion(altObject, altMotion, altShape, altFrame); });
}

// ---- sorted drawers ----

void DrawModelSorted(Model* model, uint32_t flags) {
    if (skipDrawing() || !model || !kvMatrixStack.current) return;
    // Only the first material is looked at, and it decides for the whole model; models mixing
    // opaque and blended meshes need the per-mesh drawers.
    const int c = sortClass(firstMaterialAttributes(model));
    if (c == 0) {
        DrawModel(model);
        return;
    }
    flags |= c == 1 ? kLateZWrite : kLateLightSet0;
    auto* e = static_cast<LateModelEntry*>(LateAllocEntry(sizeof(LateModelEntry), kLateModel, flags, 0));
    if (!e) {
        drawNow(model, flags);
        return;
    }
    const float depth = currentDepth();
    // An entry that writes Z and lies beyond the sorted-draw limit is drawn at once: with a limit
    // of -3000, depth -3500 is not queued. LateUnalloc takes back the last bytes handed out, so
    // nothing else may be allocated between the two calls.
    if ((flags & kLateZWrite) && depth < DepthClamp[1]) {
        LateUnalloc(sizeof(LateModelEntry));
        drawNow(model, flags);
        return;
    }
    e->model = model;
    kvGetMatrix(&e->matrix);
    // Sorts by the model's origin, not its farthest vertex, so a large model can land in front of
    // something its far side reaches past.
    LateLinkEntry(e, depth, 0);
}

// Despite the names, Clamped queues one entry per mesh and Mesh queues one per polygon.
void DrawModelSortedClamped(Model* model, uint32_t flags) { sortedPerMesh(model, flags, false); }
void DrawModelSortedMesh(Model* model, uint32_t flags) { sortedPerMesh(model, flags, true); }

void DrawModelCulledSorted(Model* model, uint32_t flags, float scale) {
    // The null test has to come first, as ModelPassesCulling reads the model.
    if (model && ModelPassesCulling(model, scale)) DrawModelSorted(model, flags);
}
void DrawModelCulledClamped(Model* model, uint32_t flags, float scale) {
    if (model && ModelPassesCulling(model, scale)) DrawModelSortedClamped(model, flags);
}
void DrawModelCulledMesh(Model* model, uint32_t flags, float scale) {
    if (model && ModelPassesCulling(model, scale)) DrawModelSortedMesh(model, flags);
}
void DrawModelCulledSortedDefault(Model* model, uint32_t flags) { DrawModelCulledSorted(model, flags, DefaultCullScale); }
void DrawModelCulledClampedDefault(Model* model, uint32_t flags) {
    DrawModelCulledClamped(model, flags, DefaultCullScale);
}
void DrawModelCulledMeshDefault(Model* model, uint32_t flags) { DrawModelCulledMesh(model, flags, DefaultCullScale); }

void DrawObjectCulledSorted(ObjectNode* object, uint32_t flags, float scale) {
    if (!skipDrawing()) walkCulled(object, flags, scale, sortedDrawer);
}
void DrawObjectCulledClamped(ObjectNode* object, uint32_t flags, float scale) {
    if (!skipDrawing()) walkCulled(object, flags, scale, clampedDrawer);
}
void DrawObjectCulledMesh(ObjectNode* object, uint32_t flags, float scale) {
    if (!skipDrawing()) walkCulled(object, flags, scale, meshDrawer);
}
void DrawObjectCulledSortedDefault(ObjectNode* object, uint32_t flags) {
    DrawObjectCulledSorted(object, flags, DefaultCullScale);
}
void DrawObjectCulledMeshDefault(ObjectNode* object, uint32_t flags) {
    DrawObjectCulledMesh(object, flags, DefaultCullScale);
}

// ---- clamp presets ----

float ClampPresetDepthHook7(LateDrawEntry* entry, const Model* model, float depth) {
    // The queued copy shares the source's material list, so this is the first material of the
    // whole model, not the mesh's own, and all meshes of a model move alike. 0xFFFF stands for no
    // material and falls to the default case.
    const uint32_t texture = (model && model->materials && model->materialCount) ? model->materials[0].texture & 0xFFFF
                                                                                  : 0xFFFF;
    float moved;
    switch (texture) {
    // Adding brings an entry nearer, so it draws later; subtracting sends it back. From -500 the
    // cases give -490, -800 and -700.
    case 0: moved = depth + 10.0f; break;
    case 1: moved = depth - 300.0f; break;
    case 6:
    case 7: moved = depth - 200.0f; break;
    default: return depth;
    }
    // Reached only by entries that were moved; the default case returns with the kind byte
    // untouched.
    entry->kind |= kLateKindZWrite;
    return moved;
}

void DrawModelClampPreset(Model* model) {
    withClampPreset([&] {
        // Mesh mode also splits the meshes that would otherwise be drawn at once. The other preset
        // draws below ignore PresetMeshMode and queue per mesh.
        if (PresetMeshMode)
            DrawModelCulledMeshDefault(model, PresetQueueFlags | kLatePerPolygon);
        else
            DrawModelCulledClampedDefault(model, PresetQueueFlags);
    });
}

void DrawActionClampPreset(const Action* action, float frame) {
    withClampPreset([&] { DrawActionWith(action, frame, PresetQueueFlags, clampedDrawer); });
}

void DrawShapeMotionClampPreset(ObjectNode* object, Motion* motion, Motion* shape, float frame) {
    withClampPreset([&] { DrawShapeMotionWith(object, motion, shape, frame, PresetQueueFlags, 0.0f, clampedDrawer); });
}

void DrawObjectClampPreset(ObjectNode* object) {
    withClampPreset([&] { DrawObjectCulledClamped(object, PresetQueueFlags, DefaultCullScale); });
}

// ---- walker entries ----

namespace {
// Passes the flags through unchanged, where sortedDrawer adds to them from the first material.
void lateDrawer(Model* m, uint32_t flags, float) { LateDrawModel(m, flags); }
} // namespace

// The entries from here on differ only in the walker and the drawer they pair. The direct forms
// pass 0 because directDrawer ignores flags.
void DrawMotion(ObjectNode* o, Motion* m, float f) { DrawMotionWith(o, m, f, 0, directDrawer); }
void LateDrawMotion(ObjectNode* o, Motion* m, float f, uint32_t flags) { DrawMotionWith(o, m, f, flags, lateDrawer); }
void DrawMotionSorted(ObjectNode* o, Motion* m, float f, uint32_t flags) {
    DrawMotionWith(o, m, f, flags, sortedDrawer);
}
void DrawMotionSortedMesh(ObjectNode* o, Motion* m, float f, uint32_t flags) {
    DrawMotionWith(o, m, f, flags, meshDrawer);
}

void DrawAction(const Action* a, float f) { DrawActionWith(a, f, 0, directDrawer); }
void LateDrawAction(const Action* a, float f, uint32_t flags) { DrawActionWith(a, f, flags, lateDrawer); }
void DrawActionSorted(const Action* a, float f, uint32_t flags) { DrawActionWith(a, f, flags, sortedDrawer); }
void DrawActionSortedClamped(const Action* a, float f, uint32_t flags) { DrawActionWith(a, f, flags, clampedDrawer); }
void DrawActionSortedMesh(const Action* a, float f, uint32_t flags) { DrawActionWith(a, f, flags, meshDrawer); }

void DrawShapeMotion(ObjectNode* o, Motion* m, Motion* s, float f) {
    DrawShapeMotionWith(o, m, s, f, 0, 0.0f, directDrawer);
}
void LateDrawShapeMotion(ObjectNode* o, Motion* m, Motion* s, float f, uint32_t flags) {
    DrawShapeMotionWith(o, m, s, f, flags, 0.0f, lateDrawer);
}
void DrawShapeMotionSorted(ObjectNode* o, Motion* m, Motion* s, float f, uint32_t flags) {
    DrawShapeMotionWith(o, m, s, f, flags, 0.0f, sortedDrawer);
}
void DrawShapeMotionSortedMesh(ObjectNode* o, Motion* m, Motion* s, float f, uint32_t flags) {
    DrawShapeMotionWith(o, m, s, f, flags, 0.0f, meshDrawer);
}

void DrawMotionBlend(const MotionBlendAction* r, float ratio) { DrawMotionBlendWith(r, ratio, 0, 0.0f, directDrawer); }
void LateDrawMotionBlend(const MotionBlendAction* r, float ratio, uint32_t flags) {
    DrawMotionBlendWith(r, ratio, flags, 0.0f, lateDrawer);
}
void DrawMotionBlendSorted(const MotionBlendAction* r, float ratio, uint32_t flags) {
    DrawMotionBlendWith(r, ratio, flags, 0.0f, sortedDrawer);
}
void DrawMotionBlendSortedMesh(const MotionBlendAction* r, float ratio, uint32_t flags) {
    DrawMotionBlendWith(r, ratio, flags, 0.0f, meshDrawer);
}

void DrawObjectMotionBlend(ObjectNode* o, MotionBlend* b, float ratio) {
    DrawObjectMotionBlendWith(o, b, ratio, 0, 0.0f, directDrawer);
}
void DrawObjectMotionBlendSorted(ObjectNode* o, MotionBlend* b, float ratio, uint32_t flags) {
    DrawObjectMotionBlendWith(o, b, ratio, flags, 0.0f, sortedDrawer);
}
