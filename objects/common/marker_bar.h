#pragma once
// The bar object the collision objects use as a marker, drawn by a few field
// objects too (a thin upright post, one unit wide, five high).
struct ObjectNode;

ObjectNode* MarkerBarObject();
