/*
 * Switches the shell between its screens through a table of enter, per-pass and leave routines.
 * ChangeMode stores the wanted mode and creates a hexagon wipe. While the wipe covers the display
 * its Exec calls ApplyPendingMode, and SetMode runs the old mode's leave routine and then the new
 * mode's enter routine. FadeCallback doubles as a busy flag, so no second change is taken until
 * the wipe object has been destroyed.
 */
#include "emulator/shell/mode_ctrl.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "emulator/screens/cartridge_menu.h"
#include "emulator/screens/pause_screen.h"
#include "emulator/shell/cartridge_image.h"
#include "emulator/shell/cartridge_run.h"
#include "platform/kv/primitives.h"

TModeCtrl* ModeCtrl;
void (*FadeCallback)();

namespace {

constexpr float kHexBase = 17.5f;
constexpr float kHexMinRadius = kHexBase * 0.2f;
constexpr float kHexColumnStep = kHexBase * 3.0f;
// These steps let hexagons of radius kHexBase meet without gaps: columns are 52.5 apart, rows
// 15.155, and odd rows shift by half a column.
constexpr float kHexRowStep = kHexBase * 0.866f;
constexpr float kHexExtentX = kHexColumnStep + 640.0f;
constexpr float kHexExtentY = kHexRowStep + 520.0f;
constexpr uint32_t kFadeDepthBits = 0xBF80A4AA; // -1.00503
constexpr int32_t kFadeIn = 30;

void PlayConfirm() {
    HxPlaySound(2);
    HxPlaySound(22);
}

void PlayBack() {
    HxPlaySound(3);
    HxPlaySound(21);
}

bool Confirmed(int pad) { return ShellButtonPressed(pad, 3) || ShellButtonPressed(pad, 1); }

// Loads the selected cartridge into the shell's buffer; null when it cannot
// be read.
uint8_t* LoadSelected(uint32_t* size) {
    return HxLoadPrsFile(CartridgeFileName(HxSelectedCartridge), size);
}

// A cartridge that cannot be read sends the player back to the menu while the
// wipe still covers the screen.
void BackToMenu(TModeCtrl* m) { m->SetMode(HxMode::Menu); }

void EnterMenu(TModeCtrl* m) {
    m->ReleaseModeObjects();
    StartMenuMusic();
    m->menu = new TAdvertiseCtrl(ShellLevel(TL_01));
}

void ExecMenu(TModeCtrl*) {
    if (Confirmed(0)) {
        // The selection is tested before the call because a successful ChangeMode has already
        // started the wipe. The sound follows only a change that was taken.
        if (HxSelectedCartridge >= 0 && ChangeMode(HxMode::Controls)) PlayConfirm();
    } else if (ShellButtonPressed(0, 4) && ChangeMode(HxMode::Leaving)) {
        PlayBack();
    }
}

void EnterRunning(TModeCtrl* m) {
    m->ReleaseModeObjects();
    m->screenToggle = 0;
    ReleaseMenuTexlist();
    LoadPauseTexlist();
    m->cartridge = new THandorixCtrl(ShellLevel(TL_01));
    uint32_t size = 0;
    uint8_t* image = LoadSelected(&size);
    m->cartridgeSize = size;
    // The nested SetMode finds currentMode at Running, so LeaveRunning frees the controller just
    // made and brings back the menu textures before EnterMenu runs. m->cartridge is null
    // afterwards.
    if (image == nullptr) {
        BackToMenu(m);
        return;
    }
    m->cartridge->AddMachine(image, size);
}

void ExecRunning(TModeCtrl* m) {
    if (m->cartridge == nullptr) return;
    if (ShellButtonHeld(0, 5) && ShellButtonPressed(0, 7)) m->screenToggle ^= 1;
    m->cartridge->SetScreenSize(0, m->screenToggle);
    if (ShellButtonHeld(1, 1) && ChangeMode(HxMode::TwoConsoles)) {
        // Console 0 stands still during the wipe. EnterTwoConsoles then resumes it, replaces it,
        // or leaves it suspended while the pause is on.
        m->cartridge->SuspendMachine(0);
        PlayConfirm();
    }
}

void LeaveRunning(TModeCtrl* m) {
    // SetMode has already stored the new mode, so this test tells where the change leads. On the
    // way to two consoles the controller is kept for EnterTwoConsoles to work on.
    if (m->currentMode == HxMode::TwoConsoles) return;
    m->ReleaseModeObjects();
    ReleasePauseTexlist();
    LoadMenuTexlist();
}

void EnterControls(TModeCtrl* m) {
    m->ReleaseModeObjects();
    m->controls = new TAdvertisePadMenuCtrl(ShellLevel(TL_01));
}

void ExecControls(TModeCtrl*) {
    if (Confirmed(0)) {
        if (ChangeMode(HxMode::Running)) PlayConfirm();
    } else if (ShellButtonPressed(0, 4) && ChangeMode(HxMode::Menu)) {
        PlayBack();
    }
}

void EnterLeaving(TModeCtrl* m) { m->ReleaseModeObjects(); }

void ExecLeaving(TModeCtrl*) { RequestShellExit(); }

void EnterTwoConsoles(TModeCtrl* m) {
    if (m->cartridge == nullptr) return;
    const bool link = IsLinkCartridge(HxSelectedCartridge);
    uint32_t size = 0;
    // Any other cartridge skips this step: console 0 keeps its game and the second console joins
    // it from a fresh start.
    if (link) {
        // Both consoles of a two-player cartridge start together from reset.
        HxDestroy(m->cartridge);
        m->cartridge = new THandorixCtrl(ShellLevel(TL_01));
        uint8_t* image = LoadSelected(&size);
        if (image == nullptr) {
            BackToMenu(m);
            return;
        }
        m->cartridge->AddMachine(image, size);
    }
    uint8_t* image = LoadSelected(&size);
    if (image == nullptr) {
        BackToMenu(m);
        return;
    }
    m->cartridgeSize = size;
    m->cartridge->AddMachine(image, size);
    m->cartridge->SetTwoConsoleLayout(1);
    m->cartridge->SetTwoConsoleLayout(0);
    if (!link) {
        // With the pause on, the new console is suspended to match console 0, which ExecRunning
        // suspended. Otherwise console 0 is set going again.
        if (HxPaused == 1) {
            m->cartridge->SuspendMachine(1);
        } else {
            m->cartridge->ResumeMachine(0);
        }
    }
}

struct ModeRoutines {
    void (*enter)(TModeCtrl*);
    void (*exec)(TModeCtrl*);
    void (*leave)(TModeCtrl*);
};

// Indexed by the HxMode values 0 to 4, so the rows must keep that order. None, which is 6, falls
// outside and has no routines, so the first SetMode runs an enter routine alone.
constexpr ModeRoutines ModeTable[5] = {
    {EnterMenu, ExecMenu, nullptr},
    {EnterRunning, ExecRunning, LeaveRunning},
    {EnterControls, ExecControls, nullptr},
    {EnterLeaving, ExecLeaving, nullptr},
    {EnterTwoConsoles, nullptr, LeaveRunning},
};

const ModeRoutines* RoutinesOf(int32_t mode) { return mode >= 0 && mode < 5 ? &ModeTable[mode] : nullptr; }

} // namespace

