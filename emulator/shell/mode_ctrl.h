#pragma once
// What the shell shows: the cartridge menu, the controls screen, one or two
// running consoles, or nothing while the player leaves; and the hexagon wipe
// every change of mode goes through.
#include <cstdint>

#include "emulator/shell/shell.h"

class TAdvertiseCtrl;
class TAdvertisePadMenuCtrl;
class THandorixCtrl;

namespace HxMode {
enum : int32_t { Menu = 0, Running = 1, Controls = 2, Leaving = 3, TwoConsoles = 4, None = 6 };
}

class TModeCtrl : public TObject {
public:
    explicit TModeCtrl(TObject* parent);
    ~TModeCtrl() override;
    void Exec() override;

    void SetMode(int32_t mode);
    void ReleaseModeObjects();

    uint32_t cartridgeSize = 0;
    uint32_t screenToggle = 0;
    int32_t currentMode = HxMode::None;
    int32_t pendingMode = HxMode::None;
    TAdvertiseCtrl* menu = nullptr;
    TAdvertisePadMenuCtrl* controls = nullptr;
    THandorixCtrl* cartridge = nullptr;
};

class TAdvertiseFade : public TObject {
public:
    TAdvertiseFade(TObject* parent, void (*callback)(), int32_t duration);
    ~TAdvertiseFade() override;
    void Exec() override;
    void Disp() override;

    // Coverage of the screen for the current frame count (0..1); sets the
    // done flag once the wipe has opened again.
    float Coverage();

    uint32_t callbackPending = 1;
    int32_t duration = 0;
    int32_t frameCounter = 0;
    uint32_t done = 0;
};

extern TModeCtrl* ModeCtrl;
// Non-null exactly while a fade exists.
extern void (*FadeCallback)();

// Returns 1 when the change was taken, 0 when refused.
int32_t ChangeMode(int32_t mode);
void ApplyPendingMode();
void RequestShellExit();

// The hexagon grid of the wipe in the 640 x 480 layout space: the centres
// of every cell, row by row.
struct HxHexCell {
    float x, y;
};
int32_t HexGridCells(HxHexCell* out, int32_t capacity);
