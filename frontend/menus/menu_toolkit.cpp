/*
 * Gives the menu screens their pop-up dialogs by number, their delayed music and voice starts, and
 * helpers that draw pictures from the menu packs. The dialog definitions point at the shared pack
 * lists, and their callbacks read the live cursor and selection when they draw. A music or voice
 * request becomes a small task that waits until the packs are ready, starts the sound and destroys
 * itself, with one pointer per kind remembering the pending task. DrawMenuPicture does the layout
 * mapping and pack checks for the digits and character pictures, and it draws in whatever colour
 * was set before.
 */
#include "frontend/menus/menu_toolkit.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/save/save_file.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menus.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// The last three numbers are the ones PlayMenuSoundMove, PlayMenuSoundConfirm and
// PlayMenuSoundCancel play.
static const int32_t MenuDialogSounds[MenuDialogSound::Count] = {21, 22, 1, 2, 3};

static const int32_t MenuMusicTable[kMenuMusicCount] = {102, 101, 72, 24, 103};

// Row r: base(r) + {0, 1, 4, 12, 13, 14, 15, 16, 17}.
static const uint32_t MenuVoiceTable[7][9] = {
    {0, 1, 4, 12, 13, 14, 15, 16, 17},           {36, 37, 40, 48, 49, 50, 51, 52, 53},
    {54, 55, 58, 66, 67, 68, 69, 70, 71},        {72, 73, 76, 84, 85, 86, 87, 88, 89},
    {90, 91, 94, 102, 103, 104, 105, 106, 107},  {108, 109, 112, 120, 121, 122, 123, 124, 125},
    {126, 127, 130, 138, 139, 140, 141, 142, 143},
};

static const uint32_t CharacterSelectVoices[8] = {1837, 1800, 1787, 1730, 1744, 1767, 396, 2047};

Task* MenuMusicStartTask = nullptr;
static Task* MenuVoiceStartTask = nullptr;

