/*
 * Placeholder definitions: every call does nothing, zero results report failure, and outputs stay
 * unwritten.
 */
#include "bosses/graxrob_services.h"

int32_t SpawnGraxrob(const GraxrobSpawnRecord*) { return 0; }
int32_t GetGraxrobPosition(Vec3*) { return 0; }
int32_t DeleteGraxrob() { return 0; }
int32_t HideGraxrob() { return 0; }
void SetGraxrobEscapeFlag() {}
void SetGraxrobGoal(const Vec3*) {}
