/*
 * Counts down the time left in Jackorra's table bonuses and shows it as two digits on panels in
 * the scene. CreateBonusTimer stores the frames in the task's work; each pass ModeTimer (TableA)
 * or LampTimer (TableB) checks the act, stops short while timers are frozen, then lowers the count
 * and draws. A timer that ends frees its task and clears its bits in JackorraState.flags. Mode 1
 * also keeps the shower's rings as child tasks. The panel positions are picked by mode or lamp,
 * and DrawPlaces draws both sorts.
 */
#include "stages/jackorra/bonus_timers.h"

#include <array>

#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/rings.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "stages/jackorra/jackorra.h"

Model* BonusPanelQuad = nullptr;
int BonusPanelsDrawn = 0;

// Pairs of x and z; the height is kShowerRingHeight for all of them.
const float ShowerRingPlaces[kShowerRingCount][2] = {
    {95.5f, -59.41f},   {90.01f, -49.67f},  {71.23f, -146.54f}, {99.89f, -71.54f},
    {101.33f, -85.67f}, {101.43f, -99.69f}, {102.29f, -113.68f}, {86.42f, -140.64f},
    {53.35f, -152.36f}, {36.03f, -156.05f}, {14.09f, -162.95f}, {-4.88f, -162.63f},
    {-22.6f, -162.97f}, {84.13f, -37.98f},  {101.54f, -131.7f}, {-41.27f, -163.6f},
};

namespace {

constexpr int kMaxPanels = 2;
struct PanelPlaces {
    int count;
    Vec3 at[kMaxPanels];
};
// Modes 0-5 (mode 0's two and mode 2's by the gate step are chosen below),
// then lamps 0-3.
constexpr PanelPlaces kModePanels[6] = {
    {2, {{-19.0f, 30.0f, -94.5f}, {60.0f, 30.0f, -52.0f}}},
    {1, {{92.0f, 30.0f, -54.0f}}},
    {1, {{-1.0f, 30.0f, -103.0f}}},
    {2, {{-74.0f, 30.0f, -136.0f}, {8.0f, 30.0f, 163.0f}}},
    {1, {{95.0f, 30.0f, -6.0f}}},
    {1, {{27.0f, 30.0f, -103.0f}}},
};
// Picked by gateBonusStep for mode 2; the last entry serves every step from 3 up.
constexpr Vec3 kGatePanels[4] = {{-1.0f, 30.0f, -103.0f}, {92.0f, 30.0f, -54.0f}, {44.0f, 30.0f, -68.0f},
                                 {-94.0f, 30.0f, -136.0f}};
constexpr Vec3 kLampPanels[4] = {{-650.5f, -225.0f, -15.0f}, {-568.0f, -205.0f, -5.0f}, {-605.5f, -215.0f, 8.5f},
                                 {-520.0f, -215.0f, -52.0f}};
constexpr float kPanelScale = 2.0f, kDigitScale = 0.3f;
constexpr int32_t kHalfTurn = 32768;
constexpr uint32_t kModeThreeExtraBit = 1u << 0;
constexpr int16_t kTableAStamp = Level::Jackorra * 256 + JackorraAct::TableA;
constexpr int16_t kTableBStamp = Level::Jackorra * 256 + JackorraAct::TableB;

bool OnAct(int16_t stamp) { return CurrentLevel * 256 + (CurrentAct & 0xFF) == stamp; }

uint32_t ModeBits(int mode) {
    // Mode 2 gives ModeFirst << 2. Mode 3 has bit 0 besides its own, and both must be cleared when
    // its timer ends.
    uint32_t bits = JackorraFlag::ModeFirst << mode;
    if (mode == 3) bits |= kModeThreeExtraBit;
    return bits;
}

PanelPlaces ModePanelPlaces(int mode) {
    PanelPlaces p = kModePanels[mode];
    if (mode == 0) {
        // Bit 9 drops the first panel, bit 10 both.
        if (JackorraState.flags & JackorraFlag::PanelMode0Both) return {0, {}};
        if (JackorraState.flags & JackorraFlag::PanelMode0First) return {1, {kModePanels[0].at[1]}};
    }
    if (mode == 2) p.at[0] = kGatePanels[JackorraState.gateBonusStep < 3 ? JackorraState.gateBonusStep : 3];
    return p;
}

// One panel: the quad turned to the camera, then the two digits on its face.
void DrawPanel(const Vec3& at, PanelDigits d) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvScale(nullptr, kPanelScale, kPanelScale, kPanelScale);
    // Follows the camera's turn about the upright axis only, so panels stay upright when it tilts.
    if (CameraData.angleY != 0) kvRotateY(nullptr, CameraData.angleY);
    if (BonusPanelQuad != nullptr) LateDrawModelCulled(BonusPanelQuad, 1, kPanelScale);
    // The half turn flips y and z, so the negative moves below go up the panel and out from its
    // face.
    kvRotateX(nullptr, kHalfTurn);
    Sprite digit{{0, 0, 0}, kDigitScale, kDigitScale, 0, DigitTexlist, DigitFrames};
    kvTranslate(nullptr, -9.0f, -9.0f, -0.1f);
    if (DigitTexlist != nullptr) LateDrawWorldSprite(&digit, SpriteInModel{{0, 0, 0}}, d.tens, 32, 0);
    // Adds to the move before it: the units stand at x 0, 9 to the right of the tens, and 0.2 off
    // the face.
    kvTranslate(nullptr, 9.0f, 0.0f, -0.1f);
    if (DigitTexlist != nullptr) LateDrawWorldSprite(&digit, SpriteInModel{{0, 0, 0}}, d.units, 32, 0);
    kvPopMatrix1();
    ++BonusPanelsDrawn;
}

