// Level 23: the tasks that load the ZERO fight and draw its sky and the two
// swaying strip layers under the floating arena; the arena's fog, its pack
// table and its land.
//
// Program data built here (our own where the game's data would give it):
// the arena's land, a table of 50 entries in the pack "Q701R_TIKEI": the
// four pieces round the arena at 681.5 (entries 0-3 and again 46-49, as
// the clip level picks one set) and 42 tiles of the floor at 742.09, a
// square reaching 232 from the centre every way, which the fence's circle
// of 190 stands on; and the sky, a textured ceiling of "Q701R_BG".
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/robots/floating_arena.h"
#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "events/event_runtime.h"
#include "fields/field_control.h"
#include "host/trace.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"
#include "core/draw/model_drawers.h"

TexList ZeroTexList;
static TexList ZeroArenaTexList;
uint32_t ZeroHintShown = 0;

namespace {

constexpr int32_t kFightMusic = 35;
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;

struct ZeroFogRow {
    StageFog fog;
    float backgroundNear, backgroundFar, stageNear, stageFar;
    float skyScale[3];
};
constexpr ZeroFogRow kFogRow = {{-74.0f, 8756.0f, 0xFF6593BB, 1}, -1.0f, -8400.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}};

// The strip layers' settings.
constexpr Vec3 kStripOrigin{-4000.0f, 415.0f, -4000.0f};
constexpr uint8_t kStripRows = 30;
constexpr float kStripSpacing = 512.0f;
constexpr float kStripSway = 50.0f;

// The land's animated entry: a beacon on a mast at the floor's far corner,
// its lamp turning once in 120 frames (picture 8 of the arena's list).
constexpr Vec3 kBeaconAt{-220.0f, kZeroFloor, kZeroCentreZ - 220.0f};
constexpr uint32_t kBeaconFrames = 120;
MotionKeyRotation BeaconTurn[2] = {{0, 0, 0, 0}, {kBeaconFrames - 1, 0, 65535, 0}};
MotionKeyEntry BeaconKeys[4];
Motion BeaconMotion;
Action BeaconAction;
LandAnimEntry BeaconEntry;

QuadModelStore Store;
std::vector<LandEntry> Entries;
LandTable ArenaTable;
LandEntry* ArenaEntriesAll = nullptr;
ObjectNode* SkyNode = nullptr;
bool Built = false;

// The mast holds still; the lamp on it (its child) turns about y.
void BuildBeacon() {
    ObjectNode* mast = box_models::BoxNode(4.0f, 120.0f, 4.0f, 8);
    ObjectNode* lamp = box_models::BoxNode(16.0f, 10.0f, 4.0f, 8);
    mast->position = kBeaconAt;
    lamp->position = {0.0f, 120.0f, 0.0f};
    mast->child = lamp;
    // One angle list per walked node: none for the mast, the turn for the lamp.
    BeaconKeys[0].list = nullptr;
    BeaconKeys[1].count = 0;
    BeaconKeys[2].list = BeaconTurn;
    BeaconKeys[3].count = 2;
    BeaconMotion = {BeaconKeys, kBeaconFrames, kKeyAngles, 1};
    BeaconAction = {mast, &BeaconMotion};
    BeaconEntry = {0.0f, 1.0f, static_cast<float>(kBeaconFrames), mast, &BeaconAction, nullptr};
}

void BuildArena() {
    BuildFloatingArenaEntries(Store, Entries, kZeroFloor, 0, FloatingArenaFloor::Fenced);
    ArenaEntriesAll = Entries.data();
    BuildBeacon();
    ArenaTable = {static_cast<int16_t>(Entries.size()), 1, 0xD, 0, 8000.0f, ArenaEntriesAll, &BeaconEntry, "Q701R_TIKEI",
                  nullptr, 0};
    // The sky: a ceiling high over the arena, moved with the camera.
    Model* sky = Store.Grid({-8000.0f, 2600.0f, -8000.0f}, {4000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4000.0f}, 4, 4, 0,
                            kLandAttributes);
    SkyNode = Store.Node(sky);
}

TexList ArenaTerrainTexlist;

} // namespace

