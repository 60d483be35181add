/*
 * Runs one missile task per placed object: the first run only fills its work fields, and later
 * runs test the range, draw the model, then scroll the flame, draw the glow and count down to a
 * puff of smoke. The glow and the smoke are placed through a matrix built from the same position
 * and rotation as the model, so they follow a tilted missile. Scroll speed, glow phase and
 * countdown are kept for each task, while the model, its texture pairs and the puff description
 * are shared by all missiles.
 */
#include "stages/rushvane/missile.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

// Starts out all null; the drawing and flame code test their pointers, so a missile that runs
// before the models are set draws no body and scrolls nothing.
MissileModels RushvaneMissile{};

namespace {

// This is 3000 squared, to compare with a squared distance without taking a root.
constexpr float kMissileRangeSq = 9000000.0f;
constexpr int kScrolledPairs = 40;
constexpr Vec3 kGlowPoints[4] = {{0, -447.5f, -150.0f}, {150.0f, -447.5f, 0}, {0, -447.5f, 150.0f}, {-150.0f, -447.5f, 0}};
// Only the direction between these two points counts, as their distance is divided out: an
// unrotated missile puffs along (0, -1, 0).
constexpr Vec3 kSmokeFrom{0, -350.0f, 0}, kSmokeTo{0, -370.0f, 0};
constexpr SpriteFrame kGlowFrame = {32, 32, 16, 16, 0, 0, 255, 255, 0, 0};
constexpr uint32_t kGlowAttributes = 34;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha, kBlendOne = BlendFactor::One, kBlendInverse = BlendFactor::InvSrcAlpha;

// The puff's description: the particles keep reading it, so it lives on;
// each puff writes its place and direction into it.
SpriteFxParams SmokePuff{8.0f, 0.058f, 0.15f, 0.17f, 0.455f, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 1.0f};

uint16_t& SmokeCountdown(TaskWork* tw) { return tw->spareWord; }
float& Glow(TaskWork* tw) { return tw->objectFloat; }
int32_t& GlowPhase(TaskWork* tw) { return tw->workIntA; }
// Reads the low 16 bits back as signed, so a downward speed survives storage in an unsigned word:
// -3 is held as 65533 and comes back as -3.
int16_t ScrollSpeed(const TaskWork* tw) { return static_cast<int16_t>(tw->workWordB & 0xFFFF); }

// The missile's own frame: translate, then turn z, x, y.
void MissileMatrix(const TaskWork* tw, Matrix* m) {
    kvLoadIdentity(m);
    kvTranslate(m, tw->position.x, tw->position.y, tw->position.z);
    // The order z, x, y must match DrawMissile, or glow and smoke drift away from the nozzles of a
    // rotated missile.
    if (tw->rotation.z) kvRotateZ(m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(m, tw->rotation.y);
}

} // namespace

// The parameter must fit in 32 bits before the narrowing: -3.7 gives -3, and 40000.5 becomes
// 40000, then wraps to -25536.
int16_t MissileScrollSpeed(float parameter) { return static_cast<int16_t>(static_cast<int32_t>(parameter)); }

void MissileMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitMissile(task);
        return;
    }
    if (KillIfOutOfRangeSq(task, kMissileRangeSq)) return;
    DrawMissile(task);
    AnimateMissile(task);
    DrawMissile(task);
}

void InitMissile(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    Glow(tw) = 0.0f;
    GlowPhase(tw) = 0;
    // Starting at the full count delays the first puff: five calls take it from 5 to 0 and the
    // sixth emits.
    SmokeCountdown(tw) = kMissileSmokeEvery;
    tw->workWordB = static_cast<uint16_t>(MissileScrollSpeed(tw->scale.x));
    task->display = DrawMissile;
    task->destructor = NullFunction;
}

void DrawMissile(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || RushvaneMissile.tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(RushvaneMissile.tree);
    kvPopMatrix1();
}

void AnimateMissile(Task* task) {
    ScrollMissileFlame(task);
    DrawMissileGlow(task);
    EmitMissileSmoke(task);
}

void ScrollMissileFlame(Task* task) {
    Model* m = RushvaneMissile.exhaust;
    if (m == nullptr || m->meshes == nullptr || m->meshes[0].uvs == nullptr) return;
    int16_t* uv = m->meshes[0].uvs;
    // Eight runs of five pairs; the mesh is shared, so every missile adds its speed.
    const int pairs = std::min<int>(kScrolledPairs, 4 * m->meshes[0].polygonCount);
    // Index 2 * i + 1 is the second number of each pair, so the texture moves along one axis only.
    // The sum wraps at 16 bits.
    for (int i = 0; i < pairs; ++i) uv[2 * i + 1] = static_cast<int16_t>(uv[2 * i + 1] + ScrollSpeed(task->work));
}

void DrawMissileGlow(Task* task) {
    TaskWork* tw = task->work;
    // The phase moves on before the drawing test, so passes that draw nothing still advance the
    // glow. At 65536 units to a turn, 512 a call makes a cycle of 128 calls.
    GlowPhase(tw) += 512;
    Glow(tw) = kvSin(GlowPhase(tw));
    if (LogicPassesLeft != 0) return;
    Sprite glow{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, RushvaneMissile.glowTexlist, &kGlowFrame};
    SetBlendMode(BlendSlot::Source, kBlendSource);
    // A destination factor of one adds the glow to what is behind it; the inverse alpha factor is
    // put back after the loop for later drawing.
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    const ColorF c{Glow(tw), 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&c);
    Matrix m;
    MissileMatrix(tw, &m);
    FogOff();
    for (const Vec3& local : kGlowPoints) {
        Vec3 p;
        // Each point is moved by the missile's matrix first, then a fresh matrix is pushed there
        // and turned by the camera's angles, so the sprite takes the missile's place but not its
        // tilt.
        kvTransformPoint(&m, &local, &p);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.x, p.y, p.z);
        if (CameraView != nullptr) {
            if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
            if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
        }
        LateDrawWorldSprite(&glow, SpriteInModel{}, 0, kGlowAttributes, 0);
        kvPopMatrix1();
    }
    FogOn();
    ResetMaterial();
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
}

void EmitMissileSmoke(Task* task) {
    TaskWork* tw = task->work;
    if (SmokeCountdown(tw) > 0) {
        --SmokeCountdown(tw);
        return;
    }
    SmokeCountdown(tw) = kMissileSmokeEvery;
    Matrix m;
    MissileMatrix(tw, &m);
    Vec3 p1, p2;
    kvTransformPoint(&m, &kSmokeFrom, &p1);
    kvTransformPoint(&m, &kSmokeTo, &p2);
    Vec3 d{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The test avoids dividing by zero if the two points ever coincide.
    if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
    // Place and direction must be written before the spawn call, since the description still holds
    // the values of the last puff from any missile.
    SmokePuff.position = p1;
    SmokePuff.velocity = d;
    SmokePuff.size = 8.0f;
    SpawnSpriteFxSpinFromDesc(&SmokePuff);
}
