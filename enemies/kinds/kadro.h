#pragma once
// The tracked charger ("E KADRO"): it rolls forward slowly and turns away
// when it bumps into a stage object. Once it sees a player it stops, aims
// at player 0 with puffs from its rear, then charges at the point where it
// first saw the player, its glow growing brighter, until player 0 is behind
// it or the charge has lasted 180 frames; then it brakes and aims again.
// Its tracks' textures scroll with its speed and turning.
#include <cstdint>

struct Task;
struct Action;
struct ObjectNode;
struct ModelMesh;
struct ModelMaterial;
struct TexList;

// The tank's models, filled by the data binding (texture pack "E_KAD");
// missing ones are not drawn.
struct EnemyKadroModelSet {
    const Action* normal;           // the body's two actions share one tree
    const Action* aim;
    ObjectNode* glow;
    ModelMaterial* glowMaterial;    // its texture and alpha follow the tank
    ModelMesh* tracks[2];           // 14 triangles each, their UVs scrolled
    int16_t* trackUvs[2];           // the tracks' own UV arrays
    ObjectNode* const* parts;       // null-ended, thrown as debris
    TexList* texlist;
};
extern EnemyKadroModelSet EnemyKadroModels;

enum KadroMode : int8_t {
    kKadroSetUp,
    kKadroAdvancing,
    kKadroTurning,
    kKadroAiming,
    kKadroCharging,
    kKadroBraking,
    kKadroUnused,
    kKadroHit,
    kKadroDestroyed,
};

// The glow level's bounds once it has been set.
constexpr uint8_t kKadroGlowMin = 35;
constexpr uint8_t kKadroGlowMax = 252;

void EnemyKadroExec(Task* task);
void KadroDisplay(Task* task);
