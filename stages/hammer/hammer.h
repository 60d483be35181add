#pragma once
// The hammer game: Ryn's pop-up target machine. Level 0 holds nothing else
// (its level task, view settings and music start are in hammer.cpp); the
// castle interior places the same machine and plays it for two rewards.
// hammer_game.cpp runs the rules (targets, hits, score, results, records),
// hammer_board.cpp draws the machine, its scoreboard and level 0's end
// screen and runs that end sequence; kind_slots.cpp names the machine's
// slots for the stage start's "unbound" line.
#include <cstddef>
#include <cstdint>

#include "core/story_flags.h"
#include "platform/kv/math.h"

struct Task;

//
// hammer.cpp: level 0's control
//

// Level task modes; the act it was set up for is kept in spareByteA.
namespace HammerLevelMode {
enum : int8_t { Start = 0, SetUpDue = 1, Running = 2, ActChanged = 3 };
}

// One row per clip-level setting (all three alike).
struct HammerViewRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float viewRange[2];
    float farViewRange[2]; // 1000 is taken off the far value when applied
    float skyScale[3];
};
extern const HammerViewRow HammerViewTable[3];

// The level's music and the frames before it starts.
constexpr int32_t kHammerMusic = 47;
constexpr uint16_t kHammerMusicDelay = 10;

void HammerMinigameLevelTask(Task* task);
void HammerStageSetup(Task* task);
void ApplyHammerViewSettings();
// Starts the music in its TaskWork mode byte once its 16-bit counter (the
// word after the flags) falls below 0; the cart race uses it too.
void HammerMusicStarter(Task* task);
Task* CreateHammerMusicStarter(int32_t music, uint16_t delay);

//
// hammer_game.cpp: the rules
//

constexpr int kHammerTargets = 8;

namespace HammerTargetState {
enum : int32_t { Rearm = 0, Hidden = 1, Rising = 2, Up = 3, Sinking = 4, Struck = 5, Falling = 6 };
}

namespace HammerMachineMode {
enum : int8_t { Start = 0, Waiting = 1, Ready = 2, Playing = 3, Results = 4, End = 5, Gone = 6 };
}

// Result pages of the board's banners; kHammerNoPage: none.
namespace HammerResultPage {
enum : uint8_t { GameOver = 0, Congratulations = 1, Reward = 2, HighScore = 3 };
}
constexpr uint8_t kHammerNoPage = 255;

// What a good first score in the castle earns.
namespace HammerReward {
enum : uint8_t { None = 0, WarriorFeather = 1, LongHammer = 2 };
}

struct HammerTarget {
    int32_t state;
    int32_t timer;
    int32_t points;
    int8_t kind;        // 0 500 points, 1 100 points, 2 the penalty target
    int32_t bobAngle;
    float poseCounter;
    float height;       // -4 down, 10 up
    float speed;
    float poseFrame;
    Task* strikePart;
    Task* hitPart;
};

// The game record, from the game heap, zeroed when the machine starts.
struct HammerGame {
    int32_t timer;      // start delay, then the page time of the results
    int32_t gameTime;   // frames left
    int32_t score;
    HammerTarget targets[kHammerTargets];
    Vec3 boardPosition;
    int32_t boardRotation[3];
    int32_t pageBlank;
    uint8_t penaltyFlash;
    uint8_t resultStep;
    uint8_t resultPage;
    uint8_t lastPage;
    float scrollPhase;  // 0-100
    // Level 0 only.
    uint8_t endStep;
    int32_t endCounter;
    int32_t endChoice;
    uint8_t field;      // the castle's machine
    // The castle only.
    uint8_t rewardDue;
    uint8_t inputTaken;
    // The board's panel as it is drawn, moving toward the page's.
    uint8_t panelColor[4];      // alpha, red, green, blue
    uint8_t savedPanelColor[4];
    int32_t panelHalfWidth;
};

constexpr int32_t kHammerGameTime = 2000;
constexpr int32_t kHammerStartDelay = 10;
constexpr int32_t kHammerPageTime = 300;
constexpr int32_t kHammerDefaultHighScore = 2000;
constexpr float kHammerTargetDown = -4.0f;
constexpr float kHammerTargetUp = 10.0f;
constexpr float kHammerMachineRadius = 42.5f;
constexpr float kHammerBoardHeight = 40.0f;
// Event flags of the castle's game.
constexpr int32_t kHammerSecondRewardOpenFlag = StoryFlag::RynKey;
constexpr int32_t kHammerCongratulatedFlag = StoryFlag::RynHammerCongratulated;
constexpr int32_t kHammerFeatherFlag = StoryFlag::WarriorFeather;
constexpr int32_t kHammerLongHammerFlag = StoryFlag::LongHammer;

// The running game (the board and the target routines read it); null when
// no machine runs.
extern HammerGame* HammerGameRecord;
// Each place keeps its own high score.
extern int32_t HammerHighScore;
extern int32_t HammerFieldHighScore;
// Set by the result screen when it has finished.
extern int32_t HammerEndRequest;

// The game a machine task runs; null before its set-up or without a small work.
HammerGame* HammerGameOf(Task* machine);

// The machine of level 0 and the one of the castle interior.
void MinigameMoguraMain(Task* task);
void MinigameMoguraFieldMain(Task* task);
void RegisterHammerKindSlots();
void HammerFieldEnd(Task* task);
void HammerTargetsStep(Task* task, bool field);
void HammerCheckHits(Task* task);
void HammerResultsStep(Task* task, bool field);
void HammerMinigameRequestEnd();
void UpdateHammerRecords(bool field);
// The save record's hammer table (three i32, best first).
int32_t GetHammerRecord(int i);
// The ring position of a target in the machine's frame.
Vec3 HammerTargetOffset(int i);

//
// hammer_board.cpp: the machine, its scoreboard and the end screen
//

// Board pages.
namespace HammerBoardPage {
enum : uint8_t {
    Blank = 0, Idle = 1, Start = 2, Play = 3, GameOver = 4, Congratulations = 5, Reward = 6, HighScore = 7
};
}

// A line's place on the board: position, character scale and advance.
struct HammerBoardLayout {
    float x, y, scale, advance;
};

constexpr int32_t kHammerPageBlankFrames = 30;

uint8_t HammerBoardPageFor(const HammerGame* g, int8_t machineMode);
// The last frame of a kind's hit motion: a struck target breaks past it.
float HammerHitMotionEnd(int8_t kind);
void DrawHammerMachine(Task* task);
void DrawHammerBoard(const Task* machine);
void SetBoardPanel(uint32_t color, int32_t halfWidth);
void DrawBoardNumber(int32_t value, int32_t digits, const HammerBoardLayout* layout);
void DrawBoardText(const char* text, const HammerBoardLayout* layout);
void DrawBoardScroll(const char* text, float phase);
// position: in board units; scale: the layout's character scale.
void DrawBoardChar(const Vec3* position, int32_t frame, float scale);
// The end sequence's steps (endStep).
namespace HammerEndStepId {
enum : uint8_t { ShowResult = 0, WaitResult = 1, Settle = 2, Choose = 3, Black = 6 };
}
constexpr int32_t kHammerEndSettleFrames = 3;
void HammerEndStep(Task* task);
void DrawHammerEndScreen(int32_t choice);
void DrawHammerBlackScreen();
