/*
 * Passes requests from events and play-mode code on to the partner, title card, menu and boss
 * code. The only state kept here is two plain words, a partner flag and an event word, which are
 * stored and read back as given. The boss setters work on shared globals for the current boss and
 * its motion record, so the boss must already be current when they are called.
 */
#include "frontend/screens/story_hooks.h"

#include "bosses/common/boss_actions.h"
#include "characters/torvy/partner.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/work.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/title_card.h"
#include "objects/motion_control.h"

uint32_t PartnerSuppressFlag = 0;
static uint32_t EventCharacterWord = 0;

void RemovePartnerForEvent() { RemovePartner(); }

void RestorePartnerAfterEvent() { CreatePartnerPlayerTask(); }

void SetPartnerSuppressFlag() { PartnerSuppressFlag = 1; }
void ClearPartnerSuppressFlag() { PartnerSuppressFlag = 0; }
void SetEventCharacterWord(uint32_t value) { EventCharacterWord = value; }
uint32_t GetEventCharacterWord() { return EventCharacterWord; }
int32_t StartTitleCard(int32_t time) { return ShowStageTitleCard(time); }
uint32_t StepTitleCard() { return DrawStageTitleCard(); }

namespace {

// The sub-state is written after the request so that it stands whatever the request stores.
// Without a current boss only BossNextSubState receives it.
void RequestActionWithSubState(int32_t action, uint8_t subState) {
    RequestBossAction(action);
    if (CurrentBossWork) CurrentBossWork->subMode = subState;
    BossNextSubState = subState;
}

} // namespace

void SetEventAction13() { RequestBossAction(13); }

void SetEventAction16(uint32_t value) {
    // When mode 16 is already running the call ends here, so a second call with another value
    // keeps the first one.
    if (!CurrentBossWork || CurrentBossWork->mode == 16) return;
    RequestBossAction(16);
    CurrentBossWork->objectWord = value;
}

void SetEventAction8Sub18() { RequestActionWithSubState(8, 18); }
void SetEventAction9Sub17() { RequestActionWithSubState(9, 17); }
void SetEventAction8Sub19() { RequestActionWithSubState(8, 19); }
void SetEventAction9Sub18() { RequestActionWithSubState(9, 18); }

void SetEventAction13NoFlag(uint32_t value) {
    // The bit is cleared even when there is no motion record to update.
    BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
    if (CurrentBossMotionControl == nullptr) return;
    CurrentBossMotionControl->state = 13;
    CurrentBossMotionControl->outsideValue = static_cast<float>(value);
}

// The story the adventure screens and the staff roll show: the menus'
// character index (6 is the final story).
int32_t CurrentStoryIndex() { return GetMenuCharacterIndex(); }
