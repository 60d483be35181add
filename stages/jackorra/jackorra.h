#pragma once
// Jackorra, the gambling hall (level 9, acts 0-3: the hall, its lower area
// and two pinball tables on which the player is the ball): its level task
// (act set-up, the act requests of the hall's objects, the balls of the
// tables, the first table's lamp blink, the ball counter), the stage's one
// record of globals, and the services the hall's objects share (texture
// lists, ring payout and collection, small player helpers).
//   jackorra.cpp     the level task, the act changes, the ball counter
//   jackorra_state.cpp  the globals record, its reset, the fog rows, the
//                    texture groups, the ring tasks and the player helpers
//   object_list.cpp  the hall's object list
//   level_row.cpp    the level's row
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct TexList;
struct ModelMaterial;

// The stage flag word (JackorraFlags): the packs loaded, the pinball
// bonuses running and the timers' freeze.
namespace JackorraFlag {
enum : uint32_t {
    CentrePostRaised = 1u << 0,  // slot bonus 3 raises the centre post
    LeftKickerArmed = 1u << 1,   // the left outlane kicker stands up
    RightKickerArmed = 1u << 2,  // the right one
    LanePostToggle = 1u << 8,    // the lane posts' toggle; the launcher clears it
    PanelMode0First = 1u << 9,   // bonus mode 0 shows no first panel
    PanelMode0Both = 1u << 10,   // bonus mode 0 shows neither panel
    ShowerPlacedA = 1u << 11,    // the ring shower has placed its rings
    ShowerPlacedB = 1u << 12,
    SecondTableBall = 1u << 13,  // cleared when the second table's last ball drops out
    LampRanOut = 1u << 14,       // a second-table lamp ran out
    LampFirst = 1u << 16,        // second-table bonus lamps 0-3: bits 16-19
    ModeFirst = 1u << 20,        // first-table bonus modes 0-5: bits 20-25
    PlayerHistory = 1u << 26,    // cleared by ClearPlayerMotionState
    TimersFrozen = 1u << 27,     // the bonus timers stand still
    // The tables' names for the same bits.
    IdeaLampLit = 1u << 13,      // the idea lamp is lit
    GateDoorClosed = 1u << 14,   // the card bonuses open the gate door
    LeftRampTargetHit = 1u << 9, // a ramp target hit while slot bonus 0 runs
    RightRampTargetHit = 1u << 10,
    LeftCannonLoaded = 1u << 11,
    RightCannonLoaded = 1u << 12,
    CannonsLoaded = 3u << 11,
    BankResetSeen = 1u << 26,    // a drop-target bank was cleared
    JackpotView = 1u << 27,      // a jackpot view pauses the timers
    PackTableE = 1u << 28,       // "OBJ_JACKORRA_E" loaded
    PackTable2 = 1u << 29,       // "OBJ_JACKORRA2" loaded
    PackHall9 = 1u << 30,        // "OBJ_JACKORRA9" loaded
    PackHall8 = 1u << 31,        // "OBJ_JACKORRA8" loaded
};
}

// The bits of the first table's slot bonuses 0-5 and the second table's
// card bonuses 0-3 (card bonus 3 is the lowest bit).
constexpr uint32_t SlotBonusBit(int n) { return JackorraFlag::ModeFirst << n; }
constexpr uint32_t CardBonusBit(int n) { return JackorraFlag::LampFirst << (3 - n); }

// Act requests the hall's objects raise (JackorraActRequest).
namespace JackorraRequest {
enum : uint32_t { None = 0, LeaveLowerArea = 1, EnterTableA = 3, EnterTableB = 4 };
}
// How the hall was last entered (JackorraReturnPoint).
namespace JackorraReturn {
enum : uint8_t { FromLowerArea = 0, FromTableWithRings = 1, FirstEntry = 255 };
}

// Every global of the stage, reset together when the level's files load.
struct JackorraStage {
    uint32_t actRequest;     // JackorraActRequest
    uint8_t ballCount;       // JackorraBallCount: balls left on a table
    uint8_t returnPoint;     // JackorraReturnPoint
    uint32_t flags;          // JackorraFlags
    // The tables' own counters, kept here so that one reset clears them.
    uint8_t dropTargetBonusCount; // DropTargetBonusCount
    uint8_t gateBonusStep;        // GateBonusStep: also picks the mode-2 timer's panel
    uint8_t laneBonusCount;       // LaneBonusCount
    uint8_t pathBonusCount;       // PathBonusCount
    uint8_t pathBonusSpare;       // the byte beside it
    uint8_t cardHand[5];          // CardHand
    uint8_t cardHandCount;        // CardHandCount
    uint8_t cardTable[13];        // CardTable: the value each card shows, 10 for none yet
    uint8_t cardResult;           // CardResult: the last scored hand's bits
    uint8_t ideaCount;            // IdeaCount
    uint8_t tableCameraPreset;    // TableCameraPreset: 128 while the table view shows the panels
    uint8_t ideacapLevel;         // IdeacapLevel
    uint8_t triggersHeld;         // the lanes' trigger edges: bit 0 left, bit 1 right, as last seen
    uint8_t triggersPressed;      // and newly pressed this pass
    uint32_t goldCount;           // JackorraGoldCount
    float mudLevel;               // JackorraMudLevel: 0 to 1, a full pool at the level's start
    uint32_t mudChanged;          // JackorraMudChanged: raised when the level moves
    TaskWork* statue;             // StatueState: the breakable statue, while there is one
    TaskWork* zibexStatue;        // the first of Zibex's own statues, which shows the gold's look
    uint16_t lightTurn;           // the turn the mirror ball last gave the hall's lights
    TaskWork* teleportPot;        // the pot teleporting a player, while one is
    TaskWork* counters[5];        // the number boards 0-4, while they stand
};
extern JackorraStage JackorraState;

