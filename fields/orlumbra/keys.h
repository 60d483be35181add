#pragma once
// What the player carries in Orlumbra: the handy keys ("O HANDY KEY"), two
// stones and two statues that fit the locks, and the kill switch ("O KILL
// SWITCH") that bursts a monkey cage when pressed near one. The slot tables
// here are where keys, locks, cages and the switch find each other.
#include <cstdint>

#include "core/message/fonts.h"

struct Task;
struct TaskWork;

constexpr int kKeyKindCount = 4;

// One slot per key kind: the key of that kind in the field, and whether it
// has been dropped at its own lock.
struct KeySlot {
    Task* key;
    uint8_t placed;
};
extern KeySlot OrlumbraKeySlots[kKeyKindCount];
// The lock of each kind (filled by the locks), the two monkey cages (filled
// by the cages) and the one kill switch.
extern Task* OrlumbraLockSlots[kKeyKindCount];
extern Task* OrlumbraCageSlots[2];
extern Task* OrlumbraKillSwitch;

// Whether player 0's character has a key of this kind at all.
bool HasKeyOfKind(int32_t kind);
// A key's kind from its placement: the first parameter, 0-3.
int32_t KeyKindOf(const TaskWork* tw);

// The key's state: the frames it has lain unattended, its action frame, and
// whether it was held on the last frame.
int32_t& KeyIdleFrames(TaskWork* tw);
float& KeyActionFrame(TaskWork* tw);
uint8_t& KeyHeldMark(TaskWork* tw);
constexpr int32_t kKeyIdleLimit = 1800;

// The switch: its button's depth, the press state and the holding state.
enum SwitchPress : uint8_t { kPressRising = 0, kPressUp = 1, kPressSinking = 2, kPressDown = 3 };
enum SwitchHolding : uint8_t { kHoldingNone = 0, kHoldingTouched = 1, kHoldingCarried = 2 };
float& KillSwitchDepth(TaskWork* tw);
uint8_t& KillSwitchPress(TaskWork* tw);
uint8_t& KillSwitchHolding(TaskWork* tw);

// A text in each text language (Korean, English, French, Spanish, German),
// each a null-terminated list of pages.
struct LanguagePages {
    const char* const* language[kTextLanguageCount];
};
// The list of the running text language.
const char* const* InTextLanguage(const LanguagePages& pages);

// The carried things' texts: a key kind's pick-up pages in the running
// language, and the lock's, cage's and switch's texts.
const char* const* KeyPickUpPages(int32_t kind);
extern const LanguagePages kWrongKeyPages;
extern const LanguagePages kKeyFloatingPages;
extern const LanguagePages kSwitchPickUpPages;
extern const LanguagePages kSwitchOnPages;
extern const LanguagePages kSwitchNothingPages;

// The field's start: the slots are emptied, and a key player 0 brought in
// from elsewhere is put back into his hands.
void ClearOrlumbraKeySlots();
void GiveCarriedKeyBack();

void HandyKeyMain(Task* task);
void KillSwitchMain(Task* task);
