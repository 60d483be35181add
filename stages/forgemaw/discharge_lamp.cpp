/*
 * Runs each lamp as a state machine held in subMode: working, breaking, flying, gone. The first
 * pass allocates the LampBlock and the collision that the later steps share. Each pass then
 * advances spin and bob, runs the current state, moves the collision entries with the bob, draws,
 * and registers the collision. A hit while working places four pieces, which are thrown once the
 * breaking time is up and then bounce on the floor height found at the start. After that the task
 * stays until the range check ends it.
 */
#include "stages/forgemaw/discharge_lamp.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"

LampModelSet LampModels{};

namespace {

// A distance squared: 500 x 500.
constexpr float kRangeSq = 250000.0f;
constexpr uint8_t kLampCollisionKind = 2;
constexpr float kLampCollisionRadius = 200.0f;
constexpr CollisionEntry kLampShapes[3] = {
    {0, kShapeSphere, 0x77, 0, 0, {0.0f, 13.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 5.2f, 0.0f}, 4.0f, 3.5f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x70, 0, 0, {0.0f, 5.0f, 74.0f}, 1.0f, 1.0f, 68.0f, 0, {0, 0, 0}},
};
// The centre heights of kLampShapes, in the same order. Each pass rewrites the entries' centres as
// bob plus these, so a height changed in one table must change in the other.
constexpr float kEntryHeights[3] = {13.0f, 5.2f, 5.0f};
// A set bit means dark, so a zero byte is a lit beam.
constexpr uint8_t kBeamOffBit = 0x02;
constexpr int32_t kSoundPasses = 60;
constexpr float kPieceFall = 0.027222222f;

// Passes spent in the current state. Struck and Burst zero it and DischargeLampMain adds one at
// the end of that same pass, so the next state first sees 1.
uint16_t& Timer(TaskWork* tw) { return tw->spareWord; }
float& BeamFrame(TaskWork* tw) { return tw->objectFloat; }
float& Bob(TaskWork* tw) { return tw->workFloatA; }
LampBlock*& Block(TaskWork* tw) { return reinterpret_cast<LampBlock*&>(tw->workPtrB); }

// Where each piece rests on the lamp: round its head.
Vec3 RestPlace(int i) {
    const float a = static_cast<float>(i) * 1.5707964f;
    return {std::cos(a) * 5.0f, 13.0f, std::sin(a) * 5.0f};
}

// Changes the bit and the collision entry together: DrawLamp goes by the bit, so switching only
// one would part the drawn beam from the one that touches.
void SetBeam(TaskWork* tw, bool on) {
    if (on) {
        tw->spareByteB &= static_cast<uint8_t>(~kBeamOffBit);
        EnableCollisionEntry(tw, kLampBeamEntry);
    } else {
        tw->spareByteB |= kBeamOffBit;
        DisableCollisionEntry(tw, kLampBeamEntry);
    }
}

void FreeLamp(Task* task) {
    StopSoundsBoundToWork(task->work);
    FreeMemory(Block(task->work));
    Block(task->work) = nullptr;
}

bool StartLamp(Task* task) {
    TaskWork* tw = task->work;
    auto* block = static_cast<LampBlock*>(AllocMemoryZero(1, sizeof(LampBlock)));
    // Nothing is hung on the task yet and FreeLamp is not its destructor, so it can simply be
    // destroyed.
    if (block == nullptr) {
        task->exec = DestroyTask;
        return false;
    }
    // The block is still held only by the local pointer here, so this path has to free it itself
    // and must not touch the task again.
    if (AllocEnemyWork(task, tw) == nullptr) { // the task is gone with it
        FreeMemory(block);
        return false;
    }
    Block(tw) = block;
    block->groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y + 10.0f, tw->position.z, nullptr);
    // With no floor below, the pieces get one 20 under the lamp: a lamp at y 100 drops them to
    // about 80.
    if (block->groundHeight <= kNoFloorHeight) block->groundHeight = tw->position.y - 20.0f;
    block->spinStep = kLampSpinStep;
    InitCollision(task, kLampShapes, 3, kLampCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = kLampCollisionRadius;
    task->destructor = FreeLamp;
    tw->mode = 1;
    return true;
}

void StepBeam(TaskWork* tw, LampBlock* b) {
    BeamFrame(tw) += 1.0f;
    if (BeamFrame(tw) >= static_cast<float>(kLampBeamFrames)) BeamFrame(tw) -= static_cast<float>(kLampBeamFrames);
    // The counter stands still too, so the beam keeps its present state.
    if (tw->scale.x < 1.0f) return; // never off
    ++b->beamCounter;
    // With scale x 60 and scale y 120 the beam is lit for 120 passes, then dark for 60. The
    // counter restarts at each switch.
    if (LampBeamOn(tw) && static_cast<float>(b->beamCounter) >= tw->scale.y) {
        SetBeam(tw, false);
        b->beamCounter = 0;
    } else if (!LampBeamOn(tw) && static_cast<float>(b->beamCounter) >= tw->scale.x) {
        SetBeam(tw, true);
        b->beamCounter = 0;
    }
}

void RingPuffs(const TaskWork* tw) {
    static FactoryPuffDesc puff = [] {
        FactoryPuffDesc d = kShardSpriteDefaults;
        d.size = 1.4f;
        return d;
    }();
    for (int i = 0; i < 16; ++i) {
        // 16 steps of 4096 make the full turn of 65536, one puff every 22.5 degrees.
        const Angle a = i * 4096;
        puff.position = {tw->position.x + kvSin(a) * 40.0f, tw->position.y + 5.0f, tw->position.z + kvCos(a) * 40.0f};
        puff.velocity = {kvSin(a) * 0.5f, 0.2f, kvCos(a) * 0.5f};
        SpawnFactoryPuff(&puff);
    }
}

void Struck(Task* task, LampBlock* b) {
    TaskWork* tw = task->work;
    PlaySoundEx(kLampBreakSound, tw, 1, 0, kSoundPasses, tw);
    DetachLinkedObject(task);
    SetBeam(tw, false);
    RingPuffs(tw);
    for (int i = 0; i < 4; ++i) {
        const Vec3 r = RestPlace(i);
        // World positions, with no velocity or spin: the pieces hang here until Burst throws them.
        b->pieces[i] = {{tw->position.x + r.x, tw->position.y + r.y, tw->position.z + r.z}, {}, {0, 0, 0}, {0, 0, 0}};
    }
    tw->subMode = kLampBreaking;
    Timer(tw) = 0;
}

void Shake(LampBlock* b) {
    // Up to about 512 angle units either way, just under 3 degrees.
    b->wobbleX = static_cast<int32_t>(Random01() * 1024.0f) - 512;
    b->wobbleZ = static_cast<int32_t>(Random01() * 1024.0f) - 512;
}

void Burst(TaskWork* tw, LampBlock* b) {
    PlaySoundEx(kLampBreakSound, tw, 1, 0, kSoundPasses, tw);
    const Vec3 at{tw->position.x, tw->position.y + Bob(tw) + 13.0f, tw->position.z};
    SpawnExplosionFlash(&at, 1.0f);
    for (LampPiece& p : b->pieces) {
        p.velocity = {(Random01() - 0.5f) * 2.0f, Random01() * 1.5f, (Random01() - 0.5f) * 2.0f};
        for (int32_t& s : p.spin) s = static_cast<int32_t>(Random01() * 16384.0f) - 8192;
    }
    SetBeam(tw, false);
    tw->subMode = kLampFlying;
    Timer(tw) = 0;
}

void FlyPieces(TaskWork* tw, LampBlock* b) {
    const uint16_t t = Timer(tw);
    if (t < kLampShake) {
        Shake(b);
    } else {
        b->wobbleX = b->wobbleZ = 0;
    }
    if (t < kLampSparks && Random01() < 0.1f) {
        const Vec3 at{tw->position.x + (Random01() - 0.5f) * 20.0f, tw->position.y + Bob(tw) + 10.0f,
                      tw->position.z + (Random01() - 0.5f) * 20.0f};
        SpawnEffectSheetSprite(&at, 0.2f);
    }
    const float floor = b->groundHeight + 1.0f;
    for (LampPiece& p : b->pieces) {
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
        if (p.position.y > floor) {
            p.velocity = {p.velocity.x * 0.97f, p.velocity.y * 0.97f, p.velocity.z * 0.97f};
        } else {
            p.position.y = floor;
            // A bounce keeps 86% of the fall speed: a piece landing at -1.0 leaves at 0.86, less
            // the pull taken below.
            p.velocity = {p.velocity.x * 0.93f, p.velocity.y * -0.86f, p.velocity.z * 0.93f};
        }
        p.velocity.y -= kPieceFall;
        for (int a = 0; a < 3; ++a) p.rotation[a] += p.spin[a];
        // Smoke from every piece on each fourth pass.
        if ((t & 3) == 0) SpawnDrumSmoke(p.position);
    }
    if (t >= kLampPiecesLast) tw->subMode = kLampGone;
}

void DrawLamp(Task* task) {
    TaskWork* tw = task->work;
    const LampBlock* b = Block(tw);
    if (LogicPassesLeft != 0 || b == nullptr || LampModels.body == nullptr) return;
    const float height = tw->position.y - b->groundHeight;
    const float ground[3] = {tw->position.x, b->groundHeight, tw->position.z};
    const int32_t flat[3] = {0, 0, 0};
    // The shadow shrinks with height: 20 above the floor gives 1 / 1.6, or 0.625.
    DrawDropShadowAt(flat, ground, 1.0f / (1.0f + 0.03f * height));
    // Relies on the order of LampState: the whole lamp shows only while working or breaking.
    if (tw->subMode < kLampFlying) {
        PushYawPlace(tw);
        kvTranslate(nullptr, 0.0f, Bob(tw), 0.0f);
        kvRotateX(nullptr, b->wobbleX);
        kvRotateZ(nullptr, b->wobbleZ);
        DrawObject(LampModels.body);
        // The head turns inside its own matrix, so the beam drawn after it keeps the lamp's yaw.
        // Frame 15 of 60 is 16384, a quarter turn.
        kvPushMatrix(nullptr);
        kvRotateY(nullptr, static_cast<int32_t>(b->spinFrame * 65536.0f / kLampSpinFrames));
        DrawObject(LampModels.head);
        kvPopMatrix1();
        if (LampBeamOn(tw)) DrawObject(LampModels.beam);
        kvPopMatrix1();
    }
    if (tw->subMode == kLampWorking || tw->subMode == kLampGone) return;
    // Over the first 10 breaking passes the pieces move outward by up to 0.3 x 5 = 1.5. The offset
    // stays full in flight, so they do not jump when thrown.
    const float swell = tw->subMode == kLampBreaking ? std::min(1.0f, Timer(tw) / 10.0f) : 1.0f;
    for (int i = 0; i < 4; ++i) {
        const LampPiece& p = b->pieces[i];
        const Vec3 out = RestPlace(i);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x + out.x * 0.3f * swell, p.position.y, p.position.z + out.z * 0.3f * swell);
        kvRotateZXY(nullptr, p.rotation[0], p.rotation[1], p.rotation[2]);
        DrawObject(LampModels.piece);
        kvPopMatrix1();
    }
}

} // namespace

