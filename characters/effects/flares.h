#pragma once
// Small services around the characters: a fading sprite from a description
// record, a flare that brightens when the camera looks along its direction,
// the camera's position, and the chase camera that keeps two characters in
// view. The item-explosion task the stage start creates
// (CreateItemExplosionTask: exec ItemExplosionExec, display DrawItemExplosions,
// which is DrawItemIcons there) lives with the item boxes in objects/common.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Sprite;
struct CameraModeParams;
struct TaskWork;

// The caller's description of a fading sprite; the caller keeps it alive
// while the sprite lives.
struct SpriteFxDesc {
    float size;       // start scale is size x 0.15
    float shrink;     // per pass the scale loses shrink x scale x 0.015
    float fade;       // per pass the alpha loses fade x 0.1
    float drag;       // per pass the velocity keeps (1 - drag)
    float gravity;    // added to the y velocity after the drag
    Vec3 position;
    Vec3 velocity;
    ColorF colour;
};
void SpawnSpriteFxFade(const SpriteFxDesc* desc);

// The flare: its sprite and frame, and its colour (the alpha scales the
// strength).
struct FlareRecord {
    const Sprite* sprite;
    int32_t frame;
    ColorF colour;
};
// How strongly a flare at `position` shining along `direction` shows to a
// camera at `camera` turned by `cameraYaw`: 0 when it lies behind the
// camera's forward test or shines away from the view.
float CameraFacingFlareStrength(const Vec3* camera, int32_t cameraYaw, const Vec3* position, const Vec3* direction);
void DrawCameraFacingFlare(const Vec3* position, const Vec3* direction, float scale, const FlareRecord* flare);

float DistanceXZ(const Vec3* a, const Vec3* b);
void GetCameraPosition(Vec3* out);

// The chase camera: 0 orbit around player 0, 1 behind player 0 looking at
// player 1, 2 behind player 0 looking at the middle of the pair.
struct ChaseCameraRecord {
    uint8_t mode;
    Vec3 position;
    Vec3 target;
    float height;
    float distance;
    int32_t orbitYaw;
    int32_t yawRate, pitchRate;
    int32_t smoothYaw, smoothPitch;
    Task* owner;
    TaskWork* players[2];
};
extern ChaseCameraRecord ChaseCamera;
extern float ChaseCameraDistance;
void SetCharacterChaseCamera();
void SetCharacterChaseCameraReset(Task* task);
void CharacterChaseCameraMode(CameraModeParams* params);
