#pragma once
// Provisional: the cloud-puff field that the sixth water fight's sky keeps
// round the camera, and its per-pass update, until the hub fields' own
// background code takes the update over.
//
// A field is a tile of puffs (800 x 200 x 800) whose base drifts; each pass
// the base is reduced into the tile round the camera and every puff is laid
// out from it, so the camera always stands inside a full tile of cloud.
#include <cstdint>

#include "platform/kv/math.h"

struct CloudPuff {
    Vec3 local;          // inside the tile, set once
    Vec3 world;          // written each pass
    float size;          // 1.0 to 1.2
    int32_t texture;     // 0-2: the sprite frame
    int32_t spriteAngle; // 16-bit units
    float alpha;         // written each pass
    int32_t flicker;     // phase, 16-bit units
};

struct CloudPuffField {
    Vec3 base;       // moved every pass by the field's owner
    Vec3 offset;     // the base's offset from the camera, reduced into the tile
    Vec3 tile;       // 800, 200, 800
    CloudPuff* puffs;
    int32_t puffCount;
    float alphaScale;
};

// Lays every puff out round the camera from the field's offset and gives it
// its alpha: none nearer than 40 or farther than 400, full from 80 to 200,
// flickering by its phase.
void UpdateCloudPuffs(CloudPuffField* field);

// Exported for tests: the alpha a puff gets by its distance from the camera.
float CloudPuffDistanceAlpha(float d);
