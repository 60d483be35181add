/*
 * Binds the fields' sky models, draws the sky and its surroundings for the current act, and runs a
 * few scripted set pieces and material animations. BindFieldSkyModels fills FieldSkies, which the
 * drawing code then reads, with null checks at the points of use that need them. Each field
 * supplies a table of callbacks, and one shared state machine, RunBackground, sets up the act,
 * advances the counters and draws. The set pieces are separate tasks made by the Create functions,
 * which reset the file's shared state before the task runs. State advances on each logic pass,
 * while these tasks hold their drawing back until LogicPassesLeft is 0.
 */
#include <algorithm>
#include <cmath>

#include "bosses/wrap_position.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_library.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/field_sky.h"
#include "fields/field_tables.h"
#include "fields/field_water.h"
#include "fields/orlumbra/fixed_objects.h"
#include "fields/vellgrove/city_scenery.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

FieldSkyModels FieldSkies;
// Only the first SkarnholdSprayLayerCount layers are filled, moved and drawn;
// CreateSkarnholdSprayLayers sets that count to 1 or 2.
static SprayLayer SkarnholdSpray[2];
static int SkarnholdSprayLayerCount;
// Lives outside the task, so CreateSkarnholdDeparture has to set it again for each run.
static float DepartureShipFrame;
float DepartureCameraValue;

// ---- binding ----

void BindFieldSkyModels() {
    // The sky entries are left to the data: these element numbers are
    // this program's own choice, the kit's libraries carry them.
    constexpr int kFirstSky = 200;
    for (int i = 0; i < 3; ++i) {
        FieldSkies.vellgrove[i] = BoundExport<ObjectNode>(DataModule::Dad00, "___DAD00VG00_OBJECTS", kFirstSky + i);
        FieldSkies.orlumbraTexlists[i] = BoundExport<TexList>(DataModule::Doz02, "___DOZ02_TEXLISTS", 1 + i);
        FieldSkies.pastTexlists[i] = BoundExport<TexList>(DataModule::Div03, "___DIV03_TEXLISTS", 1 + i);
    }
    FieldSkies.vellgroveTexlist = BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", 1);
    // Nine skies a field, in threes by act: OrlumbraDraw reads 3 * act + time of day, so act 2 at
    // time 1 is index 7, element 207.
    for (int i = 0; i < 9; ++i) {
        FieldSkies.orlumbra[i] = BoundExport<ObjectNode>(DataModule::Doz02, "___DOZ02_OBJECTS", kFirstSky + i);
        FieldSkies.past[i] = BoundExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", kFirstSky + i);
    }
    FieldSkies.skarnholdSky = BoundExport<ObjectNode>(DataModule::Zev01O, "___ZEV01O_OBJECTS", kFirstSky);
    FieldSkies.skarnholdStormSky = BoundExport<ObjectNode>(DataModule::Zev01O, "___ZEV01O_OBJECTS", kFirstSky + 1);
    FieldSkies.skarnholdSea = BoundExport<ObjectNode>(DataModule::Zev01O, "___ZEV01O_OBJECTS", kFirstSky + 2);
    FieldSkies.skarnholdTexlist = BoundExport<TexList>(DataModule::Zev01O, "___ZEV01O_TEXLISTS", 1);
    // The field model set's actions: the sea surface (4, 5) and the ship (7).
    FieldSkies.seaSurface[0] = BoundExport<Action>(DataModule::Zev01O, "___ZEV01O_ACTIONS", 4);
    FieldSkies.seaSurface[1] = BoundExport<Action>(DataModule::Zev01O, "___ZEV01O_ACTIONS", 5);
    FieldSkies.departingShip = BoundExport<Action>(DataModule::Zev01O, "___ZEV01O_ACTIONS", 7);
    FieldSkies.departureCamera = BoundExport<CameraAction>(DataModule::Zev01O, "___ZEV01O_CACTIONS", 0);
    const int torches[7] = {118, 119, 135, 136, 137, 138, 139};
    for (int i = 0; i < 7; ++i)
        FieldSkies.orlumbraTorches[i] = BoundExport<ObjectNode>(DataModule::Doz02, "___DOZ02_OBJECTS", torches[i]);
    FieldSkies.pastWater = BoundExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", kFirstSky + 9);
    // Orlumbra's sliding scenery and its animated materials (each the first
    // material of a model of the field's set): element numbers of this program's choice.
    constexpr int kFirstScenery = kFirstSky + 10, kFirstAnimated = kFirstSky;
    for (int i = 0; i < 6; ++i)
        FieldSkies.orlumbraScenery[i] = BoundExport<ObjectNode>(DataModule::Doz02, "___DOZ02_OBJECTS", kFirstScenery + i);
    // The two acts' materials sit in one unbroken run of elements, act 0's first, so act 1's
    // single one is element 200 + kOrlumbraAnimatedMost.
    constexpr int kAnimatedByAct[2] = {kOrlumbraAnimatedMost, 1};
    int element = kFirstAnimated;
    for (int act = 0; act < 2; ++act) {
        int n = 0;
        // element moves on even when a model is missing, so later ones keep their numbers, while n
        // counts just the materials found. The list therefore has no gaps, and the null written
        // after it marks its end; the array needs room for one more than the longest list.
        for (int k = 0; k < kAnimatedByAct[act]; ++k, ++element) {
            auto* model = BoundExport<Model>(DataModule::Doz02, "___DOZ02_MODELS", element);
            if (model != nullptr && model->materialCount > 0) FieldSkies.orlumbraAnimated[act][n++] = &model->materials[0];
        }
        FieldSkies.orlumbraAnimated[act][n] = nullptr;
    }
}

