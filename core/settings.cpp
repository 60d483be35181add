#include "core/settings.h"

#include "host/os/profile.h"
#include "platform/kv/controller_ports.h"

const ScreenSizeEntry ScreenSizeTable[5] = {
    {640, 480, 1.0f, 1.0f},   {800, 600, 1.25f, 1.25f},  {1024, 768, 1.6f, 1.6f},
    {1152, 864, 1.8f, 1.8f}, {1280, 1024, 2.0f, 2.1333334f},
};

GameSettings Settings;

namespace {

int32_t clampTo(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

} // namespace

int32_t VolumeToAttenuation(int32_t volume, int32_t scale) { return (volume * scale / 100 - 100) * 100; }

GameSettings ReadSettingsFile(const char* path) {
    GameSettings s;
    auto readInt = [path](const char* key, int32_t def) {
        return static_cast<int32_t>(GetPrivateProfileIntA(kSettingsSection, key, def, path));
    };

    s.frameRate = clampTo(readInt("framerate", 2), 1, 3);
    s.fogEmulation = clampTo(readInt("fogemulation", 0), 0, 1);
    s.sound3d = clampTo(readInt("sound3d", 1), 0, 1);
    s.clipLevel = clampTo(readInt("cliplevel", 1), 0, 2);
    s.seVoice = clampTo(readInt("sevoice", 1), 0, 1);

    // A volume of 0 or less also switches its sound off.
    auto readVolume = [&readInt](const char* key, int32_t def, int32_t& onSwitch) {
        const int32_t volume = readInt(key, def);
        if (volume > 0) return volume > 100 ? 100 : volume;
        onSwitch = 0;
        return 0;
    };

    s.voiceVolume = readVolume("voicev", 100, s.seVoice);
    s.voiceAttenuation = VolumeToAttenuation(s.voiceVolume, 97);

    s.bgm = clampTo(readInt("bgm", 1), 0, 1);
    s.bgmVolume = readVolume("bgmv", 89, s.bgm);
    s.bgmAttenuation = s.bgm == 0 ? -10000 : VolumeToAttenuation(s.bgmVolume, 89);

    s.windowed = readInt("screen", 1) <= 0 ? 1 : 0;

    s.screenSize = readInt("screensize", 0);
    if (s.screenSize < 0 || s.screenSize > 4) s.screenSize = 0;
    const ScreenSizeEntry& size = ScreenSizeTable[s.screenSize];
    s.screenWidth = size.width;
    s.screenHeight = size.height;
    s.scaleX = size.scaleX;
    s.scaleY = size.scaleY;

    GetPrivateProfileStringA(kSettingsSection, "padconfig", "pad_default", s.padConfig, sizeof s.padConfig, path);
    kvReadButtonMap(path, s.padConfig);

    s.mouseMode = clampTo(readInt("mousemode", 0), 0, 1);
    static const char* const commandKeys[kCommandBindingCount] = {"cmd0", "cmd1", "cmd2", "cmd3", "cmd4"};
    for (int i = 0; i < kCommandBindingCount; ++i) s.commands[i] = readInt(commandKeys[i], 0);
    return s;
}

int32_t GetFrameRateSetting() { return Settings.frameRate; }
int32_t GetClipLevelSetting() { return Settings.clipLevel; }
