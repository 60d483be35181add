#pragma once
// Small entry points the game core, the event runtime and the story steps
// call around events: the partner taken away and given back, the word that
// remembers which character an event loaded, and the title card forwarders
// of the play-mode handlers.
#include <cstdint>

// 1 while a stage asks that the computer-driven partner is not used.
extern uint32_t PartnerSuppressFlag;
extern uint32_t EventCharacterWord;

void RemovePartnerForEvent();
void RestorePartnerAfterEvent();
void SetPartnerSuppressFlag();
void ClearPartnerSuppressFlag();
void SetEventCharacterWord(uint32_t value);
uint32_t GetEventCharacterWord();
int32_t StartTitleCard(int32_t time);
uint32_t StepTitleCard();
