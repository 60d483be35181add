#pragma once
// A level's row: what the stage start, the start-up binding, the file loader,
// the lights and the sound banks ask of one level. Every level keeps its row
// in its own folder, beside its object list (stages/<stage>/level_row.cpp,
// fields/<field>/level_row.cpp, bosses/.../level_row.cpp,
// garden/race/level_row.cpp); objects/level_rows.cpp gathers them, in level
// order, and fills the level-keyed tables of the core from them before the
// program starts. A new level adds its folder, its row and the row's line in
// objects/level_rows.h and objects/level_rows.cpp, nothing in core/.
#include <cstdint>

#include "core/draw/stage_lights.h"
#include "core/load/files.h"
#include "core/task.h"

// A row's stage-data binder for a level whose binding ignores the clip level.
template <void (*Bind)()>
void BindWithoutClip(int32_t) {
    Bind();
}

// The sound-effect set of a level that names none of its own.
inline constexpr int16_t kCommonSoundSet = 33;

struct LevelRow {
    int level;
    TaskFunc levelTask = nullptr; // the level's control task
    TaskFunc bgTask = nullptr;    // its sky and fog task
    // At start-up, after the data libraries are bound: the level's own land,
    // models and packs, and its edits for the clip level.
    void (*bindStageData)(int32_t clipLevel) = nullptr;
    LevelFiles files{};  // its set and camera files and the prologue before them
    LevelLights lights{}; // its light records and how it picks and programs them
    int16_t soundSet = kCommonSoundSet;
    uint32_t clearColor[3] = {}; // the frame's clear colour while it plays
};
