// The gardens' water: one sheet of 10 x 10 tiles that sways in the plane,
// drawn through the shared strip record as ten strips, blended over the
// land without writing depth; and the first garden's flowing scenery,
// whose pictures scroll and which draws that garden's water after it.
#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/stages.h"
#include "garden/objects/garden_places.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

namespace {

constexpr int kWaterSlot = 0;
constexpr uint8_t kTiles = 10;
constexpr float kTileSize = 32.0f;
constexpr float kSway = 2.0f;

// The picture the water takes, from the first garden's objects or the
// third garden's library; without either the water shows its own colour.
struct WaterLook {
    TexList* list;
    uint32_t texture;
    uint32_t colour;
};
WaterLook Look() {
    TexList* list = AL_GetCurrentStage() == kStageGarden1 ? AL_GardenTexList("Garden00VGObj") : Garden02.texlist;
    const uint32_t texture = AL_GetCurrentStage() == kStageGarden1 ? 11u : 43u;
    if (IsTexlistNotLoaded(list) || texture >= list->count) return {stand_in::NoTextures(), 0, garden_place_colour::kWater};
    return {list, texture, 0xFFFFFFFF};
}

} // namespace

void AL_SetWaterSurface(float height, float x, float, float z, float) {
    SegmentChainSlot& s = SegmentChainSlots[kWaterSlot];
    s.origin = {x, height, z};
    s.strips = kTiles;
    s.quadsPerStrip = kTiles;
    s.quadSize = kTileSize;
    s.waveAmplitude = kSway;
    ResetSegmentChain(kWaterSlot);
}

bool AL_SetGardenWater(int32_t stage) {
    switch (stage) {
    case kStageGarden1: AL_SetWaterSurface(0.6f, -260.0f, 0.0f, -160.0f, 0.0f); return true;
    case kStageGarden3: AL_SetWaterSurface(-0.4f, -180.0f, 0.0f, -130.0f, 0.0f); return true;
    default: SegmentChainSlots[kWaterSlot].strips = 0; return false;
    }
}

void AL_DrawWater() {
    const SegmentChainSlot& s = SegmentChainSlots[kWaterSlot];
    if (s.strips == 0 || LogicPassesLeft != 0) return;
    const WaterLook look = Look();
    const int quads = s.quadsPerStrip < kSegmentChainMaxQuads ? s.quadsPerStrip : kSegmentChainMaxQuads;
    const StripVertex* v = SegmentChainVertices[kWaterSlot];
    StripVertex3D strip[kSegmentChainMaxQuads * 4];
    for (int k = 0; k < 4 * quads; ++k) strip[k] = {v[k].x, v[k].y, v[k].z, v[k].u, v[k].v, look.colour};
    kvSetZCompare(3);
    kvSetZWrite(0);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetTexlist(look.list);
    SelectTexture(look.texture);
    const float sway = s.waveAmplitude * kvSin(static_cast<Angle>(FrameCount * 64u));
    kvBegin3DStrips(1);
    kvPushMatrixDup();
    kvTranslate(nullptr, s.origin.x + sway + sway / 2, s.origin.y - 1.0f, s.origin.z + sway + sway / 2);
    for (int i = 0; i < s.strips; ++i) {
        kvDrawStrip3DVertices(strip, 4 * quads);
        kvTranslate(nullptr, s.quadSize, 0.0f, 0.0f);
    }
    kvPopMatrix1();
    kvEnd3DStrips();
    RestoreZCompare();
    kvSetZWrite(1);
}

// ---- the first garden's flowing scenery ----

namespace {

constexpr int32_t kScrolledVertices = 88;
constexpr uint32_t kScrollerAttributes = 0x86B82400;
constexpr int32_t kStreamPicture = 11;   // the first garden's objects' water picture

// The scenery's object tree: the program's own, two bands of the stream
// running north and south by the garden's west edge.
struct GardenScroller {
    ObjectNode* tree = nullptr;
    Model* models[2] = {};
};
GardenScroller Scroller;

const GardenScroller& ScrollerScenery() {
    if (Scroller.tree == nullptr) {
        Scroller.models[0] = stand_in::TexturedBand({{-6.0f, 0.1f, -60.0f}, {6.0f, 0.0f, 60.0f}}, kStreamPicture, 29);
        Scroller.models[1] = stand_in::TexturedBand({{6.0f, 0.1f, 60.0f}, {6.0f, 0.0f, 60.0f}}, kStreamPicture, 29);
        Scroller.tree = stand_in::Group({stand_in::Node(Scroller.models[0]), stand_in::Node(Scroller.models[1])});
    }
    return Scroller;
}

// Lowers every picture V of a model's first mesh by 4, or lifts them by
// 252 once the first has gone below 0, so the picture runs on and wraps.
void ScrollFirstMesh(Model* model) {
    if (model == nullptr || model->meshCount == 0 || model->meshes[0].uvs == nullptr) return;
    ModelMesh& mesh = model->meshes[0];
    const int32_t n = std::min<int32_t>(kScrolledVertices, 3 * mesh.polygonCount);
    const int16_t step = mesh.uvs[1] < 0 ? 252 : -4;
    for (int32_t i = 0; i < n; ++i) mesh.uvs[2 * i + 1] = static_cast<int16_t>(mesh.uvs[2 * i + 1] + step);
}

void ScrollerDisplay(Task*) {
    if (LogicPassesLeft != 0) return;
    const GardenScroller& s = ScrollerScenery();
    for (Model* m : s.models) ScrollFirstMesh(m);
    SetTexlist(AL_GardenTexList("Garden00VGObj"));
    kvPushMatrixDup();
    kvTranslate(nullptr, -196.0f, 0.0f, 0.0f);
    DrawObjectTree(s.tree);
    kvPopMatrix1();
    AL_DrawWater();
}

void ScrollerExec(Task* task) {
    if (task->display == nullptr) {
        task->display = ScrollerDisplay;
        task->destructor = [](Task* t) { t->display = nullptr; };
    }
    ScrollerDisplay(task);
}

} // namespace

Task* AL_CreateGardenScroller(Task* stageTask) {
    const GardenScroller& s = ScrollerScenery();
    for (Model* m : s.models)
        if (m != nullptr && m->materialCount > 0) m->materials[0].attributes = kScrollerAttributes;
    return CreateChildTask(kTaskWork, ScrollerExec, stageTask);
}

Model* AL_GetGardenScrollerModel(int32_t k) { return k >= 0 && k < 2 ? ScrollerScenery().models[k] : nullptr; }

