#pragma once
// The models, actions and texture lists of the shooting stage. They are
// stage data bound when the stage's packs and libraries are present; a
// null entry is not drawn.
#include "platform/kv/model.h"

struct TexList;
struct SpriteFrame;

struct NimbrelStageModels {
    TexList* texlists[3];            // "SHOOTING0", "SHOOTING1", "SHOOTING2"
    Action* aircraft[3][4];          // [variant][flying, hit, shot down, after the fall]
    Action* flagshipHull;
    Action* flagshipPropeller;
    Action* flagshipBlast;
    ObjectNode* flagshipTurret;
    Action* turretShell;
    Action* fighterNear[2];          // fighter A, fighter B
    Action* fighterFar[2];
    ObjectNode* fighterGun;
    ObjectNode* tracer;
    ObjectNode* straightShot;
    ObjectNode* homingShot;
    ObjectNode* sky[2];
    ObjectNode* cloudSea[2];
    ObjectNode* clouds[6];
    ObjectNode* props[11];
    Action* mine;
    ObjectNode* tower;
    Action* towerShell;
    Action* arm;
    ObjectNode* rocket;
    Action* pursuer[4];
    Motion* clearCamera[2];
    Action* clearAircraft[2];
    Action* clearThird;
    Motion* changeCamera;
    Action* changeAircraft;
    TexList* fire;                   // "FIRE_L01" .. "FIRE_L08"
    const SpriteFrame* fireFrames;
    TexList* reticle;                // "st_064s_locka", "st_064s_lockc", "st_064s_lockb"
    const SpriteFrame* reticleFrames;
    TexList* hud;                    // "st_064s_score", "st_128s_hpgeji", "st_016s_hpbar"
    const SpriteFrame* hudFrames;
};
extern NimbrelStageModels NimbrelModels;
