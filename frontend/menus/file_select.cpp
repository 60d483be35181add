/*
 * Lets the player pick, create or delete a save file from a scrolling list whose position 0 is the
 * entry for a new file. FileSelectStep is a state machine: Browse moves the cursor and opens
 * dialogs, and later states wait for the answers and act on them. Moving onto a file reads it at
 * once, so the info panel and a later choice both use progress that is already loaded. The cursor
 * equals the window's top plus the row, and code that moves one must keep the three in step.
 * Pop-ups are opened and closed by the step but run and freed by the display function.
 */
#include "core/ids.h"
#include "frontend/menus/file_select.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/message/fonts.h"
#include "core/message/popup_window.h"
#include "core/message/text_font.h"
#include "core/task.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "platform/kv/math.h"

// Position 0 is the new-file entry, so position n stands for SaveFiles.files[n - 1].
uint8_t FileSelectCursor = 0;
// The highlighted row on screen, 0 to 3; the position at row 0 is FileSelectTop.
static uint8_t FileSelectRow = 0;
static uint16_t FileSelectTop = 0;
// Cleared as soon as closing begins, while FileSelectPopup stays set until the window has finished
// and been freed.
static uint8_t FileSelectPopupShown = 0;
static Task* FileSelectPopup = nullptr;

// The pop-up texts by text language.
static const char* const DeletedTexts[5] = {
    "\t\t\xBB\xE8\xC1\xA6 \xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.", "\t\tDeleted.", "\t\tSupprim\xE9.", "\t\tSuprimido.",
    "\t\tGel\xF6scht.",
};
// The split in the French text is needed: a hex escape takes in every hex digit that follows, so
// the c would otherwise become part of the character code.
static const char* const DeleteFailedTexts[5] = {
    "\t \xBB\xE8\xC1\xA6\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
    "\tDeletion went wrong.", ("\tLa suppression a \xE9" "chou\xE9."), "\t\tError al borrar.",
    "\tL\xF6schen fehlgeschlagen.",
};
static const char* const NewFileFailedTexts[5] = {
    "\xC6\xC4\xC0\xCF\xC0\xC7 \xC0\xDB\xBC\xBA\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xC0\xBB "
    "\xB0\xA1\xB4\xC9\xBC\xBA\xC0\xCC \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.",
    "  Creating a file may have gone wrong.", (" Cr\xE9" "er un dossier a pu avoir mal tourn\xE9."),
    " Crear un archivo pudo haber ido mal.", " Speichern fehlgeschlagen!",
};

