#pragma once
// The sound sets: numbered lists of the bank files the bank slots take, and
// the choice of sets for a level, its character and the scene sequence. The
// sound layer loads the files a set names.
#include <cstdint>

#include "platform/sound/sound_banks.h"

constexpr int kSoundSetCount = 123;
extern const SeBankSet SeBankTable[kSoundSetCount];

// Loads one set; a number outside the table loads nothing.
void LoadSoundBank(int32_t set);
// The current level's sets: its area, its character's moves and voice.
void LoadLevelSoundBanks();
// The current character's voice set, in the speech language.
void LoadCharacterSoundBank();
// The voice set of the pending scene sequence, if it has one.
void LoadGameKindSoundBank();
// The hub fields' own set.
void LoadFieldSoundBank();
