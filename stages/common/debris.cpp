/*
 * Moves, bounces and draws the flying pieces of a broken object. RunDebrisPiece is called once per
 * pass. It first acts on the landed flag that the previous floor clamp left in the task's flags,
 * then adds gravity to the pending velocity, moves and spins the piece, clamps it again and calls
 * the display. The physics record sits in the task's motion work, while the debris model, the
 * colouring material and the landing count sit in its task work.
 */
#include "stages/common/debris.h"

#include "core/draw/model_drawers.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/model.h"

const DebrisParams DefaultDebrisParams = {0.02f, 0.6f};

Model* DebrisModelTable[kDebrisModelCount] = {};

namespace {

constexpr int8_t kDebrisFlying = 1, kDebrisResting = 2;

// A uniform pick of 0..count-1.
int RandomIndex(int count) {
    const int i = static_cast<int>(Random01() * static_cast<float>(count));
    // The product can reach count if the random value is 1.0 or rounds up, so the last index is
    // given instead of one past the end.
    return i < count ? i : count - 1;
}

} // namespace

DebrisPiece* DebrisPieceOf(Task* task) { return ViewOf<DebrisPiece>(task->motionWork); }

ModelMaterial* DebrisMaterialOf(const TaskWork* tw) { return static_cast<ModelMaterial*>(tw->objectPtr); }
Model* DebrisModelOf(const TaskWork* tw) { return static_cast<Model*>(tw->workPtrB); }
int DebrisLandingsOf(const TaskWork* tw) { return tw->spareByteB; }
// The same word holds a material for a random scrap and a model for a cut piece, so a piece must
// be read back with the accessor that matches how it was filled.
void SetDebrisCutModel(TaskWork* tw, Model* model) { tw->objectPtr = model; }
Model* DebrisCutModelOf(const TaskWork* tw) { return static_cast<Model*>(tw->objectPtr); }
bool DebrisPieceResting(const TaskWork* tw) { return tw->mode == kDebrisResting; }

void SetDebrisParams(Task* task, const DebrisParams* params) {
    DebrisPieceOf(task)->params = params != nullptr ? params : &DefaultDebrisParams;
}

void ApplyDebrisGravity(TaskWork*, DebrisPiece* piece) { piece->pending.y -= kDebrisGravity; }

void MoveDebrisPiece(TaskWork* tw, DebrisPiece* piece) {
    const float d = piece->params->drag;
    // Drag takes its share of the old speed before the pending push is added, so the push arrives
    // whole: speed 1.0 with drag 0.02 and pending 0.5 gives 1.48. The vertical speed has no drag.
    piece->velocity.x = piece->velocity.x - d * piece->velocity.x + piece->pending.x;
    piece->velocity.y = piece->velocity.y + piece->pending.y;
    piece->velocity.z = piece->velocity.z - d * piece->velocity.z + piece->pending.z;
    piece->pending = {0.0f, 0.0f, 0.0f};
    tw->position.x += piece->velocity.x;
    tw->position.y += piece->velocity.y;
    tw->position.z += piece->velocity.z;
}

void BounceDebrisPiece(TaskWork*, DebrisPiece* piece) {
    piece->velocity.y = -(piece->params->bounce * piece->velocity.y);
}

void ClampDebrisToFloor(TaskWork* tw, DebrisPiece* piece) {
    tw->flags &= static_cast<uint16_t>(~kDebrisLandedFlag);
    if (tw->position.y < piece->floorHeight) {
        // The piece is put slightly above the floor, so the next clamp clears the flag unless the
        // piece has sunk again: floor 5 and height 4.7 give 5.1.
        tw->position.y = piece->floorHeight + kDebrisFloorLift;
        tw->flags |= kDebrisLandedFlag;
    }
}

void PickDebrisModel(TaskWork* tw, const Model* source) {
    // A model without materials has nothing to colour a scrap with: the
    // piece keeps no model and draws nothing rather than read past the array.
    if (source == nullptr || source->materials == nullptr || source->materialCount == 0) return;
    tw->workPtrB = DebrisModelTable[RandomIndex(kDebrisModelCount)];
    tw->objectPtr = &source->materials[RandomIndex(source->materialCount)];
}

void DrawDebrisPiece(TaskWork* tw) {
    Model* model = DebrisModelOf(tw);
    ModelMaterial* material = DebrisMaterialOf(tw);
    if (model == nullptr || material == nullptr) return;
    // The debris models are shared between pieces, so each piece puts its own material on the
    // model right before drawing it.
    model->materials = material;
    DrawModelCulled(model, 1.0f);
}

bool RunDebrisPiece(Task* task, DebrisSpin spin, void (*display)(Task*)) {
    TaskWork* tw = task->work;
    DebrisPiece* piece = DebrisPieceOf(task);
    if (tw->mode == 0) {
        // This replaces any params set before the first pass, so a creator with its own record has
        // to set it after that pass.
        SetDebrisParams(task, nullptr);
        task->display = display;
        tw->mode = kDebrisFlying;
    }
    const bool landed = (tw->flags & kDebrisLandedFlag) != 0;
    if (tw->mode == kDebrisFlying) {
        // Only a landing raises the count. The first three bounce and the fourth stops the spin
        // and the movement for good.
        if (landed && ++tw->spareByteB >= kDebrisLandingsToRest) {
            piece->spinX = piece->spinZ = 0;
            tw->mode = kDebrisResting;
        } else if (landed) {
            // The bounce comes before gravity and the move: a fall of -1.0 turns into 0.6, and
            // gravity leaves 0.52 for this pass's step.
            BounceDebrisPiece(tw, piece);
            piece->spinX = static_cast<int32_t>(static_cast<float>(piece->spinX) * 0.6f);
            piece->spinZ = static_cast<int32_t>(static_cast<float>(piece->spinZ) * 0.6f);
        }
    }
    if (tw->mode == kDebrisFlying) {
        ApplyDebrisGravity(tw, piece);
        MoveDebrisPiece(tw, piece);
        if (spin == DebrisSpin::XZ) tw->rotation.x += piece->spinX;
        tw->rotation.z += piece->spinZ;
    }
    ClampDebrisToFloor(tw, piece);
    if (task->display != nullptr) task->display(task);
    return landed;
}
