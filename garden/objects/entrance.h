#pragma once
// The entrance hall in front of the race course (garden stage 2): its
// camera dolly, the idle task, the scenery (gate, lights, screen), the
// manager that runs the race-entry menu, and the small helpers the garden
// shares (late calls, message macros, the entrance sprite set).
//
//   entrance.cpp          camera, stage tasks, manager and its states,
//                         late calls, message macros, the lamp pattern
//   entrance_widgets.cpp  backdrop, message bar, group list, title and side
//                         panels, course list, back entries, course panels
//   entrance_choice.cpp   the creature choice: its record, the creature
//                         table, the grid and the card
#include <cstdint>

#include "platform/kv/math.h"

struct GardenMessageFile;
struct Model;
struct MopiRecord;
struct MopiSaveRecord;
struct Task;
struct TexList;

// What the current question came to.
enum EntranceResult : int32_t { kEntranceNoResult = 0, kEntranceAccepted = 1, kEntranceBack = 2, kEntranceLeaving = 4 };

// Which question is on screen.
enum EntranceScreen : int32_t { kEntranceScreenGroup = 0, kEntranceScreenChoice = 1, kEntranceScreenCourse = 2 };

// Manager states (the manager task's mode byte).
enum EntranceState : int8_t {
    kEntranceStart = 0,
    kEntranceOpenGroups = 1,
    kEntranceGroupsOpening = 2,
    kEntranceGroupChoice = 3,
    kEntranceGroupsClosing = 4,
    kEntranceOpenChoice = 5,
    kEntranceChoiceRuns = 12,
    kEntranceChoiceClosing = 13,
    kEntranceOpenCourses = 15,
    kEntranceCoursesOpening = 16,
    kEntranceCourseChoice = 18,
    kEntranceCourseChosen = 20,
    kEntranceCoursesClosing = 21,
    kEntranceGateOpen = 22,
};

struct EntranceManagerRecord {
    int32_t busy;
    int32_t result;
    int32_t screen;
    int32_t groupLastIndex;
    int32_t courseLastIndex;
    int32_t setUp;
    int32_t cursor, previousCursor;
    int32_t listCursor, previousListCursor;
    int32_t courseCursorAtOpen;
    Task* shownCreature;
    Task* managerTask;
    Task* messageBar;
    Task* backdrop;
    Task* titlePanel;
    Task* sidePanel;
    Task* courseBackEntry;
    GardenMessageFile* messages;
    int32_t chosenGroup;  // the race group the group list accepted
};
extern EntranceManagerRecord* EntranceManager;

// The entrance sprite set.
struct EntranceSpriteSet {
    TexList* texlist;
    int32_t a, b, c;
};

// Screen sounds.
constexpr int32_t kEntranceSoundMove = 1;
constexpr int32_t kEntranceSoundAccept = 0x266;
constexpr int32_t kEntranceSoundBack = 0x262;
constexpr int32_t kEntranceSoundBuzzer = 0x1D;

// Buttons the entrance reads (player 0).
constexpr uint32_t kEntranceConfirm = 0x04 | 0x08;
constexpr uint32_t kEntranceBackButton = 0x02;
constexpr uint32_t kEntranceUp = 0x10, kEntranceDown = 0x20, kEntranceLeft = 0x40, kEntranceRight = 0x80;
constexpr uint32_t kEntranceTabA = 0x20000, kEntranceTabB = 0x10000;

constexpr float kEntranceCameraHeight = 9.0f;
constexpr float kEntranceDollyStep = 0.05f;
constexpr float kEntranceDollyEnd = -11.0f;
constexpr int32_t kEntranceLateCalls = 4;
constexpr int32_t kEntranceStartDelay = 90;     // state 22 ignores input until past this
constexpr int32_t kEntranceStartTimeout = 900;  // and starts by itself past this

