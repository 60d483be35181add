#pragma once
// The castle interior's bridge, which unfolds while the monorail pulls in
// (flag 38), and the villain's lift, which raises the player into the
// outside field and never comes back down. Both stand where the library's
// entries put them.
#include <cstdint>

struct Task;

void ObjBridgeMain(Task* task);   // "O BRIDGE"
void ObjGraxLiftMain(Task* task); // "O GRAXLIFT"

// The bridge's flags word: the folded part shown (and its collision
// possible), and the unfolded pieces shown with their collision live.
constexpr uint16_t kBridgeFolded = 0x0400, kBridgeUnfolded = 0x0800;
// The last frame of the bridge's and the lift's actions.
constexpr float kTransportLastFrame = 99.99f;
