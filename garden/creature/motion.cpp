/*
 * Advances a frame number through the range of a motion table row, decides what happens at the
 * range's end, and blends from one row to another. The set calls fill the target fields and raise
 * the blending flag; AL_MotionCtrlStep then moves either the blend or the current frame, and a
 * completed blend makes the target row current. The end and hold flags describe only the latest
 * step and are cleared by the next. The functions at the bottom apply the controller to the
 * creature's main motion.
 */
#include "garden/creature/motion.h"

#include <cmath>
#include <cstring>

#include "garden/creature/mopi_task.h"
#include "garden/creature/stand_ins.h"

namespace {

constexpr float kDefaultBlendFrames = 15.0f;

// A null result covers both a missing table and a row outside it; callers then leave the current
// motion in place.
const GardenMotionEntry* rowOf(const GardenMotionCtrl* c, uint32_t row) {
    return c->table != nullptr && row < c->tableRows ? &c->table[row] : nullptr;
}

// A blend of 0 frames completes on the next step (rather than stepping by
// an infinite amount).
float blendStepFor(int32_t frames) {
    // The result is the progress per step: 10 frames give 0.1, and a negative count uses the
    // default of 15.
    if (frames < 0) return 1.0f / kDefaultBlendFrames;
    return frames == 0 ? 1.0f : 1.0f / static_cast<float>(frames);
}

void loadCurrent(GardenMotionCtrl* c, uint32_t row, const GardenMotionEntry& e) {
    c->currentRow = row;
    c->nextRow = e.nextRow;
    c->posture = e.posture;
    c->endMode = e.endMode;
    c->frame = e.start;
    c->start = e.start;
    c->end = e.end;
    c->speed = e.speed;
    c->motion = e.motion;
}

// The current fields stay untouched because the old pose is still needed to blend from. Until the
// blend ends, nextRow holds the target row rather than a follow-up, and posture remains the old
// one. The caller sets blendStep.
void loadTarget(GardenMotionCtrl* c, uint32_t row, const GardenMotionEntry& e, float frame) {
    c->targetEndMode = e.endMode;
    c->targetFrame = frame;
    c->targetStart = e.start;
    c->targetEnd = e.end;
    c->targetSpeed = e.speed;
    c->targetMotion = e.motion;
    c->nextRow = row;
    c->blendProgress = 0.0f;
    // Assigned, not added: older flags are dropped, so callers must raise extra flags after this
    // call.
    c->flags = kMotionCtrlBlending;
}

// The frame wrapped back by one range once it passes the end.
float wrapPast(float frame, float start, float end, float speed) {
    // Keeps the overshoot. In a range 10 to 30, frame 31 becomes 11; played backwards from 30 to
    // 10, frame 9 becomes 29.
    if ((speed >= 0.0f && frame >= end) || (speed < 0.0f && frame <= end)) return frame - (end - start);
    return frame;
}

// Makes the target current at the frame it has already reached. AL_MotionCtrlSetNow would restart
// the row and make the loop jump.
void finishBothAdvancing(GardenMotionCtrl* c) {
    // Looked up before nextRow is overwritten, as it still names the target row here.
    const GardenMotionEntry* e = rowOf(c, c->nextRow);
    c->currentRow = c->nextRow;
    c->nextRow = e != nullptr ? e->nextRow : kNoMotionRow;
    if (e != nullptr) c->posture = e->posture;
    c->blendStep = 0.0f;
    c->blendProgress = 0.0f;
    c->endMode = c->targetEndMode;
    c->frame = c->targetFrame;
    c->start = c->targetStart;
    c->end = c->targetEnd;
    c->speed = c->targetSpeed;
    c->motion = c->targetMotion;
    c->flags = 0;
}

void stepBlend(GardenMotionCtrl* c) {
    if (c->blendStep < 0.0f) c->blendStep = -c->blendStep;
    // The rate speeds up blends as well: a 15-frame blend needs 8 steps at rate 2.
    c->blendProgress += c->blendStep * c->rate;
    if (c->flags & kMotionCtrlBothAdvance) {
        c->frame = wrapPast(c->frame + c->speed * c->rate, c->start, c->end, c->speed);
        c->targetFrame =
            wrapPast(c->targetFrame + c->targetSpeed * c->rate, c->targetStart, c->targetEnd, c->targetSpeed);
        if (c->blendProgress >= 1.0f) {
            c->blendProgress = 1.0f;
            finishBothAdvancing(c);
        }
        return;
    }
    // In a plain blend neither frame advances; the old pose is held while the progress grows, and
    // the target row then begins at its start.
    if (c->blendProgress < 1.0f) return;
    if (!(c->flags & kMotionCtrlWrapBlend)) {
        c->blendProgress = 1.0f;
        AL_MotionCtrlSetNow(c, c->nextRow);
        return;
    }
    // The wrap from end back to start counts as one frame of motion, so progress beyond 1 is the
    // distance already travelled past start. Reaching the end of 0 to 20 at 20.25 with speed 0.5
    // gives progress 0.25, 0.75 and 1.25, and playback resumes at 0.25.
    const float over = c->blendProgress - 1.0f;
    c->frame = c->speed > 0.0f ? c->start + over : c->start - over;
    c->flags &= static_cast<uint16_t>(~(kMotionCtrlBlending | kMotionCtrlWrapBlend));
    c->blendProgress = 1.0f;
}

void blendIntoNext(GardenMotionCtrl* c) {
    const GardenMotionEntry* current = rowOf(c, c->currentRow);
    const GardenMotionEntry* next = rowOf(c, c->nextRow);
    if (next == nullptr) return;
    const int32_t own = current != nullptr ? current->blendFrames : -1;
    // A negative count in the current row sets the length of its own way out: -8 blends over 8
    // frames. Otherwise the next row's count applies. A missing current row counts as -1, a blend
    // of one frame.
    const int32_t frames = own < 0 ? -own : next->blendFrames;
    c->blendStep = blendStepFor(frames);
    loadTarget(c, c->nextRow, *next, next->start);
}

void chainKeepingOvershoot(GardenMotionCtrl* c) {
    const GardenMotionEntry* next = rowOf(c, c->nextRow);
    if (next == nullptr) return;
    // Measured before the switch replaces frame and end. Passing end 20 at 20.5 into a row
    // starting at 5 continues at 5.5.
    const float over = c->frame - c->end;
    AL_MotionCtrlSetNow(c, c->nextRow);
    c->frame = next->start + over;
}

void reachEnd(GardenMotionCtrl* c) {
    switch (c->endMode) {
    case kMotionEndLoop:
        // Subtracting the range keeps the fraction past the end, so the loop's speed stays even.
        c->frame -= c->end - c->start;
        c->flags |= kMotionCtrlEnd;
        break;
    case kMotionEndLoopThroughKey:
        // The range is one frame longer here, leaving time to move from the last key back to the
        // first: for 0 to 19, frame 20.25 becomes 0.25.
        c->frame -= c->speed >= 0.0f ? c->end + 1.0f - c->start : c->end - 1.0f - c->start;
        c->flags |= kMotionCtrlEnd;
        break;
    case kMotionEndBlendedWrap:
        // Progress runs at the motion's own speed and starts with the overshoot, so the wrap takes
        // as long as one ordinary frame; stepBlend finishes it.
        c->blendStep = std::fabs(c->speed);
        c->blendProgress = std::fabs(c->frame - c->end);
        c->targetEndMode = c->endMode;
        c->targetFrame = c->start;
        c->targetStart = c->start;
        c->targetEnd = c->end;
        c->targetSpeed = c->speed;
        c->targetMotion = c->motion;
        c->flags = kMotionCtrlEnd | kMotionCtrlBlending | kMotionCtrlWrapBlend;
        break;
    case kMotionEndHold:
        // The speed is kept, so the following step passes the end again and comes back here. That
        // is how the hold flag stays up although it is cleared at the start of a step.
        c->frame = c->end;
        c->flags |= kMotionCtrlEnd | kMotionCtrlHold;
        break;
    case kMotionEndBlendNext:
        c->frame = c->end;
        blendIntoNext(c);
        // Raised after the blend is set up, because loadTarget overwrites the flags; the two cases
        // below follow the same order for AL_MotionCtrlSetNow.
        c->flags |= kMotionCtrlEnd;
        break;
    case kMotionEndSwitchNext:
        if (rowOf(c, c->nextRow) != nullptr) AL_MotionCtrlSetNow(c, c->nextRow);
        c->flags |= kMotionCtrlEnd;
        break;
    case kMotionEndChainNext:
        chainKeepingOvershoot(c);
        c->flags |= kMotionCtrlEnd;
        break;
    case kMotionEndBounce: {
        // Reverses the controller's own copy and leaves the table alone: 0 to 20 at speed 1
        // becomes 20 to 0 at speed -1. The overshoot is dropped.
        const float s = c->start;
        c->start = c->end;
        c->end = s;
        c->frame = c->start;
        c->speed = -c->speed;
        c->flags |= kMotionCtrlEnd;
        break;
    }
    default:
        break;
    }
}

} // namespace