// ---- stage tasks (entrance.cpp) ----
void AL_InitEntranceCamera();
float AL_GetEntranceDolly();
void AL_SetEntranceSpriteSet(TexList* texlist, int32_t a, int32_t b, int32_t c);
Task* AL_CreateEntranceIdleTask();
void AL_CreateEntranceManager();
void AL_EntranceManagerDestructor(Task* task);
void AL_CreateEntranceScenery();
void AL_OpenEntranceGate();
float AL_GetEntranceGateFrame();
int32_t AL_GetEntranceWord(int32_t i);
void AL_AddLateCall(void* argument, void (*routine)(void*));
void AL_RunLateCalls();
int32_t AL_GetLateCallCount();
void AL_SelectEntranceTextTables();
void AL_DrawEntranceSprite(const void* sprite, int32_t number, float depth);
GardenMessageFile* AL_LoadMessageSet(const char* name);
// Copies the message into out (at most capacity bytes with the terminator)
// with every macro byte 5 and two characters replaced by that message of the
// table; the length written.
int32_t AL_ExpandMessageMacros(char* out, const char* in, const GardenMessageFile* table, int32_t capacity = 1024);
// Every 15 frames the hall's eight lamps take the next pattern of their
// table, lamp i lit by bit i.
void AL_EntranceLampStep();
uint32_t AL_GetEntranceLampPattern();
constexpr int32_t kEntranceLamps = 8;
// Lamp i's model (null outside 0-7); its material shows the pattern.
Model* AL_GetEntranceLamp(int32_t i);
// Builds the entrance on the stage task's first run, and its exec's part
// that comes after the children.
void AL_BuildEntranceStage(Task* stageTask);
void AL_EntranceStageFrame();

// ---- widgets (entrance_widgets.cpp) ----
void AL_OpenBackdrop();
void AL_OpenMessageBar();
void AL_ClearMessageBar();
void AL_ShowMessage(int32_t n);
int32_t AL_GetMessageBarCount();
int32_t AL_GetMessageBarText(int32_t i);
void AL_OpenGroupList();
void AL_OpenTitlePanel(int32_t delay);
void AL_OpenSidePanel(int32_t delay);
void AL_OpenCourseList();
void AL_OpenCourseBackEntry(float x, float y, int32_t index);
void AL_OpenCoursePanels();
// The best time shown for a creature on a course: "--:--:--" when none.
void AL_FormatBestTime(const MopiRecord* record, int32_t course, char (&out)[12]);
// The world point under a screen point for a display creature, with the
// per-resolution corrections of the widget kind (0 best-time panel, 1 card,
// 2 grid).
Vec3 AL_EntranceScreenToWorld(float x, float y, float depth, int32_t kind);

// ---- creature choice (entrance_choice.cpp) ----
constexpr int32_t kChoiceIdle = 0, kChoiceChoosing = 1, kChoiceFinished = 2, kChoiceOutcomeBack = 3,
                  kChoiceOutcomeDone = 4;
constexpr int32_t kChoiceBottomRow = 2;
constexpr int32_t kCreatureTableSize = 48;

struct EntranceChoiceRecord {
    int32_t mode;
    Task* task;
    int32_t closeRequested;
    int32_t busy;
    int32_t outcome;
    int32_t cursorVisible;
    int32_t column, row;
    int32_t tab;
    int32_t tabChanged;
    MopiSaveRecord* chosen[2];
    int32_t chosenChanged[2];
};
extern EntranceChoiceRecord* EntranceChoice;
extern MopiSaveRecord* EntranceCreatureTable[kCreatureTableSize];

void AL_FillCreatureTable();
void AL_OpenChoice(int32_t mode);
void AL_OpenChoiceBackPlate(float x, float y);
int32_t AL_GetChoiceStatus();
void AL_RequestChoiceClose();
int32_t AL_ChoiceCloseRequested();
void AL_SetChoiceBusy();
void AL_ClearChoiceBusy();
int32_t AL_GetChoiceBusy();
void AL_SetCardHidden(int32_t hidden);
int32_t AL_GetCardHidden();
// The creature under the choice cursor on page 0 (null when empty or off
// the grid).
MopiSaveRecord* AL_ChoiceCreatureAtCursor();
