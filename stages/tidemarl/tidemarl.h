#pragma once
// Tidemarl, the beach stage (level 1): its level task (act set-up, the act-0
// end point), its background task (fog, view ranges, sky, far sea, sun
// glare), the water texture animations and the delayed music start that the
// other stages use too.
#include <cstdint>
#include <span>

struct ModelMaterial;
struct ObjectNode;
struct Task;
struct TexList;

// One row of the per-act stage table for one clip-level setting.
struct TidemarlActRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    float farRange[2];  // sky and land drawn at any distance
    float viewRange[2]; // everything else
    float skyScale[3];
};
extern const TidemarlActRow TidemarlActTable[3][3]; // [act][clip level]

// Level task modes.
constexpr int8_t kTidemarlSetUp = 0;
constexpr int8_t kTidemarlAct0 = 1; // end point watched; also any act above 2
constexpr int8_t kTidemarlAct1 = 2;
constexpr int8_t kTidemarlAct2 = 3;

// The act-0 end point and how near the player must come to it.
constexpr float kTidemarlAct0EndX = 5746.0f, kTidemarlAct0EndY = 406.0f, kTidemarlAct0EndZ = 655.0f;
constexpr float kTidemarlAct0EndRadius = 22.0f;

void TidemarlLevelTask(Task* task);
void TidemarlCheckActEnd(Task* task);
void CreateTidemarlAct0Tasks();

void TidemarlBgTask(Task* task);
void TidemarlBgExec(Task* task);
void TidemarlDrawBackground(Task* task);
void TidemarlBgDestroy(Task* task);
void SetTidemarlFog();

// Applies the clip level to the stage's models: above 1 the alpha blending
// of the translucent rock models goes and one far land entry is hidden.
void TidemarlFixModels(int32_t clipLevel);

// The stage models the set-up and the background touch; null until the
// stage data is bound (nothing is changed or drawn then).
struct TidemarlStageModels {
    ObjectNode* skyDome;            // sky dome and far sea quad
    TexList* skyTexlist;            // "BG_BEACH"
    ModelMaterial* fixMaterials[5]; // the five-material model, shared by four nodes
    ModelMaterial* fixMaterials2;   // the two-material model
    uint32_t* act0FarLandFlags;     // flags of the act-0 land entry hidden at clip levels above 1
};
extern TidemarlStageModels TidemarlModels;

// ---- texture animation ----

struct TextureAnimationEntry {
    ObjectNode* node; // its model's materials take the texture number; null: none
    uint8_t materialCount;
    uint8_t materials[8];
    uint8_t firstTexture;   // read from the first entry only
    uint16_t framesPerStep; // read from the first entry only
};

// One of the stage's animated water textures: its act, task list, table and
// how many textures it runs through.
struct TextureAnimationDef {
    int8_t act;
    int8_t taskList;
    const TextureAnimationEntry* table;
    int8_t entryCount;
    int8_t frameCount;
};
extern const TextureAnimationDef TidemarlTextureAnimations[8];
// The entries of animation k (0-7): the stage data binds their nodes and
// the materials they list.
std::span<TextureAnimationEntry> TidemarlTextureAnimationEntries(int k);

// Exec of a texture-animation task; the creator puts its TextureAnimationDef
// into the work's first word.
void TextureAnimationTask(Task* task);
void StepTextureAnimation(Task* task);
Task* CreateTextureAnimationTask(const TextureAnimationDef* def, uint8_t createFlags);

// ---- delayed music ----

// Starts music (mode byte) once the delay (the word after the flags) runs out.
void DelayedSetMusicTask(Task* task);
Task* CreateDelayedMusic(int32_t music, uint16_t delay);