namespace {

constexpr float kFileSelectDepth = 5900.0f;
constexpr float kFadeRate = 0.05f;
constexpr int kRows = 4;
constexpr uint32_t kCursorBlue = 0xFF0000FF;
constexpr uint32_t kCursorRed = 0xFFFF0000;
constexpr uint32_t kGreyed = 0x66FFFFFF;
constexpr int32_t kZoomStep = 728;
constexpr float kTextSize = 13.0f;
constexpr float kNameWidth = 165.0f;

Task* FileSelectTask = nullptr;
FileSelectWork Work;

uint8_t FileCount() { return SaveFiles.fileCount; }
// Returns a reference, so callers can assign through it. The value lives in ModeSelectState rather
// than in this screen's work.
uint8_t& LoadedIndex() { return ModeSelectState.loadedFileIndex; }

void SetListFont() {
    SetTextFont(&NowLoadingFont);
    SetTextStyleArgs(kTextSize, kTextSize, 16.0f, 16.0f, NowLoadingStyle.texlist, nullptr, 0xFFFFFFFF, 0xFFFFFFFF,
                     0xFFFFFFFF, 0xFFFFFFFF);
}

void ShowPopup(const char* const texts[5]) {
    // A language number outside the table falls back to entry 1, English.
    const char* line = texts[TextLanguage < 5 ? TextLanguage : 1];
    const PopupWindowParams params{&line, 1, 0xD0000040, 320.0f, 180.0f, 1.0f, {0, 0}};
    FileSelectPopup = CreatePopupWindow(7, &params);
    FileSelectPopupShown = 1;
    Work.counter = 0;
}

// 1 when the pop-up is closing (or there is none).
int32_t ClosePopup() {
    // With no window there is nothing to wait for, so the caller may go on at once.
    if (FileSelectPopup == nullptr) {
        FileSelectPopupShown = 0;
        return 1;
    }
    // A zero means the window did not start to close, so the flag stays set and the caller can try
    // again. The pointer is kept on purpose, because FileSelectDisplay still has to run the window
    // to its end.
    if (ClosePopupWindow(FileSelectPopup) == 0) return 0;
    FileSelectPopupShown = 0;
    return 1;
}

// An empty list forces the index to 0; otherwise it stays as it was.
void RecomputeLoadedIndex() { LoadedIndex() = FileCount() == 0 ? 0 : LoadedIndex(); }

void BackToBrowse() {
    // Going through Enter costs one step in which no buttons are read, so the press that answered
    // a dialog is not also taken by the list.
    Work.subState = FileSelectState::Enter;
    Work.highlightColour = kCursorBlue;
    Work.zoom = 1.0f;
    RecomputeLoadedIndex();
}

void ReadAndLoad() {
    // Reads whichever file SaveFiles.selected names, so that has to be set before the call.
    ReadSelectedSaveFile();
    LoadSavedProgress();
}

// The cursor must be above 0, or the unsigned value would wrap. On the top row the window scrolls
// instead of the highlight: top 2, row 0 becomes top 1, row 0.
void MoveUp() {
    Work.zoom = 1.5f;
    --FileSelectCursor;
    if (FileSelectRow == 0) --FileSelectTop;
    else --FileSelectRow;
    SaveFiles.selected = FileSelectCursor;
}

void GoOn() {
    RequestMenuScreen(Work.head.next);
    // FileSelectStep has no case for Leaving, so no further input is handled after this.
    Work.subState = FileSelectState::Leaving;
}

void ContinueWithoutSaving() {
    GoOn();
    // Marks the session as having no file, then sets up fresh progress before loading it.
    SaveFiles.noFile = 1;
    StartNewGameProgress();
    LoadSavedProgress();
}

void Browse() {
    // The cursor is taken from the loaded index here and written back at the end of the step, so
    // other code that moves the cursor has to set the loaded index too.
    FileSelectCursor = FileCount() == 0 ? 0 : LoadedIndex();
    Work.zoomAngle += kZoomStep * MenuTicks();
    // Maps the cosine from -1..1 to 0..1, so the highlight swings between red and blue.
    const float t = (kvCos(static_cast<Angle>(Work.zoomAngle)) + 1.0f) * 0.5f;
    Work.highlightColour = LerpColorARGB(kCursorBlue, kCursorRed, t);
    // A move sets the zoom to 1.5, which shrinks back to 1.0 in about ten steps.
    if (Work.zoom > 1.0f) Work.zoom = Work.zoom - 0.05f < 1.0f ? 1.0f : Work.zoom - 0.05f;

    const uint32_t pressed = MenuPressed();
    if ((pressed & MenuButton::Up) && FileSelectCursor > 0) {
        MoveUp();
        PlayMenuSoundMove();
    } else if ((pressed & MenuButton::Down) && FileSelectCursor < FileCount()) {
        // The cursor may go up to the file count itself, since position 0 is the new-file entry.
        // On the last row the window scrolls and the row stays.
        Work.zoom = 1.5f;
        ++FileSelectCursor;
        if (FileSelectRow == kRows - 1) ++FileSelectTop;
        else ++FileSelectRow;
        SaveFiles.selected = FileSelectCursor;
        PlayMenuSoundMove();
    } else if (IsMenuConfirmPressed() && MenuPacksReady == 1) {
        if (FileSelectCursor != 0) {
            OpenMenuDialogById(MenuDialogId::FileChoice);
            Work.subState = FileSelectState::FileChoice;
        } else if (FileCount() < kMaxSaveFiles) {
            // Fresh progress is started and loaded before it is stored. Creating then waits to see
            // whether the save succeeded. With the list full, confirming on position 0 does
            // nothing.
            SetCurrentCharacterOnly(0);
            SaveFiles.newFileRequest = 1;
            StartNewGameProgress();
            LoadSavedProgress();
            StoreProgress();
            Work.counter = 0;
            Work.subState = FileSelectState::Creating;
        }
    } else if (IsMenuCancelPressed() && MenuPacksReady == 1 && Work.head.back != MenuScreen::Options) {
        // A pop-up still showing has to begin closing before the screen may be left; until then
        // the press has no effect.
        if (FileSelectPopupShown && ClosePopup() == 0) return;
        Work.subState = FileSelectState::Cancelled;
    }
    // Reads a file just when the cursor has moved onto it. Position 0 has no file, so whatever was
    // loaded before stays.
    if (FileSelectCursor != LoadedIndex() && FileSelectCursor != 0) ReadAndLoad();
    LoadedIndex() = FileSelectCursor;
}

// Does not read the file again, since Browse or FileSelectInit already did so when the cursor
// reached it.
void LoadChosenFile() {
    SaveFiles.selected = FileSelectCursor;
    GoOn();
    SetMenuCharacterFromSave();
    if (FileSelectCursor >= 1 && FileSelectCursor <= SaveFiles.files.size())
        SaveFiles.currentName = SaveFiles.files[FileSelectCursor - 1];
}

void DeleteChosenFile() {
    SaveFiles.selected = FileSelectCursor;
    const uint8_t before = FileCount();
    DeleteSaveFile();
    // A lower file count is the sign of success, so the count is taken before the deletion.
    if (FileCount() < before) {
        ShowPopup(DeletedTexts);
        if (FileSelectCursor > FileCount()) {
            // The last file went: the cursor moves up to the new last one.
            MoveUp();
            LoadedIndex() = FileSelectCursor;
            if (FileSelectCursor != 0) ReadSelectedSaveFile();
        } else {
            // The next file has moved into this position, so it is read to keep the info panel in
            // line with the list.
            ReadSelectedSaveFile();
        }
        Work.subState = FileSelectState::Deleted;
    } else {
        ShowPopup(DeleteFailedTexts);
        // The pop-up only shows the message; the answer to this dialog is what moves DeleteFailed
        // on.
        OpenMenuDialogById(MenuDialogId::SaveFailed);
        Work.subState = FileSelectState::DeleteFailed;
    }
    Work.counter = 0;
}

void ClearSaveRequestFlags() {
    ClearSaveRequest();
    SaveFiles.newFileRequest = 0;
}

} // namespace