int DrawPlaces(TaskWork* tw, const PanelPlaces& p) {
    GetJackorraTexlist(kTableTexlistId);
    const PanelDigits d = BonusPanelDigits(BonusFramesLeft(tw));
    for (int i = 0; i < p.count; ++i) DrawPanel(p.at[i], d);
    return p.count;
}

// The shower lays its 16 rings again once all are taken, and pays 20.
bool LayShowerRings(Task* task) {
    // The rings are this timer's children, so having no child means that none is left. This also
    // holds on the first pass, which lays the first set and pays for it.
    if (task->firstChild != nullptr) return false;
    for (const auto& xz : ShowerRingPlaces) {
        Task* ring = CreateChildTask(kTaskWork, RingMain, task);
        if (ring != nullptr) ring->work->position = {xz[0], kShowerRingHeight, xz[1]};
    }
    JackorraState.flags |= JackorraFlag::ShowerPlacedA | JackorraFlag::ShowerPlacedB;
    StartRingPayout(kShowerPayout);
    return true;
}

void EndTimer(Task* task, uint32_t bits) {
    FreeTask(task);
    JackorraState.flags &= ~bits;
}

template <int Mode>
void ModeTimer(Task* task) {
    // A display callback gets only the task, so each mode has a function of its own that knows its
    // panel index.
    static constexpr void (*kDisplays[6])(Task*) = {BonusTimerPanelDisplay0, BonusTimerPanelDisplay1,
                                                    BonusTimerPanelDisplay2, BonusTimerPanelDisplay3,
                                                    BonusTimerPanelDisplay4, BonusTimerPanelDisplay5};
    TaskWork* tw = task->work;
    task->display = kDisplays[Mode];
    // Tested before the frozen flag, so leaving the table ends a frozen timer as well.
    if (!OnAct(kTableAStamp)) {
        EndTimer(task, ModeBits(Mode));
        return;
    }
    if (JackorraState.flags & JackorraFlag::TimersFrozen) return;
    // Ends on the pass that reads 1, so a timer of 600 frames ends on its 600th counted pass. The
    // start value must be at least 1: from 0 the count would go negative and miss this test.
    if (BonusFramesLeft(tw)-- == 1) {
        EndTimer(task, ModeBits(Mode));
        return;
    }
    if (Mode == 1) {
        // The pass that lays rings ends here; the new rings and the panel get their turn on the
        // next one.
        if (LayShowerRings(task)) return;
        RunChildTasks(task);
    }
    DrawBonusTimerPanels(tw, Mode);
}

