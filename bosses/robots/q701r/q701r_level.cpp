// Level 25: the tasks that load the Q701R fight and draw its sky and the
// two swaying cloud layers under the floating arena; the fog, the clip edit
// of the arena, the fight's one-time hint, the level's packs and its land.
//
// Program data built here (our own where the game's data would give it):
// the arena's land, the floating arena of ZERO's fight in the pack
// "Q701R_TIKEI" with its floor at 742.09; and the sky node, a textured ceiling of
// "Q701R_BG".
#include <cstdlib>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/robots/floating_arena.h"
#include "bosses/robots/q701r/q701r.h"
#include "bosses/robots/zero/zero.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "events/particle_bursts.h"
#include "fields/field_control.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "stages/common/quad_models.h"

TexList Q701RTexList;
static TexList Q701RBgTexList;
// Level 25's land (the program's own: see above).
static LandTable Q701RArenaLandTable;
uint32_t Q701RHintShown = 0;
uint32_t Q701RFightStartTime = 0;

namespace {

constexpr int32_t kFightMusic = 9;
constexpr int32_t kHintVoice = 1936;
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kFloor = 742.09f;
constexpr uint16_t kArenaTableFlags = 9;

// One row per cliplevel value; all three rows are equal.
struct Q701RFogRow {
    StageFog fog;
    float backgroundNear, backgroundFar, stageNear, stageFar;
    float skyScale[3];
};
constexpr Q701RFogRow kFogRows[3] = {
    {{-74.0f, 8756.0f, 0xFF6593BB, 1}, -1.0f, -8500.0f, -1.0f, -4700.0f, {1.0f, 1.0f, 1.0f}},
    {{-74.0f, 8756.0f, 0xFF6593BB, 1}, -1.0f, -8500.0f, -1.0f, -4700.0f, {1.0f, 1.0f, 1.0f}},
    {{-74.0f, 8756.0f, 0xFF6593BB, 1}, -1.0f, -8500.0f, -1.0f, -4700.0f, {1.0f, 1.0f, 1.0f}},
};
float SkyScale[3] = {1.0f, 1.0f, 1.0f};
// The cliplevel setting as the start-up gave it (the fog's row).
int32_t ClipRow = 0;

const HintPage kHintPages[] = {
    {"\tAim for the weak point on its back!", 100},
    {nullptr, 0},
};

QuadModelStore Store;
std::vector<LandEntry> Entries;
LandEntry* ArenaEntriesAll = nullptr;
ObjectNode* SkyNode = nullptr;
TexList ArenaTerrainTexlist;
bool Built = false;

void BuildArena() {
    BuildFloatingArenaEntries(Store, Entries, kFloor, 8, FloatingArenaFloor::Open);
    ArenaEntriesAll = Entries.data();
    Q701RArenaLandTable = {static_cast<int16_t>(Entries.size()), 0, kArenaTableFlags, 0, 8000.0f, ArenaEntriesAll,
                           nullptr, "Q701R_TIKEI", nullptr, 0};
    // The sky: a ceiling high over the arena, moved with the camera; flags
    // 0x17 (no translation, rotation or scale; children skipped).
    Model* sky = Store.Grid({-8000.0f, 2600.0f, -8000.0f}, {4000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4000.0f}, 4, 4, 2,
                            kLandAttributes);
    SkyNode = Store.Node(sky);
    SkyNode->flags = 0x17;
}

} // namespace

static const HintPage* const Q701RHintLists[5] = {kHintPages, kHintPages, kHintPages, kHintPages, kHintPages};

// The four slots (the boss's pack in the first), then the gauge, the
// title's font (the entry without a pack name) and the pictures of the
// bursts where the robot is hit (the shared burst emitter's list).
static TexPackTableEntry Q701RTexPacks[] = {
    {"Q701R", &Q701RTexList},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {"Q701R_PARTICLE", &ParticleBurstTexlist},
    {nullptr, nullptr},
};

