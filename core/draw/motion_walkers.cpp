// Walkers that pose an object tree by a motion, a shape motion or a blend of
// two motions and hand each node's model to a model drawer.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"

namespace {


struct NodePose {
    Vec3 position;
    int32_t angles[3];
    Vec3 scale;
    uint16_t keyed; // kinds read from keys
};

bool cannotWalk() { return LogicPassesLeft != 0 || IsTexlistNotLoaded(DrawTexlist); }

float wrapFrame(float frame, uint32_t count) {
    if (count == 0 || !(frame >= 0.0f)) return frame >= 0.0f ? frame : 0.0f;
    const uint32_t whole = frame < 4294967040.0f ? static_cast<uint32_t>(frame) : 0xFFFFFF00u;
    return frame - static_cast<float>(whole / count * count);
}

// The last key at or below the frame and the next one (wrapping to key 0),
// and how far between them the frame lies.
template <class Key>
float keyPair(const Key* keys, uint32_t count, float frame, const Key*& k0, const Key*& k1) {
    const uint32_t f = frame > 0.0f ? static_cast<uint32_t>(frame) : 0;
    uint32_t lo = 0, hi = count; // first key whose frame is above f
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (keys[mid].frame <= f) lo = mid + 1;
        else hi = mid;
    }
    const uint32_t i = lo ? lo - 1 : 0;
    k0 = &keys[i];
    k1 = &keys[i + 1 < count ? i + 1 : 0];
    const float gap = static_cast<float>(k1->frame) - static_cast<float>(k0->frame);
    return gap > 0.0f ? (frame - static_cast<float>(k0->frame)) / gap : 1.0f;
}

Vec3 readVector(const void* list, uintptr_t count, float frame) {
    const MotionKeyVector *a, *b;
    const float t = keyPair(static_cast<const MotionKeyVector*>(list), static_cast<uint32_t>(count), frame, a, b);
    const float s = 1.0f - t;
    return {s * a->x + t * b->x, s * a->y + t * b->y, s * a->z + t * b->z};
}

// Angles blend as plain integers: no turn the short way round, which stored
// motions rely on.
void readAngles(const void* list, uintptr_t count, float frame, int32_t out[3]) {
    const MotionKeyRotation *a, *b;
    const float t = keyPair(static_cast<const MotionKeyRotation*>(list), static_cast<uint32_t>(count), frame, a, b);
    const float s = 1.0f - t;
    out[0] = static_cast<int32_t>(s * static_cast<float>(a->x) + t * static_cast<float>(b->x));
    out[1] = static_cast<int32_t>(s * static_cast<float>(a->y) + t * static_cast<float>(b->y));
    out[2] = static_cast<int32_t>(s * static_cast<float>(a->z) + t * static_cast<float>(b->z));
}

NodePose ownPose(const ObjectNode* n) {
    return {n->position, {n->rotation[0], n->rotation[1], n->rotation[2]}, n->scale, 0};
}

// The node's pose under a motion; consumes the node's key record unless the
// node keeps its own pose.
NodePose readPose(const ObjectNode* node, const Motion* motion, MotionKeyEntry*& record, float frame) {
    NodePose pose = ownPose(node);
    if ((node->flags & kNodeNoMotion) || !record) return pose;
    const uint32_t k = motionListCount(motion);
    MotionKeyEntry* lists = record;
    MotionKeyEntry* counts = record + k;
    record += 2 * k;
    uint32_t i = 0;
    auto next = [&](uint16_t kind, const void*& list, uintptr_t& count) {
        list = nullptr;
        count = 0;
        if (!(motion->kindMask & kind) || i >= k) return false;
        list = lists[i].list;
        count = counts[i].count;
        ++i;
        return list != nullptr && count != 0;
    };
    const void* list;
    uintptr_t count;
    if (next(kKeyPosition, list, count)) {
        pose.position = readVector(list, count, frame);
        pose.keyed |= kKeyPosition;
    }
    if (next(kKeyAngles, list, count)) {
        readAngles(list, count, frame, pose.angles);
        pose.keyed |= kKeyAngles;
    }
    // Quaternion lists take their place in the record but the walker reads
    // angles only.
    if (!(motion->kindMask & kKeyAngles) && (motion->kindMask & kKeyQuaternion) && i < k) ++i;
    if (next(kKeyScale, list, count)) {
        pose.scale = readVector(list, count, frame);
        pose.keyed |= kKeyScale;
    }
    return pose;
}