// ---- the list ----

void FreeSaveFileList() { FreeSaveFileState(); }

// ---- the screen ----

FileSelectWork* GetFileSelectWork() { return FileSelectTask != nullptr ? &Work : nullptr; }

// Call it after CreateFileSelect, which clears the work and takes both screens from its arguments.
// With Options as the back screen, Browse also ignores cancel.
void SetFileSelectReturnToOptions() {
    Work.head.back = MenuScreen::Options;
    Work.head.next = MenuScreen::Options;
}

void FileSelectInit(Task*) {
    LoadScreenPacks(MenuScreen::FileSelect);
    PlayMenuMusicByIndex(2);
    PlayMenuVoiceForCharacter(1);
    ScanSaveFiles();
    FileSelectTop = 0;
    SaveFiles.noFile = 0;
    if (FileCount() == 0) {
        SaveFiles.selected = 0;
        FileSelectRow = 0;
        FileSelectCursor = 0;
    } else {
        // Starts on the first file instead of the new-file entry, so its information shows at
        // once. Top 0 with row 1 matches cursor 1.
        SaveFiles.selected = 1;
        FileSelectRow = 1;
        FileSelectCursor = 1;
        ReadSelectedSaveFile();
        LoadedIndex() = 1;
    }
    SetListFont();
    LoadSavedProgress();
    Work.subState = FileSelectState::Enter;
    Work.highlightColour = kCursorBlue;
    Work.zoom = 1.0f;
}

void FileSelectStep(Task*) {
    // Counts steps; states that need a delay set it to 0 on the way in.
    ++Work.counter;
    switch (Work.subState) {
    case FileSelectState::Enter:
        Work.subState = FileSelectState::Browse;
        break;
    case FileSelectState::Browse: Browse(); break;
    case FileSelectState::FileChoice:
        // Answer 0 loads the file, 1 returns to the list and 2 asks for confirmation; any other
        // value keeps waiting.
        switch (GetMenuDialogResult()) {
        case 0: LoadChosenFile(); break;
        case 1: BackToBrowse(); break;
        case 2:
            OpenMenuDialogByIdEx(MenuDialogId::ConfirmDelete, 1, nullptr);
            Work.subState = FileSelectState::ConfirmDelete;
            break;
        default: break;
        }
        break;
    case FileSelectState::ConfirmDelete:
        switch (GetMenuDialogResult()) {
        case 0: DeleteChosenFile(); break;
        case 1: BackToBrowse(); break;
        default: break;
        }
        break;
    case FileSelectState::Deleted:
        // The counter was cleared when the pop-up opened, so a press counts from the sixth step on
        // and the one that confirmed the deletion cannot dismiss the message.
        if (Work.counter > 5 && IsMenuConfirmPressed()) {
            ClosePopup();
            LoadSavedProgress();
            BackToBrowse();
        }
        break;
    case FileSelectState::DeleteFailed: {
        LoadSavedProgress();
        const int32_t r = GetMenuDialogResult();
        // A negative result or 255 is treated as no answer yet.
        if (r < 0 || r == 255) break;
        ClosePopup();
        if (r == 1) ContinueWithoutSaving();
        else BackToBrowse();
        break;
    }
    case FileSelectState::Cancelled:
        RequestMenuScreen(Work.head.back);
        PlayMenuSoundCancel();
        Work.subState = FileSelectState::Leaving;
        break;
    case FileSelectState::Creating:
        SavingNoticeState = 0;
        // Gives the save a few steps to report itself in SaveFiles.saved before it is judged.
        if (Work.counter < 5) break;
        if (!FileSelectPopupShown && SaveFiles.saved == 0) {
            // Drops the pending request along with the error message. The state becomes Created
            // either way, and that state tells success from failure.
            ClearSaveRequestFlags();
            OpenMenuDialogById(MenuDialogId::SaveFailed);
            ShowPopup(NewFileFailedTexts);
        }
        Work.counter = 0;
        Work.subState = FileSelectState::Created;
        break;
    case FileSelectState::Created: {
        if (Work.counter < 5) break;
        if (SaveFiles.saved != 0) {
            GoOn();
            // Reset so that the next file creation does not see this success.
            SaveFiles.saved = 0;
            break;
        }
        const int32_t r = GetMenuDialogResult();
        if (r < 0 || r == 255) break;
        ClearSaveRequestFlags();
        ClosePopup();
        if (r == 1) ContinueWithoutSaving();
        else BackToBrowse();
        break;
    }
    default: break;
    }
}

