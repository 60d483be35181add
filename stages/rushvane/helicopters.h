#pragma once
// Helicopters over the act-0 roofs, each with a turning search light: "O
// HeliA" sweeps its light back and forth, "O HeliB" follows the player, and
// the one started by the act's helicopter path waits for the player on the
// roofs, lets him hang on, carries him along the path and drops him.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

struct HelicopterModels {
    ObjectNode* body;
    Model* rotor;
    ObjectNode* blurredRotor;
    ObjectNode* beam;
};
extern HelicopterModels RushvaneHelicopters;

// Light behaviour (byte 1).
constexpr uint8_t kLightSweepUp = 1, kLightSweepDown = 2, kLightFollow = 3;
// Flags.
constexpr uint16_t kHeliHangFront = 0x0100, kHeliHangFrontTurned = 0x0200, kHeliHangBack = 0x0400,
                   kHeliHangBackTurned = 0x0800;
constexpr uint16_t kHeliGrabReady = 0x1000, kHeliBobbing = 0x2000, kHeliBobUp = 0x4000;
constexpr int32_t kRotorSound = 96;
// The path helicopter comes once player 0 stands on the roofs inside this
// square (x and z, open bounds).
constexpr float kHeliCallMinX = 3120.0f, kHeliCallMaxX = 3500.0f, kHeliCallMinZ = 1220.0f, kHeliCallMaxZ = 1600.0f;
// It waits this far along its path; it catches a player whose height lies
// between these two below its own, within 20 of it across.
constexpr float kHeliHoverDistance = 30.0f;
constexpr float kHeliCatchBelowMin = 10.0f, kHeliCatchBelowMax = 32.0f;
// Carrying, it lets the player drop this far along its path.
constexpr float kHeliDropDistance = 1100.0f;
enum PathHeliMode : int8_t { kHeliWaiting = 0, kHeliComing = 1, kHeliHovering = 2, kHeliCarrying = 3, kHeliFlyingOn = 4 };

void InitHeliA(Task* task);
void InitHeliB(Task* task);
void HeliExec(Task* task);
void StartPathHeli(Task* task);
void PathHeliExec(Task* task);
void DrawHeli(Task* task);
void HeliDestroy(Task* task);
void MoveHeliLight(const TaskWork* player, Task* heli);
void FollowHeliPath(Task* heli);
void PlaceHangingPlayer(Task* heli);
void HeliGrabSphere(Task* task);
