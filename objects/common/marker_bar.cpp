/*
 * Builds one shared white post on the first call and returns it afterwards.
 */
#include "objects/common/marker_bar.h"

#include "core/draw/stand_in_models.h"

ObjectNode* MarkerBarObject() {
    static ObjectNode* bar = nullptr;
    if (bar == nullptr) bar = stand_in::BoxNode(stand_in::Cylinder({0.0f, 0.0f, 0.0f}, 0.5f, 5.0f), 0xFFFFFFFF);
    return bar;
}
