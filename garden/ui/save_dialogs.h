#pragma once
// The two short tasks that move the garden image between memory and the
// garden file (the load dialog when the garden is entered, the save dialog
// when it is left) and the task that shows the player-action prompts in the
// gardens.
#include <cstdint>

struct Task;

// Load dialog states.
enum GardenLoadState : int32_t {
    kLoadAskSaving = 0,
    kLoadRead = 2,
    kLoadNewGarden = 3,
    kLoadDone = 5,
    kLoadEnded = 6,
};
// Save dialog states.
enum GardenSaveState : int32_t {
    kSaveAskSaving = 0,
    kSaveWrite = 2,
    kSaveProgress = 4,
    kSaveWaitNotice = 5,
    kSaveDone = 6,
    kSaveEnded = 7,
};

void AL_StartLoadDialog();
int32_t AL_IsLoadDialogRunning();
void AL_StartSaveDialog();
int32_t AL_IsSaveDialogRunning();
// 1 once the file was read, or a new one written, in this visit.
int32_t AL_IsGardenFileLoaded();

void al_confirmload(Task* task);
void al_confirmsave(Task* task);

// Player-action prompts: one hide bit per reason.
void AL_CreatePromptTask();
void AL_HidePrompts(uint32_t bits);
void AL_ShowPrompts(uint32_t bits);
uint32_t AL_GetPromptHideMask();
uint8_t AL_GetPromptAlpha();
// The prompt task's windows (0 first prompt, 1 its shadow, 2 second prompt,
// 3 its shadow) and the button panel; null while there is no prompt task.
struct GardenMessageWindow;
struct GardenSpriteRect;
const GardenMessageWindow* AL_GetPromptWindow(int32_t n);
const GardenSpriteRect* AL_GetPromptPanel();
