// The backdrop: a sky dome that travels with the aircraft, the sun flare of
// the first flight, a two-layer sea of clouds far below with a scrolling
// texture, and single clouds that rush past.
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/draw/scene_state.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

// Keeps the backdrop centred on the aircraft in player slot 0 and draws it in layers. The sky task
// creates the cloud sea as its child, runs it, moves the dome to the same spot and then draws
// both, reaching the sea through firstChild because the sea sets no display of its own. A separate
// spawner throws out short-lived clouds that count down their own life and draw themselves.
// Models, texture lists and clear colour follow NimbrelStage.skyVariant.
constexpr Vec3 kSunFlare = {-4049.08f, 36818.02f, -4425.56f};
constexpr float kSkyDrop = 4000.0f;

// The drop is fixed, so the aircraft never gets nearer to the dome or the sea however far it
// flies. With the stage over or the slot empty, both rest at (0, -4000, 0).
void PlaceUnderAircraft(TaskWork* tw) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (IsNimbrelStageOver() || p0 == nullptr) tw->position = {0.0f, -kSkyDrop, 0.0f};
    else tw->position = {p0->position.x, p0->position.y - kSkyDrop, p0->position.z};
}

// The cloud sea's first mesh repeats its texture four times over the quad.
void ScrollCloudSea(TaskWork* tw) {
    // The byte is meant to wrap: 0 goes to 254, so v runs through 128 even values. Four repeats
    // over 1024 units make one repeat 256, so the wrap lands on the same spot of the texture
    // without a jump.
    tw->spareByteB = static_cast<uint8_t>(tw->spareByteB - 2);
    ObjectNode* sea = NimbrelModels.cloudSea[NimbrelStage.skyVariant & 1];
    Model* model = sea ? static_cast<Model*>(sea->model) : nullptr;
    if (model == nullptr || model->meshCount == 0 || model->meshes == nullptr || model->meshes[0].uvs == nullptr) return;
    const ModelMesh& mesh = model->meshes[0];
    const uint32_t type = meshPolygonType(&mesh);
    const uint32_t pairs = type == kMeshQuads ? 4u * mesh.polygonCount : type == kMeshTriangles ? 3u * mesh.polygonCount : 0u;
    // Four uv pairs are written below. A lone triangle holds three and any other mesh type counts
    // as zero here, so both must leave first.
    if (pairs < 4) return;
    const int16_t u = tw->spareByteA, v = tw->spareByteB;
    int16_t* uv = mesh.uvs;
    // These values go into the loaded model itself, so both layers of the sea show the same
    // scroll.
    const int16_t pairsOut[8] = {u, v, u, static_cast<int16_t>(v + 1024), static_cast<int16_t>(u + 1024), v,
                                 static_cast<int16_t>(u + 1024), static_cast<int16_t>(v + 1024)};
    for (int i = 0; i < 8; ++i) uv[i] = pairsOut[i];
}

void NimbrelCloudSea(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) {
        tw->spareByteA = tw->spareByteB = 0;
        tw->mode = 1;
    }
    PlaceUnderAircraft(tw);
    ScrollCloudSea(tw);
}

// Draws one node twice: with the sea 4000 under the aircraft, the layers lie 4000 and 2000 below
// it. Fog range B holds while drawing and range A is put back afterwards.
void DrawCloudSea(const TaskWork* sea) {
    const int v = NimbrelStage.skyVariant & 1;
    FogOff();
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    ObjectNode* node = NimbrelModels.cloudSea[v];
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (node) {
        SetTexlist(NimbrelModels.texlists[v ? 2 : 1]);
        for (int layer = 0; layer < 2; ++layer) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, sea->position.x, sea->position.y + 2000.0f * static_cast<float>(layer), sea->position.z);
            kvScale(nullptr, 24.0f, 1.0f, 26.0f);
            if (p0) kvRotateY(nullptr, p0->rotation.y);
            // Only the upper layer uses the changed attribute mask and material; both are put back
            // before the next draw can inherit them.
            if (layer == 1) {
                SaveAttrMasks();
                SetAttrMaskBits(0, 0x100000);
                SetMaterial(-0.7f, 0.0f, 0.0f, 0.0f);
            }
            // 26 repeats the largest factor of the kvScale above, so the two have to change
            // together.
            DrawObjectCulled(node, 26.0f);
            if (layer == 1) {
                ResetMaterial();
                RestoreAttrMasks();
            }
            kvPopMatrix1();
        }
    }
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    if (v == 0) SetClearColor(0x10, 0x42, 0x86);
    else SetClearColor(0, 0, 0);
    FogOff();
}

// ---- clouds ----

