/*
 * Draws the pause overlay of a running cartridge and turns pad and key input into resume, restart
 * or a return to the menu. The global HxPaused holds the state: each Exec reads it, then shows or
 * hides the screen and suspends or resumes the machines to match. The widgets point at one shared
 * texture list, which LoadPauseTexlist fills. A separate blinking hint uses the same list and
 * removes itself once a second runner exists.
 */
#include "emulator/screens/pause_screen.h"

#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "emulator/shell/cartridge_run.h"
#include "emulator/shell/mode_ctrl.h"

static TexList PauseTexlist;

namespace {

TexListEntry pauseEntries[kPauseTexCount];

constexpr const char* kPausePacks[5] = {"hxmenu_texlist.pvm", "hxmenu_texlist_us.pvm", "hxmenu_texlist_fr.pvm",
                                        "hxmenu_texlist_sp.pvm", "hxmenu_texlist_ge.pvm"};
constexpr uint8_t kEscapeUsage = 41;
constexpr float kItemStep = 46.0f;
constexpr uint32_t kBoardColour = 0xFF0000FF;
constexpr uint32_t kSelectedBoardColour = 0xFFFF0000;

TAdvertiseBase* Blended(TObject* parent, const HxLayout& layout) {
    auto* w = new TAdvertiseBase(parent, layout);
    w->blend = 1;
    // With blend set, DrawQuad blends whatever the texture's pixel class.
    return w;
}

void PlayConfirm() {
    HxPlaySound(2);
    HxPlaySound(22);
}

// Both runners stand still while the screen is up.
void ForEachRunner(void (THandorixCtrl::*op)(int)) {
    THandorixCtrl* ctrl = ModeCtrl ? ModeCtrl->cartridge : nullptr;
    for (int i = 0; i < 2; ++i) {
        if (ctrl && HxRunnerSlots[i]) (ctrl->*op)(i);
    }
}

} // namespace

void LoadPauseTexlist() {
    PauseTexlist = {pauseEntries, kPauseTexCount};
    // A language of 5 or more falls back to entry 1.
    LoadPvm(kPausePacks[HxLanguage < 5 ? HxLanguage : 1], &PauseTexlist);
}

void ReleasePauseTexlist() {
    if (PauseTexlist.entries) ReleaseTexlistSafe(&PauseTexlist);
}

// The three rows sit 46 apart, at y 160, 206 and 252. The pad passed in only lasts until a pause
// begins, when Exec stores the pad that asked for it.
THandorixPauseTask::THandorixPauseTask(TObject* parentIn, int32_t pad) : TObject(parentIn), pausingPad(pad) {
    name = "THandorixPauseTask";
    CreatePanel(this, {&PauseTexlist, 5, 191, 419, 132, 307, 0.78f, 0xB20050FF}, frame);
    for (int i = 0; i < 3; ++i) {
        const float y = 160 + kItemStep * static_cast<float>(i);
        shadows[i] = Blended(this, {&PauseTexlist, 2, 216, y, 184, 32, 0.775f, 0xFFFFFFFF, 0, 0, 0.71875f, 0.125f});
    }
    for (int i = 0; i < 3; ++i) {
        const float y = 160 + kItemStep * static_cast<float>(i);
        boards[i] = Blended(this, {&PauseTexlist, 1, 216, y, 184, 32, 0.8f, kBoardColour, 0, 0, 0.71875f, 0.125f});
    }
    title = Blended(this, {&PauseTexlist, 4, 204, 96, 256, 240, 0.85f, 0xFFFFFFFF, 0, 0, 1, 0.9375f});
    cursor = Blended(this, {&PauseTexlist, 3, 216, 160, 184, 32, 0.95f, 0xFFFFFFFF, 0, 0, 0.71875f, 0.125f});
    // Items 1 and 2 leave the screen with HxPaused still set, so a new screen has to clear it.
    HxPaused = 0;
    item = 0;
    flags |= kObjHidden;
}

void THandorixPauseTask::Exec() {
    if (FadeCallback != nullptr) return;
    flags |= kObjHidden;
    for (TAdvertiseBase* b : boards) b->colour = kBoardColour;
    const bool escape = IsKeyPressed(kEscapeUsage) != 0;
    if (HxPaused == 0) {
        if (ShellButtonPressed(0, 11) || escape) {
            pausingPad = 0;
            HxPaused = 1;
        } else if (ShellButtonPressed(1, 11)) {
            pausingPad = 1;
            HxPaused = 1;
        }
        // This also runs on the frame that sets HxPaused; the machines are suspended and the
        // screen shown from the next Exec on.
        ForEachRunner(&THandorixCtrl::ResumeMachine);
        item = 0;
        return;
    }
    const int pad = pausingPad;
    // The rest of this pass still runs as paused, and the next Exec resumes the machines.
    if (ShellButtonPressed(pad, 11) || escape) HxPaused = 0;
    flags &= ~kObjHidden;
    ForEachRunner(&THandorixCtrl::SuspendMachine);
    if (ShellButtonPressed(pad, 16)) {
        HxPlaySound(1);
        ++item;
    }
    if (ShellButtonPressed(pad, 14)) {
        HxPlaySound(1);
        --item;
    }
    // The selection wraps: up from 0 gives -1 and becomes 2, down from 2 gives 3 and becomes 0.
    if (item < 0) item = 2;
    if (item >= 3) item = 0;
    cursor->offsetY = kItemStep * static_cast<float>(item);
    cursor->offsetX = 0;
    boards[item]->colour = kSelectedBoardColour;
    if (ShellButtonPressed(pad, 3) || ShellButtonPressed(pad, 1)) {
        PlayConfirm();
        if (item == 0) {
            HxPaused ^= 1;
        } else if (item == 1) {
            ChangeMode(HxMode::Running);
        } else {
            ChangeMode(HxMode::Menu);
        }
    }
    if (ShellButtonPressed(pad, 4)) {
        PlayConfirm();
        HxPaused ^= 1;
    }
}

THandorixInstrusion::THandorixInstrusion(TObject* parentIn)
    : TAdvertiseBase(parentIn, HxLayout{&PauseTexlist, 4, 472, 40, 256, 16, 0.92f, 0xFFFFFFFF, 0, 0.9375f, 1, 1}) {
    name = "THandorixInstrusion";
}

void THandorixInstrusion::Exec() {
    // The counter starts at 0, where the sine is 0, so the hint fades in from full transparency.
    colour = AlphaPulseColour(frameCounter);
    TAdvertiseBase::Exec();
    if (HxRunnerSlots[1] != nullptr) Kill(this);
}

void THandorixInstrusion::Disp() { Draw(); }
