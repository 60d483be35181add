/*
 * Keeps the 136-bit emblem field of the save record and the score and race tables beside it. An
 * achievement is turned into a bit number by GetEmblemBitIndex or StorySlot, and TestEmblemBit and
 * SetEmblemBit work on that bit. After a gain, the two Check functions compare the totals with
 * their thresholds and fill PendingUnlocks, which the unlock window reads through
 * PendingUnlockNext. The ranking functions insert a result into the current character's table.
 * ZibexSecondFormFlag sends stage emblems and results to separate places in SaveBuffer.
 */
#include "frontend/progress/emblems.h"

#include <bit>
#include <initializer_list>
#include <span>
#include <iterator>
#include <cstring>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "frontend/hud/counters.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"

// Bit L set: that character plays level L.
const uint16_t StageEmblemMaskTable[9] = {0x07FE, 0, 0x0354, 0x02F0, 0, 0x1408, 0x1426, 0x110A, 0};
static const uint8_t EmblemUnlockThresholds[9] = {20, 40, 60, 80, 100, 110, 120, 130, 0};
static const uint8_t MissionUnlockThresholds[4] = {20, 40, 60, 0};
// Indexed by the number of thresholds passed, emblems and missions together, at most 8 + 3 = 11;
// places 12 and 13 are kept for the two rewards at 130 emblems.
static const uint8_t UnlockOrderTable[14] = {0, 1, 5, 3, 6, 10, 2, 4, 7, 8, 12, 11, 9, 0};
// Four bytes hold the most one call can write, three ids when the 130th emblem comes with every
// mission cleared, plus the 0xFF that ends them.
uint8_t PendingUnlocks[4] = {0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t* PendingUnlockNext = nullptr;

namespace {

// The bits set in StageEmblemMaskTable, 10 + 5 + 5 + 3 + 5 + 4, add up to 32, so each mission
// fills one block of 32 bits; a change to the table must keep that sum.
constexpr uint32_t kStageEmblemsPerMission = 32;
constexpr uint32_t kFirstSpecialBit = 61;  // + level + 5 m: the cart race, shooting and sandboard runs
constexpr uint32_t kHammerGameBit = 100;   // + 5 m
constexpr uint32_t kGardenRaceBit = 106;   // + race
constexpr uint32_t kStoryBit = 111;        // + story slot
constexpr int32_t kNotPlaced = 3;
constexpr uint8_t kMissionCleared = 0x80;
constexpr uint8_t kUnlockEnd = 0xFF;
constexpr uint32_t kOrderAllMissions = 12; // 130 emblems with every mission cleared
constexpr uint32_t kOrderAllEmblems = 13;  // 130 emblems
// No bit: only a character number past the table gets it. A character
// asking for a level it does not play gets the bit its place count gives,
// another stage's, as the stage order makes it.
constexpr uint32_t kNoEmblemBit = 0xFFFFFFFF;

uint32_t Get32(const SaveRecord* r, uint32_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | r->bytes[at + static_cast<uint32_t>(i)];
    return v;
}

void Put32(SaveRecord* r, uint32_t at, uint32_t v) {
    for (uint32_t i = 0; i < 4; ++i) r->bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// k of a character's level: its place in the order of every character's stages.
uint32_t StagePlace(int32_t character, int32_t level) {
    if (character < 0 || character >= static_cast<int32_t>(std::size(StageEmblemMaskTable))) return 0;
    uint32_t k = 0;
    for (int32_t c = 0; c < character; ++c) k += static_cast<uint32_t>(std::popcount(StageEmblemMaskTable[c]));
    // Keeps bits 0 to level. For character 2 and level 4 the mask is 0x1F, 0x0354 & 0x1F has two
    // bits, and the characters before it have 10 + 0, so k is 12.
    const uint32_t upTo = (2u << level) - 1;
    return k + static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(StageEmblemMaskTable[character]) & upTo));
}

// Zibex 0, Torvy 1, Brakklod 2, Ryn 3, Q-702 4, Gub 5, the final story 6.
uint32_t StorySlot(int32_t character) {
    int32_t n = character;
    // Character numbers 1 and 4 have no slot of their own, so the numbers above them close up: 7
    // becomes 6, then 5. The test against 5 has to come first, or 5 would drop to 4 and miss it.
    if (n >= 5) --n;
    if (n >= 2) --n;
    return static_cast<uint32_t>(n < 0 ? 0 : n);
}

void RequestSaveForEmblem() {
    if (GameMode == GameModeId::StoryField || GameMode == GameModeId::Mission) RequestSave();
}

int32_t FillPendingUnlocks(bool emblemWon) {
    const uint32_t e = CountEmblems(&SaveBuffer);
    const uint32_t n = CountClearedMissionFlags();
    std::memset(PendingUnlocks, kUnlockEnd, sizeof PendingUnlocks);
    uint32_t p = 0;
    const uint8_t* thresholds = emblemWon ? EmblemUnlockThresholds : MissionUnlockThresholds;
    const uint32_t counted = emblemWon ? e : n;
    for (const uint8_t* t = thresholds; *t != 0; ++t) {
        // Tests for equality, so a threshold is announced only on a call where the total stands
        // exactly on it; the check belongs after each single gain. With 40 emblems and 20
        // missions, 2 + 1 thresholds are passed, and place 3 gives id 3.
        if (*t == counted) {
            PendingUnlocks[p++] = UnlockOrderTable[CountPassedUnlockThresholds(e, n)];
            break;
        }
    }
    if (e >= kEmblemCount) {
        // Written after the threshold id, so the 130th emblem with 60 missions cleared gives 11,
        // 0, 9 in that order.
        if (emblemWon) PendingUnlocks[p++] = UnlockOrderTable[kOrderAllEmblems];
        if (n >= kMissionCount) PendingUnlocks[p++] = UnlockOrderTable[kOrderAllMissions];
    }
    PendingUnlockNext = p > 0 ? PendingUnlocks : nullptr;
    return p > 0;
}

// The first of three descending values that the points reach enters there.
int32_t PlaceResultPoints(uint32_t table, bool tieInFront) {
    const int32_t slot = CharacterToSaveSlot();
    // Only slots 0 and 1 have such tables; leaving here also keeps the offset computed for a
    // higher slot from being used.
    if (slot >= 2) return kNotPlaced;
    SaveRecord* r = &SaveBuffer;
    const auto points = static_cast<int32_t>(ResultPoints);
    for (int32_t i = 0; i < 3; ++i) {
        const auto stored = static_cast<int32_t>(Get32(r, table + 4u * static_cast<uint32_t>(i)));
        // Decides who ranks higher on equal points. Against 9000, 6000, 3000, a result of 6000
        // takes place 1 with tieInFront and place 2 without it.
        if (tieInFront ? points < stored : points <= stored) continue;
        for (int32_t j = 2; j > i; --j) Put32(r, table + 4u * static_cast<uint32_t>(j), Get32(r, table + 4u * static_cast<uint32_t>(j - 1)));
        Put32(r, table + 4u * static_cast<uint32_t>(i), static_cast<uint32_t>(points));
        return i;
    }
    return kNotPlaced;
}

// Three best totals of 10, 15 and 20 minutes, then the best run's running totals after its first
// two laps, 4 and 7 minutes.
constexpr uint8_t kDefaultRaceRecord[kRaceRecordSize] = {10, 0, 0, 15, 0, 0, 20, 0, 0, 4, 0, 0, 7, 0, 0};
constexpr uint32_t kCartRaceActRecords = 5 * 6;

// The records of the cart race's acts 1-5 are not saved.
struct ActRaceRecords {
    uint8_t records[kCartRaceActRecords][kRaceRecordSize];
    ActRaceRecords() {
        for (auto& r : records) std::memcpy(r, kDefaultRaceRecord, kRaceRecordSize);
    }
};
ActRaceRecords CartRaceActRecords;

// {1, 23, 45} is 83 seconds and 45 hundredths, 8345.
uint32_t Hundredths(const uint8_t* t) { return (t[0] * 60u + t[1]) * 100u + t[2]; }

// A new game's tables of times.
constexpr uint32_t kNewTimesA[] = {9000, 6000, 3000, 9000, 6000, 3000};
constexpr uint32_t kNewTimesC[] = {10000, 6000, 3000, 10000, 6000, 3000};
constexpr uint32_t kNewTimesB[] = {9000, 6000, 3000};
constexpr uint32_t kNewTimesD[] = {10000, 6000, 3000};

void PutValues(SaveRecord* r, uint32_t at, std::span<const uint32_t> values) {
    for (uint32_t v : values) {
        Put32(r, at, v);
        at += 4;
    }
}

} // namespace

