/*
 * Runs a platform that bobs on a sine wave and carries player 0 round its axis while its blades
 * spin. The first pass sets up the work, the collision shapes and a dynamic ground node; later
 * passes draw, look for a player close by, advance the motion and register the collision. The
 * drawing and the ground node use the height from before the advance, and the rider's step runs
 * from there to the height after it, so that order matters.
 */
#include "stages/cindrel/propeller.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

CindrelPropellerModels CindrelPropeller{};

namespace {

constexpr uint16_t kCollisionLive = 0x0100;
constexpr uint32_t kPlatformLandFlags = 0x8000000;
constexpr float kNearDetail = 250.0f;
constexpr CollisionEntry kShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 23, 4, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 4.3f, 0}, 2.8f, 18.3f, 0, 0, {0, 0, 0}},
};

// The spin angle lives in the spare half-word; the bob phase and the spin
// speed in the two halves of work word A; the base height in word B.
uint16_t& SpinAngle(TaskWork* tw) { return tw->spareWord; }
int16_t& BobPhase(TaskWork* tw) { return tw->workSignedHalvesA[0]; }
int16_t& SpinSpeed(TaskWork* tw) { return tw->workSignedHalvesA[1]; }
float& BaseHeight(TaskWork* tw) { return tw->workFloatB; }

float TemplateRadius() {
    const ObjectNode* p = CindrelPropeller.platform;
    const auto* m = p != nullptr ? static_cast<const Model*>(p->model) : nullptr;
    // Until a platform model is bound the radius is 23, the same figure as in the first collision
    // shape.
    return m != nullptr ? m->radius : 23.0f;
}

// The height is worked out afresh from the base, so rounding errors do not pile up. Spin and phase
// wrap at 65536, one full turn: with scale.z at 512 a bob takes 128 passes, and at phase 16384 the
// platform stands scale.y above its base. The cast drops the fraction of scale.z.
void Advance(TaskWork* tw) {
    SpinAngle(tw) = static_cast<uint16_t>(SpinAngle(tw) + SpinSpeed(tw));
    BobPhase(tw) = static_cast<int16_t>(BobPhase(tw) + static_cast<int32_t>(tw->scale.z));
    tw->position.y = BaseHeight(tw) + tw->scale.y * kvSin(BobPhase(tw));
}

void SetUp(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    SpinAngle(tw) = 0;
    BobPhase(tw) = 0;
    tw->rotation.x = tw->rotation.z = 0;
    // Must be read before the first Advance, which overwrites position.y.
    BaseHeight(tw) = tw->position.y;
    SpinSpeed(tw) = static_cast<int16_t>(PropellerSpinSpeed(tw->scale.x));
    if (task->extWork != nullptr) *task->extWork->As<PlayerCarryWork>() = PlayerCarryWork{};
    task->display = DrawPropeller;
    task->destructor = ReleaseDynamicObject;
    InitCollision(task, kShapes, 2, 4);
    const ObjectNode* t = CindrelPropeller.platform;
    if (t == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->flags = t->flags;
    node->model = t->model;
    // Child and sibling are shared with the template, not copied.
    node->child = t->child;
    node->sibling = t->sibling;
    node->position = tw->position;
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = tw->rotation.y;
    node->scale = {1.0f, 1.0f, 1.0f};
    tw->objectPtr = node;
    RegisterDynamicCollision(kPlatformLandFlags, task, node);
}

} // namespace

// floor also goes down for negative speeds: 130 gives 120, but -30 gives -40.
int32_t PropellerSpinSpeed(float fanSpeed) {
    return static_cast<int32_t>(std::floor(fanSpeed * 0.05f) * 20.0f);
}

void PropellerMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        SetUp(task);
        return;
    }
    const float y0 = tw->position.y;
    DrawPropeller(task);
    if (!FindPlayerInSphere(&tw->position, TemplateRadius() + 16.0f)) {
        tw->flags &= static_cast<uint16_t>(~kCollisionLive);
        // The motion runs on with nobody near, so the platform is in its right phase when a player
        // arrives.
        Advance(tw);
        if (tw->collision != nullptr) RegisterCollision(tw);
        return;
    }
    tw->flags |= kCollisionLive;
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        node->rotation[1] = tw->rotation.y - SpinAngle(tw);
        node->position = {tw->position.x, y0, tw->position.z};
    }
    Advance(tw);
    if (task->extWork != nullptr) {
        PlayerCarryRecord& carry = task->extWork->Carry(0);
        Vec3 p{};
        GetPlayerHistory(0, 0, &p, nullptr);
        const float dx = p.x - tw->position.x, dz = p.z - tw->position.z;
        const float r = std::sqrt(dx * dx + dz * dz);
        // This close to the axis the angle means little, so the record is emptied and no step from
        // an earlier pass remains.
        if (r < 1.0f) {
            carry = PlayerCarryRecord{};
        } else {
            const int32_t a = static_cast<int32_t>(std::atan2(dz, dx) * (32768.0f / 3.14159265f));
            // Snaps the rider to a grid, the angle to the nearest 20 units (1234 becomes 1240) and
            // the radius to steps of 0.8 (10 becomes 10.4). SpinSpeed is a multiple of 20, so a
            // rider standing still lands on the grid again each pass and rounding does not make
            // him drift.
            const int32_t rounded = static_cast<int32_t>(std::floor((a + 10) * 0.05f) * 20.0f);
            const float r2 = static_cast<float>(static_cast<int32_t>(r * 1.25f + 0.5f)) * 0.8f;
            const int32_t turned = rounded + SpinSpeed(tw);
            carry.displacement = {r2 * kvCos(turned) - dx, tw->position.y - y0, r2 * kvSin(turned) - dz};
            carry.rotationStep[0] = carry.rotationStep[2] = 0;
            carry.rotationStep[1] = SpinSpeed(tw);
        }
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawPropeller(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const float dx = CameraData.position.x - tw->position.x, dz = CameraData.position.z - tw->position.z;
    const bool far = dx * dx + dz * dz >= kNearDetail * kNearDetail;
    Model* base = far ? CindrelPropeller.baseFar : CindrelPropeller.base;
    Model* blades = far ? CindrelPropeller.bladesFar : CindrelPropeller.blades;
    if (base == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(base, 1.0f);
    if (blades != nullptr) {
        // The base is already drawn, so the spin turns the blades alone.
        if (SpinAngle(tw)) kvRotateY(nullptr, SpinAngle(tw));
        DrawModelCulled(blades, 1.0f);
    }
    kvPopMatrix1();
}