// The four slots (ZERO's pack in the first), then the gauge and the
// title's font (the entry without a pack name).
static TexPackTableEntry ZeroTexPacks[] = {
    {"ZMECH", &ZeroTexList},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindZeroStageData() {
    if (!Built) {
        Built = true;
        BuildArena();
    }
    ArenaTable.texlist = &ArenaTerrainTexlist;
    LandTableSlots[Level::Zero * kLandActCount] = &ArenaTable;
    StageObjectTexTable[Level::Zero] = ZeroTexPacks;
}

void ApplyClipLevelToZeroArena(int32_t clipLevel) {
    if (Built) ApplyClipLevelToFloatingArena(ArenaTable, ArenaEntriesAll, clipLevel);
}

// ---- the level task ----

void ZeroLevelTask(Task* task) {
    SetCameraFlag4(0);
    if (++task->work->mode >= 2) {
        task->work->mode = 0;
        task->exec = LoadZeroArena;
    }
}

void LoadZeroArena(Task* task) {
    TaskWork* tw = task->work;
    SetCameraFlag4(0);
    switch (tw->mode) {
    case 0:
        task->destructor = TurnFogOff;
        tw->mode = 1;
        break;
    case 1:
        if (IsEventRunning() == 0) tw->mode = 2;
        break;
    case 2:
        // No model file, no fight: the arena stays empty.
        if (LoadZeroModelFile()) InitBossZero();
        InitMusic();
        SetMusic(kFightMusic);
        if (GetStageRetryCount() == 0) ZeroHintShown = 0;
        tw->mode = 3;
        break;
    default:
        break;
    }
}

void ApplyZeroArenaFog() {
    const ZeroFogRow& r = kFogRow;
    CurrentStageFog = r.fog;
    FogEmulationRangeB[0] = r.backgroundNear;
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
}

void SetZeroArenaStart() {
    SegmentChainSlot& s = SegmentChainSlots[0];
    s.origin = kStripOrigin;
    s.strips = kStripRows;
    s.quadsPerStrip = kStripRows;
    s.quadSize = kStripSpacing;
    s.waveAmplitude = kStripSway;
    ResetSegmentChain(0);
}

void ReleaseZeroArenaTextures(Task*) { ReleaseTexlistSafe(&ZeroArenaTexList); }

void ZeroBackgroundTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        LoadPvm("Q701R_BG", &ZeroArenaTexList);
        ApplyZeroArenaFog();
        task->destructor = ReleaseZeroArenaTextures;
        task->display = DrawZeroBackground;
        tw->mode = 1;
        SetZeroArenaStart();
    }
    DrawZeroBackground(task);
}

void DrawZeroBackground(Task*) {
    DrawZeroSky();
    if (LogicPassesLeft == 0) LateDrawCallback(DrawZeroArenaPlane, 0, -7952.0f, 1);
}

void DrawZeroSky() {
    if (LogicPassesLeft != 0 || SkyNode == nullptr) {
        ResetMaterial();
        return;
    }
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    SaveDrawControl();
    kvSetDrawControl((kvDrawControl & ~64u) | 20u);
    SaveAttrMasks();
    SetAttrMaskBits(0, 0x2000000);
    FogOff();
    SetTexlist(&ZeroArenaTexList);
    SetMaterial(0.0f, 0.8f, 0.8f, 0.8f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
    DrawObjectCulled(SkyNode, 1.0f);
    kvPopMatrix1();
    FogOn();
    RestoreAttrMasks();
    RestoreDrawControl();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    ResetMaterial();
}

void DrawArenaStripLayers(const ArenaStripLayers& layers) {
    if (CurrentLevel != layers.level || layers.slot < 0 || layers.slot >= kSegmentChainSlots) return;
    const SegmentChainSlot& s = SegmentChainSlots[layers.slot];
    const int quads = std::min<int>(s.quadsPerStrip, kSegmentChainMaxQuads);
    const StripVertex* v = SegmentChainVertices[s.block < kSegmentChainSlots ? s.block : layers.slot];
    StripVertex3D strip[kSegmentChainMaxQuads * 4];
    for (int k = 0; k < 4 * quads; ++k) strip[k] = {v[k].x, v[k].y, v[k].z, v[k].u, v[k].v, v[k].colour};
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    FogOff();
    kvPushMatrix(nullptr);
    if (layers.followCamera) kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
    kvScale(nullptr, layers.scale, 1.0f, layers.scale);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    if (layers.texlist != nullptr) SetTexlist(layers.texlist);
    kvBegin3DStrips(1);
    const float sway = kvSin(static_cast<Angle>(FrameCount * 64u)) * s.waveAmplitude;
    kvTranslate(nullptr, s.origin.x + sway, s.origin.y, s.origin.z + sway);
    const int32_t textures[2] = {layers.lowerTexture, layers.upperTexture};
    for (int layer = 0; layer < 2; ++layer) {
        kvPushMatrix(nullptr);
        if (layer == 0) kvTranslate(nullptr, 0.5f * sway, -40.0f, 0.5f * sway);
        SelectTexture(static_cast<uint32_t>(textures[layer]));
        for (int row = 0; row < s.strips; ++row) {
            kvDrawStrip3DVertices(strip, 4 * quads);
            kvTranslate(nullptr, s.quadSize, 0.0f, 0.0f);
        }
        kvPopMatrix1();
    }
    kvEnd3DStrips();
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    FogOn();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void DrawZeroArenaPlane(uint32_t) {
    DrawArenaStripLayers({Level::Zero, ArenaTable.texlist, 78, 79, 0, 2.0f, true});
}
