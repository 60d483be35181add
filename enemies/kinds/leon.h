#pragma once
// The fading lizard ("E LEON"): unseen it creeps toward a point beside
// player 0; once on screen and in its search range it fades in, faces the
// player and shoots its tongue up to three times, then hides again. Only a
// fully visible lizard hurts, and a faded one takes part in no collision.
#include <cstdint>

struct Task;
struct Action;
struct Model;
struct TexList;

// The lizard's models, filled by the data binding; missing ones are not drawn.
struct EnemyLeonModelSet {
    const Action* crawl;
    const Action* attack;
    const Action* head;        // the head with its motion
    Model* tongue;
    Model* tongueTip;
    Model* tailSegment;
    TexList* texlist;
};
extern EnemyLeonModelSet EnemyLeonModels;

enum LeonMode : int8_t { kLeonWaiting, kLeonCreeping, kLeonAttacking, kLeonIdle, kLeonStunned, kLeonDestroyed };

// Lizard TaskWork flags.
constexpr uint16_t kLeonTongueOut = 0x0100;
constexpr uint16_t kLeonAttackMotion = 0x0200;
constexpr uint16_t kLeonCollides = 0x0400;
constexpr uint16_t kLeonHiding = 0x1000;
constexpr uint16_t kLeonAiming = 0x2000;
constexpr uint16_t kLeonOnScreen = 0x4000;

void EnemyLeonInit(Task* task);
void EnemyLeonExec(Task* task);
void LeonDisplayCrawl(Task* task);
void LeonDisplayBlend(Task* task);
