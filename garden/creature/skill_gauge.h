#pragma once
// The skill gauge: the panel of a creature's five skills that slides in
// while the player carries it or while it eats or absorbs an animal, walks
// its pips up to the record's values with a level-up pop-up and jingle, and
// fades out. One gauge at a time.
#include <cstdint>

#include "core/work.h"

struct MopiRecord;
struct Task;

constexpr int32_t kSkillGaugeRows = 5;

enum SkillGaugeState : uint8_t {
    kGaugeOpening = 0, kGaugeGrowing = 1, kGaugeFadingIn = 3, kGaugeShown = 4, kGaugeKept5 = 5, kGaugeKept = 6,
    kGaugeFadingOut = 7, kGaugeShrinking = 9, kGaugeGone = 10,
};

struct SkillGaugeRow {
    uint8_t level;
    int8_t pips;           // 0-10
    uint16_t points;
    int32_t popupFrames;   // 0 none; counts to 1023 and wraps to 0
    uint16_t popupLevel;
};

struct SkillGaugeWork {
    TaskWork head;         // the task's work block; the gauge's own fields follow
    uint8_t state;
    int32_t frames;
    uint8_t size;          // 0-5 steps of height
    float x, y;
    float targetX, targetY;
    float alpha;
    Vec3 screenPoint;
    int32_t trackingFrames, trackingReset;
    uint32_t pending;
    int32_t stepCountdown;
    int32_t soundLock;
    Task* creature;
    MopiRecord* record;
    SkillGaugeRow rows[kSkillGaugeRows];
};

// The gauge showing now, or null.
Task* AL_GetSkillGauge();
SkillGaugeWork* AL_GetSkillGaugeWork(Task* gauge);

void AL_OpenSkillGauge(Task* creature);
// Only in garden stages 4-6.
void AL_OpenSkillGaugeInGarden(Task* creature);
// Closes the gauge when it shows this creature (or any, for null).
void AL_CloseSkillGauge(Task* creature);
// Closes it by itself after 300 frames.
void AL_KeepSkillGauge(Task* creature);

void AL_SkillGaugeExec(Task* gauge);
void AL_SkillGaugeDisplay(Task* gauge);
void AL_SkillGaugeRelease(Task* gauge);
// A creature going away frees the gauges that read its record.
void AL_ForgetSkillGaugeCreature(Task* creature);

// The record's pips of a skill: (progress + 5) / 10.
int32_t AL_RecordPips(const MopiRecord* record, int32_t skill);