int32_t TestEmblemBit(const SaveRecord* record, uint32_t i) {
    if (!record || i >= kEmblemFieldBytes * 8) return 0;
    return (record->bytes[kEmblemFieldOffset + i / 8] >> (i % 8)) & 1;
}

// Bit 43 is bit 3 of byte 5, at offset 581. A save is requested even when the bit was set before.
void SetEmblemBit(SaveRecord* record, uint32_t i) {
    if (!record || i >= kEmblemFieldBytes * 8) return;
    record->bytes[kEmblemFieldOffset + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    RequestSaveForEmblem();
}

uint32_t CountEmblems(const SaveRecord* record) {
    if (!record) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < kEmblemFieldBytes; ++i) n += static_cast<uint32_t>(std::popcount(record->bytes[kEmblemFieldOffset + i]));
    return n;
}

uint32_t GetEmblemBitIndex(int32_t character, int32_t level, int32_t m) {
    const auto mission = static_cast<uint32_t>(m);
    if (level == Level::HammerGame) return kHammerGameBit + 5 * mission;
    if (level >= Level::Tidemarl && level <= Level::LastStage) {
        const uint32_t k = StagePlace(character, level);
        // k counts from 1, hence the - 1: character 2, level 4, mission 1 gives 32 + 12 - 1 = 43.
        return k == 0 ? kNoEmblemBit : kStageEmblemsPerMission * mission + k - 1;
    }
    if (level >= Level::Lumitrack && level <= Level::Dunmarro)
        return static_cast<uint32_t>(level) + kFirstSpecialBit + 5 * mission;
    if (level >= Level::GardenFirst && level <= Level::GardenFirst + 2) return kGardenRaceBit + mission;
    return 0;
}

