#pragma once
// Clouds round the camera for the scenes set high in the sky: two layers of
// sprite puffs in a box repeated round the camera, scrolled, swayed, faded
// with distance and glinting. One field at a time.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

struct CameraParticle {
    Vec3 tilePosition;
    Vec3 worldPosition;
    float size;
    int32_t texture;     // 0 to 2
    int32_t spriteAngle;
    float alpha;
    int32_t glintAngle;
};

struct CameraParticleLayer {
    Vec3 position; // the layer's origin, swayed and scrolled every frame
    Vec3 wrapped;  // its offset from the camera, inside the 800 x 200 x 800 tile
    CameraParticle* particles;
    int32_t count;
    float alpha;
};

extern Task* CameraParticleTask;
extern CameraParticleLayer CameraParticleLayers[2];

void EV_CreateCameraParticles(float size, int32_t count);
void EV_FreeCameraParticles();

// How much of a particle at distance d from the camera shows: none within 40
// or beyond 400, all from 80 to 200, a ramp between.
float CameraParticleFade(float d);
