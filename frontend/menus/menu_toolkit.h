#pragma once
// What every menu screen shares: the pop-up choice dialogs by number, the
// button captions shown under some of them, the three menu sounds, the menu
// music and voices started once the screen's packs are loaded, the input
// bits the screens read and the small drawing helpers (digits, arrows,
// character pictures, the emblem icon). Implemented in menu_toolkit.cpp.
#include <cstdint>

#include "events/menu_dialog.h"

struct SaveRecord;

// The menus' dialog record is the menu dialog's own definition.
using MenuDialogDef = MenuDialogDefinition;

inline constexpr int kMenuDialogCount = 19;
// Null where no dialog has that number.
// Exported for tests.
extern const MenuDialogDef* const MenuDialogTable[kMenuDialogCount];

namespace MenuDialogId {
enum : uint32_t {
    FileChoice = 0,   // load / cancel / delete
    ConfirmDelete = 1,
    MainLong = 2,     // with the emulator item
    MainShort = 3,
    TrialMenu = 4,
    StageQuestion = 5,
    SubGameQuestion = 6,
    SaveFailed = 17,  // retry / continue without saving
};
}

// Captions by table (0 = file choice, 1 = confirm delete, 2 = save failed),
// item and text language; each starts with 0x07 (centred) or is empty.
const char* MenuCaptionText(uint32_t table, uint32_t item, uint32_t language);

inline constexpr int kMenuMusicCount = 5;

void OpenMenuDialogById(uint32_t no);
void OpenMenuDialogByIdEx(uint32_t no, uint8_t initial, const int8_t* disabled);
void ShowMenuDialogById(uint32_t no, uint8_t initial, const int8_t* disabled);

void PlayMenuSoundMove();
void PlayMenuSoundConfirm();
void PlayMenuSoundCancel();

// The pending music and voice start tasks (null when none). Each waits a
// pass and for the menu packs before it starts its track or voice.
struct MenuStartWork {
    uint32_t number; // the track or voice to start
    uint32_t passes;
};

// Exported for tests.
extern Task* MenuMusicStartTask;

void ForgetMenuMusicAndVoiceTasks();
void StopMenuMusic();
void PlayMenuMusic(int32_t music);
void PlayMenuMusicByIndex(int32_t index);
// 1 when a voice start was queued, 0 when one is pending already.
int32_t PlayMenuVoice(uint32_t voice);
int32_t PlayMenuVoiceForCharacter(uint32_t slot);
int32_t PlayCharacterSelectVoice(uint32_t index);
int32_t GetMusicState();
inline constexpr int32_t kMusicEnded = 5;

// Player 0's pressed word with the stick's directions and auto-repeat.
uint32_t MenuPressed();
namespace MenuButton {
enum : uint32_t { B = 0x0002, A = 0x0004, Start = 0x0008, Up = 0x0010, Down = 0x0020, Left = 0x0040, Right = 0x0080,
                  X = 0x0400 };
}
uint32_t IsMenuConfirmPressed();
uint32_t IsMenuCancelPressed();
SaveRecord* GetSaveBuffer();

// A 640 x 480 layout position, centred in the window without scaling.
float MenuX(float x);
float MenuY(float y);
// Draws picture n of a menu pack at a layout position (centred on it).
void DrawMenuPicture(int pack, uint32_t n, float x, float y, float depth, float sx = 1.0f, float sy = 1.0f);
void DrawMenuArrow(int32_t down, float x, float y, float depth);
void DrawMenuDigits(uint32_t value, int32_t digits, int32_t force, float x, float y, float depth, float sx, float sy);
void DrawMenuTime(const uint8_t time[3], float x, float y, float depth);
// A record's frame byte as the hundredths a menu shows: truncated frames x
// 1.6666666, at most 99 whatever the byte.
uint8_t MenuFramesToHundredths(uint8_t frames);
void DrawMenuFrameTime(const uint8_t time[3], float x, float y, float depth);
void DrawBigDigits(uint32_t value, int32_t digits, float x, float y, float depth);
// As many digits as the value has.
void DrawBigNumber(uint32_t value, float x, float y, float depth);
// The menu background (pack 0) over the whole frame.
void DrawMenuBackground(float depth);
void DrawEmblemIcon(float x, float y, float depth);
void DrawEmblemIconDim(float x, float y, float depth);
void DrawCharacterName(uint32_t index, uint32_t colour, float x, float y, float depth);
void DrawCharacterFace(uint32_t index, uint32_t colour, float x, float y, float depth, float scale);
void DrawCharacterLabel(uint32_t index, uint32_t colour, float x, float y, float depth, float scale);
void DrawTrialRowFrame(float x, float y, float depth, uint32_t kind);