void applyPose(ObjectNode* node, const NodePose& p) {
    kvTranslateCurrentByVector(&p.position);
    if (node->flags & kNodeRotateZXY)
        kvRotateZXY(nullptr, p.angles[0], p.angles[1], p.angles[2]);
    else
        kvRotateXYZ(nullptr, p.angles[0], p.angles[1], p.angles[2]);
    kvScaleCurrentByVector(&p.scale);
    // Posed, before its model: a character's node callback turns its head or
    // turret here, and the children follow.
    if (kvModelDraw.nodeCallback) kvModelDraw.nodeCallback(node);
}

void drawNodeModel(const ObjectNode* node, Model* model, uint32_t flags, float cullScale, ModelDrawer drawer) {
    if ((node->flags & kNodeNoDraw) || !model) return;
    if (cullScale != 0.0f && model->radius != 0.0f &&
        !CheckObjectVisible(&model->center, cullScale * model->radius))
        return;
    drawer(model, flags, cullScale);
}

struct Walk {
    const Motion* motion;
    MotionKeyEntry* record;
    float frame;
    // Shape morphing (null shape: none).
    const Motion* shape;
    MotionKeyEntry* shapeRecord;
    float shapeFrame;
    uint32_t flags;
    float cullScale;
    ModelDrawer drawer;
};

// A morphed array of the model's vertex count in the per-frame buffer, or
// null when the node has no keys or the buffer is full.
Vec3* morphArray(const ShapeKey* keys, uintptr_t count, float frame, uint32_t vertices, bool normals) {
    if (!keys || count == 0 || vertices == 0) return nullptr;
    const ShapeKey *a, *b;
    const float t = keyPair(keys, static_cast<uint32_t>(count), frame, a, b);
    if (!a->values || !b->values) return nullptr;
    auto* out = static_cast<Vec3*>(late_alloca(vertices * sizeof(Vec3)));
    if (!out) return nullptr;
    const float s = 1.0f - t;
    for (uint32_t v = 0; v < vertices; ++v) {
        Vec3 r{s * a->values[v].x + t * b->values[v].x, s * a->values[v].y + t * b->values[v].y,
               s * a->values[v].z + t * b->values[v].z};
        if (normals) {
            const float sq = r.x * r.x + r.y * r.y + r.z * r.z;
            if (sq <= 1e-05f) {
                r = {0.0f, 0.0f, 1.0f};
            } else {
                const float len = std::sqrt(sq);
                r = {r.x / len, r.y / len, r.z / len};
            }
        }
        out[v] = r;
    }
    return out;
}

// The node's model, morphed by the shape motion when it has keys. The
// morphed arrays go on a copy of the model record in the per-frame buffer, so
// that a queued draw still sees them at the flush and the shared model data
// is never changed.
Model* shapedModel(const ObjectNode* node, Model* model, Walk& w) {
    if (!w.shape || (node->flags & kNodeNoShape)) return model;
    MotionKeyEntry* rec = w.shapeRecord;
    if (!rec) return model;
    w.shapeRecord += 2;
    if (!model) return model;
    const auto* keys = static_cast<const ShapeKey*>(rec[0].list);
    const uintptr_t count = rec[1].count;
    Vec3* points = (w.shape->kindMask & kShapePositions)
                       ? morphArray(keys, count, w.shapeFrame, model->vertexCount, false)
                       : nullptr;
    Vec3* normals = (w.shape->kindMask & kShapeNormals)
                        ? morphArray(keys, count, w.shapeFrame, model->vertexCount, true)
                        : nullptr;
    if (!points && !normals) return model;
    auto* copy = static_cast<Model*>(late_alloca(sizeof(Model)));
    if (!copy) return model; // full: drawn unmorphed
    *copy = *model;
    if (points) copy->points = points;
    if (normals) copy->normals = normals;
    return copy;
}

