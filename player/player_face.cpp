/*
 * Drives a player's face by swapping the node that hangs as the anchor's sibling between a default
 * face and a posed one, whose vertices are blended from two morph targets. A task per player steps
 * through modes: set-up, idle, then either an event's face commands or a sequence of timed poses.
 * PlayerFaceRecord holds the shared state: the two poses, the blend position t and the running
 * sequence. Other code picks a sequence by slot, which takes effect once set-up has stored the
 * record in the PlayerWork.
 */
#include "player/player_face.h"

#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"

const FaceSequenceStep* const* FaceSequenceTable;
uint32_t FaceSequenceCount;

namespace {

// Face task modes.
constexpr int8_t kFaceSetUp = 0;
constexpr int8_t kFaceIdle = 1;
constexpr int8_t kFaceNextStep = 2;
constexpr int8_t kFaceBlend = 3;
constexpr int8_t kFaceEvent = 4;

PlayerFaceRecord* faceOf(Task* t) { return ViewOf<PlayerFaceRecord>(t->motionWork); }

void showDefault(PlayerFaceRecord* f) {
    if (f->anchor) f->anchor->sibling = f->defaultFace;
    f->t = 0.0f;
    f->step = 0.0f;
}

void showPosed(PlayerFaceRecord* f) {
    uint16_t index = 0;
    // The index starts at 0 for the whole tree and is counted up inside the recursion, so the
    // blend must begin at the root of the posed face.
    if (f->posedFace) ApplyHelperPoseBlend(f->posedFace, f, &index);
    if (f->anchor) f->anchor->sibling = f->posedFace;
}

PlayerFaceRecord* faceAt(uint8_t slot) {
    const PlayerWork* pw = slot < kPlayerSlotCount ? PlayerWorks[slot] : nullptr;
    return pw ? pw->face : nullptr;
}

void nextStep(Task* task, PlayerFaceRecord* f) {
    // The last target becomes the new start, so each blend begins where the previous one ended.
    f->poseA = f->poseB;
    const FaceSequenceStep* s = f->sequence ? &f->sequence[f->sequenceIndex] : nullptr;
    // A step of 0 frames ends the sequence, which also keeps the division below from dividing by
    // zero.
    if (s && s->frames != 0) {
        f->poseB = static_cast<int8_t>(s->pose);
        f->t = 0.0f;
        f->step = 1.0f / static_cast<float>(s->frames);
        task->work->mode = kFaceBlend;
        return;
    }
    showDefault(f);
    f->poseB = 0;
    f->sequenceIndex = 0;
    // Must be cleared before going idle, or the idle mode would start the same sequence again.
    f->sequence = nullptr;
    task->work->mode = kFaceIdle;
}

void blendStep(Task* task, PlayerFaceRecord* f) {
    f->t += f->step;
    // Keeps the blend from running past the second pose. A step of 4 frames goes 0.25, 0.5, 0.75,
    // 1.0 and then moves to the next step.
    if (f->t > 1.0f) f->t = 1.0f;
    showPosed(f);
    if (f->t >= 1.0f) {
        task->work->mode = kFaceNextStep;
        ++f->sequenceIndex;
    }
}

} // namespace

void PlayerHelperTaskExec(Task* task) {
    TaskWork* tw = task->work;
    PlayerFaceRecord* f = faceOf(task);
    const uint8_t slot = PlayerSlotOf(tw) & 7;
    PlayerWork* pw = PlayerWorks[slot];
    // The face shapes of a spoken line step once a frame.
    UpdateControlCommandList(PlayerTaskWorks[slot]);
    const TaskWork* player = PlayerTaskWorks[slot];
    if (!pw || !player) {
        FreeTask(task);
        return;
    }
    const PlayerControlWork* c = player->control;
    switch (tw->mode) {
    case kFaceSetUp:
        f->sequenceIndex = 0;
        // From here on faceAt can find the record; until then the calls that set or clear a
        // sequence do nothing.
        pw->face = f;
        if (f->sequence) {
            tw->mode = kFaceNextStep;
        } else {
            showDefault(f);
            tw->mode = kFaceIdle;
        }
        break;
    case kFaceIdle:
        // An event's face goes before a waiting sequence, but only from idle: a sequence already
        // running is not interrupted.
        if (c && c->faceDuration) tw->mode = kFaceEvent;
        else if (f->sequence) tw->mode = kFaceNextStep;
        else showDefault(f);
        break;
    case kFaceEvent:
        // The duration is tested again on each pass because it is the divisor below; when it
        // reaches 0 the face goes back through idle.
        if (c && c->faceDuration) {
            f->poseA = c->faceCommand;
            f->poseB = c->nextFaceCommand;
            f->t = static_cast<float>(c->faceCounter) / static_cast<float>(c->faceDuration);
            showPosed(f);
        } else {
            tw->mode = kFaceIdle;
        }
        break;
    case kFaceNextStep:
        nextStep(task, f);
        // Blends in the same pass that loads the step, so a step of 4 frames takes 4 passes and
        // not 5.
        if (tw->mode == kFaceBlend) blendStep(task, f);
        break;
    case kFaceBlend: blendStep(task, f); break;
    default: break;
    }
}

void PlayerHelperReset(Task* task) {
    PlayerFaceRecord* f = faceOf(task);
    showDefault(f);
    f->sequence = nullptr;
    f->sequenceIndex = 0;
}

void SetPlayerAuxParam(uint8_t slot, int32_t n) {
    PlayerFaceRecord* f = faceAt(slot);
    if (!f) return;
    // A number outside the table, or a table that is not set, leaves no sequence.
    f->sequence = FaceSequenceTable && n >= 0 && static_cast<uint32_t>(n) < FaceSequenceCount ? FaceSequenceTable[n]
                                                                                              : nullptr;
}

void ClearPlayerAuxParam(uint8_t slot) {
    // A blend under way still runs to its end; nextStep then finds no sequence and shows the
    // default face.
    if (PlayerFaceRecord* f = faceAt(slot)) f->sequence = nullptr;
}

// The morphed vertices are new geometry: the prepared buffers of the model
// are converted again so the device draws what the blend made.
void ApplyHelperPoseBlend(ObjectNode* node, PlayerFaceRecord* face, uint16_t* index) {
    for (; node; node = node->sibling) {
        const Vec3* const* targets = face->morphs ? face->morphs[*index] : nullptr;
        auto* model = static_cast<Model*>(node->model);
        if (targets && model && model->points && face->poseA >= 0 && face->poseB >= 0) {
            const Vec3* a = targets[face->poseA];
            const Vec3* b = targets[face->poseB];
            if (a && b) {
                LerpFloatArray(a, b, model->points, face->t, model->vertexCount);
                kvRefreshModelBuffers(model);
            }
        }
        // Counts every node, even one without a model or targets, because morphs is indexed by
        // position in the tree: a node, then its children, then its siblings. A root with one
        // child and one sibling uses 0, 1 and 2.
        ++*index;
        if (node->child) ApplyHelperPoseBlend(node->child, face, index);
    }
}