void AL_MotionCtrlInit(GardenMotionCtrl* ctrl, const GardenMotionEntry* table, uint32_t rows) {
    std::memset(ctrl, 0, sizeof *ctrl);
    ctrl->table = table;
    ctrl->tableRows = rows;
    ctrl->nextRow = kNoMotionRow;
    // The cleared block has a rate of 0, which would freeze the first step.
    ctrl->rate = 1.0f;
    if (const GardenMotionEntry* e = rowOf(ctrl, 0)) loadCurrent(ctrl, 0, *e);
    ctrl->flags = 0;
}

// Blends over the given number of frames instead of the row's own. An unknown row returns null and
// changes nothing.
Motion* AL_MotionCtrlSetBlend(GardenMotionCtrl* ctrl, uint32_t row, uint16_t frames) {
    const GardenMotionEntry* e = rowOf(ctrl, row);
    if (e == nullptr) return nullptr;
    ctrl->blendStep = blendStepFor(frames);
    loadTarget(ctrl, row, *e, e->start);
    return e->motion;
}

Motion* AL_MotionCtrlSet(GardenMotionCtrl* ctrl, uint32_t row) {
    const GardenMotionEntry* e = rowOf(ctrl, row);
    if (e == nullptr) return nullptr;
    ctrl->blendStep = blendStepFor(e->blendFrames);
    loadTarget(ctrl, row, *e, e->start);
    return e->motion;
}

