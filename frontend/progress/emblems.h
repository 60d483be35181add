#pragma once
// Emblems and the progress records kept in the save record: which bit of the
// 136-bit emblem field each achievement owns, testing, setting and counting
// them, the unlocks announced at emblem and mission thresholds, the
// best-score and race-record tables and their defaults.
#include <cstdint>

struct SaveRecord;

constexpr uint32_t kEmblemFieldOffset = 576;   // 17 bytes, bit i in byte i / 8, lowest bit first
constexpr uint32_t kEmblemFieldBytes = 17;
constexpr uint32_t kEmblemCount = 130;          // bits 130-135 are never set
constexpr uint32_t kRobotDoubleEmblemOffset = 1388; // u32: Metal Zibex's stage emblems
constexpr uint32_t kMissionCount = 60;
constexpr uint32_t kRaceRecordSize = 15;        // five times {minutes, seconds, hundredths}
constexpr uint32_t kUnlockMetalZibex = 0;       // 1-12: the emulator's bonus cartridges

// While Metal Zibex plays Zibex's stages (ZibexSecondFormFlag, set by the
// trial character select) stage emblems go to the record's robot-double
// word instead of the field, and his times to his own tables.
// Exported for tests.
extern const uint16_t StageEmblemMaskTable[9];

// Ids still to announce, ended by 0xFF; PendingUnlockNext is null when none.
extern uint8_t PendingUnlocks[4];
extern const uint8_t* PendingUnlockNext;

int32_t TestEmblemBit(const SaveRecord* record, uint32_t i);
void SetEmblemBit(SaveRecord* record, uint32_t i);
uint32_t CountEmblems(const SaveRecord* record);
uint32_t GetEmblemBitIndex(int32_t character, int32_t level, int32_t m);
uint32_t PackMissionBit(int32_t level, int32_t m);
int32_t TestEmblem(const SaveRecord* record, int32_t character, int32_t level, int32_t m);
void SetEmblem(SaveRecord* record, int32_t character, int32_t level, int32_t m);
void SetCharacterEmblem(SaveRecord* record, int32_t character);
int32_t TestCharacterEmblem(const SaveRecord* record, int32_t character);

uint8_t CountClearedMissionFlags();
uint32_t CountPassedUnlockThresholds(uint32_t emblems, uint32_t missions);
int32_t CheckEmblemUnlockThreshold();
int32_t CheckMissionUnlockThreshold();

// Records of the current character and act.
int32_t CharacterToSaveSlot();
int32_t GetLevelRankA();
int32_t GetLevelRankB();
uint8_t* GetLevelRecordPtr();
// The cart race hands its total time and the running totals at the ends of
// its first two laps, {minutes, seconds, hundredths} each. Returns the place
// 0-2 the total took, or 3.
int32_t UpdateLevelRecord(const uint8_t total[3], const uint8_t lapEnds[2][3]);
void CopyLevelRecord(uint8_t* destination);

// Defaults of a new save record.
void InitSaveRecordTimesA(SaveRecord* r);
void InitSaveRecordTimesC(SaveRecord* r);
void InitSaveRecordRacesA(SaveRecord* r);
void InitSaveRecordTimesB(SaveRecord* r);
void InitSaveRecordTimesD(SaveRecord* r);
void InitSaveRecordRacesB(SaveRecord* r);

// The unlock window (unlock_message.cpp): announces the pending ids one
// after the other; 0 when no task was free.
struct Task;
int32_t StartUnlockMessage();
uint32_t IsUnlockMessageActive();
void UnlockMessageTask(Task* task);
void UnlockMessageEnd(Task* task);
void FormatUnlockMessage(char* out, uint32_t size, uint8_t id, uint32_t language);
