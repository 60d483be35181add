#pragma once
// A garden message file as the game reads it (big-endian offsets ended by
// 0xFFFFFFFF, then the strings), and whether a sound effect still plays.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/sound_effects.h"

inline std::string GardenMessageFileBytes(const std::vector<std::string>& texts) {
    std::string out;
    uint32_t at = static_cast<uint32_t>(4 * (texts.size() + 1));
    auto put = [&out](uint32_t v) {
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(v >> shift));
    };
    for (const std::string& t : texts) {
        put(at);
        at += static_cast<uint32_t>(t.size() + 1);
    }
    put(0xFFFFFFFF);
    for (const std::string& t : texts) out += t + '\0';
    return out;
}

inline bool SoundPlaying(int32_t sound) {
    for (const SoundEffectSlot& s : SoundEffectSlots) {
        if (s.sound == sound && s.framesLeft != 0) return true;
    }
    return false;
}