// ---- the sky ----

namespace {
constexpr uint32_t kSkyControlSet = 0x2, kSkyControlClear = 0x40;

// The stage scale can differ by axis and be negative, so culling takes the largest magnitude:
// scales of 1, -2 and 1.5 give 2.
float LargestSkyScale() {
    return std::fmax(std::fabs(StageColourScale[0]), std::fmax(std::fabs(StageColourScale[1]), std::fabs(StageColourScale[2])));
}
} // namespace

// The sky is drawn with fog off and between two fog emulation passes, range B before it and range
// A after. A null sky skips the model but still runs both passes, so callers with nothing to show
// can call this all the same. The draw control word is saved and put back because the sky's flags
// must not reach later draws.
void DrawFieldSky(ObjectNode* sky, TexList* texlist, float height, SkyDraw how) {
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    const uint32_t savedControl = kvDrawControl;
    kvDrawControl = (kvDrawControl | kSkyControlSet) & ~kSkyControlClear;
    FogOff();
    if (sky != nullptr) {
        kvPushMatrix(nullptr);
        // The sky follows the camera in x and z, so it can't be approached, but its height is the
        // caller's fixed value and not the camera's.
        kvTranslate(nullptr, CameraData.position.x, height, CameraData.position.z);
        if (how == SkyDraw::CulledDouble) kvScale(nullptr, 2.0f, 2.0f, 2.0f);
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        if (texlist != nullptr) SetTexlist(texlist);
        if (how == SkyDraw::Plain) {
            DrawObject(sky);
        } else {
            DrawObjectCulled(sky, LargestSkyScale());
        }
        kvPopMatrix1();
    }
    FogOn();
    kvDrawControl = savedControl;
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

// ---- the background task all fields share ----

namespace {

namespace BgMode {
enum : int8_t { Start = 0, SetUpAct = 1, Draw = 2 };
}
constexpr int8_t kBgGone = 3; // freed: draws nothing until it dies

// What a field plugs into RunBackground. setUp, draw and destructor are used without a null check;
// frame alone may be left out.
struct FieldBackground {
    void (*setUp)(Task* task, int act);
    void (*frame)(Task* task, int act); // per-frame work before the sky; may be null
    void (*draw)(Task* task, int act);
    TaskFunc destructor;
};

// The act the background was last set up for; RunBackground compares it with CurrentAct to notice
// a change.
int16_t& BgAct(TaskWork* tw) { return tw->spareHalf; }

// A task's display function receives nothing but the task, so the field's table is bound as a
// template argument, giving each field its own function.
template <const FieldBackground& B>
void BackgroundDisplay(Task* task) {
    B.draw(task, CurrentAct & 0xFF);
}

// The first pass installs the callbacks and falls through to the act's set-up, and the same pass
// then goes on to the frame work and the draw. When the act changes later, that pass just goes
// back to SetUpAct and returns without drawing; the set-up follows on the next pass.
template <const FieldBackground& B>
void RunBackground(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case BgMode::Start:
        task->display = BackgroundDisplay<B>;
        task->destructor = B.destructor;
        tw->mode = BgMode::SetUpAct;
        [[fallthrough]];
    case BgMode::SetUpAct:
        BgAct(tw) = CurrentAct;
        // Written before setUp runs, so that setUp can override it: VellgroveSetUp stores kBgGone
        // here when it gives up.
        tw->mode = BgMode::Draw;
        B.setUp(task, CurrentAct & 0xFF);
        break;
    case BgMode::Draw:
        if (BgAct(tw) != CurrentAct) {
            tw->mode = BgMode::SetUpAct;
            return;
        }
        break;
    default: return;
    }
    // Reads the mode again because setUp may have changed it; a background that freed itself must
    // not go on to its frame work or draw.
    if (tw->mode != BgMode::Draw) return;
    if (B.frame != nullptr) B.frame(task, CurrentAct & 0xFF);
    // Several logic passes can run for one picture. The frame work above runs on each of them, the
    // drawing on the last.
    if (LogicPassesLeft == 0) B.draw(task, CurrentAct & 0xFF);
}

void SetLightSlotZero() {
    SetLightParams(0, 0.8f, 0.9f, 0.5f);
    SetLightColor(0, 1.0f, 1.0f, 0.95f);
    // A unit vector: 0.5 squared plus 0.866 squared is about 1.
    SetLightDirection(0, 0.5f, -0.866f, 0.0f);
}

// ---- Skarnhold inside ----

void SkarnholdInSetUp(Task*, int) {
    SetClearColor(0, 0, 0);
    SetSkarnholdInFog();
}
void SkarnholdInDraw(Task*, int) { FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); }

