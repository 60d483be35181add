#pragma once
// The sound test, reached from the options: six music categories, each a
// scrolling list of track titles that plays the chosen track, and a tester
// that plays any sound of a chosen sound set and bank on a channel of its
// own. Implemented in sound_test.cpp.
#include <cstdint>

#include "frontend/menus/menu_list.h"
#include "frontend/menus/menus.h"

struct Task;

namespace SoundTestState {
enum : int32_t {
    Open = 0,
    Categories = 1,
    Done = 2,
    ToList = 3,
    List = 4,
    ListClosed = 5,
    LoadSet = 6,
    Tester = 7,
    TesterClosed = 8,
};
}
namespace SoundTestItem {
enum : int32_t { Tester = 6, Back = 7 };
}

struct SoundTestTrack {
    const char* title;
    uint32_t music;
};
struct SoundTestCategory {
    const SoundTestTrack* tracks;
    uint32_t count;
};
inline constexpr int kSoundTestCategoryCount = 6;

inline constexpr int kSoundTestSetCount = 34;
struct SoundTestBankSet {
    uint32_t bankCount;
};

// Exported for tests.
extern const SoundTestBankSet SoundTestBanks[kSoundTestSetCount];

inline constexpr int32_t kSoundTestChannel = 31;

struct SoundTestWork {
    MenuScreenWork head;
    int32_t subState;
    MenuListCursor cursor;
    uint8_t zoomAlpha;
    int32_t category;
    uint32_t listCount;
    float fade;
    int8_t column;
    int8_t setIndex;
    int8_t bank;
    int8_t sound;
    int8_t lastDirection; // 0 up, 1 down
};

Task* CreateSoundTest(const MenuScreenArgs* args);
void DestroySoundTest();
SoundTestWork* GetSoundTestWork();
void SoundTestExec(Task* task);
void SoundTestInit(Task* task);
void SoundTestStep(Task* task);
void SoundTestDisplay(Task* task);
void SoundTestColumnUp();
void SoundTestColumnDown();
// The tester's sounds in a bank of the loaded set (its archive's members).
uint32_t SoundTestSoundCount(int32_t bank);
