/*
 * Loads and saves the garden file through two small state-driven tasks and shows the two button
 * prompts from a third. The load dialog goes through all its states in one run and ends with a
 * garden in the save buffer, read or new; the save dialog takes one state per run and then waits
 * for the saving notice. Both use the same byte buffer and notice state, and a running flag for
 * each keeps a second one from starting. The prompts follow the player's action codes and fade
 * with a hide mask.
 */
#include "garden/ui/save_dialogs.h"

#include <algorithm>
#include <array>

#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/draw/drawing.h"
#include "core/heap.h"
#include "core/message/fonts.h"
#include "frontend/missions/missions.h"
#include "garden/core/stages.h"
#include "garden/ui/dialog_windows.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/message_window.h"
#include "garden/ui/text.h"
#include "garden/objects/race_effects.h"
#include "player/player_slots.h"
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
    GardenMessageFile* messages;
};

int32_t SaveDialogRunning;
int32_t LoadDialogRunning;
// Set once the garden in memory has been read from the file or written to it. While it is 0, the
// end of the load dialog builds a new garden.
int32_t GardenFileLoaded;

// The two button prompts: window A with its shadow B for the first button,
// C with its shadow D for the second.
struct PromptState {
    Task* task;
    GardenMessageFile* messages;
    GardenMessageWindow windows[4];
    // The codes the windows were last built for; a prompt is rebuilt when its code differs.
    int32_t codeA, codeB;
    GardenSpriteRect panel;
    // Each bit is one reason to hide; the prompts fade in when no bit is left.
    uint32_t hideMask;
    uint8_t alpha;
};
PromptState Prompts;

constexpr uint32_t kFrenchText = 2;
constexpr int32_t kPromptA = 0, kPromptB = 1, kPromptC = 2, kPromptD = 3;
constexpr float kPromptWidth = 121.0f, kPromptHeight = 18.0f;
constexpr uint32_t kPromptShadowColour = 0xFF000000;
// The first button's prompt codes 1-5 and the second's 1-2 name these
// messages of the set.
constexpr int32_t kFirstPromptMessages[6] = {-1, 0, 1, 2, 5, 6};
constexpr int32_t kSecondPromptMessages[3] = {-1, 3, 4};

// Shared by reading and writing, so its contents last only until the next of either.
std::array<uint8_t, kMopiSaveFileSize> FileBytes;

DialogWork* WorkOf(Task* task) { return SmallWorkRecord<DialogWork>(task); }

// The dialog's work on its first run; null when it cannot be had (the
// dialog then ends at once).
DialogWork* StartWork(Task* task, TaskFunc destructor) {
    // Later runs find the record and skip the set-up, so the references below are taken once per
    // dialog.
    if (DialogWork* w = WorkOf(task)) return w;
    // Set before the allocation can fail, so the destructor is in place when the caller frees the
    // task without a record.
    task->destructor = destructor;
    auto* w = static_cast<DialogWork*>(AllocMemoryZero(1, sizeof(DialogWork)));
    if (w == nullptr) return nullptr;
    SetSmallWorkRecord(task, w);
    AL_TextBegin();
    AL_MessageTaskAddRef();
    AL_ChoiceTaskAddRef();
    w->messages = AL_LoadMessageFile("MopiDX_Message_System", TextLanguage);
    return w;
}

// Gives back what the first run took.
void FreeWork(Task* task) {
    // The references were taken together with the record, so without one there is nothing to
    // release. Emptying the slot keeps a second call from releasing them twice.
    if (DialogWork* w = WorkOf(task)) {
        AL_FreeMessageFile(w->messages);
        FreeMemory(w);
        SetSmallWorkRecord(task, nullptr);
        AL_ChoiceTaskRelease();
        AL_MessageTaskRelease();
        AL_TextEnd();
    }
}