// ---- Orlumbra ----

// The two light-angle words by act and time of day.
constexpr uint16_t kOrlumbraLightAngles[3][3][2] = {
    {{0xD200, 0xF800}, {0x5600, 0x2000}, {0x5600, 0x0020}},
    {{0x2A00, 0xFC00}, {0x5600, 0x2000}, {0x5600, 0x0020}},
    {{0x7C00, 0xFC00}, {0xBC00, 0x2C00}, {0x8200, 0xFF00}},
};

// Any value outside 0 to 2 counts as 0, so the result can index the three-entry tables.
// VellgroveSetUp reads the raw value instead, because it has to notice a bad one.
int32_t TimeOfDay() {
    const int32_t t = GetFieldTimeOfDay();
    return t >= 0 && t <= 2 ? t : 0;
}

void OrlumbraSetUp(Task*, int act) {
    // The loader clears the light's angles; the acts in daylight set their own.
    LoadStageLights(Level::Orlumbra, act);
    if (act <= 2) {
        const uint16_t* angles = kOrlumbraLightAngles[act][TimeOfDay()];
        SetStageLightAngles(angles[0], angles[1]);
    }
    SetOrlumbraFog();
}

// Act 2's shaft of daylight: a fan of two triangles from a point high
// above the hall down to three points on its floor by the first entrance,
// bright at the top and fading out toward the floor, added onto what is
// behind it.
constexpr float kLightFanPoints[4][3] = {
    {-1000.0f, 803.0f, 300.0f}, {-1060.0f, 353.0f, 260.0f}, {-1000.0f, 353.0f, 360.0f}, {-940.0f, 353.0f, 260.0f}};
constexpr uint32_t kLightFanTop = 0x60FFF0C0, kLightFanFloor = 0x00FFF0C0;

