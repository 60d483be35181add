/*
 * Runs mechanical arms that extend, hold, retract and hold again until a hit breaks them into
 * flying pieces. ArmMain sets the arm up on its first pass, then steps aim, phase and collision
 * spheres before it looks for a hit, so Break works from the current pose. ArmNodePoint is the one
 * source of that pose: drawing, spheres and pieces all take their places from it. State is split
 * between reused TaskWork fields and a heap ArmBlock that FreeArm releases. FixedArmMain draws the
 * same models in a constant pose, without block or collision.
 */
#include "stages/forgemaw/arms.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"

ArmModelSet ArmModels{};

namespace {

// The square of 500 units, compared with a squared distance.
constexpr float kRangeSq = 250000.0f;
constexpr uint8_t kArmCollisionKind = 2;
constexpr uint8_t kBrokenBit = 0x01;
constexpr int32_t kArmSoundPasses = 60;
constexpr float kStartWobble = 512.0f;

constexpr ArmSpec kSpecs[2] = {
    {12, 0.4f, 38.0f, 0.8f, 60, 40, 140.0f, {6, 7, 9, 11}, {12, 6, 8, 10}, 0.7f, 0.2f},
    {9, 0.2f, 13.0f, 0.4f, 60, 40, 200.0f, {3, 4, 6, 8}, {3, 5, 7, 9}, 2.1f, 0.25f},
};

// The side arm: the hand 18, three joints 7 (x its scale) and its body 45;
// the up arm: its head 54 and three joints 14.
constexpr CollisionEntry kSphere = {0, kShapeSphere, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// These accessors give names to general TaskWork fields and return references, so assigning to
// them writes the field. ArmPhaseOf, ArmFrame, ArmScale and ArmBlockOf read the same fields
// directly; a field moved here must be moved there too.
uint8_t& Phase(TaskWork* tw) { return tw->subMode; }
uint16_t& Timer(TaskWork* tw) { return tw->spareWord; }
float& Frame(TaskWork* tw) { return tw->objectFloat; }
float& Scale(TaskWork* tw) { return tw->workFloatA; }
ArmBlock*& Block(TaskWork* tw) { return reinterpret_cast<ArmBlock*&>(tw->workPtrB); }

// The bit stays set after the phase moves on to kArmGone, so the lost nodes stay hidden and the
// arm never goes back to its cycle.
bool Broken(const TaskWork* tw) { return (tw->spareByteB & kBrokenBit) != 0; }

// A point of the arm's pose turned by `turn` from its placed yaw and scaled.
Vec3 Posed(int kind, const TaskWork* tw, float frame, int node, int32_t turn, float scale) {
    // The result is still relative to the arm's placed yaw and position. PlaceSpheres stores it as
    // it is, while Break passes it through WorldOf to get a world point.
    const Vec3 p = ArmNodePoint(kind, frame, node);
    const ObjectYaw t(turn);
    const Vec3 x = t.XDirection(), z = t.ZDirection();
    return {scale * (p.x * x.x + p.z * z.x), scale * p.y, scale * (p.x * x.z + p.z * z.z)};
}

Vec3 WorldOf(const TaskWork* tw, const Vec3& local) {
    const ObjectYaw y(tw->rotation.y);
    const Vec3 x = y.XDirection(), z = y.ZDirection();
    return {tw->position.x + local.x * x.x + local.z * z.x, tw->position.y + local.y,
            tw->position.z + local.x * x.z + local.z * z.z};
}

int32_t Turn(const TaskWork* tw) {
    const ArmBlock* b = ArmBlockOf(tw);
    // Aim rebuilds the block's yaw as the placed yaw plus a limited offset, so this plain
    // difference gives that offset back without wrapping. An up arm is never aimed and gets 0, as
    // does an arm without a block.
    return b != nullptr ? b->yaw - tw->rotation.y : 0;
}

void FreeArm(Task* task) {
    StopSoundsBoundToWork(task->work);
    FreeMemory(Block(task->work));
    Block(task->work) = nullptr;
}

// False when the arm cannot start: without its block it ends, and without
// its enemy record it has already been freed.
bool StartArm(Task* task, int kind) {
    TaskWork* tw = task->work;
    const ArmSpec& spec = kSpecs[kind];
    // A placed scale of 5 gives 0.5; 0 is raised to 0.04 and anything above 10 is held at 1.
    Scale(tw) = std::clamp(tw->scale.x * 0.1f, 0.04f, 1.0f);
    // Zeroed memory matters: aim, wobble and breakCounter are never set before their first use.
    auto* block = static_cast<ArmBlock*>(AllocMemoryZero(1, sizeof(ArmBlock)));
    if (block == nullptr) {
        task->exec = DestroyTask;
        return false;
    }
    if (AllocEnemyWork(task, tw) == nullptr) {
        // The block is not in the task's slot yet and FreeArm is not installed, so it must be
        // freed by hand. The task's work must not be touched after this failure.
        FreeMemory(block);
        return false;
    }
    Block(tw) = block;
    block->yaw = tw->rotation.y;
    CollisionEntry spheres[5] = {kSphere, kSphere, kSphere, kSphere, kSphere};
    const float s = Scale(tw);
    // The fifth sphere is the side arm's body; an up arm fills it in too but does not pass it on.
    const int count = kind == kSideArm ? 5 : 4;
    for (int i = 0; i < 4; ++i)
        spheres[i].a = (kind == kSideArm ? (i == 0 ? 18.0f : 7.0f) : (i == 0 ? 54.0f : 14.0f)) * s;
    // Unlike the other four, the body does not shrink with the arm's scale, and PlaceSpheres
    // leaves it where it is.
    spheres[4].a = 45.0f;
    spheres[4].push = 0x20;
    spheres[4].centre = {0.0f, 10.0f, 0.0f};
    InitCollision(task, spheres, static_cast<uint32_t>(count), kArmCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = spec.collisionRadius;
    task->destructor = FreeArm;
    Frame(tw) = 0.0f;
    Phase(tw) = kArmExtending;
    // Later passes skip the set-up once mode is no longer 0.
    tw->mode = 1;
    return true;
}

void Aim(TaskWork* tw, ArmBlock* b) {
    const int32_t slot = FindNearestPlayer(&tw->position);
    // With no player found the arm aims at its present yaw and so holds still.
    int32_t target = b->yaw;
    if (slot >= 0 && PlayerTaskWorks[slot] != nullptr) {
        const Vec3& p = PlayerTaskWorks[slot]->position;
        const int32_t toward = ObjectYaw::ZAlong(Heading::FromDirection(p.x - tw->position.x, p.z - tw->position.z)).Units();
        // The 16-bit cast takes the short way round: from a placed yaw of 61440 towards 4096 the
        // difference is -57344, which becomes 8192. The clamp then keeps the target within the
        // sector on either side.
        const int32_t off = std::clamp(static_cast<int32_t>(static_cast<int16_t>(toward - tw->rotation.y)), -kArmSector,
                                       kArmSector);
        target = tw->rotation.y + off;
    }
    // While held out, the target sways by up to 2048 units, about 11 degrees, once every 32
    // passes. The turn limit below applies to the sway as well.
    if (Phase(tw) == kArmHeldOut) target += static_cast<int32_t>(kvSin(b->aim * 2048) * 2048.0f);
    const int32_t step = std::clamp(static_cast<int32_t>(static_cast<int16_t>(target - b->yaw)), -kArmTurn, kArmTurn);
    // Never past the sector, however the wobble swings it.
    const int32_t off = std::clamp(static_cast<int32_t>(static_cast<int16_t>(b->yaw + step - tw->rotation.y)), -kArmSector,
                                   kArmSector);
    // Built from the placed yaw instead of added to the old one, so the value cannot drift out of
    // the sector or grow turn by turn.
    b->yaw = tw->rotation.y + off;
    ++b->aim;
}

void StepPhase(TaskWork* tw, const ArmSpec& spec) {
    switch (Phase(tw)) {
    case kArmExtending:
        Frame(tw) += spec.extendStep;
        if (Frame(tw) >= spec.extendEnd) {
            // Steps need not land on the end exactly, so the overshoot is cut back before the hold
            // begins.
            Frame(tw) = spec.extendEnd;
            Phase(tw) = kArmHeldOut;
            Timer(tw) = 0;
            PlaySoundEx(kArmReadySound, tw, 1, 0, kArmSoundPasses, tw);
        }
        break;
    case kArmHeldOut:
        // The timer is cleared on entering the hold and raised before the test, so a limit of 40
        // holds for 40 further passes.
        if (++Timer(tw) >= spec.heldOut) Phase(tw) = kArmRetracting;
        break;
    case kArmRetracting:
        Frame(tw) -= spec.retractStep;
        if (Frame(tw) < 0.0f) {
            Frame(tw) = 0.0f;
            Phase(tw) = kArmHeldIn;
            Timer(tw) = 0;
            // Ends the sound begun when the arm was fully out, so it can last through the hold and
            // the retraction.
            StopSoundsBoundToWork(tw);
        }
        break;
    case kArmHeldIn:
        if (++Timer(tw) >= spec.heldIn) Phase(tw) = kArmExtending;
        break;
    default:
        break;
    }
}

void PlaceSpheres(TaskWork* tw, int kind, const ArmSpec& spec) {
    // Runs after Aim and StepPhase so the spheres match the pose drawn on this pass. Only the
    // first four follow the arm.
    for (int i = 0; i < 4; ++i)
        if (CollisionEntry* e = GetCollisionEntry(tw, static_cast<uint32_t>(i)); e != nullptr)
            e->centre = Posed(kind, tw, Frame(tw), spec.sphereNodes[i], Turn(tw), Scale(tw));
}

void Break(Task* task, int kind, const ArmSpec& spec) {
    TaskWork* tw = task->work;
    ArmBlock* b = Block(tw);
    // Must come before the break sound, which is bound to the same work and would be stopped with
    // the rest.
    StopSoundsBoundToWork(tw);
    DetachLinkedObject(task);
    Phase(tw) = kArmBroken;
    tw->spareByteB |= kBrokenBit;
    Timer(tw) = 0;
    // Only the three joints are switched off. The first sphere, and the side arm's body, stay
    // enabled where they last stood, and ArmMain goes on registering them.
    for (uint32_t i = 1; i < 4; ++i) DisableCollisionEntry(tw, i);
    const float s = Scale(tw);
    const Vec3 hand = WorldOf(tw, Posed(kind, tw, Frame(tw), spec.nodes, Turn(tw), s));
    SpawnExplosionFlash(&hand, 0.9f * s);
    PlaySoundEx(kArmBreakSound, tw, 1, 0, kArmSoundPasses, tw);
    // The direction the arm points in: along its aimed yaw for the side arm, straight up for the
    // other.
    const Vec3 reach = kind == kSideArm ? ObjectYaw(b->yaw).ZDirection() : Vec3{0.0f, 1.0f, 0.0f};
    b->wobbleAmplitude = kStartWobble;
    for (int i = 0; i < kArmPieces; ++i) {
        ArmPiece& p = b->pieces[i];
        p.position = WorldOf(tw, Posed(kind, tw, Frame(tw), spec.pieceNodes[i], Turn(tw), s));
        p.rotation[0] = p.rotation[2] = 0;
        p.rotation[1] = b->yaw;
        if (i == 0) {
            // The first piece goes straight up and tumbles about all three axes; the others also
            // drift slightly along the arm and spin about z alone.
            p.velocity = {0.0f, s, 0.0f};
            for (int32_t& spin : p.spin) spin = static_cast<int32_t>(Random01() * 2048.0f) - 1024;
        } else {
            p.velocity = {0.07f * reach.x, 0.07f * reach.y + s, 0.07f * reach.z};
            p.spin[0] = p.spin[1] = 0;
            p.spin[2] = 1024;
        }
    }
}

void FlyPieces(TaskWork* tw, ArmBlock* b, const ArmSpec& spec) {
    b->wobbleAmplitude *= 0.95f;
    // The remaining arm shakes with a period of 16 passes while the amplitude shrinks by 5% a
    // pass. From 512, the fifth pass takes the sine at its peak and gives about 396.
    b->wobble = static_cast<int32_t>(kvSin(b->breakCounter * 4096) * b->wobbleAmplitude);
    // Testing for equality after the increment makes the second blast go off once, at the first
    // piece's place before it moves on this pass.
    if (++b->breakCounter == kArmSecondBlast) {
        const Vec3 at = b->pieces[0].position;
        SpawnExplosionFlash(&at, spec.secondBlast * Scale(tw));
        PlaySoundEx(kArmBlastSound, tw, 1, 0, kArmSoundPasses, tw);
    }
    for (ArmPiece& p : b->pieces) {
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
        p.velocity = {p.velocity.x * 0.99f, (p.velocity.y - kArmPieceFall) * 0.99f, p.velocity.z * 0.99f};
        for (int a = 0; a < 3; ++a) {
            p.rotation[a] += p.spin[a];
            // Truncation brings the spin to a full stop. From 1024 a piece turns a little under
            // 10240 units in all, about 56 degrees.
            p.spin[a] = static_cast<int32_t>(static_cast<float>(p.spin[a]) * 0.9f);
        }
        if (Random01() < spec.smokeChance) SpawnDrumSmoke(p.position);
    }
    // Break cleared this timer. Once the phase is kArmGone the pieces are neither moved nor drawn,
    // but the rest of the arm stays.
    if (++Timer(tw) >= kArmPiecesLast) Phase(tw) = kArmGone;
}

bool IsPieceNode(const ArmSpec& spec, int node) {
    return std::find(std::begin(spec.pieceNodes), std::end(spec.pieceNodes), node) != std::end(spec.pieceNodes);
}

// The pose: its base, a segment at every node and the hand at the last;
// the pieces' nodes left out once they broke off (or always, fixed), the
// flying pieces drawn where they are.
void DrawArm(TaskWork* tw, int kind, bool withoutPieces) {
    if (LogicPassesLeft != 0 || ArmModels.node[kind] == nullptr) return;
    const ArmSpec& spec = kSpecs[kind];
    const float s = Scale(tw);
    const ArmBlock* b = ArmBlockOf(tw);
    PushYawPlace(tw);
    kvScale(nullptr, s, s, s);
    // Drawn before the turn is applied, so the base keeps its placed yaw while the arm swings
    // above it.
    DrawObject(ArmModels.base[kind]);
    kvRotateY(nullptr, Turn(tw) + (b != nullptr ? b->wobble : 0));
    for (int n = 1; n <= spec.nodes; ++n) {
        if (withoutPieces && IsPieceNode(spec, n)) continue;
        // Taken unscaled, because the matrix already carries the scale; Posed has to apply it
        // itself.
        const Vec3 at = ArmNodePoint(kind, Frame(tw), n);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, at.x, at.y, at.z);
        DrawObject(n == spec.nodes ? ArmModels.hand[kind] : ArmModels.node[kind]);
        kvPopMatrix1();
    }
    kvPopMatrix1();
    // The pieces hold world positions, so they are drawn only after the arm's own matrix has been
    // popped.
    if (b == nullptr || !Broken(tw) || Phase(tw) == kArmGone) return;
    for (const ArmPiece& p : b->pieces) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        kvRotateZXY(nullptr, p.rotation[0], p.rotation[1], p.rotation[2]);
        kvScale(nullptr, s, s, s);
        DrawObject(ArmModels.node[kind]);
        kvPopMatrix1();
    }
}

} // namespace

