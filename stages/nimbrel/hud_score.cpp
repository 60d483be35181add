// The shooting stage's score with its chain multiplier, the count of
// destroyed targets, the aircraft's energy and the HUD that shows them. The
// score becomes the result points, the share of destroyed targets the extra
// result value.
#include <algorithm>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "platform/kv/primitives.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

// Matches the maximum of 99999 in the score record below.
constexpr int32_t kMaxNimbrelScore = 99999;
constexpr int32_t kMaxChain = 10;
constexpr int32_t kChainFrames = 60;
constexpr float kStartEnergy = 5.0f;
constexpr int8_t kGaugeCells = 5;
// One cell takes 60 steps, so the five cells fill in about 300.
constexpr float kGaugeRate = 1.0f / 60.0f;

// Not constant: the HUD task writes the current score into its value before drawing.
HudNumberRecord ScoreNumber = {
    HudNumberFlagA::UseScale | HudNumberFlagA::ClampToMaximum | HudNumberFlagA::LeadingZeros,
    HudNumberFlagB::NoYOffset | HudNumberFlagB::AlignLeft, 99999, 0, 104.0f, 48.0f, 1.0f, 0xFFFFFFFF};

void StoreResultPoints() { ResultPoints = static_cast<uint32_t>(NimbrelStage.score); }

void DrawNimbrelHud(Task*) {
    if (LogicPassesLeft != 0) return;
    HudRingsRowFlag = -1;
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    Draw2DParams origin{};
    Set2DOriginScaled(&origin);
    if (NimbrelModels.hud != nullptr) {
        Sprite label{};
        label.position = {24.0f, 52.0f, 0.0f};
        label.scaleX = label.scaleY = 1.0f;
        label.texlist = NimbrelModels.hud;
        label.frames = NimbrelModels.hudFrames;
        LateDrawScreenSprite(&label, 6, 22047.0f, 0x22, 4);
    }
    DrawHudNumberRecord(&ScoreNumber);
    // Back to ordinary alpha blending, so the mode set above does not carry over into later
    // drawing.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}

// ---- energy gauge ----

struct GaugePlace {
    float x, y;
};
GaugePlace GaugeAt{288.0f, 420.0f};

// Queues one frame of the HUD sprite; the frame numbers used below index the same table as the
// score label.
void QueueGaugePiece(int32_t frame, float x, float y, float depth, uint32_t attributes) {
    Sprite s{};
    s.position = {x, y, 0.0f};
    s.scaleX = s.scaleY = 1.0f;
    s.texlist = NimbrelModels.hud;
    s.frames = NimbrelModels.hudFrames;
    LateDrawScreenSprite(&s, frame, depth, attributes, 4);
}

// Builds the gauge from right to left, starting at x 276, with 32 units per cell. The frame is
// drawn first from gaugeWidth, then the bar over it from gaugeShown.
void DrawEnergyGauge(Task*) {
    if (LogicPassesLeft != 0 || static_cast<int8_t>(HudHidden) < 0) return;
    if (NimbrelModels.hud == nullptr) return;
    const NimbrelStageState& s = NimbrelStage;
    const float bottom = 480.0f * ScreenScaleY;
    const float cells = static_cast<float>(s.gaugeCells);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    QueueGaugePiece(5, 288.0f - 32.0f * cells - 24.0f, bottom - 60.0f - 32.0f, -1.1f, 0x22);
    QueueGaugePiece(0, 276.0f, bottom - 60.0f, -1.0f, 0x26);
    float x = 276.0f;
    const int32_t body = static_cast<int32_t>(s.gaugeWidth * 32.0f);
    // A width of 5 cells is 160 units, so ten pieces of 16 bring x to 116, and the closing cap
    // goes at 104.
    for (int32_t i = 0; i + 16 <= body; i += 16) {
        x -= 16.0f;
        QueueGaugePiece(1, x, bottom - 60.0f, -1.0f, 0x26);
    }
    if (const int32_t r = body % 16; r > 0) {
        x -= static_cast<float>(r);
        QueueGaugePiece(2, x, bottom - 60.0f, -1.0f, 0x26);
    }
    QueueGaugePiece(0, x - 12.0f, bottom - 60.0f, -1.0f, 0x26);
    // The bar is added onto the frame instead of covering it.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    float bx = 276.0f;
    const int32_t bar = static_cast<int32_t>(s.gaugeShown * 32.0f);
    for (int32_t i = 0; i + 16 <= bar; i += 16) {
        bx -= 16.0f;
        QueueGaugePiece(3, bx, bottom - 60.0f + 7.0f, -1.0f, 0x26);
    }
    // The rest that does not fill a whole piece: 2.3 cells give 73 units, which is four pieces and
    // a rest of 9.
    if (const int32_t r = bar % 16; r > 0) QueueGaugePiece(4, bx - static_cast<float>(r), bottom - 53.0f, -1.0f, 0x26);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    SetTexlist(GetHudTexlist());
}

// Fills the gauge at the start, then lets it follow the energy, and removes itself once the energy
// is gone and the bar has run out.
void NimbrelEnergyGauge(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    const float cells = static_cast<float>(s.gaugeCells);
    switch (tw->mode) {
    case 0:
        s.gaugeShown = 0.0f;
        s.gaugeWidth = cells;
        t->display = DrawEnergyGauge;
        tw->mode = 1;
        break;
    case 1:
        s.gaugeShown = std::min(s.gaugeShown + kGaugeRate, cells);
        // The minimum above stops the value at exactly the cell count, so this test passes when
        // the bar is full. Until then the energy is not looked at.
        if (static_cast<int32_t>(s.gaugeShown) == s.gaugeCells) tw->mode = 2;
        break;
    case 2:
        // A loss drains at one cell per 60 steps and stops at the target; a gain shows at once,
        // because the larger value wins.
        s.gaugeShown = std::max(s.gaugeShown - kGaugeRate, s.gaugeTarget);
        if (s.gaugeTarget <= 0.0f) {
            // With no energy left the frame shrinks along with the bar: 0.5 shown of 5 cells gives
            // a width of 2.5.
            s.gaugeWidth = cells * s.gaugeShown;
            if (s.gaugeShown <= 0.0f) {
                DestroyTask(t);
                // Leaves without the draw below, as the task has just been destroyed.
                return;
            }
        }
        break;
    default:
        break;
    }
    DrawEnergyGauge(t);
}

} // namespace