namespace {

constexpr uint32_t kWindowGreen = 0x97008740;
constexpr uint32_t kWindowBlue = 0x7812B4FF;
constexpr float kDialogDepth = 20.0f;

// ---- captions ----

const char* const kCaptions[3][3][kTextLanguageCount] = {
    {{"", "", "\aOK", "\aAceptar", "\aO.K."},
     {"", "", "\aAnnuler", "\aCancelar", "\aAbbrechen"},
     {"", "", "\aEffacer", "\aBorrar", "\aL\xF6schen"}},
    {{"", "", "\aOK", "\aAceptar", "\aO.K."}, {"", "", "\aAnnuler", "\aCancelar", "\aAbbrechen"}, {"", "", "", "", ""}},
    {{"", "", ("\aR\xE9" "essayer"), "\aVolver a intentarlo", "\aWiederholen"},
     {"", "\aContinue without saving", "\aContinuer sans sauvegarder", "\aContinuar sin guardar",
      "\aOhne Speichern fortfahren"},
     {"", "", "", "", ""}},
};

// Falls back to item 0 when there is no dialog work or its cursor is negative, so the caption
// lookup gets a usable index.
uint32_t HighlightedItem() {
    const MenuDialogWork* w = GetMenuDialogWork();
    return w != nullptr && w->cursor >= 0 ? static_cast<uint32_t>(w->cursor) : 0;
}

// The highlighted item is looked up on each call, so the caption follows the cursor without the
// dialog passing an index.
void ShowCaption(uint32_t table) {
    CreateNoticeWindow();
    ShowNotice(MenuCaptionText(table, HighlightedItem(), TextLanguage));
}

void FileChoiceCaptions(const MenuDialogCallbackArgs*) { ShowCaption(0); }
void ConfirmDeleteCaptions(const MenuDialogCallbackArgs* a) {
    ShowCaption(1);
    // The question above the two answers.
    SetTexlist(MenuPack(6));
    SetDrawColor(0xFFFFFFFF);
    // The lift of 40 is multiplied by the dialog's scale and the screen's, so the question keeps
    // its place relative to the answers while the window changes size. In the first argument the
    // anchor sits in the bits above the picture number.
    DrawTexture2DScaled(4u << kTex2DAnchorShift | 3, a->x, a->y - 40.0f * a->scaleY * ScreenScaleY, a->depth - 0.5f,
                        a->scaleX * ScreenScaleX, a->scaleY * ScreenScaleY);
}
void SaveFailedCaptions(const MenuDialogCallbackArgs*) { ShowCaption(2); }

// The list backdrop of the main menu's dialogs: picture 6 of pack 19.
void DrawListBackdrop(const MenuDialogCallbackArgs* a, float height) {
    // The backdrop lies 0.3 on one side of the dialog's depth and the question pictures 0.5 on the
    // other, so the two never share a depth.
    SetTexlist(MenuPack(19));
    SetDrawColor(0xFFFFFFFF);
    DrawTexture2DScaled(4u << kTex2DAnchorShift | 6, a->x + 10.0f * a->scaleX * ScreenScaleX,
                        a->y + 10.0f * a->scaleY * ScreenScaleY, a->depth + 0.3f,
                        0.99225f * a->scaleX * ScreenScaleX, height * a->scaleY * ScreenScaleY);
}
// The height factor comes to about 1.167 for the six rows; the five-row list below uses about
// 1.017.
void LongListBackdrop(const MenuDialogCallbackArgs* a) { DrawListBackdrop(a, 4.669f * 0.25f); }
void ShortListBackdrop(const MenuDialogCallbackArgs* a) { DrawListBackdrop(a, 4.069f * 0.25f); }
void TrialListBackdrop(const MenuDialogCallbackArgs* a) { DrawListBackdrop(a, 0.8125f); }

// The question of the trial selects: pictures 6 and 7 of pack 5 and the
// chosen stage's name.
void StageQuestion(const MenuDialogCallbackArgs* a) {
    const float sx = a->scaleX * ScreenScaleX, sy = a->scaleY * ScreenScaleY;
    SetTexlist(MenuPack(5));
    SetDrawColor(0xFFFFFFFF);
    DrawTexture2DScaled(4u << kTex2DAnchorShift | 6, a->x - 200.0f * sx, a->y, a->depth - 0.5f, sx, sy);
    DrawTexture2DScaled(4u << kTex2DAnchorShift | 7, a->x - 40.0f * sx, a->y, a->depth - 0.5f, sx, sy);
    // A level past the end falls back to 0, because the value indexes StageNamePictures directly.
    const uint8_t level = ModeSelectState.chosenLevel < kLevelCount ? ModeSelectState.chosenLevel : 0;
    SetTexlist(MenuPack(11));
    DrawTexture2DScaled(4u << kTex2DAnchorShift | StageNamePictures[level], a->x - 120.0f * sx, a->y, a->depth - 0.5f,
                        sx, sy);
}

// ---- the definitions ----

constexpr MenuDialogEntry kFileChoiceItems[] = {{-155, 0, 3}, {0, 0, 0}, {155, 0, 8}};
constexpr MenuDialogEntry kConfirmItems[] = {{-84, 9, 3}, {84, 9, 0}};
// Six rows 40 apart, centred on 0. The short list leaves out the fourth row, so the items after it
// move down one index: the row ending in 4 is item 4 here but item 3 below. Code that reads the
// chosen item must know which list was opened.
constexpr MenuDialogEntry kMainLongItems[] = {{4, -100, 1}, {4, -60, 5}, {4, -20, 2}, {4, 20, 8}, {4, 60, 4}, {4, 100, 9}};
constexpr MenuDialogEntry kMainShortItems[] = {{4, -80, 1}, {4, -40, 5}, {4, 0, 2}, {4, 40, 4}, {4, 80, 9}};
constexpr MenuDialogEntry kTrialItems[] = {{4, -60, 0}, {4, 0, 3}, {4, 60, 7}};
constexpr MenuDialogEntry kQuestionItems[] = {{90, 0, 3}, {212, 0, 0}};
constexpr MenuDialogEntry kCharacterItems[] = {{-155, 0, 2}, {0, 0, 5}, {155, 0, 0}};
constexpr MenuDialogEntry kClearedItems[] = {{-198, 0, 2}, {-66, 0, 5}, {66, 0, 1}, {198, 0, 0}};
constexpr MenuDialogEntry kLastStoryItems[] = {{-155, 0, 2}, {155, 0, 0}};
constexpr MenuDialogEntry kLastClearedItems[] = {{-155, 0, 2}, {0, 0, 1}, {155, 0, 0}};
constexpr MenuDialogEntry kMessageItems[] = {{-114, 0, 2}, {114, 0, 1}};
constexpr MenuDialogEntry kLanguageItems[] = {{-95.5f, 0, 25}, {59.5f, 0, 28}, {155, -24, 24},
                                              {-95.5f, 50, 27}, {59.5f, 50, 26}, {155, 50, 29}};
constexpr MenuDialogEntry kSoundTestItems[] = {{0, -140, 6}, {0, -104, 1}, {0, -68, 2}, {0, -32, 7},
                                               {0, 4, 11},   {0, 40, 8},    {0, 76, 9},   {0, 136, 10}};
constexpr MenuDialogEntry kSaveFailedItems[] = {{-155, 0, 11}, {155, 0, 12}};
constexpr MenuDialogEntry kVibrationItems[] = {{-114, 0, 48}, {114, 0, 49}};

MenuDialogDefinition Define(uint32_t kind, MenuDialogCallback callback, int pack, const MenuDialogEntry* items,
                            uint32_t c0, uint32_t c1, float x, float y, float w, float h, float sx, float sy,
                            int8_t count, int8_t cancel) {
    // MenuPack only hands out an address, so the definitions can be built at start-up before any
    // pack is loaded; a later load fills the list they already point at.
    return {kind, callback, MenuPack(pack), items, MenuDialogSounds, c0, c1, x, y, kDialogDepth, w, h, sx, sy,
            count, cancel};
}

// MenuDialogTable refers to these rows by position, so inserting one in the middle shifts the
// dialogs after it unless that table changes too. The last two arguments are the item count and
// the cancel item; where they are equal, as in 6, 6, the cancel value lies past the last item and
// names no entry.
const MenuDialogDefinition kDialogs[] = {
    Define(5, FileChoiceCaptions, 5, kFileChoiceItems, kWindowGreen, kWindowGreen, 320, 357, 568, 80, 1.625f, 0.8f, 3, 1),
    Define(5, ConfirmDeleteCaptions, 5, kConfirmItems, kWindowGreen, kWindowGreen, 244, 143, 336, 136, 1.625f, 0.8f, 2, 1),
    Define(4, LongListBackdrop, 19, kMainLongItems, kWindowBlue, kWindowBlue, 316, 236, 232, 280, 0.719f, 0.5f, 6, 6),
    Define(4, ShortListBackdrop, 19, kMainShortItems, kWindowBlue, kWindowBlue, 316, 236, 232, 240, 0.719f, 0.5f, 5, 5),
    Define(4, TrialListBackdrop, 19, kTrialItems, kWindowBlue, kWindowBlue, 316, 236, 232, 190, 0.719f, 0.5f, 3, 3),
    Define(5, StageQuestion, 5, kQuestionItems, kWindowGreen, kWindowGreen, 319, 182, 568, 88, 1.625f, 0.8f, 2, 1),
    Define(5, StageQuestion, 5, kQuestionItems, kWindowGreen, kWindowGreen, 319, 182, 568, 88, 1.625f, 0.8f, 2, 1),
    Define(5, nullptr, 5, kCharacterItems, kWindowGreen, kWindowGreen, 319, 182, 568, 80, 1.625f, 0.8f, 3, 2),
    Define(5, nullptr, 5, kClearedItems, kWindowGreen, kWindowGreen, 319, 182, 568, 80, 1.625f, 0.8f, 4, 3),
    Define(5, nullptr, 5, kLastStoryItems, kWindowGreen, kWindowGreen, 319, 182, 568, 80, 1.625f, 0.8f, 2, 1),
    Define(5, nullptr, 5, kLastClearedItems, kWindowGreen, kWindowGreen, 319, 182, 568, 80, 1.625f, 0.8f, 3, 2),
    Define(5, nullptr, 21, kMessageItems, kWindowGreen, kWindowGreen, 320, 365, 568, 90, 2.438f, 0.8f, 2, 2),
    // Dialog 14 has no callback: the language pictures of pack 21 have no
    // names in the data to draw them by.
    Define(2, nullptr, 21, kLanguageItems, kWindowGreen, kWindowGreen, 320, 330, 568, 90, 1.625f, 0.8f, 2, 2),
    Define(4, nullptr, 9, kSoundTestItems, 0x7800297C, 0x781864FF, 320, 264, 352, 336, 0.813f, 0.375f, 8, 7),
    Define(0, SaveFailedCaptions, 5, kSaveFailedItems, kWindowGreen, kWindowGreen, 320, 360, 568, 76, 1.625f, 0.8f, 2, 0),
    Define(5, nullptr, 21, kVibrationItems, kWindowGreen, kWindowGreen, 320, 365, 568, 80, 1.625f, 0.8f, 2, 2),
};

void MenuMusicStartExec(Task* task) {
    MenuStartWork* w = task->smallWork->As<MenuStartWork>();
    // The first pass sees 0 and only counts; from the second pass on, the start goes ahead as soon
    // as the packs are ready. The count rises even while the packs are missing, so no extra pass
    // is lost once they arrive.
    if (w->passes++ >= 1 && MenuPacksReady == 1) {
        SetMusic(static_cast<int32_t>(w->number));
        // The pointer is dropped before the task is destroyed, so ForgetStartTask then finds
        // nothing left to clear.
        MenuMusicStartTask = nullptr;
        DestroyTask(task);
    }
}

// Waits like the music start but has its own pointer, so a track and a voice can be pending
// together.
void MenuVoiceStartExec(Task* task) {
    MenuStartWork* w = task->smallWork->As<MenuStartWork>();
    if (w->passes++ >= 1 && MenuPacksReady == 1) {
        PlayVoice(static_cast<int32_t>(w->number));
        MenuVoiceStartTask = nullptr;
        DestroyTask(task);
    }
}

// Runs as the start tasks' destructor, so the pointers are cleared however the task is destroyed.
// The comparison keeps a dying voice start from wiping a pending music start.
void ForgetStartTask(Task* task) {
    if (MenuMusicStartTask == task) MenuMusicStartTask = nullptr;
    if (MenuVoiceStartTask == task) MenuVoiceStartTask = nullptr;
}

// The request travels in the task's small work, with passes at 0 so that the exec waits its one
// pass. A null result leaves the caller with nothing pending.
Task* CreateStartTask(TaskFunc exec, uint32_t value) {
    Task* t = CreateTask(kTaskSmallWork, 4, exec);
    if (t == nullptr || t->smallWork == nullptr) return nullptr;
    MenuStartWork* w = t->smallWork->As<MenuStartWork>();
    w->number = value;
    w->passes = 0;
    t->destructor = ForgetStartTask;
    return t;
}

} // namespace

