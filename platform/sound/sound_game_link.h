#pragma once
// What the sound effects and the bank loaders read of the game: the game
// hands these over at start-up. A query left null reads as "none" (no
// camera, no scene sequence, sound on, no drive).
#include <cstdint>

struct TaskWork;

struct SoundCamera {
    float x, y, z;  // world position
    int32_t rotY;   // 16-bit angle
};

struct SoundGameLink {
    const SoundCamera* (*camera)() = nullptr;              // null while no camera task runs
    bool (*player0Position)(float out[3]) = nullptr;       // false without player 0
    bool (*playerPresent)(int32_t slot) = nullptr;         // the slot holds a task
    const float* (*workPosition)(const TaskWork* work) = nullptr; // x, y, z of a work block
    int32_t (*sceneSequenceSet)() = nullptr;               // 0, 3, 6, or -1 none
    int32_t (*speechLanguage)() = nullptr;                 // 0 Japanese, else English
    int32_t (*seVoiceSetting)() = nullptr;                 // 0: no banks are loaded, no voices
    int32_t (*musicSetting)() = nullptr;                   // 0: no music player
    uint32_t (*frameCount)() = nullptr;                    // the game's frame counter (trace lines)
    const char* (*soundDataRoot)() = nullptr;              // drive root, or empty
};

void SetSoundGameLink(const SoundGameLink& link);
const SoundGameLink& GetSoundGameLink();
