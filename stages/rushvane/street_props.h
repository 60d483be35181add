#pragma once
// The city's street furniture: still props that stand and block (rafts,
// fences, curbs, hedges, lawns, bollards, lamps, posters, a bench, a
// helipad mark), the spinning ring that gives one ring, the hanging bell
// that scatters rings and swings, and the potted plants.
#include <cstdint>

struct ObjectNode;
struct Task;

enum RushvaneProp : int {
    kPropHighRaftA,
    kPropHighRaftC,
    kPropStp4t,
    kPropBench,
    kPropFence,
    kPropPoster0,
    kPropPoster1,
    kPropPoster2,
    kPropSign1,
    kPropGreen,
    kPropGreenA,
    kPropGreenB,
    kPropGreenD,
    kPropLamp01,
    kPropLamp02,
    kPropPinPin,
    kPropCurb,
    kPropFence02,
    kPropGreenE,
    kPropSiba01,
    kPropSiba02,
    kPropGG,
    kPropFF,
    kPropHelipad,
    kPropTunagi,
    kPropCount
};

// The props' object trees (stage data; null until bound: nothing is drawn).
extern ObjectNode* RushvanePropModels[kPropCount];

// Object routine of one still prop.
template <int Kind>
void RushvanePropMain(Task* task);

// "O RING2"
void SpinRingMain(Task* task);
void DrawSpinRing(Task* task);

// "O HW BELL": its models and routines.
struct BellModels {
    ObjectNode* bell;
    ObjectNode* clapper;
};
extern BellModels RushvaneBellModels;
constexpr int8_t kBellRings = 5;
constexpr uint16_t kBellRung = 0x0100, kBellSwinging = 0x0200;
constexpr int32_t kBellSound = 93;
void InitBell(Task* task);
void BellExec(Task* task);
void BellClapperExec(Task* task);

// "O StPlant01", "O StPlant02".
extern ObjectNode* RushvanePlantModels[2];
void InitStPlant01(Task* task);
void StPlant01Exec(Task* task);
void DrawStPlant01(Task* task);
void InitStPlant02(Task* task);
void StPlant02Exec(Task* task);
void DrawStPlant02(Task* task);

// "O Lmpa", the wall lamp with its glow; "O Tokei", the clock.
struct LampClockModels {
    ObjectNode* lamp;
    ObjectNode* glow;
    struct Model* clock;
    struct Model* pendulum;
};
extern LampClockModels RushvaneLampClock;
constexpr int32_t kClockTick = 117;
void InitLmpa(Task* task);
void LmpaExec(Task* task);
void InitTokei(Task* task);
void TokeiExec(Task* task);
