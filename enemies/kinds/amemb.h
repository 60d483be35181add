#pragma once
// The water strider ("E AMEMB"): it skates on the surface it stands on in
// strokes, a push and a long slide; every few strokes it stops and looks
// around, and while it sees a player it strokes faster and veers to the
// player's side. It never leaves its surface: where the ground gives out it
// steps back, reverses its slide and turns home.
#include <cstdint>

struct Task;
struct Action;
struct ObjectNode;
struct TexList;

// The strider's models, filled by the data binding (texture pack
// "E_AMENBO"); missing ones are not drawn.
struct EnemyAmembModelSet {
    const Action* calmGlide;
    const Action* lookAround;
    const Action* alertGlide;
    ObjectNode* const* parts;  // null-ended, thrown as debris
    TexList* texlist;
};
extern EnemyAmembModelSet EnemyAmembModels;

enum AmembMode : int8_t { kAmembCalm, kAmembLook, kAmembAlert, kAmembHit, kAmembDestroyed };

// Strider TaskWork flags.
constexpr uint16_t kAmembStrokeEnded = 0x0100;
constexpr uint16_t kAmembGoHome = 0x0200;
constexpr uint16_t kAmembSeesPlayer = 0x0400;
constexpr uint16_t kAmembPlayerOnNegativeSide = 0x0800;
constexpr uint16_t kAmembSteppedBack = 0x1000;

void EnemyAmembInit(Task* task);
void EnemyAmembExec(Task* task);
void AmembDisplay(Task* task);