void DrawOrlumbraLightFan() {
    // The first colour belongs to the apex at height 803 and the rest to the three points at 353.
    // The colours differ in their top byte alone, 0x60 against 0, which makes the fade.
    const uint32_t colours[4] = {kLightFanTop, kLightFanFloor, kLightFanFloor, kLightFanFloor};
    const PolygonRecord fan = {&kLightFanPoints[0][0], colours, nullptr, 4};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    DrawTriangleFan3D(&fan, 4, kPrimAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
}

// Acts above 2 have no sky entry, so they pass null and get just the fog passes of DrawFieldSky.
// The act was masked to a byte by the caller and can't be negative.
void OrlumbraDraw(Task*, int act) {
    ObjectNode* sky = act <= 2 ? FieldSkies.orlumbra[TimeOfDay() + 3 * act] : nullptr;
    DrawFieldSky(sky, act <= 2 ? FieldSkies.orlumbraTexlists[act] : nullptr, 0.0f, SkyDraw::Plain);
    if (act == 0) {
        QueueOrlumbraWaveBand();
        OrlumbraSceneryFrame();
    }
    if (act == 2) {
        for (ObjectNode* torch : FieldSkies.orlumbraTorches) {
            if (torch != nullptr) LateDrawObjectCulled(torch, 0, 1.0f);
        }
        DrawOrlumbraLightFan();
    }
}

// ---- Skarnhold outside ----

// The background's frame counter (wraps at 40) and the sea's texture
// offset (steps by -2, wrapping below 0 by +255).
uint8_t& BgCounter(TaskWork* tw) { return tw->spareByteA; }
// Shares the task's spare bytes with other fields' uses: Vellgrove keeps its entry side in
// spareByteA, where this field keeps its counter.
uint8_t& BgTextureOffset(TaskWork* tw) { return tw->spareByteB; }

void SkarnholdSetUp(Task*, int act) {
    SetSkarnholdFog();
    // The light tables are read for acts 0 to 2; the other acts set the fog and leave the lights
    // as they are.
    if (act <= 2) LoadStageLightsKeep(Level::SkarnholdOut, act);
}

void SkarnholdFrame(Task* task, int) {
    TaskWork* tw = task->work;
    BgCounter(tw) = static_cast<uint8_t>((BgCounter(tw) + 1) % 40);
    // Worked in an int so that going below 0 can be seen before the value is stored as a byte.
    // From 0 it runs 253, 251 down to 1, then 254, 252 down to 0, so the cycle takes 255 passes.
    int offset = BgTextureOffset(tw) - 2;
    if (offset < 0) offset += 255;
    BgTextureOffset(tw) = static_cast<uint8_t>(offset);
}

constexpr float kSeaLowered = -3000.0f;

// Moves V of every model of the tree by `by` (1/255 of a repeat).
void ShiftTreeV(const ObjectNode* node, int32_t by) {
    // Siblings are walked by the loop and children by recursion, so passing the root reaches the
    // whole tree.
    for (; node != nullptr; node = node->sibling) {
        if (const auto* model = static_cast<const Model*>(node->model)) {
            for (int m = 0; m < model->meshCount; ++m) {
                const ModelMesh& mesh = model->meshes[m];
                if (mesh.uvs == nullptr) continue;
                const uint32_t pairs = MeshUvPairs(&mesh);
                for (uint32_t i = 0; i < pairs; ++i) {
                    // The array holds U and V in turn, so V is the odd element of each pair.
                    int16_t& v = mesh.uvs[2 * i + 1];
                    // Added as unsigned 16-bit values, which wrap without overflow. A later call
                    // with the negated amount therefore restores each V exactly, even one that
                    // wrapped.
                    v = static_cast<int16_t>(static_cast<uint16_t>(v) + static_cast<uint16_t>(by));
                }
            }
        }
        ShiftTreeV(node->child, by);
    }
}

// The sea flows by the background's texture offset: shifted for its draw
// and put back after, added onto the sky behind it.
void DrawSkarnholdSea(float height, uint8_t textureOffset) {
    if (FieldSkies.skarnholdSea == nullptr) return;
    FogOff();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, CameraData.position.x, height, CameraData.position.z);
    // The sea is widened three times in x and z but not in height; the culling scale passed to the
    // draw below carries the same factor of 3.
    kvScale(nullptr, 3.0f, 1.0f, 3.0f);
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    if (FieldSkies.skarnholdTexlist != nullptr) SetTexlist(FieldSkies.skarnholdTexlist);
    // Edits the model's own texture coordinates. The offset is a full position and not a step, so
    // the matching negative shift after the draw is needed, or the shifts would add up from frame
    // to frame.
    ShiftTreeV(FieldSkies.skarnholdSea, textureOffset);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    DrawObjectCulled(FieldSkies.skarnholdSea, LargestSkyScale() * 3.0f);
    // Puts normal alpha blending back, so that later draws aren't added onto the picture as the
    // sea is.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ShiftTreeV(FieldSkies.skarnholdSea, -static_cast<int32_t>(textureOffset));
    kvPopMatrix1();
    FogOn();
}

void SkarnholdDraw(Task* task, int act) {
    TaskWork* tw = task->work;
    // After the key event the storm sky replaces the calm one, and in acts 0 to 2 the water strip
    // takes the place of the flowing sea. Act 3 shows the sky without water.
    const bool storm = SkarnholdKeyEventState != 0;
    ObjectNode* sky = storm ? FieldSkies.skarnholdStormSky : FieldSkies.skarnholdSky;
    switch (act) {
    case 0:
    case 1:
    case 2:
        DrawFieldSky(sky, FieldSkies.skarnholdTexlist, 0.0f, SkyDraw::Culled);
        if (storm) {
            QueueStormWaterStrip(act, BgCounter(tw));
        } else {
            DrawSkarnholdSea(0.0f, BgTextureOffset(tw));
        }
        break;
    case 3: DrawFieldSky(sky, FieldSkies.skarnholdTexlist, 0.0f, SkyDraw::Culled); break;
    case 6:
        // Act 6 uses the calm sky whatever the event state, with both sky and sea lowered by 3000
        // so that they stay together.
        DrawFieldSky(FieldSkies.skarnholdSky, FieldSkies.skarnholdTexlist, kSeaLowered, SkyDraw::Culled);
        DrawSkarnholdSea(kSeaLowered, BgTextureOffset(tw));
        break;
    // Other acts have no sky but still need the range A fog pass that DrawFieldSky would otherwise
    // have made.
    default: FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); break;
    }
}

