#pragma once
// The game's settings file: the main section "zibexDX" of ".\zibexDX.ini",
// read once at start-up with a default and a range for every key.
#include <cstdint>

constexpr const char* kSettingsFile = ".\\zibexDX.ini";
constexpr const char* kSettingsSection = "zibexDX";
constexpr int kCommandBindingCount = 5;

struct ScreenSizeEntry {
    uint32_t width;
    uint32_t height;
    float scaleX; // 2D layout scale: width / 640
    float scaleY; // height / 480
};
// Exported for tests.
extern const ScreenSizeEntry ScreenSizeTable[5];

// Values after reading; the defaults, limits and key names are in the
// settings table of settings.cpp.
struct GameSettings {
    int32_t frameRate;         // 1 = 60, 2 = 30, 3 = 20 frames per second
    int32_t fogEmulation;      // 0 or 1
    int32_t sound3d;           // 0 or 1
    int32_t clipLevel;         // 0 most detail .. 2 least
    int32_t seVoice;           // sound effects and voices on
    int32_t voiceVolume;       // 0..100
    int32_t voiceAttenuation;  // hundredths of a decibel
    int32_t bgm;               // music on
    int32_t bgmVolume;         // 0..100
    int32_t bgmAttenuation;
    int32_t windowed;          // from "screen": 1 windowed, 0 full screen
    int32_t screenSize;        // index into ScreenSizeTable
    uint32_t screenWidth;
    uint32_t screenHeight;
    float scaleX;
    float scaleY;
    char padConfig[32];        // section of the button map
    int32_t mouseMode;
    int32_t commands[kCommandBindingCount]; // "cmd0".."cmd4"; 0 or less: no binding
};

// Reads the main section of an ini file; a missing file or key gives the
// table's default, out-of-range values are brought into range.
GameSettings ReadSettingsFile(const char* path);
// Every key at its default, as with no settings file.
GameSettings DefaultSettings();

// Attenuation in hundredths of a decibel for a volume of 0..100 scaled by
// the given percentage (97 for voices, 89 for music).
int32_t VolumeToAttenuation(int32_t volume, int32_t scale);

// The settings of this run, read by start-up.
extern GameSettings Settings;

int32_t GetFrameRateSetting();
int32_t GetClipLevelSetting();