namespace {
// Gives back what the screen took: the list font and the scanned file list.
void FileSelectFaded(Task*) {
    ReleaseTextFont(&NowLoadingFont);
    FreeSaveFileList();
}
} // namespace

void FileSelectExec(Task* task) {
    static const MenuScreenHooks hooks{MenuScreen::FileSelect, kFadeRate, FileSelectInit, FileSelectStep, nullptr,
                                       FileSelectFaded};
    RunMenuScreenLifeCycle(task, &Work.head, hooks);
}

// ---- drawing ----

namespace {

void DrawTextAt(const char* text, float x, float y, float depth, uint32_t colour) {
    // Sets the font style first because it also sets the colours to white; the wanted colour has
    // to come after it.
    SetListFont();
    SetTextColors4(colour, colour, colour, colour);
    DrawText2D(text, MenuX(x), MenuY(y), depth);
}

// The name without its extension, cut from the end to fit the column.
std::string ShownName(const std::string& name) {
    // Cuts at the first dot, so "a.b.sav" shows as "a"; a name without a dot stays whole.
    std::string shown = name.substr(0, name.find('.'));
    // The measured width is for size 16 and is scaled to 13: a measure of 203 gives about 164.9
    // and fits, 204 gives 165.75 and loses a character.
    while (!shown.empty() && static_cast<float>(MeasureText(shown.c_str())) * kTextSize / 16.0f > kNameWidth)
        shown.pop_back();
    return shown;
}

void DrawFileRow(int row, size_t file, float depth) {
    const float y = 150.0f + 60.0f * static_cast<float>(row);
    DrawTextAt(ShownName(SaveFiles.files[file]).c_str(), 65.0f, y, depth, 0xFFFFFFFF);
    // A file without a recorded time shows just its name.
    if (file >= SaveFiles.fileTimes.size()) return;
    const std::time_t when = static_cast<std::time_t>(SaveFiles.fileTimes[file]);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return;
    char text[32];
    // The year is cut to two digits, so 2024 prints as 24.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d  %02d:%02d:%02d", (local.tm_year + 1900 - 2000) % 100,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    DrawTextAt(text, 65.0f, y + 20.0f, depth, 0xFFFFFFFF);
}

} // namespace

void DrawSaveFileWindow() {
    const float depth = Work.head.depth - 2.0f;
    for (int k = 0; k < kRows; ++k) {
        const size_t position = FileSelectTop + static_cast<size_t>(k);
        if (position == 0) {
            DrawTextAt("Create New File", 80.0f, 160.0f, depth,
                       FileCount() >= kMaxSaveFiles ? kGreyed : 0xFFFFFFFF);
        } else if (position <= SaveFiles.files.size()) {
            DrawFileRow(k, position - 1, depth);
        }
    }
    // An empty list has nothing but the new-file entry, so the highlight is held on row 0.
    const int row = FileCount() == 0 ? 0 : FileSelectRow;
    DrawDialogHighlight(MenuX(147.0f), MenuY(165.0f + 60.0f * static_cast<float>(row)), depth + 1.0f, 0.7f * Work.zoom,
                        0.75f * Work.zoom, Work.highlightColour >> 24);
    SetDrawColor(Work.highlightColour | 0xFF000000);
    if (FileSelectTop > 0) DrawMenuArrow(0, 147.0f, 116.0f, depth);
    // The list has one more position than there are files and shows four, so the last top is the
    // count minus 3. With six files the arrow shows for tops 0 to 2.
    if (FileCount() > 3 && FileSelectTop < FileCount() - 3) DrawMenuArrow(1, 147.0f, 392.0f, depth);
    ResetDrawColor();
}