// The numbers have gaps at 11, 13 and 15, so from 12 on a dialog's number differs from its place
// in kDialogs: number 17 is kDialogs[14].
const MenuDialogDef* const MenuDialogTable[kMenuDialogCount] = {
    &kDialogs[0], &kDialogs[1], &kDialogs[2], &kDialogs[3], &kDialogs[4], &kDialogs[5], &kDialogs[6],
    &kDialogs[7], &kDialogs[8], &kDialogs[9], &kDialogs[10], nullptr, &kDialogs[11], nullptr, &kDialogs[12],
    nullptr, &kDialogs[13], &kDialogs[14], &kDialogs[15],
};

// All three indexes are checked, so an item beyond the captions gives an empty string instead of a
// read outside the table.
const char* MenuCaptionText(uint32_t table, uint32_t item, uint32_t language) {
    if (table >= 3 || item >= 3 || language >= kTextLanguageCount) return "";
    return kCaptions[table][item][language];
}

// A number that is too large or has no dialog opens nothing, and the caller gets no sign of it.
void OpenMenuDialogById(uint32_t no) {
    if (no < kMenuDialogCount && MenuDialogTable[no] != nullptr) OpenMenuDialog(MenuDialogTable[no]);
}

void OpenMenuDialogByIdEx(uint32_t no, uint8_t initial, const int8_t* disabled) {
    if (no < kMenuDialogCount && MenuDialogTable[no] != nullptr) OpenMenuDialogEx(MenuDialogTable[no], initial, disabled);
}

