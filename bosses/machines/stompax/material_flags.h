#pragma once
// Material attribute masks over whole object trees: the Stompax arena's
// decoration clears its lit bit with it, and so do the city's night lamps.
#include <cstdint>

struct ObjectNode;

// ANDs `mask` into the attribute word of every material of every model in
// the tree: the node's own, then its children, then its siblings.
void MaskModelMaterialFlags(ObjectNode* object, uint32_t mask);
