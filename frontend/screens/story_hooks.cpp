#include "frontend/screens/story_hooks.h"

#include "frontend/screens/title_card.h"

uint32_t PartnerSuppressFlag = 0;
uint32_t EventCharacterWord = 0;

void RemovePartnerForEvent() {
    // pending: RemovePartner()
}

void RestorePartnerAfterEvent() {
    // pending: CreatePartnerPlayerTask()
}

void SetPartnerSuppressFlag() { PartnerSuppressFlag = 1; }
void ClearPartnerSuppressFlag() { PartnerSuppressFlag = 0; }
void SetEventCharacterWord(uint32_t value) { EventCharacterWord = value; }
uint32_t GetEventCharacterWord() { return EventCharacterWord; }
int32_t StartTitleCard(int32_t time) { return ShowStageTitleCard(time); }
uint32_t StepTitleCard() { return DrawStageTitleCard(); }
