#pragma once
// The start-up initialisers, run in the order of their table before the
// game's main function: the model-data libraries are loaded, then the
// tables that point into them are filled. Without any library in the data
// folder the binding initialisers are skipped and the tables stay empty.
// The game folders register their own binders first (core/flow/
// game_binding.h).
using StartupInitialiser = void (*)();

void RunStartupInitialisers();

// The clip-level functions of the Skarnhold libraries, in the program.
void SetClip_SK00(int clipLevel);
void SetClip_SK01(int clipLevel);
void SetClip_SK31(int clipLevel);
// Start-up's call of the three, when the libraries are loaded.
void ApplyDataLibraryClipLevel(int clipLevel);