void ShowMenuDialogById(uint32_t no, uint8_t initial, const int8_t* disabled) {
    if (no < kMenuDialogCount && MenuDialogTable[no] != nullptr) ShowMenuDialog(MenuDialogTable[no], initial, disabled);
}

void PlayMenuSoundMove() { PlaySound(1, nullptr, 0, 0); }
void PlayMenuSoundConfirm() { PlaySound(2, nullptr, 0, 0); }
void PlayMenuSoundCancel() { PlaySound(3, nullptr, 0, 0); }

// Drops the pointers without touching the tasks. ResetMenuState needs this because it rebuilds the
// task pool, after which the old pointers no longer name these tasks.
void ForgetMenuMusicAndVoiceTasks() {
    MenuMusicStartTask = nullptr;
    MenuVoiceStartTask = nullptr;
}

// A start task is ours only while it still runs its own exec: a rebuilt
// task pool may have handed its record to another task.
static bool IsStartTask(Task* task, TaskFunc exec) { return task != nullptr && IsTaskLive(task) && task->exec == exec; }

// Cancels waiting starts as well as the running music, or a queued track would begin after the
// stop. A waiting voice is cancelled too. Pointers that fail the check are just forgotten.
void StopMenuMusic() {
    if (IsStartTask(MenuVoiceStartTask, MenuVoiceStartExec)) DestroyTask(MenuVoiceStartTask);
    if (IsStartTask(MenuMusicStartTask, MenuMusicStartExec)) DestroyTask(MenuMusicStartTask);
    ForgetMenuMusicAndVoiceTasks();
    DestroyMusicTask();
}