LampBlock* LampBlockOf(const TaskWork* lamp) { return static_cast<LampBlock*>(lamp->workPtrB); }
uint8_t LampStateOf(const TaskWork* lamp) { return lamp->subMode; }
bool LampBeamOn(const TaskWork* lamp) { return (lamp->spareByteB & kBeamOffBit) == 0; }
float LampBob(const TaskWork* lamp) { return lamp->workFloatA; }

void DischargeLampMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // On failure the task may already be gone, so nothing below may run.
        if (!StartLamp(task)) return;
        task->display = DrawLamp;
    }
    LampBlock* b = Block(tw);
    b->spinFrame += b->spinStep;
    if (b->spinFrame >= static_cast<float>(kLampSpinFrames)) b->spinFrame -= static_cast<float>(kLampSpinFrames);
    Bob(tw) = kvSin(b->bobPhase) * kLampBob;
    // 65536 / 512 gives one bob every 128 passes.
    b->bobPhase = (b->bobPhase + kLampBobStep) & 0xFFFF;
    switch (tw->subMode) {
    case kLampWorking:
        StepBeam(tw, b);
        // Hits are looked at only in this state, so a breaking lamp cannot be struck again.
        if ((tw->flags & kWorkHit) != 0) Struck(task, b);
        break;
    case kLampBreaking:
        Shake(b);
        if (Timer(tw) >= kLampSwell) Burst(tw, b);
        break;
    case kLampFlying:
        FlyPieces(tw, b);
        break;
    default:
        break;
    }
    for (uint32_t i = 0; i < 3; ++i)
        if (CollisionEntry* e = GetCollisionEntry(tw, i); e != nullptr) e->centre.y = Bob(tw) + kEntryHeights[i];
    ++Timer(tw);
    DrawLamp(task);
    RegisterCollision(tw);
}

// Stand-ins: a dark body, a turning yellow head, a thin blue beam 136 long
// in front and a grey piece.
void BuildLampModels() {
    using stand_in::Extent;
    LampModels.body = stand_in::BoxNode(Extent{{0.0f, 5.2f, 0.0f}, {4.0f, 3.5f, 4.0f}}, 0xFF404850);
    LampModels.head = stand_in::BoxNode(Extent{{0.0f, 13.0f, 0.0f}, {7.0f, 7.0f, 7.0f}}, 0xFFF0D040);
    // Same centre and half sizes as the beam's collision box: z runs from 74 - 68 = 6 to 142.
    LampModels.beam = stand_in::BoxNode(Extent{{0.0f, 5.0f, 74.0f}, {1.0f, 1.0f, 68.0f}}, 0xFF60A0FF);
    // Centred on the origin, because DrawLamp turns each piece about its own position.
    LampModels.piece = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}}, 0xFFB0B0B0);
}