bool WriteCurrentImage() {
    // The image is written as it stands, so callers store the check first; otherwise the file
    // would fail its check at the next load.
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
        // The bytes are checked before they reach the save buffer. A file that fails leaves the
        // buffer alone and is treated as damaged.
        if (AL_VerifySaveBytes(FileBytes)) {
            AL_ReadImageBytes(FileBytes, *AL_GetSaveBuffer());
            // A good check does not mean that each value is in range, so the image is clamped as
            // well.
            AL_ClampLoadedImage(*AL_GetSaveBuffer());
            GardenFileLoaded = 1;
            host::trace::event("garden", "file read");
            return kLoadDone;
        }
        [[fallthrough]];
    case GardenFileRead::Damaged:
        host::trace::event("garden", "file damaged");
        // Set aside under a name of its own and a new garden written; only
        // when it cannot be moved does it stay, and this visit then runs on
        // a new garden in memory.
        return AL_KeepDamagedGardenFile() ? kLoadNewGarden : kLoadDone;
    // A file that could not be read is neither set aside nor overwritten. The loaded flag stays 0,
    // so the visit gets a new garden in memory.
    case GardenFileRead::Failed:
        host::trace::event("garden", "file unreadable");
        return kLoadDone;
    }
    return kLoadDone;
}

void LoadDialogFree(Task* task) {
    FreeWork(task);
    // Covers each way of ending without a file: saving blocked, a failed read, a damaged file that
    // stayed, a failed write or no task at all. The game then still has a garden with a valid
    // check.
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
    SaveDialogRunning = 0;
    SavingNoticeState = 0;
}

// The 640-unit layout width stretched to the screen: a scale of 1.5 gives 960.
float ScreenWidth() { return 640.0f * ScreenScaleX; }

void PlacePromptWindow(GardenMessageWindow* w, float x, float y) {
    AL_MsgWinInit(w);
    AL_MsgWinSetPos(w, x, y, -1.0f);
    AL_MsgWinSetSize(w, kPromptWidth, kPromptHeight);
    AL_MsgWinShow(w);
}

// Rebuilds a prompt and its shadow with the message, or empty for none.
void SetPrompt(int32_t front, float x, float y, int32_t message, float scale) {
    GardenMessageWindow* shown = &Prompts.windows[front];
    GardenMessageWindow* shadow = &Prompts.windows[front + 1];
    // Both windows are emptied before PlacePromptWindow sets them up again.
    AL_MsgWinDestroy(shown);
    AL_MsgWinDestroy(shadow);
    PlacePromptWindow(shown, x, y);
    PlacePromptWindow(shadow, x + 1.0f, y + 1.0f);
    const char* text = message >= 0 ? AL_GetMessage(Prompts.messages, message) : nullptr;
    // Stopping here leaves two empty windows, which is how an old prompt disappears.
    if (text == nullptr) return;
    AL_MsgWinPutTextEx(shown, text, 0, 0.0f, 0.0f, scale, scale, 0);
    // The shadow is the same text in black, one pixel down and right.
    AL_SetTextColor(0, kPromptShadowColour);
    AL_MsgWinPutTextEx(shadow, text, 0, 0.0f, 0.0f, scale, scale, 0);
    // The colour is set outside the window and would carry over, so white is put back for the next
    // text.
    AL_SetTextColor(0, 0xFFFFFFFF);
}

// 69 units in from the panel's left edge: on a 640 screen the panel starts at 394 and this prompt
// at 463, the second at 439.
float FirstPromptX() { return ScreenWidth() - 48.0f - 198.0f + 69.0f; }
float SecondPromptX() { return ScreenWidth() - 48.0f - 198.0f + 45.0f; }

void PromptFree(Task*) {
    for (GardenMessageWindow& w : Prompts.windows) AL_MsgWinDestroy(&w);
    AL_FreeMessageFile(Prompts.messages);
    Prompts.messages = nullptr;
    // The null task lets the prompts be created again and makes the window and panel getters
    // return null.
    Prompts.task = nullptr;
}

