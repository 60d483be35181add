#pragma once
// Keeping a layer of clouds or particles round the camera: the layer's base
// is reduced into one 800 x 200 x 800 tile measured from the camera, so the
// layer seems endless wherever the camera goes.
#include "platform/kv/math.h"

// offset := (base - camera) reduced into [0, 800) x [0, 200) x [0, 800).
void WrapPositionAroundCamera(const Vec3* base, Vec3* offset);
