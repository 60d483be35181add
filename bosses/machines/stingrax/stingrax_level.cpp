// Level 20's level and background tasks: the machine, the title and the
// music at the start, the sky and the two swaying strip layers far below.
#include "bosses/machines/stingrax/stingrax.h"

#include <algorithm>

#include "bosses/robots/zero/zero.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"

namespace {

constexpr Vec3 kStripOrigin{-4000.0f, -418.5f, 0.0f};
constexpr uint8_t kStripRows = 90, kStripSquares = 20;
constexpr float kStripSpacing = 256.0f, kStripSway = 100.0f;

// Counts its own runs: from a counter of 0, the first run makes it 1 and returns, the second makes
// it 2, starts the track and frees the task.
void StingraxMusicExec(Task* task) {
    if (++task->work->workIntA < 2) return;
    SetMusic(kStingraxMusic);
    FreeTask(task);
}

void NullDestructor(Task*) {}

} // namespace

Task* CreateStingraxMusicTask() {
    InitMusic();
    return CreateTask(kTaskWork, 4, StingraxMusicExec);
}

// Fills slot 0, the slot StingraxBgDisplay later hands to the strip drawing. The fields are
// written before the reset, so the reset runs on the new layout.
void SetStingraxStripLayer() {
    SegmentChainSlot& s = SegmentChainSlots[0];
    s.origin = kStripOrigin;
    s.strips = kStripRows;
    s.quadsPerStrip = kStripSquares;
    s.quadSize = kStripSpacing;
    s.waveAmplitude = kStripSway;
    ResetSegmentChain(0);
}

void StingraxLevelTask(Task* task) {
    TaskWork* tw = task->work;
    SetCameraFlag4(0);
    // StingraxLevelInit sets mode to 1, so the setup runs once, while the camera flag above is
    // cleared on every run.
    if (tw->mode == 0) StingraxLevelInit(task);
}

void StingraxLevelInit(Task* task) {
    CreateStingrax();
    CreateBossTitle("STINGRAX", -1, 240, 120);
    CreateStingraxMusicTask();
    task->work->mode = 1;
    SetStingraxStripLayer();
    // A retry keeps the hint's done mark; only a first try clears it.
    if (GetStageRetryCount() == 0) StingraxHintDone = 0;
}

void StingraxBgTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        SetStingraxFog();
        task->destructor = NullDestructor;
        task->display = StingraxBgDisplay;
        tw->mode = 1;
    }
    StingraxBgDisplay(task);
}

void StingraxBgDisplay(Task*) {
    // While further logic passes are pending nothing is drawn, so a frame with several passes
    // draws on the last one.
    if (LogicPassesLeft != 0) return;
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    FogOff();
    if (StingraxData.sky != nullptr) {
        SetTexlist(StingraxData.skyTexlist);
        // The cull test takes one factor for three axes, so it gets the largest: scales of 1.0,
        // 1.5 and 1.2 give 1.5.
        const float scale = std::max({StageColourScale[0], StageColourScale[1], StageColourScale[2]});
        kvPushMatrix(nullptr);
        // Following the camera in x and z keeps the sky from ever coming nearer; its height stays
        // at 0.
        kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        DrawObjectCulled(StingraxData.sky, scale);
        kvPopMatrix1();
    }
    FogOn();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    // Queued even when there is no sky model, after fog and the A range are set again.
    LateDrawCallback(DrawStingraxStripLayers, 0, -7952.0f, 1);
}

// The two layers stay at the slot's origin in the world, drawn with the
// level's own land list.
void DrawStingraxStripLayers(uint32_t slot) {
    DrawArenaStripLayers({Level::Stingrax, StingraxData.landTexlist, 100, 101, static_cast<int32_t>(slot), 1.0f,
                          false});
}
