// Orlumbra's moving scenery: the act-0 models whose textures slide, the
// spray the falls throw while the player is in play, the texture animators
// that step the act's materials through a run of pictures, and act 2's
// scroller of five models.
#include <algorithm>

#include "core/draw/late_draw.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_sky.h"
#include "fields/field_tables.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/model.h"

namespace {

// Every mesh of the node's model slides its texture V by `step` (1/256 of a repeat).
void SlideV(const ObjectNode* node, int16_t step) {
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    if (model == nullptr) return;
    for (int m = 0; m < model->meshCount; ++m) {
        const ModelMesh& mesh = model->meshes[m];
        if (mesh.uvs == nullptr) continue;
        const uint32_t type = meshPolygonType(&mesh);
        const int perPolygon = type == kMeshQuads ? 4 : type == kMeshTriangles ? 3 : 0;
        for (int i = 0; i < perPolygon * mesh.polygonCount; ++i) {
            int16_t& v = mesh.uvs[2 * i + 1];
            v = static_cast<int16_t>(static_cast<uint16_t>(v) + static_cast<uint16_t>(step));
        }
    }
}

// Where the falls throw their spray (x, z), three points for each of the
// frame count's low two bits 0-2; 3 throws nothing.
constexpr float kSprayPoints[3][3][2] = {
    {{9.3f, -280.0f}, {12.3f, -275.0f}, {15.3f, -270.0f}},
    {{23.3f, -267.0f}, {31.3f, -268.5f}, {37.3f, -269.5f}},
    {{43.3f, -270.0f}, {42.5f, -275.0f}, {48.3f, -280.0f}},
};
constexpr float kSprayHeight = -20.0f, kSpraySize = 1.5f;

// The animator's words: its act, frames since its last step, and the step shown.
uint32_t& AnimatorAct(TaskWork* tw) { return tw->objectWord; }
int32_t& SinceStep(TaskWork* tw) { return tw->workIntA; }
int32_t& Step(TaskWork* tw) { return tw->workIntB; }

void ShowStep(int act, uint32_t step) {
    for (ModelMaterial* const* m = FieldSkies.orlumbraAnimated[act]; *m != nullptr; ++m)
        (*m)->texture = kOrlumbraTextureRuns[act].base + step;
}

void TextureAnimatorExec(Task* task) {
    TaskWork* tw = task->work;
    const int act = static_cast<int>(AnimatorAct(tw));
    const TextureAnimatorRun& run = kOrlumbraTextureRuns[act];
    if (++SinceStep(tw) < run.every) return;
    SinceStep(tw) = 0;
    Step(tw) = (Step(tw) + 1) % run.steps;
    ShowStep(act, static_cast<uint32_t>(Step(tw)));
}

// Act 2's scroller: frames run since the start, wrapping at 256, which is
// also how far (in texture units) its models' V has moved.
uint8_t& ScrolledFrames(TaskWork* tw) { return tw->spareByteA; }

// Moves V of the first `pairs` texture-coordinate pairs of the model, mesh
// after mesh, by `by`.
void MoveModelV(const Model* model, uint32_t pairs, int32_t by) {
    if (model == nullptr) return;
    for (int m = 0; m < model->meshCount && pairs > 0; ++m) {
        const ModelMesh& mesh = model->meshes[m];
        const uint32_t here = std::min(pairs, MeshUvPairs(&mesh));
        pairs -= here;
        if (mesh.uvs == nullptr) continue;
        for (uint32_t i = 0; i < here; ++i) {
            int16_t& v = mesh.uvs[2 * i + 1];
            v = static_cast<int16_t>(static_cast<uint16_t>(v) + static_cast<uint16_t>(by));
        }
    }
}

int32_t ScrollSign(const FieldModelRecord& r) { return r.direction == 0 ? 1 : -1; }

// The land draws its models from buffers made once: those are made again.
void MoveModelVDrawn(Model* model, uint32_t pairs, int32_t by) {
    MoveModelV(model, pairs, by);
    if (model != nullptr) kvRefreshModelBuffers(model);
}

void UvScrollerExec(Task* task) {
    // One unit a frame; the frame the counter wraps takes the whole turn back.
    const uint8_t frames = ++ScrolledFrames(task->work);
    const int32_t step = frames == 0 ? -255 : 1;
    for (const FieldModelRecord& r : OrlumbraFieldModels) MoveModelVDrawn(r.model, r.pairCount, step * ScrollSign(r));
}

void UvScrollerDestructor(Task* task) {
    const int32_t moved = ScrolledFrames(task->work);
    for (const FieldModelRecord& r : OrlumbraFieldModels) MoveModelVDrawn(r.model, r.pairCount, -moved * ScrollSign(r));
}

} // namespace

void OrlumbraUvScrollerMain(Task* task) {
    ScrolledFrames(task->work) = 0;
    task->exec = UvScrollerExec;
    task->destructor = UvScrollerDestructor;
    task->work->mode = 1;
}

void OrlumbraSceneryFrame() {
    if (GameState != PlayState::Pause) {
        for (int i = 0; i < 6; ++i) SlideV(FieldSkies.orlumbraScenery[i], kOrlumbraSceneryScroll[i]);
    }
    if (GameState != PlayState::Play) return;
    const uint32_t pick = FrameCount & 3;
    if (pick > 2) return;
    const Vec3 still{0.0f, 0.0f, 0.0f};
    for (const auto& point : kSprayPoints[pick]) {
        const Vec3 at{point[0], kSprayHeight, point[1]};
        SpawnSpriteFxTumble(&at, &still, kSpraySize);
    }
}

Task* CreateOrlumbraTextureAnimator(int act) {
    if (act < 0 || act > 1) return nullptr;
    Task* t = CreateTask(kTaskWork, 2, TextureAnimatorExec);
    if (t == nullptr || t->work == nullptr) return t;
    AnimatorAct(t->work) = static_cast<uint32_t>(act);
    ShowStep(act, 0);
    return t;
}
