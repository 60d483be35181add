/*
 * Drops a giant icicle once a certain jump panel is lit. GiantIcicleMain sets up the task and the
 * block that holds its state. GiantIcicleExec waits for the panel, then runs PieceStep on the
 * small pieces, and when the last of them has landed MainStep lets the icicle itself fall and
 * settle. Landings feed Shake, which moves the camera, and UpdateGiantIcicleNode carries the solid
 * node and the collision cylinders along. The rest is the dust these steps throw up: sprites from
 * a group of its own, moved by IcicleDustUpdate.
 */
#include "stages/glacimor/giant_icicle.h"

#include <cmath>
#include <cstring>

#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common/jump_panels.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/glacimor/placed.h"

GiantIcicleModelSet GiantIcicleModels{};
Task* GiantIcicleTask = nullptr;
// Puffs keep a pointer to their description, so it has to outlive them. PieceStep rewrites the
// alpha here when a piece breaks loose, and the trail and ring puffs that follow use whatever
// alpha was left.
static SpriteFxParams IcicleDustSmall = {2.3f, 0.0638f, 0.1267f, 0.14f, -0.8f, {0, 0, 0}, {0, 0, 0}, 0.75f, 0.6f, 0.7f, 0.7f};
static SpriteFxParams IcicleDustLarge = {3.0f, 0.0752f, 0.1118f, 0.15f, -0.8f, {0, 0, 0}, {0, 0, 0}, 0.75f, 0.6f, 0.7f, 0.7f};

