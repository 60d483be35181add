#pragma once
// The state a play run starts from: keyboard ports and input cleared, no
// reset, demo or fade under way, a new save record in the buffer, and an
// empty heap and task system. The caller then picks the character, level
// and act and sets the game mode.
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "platform/kv/controller_ports.h"
#include "support/startup_drawing.h"

inline void StartFreshGame() {
    kvInitKeyboardPorts();
    InitInputState();
    ClearKeyStates();
    PlayerInputFlags[0] = PlayerInputFlags[1] = 1;
    ResetRequest = 0;
    FrameInProgress = 0;
    AttractDemoFlag = 0;
    DemoStateWord = 0;
    SavingNoticeState = 0;
    ScreenFade = {};
    FadeColor = 0;
    // Saving is on: the first save makes a new file in ./SAVEDATA/ of the
    // working folder, as the file select leaves it for a new game.
    SaveFiles = SaveFileState {};
    ResetSaveFileSelection();
    SaveFiles.newFileRequest = 1;
    CreateNewSaveData();
    ResetGameProgress();
    InitGameHeap();
    InitTaskSystem();
    InitStartupMatrixStack();
}
