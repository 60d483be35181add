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
#include <span>

#include "core/bind/data_modules.h"
#include "core/bind/land_records.h"
#include "core/draw/stage_lights.h"
#include "core/load/files.h"
#include "core/task.h"

// A row's stage-data binder for a level whose binding ignores the clip level.
template <void (*Bind)()>
void BindWithoutClip(int32_t) {
    Bind();
}

// A row's binder for a level whose own data is bound before the clip level
// edits it.
template <void (*Bind)(), void (*Clip)(int32_t)>
void BindThenClip(int32_t clipLevel) {
    Bind();
    Clip(clipLevel);
}

// A row's binder for a level whose data comes in two parts, the second
// after the first; the clip level is ignored.
template <void (*First)(), void (*Second)()>
void BindBoth(int32_t) {
    First();
    Second();
}

// The sound-effect set of a level that names none of its own.
inline constexpr int16_t kCommonSoundSet = 33;

// Where a character starts one of the level's acts (when no restart point
// or field entrance places him), and the way he faces.
struct LevelStart {
    uint8_t character;
    uint8_t act;
    float x, y, z;
    int32_t yaw;
};

struct LevelRow {
    int level;
    TaskFunc levelTask = nullptr; // the level's control task
    TaskFunc bgTask = nullptr;    // its sky and fog task
    // At start-up, after the data libraries are bound: the level's own land,
    // models and packs, and its edits for the clip level.
    void (*bindStageData)(int32_t clipLevel) = nullptr;
    LevelFiles files{};  // its set and camera files and the prologue before them
    LevelLights lights{}; // its light records and how it picks and programs them
    LevelLand land{};     // where its land tables come from, act by act
    int16_t soundSet = kCommonSoundSet;
    uint32_t clearColor[3] = {}; // the frame's clear colour while it plays
    std::span<const LevelStart> starts{}; // its start points, character by character
};

// ---- Row templates, one per family of levels ----
//
// A level's row with its tasks, its stage-data binder, its files and its
// sound set: the action stages, the boss arenas and the extra games. A row
// with lights or a clear colour of its own adds them (WithLights,
// WithClearColor).
constexpr LevelRow PlayedLevelRow(int level, TaskFunc levelTask, TaskFunc bgTask, void (*bindStageData)(int32_t),
                                  LevelFiles files, int16_t soundSet = kCommonSoundSet) {
    return {.level = level, .levelTask = levelTask, .bgTask = bgTask, .bindStageData = bindStageData,
            .files = files, .soundSet = soundSet};
}
// A hub field's row: its land comes from the data libraries, so it binds
// nothing of its own; its files are named by the field, after the field's
// message buffer is made.
constexpr LevelRow FieldLevelRow(int level, TaskFunc levelTask, TaskFunc bgTask, const char* files, int8_t firstAct,
                                 uint8_t acts, int16_t soundSet, LevelLand land, LevelLights lights = {}) {
    return {.level = level, .levelTask = levelTask, .bgTask = bgTask,
            .files = NamedFiles(files, firstAct, acts, AllocateFieldMessageBuffer), .lights = lights,
            .land = land, .soundSet = soundSet};
}
// A level's land from the program's own tables, their numbers act by act.
template <int8_t... Tables>
inline constexpr int8_t kProgramLand[] = {Tables...};
template <int8_t... Tables>
constexpr LevelLand ProgramLand() {
    return {.program = kProgramLand<Tables...>};
}
// A level's land from a data library's export, one element per act.
constexpr LevelLand LibraryLand(DataModule module, const char* exportName, uint8_t acts) {
    return {.module = module, .exportName = exportName, .libraryActs = acts};
}
constexpr LevelRow WithLand(LevelRow row, LevelLand land) {
    row.land = land;
    return row;
}
constexpr LevelRow WithLights(LevelRow row, LevelLights lights) {
    row.lights = lights;
    return row;
}
constexpr LevelRow WithStarts(LevelRow row, std::span<const LevelStart> starts) {
    row.starts = starts;
    return row;
}
constexpr LevelRow WithClearColor(LevelRow row, uint32_t c0, uint32_t c1, uint32_t c2) {
    row.clearColor[0] = c0;
    row.clearColor[1] = c1;
    row.clearColor[2] = c2;
    return row;
}
