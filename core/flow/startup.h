#pragma once
// Start-up and shut-down of the game, its window procedure with the quit
// and active flags, and the search for the drive holding the sound data.
#include <cstdint>

#include "core/frame.h"
#include "host/os/win_types.h"
#include "platform/kv/entry.h"
#include "platform/kv/system.h"

// Game-side process state.
// The main loop ends when nonzero. Set by the window procedure when the
// window is destroyed and by RequestQuit (Alt+F4); nothing clears it.
// Exported for tests.
extern int32_t QuitFlag;
extern int32_t WindowActiveFlag; // follows WM_ACTIVATEAPP; 1 at start

extern WNDPROC PreviousWindowProc;
extern char SoundDataRoot[260];  // root of the drive with the sound data, or empty

// The record the game hands to kvInit; start-up fills in the words that
// come from the settings file.
// Exported for tests.
extern LibrarySettings GameLibrarySettings;

// What the sound effects and bank loaders read of the game, handed to the
// sound system at start-up.
struct SoundGameLink;
SoundGameLink GameSoundLink();

int32_t IsQuitRequested();
void RequestQuit();
int32_t IsWindowActive();

LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void FindDataCdDrive();
int32_t HasSoundDataOnDrive(const char* root);
// The notice box shown when the music reader is missing.
void ShowMediaPlayerNotice();
void InitGraphicsAndInput();
void SetClipLevelTables(int32_t clipLevel);
// The stages' data bound at start-up once the libraries are loaded: their
// land, models and tables into the slots the stages read, at the settings'
// clip level.
void BindStageDataAtClipLevel(int32_t clip);
// Runs the music manager on the game's tasks.
void InstallMusicTaskLink();
// Hands the task system and the heap what their teardown clears of the game:
// collision and control records of a freed work block, the placement status
// of a destroyed task, the castle people's task table and the event sound
// slots; the message windows the saving notice's step after they draw; the
// drawers what they ask about the players; the lights the hub fields' time of
// day; the texture packs the key event flag; the input what it reads of the
// game; the loader the level preparations, the set and camera files' mapping
// and the mission set's release.
void InstallTaskGameLink();

// The notice shown when the music reader is missing: entry 0 of each table.
// Exported for tests.
extern const char* const MediaPlayerNoticeCaptions[5];

// Every start-up and shut-down call made, in order, is handed to this hook
// when one is set (tests check the order).
using StartupTraceHook = void (*)(const char* step);
void SetStartupTraceHook(StartupTraceHook hook);
