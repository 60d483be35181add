// The private-heap copies of a model file's models: the drawing library keeps
// a device buffer behind every mesh it prepares, so the models of the trees
// in use are copied into one heap of the fight and released all at once.
#include "bosses/robots/model_files/nb_model_file.h"

#include <algorithm>

#include "platform/kv/mesh_buffers.h"

Model* CopyModelRecordToPrivateHeap(NbModelFile& file, NbModelCopies& copies, Model* model,
                                    std::span<const NbTemplateModel> templates) {
    // A model that already is a copy is left as it is: a tree reached twice
    // is copied once.
    if (std::find(copies.table.begin(), copies.table.end(), model) != copies.table.end()) return model;
    PrivateHeapRecord* previous = SetPrivateHeap(&copies.heap);
    auto* copy = static_cast<Model*>(PrivateHeapAlloc(sizeof(Model)));
    ModelMesh* meshes = nullptr;
    if (copy != nullptr && model->meshCount != 0)
        meshes = static_cast<ModelMesh*>(PrivateHeapAlloc(sizeof(ModelMesh) * model->meshCount));
    SetPrivateHeap(previous);
    if (copy == nullptr || (model->meshCount != 0 && meshes == nullptr)) return model;
    copies.table.push_back(copy);
    const int64_t offset = NbModelOffset(file, model);
    for (const NbTemplateModel& t : templates) {
        if (offset >= 0 && t.node != nullptr && static_cast<uint32_t>(offset) == t.modelOffset) t.node->model = copy;
    }
    *copy = *model;
    copy->runtime = 0;
    for (uint32_t i = 0; i < model->meshCount; ++i) {
        meshes[i] = model->meshes[i];
        meshes[i].buffers = nullptr;
    }
    copy->meshes = meshes;
    return copy;
}

void CopyTreeModelsToPrivateHeap(NbModelFile& file, NbModelCopies& copies, ObjectNode* node,
                                 std::span<const NbTemplateModel> templates) {
    // Siblings in a loop, children by recursion: a long sibling chain costs
    // no stack.
    for (; node != nullptr; node = node->sibling) {
        if (node->model != nullptr)
            node->model = CopyModelRecordToPrivateHeap(file, copies, static_cast<Model*>(node->model), templates);
        if (node->child != nullptr) CopyTreeModelsToPrivateHeap(file, copies, node->child, templates);
    }
}

void CopyModelToPrivateHeap(NbModelFile& file, NbModelCopies& copies, std::span<const uint32_t> roots,
                            std::span<const NbTemplateModel> templates) {
    PrivateHeapAllocHeader(&copies.heap);
    copies.table.clear();
    copies.copiesFlag = 1;
    for (uint32_t offset : roots) {
        if (ObjectNode* node = NbObjectAt(file, offset)) CopyTreeModelsToPrivateHeap(file, copies, node, templates);
    }
    for (uint32_t offset : roots) {
        if (ObjectNode* node = NbObjectAt(file, offset)) kvPrepareObjectBuffers(node);
    }
}

void ReleaseModelCopies(NbModelFile& file, NbModelCopies& copies, std::span<const uint32_t> roots) {
    if (copies.copiesFlag != 0) {
        for (uint32_t offset : roots) {
            if (ObjectNode* node = NbObjectAt(file, offset)) kvReleaseObjectBuffers(node);
        }
        PrivateHeapDestroy(&copies.heap);
        copies.table.clear();
    }
    copies.copiesFlag = 0;
}