void PlayMenuMusic(int32_t music) {
    StopMenuMusic();
    InitMusic();
    // A negative number queues nothing, so passing -1 works as a plain stop. StopMenuMusic has
    // just cleared the pointer, so the null test holds here.
    if (music >= 0 && MenuMusicStartTask == nullptr)
        MenuMusicStartTask = CreateStartTask(MenuMusicStartExec, static_cast<uint32_t>(music));
}

void PlayMenuMusicByIndex(int32_t index) {
    // A bad index returns before PlayMenuMusic is reached, so the current track keeps playing.
    if (index >= 0 && index < kMenuMusicCount) PlayMenuMusic(MenuMusicTable[index]);
}

int32_t PlayMenuVoice(uint32_t voice) {
    // The first request wins: while it waits, later voices are dropped, not queued.
    if (MenuVoiceStartTask != nullptr) return 0;
    MenuVoiceStartTask = CreateStartTask(MenuVoiceStartExec, voice);
    return MenuVoiceStartTask != nullptr ? 1 : 0;
}

// Menu characters 7 and 8 have no voice row: they get no voice.
int32_t PlayMenuVoiceForCharacter(uint32_t slot) {
    // The menu character picks the row and the slot picks the column: character 1 with slot 3
    // gives 36 + 12 = 48.
    const uint32_t row = ModeSelectState.menuCharacter;
    if (row >= 7 || slot >= 9) return 0;
    return PlayMenuVoice(MenuVoiceTable[row][slot]);
}

int32_t PlayCharacterSelectVoice(uint32_t index) {
    return index < 8 ? PlayMenuVoice(CharacterSelectVoices[index]) : 0;
}

int32_t GetMusicState() { return GetMusicStatus(); }

uint32_t MenuPressed() { return DirectionPressed[0]; }
// Returns the matching bits, not 1: A alone gives 4, and A with Start gives 12. Compare the result
// with zero.
uint32_t IsMenuConfirmPressed() { return MenuPressed() & (MenuButton::A | MenuButton::Start); }
uint32_t IsMenuCancelPressed() { return MenuPressed() & (MenuButton::B | MenuButton::X); }
SaveRecord* GetSaveBuffer() { return &SaveBuffer; }

