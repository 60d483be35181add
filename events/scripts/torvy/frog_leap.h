#pragma once
// The frog's leap out of Torvy's arms in Orlumbra, over Gub's head, told in
// both their stories: from Torvy's arms up and over Gub, who hops as it
// passes, down to the ground beyond him, where it stops snapping to ground.
#include <cstdint>

struct Task;
struct TexList;

struct FrogLeapOverGub {
    int32_t firstHop;   // frames waited on its first hop up out of the arms
    float landingY;     // the height of the ground beyond Gub it comes down to
};

// The frog hops with the second frog model's 30-frame hop, from `list`.
// Gub (a task of either story's cast) hops by 2 as it passes over him.
void FrogLeapsOverGub(Task* frog, TexList* list, Task* gub, const FrogLeapOverGub& leap);

// Where Gub stands as the frog passes over him.
constexpr float kFrogLeapGubX = 23.5f, kFrogLeapGubY = 72.0f, kFrogLeapGubZ = 203.2f;