struct CloudFields {
    float fall;
    uint16_t life;
    uint16_t model;
    float fade;
};
// Dereferences extWork untested, so the task must own one; SpawnCloud asks for it with
// kTaskExtWork.
CloudFields& Cloud(Task* t) { return *t->extWork->As<CloudFields>(); }

void DrawCloud(Task* t) {
    if (LogicPassesLeft != 0 || t->extWork == nullptr) return;
    const TaskWork* tw = t->work;
    const int v = NimbrelStage.skyVariant & 1;
    // The model is 0 to 2 and the second sky adds 3, so variant 1 with model 2 picks entry 5.
    ObjectNode* node = NimbrelModels.clouds[Cloud(t).model + 3 * v];
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (node == nullptr || p0 == nullptr) return;
    const Vec3 origin = !IsNimbrelStageOver() && CameraView ? CameraView->position : p0->position;
    SetTexlist(NimbrelModels.texlists[v ? 2 : 1]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, origin.x, origin.y, origin.z);
    // Turning by the aircraft's pitch and yaw before the cloud's own offset makes position.z run
    // along the heading. Roll is left out, so banking does not swing the clouds round.
    kvRotateXYZ(nullptr, p0->rotation.x, p0->rotation.y, 0);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, 0xC000, 0, 0);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawObjectCulled(node, tw->scale.x);
    kvPopMatrix1();
}

void NimbrelCloud(Task* t) {
    CloudFields& c = Cloud(t);
    // Testing for zero first keeps the unsigned counter from wrapping to 65535.
    if (c.life == 0 || --c.life == 0) {
        DestroyTask(t);
        return;
    }
    t->work->position.z -= c.fall;
    if (c.fade < 0.0f) c.fade += 0.01f;
    DrawCloud(t);
}

void SpawnCloud(Task* spawner) {
    Task* t = CreateChildTask(kTaskWork | kTaskExtWork, NimbrelCloud, spawner);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    tw->position.x = static_cast<float>(crt_rand()) * 2000.0f / 32768.0f - 1000.0f;
    tw->position.y = static_cast<float>(crt_rand()) * 2000.0f / 32768.0f - 1000.0f;
    tw->position.z = 2000.0f;
    const float scale = static_cast<float>(crt_rand()) / 32768.0f + 0.1f;
    tw->scale = {scale, scale, scale};
    tw->rotation = {0xC000, 0, 0};
    CloudFields& c = Cloud(t);
    c.fall = static_cast<float>(crt_rand()) * 50.0f / 32768.0f + 30.0f;
    // Faster clouds live for fewer frames: a fall of 30 gives 43, one just under 80 gives 22.
    c.life = static_cast<uint16_t>(1000.0f / c.fall + 10.0f);
    c.model = static_cast<uint16_t>(crt_rand() * 3 / 32768);
    c.fade = -1.0f;
    t->display = DrawCloud;
}

} // namespace

void NimbrelSkyTask(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) {
        t->display = NimbrelSkyDisplay;
        // The sea has to be the first child, since the display function takes firstChild for it.
        CreateChildTask(kTaskWork, NimbrelCloudSea, t);
        tw->mode = 1;
    }
    RunChildTasks(t);
    PlaceUnderAircraft(tw);
    NimbrelSkyDisplay(t);
}

void NimbrelSkyDisplay(Task* t) {
    // Leaves before the depth compare is changed, so the set and the restore stay paired.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = t->work;
    const int v = NimbrelStage.skyVariant & 1;
    kvSetZCompare(3);
    if (t->firstChild && t->firstChild->work) DrawCloudSea(t->firstChild->work);
    FogOff();
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (ObjectNode* sky = NimbrelModels.sky[v]) {
        SetTexlist(NimbrelModels.texlists[v ? 2 : 1]);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // StageColourScale serves as the dome's size here; SetNimbrelFog fills it with 2.72, the
        // figure also passed to the cull call.
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        DrawObjectCulled(sky, 2.72f);
        kvPopMatrix1();
    }
    if (!IsNimbrelStageOver() && v == 0) {
        // The offset counts from the lowered dome, so the flare stands 36818 - 4000 = 32818 above
        // the aircraft.
        const Vec3 sun = {tw->position.x + kSunFlare.x, tw->position.y + kSunFlare.y, tw->position.z + kSunFlare.z};
        DrawCameraFacingFlash(&sun);
    }
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    RestoreZCompare();
}

void NimbrelCloudSpawner(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) tw->mode = 1;
    // The product is scaled to 0..99, so about one run in five spawns a cloud.
    if (crt_rand() * 100 / 32768 < 20) SpawnCloud(t);
    RunChildTasks(t);
}
