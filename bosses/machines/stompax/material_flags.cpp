#include "bosses/machines/stompax/material_flags.h"

#include "platform/kv/model.h"

void MaskModelMaterialFlags(ObjectNode* object, uint32_t mask) {
    // Siblings in a loop, children by recursion: a long row of siblings
    // costs no stack.
    for (ObjectNode* node = object; node != nullptr; node = node->sibling) {
        if (auto* model = static_cast<Model*>(node->model); model != nullptr && model->materials != nullptr) {
            for (int i = 0; i < model->materialCount; ++i)
                model->materials[i].attributes &= mask;
        }
        MaskModelMaterialFlags(node->child, mask);
    }
}