void BindQ701RStageData() {
    if (!Built) {
        Built = true;
        BuildArena();
    }
    Q701RArenaLandTable.texlist = &ArenaTerrainTexlist;
    LandTableSlots[Level::Q701R * kLandActCount] = &Q701RArenaLandTable;
    StageObjectTexTable[Level::Q701R] = Q701RTexPacks;
}

const LandTable* Q701RArenaLand() { return Built ? &Q701RArenaLandTable : nullptr; }

void ApplyClipLevelToQ701R(int32_t clipLevel) {
    ClipRow = clipLevel < 0 ? 0 : (clipLevel > 2 ? 2 : clipLevel);
    if (Built) ApplyClipLevelToFloatingArena(Q701RArenaLandTable, ArenaEntriesAll, clipLevel);
}

uint32_t Q701RTimeStamp() {
    uint8_t minutes = 0, seconds = 0, frames = 0;
    GetTime(&minutes, &seconds, &frames);
    return (minutes * 60u + seconds) * 100u + frames;
}

// ---- the level task ----

void Q701RLevelTask(Task* task) {
    if (++task->work->mode >= 2) {
        task->work->mode = 0;
        task->exec = Q701RLevelExec;
    }
}

void Q701RLevelExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        task->destructor = TurnFogOff;
        tw->mode = 1;
        break;
    case 1:
        if (IsEventRunning() == 0) tw->mode = 2;
        break;
    case 2:
        // A model file that is missing or bad refuses the fight: no boss.
        if (LoadQ701rModelFile()) CreateQ701RBoss();
        InitMusic();
        SetMusic(kFightMusic);
        SetCameraFlag4(0);
        if (GetStageRetryCount() == 0) Q701RHintShown = 0;
        tw->mode = 3;
        break;
    default:
        break;
    }
}

void UpdateQ701RHint(Task* task) {
    if (Q701RHintShown != 0) return;
    const Q701RBossWork* w = Q701RWorkOf(task);
    if (w == nullptr) return;
    if (w->hitPoints == 4.0f) {
        if (GetStageRetryCount() == 0) return;
        const int64_t apart = std::llabs(static_cast<int64_t>(Q701RTimeStamp()) - Q701RFightStartTime);
        if (apart <= 6000) return;
        ShowHintMessages(Q701RHintLists[TextLanguage < 5 ? TextLanguage : 1], kHintVoice);
    }
    Q701RHintShown = 1;
}

// ---- the background ----

void SetQ701RFog() {
    const Q701RFogRow& r = kFogRows[ClipRow];
    CurrentStageFog = r.fog;
    FogEmulationRangeB[0] = r.backgroundNear;
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
    for (int i = 0; i < 3; ++i) SkyScale[i] = r.skyScale[i];
}

void ReleaseQ701RBgTextures(Task*) { ReleaseTexlistSafe(&Q701RBgTexList); }

void Q701RBgTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        LoadPvm("Q701R_BG", &Q701RBgTexList);
        task->destructor = ReleaseQ701RBgTextures;
        task->display = Q701RBgDisplay;
        SetQ701RFog();
        tw->mode = 1;
        SetZeroArenaStart();
    }
    Q701RBgDisplay(task);
}

void Q701RBgDisplay(Task*) {
    DrawQ701RSky();
    if (LogicPassesLeft == 0) LateDrawCallback(DrawQ701RCloudLayers, 0, -7952.0f, 1);
}

void DrawQ701RSky() {
    if (LogicPassesLeft != 0 || SkyNode == nullptr) return;
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    SaveDrawControl();
    kvSetDrawControl((kvDrawControl & ~64u) | 20u);
    SaveAttrMasks();
    SetAttrMaskBits(0, 0x2000000);
    FogOff();
    SetTexlist(&Q701RBgTexList);
    SetMaterial(0.0f, 0.8f, 0.8f, 0.8f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
    kvScale(nullptr, SkyScale[0], SkyScale[1], SkyScale[2]);
    DrawObject(SkyNode);
    kvPopMatrix1();
    FogOn();
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void DrawQ701RCloudLayers(uint32_t) {
    DrawArenaStripLayers({Level::Q701R, Q701RArenaLandTable.texlist, 78, 79, 0, 2.0f, true});
}
