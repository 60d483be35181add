#pragma once
// What the characters ask instead of reading the pad: the stick and the jump
// button under the rules that take input away, how the stick or the facing
// relates to the last thing touched, what the player holds or touches, and
// the contact helpers that push objects and collect landing targets.
#include <cstdint>

struct TaskWork;
struct MotionWork;
struct PlayerWork;

// 1 with the angle and strength of the player's input this frame (each
// written when its pointer is given), else 0.
uint32_t InputAllowedRule(const TaskWork* tw, int32_t* angle, float* strength);
uint32_t GetPlayerAnalogInput(const TaskWork* tw, int32_t* angle, float* strength);
int32_t CheckJumpButton(TaskWork* tw);
uint32_t ContinueJumpHold(TaskWork* tw, PlayerWork* pw);

// Classes of a wall or object direction; 0 without a last hit.
uint32_t ClassifyFacingToHitNormal(TaskWork* tw);
int32_t ClassifyStickToHitNormal(TaskWork* tw);
uint32_t HasNearbyTargets(uint8_t slot);
uint32_t ObjectClassBits(uint32_t objectClass, uint32_t character);
uint32_t GetObjectSurfaceClass(TaskWork* tw);
uint32_t IsTouchingKind7Object(TaskWork* tw);
void PushTouchedObject(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// While a heavy object is dragged: the three components of its velocity
// follow the player's motion frame (frame / 100).
void ScaleHeldObjectToMotionFrame(PlayerWork* pw);
int32_t PlayerKeepPushContact(TaskWork* tw, MotionWork* mw);
void SetBrakklodStickVector(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t TryActionButton(TaskWork* tw, MotionWork* mw, PlayerWork* pw, int32_t packed);
uint32_t CanPickUpAhead(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void AddPlayerWaterPoint(float x, float y, float z, float radius);
uint32_t AutoMoveArrived(TaskWork* tw);