const ArmSpec& ArmSpecOf(int kind) { return kSpecs[kind]; }
ArmBlock* ArmBlockOf(const TaskWork* arm) { return static_cast<ArmBlock*>(arm->workPtrB); }
uint8_t ArmPhaseOf(const TaskWork* arm) { return arm->subMode; }
float ArmFrame(const TaskWork* arm) { return arm->objectFloat; }
float ArmScale(const TaskWork* arm) { return arm->workFloatA; }

// The stand-in actions: the side arm reaches out along its own z at the
// height of its shoulder, the up arm stands up along y; both from a third
// of their reach drawn in to all of it at the end of their extending.
Vec3 ArmNodePoint(int kind, float frame, int node) {
    const ArmSpec& spec = kSpecs[kind];
    // Runs from 0.3 at frame 0 to 1 at extendEnd. Halfway it is 0.65, which puts node 6 of a side
    // arm at z 31.2.
    const float reach = 0.3f + 0.7f * std::clamp(frame / spec.extendEnd, 0.0f, 1.0f);
    const auto n = static_cast<float>(node);
    return kind == kSideArm ? Vec3{0.0f, 20.0f, 8.0f * n * reach} : Vec3{0.0f, 10.0f * n * reach, 0.0f};
}

// Kind is a template argument, so the display lambda needs no capture and can be stored as a plain
// function. A new arm goes straight on from set-up into its first step. Hits are looked at only
// while the arm is whole.
template <int Kind>
void ArmMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    const ArmSpec& spec = kSpecs[Kind];
    if (tw->mode == 0) {
        if (!StartArm(task, Kind)) return;
        task->display = [](Task* t) { DrawArm(t->work, Kind, Broken(t->work)); };
    }
    ArmBlock* b = Block(tw);
    if (!Broken(tw)) {
        if (Kind == kSideArm) Aim(tw, b);
        StepPhase(tw, spec);
        PlaceSpheres(tw, Kind, spec);
        if ((tw->flags & kWorkHit) != 0) Break(task, Kind, spec);
    } else if (Phase(tw) == kArmBroken) {
        FlyPieces(tw, b, spec);
    }
    DrawArm(tw, Kind, Broken(tw));
    RegisterCollision(tw);
}
// The templates are defined in this source file, so both kinds are instantiated here for other
// files to link against.
template void ArmMain<kSideArm>(Task*);
template void ArmMain<kUpArm>(Task*);

