// The characters' physics parameters, one column per character number:
// Zibex, Graxol, Torvy, Brakklod, Ossra, Ryn, Q-702, Gub. Per logic pass.
#include "player/player_slots.h"

namespace {

constexpr float kColumns[kPhysicsParamCount - 1][8] = {
    {2.0f, 3.0f, 1.5f, 2.0f, 2.0f, 1.5f, 2.0f, 2.0f},                          // 1 sweep offset step
    {16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 5.0f},                   // 2 horizontal velocity cap
    {16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 8.0f},                   // 3 y velocity cap
    {3.0f, 3.0f, 2.0f, 2.5f, 3.0f, 0.05f, 2.5f, 1.0f},                         // 4 drag threshold speed
    {0.6f, 1.0f, 0.6f, 0.6f, 1.0f, 0.5f, 0.6f, 0.2f},                          // 5 speed limit pushing
    {1.66f, 1.66f, 1.66f, 1.66f, 1.66f, 1.3f, 2.0f, 2.0f},                     // 6
    {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f},                          // 7 rising speed for drag
    {0.23f, 0.23f, 0.23f, 0.23f, 0.23f, 0.23f, 0.23f, 0.23f},                  // 8
    {0.46f, 0.46f, 0.49f, 0.46f, 0.46f, 0.46f, 1.0f, 0.32f},                   // 9 speed threshold
    {1.39f, 1.39f, 1.39f, 1.39f, 1.39f, 1.39f, 2.0f, 1.39f},                   // 10
    {2.3f, 2.3f, 2.8f, 3.1f, 2.3f, 2.3f, 2.5f, 2.3f},                          // 11
    {3.7f, 3.7f, 3.7f, 3.7f, 3.7f, 3.7f, 3.7f, 3.7f},                          // 12 head-on wall stop
    {5.09f, 5.09f, 5.09f, 5.09f, 5.09f, 5.09f, 5.09f, 5.09f},                  // 13 path riding speed
    {0.076f, 0.076f, 0.076f, 0.076f, 0.076f, 0.013f, 0.09f, 0.1f},             // 14
    {0.05f, 0.06f, 0.06f, 0.05f, 0.06f, 0.045f, 0.06f, 0.08f},                 // 15 input acceleration
    {0.031f, 0.031f, 0.031f, 0.031f, 0.031f, 0.031f, 0.031f, 0.031f},          // 16 air acceleration
    {-0.06f, -0.06f, -0.06f, -0.06f, -0.06f, -0.06f, -0.06f, -0.08f},          // 17 idle deceleration
    {-0.18f, -0.18f, -0.18f, -0.18f, -0.18f, -0.18f, -0.25f, -0.18f},          // 18 skid deceleration
    {-0.17f, -0.17f, -0.17f, -0.17f, -0.17f, -0.17f, -0.17f, -0.17f},          // 19 air braking
    {-0.028f, -0.028f, -0.028f, -0.028f, -0.028f, -0.028f, -0.028f, -0.028f},  // 20 air drag x
    {-0.008f, -0.008f, -0.008f, -0.008f, -0.008f, -0.008f, -0.008f, -0.04f},   // 21 drag x
    {-0.01f, -0.01f, -0.01f, -0.01f, -0.01f, -0.01f, -0.01f, -0.01f},          // 22 drag y
    {-0.4f, -0.4f, -0.4f, -0.4f, -0.4f, -0.4f, -0.4f, -0.4f},                  // 23 drag z
    {-0.1f, -0.1f, -0.1f, -0.1f, -0.1f, -0.1f, -0.1f, -0.1f},                  // 24 friction
    {-0.6f, -0.6f, -0.6f, -0.6f, -0.6f, -0.6f, -0.6f, -0.6f},                  // 25 friction
    {-0.2825f, -0.3375f, -0.3375f, -0.3375f, -0.3375f, -0.3375f, -0.9f, -0.2f}, // 26 friction
    {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},                          // 27
    {4.0f, 8.5f, 3.5f, 4.0f, 4.0f, 3.5f, 4.0f, 9.5f},                          // 28 body radius
    {10.0f, 18.0f, 9.0f, 11.4f, 10.0f, 10.0f, 21.0f, 17.0f},                   // 29 body height
    {0.08f, 0.08f, 0.08f, 0.08f, 0.08f, 0.04f, 0.1f, 0.135f},                  // 30 gravity factor
    {7.0f, 7.0f, 6.0f, 9.0f, 7.0f, 7.0f, 20.0f, 15.0f},                        // 31 head height
    {5.4f, 5.3f, 4.5f, 5.7f, 5.0f, 5.0f, 14.0f, 8.0f},                         // 32 display height offset
};
constexpr int32_t kJumpHoldLimit = 60;

constexpr PlayerPhysicsParams row(int c) {
    PlayerPhysicsParams p{kJumpHoldLimit, {}};
    for (int k = 0; k < kPhysicsParamCount - 1; ++k) p.values[k] = kColumns[k][c];
    return p;
}

} // namespace

const PlayerPhysicsParams PlayerPhysicsTable[8] = {row(0), row(1), row(2), row(3), row(4), row(5), row(6), row(7)};
