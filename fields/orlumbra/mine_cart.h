#pragma once
// The mine carts ("O TOROKKO") that carry a player along one of three
// recorded routes, to another part of the field or out to the creature
// garden, and the hinged double doors on the rails ("O TOROKKO DOOR") that
// swing open while a cart runs and a player comes near.
#include <cstdint>

#include "core/math/angles.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;

enum CartRide : uint8_t { kCartWaiting = 0, kCartBoarding = 1, kCartRiding = 2 };
constexpr int16_t kCartSceneFrame = 120;

uint8_t& CartRideOf(TaskWork* tw);
int16_t& CartFrames(TaskWork* tw);
// Set while a cart rides; shared by every cart and door.
extern int32_t MineCartRunning;

// The rider's yaw for a route whose node matrix maps +x onto (x, ., z):
// facing along that axis.
PlayerYaw CartRiderYaw(float x, float z);
// Whether player 0 stands over the seat: his place in the cart's frame.
bool IsOverCartSeat(const Vec3& local);

int32_t IsMineCartPassing(TaskWork* door);

void MineCartMain(Task* task);
void MineCartDoorMain(Task* task);

enum CartDoorState : uint8_t { kCartDoorOpening = 0, kCartDoorOpen = 1, kCartDoorClosing = 2, kCartDoorClosed = 3 };
uint8_t& CartDoorStateOf(TaskWork* tw);
float& CartDoorAngle(TaskWork* tw);