template <int Kind>
void FixedArmMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        Scale(tw) = std::clamp(tw->scale.x * 0.1f, 0.04f, 1.0f);
        // The placed y scale serves as the frame to freeze at, limited to the arm's extending
        // range.
        Frame(tw) = std::clamp(tw->scale.y, 0.0f, kSpecs[Kind].extendEnd);
        task->display = [](Task* t) { DrawArm(t->work, Kind, true); };
        tw->mode = 1;
    }
    DrawArm(tw, Kind, true);
}
template void FixedArmMain<kSideArm>(Task*);
template void FixedArmMain<kUpArm>(Task*);

// Stand-ins: a dark base, an orange segment at every node and a grey hand.
void BuildArmModels() {
    using stand_in::Extent;
    // The index is the arm's kind, as in kSpecs. Segments are 6 across: at full reach a side arm's
    // nodes lie 8 apart and show gaps, while drawn in they are 2.4 apart and overlap.
    for (int k = 0; k < 2; ++k) {
        ArmModels.base[k] = stand_in::BoxNode(Extent{{0.0f, 10.0f, 0.0f}, {12.0f, 10.0f, 12.0f}}, 0xFF383C40);
        ArmModels.node[k] = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}}, 0xFFE08020);
        ArmModels.hand[k] = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {6.0f, 6.0f, 6.0f}}, 0xFF909098);
    }
}
