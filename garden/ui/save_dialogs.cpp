#include "garden/ui/save_dialogs.h"

#include <algorithm>
#include <array>

#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "host/trace.h"
#include "objects/small_work_block.h"

namespace {

struct DialogWork {
    int32_t state;
    int32_t savingAnswer;
    int32_t retry[2];
};

int32_t SaveDialogRunning;
int32_t LoadDialogRunning;
int32_t GardenFileLoaded;

struct PromptState {
    Task* task;
    uint32_t hideMask;
    uint8_t alpha;
};
PromptState Prompts;

std::array<uint8_t, kMopiSaveFileSize> FileBytes;

DialogWork* WorkOf(Task* task) { return SmallWorkRecord<DialogWork>(task); }

// The dialog's work on its first run; null when it cannot be had (the
// dialog then ends at once).
DialogWork* StartWork(Task* task, TaskFunc destructor) {
    if (DialogWork* w = WorkOf(task)) return w;
    task->destructor = destructor;
    auto* w = static_cast<DialogWork*>(AllocMemoryZero(1, sizeof(DialogWork)));
    if (w != nullptr) SetSmallWorkRecord(task, w);
    return w;
}

void FreeWork(Task* task) {
    if (DialogWork* w = WorkOf(task)) {
        FreeMemory(w);
        SetSmallWorkRecord(task, nullptr);
    }
}

bool WriteCurrentImage() {
    AL_WriteImageBytes(*AL_GetSaveBuffer(), FileBytes);
    const bool ok = AL_WriteGardenFileBytes(FileBytes);
    host::trace::event("garden", ok ? "file written" : "file not written");
    return ok;
}

// What was read: the image when it is whole and its check holds, else the
// file is set aside (when it can be) for a new garden.
int32_t ReadState() {
    switch (AL_ReadGardenFileBytes(FileBytes)) {
    case GardenFileRead::Missing:
        GardenFileLoaded = 0;
        return kLoadNewGarden;
    case GardenFileRead::Good:
        if (AL_VerifySaveBytes(FileBytes)) {
            AL_ReadImageBytes(FileBytes, *AL_GetSaveBuffer());
            AL_ClampLoadedImage(*AL_GetSaveBuffer());
            GardenFileLoaded = 1;
            host::trace::event("garden", "file read");
            return kLoadDone;
        }
        [[fallthrough]];
    case GardenFileRead::Damaged:
        host::trace::event("garden", "file damaged");
        // A file already kept as ".bad" is never overwritten: this one then
        // stays where it is, and this visit runs on a new garden in memory.
        return AL_KeepDamagedGardenFile() ? kLoadNewGarden : kLoadDone;
    case GardenFileRead::Failed:
        host::trace::event("garden", "file unreadable");
        return kLoadDone;
    }
    return kLoadDone;
}

void LoadDialogFree(Task* task) {
    FreeWork(task);
    // pending: AL_ChoiceTaskRelease()
    // pending: AL_MessageTaskRelease()
    // pending: AL_TextEnd()
    if (!GardenFileLoaded) {
        AL_NewGardenImage();
        AL_StoreSaveCheck();
    }
    LoadDialogRunning = 0;
    SavingNoticeState = 0;
}

void SaveDialogFree(Task* task) {
    AL_RemoveGardenTask(task);
    FreeWork(task);
    // pending: AL_ChoiceTaskRelease()
    // pending: AL_MessageTaskRelease()
    // pending: AL_TextEnd()
    SaveDialogRunning = 0;
    SavingNoticeState = 0;
}

void PromptFree(Task*) { Prompts.task = nullptr; }

void PromptExec(Task*) {
    // pending: AL_GetPlayerActionClass()
    // pending: AL_MsgWinInit()
    if (Prompts.hideMask == 0) {
        Prompts.alpha = static_cast<uint8_t>(std::min(Prompts.alpha + 20, 255));
    } else {
        Prompts.alpha = static_cast<uint8_t>(std::max(Prompts.alpha - 12, 0));
    }
    // pending: AL_MsgWinExec()
}

} // namespace

void AL_StartLoadDialog() {
    if (LoadDialogRunning) return;
    LoadDialogRunning = 1;
    GardenFileLoaded = 0;
    if (CreateTask(kTaskSmallWork, 0, al_confirmload) == nullptr) LoadDialogFree(nullptr);
}

int32_t AL_IsLoadDialogRunning() { return LoadDialogRunning; }

void AL_StartSaveDialog() {
    if (SaveDialogRunning) return;
    SaveDialogRunning = 1;
    Task* t = CreateTask(kTaskSmallWork, 0, al_confirmsave);
    if (t == nullptr) {
        SaveDialogRunning = 0;
        return;
    }
    AL_AddGardenTask(t);
}

int32_t AL_IsSaveDialogRunning() { return SaveDialogRunning; }
int32_t AL_IsGardenFileLoaded() { return GardenFileLoaded; }

void al_confirmload(Task* task) {
    DialogWork* w = StartWork(task, LoadDialogFree);
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    // pending: AL_TextBegin()
    // pending: AL_MessageTaskAddRef()
    for (;;) {
        switch (w->state) {
        case kLoadAskSaving:
            w->savingAnswer = AL_IsSavingBlocked();
            w->state = w->savingAnswer == 0 || w->savingAnswer == 1 ? kLoadRead : kLoadDone;
            break;
        case kLoadRead:
            w->state = ReadState();
            break;
        case kLoadNewGarden:
            SavingNoticeState = 1;
            AL_NewGardenImage();
            AL_StoreSaveCheck();
            host::trace::event("garden", "file new");
            GardenFileLoaded = WriteCurrentImage() ? 1 : 0;
            w->state = kLoadDone;
            break;
        case kLoadDone:
            w->state = kLoadEnded;
            FreeTask(task);
            return;
        default:
            return;
        }
    }
}

void al_confirmsave(Task* task) {
    DialogWork* w = StartWork(task, SaveDialogFree);
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    switch (w->state) {
    case kSaveAskSaving:
        w->savingAnswer = AL_IsSavingBlocked();
        w->state = w->savingAnswer == 0 || w->savingAnswer == 1 ? kSaveWrite : kSaveDone;
        break;
    case kSaveWrite:
        SavingNoticeState = 1;
        AL_StoreSaveCheck();
        WriteCurrentImage();
        w->state = kSaveProgress;
        break;
    case kSaveProgress:
        WriteSaveFile();
        w->state = kSaveWaitNotice;
        break;
    case kSaveWaitNotice:
        if (SavingNoticeState == 0) w->state = kSaveDone;
        break;
    case kSaveDone:
        w->state = kSaveEnded;
        FreeTask(task);
        break;
    default:
        break;
    }
}

// ---- prompts ----

void AL_CreatePromptTask() {
    if (Prompts.task != nullptr) return;
    Prompts.task = CreateTask(kTaskWork, 4, PromptExec);
    if (Prompts.task != nullptr) Prompts.task->destructor = PromptFree;
    Prompts.hideMask = 0;
    Prompts.alpha = 0;
}

void AL_HidePrompts(uint32_t bits) { Prompts.hideMask |= bits; }
void AL_ShowPrompts(uint32_t bits) { Prompts.hideMask &= ~bits; }
uint32_t AL_GetPromptHideMask() { return Prompts.hideMask; }
uint8_t AL_GetPromptAlpha() { return Prompts.alpha; }