template <int Lamp>
void LampTimer(Task* task) {
    static constexpr void (*kDisplays[4])(Task*) = {BonusTimerPanelDisplay6, BonusTimerPanelDisplay7,
                                                    BonusTimerPanelDisplay8, BonusTimerPanelDisplay9};
    TaskWork* tw = task->work;
    task->display = kDisplays[Lamp];
    task->destructor = ClearBonusLampBits;
    const uint32_t bit = JackorraFlag::LampFirst << Lamp;
    if (!OnAct(kTableBStamp)) {
        EndTimer(task, bit);
        JackorraState.flags |= JackorraFlag::LampRanOut;
        return;
    }
    if (JackorraState.flags & JackorraFlag::TimersFrozen) return;
    if (BonusFramesLeft(tw)-- == 1) {
        EndTimer(task, bit);
        JackorraState.flags |= JackorraFlag::LampRanOut;
        // Sounds only when the time has run out; leaving the table raises LampRanOut silently.
        PlaySound(kLampRanOutSound, nullptr, 0, 0);
        return;
    }
    DrawBonusLampPanel(tw, 6 + Lamp);
}

} // namespace

int16_t& BonusFramesLeft(TaskWork* tw) { return tw->spareHalf; }

// Rounds down to whole seconds: 599 frames show 09, and the last 59 show 00. Two digits reach 99
// seconds, so 5999 frames is the most that fits.
PanelDigits BonusPanelDigits(int16_t framesLeft) {
    const int32_t seconds = framesLeft / 60;
    return {seconds / 10, seconds % 10};
}

// Only makes the task and sets its time. The flag bits that the timer clears at its end are not
// set here, and the result is null if no task could be made.
Task* CreateBonusTimer(void (*exec)(Task*), int16_t frames) {
    Task* t = CreateTask(kTaskWork, 3, exec);
    if (t != nullptr) BonusFramesLeft(t->work) = frames;
    return t;
}

void BonusTimerMode0Exec(Task* task) { ModeTimer<0>(task); }
void BonusTimerMode1Exec(Task* task) { ModeTimer<1>(task); }
void BonusTimerMode2Exec(Task* task) { ModeTimer<2>(task); }
void BonusTimerMode3Exec(Task* task) { ModeTimer<3>(task); }
void BonusTimerMode4Exec(Task* task) { ModeTimer<4>(task); }
void BonusTimerMode5Exec(Task* task) { ModeTimer<5>(task); }
void BonusLampTimer0Exec(Task* task) { LampTimer<0>(task); }
void BonusLampTimer1Exec(Task* task) { LampTimer<1>(task); }
void BonusLampTimer2Exec(Task* task) { LampTimer<2>(task); }
void BonusLampTimer3Exec(Task* task) { LampTimer<3>(task); }

void ClearBonusLampBits(Task*) {
    // LampFirst * 0xF covers four bits in a row, those of lamps 0 to 3, and not one lamp's bit
    // alone.
    JackorraState.flags &= ~(JackorraFlag::LampFirst * 0xFu);
}

int DrawBonusTimerPanels(TaskWork* tw, int index) {
    // Mode panels show only from the table view. The result is the number of panels drawn, 0 when
    // nothing was.
    if (LogicPassesLeft != 0 || JackorraState.tableCameraPreset != kTableViewPreset) return 0;
    if (index < 0 || index > 5) return 0;
    return DrawPlaces(tw, ModePanelPlaces(index));
}

int DrawBonusLampPanel(TaskWork* tw, int index) {
    // Lamp panels take the indices after the modes, so 7 picks kLampPanels[1]. The camera preset
    // plays no part here.
    if (LogicPassesLeft != 0 || index < 6 || index > 9) return 0;
    return DrawPlaces(tw, {1, {kLampPanels[index - 6]}});
}

// The display callbacks draw from the frames left without lowering them, so the time stands still
// when only they run.
void BonusTimerPanelDisplay0(Task* task) { DrawBonusTimerPanels(task->work, 0); }
void BonusTimerPanelDisplay1(Task* task) { DrawBonusTimerPanels(task->work, 1); }
void BonusTimerPanelDisplay2(Task* task) { DrawBonusTimerPanels(task->work, 2); }
void BonusTimerPanelDisplay3(Task* task) { DrawBonusTimerPanels(task->work, 3); }
void BonusTimerPanelDisplay4(Task* task) { DrawBonusTimerPanels(task->work, 4); }
void BonusTimerPanelDisplay5(Task* task) { DrawBonusTimerPanels(task->work, 5); }
void BonusTimerPanelDisplay6(Task* task) { DrawBonusLampPanel(task->work, 6); }
void BonusTimerPanelDisplay7(Task* task) { DrawBonusLampPanel(task->work, 7); }
void BonusTimerPanelDisplay8(Task* task) { DrawBonusLampPanel(task->work, 8); }
void BonusTimerPanelDisplay9(Task* task) { DrawBonusLampPanel(task->work, 9); }