void PromptExec(Task* task) {
    const int32_t codeA = AL_GetPlayerActionClass();
    // Text is laid out again only when the code changes, not on each run.
    if (codeA != Prompts.codeA) {
        Prompts.codeA = codeA;
        // The range test comes before the table lookup. Codes outside 1 to 5 give -1, which
        // empties the prompt.
        const int32_t message = codeA >= 1 && codeA <= 5 ? kFirstPromptMessages[codeA] : -1;
        SetPrompt(kPromptA, FirstPromptX(), 93.0f, message, TextLanguage == 0 ? 0.72f : 0.75f);
    }
    const int32_t codeB = GetPlayerSlotValue(0);
    if (codeB != Prompts.codeB) {
        Prompts.codeB = codeB;
        const int32_t message = codeB == 1 || codeB == 2 ? kSecondPromptMessages[codeB] : -1;
        SetPrompt(kPromptC, SecondPromptX(), 53.0f, message, TextLanguage == 0 ? 0.74f : 0.75f);
    }
    if (Prompts.hideMask == 0) {
        // The sum is made as an int, so it is capped before it could wrap in the byte. Fading in
        // from 0 takes 13 runs, fading out from 255 takes 22.
        Prompts.alpha = static_cast<uint8_t>(std::min(Prompts.alpha + 20, 255));
    } else {
        Prompts.alpha = static_cast<uint8_t>(std::max(Prompts.alpha - 12, 0));
    }
    for (GardenMessageWindow& w : Prompts.windows) AL_MsgWinExec(&w);
    task->display(task);
}

void PromptDisplay(Task*) {
    if (IsMissionCardShowing() || GameState == PlayState::Pause) return;
    TexList* buttons = AL_GardenTexList("al_dx_tex_xybutton");
    if (buttons == nullptr || IsTexlistNotLoaded(buttons)) return;
    SetTexlist(buttons);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SelectTexture(TextLanguage == kFrenchText ? 1 : 0);
    AL_Begin2DSprites();
    // This colour carries its alpha in the lowest byte, unlike the ARGB colours of the panels.
    AL_DrawSpriteRect(&Prompts.panel, 0xFFFFFF00 | Prompts.alpha);
    AL_End2DSprites();
    // The texts do not fade: they appear once the panel is fully opaque and vanish on the first
    // step of a fade-out.
    if (Prompts.alpha != 255) return;
    // Shadows first, the prompts over them.
    for (int32_t i : {kPromptB, kPromptA, kPromptD, kPromptC}) AL_MsgWinDisp(&Prompts.windows[i]);
}

} // namespace

void AL_StartLoadDialog() {
    if (LoadDialogRunning) return;
    LoadDialogRunning = 1;
    GardenFileLoaded = 0;
    // Without a task the clean-up is run directly, so the flag is cleared and a new garden is
    // still made.
    if (CreateTask(kTaskSmallWork, 0, al_confirmload) == nullptr) LoadDialogFree(nullptr);
}

int32_t AL_IsLoadDialogRunning() { return LoadDialogRunning; }

