#pragma once
// Material attribute masks over whole object trees, used by the robot
// bosses' flashes and by the city's night lighting.
#include <cstdint>

struct ObjectNode;

// ANDs `mask` into the attribute word of every material of every model in
// the tree: the node's own, then its children, then its siblings.
void MaskModelMaterialFlags(ObjectNode* object, uint32_t mask);
