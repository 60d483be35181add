/*
 * Turns CurrentStageFog into either device fog or a stack of translucent full-screen rectangles,
 * with FogEmulationFlags choosing between them. FogOn builds or reuses the fog table and raises
 * StageFogActive, which FogEmulationRunning tests before layers are queued around the flush.
 * FogTableRange remembers what the loaded table holds, so code that loads another table must
 * update it too. Fog switching and layer drawing do nothing until LogicPassesLeft reaches zero.
 */
#include "core/draw/stage_fog.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "platform/kv/device.h"
#include "platform/kv/fog.h"

StageFog CurrentStageFog{};
int32_t FogLayerCount = 32;
float StageFogTable[128];
// viewDepth does not return positive values, so these starting values match no stage range and the
// first table request is sure to build one.
float FogTableRange[2] = {65535.0f, 65535.0f};
float FogEmulationRangeA[2];
float FogEmulationRangeB[2];
float StageColourScale[3] = {1.0f, 1.0f, 1.0f};

namespace {

// The range of the reset table: its fog lies beyond any reachable depth.
constexpr float kNoFogRange = -65535.0f;

// The library takes negative view depths.
float viewDepth(float distance) { return distance > 0.0f ? -distance : distance; }

} // namespace

int32_t ApplyStageFog() {
    if (FogEmulationFlags & kFogEmulationSetting) return 1;
    const float nearZ = viewDepth(CurrentStageFog.nearZ), farZ = viewDepth(CurrentStageFog.farZ);
    kvSetFogColor(CurrentStageFog.color);
    if (nearZ != FogTableRange[0] || farZ != FogTableRange[1]) {
        kvBuildFogTable(StageFogTable, nearZ, farZ);
        kvSetFogTable(StageFogTable);
    }
    FogTableRange[0] = nearZ;
    FogTableRange[1] = farZ;
    return 1;
}

void FogOn() {
    if (LogicPassesLeft != 0) return;
    if ((CurrentStageFog.mode & 0xFF) == 0) {
        ResetFogTable();
        kvDisableFog();
        return;
    }
    ApplyStageFog();
    // StageFogActive is raised in both cases: under emulation the device fog stays off, but the
    // flag is what lets the layers be queued.
    if (FogEmulationFlags & kFogEmulationSetting) {
        kvDisableFog();
    } else {
        kvEnableFog();
    }
    StageFogActive = 1;
}

void FogOff() {
    if (LogicPassesLeft != 0) return;
    StageFogActive = 0;
    kvDisableFog();
}

void ResetFogTable() {
    if (FogTableRange[0] == kNoFogRange && FogTableRange[1] == kNoFogRange) return;
    kvSetFogColor(0);
    kvBuildFogTable(StageFogTable, kNoFogRange, kNoFogRange);
    kvSetFogTable(StageFogTable);
    FogTableRange[0] = FogTableRange[1] = kNoFogRange;
    kvDisableFog();
}

void DrawFogEmulationLayers(int32_t drawNow) {
    if (LogicPassesLeft != 0 || FogLayerCount <= 0) return;
    const float nearZ = viewDepth(CurrentStageFog.nearZ), farZ = viewDepth(CurrentStageFog.farZ);
    const int32_t n = FogLayerCount;
    // With 32 layers the step is 0x07F80000: the farthest layer is opaque at farZ, the next has
    // alpha byte 0xF7, and layer 0 has 0x07 at nearZ. For a range of -100 to -420, layer 30 lies
    // at -400.
    const uint32_t step = 0xFF000000u / static_cast<uint32_t>(n);
    const uint32_t rgb = CurrentStageFog.color & 0xFFFFFF;
    const float width = 640.0f * ScreenScaleX, height = 480.0f * ScreenScaleY;
    uint32_t alpha = 0xFF000000u;

    kvSetZWrite(0);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    for (int32_t i = n - 1; i >= 0; --i) {
        float depth = farZ;
        if (i != n - 1) {
            alpha -= step;
            depth = nearZ + (farZ - nearZ) / static_cast<float>(n) * static_cast<float>(i);
        }
        const uint32_t color = (alpha & 0xFF000000u) | rgb;
        if (drawNow) {
            const uint32_t saved = FogEmulationFlags;
            FogEmulationFlags &= ~kFogEmulationArmed;
            DrawRect2D(0.0f, 0.0f, width, height, depth, color);
            FogEmulationFlags = saved;
        } else {
            LateDrawRect2D(0.0f, 0.0f, width, height, depth, color, 0);
        }
    }
    kvSetZWrite(1);
}

bool FogEmulationRunning() {
    return (FogEmulationFlags & kFogEmulationActive) == kFogEmulationActive && StageFogActive != 0;
}

void BeginFogEmulationFlush() {
    if (!FogEmulationRunning()) return;
    DrawFogEmulationLayers(0);
    SetNearFarPlanes(FogEmulationRangeB[0], FogEmulationRangeB[1]);
}

// Tests the same condition as BeginFogEmulationFlush, so the fog flags must not change between the
// two calls, or the stage's planes are not put back.
void EndFogEmulationFlush() {
    if (FogEmulationRunning()) SetNearFarPlanes(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void FogEmulationPass(float nearZ, float farZ) {
    SetNearFarPlanes(nearZ, farZ);
    if (FogEmulationRunning()) DrawFogEmulationLayers(0);
}