// Starts the target at the same relative place as the current motion: frame 5 of 0 to 20 is a
// quarter, so a row from 10 to 50 is entered at 20.
Motion* AL_MotionCtrlSetSynced(GardenMotionCtrl* ctrl, uint32_t row) {
    const GardenMotionEntry* e = rowOf(ctrl, row);
    if (e == nullptr) return nullptr;
    const float range = ctrl->end - ctrl->start;
    // A motion with an empty range has no phase; it counts as being at its start.
    const float phase = range != 0.0f ? (ctrl->frame - ctrl->start) / range : 0.0f;
    const bool bothLoop = ctrl->endMode == kMotionEndLoop && e->endMode == kMotionEndLoop;
    ctrl->blendStep = blendStepFor(e->blendFrames);
    loadTarget(ctrl, row, *e, e->start + (e->end - e->start) * phase);
    // Only two plain loops can keep playing during the blend, since this mode wraps the frames
    // itself and ignores other end modes.
    if (bothLoop) ctrl->flags |= kMotionCtrlBothAdvance;
    return e->motion;
}

void AL_MotionCtrlSetNow(GardenMotionCtrl* ctrl, uint32_t row) {
    const GardenMotionEntry* e = rowOf(ctrl, row);
    if (e == nullptr) return;
    loadCurrent(ctrl, row, *e);
    ctrl->blendStep = 0.0f;
    ctrl->blendProgress = 0.0f;
    ctrl->flags = 0;
}

// Holds for one step: AL_MotionCtrlStep sets the rate back to 1, so a lasting change must be set
// again before each step.
void AL_MotionCtrlSetRate(GardenMotionCtrl* ctrl, float rate) { ctrl->rate = rate; }

void AL_MotionCtrlSetFrame(GardenMotionCtrl* ctrl, float frame) {
    // A row played backwards has its end below its start, so the limits are swapped before
    // clamping.
    const float lo = ctrl->speed >= 0.0f ? ctrl->start : ctrl->end;
    const float hi = ctrl->speed >= 0.0f ? ctrl->end : ctrl->start;
    ctrl->frame = frame < lo ? lo : (frame > hi ? hi : frame);
}