// ---- drawing ----

float MenuX(float x) { return x - 320.0f + 320.0f * ScreenScaleX; }
// Moves the layout so that its centre lands on the window's centre, without stretching it. With
// ScreenScaleY at 2, layout 240 goes to 480 and layout 0 goes to 240.
float MenuY(float y) { return y - 240.0f + 240.0f * ScreenScaleY; }

// Draws nothing when the pack number is invalid, its pictures are not loaded or n is past the end,
// so a screen may call it before its packs arrive. The pack stays selected afterwards. sx and sy
// are not multiplied by the screen scale, in keeping with MenuX and MenuY.
void DrawMenuPicture(int pack, uint32_t n, float x, float y, float depth, float sx, float sy) {
    TexList* list = MenuPack(pack);
    if (list == nullptr || list->entries == nullptr || n >= list->count) return;
    SetTexlist(list);
    DrawTexture2DScaled(n, MenuX(x), MenuY(y), depth, sx, sy);
}

void DrawMenuArrow(int32_t down, float x, float y, float depth) {
    DrawMenuPicture(24, 0, x, y, depth);
    TexList* list = MenuPack(24);
    if (list == nullptr || list->entries == nullptr || list->count < 2) return;
    SetTexlist(list);
    // Drawn directly because the mirror flag shares an argument with the picture number;
    // DrawMenuPicture would compare the combined value with the picture count and skip it.
    DrawTexture2D(1 | (down ? 0u : kTex2DMirrorV), MenuX(x), MenuY(y + 16.0f), depth);
}

// Starts with the ones digit at x and goes left in steps of 18, whatever sx is. Value 105 with 5
// digits and force 0 draws 5, 0, 1 and stops; with force set it becomes 00105. A value too long
// for the digit count loses its leading digits.
void DrawMenuDigits(uint32_t value, int32_t digits, int32_t force, float x, float y, float depth, float sx, float sy) {
    // Pictures 2 and 3 are skipped here; DrawMenuTime draws picture 2 as the mark between its
    // pairs.
    static constexpr uint32_t kDigitPictures[10] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int32_t i = 0; i < digits; ++i) {
        // Testing i > 0 lets a value of 0 still show a single 0.
        if (i > 0 && value == 0 && force == 0) break;
        DrawMenuPicture(23, kDigitPictures[value % 10], x - 18.0f * static_cast<float>(i), y, depth, sx, sy);
        value /= 10;
    }
}

// x is the ones digit of the first pair, not the left edge: its tens digit falls at x - 18 and the
// next pair's ones digit at x + 50. Both digits are forced, so 5 shows as 05.
void DrawMenuTime(const uint8_t time[3], float x, float y, float depth) {
    DrawMenuDigits(time[0], 2, 1, x, y, depth, 1.0f, 1.0f);
    DrawMenuDigits(time[1], 2, 1, x + 50.0f, y, depth, 1.0f, 1.0f);
    DrawMenuDigits(time[2], 2, 1, x + 100.0f, y, depth, 1.0f, 1.0f);
    DrawMenuPicture(23, 2, x + 34.0f, y, depth);
    DrawMenuPicture(23, 2, x + 84.0f, y, depth);
}

// Truncation turns 10 frames into 16 and 59 frames into 98, so a regular frame count stays below
// the cap.
uint8_t MenuFramesToHundredths(uint8_t frames) {
    // A frame byte past 59 (a record written elsewhere) shows as 99.
    return static_cast<uint8_t>(std::min(static_cast<float>(frames) * 1.6666666f, 99.0f));
}

void DrawMenuFrameTime(const uint8_t time[3], float x, float y, float depth) {
    // The conversion goes into a local copy, so the caller's record keeps its frame count.
    const uint8_t t[3] = {time[0], time[1], MenuFramesToHundredths(time[2])};
    DrawMenuTime(t, x, y, depth);
}

