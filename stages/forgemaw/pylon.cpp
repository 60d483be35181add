/*
 * Sways a pylon about the spot where it was placed and draws it in four parts: base, head, beam
 * and cap. Each pass PylonMain moves two opposite phases, derives the position from them and calls
 * DrawPylon, which uses the same phases to turn the base and the head. The beam's picture counter
 * lives in the task's work and moves on when the beam is drawn. The models are shared by all
 * pylons and must be built first, since drawing is skipped while the base is null.
 */
#include "stages/forgemaw/pylon.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/forgemaw.h"

PylonModelSet PylonModels{};

namespace {

// The square of 500, as the range test works on squared distance.
constexpr float kRangeSq = 250000.0f;

// The rest position, saved on the first pass. The sway is added to it afresh each time, so
// rounding never builds up into a drift.
float& StartZ(TaskWork* tw) { return tw->workFloatA; }
float& StartY(TaskWork* tw) { return tw->workFloatB; }
uint8_t& Counter(TaskWork* tw) { return tw->spareByteB; }

void DrawPylon(Task* task) {
    // Only the last logic pass of a frame draws, which also keeps the beam's counter from running
    // ahead on slow frames.
    if (LogicPassesLeft != 0 || PylonModels.base == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvPushMatrix(nullptr);
    // rotation.x and rotation.z hold the sway phases and are used here as turns about y, so base
    // and head spin opposite ways and neither tilts.
    kvRotateY(nullptr, tw->rotation.x);
    DrawObject(PylonModels.base);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, tw->scale.y * kPylonHeadPerHeight, 0.0f);
    kvRotateY(nullptr, tw->rotation.z);
    DrawObject(PylonModels.head);
    kvPopMatrix1();
    // The beam, one picture of the sheet a drawn frame.
    if (PylonModels.beam != nullptr && PylonModels.beam->materialCount > 0) {
        kvSetTexlist(&ForgemawEffectTexList);
        uint32_t& texture = PylonModels.beam->materials[0].texture;
        // Only the low 16 bits, the picture's index, are replaced; the upper half of the word is
        // kept. The material is shared between pylons, so it is written before each draw.
        texture = (texture & 0xFFFF0000u) | static_cast<uint32_t>(Counter(tw) % kEffectSheetFrames);
        Counter(tw) = static_cast<uint8_t>(Counter(tw) + 1);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, kPylonBeamLift, 0.0f);
        kvScale(nullptr, 1.0f, tw->scale.y, 1.0f);
        DrawModelCulled(PylonModels.beam, std::max(tw->scale.y, 1.0f));
        kvPopMatrix1();
        // The cap below uses the stage's own textures, so the effect sheet must not stay set.
        SetStageObjectTexlist();
    }
    // The cap grows in all three directions and is held at scale 1 or more, while the head's lift
    // follows the height freely: at height 0.5 the head sits 11 up and the cap keeps full size.
    const float cap = std::max(tw->scale.y, 1.0f);
    kvScale(nullptr, cap, cap, cap);
    DrawObject(PylonModels.cap);
    kvPopMatrix1();
}

} // namespace

int32_t PylonBeamPicture(const TaskWork* pylon) {
    // The counter already points at the next picture, hence the step back. Adding the frame count
    // first keeps the value from going below zero: with 6 frames, counter 1 gives 0 and counter 0
    // gives 5.
    return (pylon->spareByteB + kEffectSheetFrames - 1) % kEffectSheetFrames;
}

// Amplitudes 0 (scale x, scale z) keep it still; its beam runs on.
void PylonMain(Task* task) {
    // When this returns true the pylon is being removed, so nothing of its work is touched
    // afterwards.
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        StartZ(tw) = tw->position.z;
        StartY(tw) = tw->position.y;
        task->display = DrawPylon;
        tw->mode = 1;
    }
    // A full turn is 65536, so at 256 a pass one sway takes 256 passes. The phases start from the
    // placed rotation, which lets neighbouring pylons run out of step.
    tw->rotation.x = (tw->rotation.x + kPylonPhaseStep) & 0xFFFF;
    tw->rotation.z = (tw->rotation.z - kPylonPhaseStep) & 0xFFFF;
    // From phase 0 with scale.x 10, the pylon stands 10 above its start after 64 passes. The z
    // phase runs backward, so after the same 64 passes a scale.z of 10 puts it at 10 below its
    // start z.
    tw->position.y = StartY(tw) + kvSin(tw->rotation.x) * tw->scale.x;
    tw->position.z = StartZ(tw) + kvSin(tw->rotation.z) * tw->scale.z;
    DrawPylon(task);
}

// Stand-ins: a grey base, a head ring, a beam 22 high per unit of height
// (the sheet's pictures over it) and a cap.
void BuildPylonModels() {
    using stand_in::Extent;
    PylonModels.base = stand_in::BoxNode(Extent{{0.0f, 2.0f, 0.0f}, {10.0f, 2.0f, 10.0f}}, 0xFF606870);
    PylonModels.head = stand_in::BoxNode(Extent{{0.0f, 2.0f, 0.0f}, {8.0f, 2.0f, 8.0f}}, 0xFF8890A0);
    PylonModels.beam = stand_in::TexturedBox(Extent{{0.0f, 9.0f, 0.0f}, {3.0f, 9.0f, 3.0f}}, 0);
    PylonModels.cap = stand_in::BoxNode(Extent{{0.0f, 24.0f, 0.0f}, {5.0f, 2.0f, 5.0f}}, 0xFF505860);
}
