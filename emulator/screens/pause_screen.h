#pragma once
// The pause screen of a running cartridge (resume, restart, back to the
// menu) and the hint that a second player may join a two-player cartridge.
#include <cstdint>

#include "emulator/screens/widgets.h"
#include "emulator/shell/shell.h"
#include "platform/kv/texture_manager.h"

constexpr uint32_t kPauseTexCount = 6;
void LoadPauseTexlist();
void ReleasePauseTexlist();

class THandorixPauseTask : public TObject {
public:
    THandorixPauseTask(TObject* parent, int32_t pausingPad);
    ~THandorixPauseTask() override = default;
    void Exec() override;

    TAdvertiseBase* title = nullptr;
    TAdvertiseBase* shadows[3] = {};
    TAdvertiseBase* boards[3] = {};
    TAdvertiseBase* cursor = nullptr;
    TAdvertiseBase* frame[7] = {};
    int32_t item = 0;
    int32_t pausingPad = 0;
};

class THandorixInstrusion : public TAdvertiseBase {
public:
    explicit THandorixInstrusion(TObject* parent);
    ~THandorixInstrusion() override = default;
    void Exec() override;
    void Disp() override;
};
