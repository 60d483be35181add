#pragma once
// The race's participants before the race: the eight participant
// descriptors (what the race knows of each runner), the builder that makes
// one from a creature or for a computer opponent, and the entry set-up that
// the entrance runs when a course is chosen: the player's creatures copied
// in, the other lanes filled with computer opponents (each with a creature
// record of its own to show), and the eight standing in the hall.
#include <cstdint>

struct MopiRecord;
struct MopiSaveRecord;
struct Task;

constexpr int32_t kRaceLanes = 8;
constexpr int32_t kEntrantParts = 7;

// Race flags of a descriptor.
constexpr uint16_t kEntrantChanceMark = 0x0001;
constexpr uint16_t kEntrantCopy = 0x0002;
constexpr uint16_t kEntrantTextureA = 0x0004;
constexpr uint16_t kEntrantTextureB = 0x0008;

// Descriptor kinds of the builder.
enum RaceEntrantKind : int32_t { kEntrantCopyCreature = 0, kEntrantWeak = 1, kEntrantMiddle = 2, kEntrantNamedCopy = 3,
                                 kEntrantStrong = 4, kEntrantStrongest = 5 };

struct RaceEntrantDesc {
    uint8_t klass;          // low 7 bits: 0 child, 1 plain adult, 2-5 adult of a dominant skill
    uint8_t name[8];
    uint16_t swim, fly, run, power;
    uint16_t stamina, stamina2;
    float shape[3];
    uint16_t seeds[2];
    uint8_t spare;
    uint16_t raceFlags;
    uint8_t parts[kEntrantParts];
    int8_t personalityA, personalityB, personalityC;
    uint8_t trait1, trait2;
    uint8_t condition1;
    uint8_t trait3, trait4;
    uint8_t condition2, condition3;
    uint8_t traitsB[3];
    uint8_t recordSlot;
    uint8_t computer;
};

// The global table the race copies at its set-up.
extern RaceEntrantDesc RaceEntrantDescs[kRaceLanes];
// The computer opponents' records and the waiting creatures of the hall.
extern MopiSaveRecord RaceComputerRecords[kRaceLanes];
extern Task* RaceEntrantTasks[kRaceLanes];

void AL_RaceClearEntrantDescs();
RaceEntrantDesc* AL_RaceGetEntrantDesc(int32_t lane);
// Fills the descriptor for the kind; a null source with a kind other than
// the middle one is taken as the weak kind. The course sets the strengths.
void AL_RaceMakeEntrantDesc(RaceEntrantDesc* out, const RaceEntrantDesc* source, int32_t kind, int32_t n);
void AL_MakeRecordFromEntrantDesc(MopiSaveRecord* record, const RaceEntrantDesc* desc);
int32_t AL_RandomAlignmentIndex();
// The descriptor class of a creature type.
int32_t AL_EntrantClassOfType(int32_t type);
void AL_SetupRaceEntrants();
int32_t AL_EntrantIdleBehaviour(Task* creature);