float AL_MotionCtrlGetFrame(const GardenMotionCtrl* ctrl) { return ctrl->frame; }
uint32_t AL_MotionCtrlGetNum(const GardenMotionCtrl* ctrl) { return ctrl->currentRow; }
uint16_t AL_MotionCtrlGetPosture(const GardenMotionCtrl* ctrl) { return ctrl->posture; }
int32_t AL_MotionCtrlIsEnd(const GardenMotionCtrl* ctrl) { return (ctrl->flags & kMotionCtrlEnd) ? 1 : 0; }
int32_t AL_MotionCtrlIsHold(const GardenMotionCtrl* ctrl) { return (ctrl->flags & kMotionCtrlHold) ? 1 : 0; }

void AL_MotionCtrlStep(GardenMotionCtrl* ctrl) {
    ctrl->flags &= static_cast<uint16_t>(~(kMotionCtrlEnd | kMotionCtrlHold));
    if (ctrl->flags & kMotionCtrlBlending) {
        stepBlend(ctrl);
    } else {
        ctrl->frame += ctrl->speed * ctrl->rate;
        const bool throughKey = ctrl->endMode == kMotionEndLoopThroughKey;
        // The extra frame for this end mode matches the longer range that reachEnd subtracts.
        const bool reached = ctrl->speed >= 0.0f ? ctrl->frame >= ctrl->end + (throughKey ? 1.0f : 0.0f)
                                                 : ctrl->frame <= ctrl->end - (throughKey ? 1.0f : 0.0f);
        if (reached) reachEnd(ctrl);
    }
    ctrl->rate = 1.0f;
}

// ---- the creature's controller ----

void AL_InitMopiMotion(Task* creature) {
    AL_MotionCtrlInit(&AL_GetMopiWork(creature)->motion, MopiMotionTable, kMopiMotionRows);
}

void AL_UpdateMopiMotion(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    // With the flag off the motion freezes, and the end and hold flags of the last step remain
    // readable.
    if (w->flags & kMopiMotionRuns) AL_MotionCtrlStep(&w->motion);
}

// This and the wrappers below need a creature that has its work; they don't test for null.
void AL_SetMotion(Task* creature, uint32_t row) { AL_MotionCtrlSet(&AL_GetMopiWork(creature)->motion, row); }
void AL_SetMotionBlend(Task* creature, uint32_t row, uint16_t frames) {
    AL_MotionCtrlSetBlend(&AL_GetMopiWork(creature)->motion, row, frames);
}
void AL_SetMotionSynced(Task* creature, uint32_t row) {
    AL_MotionCtrlSetSynced(&AL_GetMopiWork(creature)->motion, row);
}
void AL_SetMotionNow(Task* creature, uint32_t row) { AL_MotionCtrlSetNow(&AL_GetMopiWork(creature)->motion, row); }
void AL_SetMotionRate(Task* creature, float rate) { AL_MotionCtrlSetRate(&AL_GetMopiWork(creature)->motion, rate); }
void AL_SetMotionFrame(Task* creature, float frame) {
    AL_MotionCtrlSetFrame(&AL_GetMopiWork(creature)->motion, frame);
}
float AL_GetMotionFrame(Task* creature) { return AL_MotionCtrlGetFrame(&AL_GetMopiWork(creature)->motion); }
uint32_t AL_GetMotionNum(Task* creature) { return AL_MotionCtrlGetNum(&AL_GetMopiWork(creature)->motion); }
uint16_t AL_GetMotionPosture(Task* creature) { return AL_MotionCtrlGetPosture(&AL_GetMopiWork(creature)->motion); }
// Behaviours run before the motion step in AL_MopiExec, so a routine sees the end reached in the
// previous update.
int32_t AL_IsMotionEnd(Task* creature) { return AL_MotionCtrlIsEnd(&AL_GetMopiWork(creature)->motion); }
int32_t AL_IsMotionHold(Task* creature) { return AL_MotionCtrlIsHold(&AL_GetMopiWork(creature)->motion); }
