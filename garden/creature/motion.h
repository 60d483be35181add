#pragma once
// The garden's motion controller: one small record per creature, animal or
// egg that plays rows of a motion table, blends from the pose on screen into
// a new row, advances the frame at the row's speed and, at a row's end,
// loops, holds, bounces, chains or blends into the row that follows it.
#include <cstdint>

struct Motion;
struct Task;

constexpr uint32_t kNoMotionRow = 0xFFFFFFFFu;

// End modes of a row.
enum GardenMotionEnd : uint16_t {
    kMotionEndLoop = 0,         // wrap to the start
    kMotionEndLoopThroughKey = 1,  // wrap through the key after the last
    kMotionEndBlendedWrap = 2,  // wrap with a short blend
    kMotionEndHold = 3,
    kMotionEndBlendNext = 4,    // blend into the follow-on row
    kMotionEndSwitchNext = 5,   // switch to the follow-on row
    kMotionEndChainNext = 6,    // switch, keeping the overshoot
    kMotionEndBounce = 7,       // play back the other way
};

// Controller flags.
constexpr uint16_t kMotionCtrlEnd = 0x01;
constexpr uint16_t kMotionCtrlBlending = 0x02;
constexpr uint16_t kMotionCtrlBothAdvance = 0x04;
constexpr uint16_t kMotionCtrlHold = 0x08;
constexpr uint16_t kMotionCtrlWrapBlend = 0x10;

// Posture classes of a row: 1-3 are resting postures a behaviour stands up from.
enum GardenPosture : uint16_t { kPostureStanding = 0, kPostureSeated = 1, kPostureLying = 2, kPostureLying2 = 3 };

struct GardenMotionEntry {
    Motion* motion;
    uint16_t endMode;
    uint16_t posture;
    uint32_t nextRow;      // kNoMotionRow: none
    int32_t blendFrames;   // negative: the default of 15
    float start;
    float end;
    float speed;
};

struct GardenMotionCtrl {
    uint16_t flags;
    uint16_t posture;
    uint32_t currentRow;
    uint32_t nextRow;      // while blending: the row blended into
    float rate;            // for the next step only
    float blendStep;
    float blendProgress;
    uint16_t endMode;
    float frame;
    float start;
    float end;
    float speed;
    Motion* motion;
    uint16_t targetEndMode;
    float targetFrame;
    float targetStart;
    float targetEnd;
    float targetSpeed;
    Motion* targetMotion;
    const GardenMotionEntry* table;
    uint32_t tableRows;    // rows outside the table are refused
};

// A row number outside the table leaves the controller as it is.
void AL_MotionCtrlInit(GardenMotionCtrl* ctrl, const GardenMotionEntry* table, uint32_t rows);
Motion* AL_MotionCtrlSet(GardenMotionCtrl* ctrl, uint32_t row);
Motion* AL_MotionCtrlSetBlend(GardenMotionCtrl* ctrl, uint32_t row, uint16_t frames);
Motion* AL_MotionCtrlSetSynced(GardenMotionCtrl* ctrl, uint32_t row);
void AL_MotionCtrlSetNow(GardenMotionCtrl* ctrl, uint32_t row);
void AL_MotionCtrlSetRate(GardenMotionCtrl* ctrl, float rate);
void AL_MotionCtrlSetFrame(GardenMotionCtrl* ctrl, float frame);
float AL_MotionCtrlGetFrame(const GardenMotionCtrl* ctrl);
uint32_t AL_MotionCtrlGetNum(const GardenMotionCtrl* ctrl);
uint16_t AL_MotionCtrlGetPosture(const GardenMotionCtrl* ctrl);
int32_t AL_MotionCtrlIsEnd(const GardenMotionCtrl* ctrl);
int32_t AL_MotionCtrlIsHold(const GardenMotionCtrl* ctrl);
void AL_MotionCtrlStep(GardenMotionCtrl* ctrl);

// The creature's own controller (in its MopiWork).
void AL_InitMopiMotion(Task* creature);
void AL_UpdateMopiMotion(Task* creature);
void AL_SetMotion(Task* creature, uint32_t row);
void AL_SetMotionBlend(Task* creature, uint32_t row, uint16_t frames);
void AL_SetMotionSynced(Task* creature, uint32_t row);
void AL_SetMotionNow(Task* creature, uint32_t row);
void AL_SetMotionRate(Task* creature, float rate);
void AL_SetMotionFrame(Task* creature, float frame);
float AL_GetMotionFrame(Task* creature);
uint32_t AL_GetMotionNum(Task* creature);
uint16_t AL_GetMotionPosture(Task* creature);
int32_t AL_IsMotionEnd(Task* creature);
int32_t AL_IsMotionHold(Task* creature);