TModeCtrl::TModeCtrl(TObject* parentIn) : TObject(parentIn) {
    name = "TModeCtrl";
    ModeCtrl = this;
    SetMode(HxMode::Menu);
}

TModeCtrl::~TModeCtrl() {
    if (ModeCtrl == this) ModeCtrl = nullptr;
}

void TModeCtrl::Exec() {
    if (const ModeRoutines* r = RoutinesOf(currentMode); r && r->exec) r->exec(this);
}

void TModeCtrl::SetMode(int32_t mode) {
    // Running may be entered again from itself, which drops the controller and starts the
    // cartridge afresh. For other modes a repeat does nothing.
    if (currentMode != HxMode::Running && currentMode == mode) return;
    const int32_t old = currentMode;
    currentMode = mode;
    if (const ModeRoutines* r = RoutinesOf(old); r && r->leave) r->leave(this);
    if (const ModeRoutines* r = RoutinesOf(mode); r && r->enter) r->enter(this);
}

void TModeCtrl::ReleaseModeObjects() {
    // HxDestroy accepts null, and clearing the pointers lets a leave routine and the next enter
    // routine both call this in one change.
    HxDestroy(menu);
    menu = nullptr;
    HxDestroy(cartridge);
    cartridge = nullptr;
    HxDestroy(controls);
    controls = nullptr;
}