void walkMotion(ObjectNode* node, Walk& w) {
    for (; node; node = node->sibling) {
        kvPushMatrixDup();
        applyPose(node, readPose(node, w.motion, w.record, w.frame));
        Model* model = shapedModel(node, static_cast<Model*>(node->model), w);
        drawNodeModel(node, model, w.flags, w.cullScale, w.drawer);
        walkMotion(node->child, w);
        kvPopMatrix1();
    }
}

struct BlendWalk {
    const Motion* a;
    const Motion* b;
    MotionKeyEntry* recordA;
    MotionKeyEntry* recordB;
    float frameA, frameB, ratio;
    uint32_t flags;
    float cullScale;
    ModelDrawer drawer;
};

void walkBlend(ObjectNode* node, BlendWalk& w) {
    for (; node; node = node->sibling) {
        kvPushMatrixDup();
        const NodePose pa = readPose(node, w.a, w.recordA, w.frameA);
        const NodePose pb = readPose(node, w.b, w.recordB, w.frameB);
        NodePose p = pa;
        const float r = w.ratio, s = 1.0f - r;
        const uint16_t keyed = pa.keyed | pb.keyed;
        if (keyed & kKeyPosition)
            p.position = {pa.position.x * s + pb.position.x * r, pa.position.y * s + pb.position.y * r,
                          pa.position.z * s + pb.position.z * r};
        if (keyed & kKeyAngles)
            for (int i = 0; i < 3; ++i)
                p.angles[i] = static_cast<int32_t>(static_cast<float>(pa.angles[i]) * s +
                                                   static_cast<float>(pb.angles[i]) * r);
        if (keyed & kKeyScale)
            p.scale = {pa.scale.x * s + pb.scale.x * r, pa.scale.y * s + pb.scale.y * r,
                       pa.scale.z * s + pb.scale.z * r};
        applyPose(node, p);
        drawNodeModel(node, static_cast<Model*>(node->model), w.flags, w.cullScale, w.drawer);
        walkBlend(node->child, w);
        kvPopMatrix1();
    }
}

} // namespace

void DrawMotionWith(ObjectNode* object, Motion* motion, float frame, uint32_t flags, ModelDrawer drawer) {
    DrawShapeMotionWith(object, motion, nullptr, frame, flags, 0.0f, drawer);
}

void DrawActionWith(const Action* action, float frame, uint32_t flags, ModelDrawer drawer) {
    if (!action) return;
    DrawMotionWith(action->object, action->motion, frame, flags, drawer);
}

void DrawShapeMotionWith(ObjectNode* object, Motion* motion, Motion* shape, float frame, uint32_t flags,
                         float cullScale, ModelDrawer drawer) {
    if (cannotWalk() || !object || !motion || !drawer) return;
    Walk w{motion, motion->keys, wrapFrame(frame, motion->frameCount), shape, shape ? shape->keys : nullptr,
           shape ? wrapFrame(frame, shape->frameCount) : 0.0f, flags, cullScale, drawer};
    walkMotion(object, w);
}

void DrawObjectMotionBlendWith(ObjectNode* object, MotionBlend* blend, float ratio, uint32_t flags, float cullScale,
                               ModelDrawer drawer) {
    if (cannotWalk() || !object || !blend || !blend->motionA || !blend->motionB || !drawer) return;
    if (ratio > 1.0f) return;
    blend->frameA = wrapFrame(blend->frameA, blend->motionA->frameCount);
    blend->frameB = wrapFrame(blend->frameB, blend->motionB->frameCount);
    BlendWalk w{blend->motionA, blend->motionB, blend->motionA->keys, blend->motionB->keys, blend->frameA,
                blend->frameB, ratio, flags, cullScale, drawer};
    walkBlend(object, w);
}

void DrawMotionBlendWith(const MotionBlendAction* record, float ratio, uint32_t flags, float cullScale,
                         ModelDrawer drawer) {
    if (!record) return;
    DrawObjectMotionBlendWith(record->object, record->blend, ratio, flags, cullScale, drawer);
}
