#pragma once
// Orlumbra's per-character story flags: which event flag opens the train, the
// raft, the whirlwind, the locks, the cages, the base entrance, the lamp gate,
// the rock block and the mine carts for the character being played. Every
// test here reads the flag array only, so any object of the field may ask.
#include <cstdint>

// The event flag of a per-character table for a character; -1 when the
// character has none.
int32_t OrlumbraFlagFor(const int16_t (&table)[8], uint32_t character);

// Train service and raft, for player 0's character; 0 for a character without
// one.
int32_t GetTrainFlagByCharacter();
int32_t IsRaftAvailable();

// The whirlwind into Gusteryn, for the current character.
int32_t IsWindEntranceOpen();
void SetWindEntranceFlag();

// The key items, slot = lock kind 0-3, for player 0's character. Writing the
// Glacimor key's flag also marks the Glacimor door as having been opened.
int32_t GetKeyItemFlag(int32_t slot);
// The slot's event flag for player 0's character; -1 when he has none.
int32_t KeyItemFlagNumber(int32_t slot);
void SetKeyItemFlag(int32_t slot, uint8_t value);

// The two monkey cages, slot = cage identifier, for player 0's character.
int32_t GetCageFlag(int32_t slot);
void SetCageFlag(int32_t slot, uint8_t value);

// The villain's base (current character) and the lamp gate's story lock.
int32_t IsForgemawOpen();
int32_t IsLampGateAllowed();
// Brakklod's rock block: open once both of his key items are seated.
int32_t IsRockBlockOpen();
// A mine cart's route: route 1 always runs, routes 0 and 2 by the flag of
// player 0's character.
int32_t IsMineCartAvailable(int32_t route);

// The story value of the master gem is kept in this flag's byte, the
// sliding doors' mode in the next one's: numbers, not yes/no flags.
constexpr int32_t kMasterGemStoryFlag = 37;
constexpr int32_t kSlidingDoorModeFlag = 35;
