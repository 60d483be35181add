#pragma once
// Flat polygons over the screen (bars and wedges that darken or tint part
// of it), given in the scripts' 640 x 480 screen, each in one colour whose
// alpha eases toward a target.
#include <cstdint>

struct Task;

// The polygon keeps its own copy of the points, in window coordinates: the
// script's list is left as it was.
Task* EV_CreateScreenPolygon(uint32_t color, const float* points, int32_t count);
void EV_FadeScreenPolygon(Task* task, uint8_t alpha, int32_t frames);
// The polygon's current alpha (its colour's top byte).
uint8_t ScreenPolygonAlpha(const Task* task);