namespace {

constexpr uint32_t kIcicleLandFlags = 0x28000001;
constexpr uint8_t kIcicleCollisionKind = 4;
constexpr float kIcicleNear = 16.0f;
// Comes to 149.1916, so cylinders 1 to 3 sit at their table heights when mainHeight is -149.1916.
// With mainHeight at -300, cylinder 1 moves from -209.2 to about -360.
constexpr float kCylinderDrop = -676.8084f + 826.0f;
constexpr float kGlowHeight = -203.8f;
constexpr uint32_t kGlowFlagsSet = 0x86100000, kGlowFlagsKept = 0x01EFFFFF;

constexpr CollisionEntry Cylinder(float y, float radius, float height) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, {0, y, 0}, radius, height, 20.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry kIcicleShapes[4] = {
    Cylinder(-76.2f, 90, 74), Cylinder(-209.2f, 90, 60), Cylinder(-339.2f, 70, 80), Cylinder(-475.2f, 20, 80)};

constexpr Vec3 kPieceStarts[kIciclePieces] = {
    {-77, 791, -15}, {43, 732, -71}, {-8, 397, -21}, {26, 436, -23}, {55, 481, -11}, {56, 548, 21},
    {-52, 712, 64},  {22, 636, 79},  {-69, 770, 31}, {-18, 664, 82}, {50, 601, 56},
};

// The icicle's work: frames since the sequence ended, the glow's counter,
// the block, the land node and the two offsets of its placement.
uint16_t& SinceEnd(TaskWork* tw) { return tw->spareWord; }
uint8_t& GlowCounter(TaskWork* tw) { return tw->subMode; }
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

int32_t RandomSpinSpeed() { return static_cast<int32_t>((Random01() - 0.5f) * 4096.0f); }

// Turns the offset by the yaw, then adds the position: with a quarter turn (16384) a local x of 10
// becomes -10 in z.
Vec3 World(const TaskWork* tw, const Vec3& local) {
    const float s = kvSin(tw->rotation.y), c = kvCos(tw->rotation.y);
    return {tw->position.x + local.x * c + local.z * s, tw->position.y + local.y,
            tw->position.z - local.x * s + local.z * c};
}

void PieceStep(Task* task, IcicleBlock* b, IciclePiece& p) {
    const TaskWork* tw = task->work;
    switch (p.state) {
    case kIcicleWait:
        if (--p.delay > 0) break;
        for (int k = 0; k < 2; ++k) {
            const Vec3 at = World(tw, {p.position.x, p.position.y - 25.0f * k - 5.0f * Random01(), p.position.z});
            const Vec3 v{(Random01() - 0.5f) * 5.0f, 0.0f, (Random01() - 0.5f) * 5.0f};
            const float r = Random01();
            // Squaring r leans the alpha to the dense end: r of 0, 0.5 and 1 gives 0.7, 0.625 and
            // 0.4.
            IcicleDustSmall.a = (1.0f - r * r) * 0.3f + 0.4f;
            SpawnIcicleDust(&IcicleDustSmall, &v, &at, b->mainFloor + 30.0f * Random01());
        }
        p.state = kIcicleFalling;
        break;
    case kIcicleFalling:
        p.spin += p.spinSpeed;
        p.position.y += p.speed;
        if (p.position.y > p.floor) {
            if (Random01() < 1.0f / 30.0f) {
                const Vec3 at = World(tw, p.position);
                const Vec3 v{0.0f, 0.9f * p.speed, 0.0f};
                SpawnIcicleDust(&IcicleDustSmall, &v, &at, b->mainFloor);
            }
        } else {
            SpawnDustRing(task, &p.position, 15.0f, 3, 1.0f);
            PlaySoundAtPos(kIcicleLandSound, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
            // The kicks add up, so pieces landing close together shake the camera harder. Each
            // gives 0.5 to 0.7, against 5 from the icicle itself.
            b->shakeSpeed += 0.5f + 0.2f * Random01();
            p.delay = 0;
            p.spinSpeed = RandomSpinSpeed();
            p.state = kIcicleBouncing;
        }
        p.speed -= kIcicleFall;
        if (p.speed < -2000.0f) p.speed = -2000.0f;
        break;
    case kIcicleBouncing:
        ++p.delay;
        p.speed *= kIcicleBounce;
        p.position.y += p.speed;
        p.spinSpeed = RandomSpinSpeed();
        // The new spin speed lies between about -2048 and 2048, so its size falls under 36 about
        // once in 57 passes; chance alone decides when a piece rests. MainStep doesn't wait for
        // that, since landing is enough.
        if (std::abs(p.spinSpeed) < 36) p.state = kIcicleResting;
        break;
    default: ++p.delay; break;
    }
}

// Runs only while every small piece has landed. Its last state closes the sequence and sets the
// counter back to 0, from which the length of the after-shake is measured.
void MainStep(Task* task, IcicleBlock* b) {
    TaskWork* tw = task->work;
    switch (b->mainState) {
    case kIcicleWait:
        if (--b->mainDelay > 0) break;
        for (int k = 0; k < 6; ++k) {
            const Vec3 at = World(tw, {0.0f, b->mainHeight - 27.0f * k, 0.0f});
            const Vec3 v{0, 0, 0};
            SpawnIcicleDust(&IcicleDustLarge, &v, &at, b->mainFloor);
        }
        b->mainState = kIcicleFalling;
        break;
    case kIcicleFalling:
        b->mainHeight += b->mainSpeed;
        b->mainSpeed -= kIcicleFall;
        if (b->mainHeight > b->mainFloor) {
            if (SinceEnd(tw) % (12 + static_cast<int>(Random01() * 7.0f)) == 0) {
                const Vec3 at = World(tw, {0.0f, b->mainHeight, 0.0f});
                const Vec3 v{0, 0, 0};
                SpawnIcicleDust(&IcicleDustLarge, &v, &at, b->mainFloor);
            }
        } else {
            b->mainDelay = 0;
            b->mainState = kIcicleBouncing;
            b->shakeSpeed += 5.0f;
        }
        break;
    case kIcicleBouncing: {
        b->mainSpeed *= kIcicleBounce;
        b->mainHeight += b->mainSpeed;
        // mainDelay was set to 0 at the landing, so the ring appears on the first bouncing pass
        // alone.
        if (b->mainDelay++ == 0) {
            const Vec3 ring{0.0f, b->mainFloor - 50.4f, 0.0f};
            SpawnDustRingLarge(task, &ring, 90.0f, 8, 1.0f);
        }
        if (b->mainSpeed < 0.1f || b->mainHeight < b->mainRest) {
            b->mainHeight = b->mainRest;
            b->mainState = kIcicleResting;
        }
        break;
    }
    default:
        b->sequence = 0;
        SinceEnd(tw) = 0;
        break;
    }
}

// A damped spring pushes the camera about while the sequence runs and for
// a while after it.
void Shake(Task* task, IcicleBlock* b) {
    // A kick of 5 at rest gives offset 5 and speed 0.875, then offset 5.875 and speed about -2.47,
    // so the spring turns back. When the sum falls below 0 the offset is held at 0 and the speed
    // is reversed at 60% of its size. The camera gets the values from before this step.
    const float s = b->shakeSpeed + b->shakeOffset;
    b->shakeAngle += kIcicleShakeTurn;
    const float swing = std::fabs(b->shakeSpeed) * 0.3f;
    const Vec3 offset{kvSin(b->shakeAngle) * swing, -b->shakeOffset, kvCos(b->shakeAngle) * swing};
    AddCameraPositionOffset(&offset);
    if (s >= 0.0f) {
        b->shakeOffset = s;
        b->shakeSpeed = (b->shakeSpeed - 0.75f * s) * 0.7f;
    } else {
        b->shakeOffset = 0.0f;
        b->shakeSpeed = -0.6f * b->shakeSpeed;
    }
    if (b->shakeOffset > 0.1f || std::fabs(b->shakeSpeed) > 0.02f) PlaySound3D(kIcicleRumbleSound, task, 1, 0, 180);
}

// Gives the glow its own node, model and single material, because DrawGiantIcicle rewrites texture
// and attributes and must not touch the shared model. The copies point into the block, so it can't
// be moved in memory. Without a model, glowNode.model stays null from the zeroed memory and the
// glow isn't drawn.
void CopyGlow(IcicleBlock* b) {
    const ObjectNode* glow = GiantIcicleModels.glow;
    const Model* model = RootModel(glow);
    if (model == nullptr) return;
    b->glowNode = *glow;
    b->glowModel = *model;
    if (model->materials != nullptr) b->glowMaterial = model->materials[0];
    b->glowModel.materials = &b->glowMaterial;
    b->glowModel.materialCount = 1;
    b->glowNode.model = &b->glowModel;
    b->glowNode.child = nullptr;
    b->glowNode.sibling = nullptr;
}

void DrawAt(ObjectNode* node, float y) {
    if (node == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, y, 0.0f);
    DrawObjectCulled(node, 1.0f);
    kvPopMatrix1();
}

} // namespace

IcicleBlock* GiantIcicleBlockOf(const Task* task) {
    return task != nullptr && task->work != nullptr ? static_cast<IcicleBlock*>(task->work->workPtrB) : nullptr;
}

void GiantIcicleMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kGiantIcicleRangeSq)) return;
    if (GiantIcicleTask == nullptr) GiantIcicleTask = task;
    InitGiantIcicle(task);
}