// Describes the progress now loaded, which belongs to the file under the cursor; position 0 has no
// panel.
void DrawSaveFileInfo() {
    if (FileSelectCursor == 0) return;
    const float x = 268.0f + Work.panelX;
    const float depth = Work.head.depth - 2.0f;
    DrawCharacterFace(GetLastCharacterIndex(), 0xFFFFFFFF, x, 130.0f, depth, 0.7f);
    const uint32_t stories = IsCharacterPlayable(6) ? 7 : 6;
    for (uint32_t i = 0; i < stories; ++i) {
        const float ix = x + 40.0f * static_cast<float>(i);
        DrawMenuPicture(7, 22, ix, 250.0f, depth);
        // Pictures 0 to 6 are for playable characters, and the same number plus 8 for those not
        // yet playable.
        DrawMenuPicture(7, IsCharacterPlayable(i) ? i : 8 + i, ix, 250.0f, depth - 0.5f);
    }
    const uint32_t last = GetLastCharacterIndex();
    const int32_t storyLevel = GetCharacterStoryLevel(last);
    // The range test protects the lookup in StageNamePictures; a value outside it leaves the line
    // blank.
    if (storyLevel >= 0 && storyLevel < Level::ListEnd) DrawMenuPicture(11, StageNamePictures[storyLevel], x, 300.0f, depth);
    const int32_t lastLevel = GetLastLevel();
    const bool torvy = MenuCharacterNumbers[last] == 2;
    // Character number 2 is a special case: Tidemarl shows no stage name and Cindrel uses picture
    // 16 instead of the table's.
    if (lastLevel >= 0 && lastLevel < Level::ListEnd && !(torvy && lastLevel == Level::Tidemarl)) {
        const uint32_t picture = torvy && lastLevel == Level::Cindrel ? 16 : StageNamePictures[lastLevel];
        DrawMenuPicture(11, picture, x, 330.0f, depth);
    }
    const uint32_t minutes = GetPlayMinutes();
    // Splits the minutes into hours and minutes, so 754 shows as 12 and 34. The hours wrap at
    // 10000 to fit four digits.
    DrawBigDigits(minutes / 60 % 10000, 4, x, 370.0f, depth);
    DrawBigDigits(minutes % 60, 2, x + 120.0f, 370.0f, depth);
    DrawEmblemIcon(x, 410.0f, depth);
    DrawBigNumber(CountSaveEmblems(), x + 40.0f, 410.0f, depth);
}

void FileSelectDisplay(Task*) {
    if (Work.head.alphaColour == 0) return;
    SetDrawFade(Work.head.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    DrawMenuBackground(Work.head.depth);
    DrawMenuPicture(7, 0, 40.0f, 40.0f, Work.head.depth - 1.0f, 2.0f, 2.0f);
    DrawSaveFileWindow();
    DrawSaveFileInfo();
    if (FileSelectPopup != nullptr) {
        // The state has to be looked at before the window runs, because in the Done state that
        // call frees it and the pointer must be dropped.
        if (GetPopupState(FileSelectPopup) == PopupState::Done) {
            PopupWindowExec(FileSelectPopup); // frees it
            FileSelectPopup = nullptr;
        } else {
            PopupWindowExec(FileSelectPopup);
        }
    }
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateFileSelect(const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, FileSelectExec);
    if (t == nullptr) return nullptr;
    t->display = FileSelectDisplay;
    // Clears what an earlier visit left, then takes the two screens from the arguments.
    Work = FileSelectWork{};
    Work.head.back = args->back;
    Work.head.next = args->next;
    Work.head.depth = kFileSelectDepth;
    Work.panelX = 20.0f;
    FileSelectPopup = nullptr;
    FileSelectPopupShown = 0;
    FileSelectTask = t;
    return t;
}

void DestroyFileSelect() {
    if (FileSelectTask != nullptr) DestroyTask(FileSelectTask);
    FileSelectTask = nullptr;
    // Dropped so that a later visit does not run a window from this one.
    FileSelectPopup = nullptr;
}
