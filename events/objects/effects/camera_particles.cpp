/*
 * Keeps two layers of glinting sprites around the camera by repeating one box of particles
 * wherever the view goes. EV_CreateCameraParticles allocates the layers, the init step scatters
 * the particles, and each exec pass places and draws both layers before moving their scroll and
 * sway for the next pass. The layers are global and belong to the one task in CameraParticleTask,
 * so the arrays are released when that task ends.
 */
#include "events/objects/effects/camera_particles.h"

#include <cmath>

#include "bosses/wrap_position.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_models.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/land/land_math.h"

Task* CameraParticleTask = nullptr;
CameraParticleLayer CameraParticleLayers[2] = {};

namespace {

constexpr int32_t kParticleTaskList = 5;
constexpr Vec3 kTile = {800.0f, 200.0f, 800.0f};
constexpr float kScrollSpeed = 5.0f;
// With 65536 units to a turn, the glint angle comes round in 64 updates. UpdateLayer takes the
// absolute sine, so a particle brightens and fades twice in that time.
constexpr int32_t kGlintTurn = 1024;
constexpr float kLeastAlpha = 0.01f;

float FieldSize = 0.0f;
int32_t FieldCount = 0;
Sprite CloudSprite{};

Vec3 CameraAt() { return CameraView != nullptr ? CameraView->position : Vec3{0.0f, 0.0f, 0.0f}; }

void FillLayer(CameraParticleLayer& layer) {
    for (int32_t i = 0; i < layer.count; ++i) {
        CameraParticle& p = layer.particles[i];
        p.tilePosition = {(Random01() - 0.5f) * kTile.x, (Random01() - 0.5f) * kTile.y, (Random01() - 0.5f) * kTile.z};
        p.size = (1.0f - 0.2f * Random01()) * FieldSize;
        p.texture = static_cast<int32_t>(std::floor(3.0f * Random01()));
        p.spriteAngle = p.glintAngle = static_cast<int32_t>(std::floor(65536.0f * Random01()));
        p.alpha = 0.0f;
    }
}

// Corrects by one tile at most, so v has to lie less than two tiles up and no more than one tile
// below zero. For a tile of 800, 850 becomes 50 and -30 becomes 770.
float IntoTile(float v, float tile) {
    if (v >= tile) return v - tile;
    if (v < 0.0f) return v + tile;
    return v;
}

void UpdateLayer(CameraParticleLayer& layer) {
    WrapPositionAroundCamera(&layer.position, &layer.wrapped);
    const Vec3 camera = CameraAt();
    const Vec3 half = {kTile.x / 2, kTile.y / 2, kTile.z / 2};
    for (int32_t i = 0; i < layer.count; ++i) {
        CameraParticle& p = layer.particles[i];
        const Vec3 t = land::Add(p.tilePosition, layer.wrapped);
        // Taking off half a tile centres the box on the camera: a t.x of 850 wraps to 50 and ends
        // up at -350.
        const Vec3 q = land::Sub({IntoTile(t.x, kTile.x), IntoTile(t.y, kTile.y), IntoTile(t.z, kTile.z)}, half);
        p.worldPosition = land::Add(camera, q);
        // The fade is 0 from 400 units on, which is where the x and z sides of the box lie, so a
        // particle jumping from one side to the other is not seen.
        p.alpha = std::fabs(kvSin(p.glintAngle)) * CameraParticleFade(land::Length(q));
        p.glintAngle += kGlintTurn;
    }
}

void DrawLayer(const CameraParticleLayer& layer) {
    if (layer.alpha < kLeastAlpha || LogicPassesLeft != 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    for (int32_t i = 0; i < layer.count; ++i) {
        const CameraParticle& p = layer.particles[i];
        const float a = p.alpha * layer.alpha;
        if (a < kLeastAlpha) continue;
        CloudSprite = {{0.0f, 0.0f, 0.0f}, 1.2f * p.size, 0.8f * p.size, p.spriteAngle, EffectModelSlots.cloudTexlist,
                       EffectModelSlots.cloudFrames};
        SetMaterial(p.alpha, 1.0f, 1.0f, 1.0f);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.worldPosition.x, p.worldPosition.y, p.worldPosition.z);
        LateDrawWorldSprite(&CloudSprite, SpriteInModel{}, p.texture, 51, 4);
        kvPopMatrix1();
    }
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void CameraParticlesDisplay(Task*) {
    DrawLayer(CameraParticleLayers[0]);
    DrawLayer(CameraParticleLayers[1]);
}

void CameraParticlesExec(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode != 1) return;
    CameraParticleLayer& a = CameraParticleLayers[0];
    CameraParticleLayer& b = CameraParticleLayers[1];
    UpdateLayer(a);
    DrawLayer(a);
    UpdateLayer(b);
    DrawLayer(b);
    // Scroll position in scale x, the two sway angles in rotation x and y.
    tw->scale.x += kScrollSpeed;
    // Subtracting exactly one tile depth keeps the pattern unbroken, as the box repeats at that
    // distance. At 5 units a pass this happens every 160 passes.
    if (tw->scale.x >= kTile.z) tw->scale.x -= kTile.z;
    a.position.z = b.position.z = tw->scale.x;
    a.position.x = b.position.x = 100.0f * kvCos(tw->rotation.y);
    a.position.y = 20.0f * kvSin(tw->rotation.x);
    b.position.y = 20.0f * kvCos(tw->rotation.x);
    a.alpha = b.alpha = 1.0f;
    tw->rotation.y += 256;
    tw->rotation.x += 512;
}

void CameraParticlesInit(Task* t) {
    t->display = CameraParticlesDisplay;
    FillLayer(CameraParticleLayers[0]);
    FillLayer(CameraParticleLayers[1]);
    t->work->mode = 1;
    t->exec = CameraParticlesExec;
}

void FreeLayers() {
    for (CameraParticleLayer& layer : CameraParticleLayers) {
        if (layer.particles != nullptr) FreeMemory(layer.particles);
        layer = {};
    }
}

// A skip deletes the field without its free call: the arrays go with it.
void CameraParticlesDestructor(Task* t) {
    // EV_FreeCameraParticles clears the pointer before it frees the task, so this returns early
    // and the arrays are freed there instead.
    if (CameraParticleTask != t) return;
    CameraParticleTask = nullptr;
    FreeLayers();
}

} // namespace

