#pragma once
// The cartridge menu (a scrolling list of five title rows, a cursor with
// markers and the explanation pages) and the controls screen of the chosen
// cartridge.
#include <cstdint>

#include "emulator/screens/widgets.h"
#include "emulator/shell/shell.h"
#include "platform/kv/texture_manager.h"

constexpr uint32_t kMenuTexCount = 65;
void LoadMenuTexlist();
void ReleaseMenuTexlist();

// Cartridges offered for e emblems and m missions cleared: 0..12.
int32_t CountOfferedCartridges(int32_t emblems, int32_t missions);
// Missions of the save record with their cleared bit (bit 7) set.
int32_t HxCountClearedMissions();
// The count for the player's save, taken when the menu opens.
// Exported for tests.
extern int32_t HxOfferedCount;

// The first cartridge the list shows for a selection, and the cursor's row.
int32_t FirstVisibleCartridge(int32_t selection);
int32_t CursorRowFor(int32_t selection);

class TAdvertiseSelectButton;
class TAdvertiseSelectCursor;

class TAdvertiseCtrl : public TObject {
public:
    explicit TAdvertiseCtrl(TObject* parent);
};

class TAdvertiseBG : public TObject {
public:
    explicit TAdvertiseBG(TObject* parent);
};

class TAdvertiseHeader : public TObject {
public:
    explicit TAdvertiseHeader(TObject* parent);
};

class TAdvertiseFooter : public TObject {
public:
    explicit TAdvertiseFooter(TObject* parent);
};

class TAdvertiseSelectButton : public TAdvertiseBase {
public:
    TAdvertiseSelectButton(TObject* parent, int32_t row, int32_t cartridge);
    void Exec() override;
    void Disp() override;
    void ShowCartridge(int32_t cartridge);

    int32_t cartridgeIndex = 0;
    TAdvertiseBase* title = nullptr;
};

class TAdvertiseSelectButtonParts : public TObject {
public:
    explicit TAdvertiseSelectButtonParts(TObject* parent);
    void Exec() override;

    TAdvertiseSelectButton* rows[5] = {};
};

class TAdvertiseExplain : public TObject {
public:
    TAdvertiseExplain(TObject* parent, int32_t cartridge);

    TAdvertiseBase* pictures[2] = {};
};

class TAdvertiseExplainList : public TObject {
public:
    explicit TAdvertiseExplainList(TObject* parent);
    void Exec() override;

    int32_t current = 0;
    TAdvertiseExplain* pages[12] = {};
};

class TAdvertiseSelectCursor : public TAdvertiseBase {
public:
    explicit TAdvertiseSelectCursor(TObject* parent);
    void Exec() override;
    void Disp() override;

    TAdvertiseBase* upMarker = nullptr;
    TAdvertiseBase* downMarker = nullptr;
    TAdvertiseExplainList* explanations = nullptr;
};

class TAdvertisePadMenuCtrl : public TObject {
public:
    explicit TAdvertisePadMenuCtrl(TObject* parent);
};
