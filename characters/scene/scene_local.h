#pragma once
// What the two scene characters share (scene_common.cpp).
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "characters/scene/scene.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_slots.h"

namespace scene {

constexpr int kSceneMotionRows = 32;

using character::SlotOf;
using character::OnGround;
using character::Value;
using character::StickInput;
void SetMode(TaskWork* tw, PlayerWork* pw, int32_t mode, int32_t motion = -1);
bool PadPressed(int32_t slot, uint32_t bits);
bool JumpPressed(const TaskWork* tw);
void GroundRotation(TaskWork* tw, MotionWork* mw);
float UpVelocity(MotionWork* mw);
// Thrown by a spring (dash: by a dash panel, which drags once the rise is
// past the drag speed).
void LaunchedStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool dash);
// The run motion's speed measure: forward speed plus five times the overflow.
float RunMeasure(const PlayerWork* pw, MotionWork* mw);
// Both: the one body shape (its centre rewritten every pass), the slot, the
// motion table, mode 1, the texture set and the destructor.
PlayerWork* InitSceneCharacter(Task* task, uint16_t character, PlayerMotionEntry* rows, uint32_t texlistSet);
// The head and two eye nodes of the character's model, for its head
// control; null when its model has none.
ObjectNode* const* SceneHeadNodes(uint16_t character);
// Ossra's request rows that set a mode; -1 for another code.
int32_t OssraRequestRow(TaskWork* tw, MotionWork* mw, PlayerWork* pw, uint8_t code);
// Stop: no stick and no forward speed give mode 1, motion 0.
bool OssraCheckStop(TaskWork* tw, PlayerWork* pw);
// With `objectOnly` the shown motion's object is drawn unposed, without its motion.
void DrawSceneCharacter(Task* task, uint32_t texlistSet, bool objectOnly = false);

} // namespace scene