// ---- Vellgrove ----

constexpr uint32_t kVellgroveClear[3] = {0x18DCF0, 0x780000, 0x1E};

void VellgroveSetUp(Task* task, int act) {
    SetLightSlotZero();
    // Checked after the lights are loaded but before the clear colour table is indexed, which
    // holds three entries.
    const int32_t time = GetFieldTimeOfDay();
    LoadStageLightsKeep(Level::VellgroveFirst, act);
    if (time < 0 || time > 2) {
        // A broken story record shows in the error colours; the sky is dropped.
        SetClearColor(0xFF0000, 0xFF00, 0xFF);
        FreeTask(task);
        // RunBackground tests the mode right after this returns, so this value stops the rest of
        // the pass, and later passes end in its default case.
        task->work->mode = kBgGone;
        return;
    }
    SetClearColor(kVellgroveClear[time], kVellgroveClear[time], kVellgroveClear[time]);
    SetVellgroveFog();
    // Remembers the side the lights were loaded for. VellgroveFrame compares it and calls this
    // function again on a change, which stores the new side, so one change leads to one reload.
    task->work->spareByteA = static_cast<uint8_t>(GetVellgroveEntrySide());
}

void VellgroveFrame(Task* task, int act) {
    TaskWork* tw = task->work;
    // The pool doorway changes the lights of act 4.
    if (act == 4 && GetVellgroveEntrySide() != tw->spareByteA) VellgroveSetUp(task, act);
}

void VellgroveDraw(Task*, int) {
    DrawFieldSky(FieldSkies.vellgrove[TimeOfDay()], FieldSkies.vellgroveTexlist, 0.0f, SkyDraw::Plain);
    QueueVellgroveWater();
}

// ---- the past ----

void PastSetUp(Task*, int act) {
    LoadStageLightsKeep(Level::Past, act);
    SetLightSlotZero();
    SetPastFog();
}

void PastDraw(Task*, int act) {
    // Act 0 takes sky 0, act 1 sky 3 and act 2 sky 8 (2 + 3 * 2). Acts outside 0 to 2 fall back to
    // act 0's sky and texture list, and get no water strip.
    const int variant = act == 2 ? 2 : 0;
    const int a = act >= 0 && act <= 2 ? act : 0;
    DrawFieldSky(FieldSkies.past[variant + 3 * a], FieldSkies.pastTexlists[a], 0.0f, SkyDraw::CulledDouble);
    if (a == 1 || a == 2) QueuePastWaterStrip(a);
}

void EmptyDestructor(Task*) {}

constexpr FieldBackground kSkarnholdInBg = {SkarnholdInSetUp, nullptr, SkarnholdInDraw, EmptyDestructor};
constexpr FieldBackground kOrlumbraBg = {OrlumbraSetUp, nullptr, OrlumbraDraw, EmptyDestructor};
constexpr FieldBackground kSkarnholdBg = {SkarnholdSetUp, SkarnholdFrame, SkarnholdDraw, EmptyDestructor};
// The one field here whose destructor does something: it turns the fog off when the task dies.
constexpr FieldBackground kVellgroveBg = {VellgroveSetUp, VellgroveFrame, VellgroveDraw, TurnFogOff};
constexpr FieldBackground kPastBg = {PastSetUp, nullptr, PastDraw, EmptyDestructor};

} // namespace

// The tasks' entry points. Each ties RunBackground to one field's table, so adding a field takes a
// table and a line here.
void VellgroveBackground(Task* task) { RunBackground<kVellgroveBg>(task); }
void SkarnholdBackground(Task* task) { RunBackground<kSkarnholdBg>(task); }
void SkarnholdInBgTask(Task* task) { RunBackground<kSkarnholdInBg>(task); }
void OrlumbraBackground(Task* task) { RunBackground<kOrlumbraBg>(task); }
void PastBackground(Task* task) { RunBackground<kPastBg>(task); }

// ---- Skarnhold's set pieces ----