// The table view's preset while the bonus panels show.
constexpr uint8_t kTableViewPreset = 128;

// Act numbers, music and starts.
namespace JackorraAct {
enum : int16_t { Hall = 0, LowerArea = 1, TableA = 2, TableB = 3 };
}
constexpr int32_t kJackorraMusic[4] = {12, 13, 14, 15};
constexpr uint8_t kJackorraMusicDelay = 10;
constexpr uint8_t kBallStartDelay = 2;
constexpr Vec3 kHallFirstEntry{75.0f, -201.0f, 270.0f};
constexpr Vec3 kHallFromTable{238.0f, -70.0f, -101.0f};
constexpr Vec3 kHallFromLowerArea{-236.0f, -201.0f, -555.0f};
constexpr Vec3 kLowerAreaStart{19.0f, -1694.87f, 2849.74f};
constexpr Vec3 kTableAStart{137.0f, 25.0f, 64.0f};
constexpr Vec3 kTableAReturn{137.0f, 35.0f, 64.0f};
constexpr Vec3 kTableBStart{-430.0f, -235.0f, 100.0f};
constexpr Vec3 kTableBReturn{-430.0f, -205.0f, 100.0f};
// A ball is lost below these heights.
constexpr float kTableADrainY = -10.0f, kTableBDrainY = -245.0f;
constexpr int32_t kBallLostSound = 249, kTableStartSound = 252, kPayoutRingSound = 7;
constexpr uint8_t kPinballAction = 45, kLeaveTableAction = 24;
constexpr uint16_t kRingsToReturnToHall = 100;
// The table tilt and the hall's level gravity.
constexpr int32_t kTableTilt = 910;
constexpr int32_t kHallPerspective = 12743, kTablePerspective = 15473;
// Texture groups and texture-list ids.
constexpr int32_t kHallGroup = 0, kTableGroup = 1;
constexpr int32_t kHallTexlistId = 12, kTableTexlistId = 34;

// Level task modes.
namespace JackorraMode {
enum : int8_t { Start = 0, SetUpAct = 1, Hall = 2, LowerArea = 3, TableA = 4, TableB = 5 };
}

// One act's fog and view row: the view's far value by clip level.
struct JackorraActDraw {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyNear, skyFar; // as in the table: the far value is used 1000 lower
    float viewNear;
    float viewFar[3];
    float skyScale[3];
};
extern const JackorraActDraw JackorraDrawTable[4];

// The first table's blinking materials, six groups; the stage data names
// them (null until it does).
struct BlinkGroup {
    ModelMaterial** materials;
    uint32_t count;
    int32_t base;  // texture number at b = 0
    int32_t step;  // +1 or -1 per blink
};
constexpr int kBlinkGroupCount = 6;
extern BlinkGroup JackorraBlinkGroups[kBlinkGroupCount];

// The texture lists of the packs and the ball counter, bound by the stage
// data (jackorra_state.cpp keeps the empty lists until then).
struct JackorraTexlists {
    TexList* hall9;    // "OBJ_JACKORRA9"
    TexList* hall8;    // "OBJ_JACKORRA8"
    TexList* tableE;   // "OBJ_JACKORRA_E"
    TexList* table2;   // "OBJ_JACKORRA2"
    TexList* balls;    // "hyoji_balls_e", one entry
};
extern JackorraTexlists JackorraTextures;

// jackorra_state.cpp
void ResetJackorraStageState();
void SetJackorraActFog();
void LoadJackorraActTextures(int32_t group);
void ReleaseJackorraActTextures(int32_t group);
void GetJackorraTexlist(int32_t id);
Task* StartRingPayout(uint8_t count);
Task* StartRingCollection(uint8_t count);
void JackorraRingExec(Task* task);
float ClampSpeedToEight(float x);
float GetPlayerAbsForwardSpeed();
void ClearPlayerMotionState();

// jackorra.cpp
void JackorraStageExec(Task* task);
void SetUpJackorraAct(Task* task);
void EnterPinballTableA(Task* task);
void EnterPinballTableB(Task* task);
void ReturnToJackorraHall(Task* task);
void CheckBallOutTableA(Task* task);
void CheckBallOutTableB(Task* task);
void BlinkJackorraTableLamps(uint32_t drawnFrames);
void JackorraStageDisplay(Task* task);
void DrawPinballBallCounter(uint32_t);
void JackorraStageDestructor(Task* task);
void JackorraMusicStartExec(Task* task);
void PinballBallStartExec(Task* task);
// The start point of act 0 for a return point.
Vec3 JackorraHallStart(uint8_t returnPoint);
