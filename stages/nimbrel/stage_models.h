#pragma once
// The models, actions and texture lists of the shooting stage, and the
// textures of its packs that each kind draws. The models are built into the
// program (models.cpp); a null entry is not drawn.
#include <cstdint>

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

// Fills the model entries of NimbrelModels (the shapes are built once), keeping
// its texture lists and sprite tables.
void BuildNimbrelModels();

// The texture of each kind in its pack: one picture each, so a frame shows
// which kind drew where.
namespace NimbrelTexture {
enum : uint32_t {
    // "SHOOTING0": enemies, props, effects and the flagship
    FighterNearA = 0, FighterFarA, FighterNearB, FighterFarB, FighterGun, Tracer, StraightShot, HomingShot,
    FlagshipHull, FlagshipHatch, FlagshipWeakPoint, FlagshipPropeller, FlagshipTurret, TurretShell, CannonBlast,
    Props,                        // 11 pieces of furniture, TV1 .. YAKAN
    Mine = Props + 11, Tower, TowerShell, Arm, Rocket,
    Pursuer,                      // its four actions
    ClearThird = Pursuer + 4,
    Shooting0Count,
    // "SHOOTING1": the first flight's aircraft, sky, cloud sea and clouds
    AircraftA = 0, SkyA, CloudSeaA, CloudsA, Shooting1Count = CloudsA + 3,
    // "SHOOTING2": both forms of the second flight's aircraft, its sky
    AircraftB1 = 0, AircraftB2, SkyB, CloudSeaB, CloudsB, Shooting2Count = CloudsB + 3,
};
}