void AL_StartSaveDialog() {
    if (SaveDialogRunning) return;
    SaveDialogRunning = 1;
    Task* t = CreateTask(kTaskSmallWork, 0, al_confirmsave);
    if (t == nullptr) {
        // Nothing else has been taken yet, so clearing the flag is enough to let a later save
        // start.
        SaveDialogRunning = 0;
        return;
    }
    // SaveDialogFree takes the task off this list again.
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
    // Loops until the dialog ends, so reading, falling back to a new garden and writing it all
    // happen in the task's first run.
    for (;;) {
        switch (w->state) {
        case kLoadAskSaving:
            w->savingAnswer = AL_IsSavingBlocked();
            // Answers 0 and 1 both go on to the file. Any other skips it, and the clean-up then
            // makes a garden in memory.
            w->state = w->savingAnswer == 0 || w->savingAnswer == 1 ? kLoadRead : kLoadDone;
            break;
        case kLoadRead:
            w->state = ReadState();
            break;
        case kLoadNewGarden:
            SavingNoticeState = 1;
            AL_NewGardenImage();
            // The check must match the new image before WriteCurrentImage turns it into bytes.
            AL_StoreSaveCheck();
            host::trace::event("garden", "file new");
            // If the write fails the flag stays 0, and the clean-up builds the new garden once
            // more.
            GardenFileLoaded = WriteCurrentImage() ? 1 : 0;
            w->state = kLoadDone;
            break;
        case kLoadDone:
            // The state is moved on before the task is freed, because the record goes with it and
            // must not be touched afterwards.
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
    // One state per run, so the notice is raised a run before the game's own save file is written.
    switch (w->state) {
    case kSaveAskSaving:
        w->savingAnswer = AL_IsSavingBlocked();
        w->state = w->savingAnswer == 0 || w->savingAnswer == 1 ? kSaveWrite : kSaveDone;
        break;
    case kSaveWrite:
        SavingNoticeState = 1;
        // The garden may have changed since the last check was stored, so it is renewed just
        // before the bytes are made.
        AL_StoreSaveCheck();
        WriteCurrentImage();
        w->state = kSaveProgress;
        break;
    case kSaveProgress:
        WriteSaveFile();
        w->state = kSaveWaitNotice;
        break;
    case kSaveWaitNotice:
        // The dialog counts as running until the notice state, set to 1 above, is back at 0.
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
    Prompts.hideMask = 0;
    // Starting at 0 makes the prompts fade in. The hide mask is cleared as well, so bits set
    // before this call do not count.
    Prompts.alpha = 0;
    if (Prompts.task == nullptr) return;
    Prompts.task->destructor = PromptFree;
    Prompts.task->display = PromptDisplay;
    Prompts.messages = AL_LoadMessageFile("MopiDX_Message_PlayerAction", TextLanguage);
    for (GardenMessageWindow& w : Prompts.windows) w = GardenMessageWindow{};
    PlacePromptWindow(&Prompts.windows[kPromptA], FirstPromptX(), 93.0f);
    PlacePromptWindow(&Prompts.windows[kPromptB], FirstPromptX() + 1.0f, 94.0f);
    PlacePromptWindow(&Prompts.windows[kPromptC], SecondPromptX(), 53.0f);
    PlacePromptWindow(&Prompts.windows[kPromptD], SecondPromptX() + 1.0f, 54.0f);
    // Code 0 stands for no prompt and matches the empty windows, so the first run builds text only
    // for a code that is not 0.
    Prompts.codeA = 0;
    Prompts.codeB = 0;
    // The button picture spans the panel from W - 246 to W - 48, its rows
    // holding the two prompts.
    const auto w = static_cast<int16_t>(ScreenWidth());
    // On a 640 screen the panel spans 394 to 592 and rows 40 to 120, with the prompts at 53 and 93
    // inside it.
    Prompts.panel = {static_cast<int16_t>(w - 246), static_cast<int16_t>(w - 48), 40, 120, 0, 4096, 0, 4096};
}

// Windows 0 and 2 hold the prompts, 1 and 3 their shadows. The pointer is into the shared state,
// whose windows are emptied when the task ends.
const GardenMessageWindow* AL_GetPromptWindow(int32_t n) {
    return Prompts.task != nullptr && n >= 0 && n < 4 ? &Prompts.windows[n] : nullptr;
}
const GardenSpriteRect* AL_GetPromptPanel() { return Prompts.task != nullptr ? &Prompts.panel : nullptr; }

void AL_HidePrompts(uint32_t bits) { Prompts.hideMask |= bits; }
// Clears just the given bits: after hiding with 1 and with 2, showing 1 leaves the prompts hidden
// by 2.
void AL_ShowPrompts(uint32_t bits) { Prompts.hideMask &= ~bits; }
uint32_t AL_GetPromptHideMask() { return Prompts.hideMask; }
uint8_t AL_GetPromptAlpha() { return Prompts.alpha; }
