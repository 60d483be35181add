// Fading sprites, camera-facing flares and the chase camera.
#include "characters/effects/flares.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

namespace {

// The sprite group the fading sprites are taken from (the ninth).
constexpr int kFadeGroup = 8;
// Runs parallel to SpritePool, one slot per node. It keeps the pointer and not a copy, so a
// descriptor must stay valid until its sprite has faded.
const SpriteFxDesc* FadeDescs[kSpritePoolSize];

// The slot number is the node's distance from the start of the pool, so the node must come from
// SpritePool.
const SpriteFxDesc*& descOf(SpriteNode* node) { return FadeDescs[(node - SpritePool) % kSpritePoolSize]; }

// Fades, slows, moves and shrinks one sprite per call, and gives it back once its alpha is below 0
// or it has no descriptor.
void SpriteFxFadeUpdate(SpriteNode* node, SpriteGroup*) {
    const SpriteFxDesc* d = descOf(node);
    if (d == nullptr) {
        ResetSprite(node);
        return;
    }
    // A fade of 0.5 takes 0.05 a call, so an alpha of 1 lasts about 20 calls. With a fade of 0 the
    // sprite is not ended from here.
    node->color.a -= d->fade * 0.1f;
    if (node->color.a < 0.0f) {
        ResetSprite(node);
        return;
    }
    Vec3& v = SpriteVelocity(node);
    const float keep = 1.0f - d->drag;
    // The drag acts on the old speed before gravity is added. A drag of 1 therefore stops the
    // sideways motion at once and leaves gravity alone as the vertical speed.
    v = {v.x * keep, keep * v.y + d->gravity, v.z * keep};
    node->position = {node->position.x + v.x, node->position.y + v.y, node->position.z + v.z};
    // The loss is a share of the present scale: a shrink of 1 keeps 98.5 percent per call, so the
    // size nears zero without reaching it.
    node->scale -= d->shrink * node->scale * 0.015f;
}

int32_t angleOf(float y, float x) { return land::RadiansToAngle(std::atan2(y, x)); }

// Gives the level direction between two points. When they stand above each other there is none, so
// ok is false and the result is zero; callers keep their old values then.
Vec3 horizontalUnit(const Vec3& from, const Vec3& to, bool* ok) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float l = std::sqrt(dx * dx + dz * dz);
    *ok = l > 0.0f;
    return *ok ? Vec3{dx / l, 0.0f, dz / l} : Vec3{0.0f, 0.0f, 0.0f};
}

float heightOffset(const PlayerWork* pw) { return pw ? pw->physics[PhysParam::HeadHeight] : 0.0f; }

constexpr uint32_t kDistanceButton = 0x200;
constexpr uint32_t kTurnLeft = 0x20000;
constexpr uint32_t kTurnRight = 0x10000;
// 2048 of 65536 is 11.25 degrees. At a distance of 50 it lifts the camera by about 9.8 units.
constexpr int32_t kOrbitPitch = 0x800;

} // namespace

ChaseCameraRecord ChaseCamera;
// Kept outside ChaseCamera, so clearing that record does not touch it.
// SetCharacterChaseCameraReset sets it anew, and mode 0 changes it from the pad.
float ChaseCameraDistance = 50.0f;

// Takes one sprite from the pool and fills it from the descriptor. Without a group, a descriptor
// or a free node it does nothing, and the caller is not told.
void SpawnSpriteFxFade(const SpriteFxDesc* desc) {
    SpriteGroup* g = SpriteFxGroupEntries[kFadeGroup].group;
    SpriteNode* n = g && desc ? AllocSprite(g, SpriteFxFadeUpdate) : nullptr;
    if (n == nullptr) return;
    // Must be set before the node's first update, which gives back a node whose slot is null.
    descOf(n) = desc;
    n->frame = 0;
    n->angle = static_cast<int32_t>(Random01() * 65536.0f);
    n->scale = desc->size * 0.15f;
    n->position = desc->position;
    SpriteVelocity(n) = desc->velocity;
    n->color = desc->colour;
}