// Near and far particles are both hidden, and the ramps meet the full value at 80 and 200. A
// distance of 60 gives 20 * 0.025 = 0.5, and 300 gives 100 * 0.005 = 0.5.
float CameraParticleFade(float d) {
    if (d < 40.0f) return 0.0f;
    if (d < 80.0f) return (d - 40.0f) * 0.025f;
    if (d <= 200.0f) return 1.0f;
    if (d <= 400.0f) return (400.0f - d) * 0.005f;
    return 0.0f;
}

void EV_CreateCameraParticles(float size, int32_t count) {
    if (CameraParticleTask != nullptr) return;
    // The init step reads FieldSize and the arrays set up below, so it relies on running after
    // this function has finished.
    Task* t = CreateTask(kTaskWork, kParticleTaskList, CameraParticlesInit);
    if (t == nullptr) return;
    t->destructor = CameraParticlesDestructor;
    FieldSize = size;
    FieldCount = count < 0 ? 0 : count;
    for (CameraParticleLayer& layer : CameraParticleLayers) {
        layer = {};
        layer.alpha = 1.0f;
        layer.count = FieldCount;
        layer.particles = static_cast<CameraParticle*>(
            AllocMemoryZero(static_cast<uint32_t>(FieldCount > 0 ? FieldCount : 1), sizeof(CameraParticle)));
        // A count of 0 keeps the fill, update and draw loops away from the null array.
        if (layer.particles == nullptr) layer.count = 0;
    }
    CameraParticleTask = t;
}

void EV_FreeCameraParticles() {
    if (CameraParticleTask == nullptr) return;
    Task* t = CameraParticleTask;
    CameraParticleTask = nullptr;
    FreeTask(t);
    FreeLayers();
}