namespace {

constexpr float kSeaSurfaceFrames = 30.0f;

void SeaSurfaceExec(Task* task) {
    TaskWork* tw = task->work;
    // Steps before drawing, so a new task shows frame 1 first. Frames run to 29, and 30 becomes 0,
    // giving a loop of 30 passes.
    tw->workFloatA += 1.0f;
    if (tw->workFloatA >= kSeaSurfaceFrames) tw->workFloatA = 0.0f;
    if (LogicPassesLeft != 0) return;
    const Action* action = FieldSkies.seaSurface[tw->objectWord & 1];
    if (action != nullptr) DrawActionSorted(action, tw->workFloatA, 0);
}

// Spray: layers of drifting particles kept round the camera.
constexpr float kSprayTile[3] = {800.0f, 200.0f, 800.0f};
int32_t SprayAngleA, SprayAngleB;

// Clears the layer, then scatters its particles evenly through a box 800 by 200 by 800 centred on
// 0. Sizes come out from 1 to 1.5.
void FillSprayLayer(SprayLayer& layer) {
    layer = {};
    layer.fade = 1.0f;
    for (SprayParticle& p : layer.particles) {
        p.x = Random01() * 800.0f - 400.0f;
        p.y = Random01() * 200.0f - 100.0f;
        p.z = Random01() * 800.0f - 400.0f;
        p.size = 1.0f + Random01() * 0.5f;
        // A class of 0 to 2, which DrawSprayLayer uses as the sprite's frame number.
        p.speedClass = static_cast<uint32_t>(crt_rand() % 3);
        p.angle = crt_rand() * 2;
        p.alpha = 1.0f;
    }
}

const Sprite* SpraySprite() {
    // The spray's sprite is field data we do not have: a stand-in of
    // three small blank frames, drawn in the blend colour.
    static Sprite sprite = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(4, 3)};
    return &sprite;
}

void DrawSprayLayer(const SprayLayer& layer) {
    // Works on a copy, because scale and angle change for each particle and the sprite behind
    // SpraySprite is one shared static.
    Sprite s = *SpraySprite();
    for (const SprayParticle& p : layer.particles) {
        // Nearly invisible particles are skipped to save queue entries. The rest pass their alpha
        // to the material as a difference from 1: 1 gives 0, and 0.25 gives -0.75.
        const float alpha = p.alpha * layer.fade;
        if (alpha < 0.01f) continue;
        const Vec3 at{CameraData.position.x + layer.offset[0] + p.x - 400.0f,
                      CameraData.position.y + layer.offset[1] + p.y - 100.0f,
                      CameraData.position.z + layer.offset[2] + p.z - 400.0f};
        s.scaleX = 1.2f * p.size;
        s.scaleY = 0.8f * p.size;
        s.angle = p.angle;
        // The queue keeps the material colour each sprite was queued with.
        SetMaterial(alpha - 1.0f, 0.0f, 0.0f, 0.0f);
        LateDrawWorldSpriteOffset(&s, SpriteAtWorld{at}, static_cast<int32_t>(p.speedClass % 3), 51);
    }
    ResetMaterial();
}

// Places each layer from the base left by the previous pass, then moves the base for the next one.
// Both steps run on every logic pass, so the drift keeps its speed when pictures are skipped.
void SprayExec(Task*) {
    for (int i = 0; i < SkarnholdSprayLayerCount; ++i) {
        SprayLayer& layer = SkarnholdSpray[i];
        const Vec3 base{layer.base[0], layer.base[1], layer.base[2]};
        Vec3 offset{};
        WrapPositionAroundCamera(&base, &offset);
        layer.offset[0] = offset.x;
        layer.offset[1] = offset.y;
        layer.offset[2] = offset.z;
        layer.scroll = std::fmod(layer.scroll + 5.0f, kSprayTile[0]);
    }
    SprayAngleA += 256;
    SprayAngleB += 512;
    for (int i = 0; i < SkarnholdSprayLayerCount; ++i) {
        // The base swings 100 either way in x, a full turn in 256 passes, and 20 either way in y
        // in 128. The layers share these angles and so move together; what tells them apart is
        // their random particles.
        SkarnholdSpray[i].base[0] = 100.0f * kvCos(SprayAngleA);
        SkarnholdSpray[i].base[1] = 20.0f * kvSin(SprayAngleB);
    }
    if (LogicPassesLeft != 0) return;
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    for (int i = 0; i < SkarnholdSprayLayerCount; ++i) DrawSprayLayer(SkarnholdSpray[i]);
    FogOn();
}

