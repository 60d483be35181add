#pragma once
// The snowman ("E SMAN"): it stands still until player 0 comes near, then
// hops into life and slides after the player, its head looking about; close
// in front of the player it puffs itself up and blows a stream of snow that
// knocks player 0 over. A first hit knocks its head off: the head pops up,
// lands and rolls about on its own while the body blows up; a second hit on
// the head destroys it.
#include <cstdint>

struct Task;
struct Action;
struct ObjectNode;
struct TexList;

// The snowman's models, filled by the data binding; missing ones are not
// drawn.
struct EnemySmanModelSet {
    ObjectNode* head;
    ObjectNode* face;               // scaled while it puffs up
    ObjectNode* body;
    const Action* rollingHead;
    ObjectNode* const* headParts;   // null-ended, thrown as debris
    ObjectNode* const* bodyParts;
    TexList* texlist;
};
extern EnemySmanModelSet EnemySmanModels;

enum SmanMode : int8_t {
    kSmanLosingHead = -1,
    kSmanWaiting,
    kSmanWaking,
    kSmanChasing,
    kSmanSearching,
    kSmanReturning,
    kSmanHit,
    kSmanBlowing,
};

// The head's own modes once it has come off.
enum SmanHeadMode : int8_t {
    kSmanHeadDestroyed = -1,
    kSmanHeadStart,
    kSmanHeadPopping,
    kSmanHeadHit,
    kSmanHeadRolling = 4,
};

// Snowman TaskWork flags.
constexpr uint16_t kSmanHeadSees = 0x0100;
constexpr uint16_t kSmanGoingHome = 0x0200;
constexpr uint16_t kSmanNearHome = 0x0400;
constexpr uint16_t kSmanBodyGone = 0x1000;

// What a snowball does to player 0.
constexpr uint8_t kSnowballAction = 38;

void EnemySmanInit(Task* task);
void EnemySmanExec(Task* task);
void SmanDisplay(Task* task);
void SmanHeadExec(Task* task);
void SmanHeadDisplay(Task* task);
void SmanSnowballExec(Task* task);
