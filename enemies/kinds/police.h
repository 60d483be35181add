#pragma once
// The hovering police car ("E POLICE"): it rests at its post until player 0
// comes within 200 units, lights its beacons, rises on its hover suspension
// and chases the player, steering like a car; it drives back to its post
// when the player escapes or it strays past its chase range. A player hit
// knocks it about for a moment and then destroys it.
#include <cstdint>

struct Task;
struct Action;
struct ObjectNode;
struct TexList;
struct ModelMaterial;
struct SpriteFrame;

// The car's models and light sprites, filled by the data binding; missing
// ones are not drawn.
struct EnemyPoliceModelSet {
    const Action* wheels;           // the body with its wheel motion
    ObjectNode* roof;               // the roof part that turns toward the target
    ModelMaterial* beacons[2];      // lit in the alert, dimmed on the way home
    TexList* texlist;
    TexList* lightTexlist;          // glare, light pool and beacon flares
    const SpriteFrame* glare;
    const SpriteFrame* pool;
    const SpriteFrame* flare;
};
extern EnemyPoliceModelSet EnemyPoliceModels;

enum PoliceMode : int8_t {
    kPoliceResting,
    kPoliceAlerted,
    kPoliceChasing,
    kPoliceIdle,
    kPoliceReturning,
    kPoliceHit,
    kPoliceDestroyed,
};

// Police TaskWork flags.
constexpr uint16_t kPoliceTargetsPlayer = 0x0400;
constexpr uint16_t kPoliceCollides = 0x0800;

// The beacon materials' lit bit (in the first word of the material).
constexpr uint32_t kPoliceBeaconDimmed = 0x10000000;

void EnemyPoliceInit(Task* task);
void EnemyPoliceExec(Task* task);
void PoliceDisplay(Task* task);