void InitGiantIcicle(Task* task) {
    TaskWork* tw = task->work;
    task->exec = GiantIcicleExec;
    task->display = DrawGiantIcicle;
    task->destructor = GiantIcicleDestructor;
    auto* b = static_cast<IcicleBlock*>(AllocMemoryZero(1, sizeof(IcicleBlock)));
    tw->workPtrB = b;
    if (b == nullptr) return;
    ResetGiantIcicle(task, b);
    if (GiantIcicleModels.icicle != nullptr) {
        ObjectNode* node = AddObjectDynamicCollision(GiantIcicleModels.icicle, task, kIcicleLandFlags);
        if (node != nullptr) {
            node->position = {tw->position.x + 8.0f, tw->position.y + b->mainHeight, tw->position.z};
            node->rotation[0] = node->rotation[2] = 0;
            node->rotation[1] = tw->rotation.y;
        }
        tw->objectPtr = node;
    }
    InitCollision(task, kIcicleShapes, 4, kIcicleCollisionKind);
    CopyGlow(b);
}

void ResetGiantIcicle(Task* task, IcicleBlock* b) {
    const TaskWork* tw = task->work;
    // The scale fields hold placement offsets here, not a size: y shifts the floor of the icicle
    // and the pieces, z that of the pieces alone.
    const float base = tw->scale.y + kIcicleBaseOffset;
    b->shakeSpeed = b->shakeOffset = 0.0f;
    b->shakeAngle = 0;
    b->mainSpeed = 0.0f;
    b->mainHeight = kIcicleStartHeight;
    b->mainFloor = base;
    b->mainRest = base;
    b->mainDelay = static_cast<int32_t>(Random01() * 10.0f);
    b->mainState = kIcicleWait;
    for (int i = 0; i < kIciclePieces; ++i) {
        IciclePiece& p = b->pieces[i];
        // The first piece drops at once after the trigger; the others wait a random time whose
        // limit grows with the index, up to 109 for piece 1 and 199 for piece 10.
        p.delay = i == 0 ? 0 : static_cast<int32_t>(Random01() * static_cast<float>(2 * (5 * i + 50)));
        p.floor = tw->scale.z + base - 378.0f + 20.0f * Random01();
        p.speed = 0.0f;
        p.spin = static_cast<int32_t>(Random01() * 65536.0f);
        p.spinSpeed = 0;
        p.state = kIcicleWait;
        p.rotation = static_cast<int32_t>(Random01() * 65536.0f);
        p.position = {kPieceStarts[i].x - 8.0f, kPieceStarts[i].y - 826.0f, kPieceStarts[i].z};
    }
    b->triggered = 0;
    // The sequence counts as running from setup on, so the glow and cylinder 0 are already there
    // while the icicle waits for its panel.
    b->sequence = 1;
}

void GiantIcicleExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kGiantIcicleRangeSq)) return;
    TaskWork* tw = task->work;
    IcicleBlock* b = GiantIcicleBlockOf(task);
    // Counts from setup too, not just after the end, and MainStep uses it to space its dust.
    // Stopping at 0xFFFF keeps it from wrapping to 0, which would start the shake again.
    if (SinceEnd(tw) < 0xFFFF) ++SinceEnd(tw);
    if (LogicPassesLeft == 0 && ++GlowCounter(tw) > 9) GlowCounter(tw) = 0;
    DrawGiantIcicle(task);
    if (b == nullptr) return;
    if (b->triggered == 0) {
        if (GetLitJumpPanelIndex() == kIcicleTriggerPanel) b->triggered = 1;
        UpdateGiantIcicleNode(task);
        return;
    }
    if (b->sequence != 0) {
        bool finished = true;
        for (IciclePiece& p : b->pieces) {
            PieceStep(task, b, p);
            if (p.state < kIcicleBouncing) finished = false;
        }
        if (finished) MainStep(task, b);
    }
    if (b->sequence != 0 || SinceEnd(tw) < kIcicleShakeAfter) Shake(task, b);
    UpdateGiantIcicleNode(task);
}

void UpdateGiantIcicleNode(Task* task) {
    TaskWork* tw = task->work;
    IcicleBlock* b = GiantIcicleBlockOf(task);
    if (b == nullptr) return;
    if (ObjectNode* node = NodeOf(tw)) {
        node->position = {tw->position.x, tw->position.y + b->mainHeight, tw->position.z};
        node->rotation[1] = tw->rotation.y;
        MarkPlayerNear(tw, node->position, RootRadius(node) + kIcicleNear);
    }
    if (tw->collision == nullptr) return;
    // Cylinder 0 is on while the sequence runs and is switched off when it ends. The near bit is
    // cleared after MarkPlayerNear, so a mark made there doesn't last until the icicle has
    // settled.
    if (b->sequence != 0) {
        EnableCollisionEntry(tw, 0);
        tw->flags &= static_cast<uint16_t>(~kGlacimorPlayerNear);
    } else {
        DisableCollisionEntry(tw, 0);
    }
    // Starts at 1: cylinder 0 keeps its own height while the others follow the icicle. The radius
    // is worked out after the centres have moved and before the shapes are registered, so it fits
    // their new places.
    for (uint32_t i = 1; i < 4; ++i) {
        if (CollisionEntry* e = GetCollisionEntry(tw, i)) e->centre.y = kIcicleShapes[i].centre.y + b->mainHeight + kCylinderDrop;
    }
    UpdateCollisionRadiusOfInfo(tw->collision);
    RegisterCollision(tw);
}