// Act 4: stepping into the cylinder by the deck's stairs goes back to act 3.
constexpr float kDeckReturnRadius = 50.0f, kDeckReturnHalfHeight = 30.0f;

void DeckReturnExec(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Mode 0 means still waiting. Once the player has stepped in, the mode stays 1 and the request
    // isn't made again while the act is changing.
    if (task->work->mode != 0 || p == nullptr) return;
    const float dx = p->position.x - kDeckReturnX, dz = p->position.z - kDeckReturnZ;
    // Compares squares and so needs no root: the limit is 2500 for the radius of 50. Height is
    // tested apart, up to 30 above or below the centre.
    if (dx * dx + dz * dz > kDeckReturnRadius * kDeckReturnRadius) return;
    if (std::fabs(p->position.y - kDeckReturnY) > kDeckReturnHalfHeight) return;
    task->work->mode = 1;
    // The entrance is chosen before the act is requested, so that the change finds it already set.
    SetEntrance(1);
    RequestLevelAndAct(Level::SkarnholdOut, 3);
}

// Act 6: the ship leaves (or comes in, after the key event).
constexpr float kShipFrames = 229.0f, kShipFramesUp = 228.5f, kCameraFrames = 239.0f, kDepartureStep = 0.5f;
constexpr int32_t kHornSound = 745, kCreakSound = 740;
// Listed in the order the ship passes them when coming in, as the next table is for leaving. The
// first entry of each sounds the horn and the others the creak, so the order matters.
constexpr float kDownThresholds[5] = {228.0f, 192.0f, 130.0f, 120.0f, 40.0f};
constexpr float kUpThresholds[5] = {0.0f, 40.0f, 120.0f, 130.0f, 192.0f};

// Moves the ship half a frame a pass, plays the sounds it passes, steers the camera and then
// draws. The direction is read again each pass, so if the key event flag changed midway the ship
// would turn back from its current frame.
void DepartureExec(Task* task) {
    const bool incoming = GetCharacterKeyEventFlag() != 0;
    const float before = DepartureShipFrame;
    if (incoming) {
        DepartureShipFrame = std::fmax(0.0f, DepartureShipFrame - kDepartureStep);
    } else if (DepartureShipFrame < kShipFramesUp) {
        DepartureShipFrame += kDepartureStep;
    } else {
        // Reached from 228.5, this lands on 229 and holds there; leaving from 0 takes 458 passes.
        DepartureShipFrame = kShipFrames;
    }
    for (int i = 0; i < 5; ++i) {
        // Tests for crossing between the old and new frame, with one side inclusive, so a
        // threshold hit exactly sounds once. Leaving, the horn sounds on the first pass (0 to
        // 0.5); coming in, on the second (228.5 to 228). At rest both frames are equal and nothing
        // sounds.
        const bool passed = incoming ? (before > kDownThresholds[i] && DepartureShipFrame <= kDownThresholds[i])
                                     : (before <= kUpThresholds[i] && DepartureShipFrame > kUpThresholds[i]);
        if (passed) PlaySound(i == 0 ? kHornSound : kCreakSound, task->work, 1, 0);
    }
    // The camera's value runs forward to 239 in either direction of the ship, and so isn't derived
    // from the ship's frame.
    if (DepartureCameraValue < kCameraFrames) DepartureCameraValue += kDepartureStep;
    // The camera follows the departure's camera action; without one it keeps its mode.
    const CameraAction* camera = FieldSkies.departureCamera;
    if (camera != nullptr && camera->motion != nullptr) SetCameraExternalTarget(camera->motion, DepartureCameraValue);
    if (LogicPassesLeft != 0 || FieldSkies.departingShip == nullptr) return;
    kvPushMatrix(nullptr);
    // Half a turn, with 0x10000 as the full circle.
    kvRotateY(nullptr, 0x8000);
    DrawActionSorted(FieldSkies.departingShip, DepartureShipFrame, 0);
    kvPopMatrix1();
}

} // namespace

Task* CreateSkarnholdSeaSurface(int which) {
    Task* t = CreateTask(kTaskWork, 3, SeaSurfaceExec);
    // The work is filled in after creation; the low bit selects one of the two surface actions, so
    // 2 means 0.
    if (t != nullptr && t->work != nullptr) t->work->objectWord = static_cast<uint32_t>(which & 1);
    return t;
}

