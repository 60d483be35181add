// The movements several characters' mode tables share (mode_rows.h).
#include "characters/frame/mode_rows.h"

#include "characters/frame/character_frame.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "player/player_input.h"

namespace character {

void ControlPathMove(TaskWork* tw, MotionWork*, PlayerWork*) { FollowControlPath(tw); }

void FreeMove(TaskWork* tw, MotionWork*, PlayerWork*) { DebugFreeMove(tw); }

// Drops the kPlayerGroundHeld bit before JumpPanelJump runs, so that step does not start its pass
// with the held ground contact still set; the other flag bits stay as they were.
void PanelJumpMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->flags &= ~kPlayerGroundHeld;
    JumpPanelJump(tw, mw, pw);
}

void HeldScaleMove(TaskWork*, MotionWork*, PlayerWork* pw) { ScaleHeldObjectToMotionFrame(pw); }

} // namespace character
