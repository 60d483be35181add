#pragma once
// Rushvane, the city stage (level 4): its level task with the act watcher
// (the act-0 exit point, the act-1 descent down the tower face, act 2's
// land groups), the background task (fog, view ranges, sky per act) and
// the act table they read.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TexList;

// One row of the per-act table for one clip-level setting.
struct RushvaneActRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    float skyRange[2];   // sky planes (near, far); far is used minus 1000
    float stageRange[2]; // everything else
    float skyScale;
};
extern const RushvaneActRow RushvaneActTable[3][3]; // [act][clip level]

// Level task work: mode byte once the car pack is in.
constexpr int8_t kRushvaneCarPackLoaded = 3;

// Act watcher modes.
enum RushvaneWatcherMode : int8_t {
    kWatcherSetUp = 0,
    kWatcherAct0 = 1,
    kWatcherAct1Wait = 2,
    kWatcherDescent = 3,
    kWatcherDescentFree = 4,
    kWatcherLanded = 5,
    kWatcherWalkOut = 6,
    kWatcherAct2 = 7,
    kWatcherIdle = 8,
};
constexpr uint16_t kWatcherDescentMusicAsked = 0x0008;

// The act-0 exit point and how near Zibex must come to it.
constexpr float kRushvaneAct0ExitX = 4002.0f, kRushvaneAct0ExitY = -1500.0f, kRushvaneAct0ExitZ = 4750.0f;
constexpr float kRushvaneAct0ExitRadius = 60.0f;

constexpr int32_t kRushvaneMusic[3] = {48, 49, 50};
constexpr int32_t kRushvaneAmbientAct01 = 963, kRushvaneAmbientAct2 = 961;

void RushvaneLevelTask(Task* task);
void RushvaneLevelTaskDestroy(Task* task);
void RushvaneActWatcher(Task* task);
void RushvaneActWatcherInit(Task* task);
void RushvaneActWatcherDestroy(Task* task);
void UpdateRushvaneSpeedPerspective();
void CheckRushvaneAct0Exit(Task* task);
void WaitRushvaneDescentStart(Task* task);
void RushvaneDescent(Task* task);
void RushvaneDescentLanding(Task* task);
void CheckRushvaneAct1Exit(Task* task);
void SetRushvaneLandGroupMask();

// The camera's projection angle wanted at forward speed s.
int32_t RushvaneSpeedPerspective(float s);
// The act-2 land groups drawn with the camera at (x, z).
uint32_t RushvaneLandGroupMaskAt(float x, float z);

void RushvaneBgTaskInit(Task* task);
void RushvaneBgExec(Task* task);
void RushvaneBgDisplay(Task* task);
void RushvaneBgDestroy(Task* task);
void SetRushvaneFog();

// The sky models the background draws and the car pack's list; the models
// are null until the stage data is bound (nothing is drawn then).
struct RushvaneStageModels {
    ObjectNode* sky;      // A, every act but 2
    ObjectNode* backdrop; // B, act 0
    ObjectNode* descent;  // C, act 1
    ObjectNode* sky2;     // D, act 2
    TexList* skyTexlists[4]; // "bg_rushvane", "bg_rushvane01", "bg_rushvane02", "bg_rushvane03"
    TexList* carTexlist;     // "RUSHVANE_CAR"
};
extern RushvaneStageModels RushvaneModels;
