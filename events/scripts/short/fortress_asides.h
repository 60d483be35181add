#pragma once
// What the short asides on the fortress share: Brakklod's open with the
// camera taken and the fortress's music, his close, and the camera held
// beside him, its offsets turned by his facing; the open and close of the
// asides that never touch the player (Ryn's, Q-702's).
#include <cstdint>

struct Task;

constexpr int32_t kFortressAsideMusic = 31;

// Brakklod as player 0.
Task* AsideBrakklod();
// The camera taken, controls off, the scene running and the music started;
// `stopHim` stops him first.
void BrakklodAsideOpens(bool stopHim);
// He stops where he is, the camera and the controls go back.
void BrakklodAsideEnds();
// The camera at `offset` from him at once, aimed at `aimHeight` above him.
void FrameBrakklod(float dx, float dy, float dz, float aimHeight);
// The camera drifts to `offset` from him, linearly over `frames`.
void DriftBesideBrakklod(float dx, float dy, float dz, int32_t frames);
// Brakklod's mouth string cleared.
void BrakklodStopsTalking();

// The camera taken, controls off, the scene running; the player is left
// alone.
void OpenAsideLeavingThePlayer();
void EndAsideLeavingThePlayer();
