#pragma once
// Vellgrove's guiding light: a few story scenes leave a light at a start
// point; when player 0 comes to it the camera looks along its way, and the
// light flies off along its path for him to follow
// (core/flow/story/guide_light.cpp).
#include <cstdint>

struct Task;

// Starts light n (0-5); nothing while a light is out.
void StartGuideLight(int32_t n);

// Exported for tests: the light's task while one is out, else null; the
// flying light while it flies, else null.
extern Task* GuideLightTask;
extern Task* FlyingGuideLight;