// Here x belongs to the leftmost digit, unlike in DrawMenuDigits. The loop fills from the right
// and pads with zeros: 42 in 3 digits becomes 042.
void DrawBigDigits(uint32_t value, int32_t digits, float x, float y, float depth) {
    TexList* list = MenuPack(3);
    uint32_t width = 0, height = 0;
    // Picture 1 is the digit 0, and its width is the step for all digits. Without the pack the
    // width stays 0, but then DrawMenuPicture draws nothing either.
    if (list != nullptr && list->entries != nullptr && list->count > 1) GetTextureSize(list, 1, &width, &height);
    for (int32_t i = digits - 1; i >= 0; --i) {
        DrawMenuPicture(3, value % 10 + 1, x + static_cast<float>(width) * static_cast<float>(i), y, depth);
        value /= 10;
    }
}

void DrawBigNumber(uint32_t value, float x, float y, float depth) {
    int32_t digits = 1;
    // Counts by dividing: 305 goes to 30 and then 3, which gives 3 digits. Zero skips the loop and
    // keeps its one digit.
    for (uint32_t v = value; v >= 10; v /= 10) ++digits;
    DrawBigDigits(value, digits, x, y, depth);
}

void DrawMenuBackground(float depth) {
    TexList* back = MenuPack(0);
    if (back == nullptr || back->entries == nullptr || back->count == 0) return;
    SetTexlist(back);
    // Uses the frame's corner and full scaled size instead of MenuX and MenuY, so the background
    // does stretch with the window.
    DrawTexture2DSized(0, 0.0f, 0.0f, depth, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY);
}

void DrawEmblemIcon(float x, float y, float depth) { DrawMenuPicture(22, 0, x, y, depth); }
void DrawEmblemIconDim(float x, float y, float depth) { DrawMenuPicture(22, 2, x - 2.0f, y, depth); }

namespace {
// Index 6 has its own pictures in pack 28 for the trial menus; in other menu kinds it uses the
// ordinary character packs.
bool MetalInTrial(uint32_t index) { return index == 6 && ModeSelectState.menuKind == MenuKind::Trial; }
} // namespace

void DrawCharacterName(uint32_t index, uint32_t colour, float x, float y, float depth) {
    SetDrawColor(colour);
    if (MetalInTrial(index)) {
        if (TextLanguage != 0) DrawMenuPicture(28, 1, x, y, depth);
        else DrawMenuPicture(28, 0, x, y, depth, 0.81f, 0.8f);
        return;
    }
    // These names shrink for languages other than 0, while the pack 28 name above does the reverse
    // and shrinks for language 0.
    const float scale = TextLanguage != 0 ? 0.78f : 1.0f;
    DrawMenuPicture(14, index, x, y, depth, scale, scale);
}

void DrawCharacterFace(uint32_t index, uint32_t colour, float x, float y, float depth, float scale) {
    SetDrawColor(colour);
    if (MetalInTrial(index)) DrawMenuPicture(28, 2, x, y, depth, scale, scale);
    else DrawMenuPicture(15, index, x, y, depth, scale, scale);
}

void DrawCharacterLabel(uint32_t index, uint32_t colour, float x, float y, float depth, float scale) {
    SetDrawColor(colour);
    if (MetalInTrial(index)) DrawMenuPicture(28, TextLanguage != 0 ? 4 : 3, x, y, depth, scale, scale);
    else DrawMenuPicture(16, index, x, y, depth, scale, scale);
}

void DrawTrialRowFrame(float x, float y, float depth, uint32_t kind) {
    SetDrawColor(0xFFFFFFFF);
    DrawMenuPicture(12, 8, x, y, depth);
    // The corner colours are meant for picture 7 alone and must be reset before the pictures that
    // follow.
    SetDrawColors4(0xFFFF8800, 0xFFFFFF00, 0xFFFF8800, 0xFFFFFF00);
    DrawMenuPicture(12, 7, x, y, depth);
    ResetDrawColor();
    // Kinds 0 to 2 pick pictures 4 to 6; a larger kind leaves the spot empty.
    if (kind <= 2) DrawMenuPicture(12, 4 + kind, x + 169.0f, y, depth);
    DrawMenuPicture(12, 3, x + 5.0f, y, depth);
}
