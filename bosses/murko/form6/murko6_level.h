#pragma once
// Level 18, the sixth water fight: the level task, its fog and view
// distances, the sky and the cloud sheet, the two fields of cloud puffs kept
// round the camera, the hints and the level's packs and land (murko6_data.cpp).
#include <cstdint>

#include "fields/cloud_puffs.h"

struct Task;
struct TexList;
struct ObjectNode;
struct Sprite;
struct HintPage;
struct TexPackTableEntry;

// One act's view settings: the fog, the far clip range (before its far value
// is lowered by 1000), the stage's clip range by clip level and the sky's scale.
struct Murko6ActRow {
    float fogNear, fogFar;
    uint32_t fogColour;
    uint32_t fogMode;
    float backgroundNear, backgroundFar;
    float stageNear[3], stageFar[3];
    float skyScale[3];
};
extern const Murko6ActRow Murko6ActRows[2];

// What the sky draws, bound by BindMurko6StageData.
struct Murko6Models {
    TexList* skyTexlist;   // nine: sky 0-3, fire 4-5, puffs 6-8
    TexList* bodyTexlist;
    ObjectNode* skyDome;   // its meshes use sky textures 3, 1 and 0
    ObjectNode* cloudSheet; // one four-point polygon, texture 2
    int16_t* sheetUvs;     // the sheet's four (u, v) pairs
    const Sprite* puffSprite; // three 64 x 64 frames on textures 6, 7 and 8
};
extern Murko6Models Murko6Data;

constexpr int kCloudPuffCount = 50;
extern CloudPuffField Murko6CloudFieldA, Murko6CloudFieldB;

extern uint8_t Murko6HintShown[4];
extern uint8_t Murko6HintActive;

void MurkoForm6LevelMain(Task* task);
void InitMurkoForm6Level(Task* task);
void SetMurko6Fog();
void MurkoForm6Background(Task* task);
void DrawMurko6Background(Task* task);
void DrawMurko6Sky();
void DrawMurko6CloudSheet(int32_t scroll);
void Murko6CloudTask(Task* task);
void DrawCloudPuffsA(Task* task);
void InitCloudPuffs(CloudPuffField* field);
void DrawCloudPuffs(CloudPuffField* field);
// The field's offset: its base less the camera, reduced into its tile.
void WrapPositionAroundCamera(CloudPuffField* field);
void Murko6HintTask(Task* task);
void BindMurko6StageData();

// Exported for tests.
// The background's scroll counter after one step: down by 2 through 0-254.
int32_t StepMurko6SkyScroll(int32_t scroll);
// The hint the task would start now (-1: none), before the shown flags.
int ChooseMurko6Hint(int32_t character, int32_t passes, int32_t retries, float hitPoints);

// The object list's smoke: a grey puff every seventh pass.
void SmokeEmitter(Task* task);
