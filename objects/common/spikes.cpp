/*
 * Runs a grid of spikes through a repeating cycle of 140 passes: 60 hidden, 10 rising, 60 up and
 * 10 sinking. InitSpikes packs the cell counts into workWordA and builds two collision boxes;
 * SpikesExec then moves the shared height, switches the second box on and off, registers the
 * collision and draws. One pass counter in spareByteB serves whichever phase is running.
 */
#include "objects/common/spikes.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"

ObjectNode* SpikeBaseModel;
ObjectNode* SpikeModel;

namespace {

constexpr uint8_t kSpikesKind = 4;
constexpr float kCell = 15.0f;
constexpr float kHalfCell = 7.5f;
constexpr float kTopHeight = 6.0f;
constexpr float kStep = 0.6f;
constexpr uint32_t kSpikeEntry = 1;

uint16_t CountX(const TaskWork* tw) { return static_cast<uint16_t>(tw->workWordA & 0xFFFF); }
uint16_t CountZ(const TaskWork* tw) { return static_cast<uint16_t>(tw->workWordA >> 16); }
float& Height(TaskWork* tw) { return tw->workFloatB; }

// Drops the fraction and keeps at least one cell: 3.7 gives 3, and 0 or a negative scale gives 1.
uint16_t GridCount(float scale) { return static_cast<uint16_t>(std::max(static_cast<int32_t>(scale), 1)); }

// Counts the passes of a phase; true when it has lasted `passes`.
bool PhaseOver(TaskWork* tw, uint8_t passes) {
    if (++tw->spareByteB < passes) return false;
    tw->spareByteB = 0;
    return true;
}

} // namespace

void InitSpikes(Task* task) {
    TaskWork* tw = task->work;
    const uint16_t nx = GridCount(tw->scale.x), nz = GridCount(tw->scale.z);
    // x goes in the low half and z in the high half: 3 by 2 cells are stored as 0x00020003.
    tw->workWordA = nx | (uint32_t{nz} << 16);
    // Rounds down to a quarter turn, so 0x5000 becomes 0x4000. The wall test below compares exact
    // values and relies on this.
    tw->rotation.x &= 0xC000;
    tw->rotation.z = 0;
    Height(tw) = 0.0f;
    tw->mode = kSpikesHidden;
    tw->spareByteB = 0;
    const float w = nx * kHalfCell, d = nz * kHalfCell;
    // On a wall the grid lies in the wall's plane: y and z swap.
    const bool onWall = tw->rotation.x == 0x4000 || tw->rotation.x == 0xC000;
    CollisionEntry shapes[2] = {
        {0, kShapeBox, 0x27, 0xE0, 0, {0, 0, 0}, w, 3.5f, d, 0, {0, 0, 0}},
        {0, kShapeBox, 0x01, 0x2E, 0x610, {0, 5.0f, 0}, w - 1.0f, 2.0f, d - 1.0f, 0, {0, 0, 0}},
    };
    if (onWall) {
        for (CollisionEntry& e : shapes) std::swap(e.b, e.c);
    }
    InitCollision(task, shapes, 2, kSpikesKind);
    task->exec = SpikesExec;
    task->display = SpikesDisplay;
}

void SpikesExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kSpikesHidden:
        if (PhaseOver(tw, kSpikesHiddenPasses)) tw->mode = kSpikesRising;
        break;
    case kSpikesRising:
        Height(tw) += kStep;
        if (PhaseOver(tw, kSpikesMovePasses)) {
            // Ten steps of 0.6 make 6.0; setting the height outright keeps float rounding from
            // building up over the cycles.
            Height(tw) = kTopHeight;
            EnableCollisionEntry(tw, kSpikeEntry);
            tw->mode = kSpikesUp;
        }
        break;
    case kSpikesUp:
        if (PhaseOver(tw, kSpikesUpPasses)) {
            DisableCollisionEntry(tw, kSpikeEntry);
            tw->mode = kSpikesSinking;
        }
        break;
    default:
        Height(tw) -= kStep;
        if (PhaseOver(tw, kSpikesMovePasses)) {
            Height(tw) = 0.0f;
            tw->mode = kSpikesHidden;
        }
        break;
    }
    RegisterCollision(tw);
    SpikesDisplay(task);
}

void SpikesDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const uint16_t nx = CountX(tw), nz = CountZ(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    // Centres the grid on the placed point: with 3 cells the shift is -15, so they stand at -15, 0
    // and 15.
    kvTranslate(nullptr, (1 - nx) * kHalfCell, 0.0f, (1 - nz) * kHalfCell);
    for (uint16_t i = 0; i < nx; ++i) {
        for (uint16_t k = 0; k < nz; ++k) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, i * kCell, 0.0f, k * kCell);
            if (SpikeBaseModel != nullptr) DrawObjectTree(SpikeBaseModel);
            // The lift comes after the tilt, so spikes on a wall come out of the wall; the plate
            // is drawn before it and stays put.
            kvTranslate(nullptr, 0.0f, Height(tw), 0.0f);
            if (SpikeModel != nullptr) DrawObjectTree(SpikeModel);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}
