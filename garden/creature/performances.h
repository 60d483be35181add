#pragma once
// Songs, dances and instruments: the starters that begin a performance and
// place its marker, the performances themselves, and the routines of the
// creatures that join in, listen or watch.
#include <cstdint>

struct Task;

constexpr int32_t kSongLevels = 5, kDanceCount = 5, kInstrumentCount = 8;

// Starters: 1 when a performance started.
int32_t AL_StartInstrument(Task* creature);
int32_t AL_StartDancing(Task* creature);
int32_t AL_StartSinging(Task* creature);

// The song of each level (1-5; any other level sings nothing and ends),
// each dance and each instrument, the hum and the noise.
int32_t AL_BehaviorSong(Task* creature, int32_t level);
int32_t AL_BehaviorPlayA(Task* creature);
int32_t AL_BehaviorPlayB(Task* creature);
extern int32_t (*const MopiSongs[kSongLevels])(Task*);
extern int32_t (*const MopiDances[kDanceCount])(Task*);

// Listening and watching.
int32_t AL_BehaviorSongListener(Task* creature);
int32_t AL_BehaviorNoiseHearer(Task* creature);
int32_t AL_BehaviorDanceWatcherA(Task* creature);
int32_t AL_BehaviorDanceWatcherB(Task* creature);
int32_t AL_BehaviorInstrumentListener(Task* creature);

// The dance or instrument the owner of a touched marker performs, and
// whether this creature knows it: the routine to join in with, else null.
int32_t (*AL_JoinedDance(Task* creature, Task* marker))(Task*);
int32_t (*AL_JoinedInstrument(Task* creature, Task* marker))(Task*);
