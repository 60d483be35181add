#pragma once
// The options screen: a grid of six items (sound test, message windows,
// change file, exit, language, vibration). The settings belong to the save
// file in use: the option byte and the rumble byte of its record. A change
// of script (Japanese to another language or back) fades the screen out,
// reloads its packs in the new language and fades it in. Implemented in
// options.cpp.
#include <cstdint>

#include "frontend/menus/menus.h"

struct Task;

namespace OptionsState {
enum : int32_t {
    Browse = 0,
    ToSoundTest = 1,
    Messages = 2,
    Language = 4,
    ToFileSelect = 6,
    Leaving = 7,
    Vibration = 8,
    Left = 9,
    ReloadOut = 10,
    ReloadIn = 11,
};
}
namespace OptionItem {
enum : int32_t { SoundTest = 0, Messages = 1, ChangeFile = 2, Exit = 3, Language = 4, Vibration = 5, None = 7 };
}

struct OptionItemRecord {
    float iconX, iconY;
    float itemX, itemY;
    float scaleX, scaleY;
    uint32_t picture; // of pack 21
    void (*draw)(const OptionItemRecord& item, bool highlighted);
    int32_t up, down, left, right;
};
inline constexpr int kOptionItemCount = 6;

inline constexpr int kOptionIconCounters = 7;
struct OptionsWork {
    MenuScreenWork head;
    int32_t subState;
    int32_t cursor;
    int16_t frameCounter;
    int32_t iconAngle;
    uint8_t iconCounters[kOptionIconCounters];
    uint32_t highlightColour;
    float zoom;
    int32_t zoomAngle;
    uint8_t zoomAlpha;
    uint8_t voiceChoice;
    const OptionItemRecord* items;
    int32_t itemCount;
    float languageFade;
};

Task* CreateOptions(const MenuScreenArgs* args);
void DestroyOptions();
OptionsWork* GetOptionsWork();
void OptionsExec(Task* task);
void OptionsInit(Task* task);
void OptionsStep(Task* task);
void OptionsDisplay(Task* task);
void ResetOptionsBrowse();
// The language dialog's entry of a text language (English 0, Japanese 1,
// German 2, French 3, Spanish 4).
uint8_t LanguageDialogEntry(uint32_t textLanguage);
