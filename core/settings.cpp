#include "core/settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/os/profile.h"
#include "platform/kv/controller_ports.h"

const ScreenSizeEntry ScreenSizeTable[5] = {
    {640, 480, 1.0f, 1.0f},   {800, 600, 1.25f, 1.25f},  {1024, 768, 1.6f, 1.6f},
    {1152, 864, 1.8f, 1.8f}, {1280, 1024, 2.0f, 2.1333334f},
};

namespace {

// How a key's value is brought into range.
enum class Rule {
    Clamp,       // below low gives low, above high gives high
    Volume,      // 0 or less gives 0 and switches its sound off; above high gives high
    Screen,      // 0 or less: windowed
    ScreenSize,  // outside low..high gives the default
    ButtonMap,   // "padconfig": a section name, and the button map read from it
    Command,     // kept as read; 0 or less means no binding
};

struct SettingRow {
    const char* key;
    int32_t defaultValue;
    int32_t low;
    int32_t high;
    Rule rule;
    int32_t GameSettings::*field;
    int32_t GameSettings::*offSwitch; // Volume: the switch a volume of 0 turns off
};

constexpr const char* kDefaultPadConfig = "pad_default";

// The keys in the order they are read.
constexpr SettingRow kSettingsTable[] = {
    {"framerate", 2, 1, 3, Rule::Clamp, &GameSettings::frameRate, nullptr},
    {"fogemulation", 0, 0, 1, Rule::Clamp, &GameSettings::fogEmulation, nullptr},
    {"sound3d", 1, 0, 1, Rule::Clamp, &GameSettings::sound3d, nullptr},
    {"cliplevel", 1, 0, 2, Rule::Clamp, &GameSettings::clipLevel, nullptr},
    {"sevoice", 1, 0, 1, Rule::Clamp, &GameSettings::seVoice, nullptr},
    {"voicev", 100, 0, 100, Rule::Volume, &GameSettings::voiceVolume, &GameSettings::seVoice},
    {"bgm", 1, 0, 1, Rule::Clamp, &GameSettings::bgm, nullptr},
    {"bgmv", 89, 0, 100, Rule::Volume, &GameSettings::bgmVolume, &GameSettings::bgm},
    {"screen", 1, 0, 0, Rule::Screen, &GameSettings::windowed, nullptr},
    {"screensize", 0, 0, 4, Rule::ScreenSize, &GameSettings::screenSize, nullptr},
    {"padconfig", 0, 0, 0, Rule::ButtonMap, nullptr, nullptr},
    {"mousemode", 0, 0, 1, Rule::Clamp, &GameSettings::mouseMode, nullptr},
    {"cmd0", 0, 0, 0, Rule::Command, nullptr, nullptr},
    {"cmd1", 0, 0, 0, Rule::Command, nullptr, nullptr},
    {"cmd2", 0, 0, 0, Rule::Command, nullptr, nullptr},
    {"cmd3", 0, 0, 0, Rule::Command, nullptr, nullptr},
    {"cmd4", 0, 0, 0, Rule::Command, nullptr, nullptr},
};

// Voices are scaled to 97 % and music to 89 % of the volume.
constexpr int32_t kVoiceScale = 97;
constexpr int32_t kMusicScale = 89;
constexpr int32_t kSilent = -10000;

void applyRow(GameSettings& s, const SettingRow& row, int32_t value, int& commandIndex) {
    switch (row.rule) {
    case Rule::Clamp:
        s.*row.field = std::clamp(value, row.low, row.high);
        break;
    case Rule::Volume:
        if (value > 0) {
            s.*row.field = value > row.high ? row.high : value;
        } else {
            s.*row.field = 0;
            s.*row.offSwitch = 0;
        }
        break;
    case Rule::Screen:
        s.*row.field = value <= 0 ? 1 : 0;
        break;
    case Rule::ScreenSize:
        s.*row.field = value < row.low || value > row.high ? row.defaultValue : value;
        break;
    case Rule::Command:
        s.commands[commandIndex++] = value;
        break;
    case Rule::ButtonMap:
        break;
    }
}

// Values that follow from the keys: attenuations and the screen size.
void deriveSettings(GameSettings& s) {
    s.voiceAttenuation = VolumeToAttenuation(s.voiceVolume, kVoiceScale);
    s.bgmAttenuation = s.bgm == 0 ? kSilent : VolumeToAttenuation(s.bgmVolume, kMusicScale);
    const ScreenSizeEntry& size = ScreenSizeTable[s.screenSize];
    s.screenWidth = size.width;
    s.screenHeight = size.height;
    s.scaleX = size.scaleX;
    s.scaleY = size.scaleY;
}

// A decimal integer and nothing else (blanks round it allowed).
bool ReadDecimal(const char* section, const char* key, const char* path, int32_t& value) {
    char text[32];
    GetPrivateProfileStringA(section, key, "", text, sizeof text, path);
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// A named button-map section other than the built-in name must hold a
// button count of 1 to 32 and, for each of those buttons, a function 1-17
// or -1; anything else was edited by hand or damaged.
bool ButtonMapSectionSound(const char* path, const char* section) {
    int32_t count = 0;
    if (!ReadDecimal(section, "buttons", path, count) || count < 1 || count > 32) return false;
    for (int32_t i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "pad%d", i);
        int32_t function = 0;
        if (!ReadDecimal(section, key, path, function)) return false;
        if (function != -1 && (function < 1 || function > 17)) return false;
    }
    return true;
}

void ReadButtonMap(const char* path, const char* section) {
    if (std::strcmp(section, kDefaultPadConfig) != 0 && !ButtonMapSectionSound(path, section)) {
        std::fprintf(stderr, "zibexDX: the button map [%s] of the settings file is damaged; the default map is used\n",
                     section);
        std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
        return;
    }
    kvReadButtonMap(path, section);
}

// Reads every key through read(key, default); the button map is read right
// after "padconfig" when a file is given.
template <typename ReadInt>
GameSettings readSettings(ReadInt read, const char* path) {
    GameSettings s {};
    std::strncpy(s.padConfig, kDefaultPadConfig, sizeof s.padConfig - 1);
    int commandIndex = 0;
    for (const SettingRow& row : kSettingsTable) {
        if (row.rule == Rule::ButtonMap) {
            if (path != nullptr) {
                GetPrivateProfileStringA(kSettingsSection, row.key, kDefaultPadConfig, s.padConfig,
                                         sizeof s.padConfig, path);
                ReadButtonMap(path, s.padConfig);
            }
            continue;
        }
        applyRow(s, row, read(row.key, row.defaultValue), commandIndex);
    }
    deriveSettings(s);
    return s;
}

} // namespace

GameSettings Settings = DefaultSettings();

int32_t VolumeToAttenuation(int32_t volume, int32_t scale) { return (volume * scale / 100 - 100) * 100; }

GameSettings DefaultSettings() {
    return readSettings([](const char*, int32_t def) { return def; }, nullptr);
}

GameSettings ReadSettingsFile(const char* path) {
    auto readInt = [path](const char* key, int32_t def) {
        return static_cast<int32_t>(GetPrivateProfileIntA(kSettingsSection, key, def, path));
    };
    return readSettings(readInt, path);
}

int32_t GetFrameRateSetting() { return Settings.frameRate; }
int32_t GetClipLevelSetting() { return Settings.clipLevel; }
