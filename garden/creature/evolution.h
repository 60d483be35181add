#pragma once
// A creature's two great changes: a grown child wraps itself in a cocoon
// and comes out an adult of the type its body values chose; a creature
// whose life has run out wraps itself in a cocoon and comes back as an egg
// or is gone for good. The cocoon is a child task of the creature.
#include <cstdint>

#include "core/work.h"

struct Task;

enum CocoonKind : uint8_t { kCocoonEvolution = 0, kCocoonRebirth = 1, kCocoonDeath = 2, kCocoonKinds };
enum CocoonState : uint8_t { kCocoonStart, kCocoonGrowing, kCocoonFilling, kCocoonClosed, kCocoonFading, kCocoonShrinking };

struct CocoonWork {
    TaskWork head;         // the task's work block; the cocoon's own fields follow
    uint8_t state;
    uint8_t kind;
    int32_t heading;
    Vec3 position;         // the creature's, every frame
    float scale;           // 0-1
    float opacity;         // 0.1-1
    float opacityStep;
};

struct CocoonTiming {
    int32_t settle = 200, closing = 1800, open = 900, fade = 900, finish = 100;
    float startOpacity = 0.1f, growth = 0.2f, shrink = 0.8f;
};
extern const CocoonTiming CocoonTune;

int32_t AL_BehaviorEvolve(Task* creature);
int32_t AL_BehaviorDeath(Task* creature);
// The adult type the body values give; written into the record.
int32_t AL_ChooseEvolutionType(Task* creature);
int32_t AL_CanBeReborn(Task* creature);
void AL_RebornAsEgg(Task* creature);

void AL_CreateCocoon(Task* creature, uint8_t kind);
void AL_OpenCocoon(Task* creature);
CocoonWork* AL_GetCocoonWork(Task* cocoon);
void AL_CocoonExec(Task* cocoon);
void AL_QueueCocoonDraw(Task* cocoon);
void AL_CocoonRelease(Task* cocoon);