// Level 1 starts at bit 0, and level 10 with mission 2 gives bit 29. A level below 1 wraps to a
// huge number, which the callers' test against 32 turns away.
uint32_t PackMissionBit(int32_t level, int32_t m) { return static_cast<uint32_t>((level - 1) * 3 + m); }

int32_t TestEmblem(const SaveRecord* record, int32_t character, int32_t level, int32_t m) {
    // The second form's word is in SaveBuffer, so record and character are ignored here.
    if (ZibexSecondFormFlag) {
        const uint32_t bit = PackMissionBit(level, m);
        return bit < 32 ? static_cast<int32_t>((Get32(&SaveBuffer, kRobotDoubleEmblemOffset) >> bit) & 1) : 0;
    }
    return TestEmblemBit(record, GetEmblemBitIndex(character, level, m));
}

void SetEmblem(SaveRecord* record, int32_t character, int32_t level, int32_t m) {
    if (ZibexSecondFormFlag) {
        const uint32_t bit = PackMissionBit(level, m);
        if (bit < 32) Put32(&SaveBuffer, kRobotDoubleEmblemOffset, Get32(&SaveBuffer, kRobotDoubleEmblemOffset) | 1u << bit);
        return;
    }
    SetEmblemBit(record, GetEmblemBitIndex(character, level, m));
}

void SetCharacterEmblem(SaveRecord* record, int32_t character) { SetEmblemBit(record, kStoryBit + StorySlot(character)); }

int32_t TestCharacterEmblem(const SaveRecord* record, int32_t character) {
    return TestEmblemBit(record, kStoryBit + StorySlot(character));
}

uint8_t CountClearedMissionFlags() {
    uint8_t n = 0;
    for (uint8_t flags : MissionBytes) n += (flags & kMissionCleared) ? 1 : 0;
    return n;
}

uint32_t CountPassedUnlockThresholds(uint32_t emblems, uint32_t missions) {
    uint32_t n = 0;
    for (const uint8_t* t = EmblemUnlockThresholds; *t != 0; ++t) n += *t <= emblems;
    for (const uint8_t* t = MissionUnlockThresholds; *t != 0; ++t) n += *t <= missions;
    return n;
}