int32_t ChangeMode(int32_t mode) {
    if (FadeCallback != nullptr || ModeCtrl == nullptr) return 0;
    if (ModeCtrl->currentMode != HxMode::Running && ModeCtrl->currentMode == mode) return 0;
    // This also clears the music flag, which lets EnterMenu start the music again on the way back.
    if (mode == HxMode::Running || mode == HxMode::Leaving) StopShellMusic();
    ModeCtrl->pendingMode = mode;
    const int32_t duration = (mode == HxMode::Menu || mode == HxMode::Controls) ? 150 : 180;
    new TAdvertiseFade(ShellLevel(TL_07), ApplyPendingMode, duration);
    return 1;
}

void ApplyPendingMode() {
    if (ModeCtrl) ModeCtrl->SetMode(ModeCtrl->pendingMode);
}

void RequestShellExit() {
    // Kill only flags the controller, so this can be called from its own Exec; the object stays
    // valid until it is collected.
    Kill(ModeCtrl);
    ExitRequest = 1;
}

// ---- the wipe ----

TAdvertiseFade::TAdvertiseFade(TObject* parentIn, void (*callback)(), int32_t durationIn)
    : TObject(parentIn), duration(durationIn) {
    name = "TAdvertiseFade";
    FadeCallback = callback;
}

TAdvertiseFade::~TAdvertiseFade() { FadeCallback = nullptr; }

void TAdvertiseFade::Exec() {
    ++frameCounter;
    // This is frame 105 for a duration of 150 and frame 120 for 180. Coverage is 1 from frame 30
    // to frame 116 or 146, so the switch happens out of sight.
    if (frameCounter == duration / 2 + 30 && callbackPending) {
        callbackPending = 0;
        if (FadeCallback) FadeCallback();
    }
    if (done) Kill(this);
}

float TAdvertiseFade::Coverage() {
    if (frameCounter < kFadeIn) return static_cast<float>(frameCounter) / 30.0f;
    const int32_t closeAt = duration - 34;
    if (frameCounter > closeAt) {
        float t = static_cast<float>(frameCounter - closeAt) / 30.0f;
        if (t >= 1.0f) {
            // Coverage is called from Disp, so the Exec of the following pass sees the flag and
            // kills the wipe.
            done = 1;
            t = 1.0f;
        }
        return 1.0f - t;
    }
    return 1.0f;
}

int32_t HexGridCells(HxHexCell* out, int32_t capacity) {
    int32_t n = 0;
    int row = 0;
    for (float y = 0; y < kHexExtentY; y += kHexRowStep, ++row) {
        const float start = (row & 1) ? kHexColumnStep / 2 : 0.0f;
        for (float x = start; x < kHexExtentX; x += kHexColumnStep) {
            // Counting goes on past the capacity, and a null out gives the count alone. The grid
            // has 18 rows of 14 cells and 18 of 13, 486 in all, which fits the 1024 that Disp
            // provides.
            if (out && n < capacity) out[n] = {x, y};
            ++n;
        }
    }
    return n;
}

void TAdvertiseFade::Disp() {
    const float f = Coverage();
    if (f <= 0.0f) return;
    // At half coverage alpha is 0.25 * 255, cut to 63, and the radius below is 14 * 0.5 + 3.5 =
    // 10.5. At full coverage the radius reaches 17.5 and the cells touch.
    const auto alpha = static_cast<uint32_t>(f * f * 255.0f);
    const uint32_t colour = alpha << 24;
    const float r = (kHexBase - kHexMinRadius) * f + kHexMinRadius;
    float depth;
    std::memcpy(&depth, &kFadeDepthBits, sizeof depth);
    const uint32_t colours[6] = {colour, colour, colour, colour, colour, colour};
    static HxHexCell cells[1024];
    const int32_t count = HexGridCells(cells, 1024);
    const float sx = ScreenScaleX;
    const float sy = ScreenScaleY;
    for (int32_t i = 0; i < count && i < 1024; ++i) {
        const float x = cells[i].x;
        const float y = cells[i].y;
        const float points[12] = {
            (x - 0.5f * r) * sx, (y - 0.866f * r) * sy, (x + 0.5f * r) * sx, (y - 0.866f * r) * sy,
            (x + r) * sx,        y * sy,                (x + 0.5f * r) * sx, (y + 0.866f * r) * sy,
            (x - 0.5f * r) * sx, (y + 0.866f * r) * sy, (x - r) * sx,        y * sy,
        };
        const PolygonRecord record{points, colours, nullptr, 6};
        kvDrawFan2D(&record, 6, depth, 0x60);
    }
}