// Only hits by a shot score and extend the chain; others leave both alone. The multiplier is
// applied before it grows, so three 30-point fighters in one chain give 30, 60 and 90.
void AddNimbrelScore(int32_t points, TaskWork* target) {
    NimbrelStageState& s = NimbrelStage;
    if (NimbrelHitByShot(target)) {
        s.score += points * s.chain;
        s.chain = std::min(s.chain + 1, kMaxChain);
        s.chainTimer = kChainFrames;
    }
    s.score = std::min(s.score, kMaxNimbrelScore);
    StoreResultPoints();
}

void CountNimbrelKill() { NimbrelStage.destroyedTargets += 1.0f; }

// The limits are exclusive: 1799 steps earn 2000, 1800 earn 1000, and 5400 or more earn nothing.
void AddNimbrelFlagshipBonus(int32_t frames) {
    NimbrelStageState& s = NimbrelStage;
    if (frames < 1800) s.score += 2000;
    else if (frames < 3600) s.score += 1000;
    else if (frames < 5400) s.score += 500;
    StoreResultPoints();
}

Task* CreateNimbrelEnergyGauge(int32_t x, int32_t y, int8_t cells) {
    if (x < 1) GaugeAt = {288.0f, 480.0f * ScreenScaleY - 60.0f};
    else GaugeAt = {static_cast<float>(x), static_cast<float>(y)};
    // Has to be set before the gauge's first run, which takes its full width from it.
    NimbrelStage.gaugeCells = cells;
    return CreateTask(kTaskWork, 6, NimbrelEnergyGauge);
}

void NimbrelHudTask(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    if (tw->mode == 0) {
        s.score = 0;
        s.energy = kStartEnergy;
        CreateNimbrelEnergyGauge(288, 420, kGaugeCells);
        s.chainTimer = 0;
        s.chain = 1;
        s.targetTotal = (CurrentLevel == Level::NimbrelA && CurrentAct < 256) ? 91.0f : 176.0f;
        s.destroyedTargets = 0.0f;
        ResultPoints = 0;
        ExtraResultValue = 0;
        t->display = DrawNimbrelHud;
        tw->mode = 1;
    }
    // The chain ends when 60 steps pass without a new hit by a shot. While idle, the timer is held
    // at 0 and the multiplier at 1.
    if (--s.chainTimer <= 0) {
        s.chainTimer = 0;
        s.chain = 1;
    }
    ScoreNumber.value = static_cast<uint32_t>(s.score);
    // The gauge task never reads the energy itself; this copy is what it follows.
    s.gaugeTarget = s.energy;
    DrawNimbrelHud(t);
    const float percent = s.destroyedTargets / s.targetTotal * 100.0f;
    // Copies the bits of the float instead of converting it, so a reader has to copy them back the
    // same way. All 91 targets of 91 store the pattern of 100.0.
    std::memcpy(&ExtraResultValue, &percent, sizeof percent);
}
