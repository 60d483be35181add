/*
 * Builds a one-mesh copy of an object in late-draw memory, with its own texture pairs. Node,
 * model, mesh record and pairs are new; all else the records point to, such as points and
 * materials, stays shared with the source.
 */
#include "stages/common/late_uv_copy.h"

#include <cstring>

#include "core/draw/late_draw.h"
#include "platform/kv/model.h"

ObjectNode* LateCopyWithUvs(const ObjectNode* object, const int16_t* uvPairs, int32_t count) {
    if (object == nullptr || object->model == nullptr || uvPairs == nullptr || count <= 0) return nullptr;
    const Model* model = static_cast<const Model*>(object->model);
    if (model->meshCount == 0 || model->meshes[0].uvs == nullptr) return nullptr;
    auto* node = static_cast<ObjectNode*>(late_alloca(sizeof(ObjectNode)));
    auto* copy = static_cast<Model*>(late_alloca(sizeof(Model)));
    auto* mesh = static_cast<ModelMesh*>(late_alloca(sizeof(ModelMesh)));
    // Each pair is two 16-bit values, so 10 pairs take 40 bytes; uvPairs must hold at least count
    // pairs.
    const uint32_t uvBytes = static_cast<uint32_t>(count) * 2u * sizeof(int16_t);
    auto* uvs = static_cast<int16_t*>(late_alloca(uvBytes));
    if (node == nullptr || copy == nullptr || mesh == nullptr || uvs == nullptr) return nullptr;
    *node = *object;
    *copy = *model;
    *mesh = model->meshes[0];
    std::memcpy(uvs, uvPairs, uvBytes);
    mesh->uvs = uvs;
    // The source mesh's buffers belong to its own pairs, so the copy must not carry them along
    // with the new ones.
    mesh->buffers = nullptr;
    copy->meshes = mesh;
    copy->meshCount = 1;
    node->model = copy;
    return node;
}