void DrawGiantIcicle(Task* task) {
    if (KillIfOutOfRangeSq(task, kGiantIcicleRangeSq) || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    IcicleBlock* b = GiantIcicleBlockOf(task);
    if (b == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (const IciclePiece& p : b->pieces) {
        // Landed pieces are no longer drawn, though PieceStep goes on with them until the sequence
        // ends. The test relies on the order of the states.
        if (p.state > kIcicleFalling || GiantIcicleModels.piece == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        kvRotateX(nullptr, p.spin + 32768);
        if (p.rotation) kvRotateY(nullptr, p.rotation);
        DrawObjectCulled(GiantIcicleModels.piece, 1.0f);
        kvPopMatrix1();
    }
    if (GiantIcicleModels.shaft != nullptr) DrawObjectCulled(GiantIcicleModels.shaft, 1.0f);
    DrawAt(GiantIcicleModels.icicle, b->mainHeight);
    if (b->sequence != 0 && b->glowNode.model != nullptr) {
        const uint8_t c = GlowCounter(tw);
        // Counter 0 to 9 gives textures 0, 1, 2, 3, 4, 4, 3, 2, 1, 0, so the glow runs up and back
        // without a jump.
        b->glowMaterial.texture = c < 5 ? c : 9u - c;
        b->glowMaterial.attributes = (b->glowMaterial.attributes & kGlowFlagsKept) | kGlowFlagsSet;
        FogOff();
        DrawAt(&b->glowNode, kGlowHeight);
        FogOn();
    }
    kvPopMatrix1();
}

void GiantIcicleDestructor(Task* task) {
    if (GiantIcicleTask == task) GiantIcicleTask = nullptr;
    ReleaseDynamicObject(task);
    if (task->work != nullptr && task->work->workPtrB != nullptr) {
        FreeMemory(task->work->workPtrB);
        // Cleared so that GiantIcicleBlockOf gives null from here on, not a freed block.
        task->work->workPtrB = nullptr;
    }
}

namespace {

// The dust's own sprite group: eight frames over the stage's sprite
// picture; each puff keeps its description, age and lifetime height beside
// the pool.
constexpr int32_t kDustFrames = 8;
constexpr float kDustFadeEnd = 33.0f / 255.0f;
SpriteGroupDef DustGroupDef = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
// The texture list and frames start out null, so they are copied in when the group is bound, not
// at start-up.
void BindDustGroup(SpriteGroup*) {
    DustGroupDef.texlist = IcicleDustTexlist;
    DustGroupDef.frames = IcicleDustFrames;
}
SpriteGroupListEntry DustGroup = {&DustGroupDef, 0, BindDustGroup, nullptr};

struct DustState {
    const SpriteFxParams* description;
    float age;
    float lifetime;
    bool turnUp;
};
// One state for each pool slot, found by the node's index. Slots are reused, so SpawnIcicleDust
// overwrites the whole entry.
DustState DustStates[kSpritePoolSize];
DustState& StateOf(const SpriteNode* n) { return DustStates[static_cast<uint32_t>(n - SpritePool) % kSpritePoolSize]; }

} // namespace

SpriteGroupListEntry* const GlacimorSpriteGroups[] = {&DustGroup, nullptr};
TexList* IcicleDustTexlist = nullptr;
const SpriteFrame* IcicleDustFrames = nullptr;

// The lifetime is a height, not a time: a puff sinking below it ages at five times its growth.
// With no group bound or no sprite to be had, the puff is simply dropped.
void SpawnIcicleDust(const SpriteFxParams* description, const Vec3* velocity, const Vec3* position, float lifetime) {
    if (DustGroup.group == nullptr) return;
    SpriteNode* n = AllocSprite(DustGroup.group, IcicleDustUpdate);
    if (n == nullptr) return;
    n->position = *position;
    n->userVector = *velocity;
    n->scale = 1.0f + 2.0f * Random01();
    n->angle = static_cast<int32_t>(8192.0f - 4096.0f * Random01());
    n->color = {description->a, description->r, description->g, description->b};
    n->frame = 0;
    StateOf(n) = {description, 0.0f, lifetime + 10.0f * Random01(), false};
}

void IcicleDustUpdate(SpriteNode* n, SpriteGroup*) {
    DustState& d = StateOf(n);
    const SpriteFxParams* p = d.description;
    if (p == nullptr) {
        ResetSprite(n);
        return;
    }
    if (static_cast<int32_t>(d.age) < kDustFrames) {
        n->frame = static_cast<int16_t>(d.age);
        Vec3& v = n->userVector;
        v.x *= 1.0f - p->drag;
        v.z *= 1.0f - p->drag;
        v.y = (v.y + p->gravity) * (1.0f - p->drag);
        n->position = {n->position.x + v.x, n->position.y + v.y, n->position.z + v.z};
        // Swings by 80 back and forth on alternate passes, so the puff trembles without turning
        // away.
        n->angle += d.turnUp ? 80 : -80;
        d.turnUp = !d.turnUp;
        const bool settled = v.y < 0.0f && n->position.y < d.lifetime;
        // In the air ageing slows from the full growth at age 0 to 0.7 of it at age 4, so the
        // later frames show for longer.
        d.age += settled ? 5.0f * p->growth : (1.0f - 0.6f * d.age / kDustFrames) * p->growth;
        return;
    }
    // The puff now stops moving, keeps its last frame and loses a fifth of its alpha a pass; from
    // 0.7 it is gone on the eighth pass.
    n->color.a *= 0.8f;
    if (n->color.a < kDustFadeEnd) ResetSprite(n);
}

namespace {

void Ring(const Task* task, const Vec3* point, float radius, int32_t count, float scale, const float out[2],
          const float up[2], const SpriteFxParams* description) {
    if (count <= 0) return;
    const TaskWork* tw = task->work;
    const int32_t start = static_cast<int32_t>(Random01() * 65536.0f);
    for (int32_t i = 0; i < count; ++i) {
        // With 8 puffs the step is 8192, an eighth of a turn, counted from a random start. Odd and
        // even puffs take different speeds, so the ring spreads unevenly.
        const int32_t a = start + i * (65536 / count);
        const Vec3 dir{kvSin(a), 0.0f, kvCos(a)};
        const Vec3 at = World(tw, {point->x + dir.x * radius, point->y, point->z + dir.z * radius});
        // Adding the yaw to the angle gives the same turn that World gives the point, so the puffs
        // fly straight outward.
        const Vec3 dirWorld{kvSin(a + tw->rotation.y), 0.0f, kvCos(a + tw->rotation.y)};
        const Vec3 v{dirWorld.x * out[i & 1] * scale, up[i & 1] * 0.8f * scale, dirWorld.z * out[i & 1] * scale};
        SpawnIcicleDust(description, &v, &at, at.y);
    }
}

} // namespace

void SpawnDustRing(const Task* task, const Vec3* point, float radius, int32_t count, float scale) {
    const float out[2] = {11.0f, 9.0f}, up[2] = {14.0f, 12.0f};
    Ring(task, point, radius, count, scale, out, up, &IcicleDustSmall);
}

void SpawnDustRingLarge(const Task* task, const Vec3* point, float radius, int32_t count, float scale) {
    const float out[2] = {21.0f, 17.0f}, up[2] = {30.0f, 20.0f};
    Ring(task, point, radius, count, scale, out, up, &IcicleDustLarge);
}
