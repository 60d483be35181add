#pragma once
// The invisible box that sends the game on to another level and act, or to
// another act of the level being played, when a player touches it.
#include <cstdint>

struct Task;

// Destination code: bits 8-15 level, bits 4-7 entrance, bits 0-3 act.
// Returns 0 and changes nothing for a level or act that does not exist.
int32_t SetSceneChangeByCode(int32_t code);
void InitSceneChanger(Task* task);
void SceneChangerExec(Task* task);
