/*
 * Answers story questions by turning a character number into an event flag number through fixed
 * tables and reading that flag's byte. An entry of -1 travels through the lookups and reads as 0,
 * so a character without an item needs no special case. Key items, cages, the rock block, the
 * train, the raft and the mine carts go by player 0's character, while the whirlwind, the base and
 * the lamp gate go by the current one. Setters use the same tables as the getters, so both agree
 * on the flag.
 */
#include "fields/orlumbra/story_flags.h"

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "player/player_slots.h"

namespace {

// Per-character tables, by character number (Zibex, Graxol, Torvy, Brakklod,
// Ossra, Ryn, Q-702, Gub); -1: none.
constexpr int16_t kTrainFlags[8] = {161, -1, 220, 283, -1, 339, 407, 466};
constexpr int16_t kRaftFlags[8] = {163, -1, 222, 285, -1, 341, 409, 468};
constexpr int16_t kForgemawFlags[8] = {157, -1, -1, 280, -1, 336, 406, -1};
constexpr int16_t kMineCartFlags[8] = {155, -1, 216, 276, -1, 335, 405, 463};
constexpr int16_t kKeyItemFlags[4][8] = {
    {151, -1, 214, -1, -1, -1, -1, 461},
    {148, -1, 211, -1, -1, -1, 400, -1},
    {-1, -1, -1, 277, -1, -1, -1, -1},
    {-1, -1, -1, 278, -1, -1, -1, -1},
};
constexpr int16_t kCageFlags[2][8] = {
    {-1, -1, -1, 299, -1, -1, -1, -1},
    {153, -1, -1, 272, -1, -1, 403, -1},
};

// The whirlwind: the flag it tests before and after the character's later
// scene (the switch flag), and the one it sets when it opens.
struct WindRow {
    int16_t switchFlag, before, after, opened;
};
// The before column repeats the slot 1 key item flags (148, 211, 400), so a change there must be
// made in both tables.
constexpr WindRow kWindRows[8] = {
    {167, 148, 168, 149}, {-1, -1, -1, -1}, {225, 211, 226, 212}, {-1, -1, -1, -1},
    {-1, -1, -1, -1},     {-1, -1, -1, -1}, {412, 400, 413, 401}, {-1, -1, -1, -1},
};

// Writing a Glacimor key flag also sets the door's fully-open flag.
struct KeyEcho {
    int16_t written, alsoSet;
};
constexpr KeyEcho kKeyEchoes[] = {{151, 152}, {214, 215}, {461, 462}};

constexpr int32_t kRockBlockSwitch = 290, kRockBlockAfter = 294;

uint32_t Player0Character() { return GetPlayerCharacter(0); }

int32_t FlagByte(int32_t flag) { return flag < 0 ? 0 : GetEventFlagByte(flag); }

} // namespace

int32_t OrlumbraFlagFor(const int16_t (&table)[8], uint32_t character) {
    // A negative character converted to unsigned is 8 or more, so it gives -1 as well.
    return character < 8 ? table[character] : -1;
}

int32_t GetTrainFlagByCharacter() { return FlagByte(OrlumbraFlagFor(kTrainFlags, Player0Character())); }
int32_t IsRaftAvailable() { return FlagByte(OrlumbraFlagFor(kRaftFlags, Player0Character())); }

int32_t IsWindEntranceOpen() {
    const uint32_t c = GetCurrentCharacter();
    if (c >= 8 || kWindRows[c].switchFlag < 0) return 0;
    const WindRow& row = kWindRows[c];
    // For character 0, flag 148 decides while 167 is clear; once 167 is set, 168 alone does.
    return GetEventFlag(GetEventFlag(row.switchFlag) ? row.after : row.before) ? 1 : 0;
}

void SetWindEntranceFlag() {
    const uint32_t c = GetCurrentCharacter();
    if (c < 8 && kWindRows[c].opened >= 0) SetEventFlag(kWindRows[c].opened);
}

int32_t KeyItemFlagNumber(int32_t slot) {
    if (slot < 0 || slot > 3) return -1;
    return OrlumbraFlagFor(kKeyItemFlags[slot], Player0Character());
}

int32_t GetKeyItemFlag(int32_t slot) { return FlagByte(KeyItemFlagNumber(slot)); }

void SetKeyItemFlag(int32_t slot, uint8_t value) {
    if (slot < 0 || slot > 3) return;
    const int32_t flag = OrlumbraFlagFor(kKeyItemFlags[slot], Player0Character());
    if (flag < 0) return;
    SetEventFlagByte(flag, value);
    for (const KeyEcho& e : kKeyEchoes) {
        // The listed flags are those of slot 0: writing 151 sets 152 too, while writing slot 1's
        // 148 sets nothing more.
        if (e.written == flag) SetEventFlag(e.alsoSet);
    }
}

int32_t GetCageFlag(int32_t slot) {
    if (slot < 0 || slot > 1) return 0;
    return FlagByte(OrlumbraFlagFor(kCageFlags[slot], Player0Character()));
}

void SetCageFlag(int32_t slot, uint8_t value) {
    if (slot < 0 || slot > 1) return;
    const int32_t flag = OrlumbraFlagFor(kCageFlags[slot], Player0Character());
    if (flag >= 0) SetEventFlagByte(flag, value);
}

int32_t IsForgemawOpen() { return FlagByte(OrlumbraFlagFor(kForgemawFlags, GetCurrentCharacter())); }

int32_t IsLampGateAllowed() {
    switch (GetCurrentCharacter()) {
    // Shut only while 175 is set and 72 is still clear.
    case Character::Zibex: return !(GetEventFlag(175) && !GetEventFlag(72));
    case Character::Ryn: return !(GetEventFlag(344) && !GetEventFlag(75));
    default: return 1;
    }
}

int32_t IsRockBlockOpen() {
    if (Player0Character() != static_cast<uint32_t>(Character::Brakklod)) return 0;
    // From switch flag 290 on, 294 alone decides and the two key items are not read.
    if (GetEventFlag(kRockBlockSwitch)) return FlagByte(kRockBlockAfter);
    return GetKeyItemFlag(2) && GetKeyItemFlag(3) ? 1 : 0;
}

int32_t IsMineCartAvailable(int32_t route) {
    // Answered before the lookup, so it holds even for a character whose entry is -1.
    if (route == 1) return 1;
    return FlagByte(OrlumbraFlagFor(kMineCartFlags, Player0Character())) != 0 ? 1 : 0;
}