// Returns how strongly a light shines at the camera, 0 when it is on the wrong side or turned
// away. The camera's pitch plays no part, as the axis f is level.
float CameraFacingFlareStrength(const Vec3* camera, int32_t cameraYaw, const Vec3* position, const Vec3* direction) {
    Vec3 d{position->x - camera->x, position->y - camera->y, position->z - camera->z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
    const Vec3 f{kvSin(cameraYaw), 0.0f, kvCos(cameraYaw)};
    // The camera looks along minus f, so a point in front of it has a negative product here, and
    // the rest is rejected.
    if (d.x * f.x + d.y * f.y + d.z * f.z >= 0.0f) return 0.0f;
    const float t = direction->x * f.x + direction->y * f.y + direction->z * f.z;
    if (t < 0.0f) return 0.0f;
    // Full strength at t = 1 is 1 / 0.4 - 0.4 = 2.1, t = 0.8 gives about 0.44, and below about
    // 0.63 nothing is left. The direction must be of unit length, since the divisor reaches zero
    // at t * t = 1.4.
    return std::fmax(0.0f, t * t / (1.4f - t * t) - 0.4f);
}

void DrawCameraFacingFlare(const Vec3* position, const Vec3* direction, float scale, const FlareRecord* flare) {
    if (LogicPassesLeft != 0 || CameraView == nullptr || flare == nullptr || flare->sprite == nullptr) return;
    const Vec3 camera = CameraView->position;
    const float strength =
        CameraFacingFlareStrength(&camera, CameraView->rotation.y, position, direction) * flare->colour.a;
    if (strength <= 0.0f) return;
    Vec3 d{position->x - camera.x, position->y - camera.y, position->z - camera.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
    const float size = strength * scale * 1.5f;
    // The flare is drawn this far in front of its light, toward the camera. With strength 2.1 and
    // scale 1 the size is 3.15 and the shift 13.15.
    const float pull = (size + 10.0f) * scale;
    // A copy, so that the scale set here does not change the sprite shared through the flare
    // record.
    Sprite sprite = *flare->sprite;
    sprite.scaleX = sprite.scaleY = size;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, position->x - d.x * pull, position->y - d.y * pull, position->z - d.z * pull);
    kvRotateY(nullptr, CameraView->rotation.y);
    kvRotateX(nullptr, CameraView->rotation.x);
    SetMaterial(strength, flare->colour.r, flare->colour.g, flare->colour.b);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // With One as the destination factor the flare adds its light to the picture behind it.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    FogOff();
    LateDrawWorldSprite(&sprite, SpriteInModel{}, flare->frame, kPrimStrip, 0);
    // Fog comes back only where the stage uses it, so stages without fog are not given any.
    if (StageFogActive) FogOn();
    ResetMaterial();
    kvPopMatrix(1);
}

float DistanceXZ(const Vec3* a, const Vec3* b) {
    const float dx = a->x - b->x, dz = a->z - b->z;
    return std::sqrt(dx * dx + dz * dz);
}

// Without a camera view the output is left as it was, so the caller should give it a value first.
void GetCameraPosition(Vec3* out) {
    if (out && CameraView) *out = CameraView->position;
}

void SetCharacterChaseCamera() { SetCameraModeFunc(CharacterChaseCameraMode, 0, 2); }

namespace {
// The head of the small work of a task that takes the chase camera (a
// duel's record): its third byte is the kind, which sets the distance.
struct ChaseOwnerSmallWork {
    // These two bytes hold kind at its place as the third byte, so the order and sizes must match
    // the owner's record.
    uint8_t state;
    uint8_t step;
    uint8_t kind;
};
} // namespace

// Takes over the camera for a task and starts mode 2 from a cleared record, which also sets the
// smoothed angles to 0. The turn rates of 0x100 allow about 1.4 degrees a pass.
void SetCharacterChaseCameraReset(Task* task) {
    SetCharacterChaseCamera();
    ChaseCamera = ChaseCameraRecord{};
    ChaseCamera.mode = 2;
    ChaseCamera.owner = task;
    ChaseCamera.yawRate = ChaseCamera.pitchRate = 0x100;
    const PlayerWork* pw = PlayerWorks[0];
    ChaseCamera.height = PlayerTaskWorks[0] && pw ? CameraData.distance * 0.06f + heightOffset(pw) : 50.0f;
    // Without a task or small work the kind counts as 0, which gives the distance of 50.
    const uint8_t kind = task && task->smallWork ? task->smallWork->As<ChaseOwnerSmallWork>()->kind : 0;
    ChaseCameraDistance = (kind == 1 || kind == 4 || kind == 5) ? 70.0f : 50.0f;
}

// Places the camera from both players, so it changes nothing while either is missing. The modes
// work on local copies of the position and target, which are stored at the end and carried into
// the next pass.
void CharacterChaseCameraMode(CameraModeParams*) {
    TaskWork* p0 = PlayerTaskWorks[0];
    TaskWork* p1 = PlayerTaskWorks[1];
    const PlayerWork* pw0 = PlayerWorks[0];
    if (CameraView == nullptr || p0 == nullptr || p1 == nullptr || pw0 == nullptr) return;
    ChaseCamera.players[0] = p0;
    ChaseCamera.players[1] = p1;
    const float dist = ChaseCameraDistance;
    const Vec3 a = p0->position, b = p1->position;
    Vec3 camera = ChaseCamera.position, target = ChaseCamera.target;
    bool ok = false;
    // Points from player 1 to player 0, which puts the camera behind player 0 with player 1 ahead.
    const Vec3 v = horizontalUnit(b, a, &ok);
    Vec3 centre = a;
    switch (ChaseCamera.mode) {
    case 0: {
        const float h = CameraData.distance * 0.06f + heightOffset(pw0);
        const float c = kvCos(kOrbitPitch);
        const Vec3 off{kvCos(ChaseCamera.orbitYaw) * c * dist, kvSin(kOrbitPitch) * dist,
                       kvSin(ChaseCamera.orbitYaw) * c * dist};
        // Camera and target lie on opposite sides of player 0, so the view passes through a point
        // above him. The pad is read afterwards, and its changes show on the next pass.
        camera = {a.x + off.x, a.y + h + off.y, a.z + off.z};
        target = {a.x - off.x, a.y + h - off.y, a.z - off.z};
        const uint32_t held = PlayerPads[0].held;
        if (held & kDistanceButton) {
            if (held & kTurnLeft) ChaseCameraDistance += 2.0f;
            if (held & kTurnRight) ChaseCameraDistance -= 2.0f;
        } else {
            if (held & kTurnLeft) ChaseCamera.orbitYaw -= 0x200;
            if (held & kTurnRight) ChaseCamera.orbitYaw += 0x200;
        }
        break;
    }
    case 1:
    case 2: {
        float h;
        if (ChaseCamera.mode == 1) {
            h = CameraData.distance * 0.06f + heightOffset(pw0);
        } else if (PlayerCharacterOf(p0) == Character::Q702) {
            h = CameraData.distance * 0.06f + heightOffset(pw0) + 10.0f;
        } else {
            h = heightOffset(pw0) * 3.0f;
        }
        // When the players share one spot there is no direction, and the camera keeps its last
        // place.
        if (ok) camera = {a.x + dist * v.x, a.y + h, a.z + dist * v.z};
        if (ChaseCamera.mode == 1) {
            if (ok) target = {b.x - dist * v.x, camera.y - h, b.z - dist * v.z};
            centre = b;
        } else {
            target = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
            centre = target;
        }
        // Smoothing: the view turns toward the target by at most the turn
        // rates, and the camera is placed again around the centre along the
        // smoothed angles at its present horizontal distance.
        const float hd = DistanceXZ(&camera, &centre);
        const int32_t yaw = angleOf(centre.z - camera.z, centre.x - camera.x);
        const int32_t pitch = angleOf(centre.y - camera.y, hd);
        // At 0x100 a pass, a quarter turn of 0x4000 takes 64 passes.
        ChaseCamera.smoothYaw = static_cast<int32_t>(AngleApproach(ChaseCamera.smoothYaw, yaw, ChaseCamera.yawRate));
        ChaseCamera.smoothPitch =
            static_cast<int32_t>(AngleApproach(ChaseCamera.smoothPitch, pitch, ChaseCamera.pitchRate));
        // Once the smoothed yaw has caught up, this gives back the place the camera already had.
        // The height is left alone.
        camera = {centre.x - kvCos(ChaseCamera.smoothYaw) * hd, camera.y, centre.z - kvSin(ChaseCamera.smoothYaw) * hd};
        break;
    }
    default:
        // An unknown mode keeps the last position and target, and the limit and the copying below
        // still run.
        break;
    }
    // Comes after the modes so that it has the last word, and the limited value is also what the
    // next pass starts from.
    if (CurrentLevel == Level::SkarnholdOut) camera.z = std::fmin(3560.0f, std::fmax(3180.0f, camera.z));
    ChaseCamera.position = camera;
    ChaseCamera.target = target;
    CameraData.position = camera;
    CameraData.target = target;
    // The view is handed over as position and target, with the separate angles cleared.
    CameraData.angleX = CameraData.angleY = CameraData.angleZ = 0;
}