Task* CreateSkarnholdSprayLayers() {
    // Least detail gets one layer. The count is set before the fill loop and the task, which both
    // depend on it.
    SkarnholdSprayLayerCount = GetClipLevelSetting() >= 2 ? 1 : 2;
    for (int i = 0; i < SkarnholdSprayLayerCount; ++i) FillSprayLayer(SkarnholdSpray[i]);
    return CreateTask(kTaskWork, 3, SprayExec);
}

Task* CreateSkarnholdDeckReturn() { return CreateTask(kTaskWork, 3, DeckReturnExec); }

Task* CreateSkarnholdDeparture() {
    const bool incoming = GetCharacterKeyEventFlag() != 0;
    // Starts at the end that DepartureExec will move away from: 229 and falling when coming in, 0
    // and rising when leaving.
    DepartureShipFrame = incoming ? kShipFrames : 0.0f;
    DepartureCameraValue = 0.0f;
    return CreateTask(kTaskWork, 3, DepartureExec);
}

// ---- the past's water and animated materials ----

namespace {

constexpr int kPastWaterPairs = 96;
constexpr int kPastNodesPerAct = 3;

// The water's V runs down 8 units a frame, within two repeats.
void ScrollPastWater() {
    const ObjectNode* water = FieldSkies.pastWater;
    const auto* model = water != nullptr ? static_cast<const Model*>(water->model) : nullptr;
    if (model == nullptr || model->meshCount == 0 || model->meshes[0].uvs == nullptr) return;
    const ModelMesh& mesh = model->meshes[0];
    // Texture pairs per polygon. Other mesh types give 0, so the loop below does nothing for them.
    const int perPolygon = meshPolygonType(&mesh) == kMeshQuads ? 4 : meshPolygonType(&mesh) == kMeshTriangles ? 3 : 0;
    // Bounded by the mesh's own size as well as the limit: 30 quads would be 120 pairs, of which
    // 96 move, while 10 quads move 40.
    const int pairs = std::min(kPastWaterPairs, perPolygon * mesh.polygonCount);
    for (int i = 0; i < pairs; ++i) {
        int16_t& v = mesh.uvs[2 * i + 1];
        // The mask keeps V in 0 to 511, so 4 becomes 508, and the scroll repeats after 64 passes.
        // Unlike the sea's shift, this change stays in the model.
        v = static_cast<int16_t>((v - 8) & 0x1FF);
    }
}

// The animation's words: the act's first node and the picture shown.
uint32_t& FirstPastNode(TaskWork* tw) { return tw->objectWord; }
int32_t& PastStep(TaskWork* tw) { return tw->workIntA; }

void ShowPastStep(const PastFieldNode& n, int32_t step) {
    const auto* model = n.object != nullptr ? static_cast<const Model*>(n.object->model) : nullptr;
    if (model == nullptr) return;
    // At most three materials a node are changed, and a material number beyond the model's count
    // is passed over. A node that lists materials must have a nonzero frames, since the step is
    // divided by it.
    for (int i = 0; i < std::min<int>(n.materialCount, 3); ++i) {
        if (n.materials[i] < model->materialCount)
            model->materials[n.materials[i]].texture = n.firstTexture + static_cast<uint32_t>(step % n.frames);
    }
}

void ShowPastSteps(TaskWork* tw) {
    // The act's three nodes share one step, and each reduces it to its own run of pictures.
    for (int i = 0; i < kPastNodesPerAct; ++i) ShowPastStep(PastField.nodes[FirstPastNode(tw) + i], PastStep(tw));
}

// Its first pass puts the act's materials on their first pictures; every
// pass after shows the next picture of the run.
void PastWaterExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        PastStep(tw) = 0;
        tw->mode = 1;
    } else {
        // The step wraps at the first node's run, with at least 1 so that the division holds. If
        // that run is 8 and another node has 3, the other shows 0, 1, 2, 0, 1, 2, 0, 1 and then
        // starts again.
        PastStep(tw) = (PastStep(tw) + 1) % std::max<int32_t>(1, PastField.nodes[FirstPastNode(tw)].frames);
    }
    ShowPastSteps(tw);
    ScrollPastWater();
}

} // namespace

// Acts 1 and 2 start at nodes 0 and 3. Other values are clamped to the nearer of the two, so act 0
// animates act 1's nodes.
Task* CreatePastWaterAnimation(int act) {
    Task* t = CreateTask(kTaskWork, 2, PastWaterExec);
    if (t != nullptr && t->work != nullptr)
        FirstPastNode(t->work) = static_cast<uint32_t>(kPastNodesPerAct * (std::clamp(act, 1, 2) - 1));
    return t;
}
