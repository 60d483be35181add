#pragma once
// Small entry points the game core, the event runtime and the story steps
// call around events: the partner taken away and given back, the word that
// remembers which character an event loaded, the title card forwarders
// of the play-mode handlers, and the setters through which the event scripts
// and the boss pose tasks put the current boss into a scripted action.
#include <cstdint>

// 1 while a stage asks that the computer-driven partner is not used.
extern uint32_t PartnerSuppressFlag;

void RemovePartnerForEvent();
void RestorePartnerAfterEvent();
void SetPartnerSuppressFlag();
void ClearPartnerSuppressFlag();
void SetEventCharacterWord(uint32_t value);
uint32_t GetEventCharacterWord();
int32_t StartTitleCard(int32_t time);
// The story being played as the menus number them: 0 Zibex, 1 Torvy,
// 2 Brakklod, 3 Ryn, 4 Gub, 5 Q-702, 6 the final story.
int32_t CurrentStoryIndex();
uint32_t StepTitleCard();

// Each asks the current boss for its action unless it already runs it (and
// does nothing without a boss); the ones with a sub-state set it in any case.
void SetEventAction13();
void SetEventAction16(uint32_t value); // the value goes to the boss's per-object word
void SetEventAction8Sub18();
void SetEventAction9Sub17();
void SetEventAction8Sub19();
void SetEventAction9Sub18();
// Holds the current boss in its scripted pose: the hold bit of the boss
// motion status is cleared, the boss motion record's state becomes 13 (the
// frame stays where it is) and the value becomes its outside value.
void SetEventAction13NoFlag(uint32_t value);
