/*
 * Steps a flame jet through a repeating cycle of modes, with two counters deciding when to move
 * on: the frame, which also sets how far the nozzle is drawn open, and a pass count. A pass steps
 * the mode, then applies the no-pause setting, then registers the collision shapes and draws, so
 * the shapes go out with the state just decided. Entry 0 of those shapes is the flame; SetFlame
 * writes its disabled flag and FlameJetHurts reads it.
 */
#include "stages/cindrel/fires.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "stages/common/collision_rows.h"

CindrelFireModels CindrelFires{};

namespace {

// The flame capsule must stay entry 0, since SetFlame and FlameJetHurts index it there. It starts
// disabled so that a new jet does not hurt before its flame goes live.
constexpr CollisionEntry kJetShapes[2] = {
    WithPerFrameFlags({0, kShapeCapsule, 0x10, 0, kEntryDisabled | kEntryDamageable, {0, 10, 18}, 5, 22, 0, 0, {0, 0x4000, 0}}, 0x2F),
    WithPerFrameFlags({0, kShapeSphere, 0x77, 0, 0, {0, 11, -6}, 10, 0, 0, 0, {0, 0, 0}}, 0xEC),
};
constexpr Vec3 kNozzle{0.0f, 11.0f, -6.0f};
constexpr Vec3 kFlameVelocity{0.0f, 0.0f, 2.0f};

// The frame of the opening action is the spare half-word; the burning
// counter the spare byte B.
uint16_t& Frame(TaskWork* tw) { return tw->spareWord; }

void SetFlame(TaskWork* tw, bool live) {
    if (tw->collision == nullptr) return;
    uint32_t& flags = tw->collision->entries[0].flags;
    flags = live ? flags & ~kEntryDisabled : flags | kEntryDisabled;
}

// Turns the nozzle offset about y by hand and scales it, but leaves the velocity unscaled. With
// scale 2 and a turn of 0x4000 the sprite starts at (-12, 22, 0) from the jet with velocity (2, 0,
// 0).
void Flame(const TaskWork* tw) {
    const float s = tw->scale.x, c = kvCos(tw->rotation.y), n = kvSin(tw->rotation.y);
    const Vec3 p{tw->position.x + (kNozzle.x * c + kNozzle.z * n) * s, tw->position.y + kNozzle.y * s,
                 tw->position.z + (-kNozzle.x * n + kNozzle.z * c) * s};
    const Vec3 v{kFlameVelocity.z * n, 0.0f, kFlameVelocity.z * c};
    SpawnSpriteFxTumbleG(&p, &v, 5.0f);
}

} // namespace

bool FlameJetHurts(const Task* task) {
    const CollisionInfo* c = task->work->collision;
    return c != nullptr && (c->entries[0].flags & kEntryDisabled) == 0;
}

void FlameJetMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kJetSetUp:
        tw->mode = kJetOpening;
        tw->scale.x = 2.0f;
        InitCollision(task, kJetShapes, 2, 4);
        tw->scale.z = 0.0f;
        task->display = DrawFlameJet;
        break;
    case kJetOpening:
        if (++Frame(tw) > kJetOpenFrames) tw->mode = kJetBurning;
        break;
    case kJetBurning:
        Flame(tw);
        // The count is tested before it is raised, so the flame goes live on burning pass 61 and
        // is shut off on pass 181: it hurts for 120 passes.
        if (tw->spareByteB == kJetFlameLive) SetFlame(tw, true);
        if (++tw->spareByteB > kJetBurnPasses) {
            tw->mode = kJetDying;
            tw->spareByteB = 0;
            SetFlame(tw, false);
        }
        break;
    case kJetDying:
        if (tw->spareByteB++ > kJetDyingPasses) {
            tw->mode = kJetClosing;
            tw->spareByteB = 0;
        }
        break;
    case kJetClosing:
        if (--Frame(tw) == 0) tw->mode = kJetClosed;
        break;
    default:
        if (tw->spareByteB++ > kJetClosedPasses) {
            tw->mode = kJetOpening;
            tw->spareByteB = 0;
        }
        break;
    }
    // Placed with sy 1 the jet burns without pause.
    if (tw->scale.y == 1.0f) {
        // Overrides what the switch just did, including the move to kJetDying, before the shapes
        // are registered. A frame of 30 is past the 14 that draws the nozzle fully open.
        tw->mode = kJetBurning;
        SetFlame(tw, true);
        Frame(tw) = 30;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawFlameJet(task);
}

void DrawFlameJet(Task* task) {
    if (LogicPassesLeft != 0 || CindrelFires.jet == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The nozzle opens with the frame.
    const float open = 0.4f + 0.6f * static_cast<float>(std::min<int>(Frame(task->work), 14)) / 14.0f;
    kvScale(nullptr, tw->scale.x, tw->scale.x * open, tw->scale.x);
    DrawModelCulled(CindrelFires.jet, tw->scale.x);
    kvPopMatrix1();
}
