#pragma once
// A creature's numbers and how they change: the 32 indexed emotions, needs
// and traits, the stats and their gains, life and life maximum, affection
// (overall and per playable character), the body axes and growth, and the
// periodic update through which needs grow, emotions fade and the creature
// ages.
#include <cstdint>

struct MopiRecord;
struct Task;

// The garden's tuning values the creature reads, one row each.
struct MopiTuning {
    uint16_t emotionFadePeriod = 7, needUpdatePeriod = 10, ageUnitPeriod = 120, conditionFadePeriod = 80;
    int32_t pleasureFade = 4, emotionTraitWeight = 4;
    int32_t sleepyWeight = 90, hungerWeight = 70, breedWeight = 12;
    int32_t tediousWeights[3] = {180, 90, 90};
    int32_t lonelyWeight = 60, tireWeight = 10, nourishFall = 36, thirstyRise = 150;
    int32_t characterWeight = 10, lifeMaxLimit = 9999;
    float childGrowth = 1.0f / 60.0f, adultGrowth = 1.0f / 240.0f, growthLimit = 1.2f, axisLimit = 1.0f;
    int32_t driveMaximum = 10000;
    float randomKeep = 0.4f, selectionFloor = 0.2f;
};
extern const MopiTuning MopiTune;

// Gain tables: kind 2 the animal table, any other kind the item table.
constexpr int32_t kGainAnimals = 2, kGainPortion = 3;

int32_t AL_AddEmotion(Task* creature, int32_t index, int32_t delta);
int32_t AL_SetEmotion(Task* creature, int32_t index, int32_t value);
int32_t AL_GetEmotion(Task* creature, int32_t index);
int32_t AL_GetRecordEmotion(const MopiRecord* record, int32_t index);
// The same on a record.
int32_t AL_AddRecordEmotion(MopiRecord* record, int32_t index, int32_t delta);
void AL_ApplyParamGains(Task* creature, int32_t kind, int32_t row, int32_t finalPortion);
void AL_SnapshotStats(Task* creature);
int32_t AL_GetStatTimes3(Task* creature, int32_t stat);
void AL_AddLife(Task* creature, int32_t delta);
void AL_AddLifeMax(Task* creature, int32_t delta);
void AL_ChangeAffection(Task* creature, int32_t delta, int32_t unused);
// Once per need-update period: 1 the first time it is asked after the
// needs were updated (the timer's word at 0), then 0 until the next.
int32_t AL_TakeNeedUpdateFlag(Task* creature);
void AL_ChangeCharacterAffection(Task* creature, int32_t delta);
// The garden character index of the current character (0-5).
int32_t AL_GardenCharacterIndex();
void AL_AddRunPowerAxis(Task* creature, float delta);
void AL_AddSwimFlyAxis(Task* creature, float delta);
void AL_AddAlignment(Task* creature, float delta);
void AL_AddGrowth(Task* creature, float delta);
void AL_UpdateMopiParams(Task* creature);