int32_t CheckEmblemUnlockThreshold() {
    // The second form's emblems lie outside the field that CountEmblems adds up, so they announce
    // nothing, and a list left from before is dropped.
    if (ZibexSecondFormFlag) {
        PendingUnlockNext = nullptr;
        return 0;
    }
    return FillPendingUnlocks(true);
}

int32_t CheckMissionUnlockThreshold() { return FillPendingUnlocks(false); }

int32_t CharacterToSaveSlot() {
    switch (CurrentCharacter) {
    case Character::Zibex: return 0;
    case Character::Torvy: return 1;
    case Character::Brakklod: return 2;
    case Character::Ryn: return 3;
    case Character::Q702: return 4;
    case Character::Gub: return 5;
    default: return 6;
    }
}

int32_t GetLevelRankA() {
    const auto slot = static_cast<uint32_t>(CharacterToSaveSlot());
    return PlaceResultPoints(ZibexSecondFormFlag ? SaveOffset::TimesB : SaveOffset::TimesA + 12 * slot, true);
}

int32_t GetLevelRankB() {
    const auto slot = static_cast<uint32_t>(CharacterToSaveSlot());
    return PlaceResultPoints(ZibexSecondFormFlag ? SaveOffset::TimesD : SaveOffset::TimesC + 12 * slot, false);
}

uint8_t* GetLevelRecordPtr() {
    if (ZibexSecondFormFlag) return &SaveBuffer.bytes[SaveOffset::RacesB];
    int32_t slot = CharacterToSaveSlot();
    // Only slots 0-5 have a record, so slot 6 shares the first one.
    if (slot == 6) slot = 0;
    if (CurrentAct >= 1 && CurrentAct <= 5)
        return CartRaceActRecords.records[(CurrentAct - 1) * 6 + slot];
    return &SaveBuffer.bytes[SaveOffset::RacesA + kRaceRecordSize * static_cast<uint32_t>(slot)];
}

// Inserts like PlaceResultPoints but with the lowest first, a tie going in front. Against the
// defaults, 9:30.00 is 57000, below 60000, so it takes place 0 and the 20-minute time falls out.
int32_t UpdateLevelRecord(const uint8_t total[3], const uint8_t lapEnds[2][3]) {
    uint8_t* record = GetLevelRecordPtr();
    const uint32_t time = Hundredths(total);
    for (int32_t place = 0; place < 3; ++place) {
        if (time > Hundredths(record + 3 * place)) continue;
        for (int32_t j = 2; j > place; --j) std::memcpy(record + 3 * j, record + 3 * (j - 1), 3);
        std::memcpy(record + 3 * place, total, 3);
        // The lap ends belong to the best run only, so a result at place 1 or 2 leaves them as
        // they are.
        if (place == 0) {
            std::memcpy(record + 9, lapEnds[0], 3);
            std::memcpy(record + 12, lapEnds[1], 3);
        }
        return place;
    }
    return kNotPlaced;
}

void CopyLevelRecord(uint8_t* destination) {
    if (destination) std::memcpy(destination, GetLevelRecordPtr(), kRaceRecordSize);
}

void InitSaveRecordTimesA(SaveRecord* r) { PutValues(r, SaveOffset::TimesA, kNewTimesA); }
void InitSaveRecordTimesC(SaveRecord* r) { PutValues(r, SaveOffset::TimesC, kNewTimesC); }
void InitSaveRecordTimesB(SaveRecord* r) { PutValues(r, SaveOffset::TimesB, kNewTimesB); }
void InitSaveRecordTimesD(SaveRecord* r) { PutValues(r, SaveOffset::TimesD, kNewTimesD); }

void InitSaveRecordRacesA(SaveRecord* r) {
    for (uint32_t i = 0; i < 6; ++i) std::memcpy(&r->bytes[SaveOffset::RacesA + kRaceRecordSize * i], kDefaultRaceRecord, kRaceRecordSize);
}

void InitSaveRecordRacesB(SaveRecord* r) { std::memcpy(&r->bytes[SaveOffset::RacesB], kDefaultRaceRecord, kRaceRecordSize); }
