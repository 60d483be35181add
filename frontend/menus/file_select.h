#pragma once
// The file select screen: the list of save files with "Create New File" on
// top, the progress of the highlighted file (read into the save buffer as
// soon as the cursor reaches it), loading, deleting and creating a file,
// and the pop-ups when a file could not be deleted or written.
// Implemented in file_select.cpp.
#include <cstdint>

#include "frontend/menus/menus.h"

struct Task;

namespace FileSelectState {
enum : int32_t {
    Enter = 0,
    Browse = 1,
    FileChoice = 2,
    ConfirmDelete = 3,
    Deleted = 4,
    DeleteFailed = 5,
    Cancelled = 9,
    Leaving = 10,
    Creating = 12,
    Created = 13,
};
}

struct FileSelectWork {
    MenuScreenWork head;
    uint32_t highlightColour;
    float zoom;
    int32_t zoomAngle;
    int32_t subState;
    int16_t counter;
    float panelX;
};

// The list window (positions: 0 "Create New File", 1..count the files).
// Exported for tests.
extern uint8_t FileSelectCursor;

Task* CreateFileSelect(const MenuScreenArgs* args);
void DestroyFileSelect();
// The options' "change file": cancel is then off and the screen goes on to the options.
void SetFileSelectReturnToOptions();
FileSelectWork* GetFileSelectWork();

// Frees the list of the screen (the game core calls it too when it
// releases the menus' save data).
void FreeSaveFileList();
void FileSelectInit(Task* task);
void FileSelectStep(Task* task);
void FileSelectExec(Task* task);
void FileSelectDisplay(Task* task);
void DrawSaveFileWindow();
void DrawSaveFileInfo();
