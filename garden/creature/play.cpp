/*
 * Picks and runs a creature's play: a routine for each toy skill it can perform, one for each
 * mimicry, and the watching at a music object. AL_StartToySkill and AL_StartMimicry gather the
 * routines whose flag tests true for the creature, draw one at random and install it as the
 * behaviour. A routine returns kBehaviorContinue until it is done, keeps its progress in the
 * creature's behaviour state and does its set-up when subState is 0. Bubbles and the prop are
 * separate tasks: a bubble drifts and expires alone, while the prop follows its creature's hand
 * and is steered through its mode.
 */
#include "garden/creature/play.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/creature/body.h"
#include "garden/core/stages.h"
#include "garden/creature/face.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/markers.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/routine_helpers.h"
#include "garden/creature/movement.h"
#include "garden/creature/needs.h"
#include "garden/creature/stand_ins.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/sound/sound_effects.h"

namespace {

using Routine = int32_t (*)(Task*);

// The life is counted in bubbleExec calls.
constexpr int32_t kBubbleTaskLevel = 2, kBubbleLife = 1800;
// Raised where AL_CreateBubble installs the destructor and lowered in that destructor; the two
// must stay paired or the count drifts.
int32_t BubbleCount = 0;

// The helper dereferences the creature's work unchecked, so the routines need a creature that has
// one.
MopiBehaviorState& state(Task* c) { return MopiRoutineState(c); }
int32_t timer(int32_t from, int32_t to) { return MopiRandomFrames(from, to); }
bool pick(float p) { return MopiChance(p); }
void forward(Task* c, float d) { AL_MoveByAngle(c, c->work->rotation.y, d); }

// ---- bubbles ----

struct BubbleWork {
    // Has to stay the first member: the task's work points at this head, and bubbleWork casts it
    // back to the whole record.
    TaskWork head;     // scale x and y: the bubble's
    int32_t life;
    // Added straight to the height each frame, apart from the velocity, so the damping does not
    // slow it.
    float rise;
};

BubbleWork* bubbleWork(Task* t) { return reinterpret_cast<BubbleWork*>(t->work); }

// Skipped while logic passes remain, so a frame that runs several passes draws the bubble only on
// the last.
void bubbleDisplay(Task* t) {
    if (LogicPassesLeft != 0) return;
    BubbleWork* w = bubbleWork(t);
    // Source alpha onto one adds the bubble to what is behind it instead of covering it.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    ResetMaterial();
    kvPushMatrixDup();
    kvTranslate(nullptr, w->head.position.x, w->head.position.y, w->head.position.z);
    kvRotateY(nullptr, w->head.rotation.y);
    // The added half keeps the bubble from going flat when its pulse falls to 0: the vertical
    // factor runs from 0.1 to 0.28 as the pulse goes from 0 to 0.9.
    kvScale(nullptr, 0.2f * w->head.scale.x, 0.2f * (0.5f + w->head.scale.y), 0.2f * w->head.scale.x);
    DrawModelDirect(AL_GetBubbleModel());
    kvPopMatrix1();
}

void bubbleExec(Task* t) {
    BubbleWork* w = bubbleWork(t);
    GardenMoveWork* m = AL_GetMoveWork(t);
    // Without movement work there is no velocity to step, so such a bubble goes at once; the
    // others go on their 1800th frame.
    if (++w->life >= kBubbleLife || m == nullptr) {
        FreeTask(t);
        return;
    }
    const Vec3& v = m->velocity;
    // Damping stops below 0.05, which leaves a slow drift. From a speed of 0.2 this rule alone
    // needs 14 frames to get there.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) >= 0.05f) {
        m->velocity.x *= 0.9f;
        m->velocity.y *= 0.9f;
        m->velocity.z *= 0.9f;
    }
    // A sawtooth of seven frames: 0.15 up to 0.9, then the step to 1.05 wraps to 0.
    w->head.scale.y += 0.15f;
    if (w->head.scale.y >= 1.0f) w->head.scale.y = 0.0f;
    w->head.position.y += w->rise;
    // With 65536 units to the turn, 256 a frame is one turn in 256 frames.
    w->head.rotation.y += 256;
    AL_MoveStep(t);
    bubbleDisplay(t);
}

void bubbleDestructor(Task* t) {
    AL_FreeMoveWork(t);
    --BubbleCount;
}

// ---- the prop ----

struct PropWork {
    TaskWork head;     // mode: 0 grow, 1 hold, 2 sweep, 4 shrink
    // Position in the swing: 0 while growing, 15 at rest, up to 23 in a sweep. propDisplay
    // multiplies it by 1024 for the lean.
    float frame;
    float size;
    float step;
};

// Works because head is the first member of PropWork, as with bubbleWork.
PropWork* propWork(Task* t) { return reinterpret_cast<PropWork*>(t->work); }

void propDisplay(Task* t) {
    if (LogicPassesLeft != 0) return;
    PropWork* w = propWork(t);
    if (!(w->size > 0.01f)) return;
    kvPushMatrixDup();
    kvTranslate(nullptr, w->head.position.x, w->head.position.y, w->head.position.z);
    kvRotateY(nullptr, w->head.rotation.y);
    // The swing leans the stand-in prop over with its frame.
    kvRotateX(nullptr, static_cast<int32_t>(w->frame * 1024.0f));
    kvScale(nullptr, w->size, w->size, w->size);
    DrawModelDirect(AL_GetPropModel());
    kvPopMatrix1();
}

void propExec(Task* t) {
    PropWork* w = propWork(t);
    // The hand's place and the creature's heading are copied anew each frame; if the parent has no
    // work, the prop stays where it last was.
    if (t->parent != nullptr && t->parent->work != nullptr) {
        w->head.position = AL_GetMopiWork(t->parent)->points.hands[0];
        w->head.rotation.y = t->parent->work->rotation.y;
    }
    switch (w->head.mode) {
    case 0:
        // At the step of 0.05 set by AL_CreateProp, growing takes about 20 frames.
        w->size += w->step;
        if (w->size >= 1.0f) {
            w->size = 1.0f;
            w->head.mode = 1;
        }
        break;
    case 1: w->frame = 15.0f; break;
    case 2:
        // From 15 the sweep needs 54 frames to reach 23, which leans the prop from about 84 to
        // about 129 degrees. Mode 1 then sets it back to 15 on the next frame.
        w->frame += 0.15f;
        if (w->frame >= 23.0f) w->head.mode = 1;
        break;
    case 4:
        w->size -= w->step;
        if (w->size <= 0.0f) {
            // The task is given up here, so the function must leave before propDisplay reads its
            // work.
            FreeTask(t);
            return;
        }
        break;
    default: break;
    }
    propDisplay(t);
}

// Clears the creature's pointer only if it still names this prop, so the end of an old prop cannot
// drop a newer one.
void propDestructor(Task* t) {
    MopiWork* owner = t->parent != nullptr ? AL_GetMopiWork(t->parent) : nullptr;
    if (owner != nullptr && owner->prop == t) owner->prop = nullptr;
}

// Does nothing without a prop, so toy2 carries on when AL_CreateProp returned null.
void setPropMode(Task* c, int8_t mode) {
    Task* prop = AL_GetMopiWork(c)->prop;
    if (prop != nullptr) propWork(prop)->head.mode = mode;
}

// ---- toy skills ----

// Skills 0, 5, 6 and 7: one motion for a while.
int32_t oneMotion(Task* c, uint32_t motion, int32_t from, int32_t to) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        AL_SetMotion(c, motion);
        b.timerA = timer(from, to);
        b.subState = 1;
    }
    // Set-up falls through to this count in the same call, so a timer of 600 finishes on the 600th
    // call. Routines that return after set-up take one call more.
    return --b.timerA > 0 ? kBehaviorContinue : kBehaviorFinished;
}
int32_t toy0(Task* c) { return oneMotion(c, 333, 600, 800); }
int32_t toy5(Task* c) { return oneMotion(c, 337, 600, 800); }
int32_t toy6(Task* c) { return oneMotion(c, 334, 600, 800); }
int32_t toy7(Task* c) { return oneMotion(c, 335, 600, 900); }

// Alternates a timed spell of motion 338 (subState 1) with one run of 339 (subState 2), which
// lasts until the motion holds. The routine can end only when a timed spell runs out, with one
// chance in five each time.
int32_t toy1(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 338);
        AL_AttachHeldModel2(c, AL_GetMopiPropModel(kPropToy), AL_GardenTexList("AL_TOY"));
        b.timerA = timer(300, 400);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (b.subState == 1) {
        if (--b.timerA > 0) return kBehaviorContinue;
        if (pick(0.2f)) return kBehaviorFinished;
        if (pick(0.5f)) AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 339);
        b.subState = 2;
        return kBehaviorContinue;
    }
    if (AL_IsMotionHold(c)) {
        if (pick(0.5f)) AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 338);
        // Later spells draw from a longer range than the first one's 300 to 400.
        b.timerA = timer(380, 560);
        b.subState = 1;
    }
    return kBehaviorContinue;
}

// Alternates a timed wait (subState 1) with a swing (subState 2). Each wait that runs out has a
// 0.3 chance of ending the routine, otherwise the next swing starts.
int32_t toy2(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0:
        AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 340);
        AL_CreateProp(c);
        b.timerA = timer(300, 400);
        b.subState = 1;
        return kBehaviorContinue;
    case 1:
        if (--b.timerA > 0) return kBehaviorContinue;
        if (pick(0.3f)) {
            // The prop shrinks and frees itself in propExec after this routine has ended, so
            // nothing here waits for it.
            setPropMode(c, 4);
            return kBehaviorFinished;
        }
        // Sweep and motion start on the same call so that they run together, but each ends by its
        // own test: the sweep at frame 23, the motion at its hold.
        setPropMode(c, 2);
        AL_SetMotion(c, 342);
        b.subState = 2;
        return kBehaviorContinue;
    case 2:
        if (!AL_IsMotionHold(c)) return kBehaviorContinue;
        AL_SetMotion(c, 341);
        b.timerA = timer(120, 300);
        b.subState = 1;
        return kBehaviorContinue;
    default: return kBehaviorFinished;
    }
}

int32_t toy4(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 331);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (!AL_IsMotionHold(c)) return kBehaviorContinue;
    // Each time a motion holds, the odds are 0.2 to stop, 0.48 for 331 again and 0.32 for 332, as
    // the second draw is made only if the first did not stop.
    if (pick(0.2f)) return kBehaviorFinished;
    AL_SetMotion(c, pick(0.6f) ? 331 : 332);
    return kBehaviorContinue;
}

// The bubble wand: from frame 61 a bubble now and then off the wand's tip.
void blowBubble(Task* c) {
    const MopiWork* w = AL_GetMopiWork(c);
    const Vec3& dir = w->points.headDirection;
    const Vec3 at{w->points.hands[0].x + dir.x * 0.5f, w->points.hands[0].y + dir.y * 0.5f + 0.05f,
                  w->points.hands[0].z + dir.z * 0.5f};
    // For a head direction of length one this is a push of 0.2 to 0.3, well above the 0.05 at
    // which bubbleExec stops braking, so a bubble leaves quickly and then slows.
    const float s = 0.2f + Random01() * 0.1f;
    const Vec3 v{s * dir.x + Random01() * 0.1f, s * dir.y + 0.1f, s * dir.z + Random01() * 0.1f};
    AL_CreateBubble(at, v);
}

int32_t toy9(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 329);
        b.subState = 1;
        b.timerB = 0;
        b.value = 0;
        return kBehaviorContinue;
    }
    ++b.timerB;
    // The first call that can pass is the 70th, since 61 is no multiple of ten. timerB is not
    // reset when the motion restarts, so later rounds can blow from their beginning.
    if (b.timerB >= 61 && b.timerB % 10 == 0 && pick(0.4f)) blowBubble(c);
    if (!AL_IsMotionHold(c)) return kBehaviorContinue;
    // value counts finished rounds, so the motion plays at least six times before the 0.25 chance
    // to stop is drawn.
    if (++b.value > 5 && pick(0.25f)) return kBehaviorFinished;
    AL_SetMotion(c, 329);
    return kBehaviorContinue;
}

// ---- mimicry ----

enum class Until : uint8_t { Ends, Frames, Hold };
// One row of data for mimic. The range from..to counts motion ends for Until::Ends and frames for
// Until::Frames; Until::Hold ignores it.
struct Mimic {
    uint32_t motion;
    Until until;
    int16_t from, to;
    float forward;   // per frame
};

// Shared body of the simple mimicries. The motion and the range are read only on the set-up call;
// until and forward are read on the later ones, so a caller must pass the same values for those
// each time.
int32_t mimic(Task* c, const Mimic& m) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, m.motion);
        b.timerA = m.until == Until::Hold ? 0 : timer(m.from, m.to);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (m.forward != 0.0f) forward(c, m.forward);
    switch (m.until) {
    case Until::Hold: return AL_IsMotionHold(c) ? kBehaviorFinished : kBehaviorContinue;
    case Until::Frames: return --b.timerA > 0 ? kBehaviorContinue : kBehaviorFinished;
    default:
        // The end test comes first, so timerA drops only on calls where the motion ends: a draw of
        // 3 finishes at the third end.
        if (AL_IsMotionEnd(c) && --b.timerA <= 0) return kBehaviorFinished;
        return kBehaviorContinue;
    }
}

int32_t mimicA(Task* c) { return mimic(c, {283, Until::Ends, 2, 4, 0}); }
int32_t mimicB(Task* c) { return mimic(c, {306, Until::Hold, 0, 0, 0}); }
int32_t mimicD(Task* c) { return mimic(c, {618, Until::Hold, 0, 0, 0}); }
int32_t mimicE(Task* c) { return mimic(c, {617, Until::Hold, 0, 0, 0}); }
// The step is taken on each call after set-up, so 0.05 over 120 to 240 calls adds up to 6 to 12.
int32_t mimicF(Task* c) { return mimic(c, {304, Until::Frames, 120, 240, 0.05f}); }
int32_t mimicI(Task* c) { return mimic(c, {394, Until::Frames, 300, 500, 0}); }
int32_t mimicM(Task* c) { return mimic(c, {312, Until::Ends, 4, 7, 0}); }
int32_t mimicN(Task* c) { return mimic(c, {313, Until::Ends, 4, 7, 0}); }
int32_t mimicP(Task* c) { return mimic(c, {309, Until::Ends, 4, 7, 0.1f}); }
int32_t mimicR(Task* c) { return mimic(c, {113, Until::Frames, 120, 180, 0.15f}); }
int32_t mimicS(Task* c) { return mimic(c, {578, Until::Frames, 400, 600, 0}); }

int32_t mimicH(Task* c) {
    // The motion is drawn on the set-up call alone. Later calls pass the current one just to fill
    // the field, which mimic no longer reads.
    if (state(c).subState == 0) return mimic(c, {pick(0.5f) ? 58u : 60u, Until::Frames, 600, 900, 0});
    return mimic(c, {AL_GetMotionNum(c), Until::Frames, 600, 900, 0});
}

int32_t mimicJ(Task* c) {
    // Has to come before mimic, which moves subState on to 1.
    if (state(c).subState == 0) AL_SetEyesKind(c, 4);
    return mimic(c, {390, Until::Frames, 400, 700, 0});
}

// Accelerates forward by 0.05 a frame for 500..800 frames.
int32_t mimicQ(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 324);
        b.timerA = timer(500, 800);
        b.timerB = 0;
        b.subState = 1;
        return kBehaviorContinue;
    }
    // Counts calls since set-up, so the step grows in a straight line: 0.5 on the tenth call, 5 on
    // the hundredth.
    ++b.timerB;
    forward(c, 0.05f * static_cast<float>(b.timerB));
    return --b.timerA > 0 ? kBehaviorContinue : kBehaviorFinished;
}

int32_t mimicC(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 285);
        b.timerA = timer(120, 220);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (b.subState == 2) {
        if (!AL_IsMotionHold(c)) return kBehaviorContinue;
        AL_SetMotion(c, 285);
        b.timerA = timer(160, 280);
        b.subState = 1;
        return kBehaviorContinue;
    }
    // When a spell of 285 runs out, the odds are 0.4 to finish, 0.24 to play 287 until it holds,
    // and 0.36 for another spell of 285.
    if (--b.timerA > 0) return kBehaviorContinue;
    if (pick(0.4f)) return kBehaviorFinished;
    if (pick(0.4f)) {
        AL_SetMotion(c, 287);
        b.subState = 2;
    } else {
        AL_SetMotion(c, 285);
        b.timerA = timer(160, 280);
    }
    return kBehaviorContinue;
}

// 321, 322 and 323 at rate 1.5, running forward from 323; then 132.
int32_t mimicG(Task* c) {
    // subState is also the index of the next motion in kRun: in 1 the first motion plays and its
    // end starts kRun[1]; in 3 the last one plays and its end starts 132 with a timer, under
    // subState 4.
    MopiBehaviorState& b = state(c);
    constexpr uint32_t kRun[3] = {321, 322, 323};
    if (b.subState == 0) {
        AL_SetMotion(c, kRun[0]);
        b.subState = 1;
    } else if (b.subState <= 3) {
        if (b.subState == 3) forward(c, 0.3f);
        if (AL_IsMotionEnd(c) || AL_IsMotionHold(c)) {
            if (b.subState < 3) AL_SetMotion(c, kRun[b.subState]);
            else {
                AL_SetMotion(c, 132);
                b.timerA = timer(120, 180);
            }
            ++b.subState;
        }
    } else if (--b.timerA <= 0) {
        return kBehaviorFinished;
    }
    // Set on every call that continues, after any motion change above, so each new motion gets the
    // rate too, 132 included.
    AL_SetMotionRate(c, 1.5f);
    return kBehaviorContinue;
}

int32_t mimicK(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 1);
        b.timerA = timer(120, 240);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (--b.timerA > 0) return kBehaviorContinue;
    // Both waits share the countdown above; subState 2 means the sound and marker are already out,
    // so the second wait ends the routine.
    if (b.subState == 2) return kBehaviorFinished;
    const Vec3& p = c->work->position;
    PlaySoundAtPos(619, nullptr, 0, 120, p.x, p.y, p.z);
    // Three units ahead of the creature on its heading, at its own height.
    const Vec3 at{p.x + kvSin(c->work->rotation.y) * 3.0f, p.y, p.z + kvCos(c->work->rotation.y) * 3.0f};
    const Vec3 still{0, 0, 0};
    SpawnSpriteFxSpin(&at, &still, 0.2f);
    AL_CreateChildMarker(c, kMarkerMimicry, at, 5.0f, 60);
    b.timerA = timer(120, 240);
    b.subState = 2;
    return kBehaviorContinue;
}

int32_t mimicL(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 288);
        const Vec3& p = c->work->position;
        PlaySoundAtPos(630, nullptr, 0, 120, p.x, p.y, p.z);
        b.timerB = 0;
        b.subState = 1;
        return kBehaviorContinue;
    }
    // From the 21st call after set-up, a sprite leaves the head on each call until the motion
    // holds.
    if (++b.timerB >= 21) {
        const Vec3 still{0, 0, 0};
        SpawnSpriteFxTumbleG(&AL_GetMopiWork(c)->points.head, &still, 0.25f);
    }
    return AL_IsMotionHold(c) ? kBehaviorFinished : kBehaviorContinue;
}

// Sits down first, then mimic N.
int32_t mimicO(Task* c) {
    AL_SetBehavior(c, AL_BehaviorSitDown);
    AL_PushBehavior(c, mimicN);
    return kBehaviorContinue;
}

int32_t pickRoutine(Task* c, Routine const* table, int32_t count, int32_t (*test)(Task*, int32_t), Routine* out) {
    // Room for 32 is enough for the largest table, with 21 slots; a table beyond 32 needs this
    // raised, as the loop has no bound of its own.
    Routine known[32];
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k)
        if (table[k] != nullptr && test(c, k) != 0) known[n++] = table[k];
    // Nothing to draw from: *out is left as it was, and the callers go by the 0.
    if (n == 0) return 0;
    // Every known routine is equally likely: with three known, a draw of 0.5 gives index 1. The
    // clamp below covers a product that reaches n.
    const int32_t i = static_cast<int32_t>(Random01() * static_cast<float>(n));
    *out = known[i < n ? i : n - 1];
    return 1;
}

} // namespace

// The index is the number handed to AL_TestToyFlag, so the order must not change. Empty slots are
// passed over even when their flag is set.
int32_t (*const MopiToySkills[kToySkillSlots])(Task*) = {toy0, toy1, toy2, nullptr, toy4, toy5,
                                                         toy6, toy7, nullptr, toy9, nullptr, nullptr};
static int32_t (*const MopiActionMimicry[kActionMimicrySlots])(Task*) = {
    mimicR, mimicQ, nullptr, mimicM, mimicA, mimicG, mimicF, mimicE, mimicC, mimicH, nullptr,
    mimicO, mimicK, mimicP, mimicS, nullptr, nullptr, nullptr, mimicL, mimicB, mimicI};
// Indexed by the number given to AL_TestAnimalFlag. Several routines also serve the action table,
// so a change to one of them shows in both.
int32_t (*const MopiAnimalMimicry[kAnimalMimicrySlots])(Task*) = {
    mimicQ, mimicR, nullptr, mimicH, mimicB, nullptr, nullptr, mimicM, mimicJ, mimicC, mimicD, mimicO, mimicP,
    nullptr, mimicK};

// Returns 0 and leaves the current behaviour alone when none of the creature's skills has a
// routine.
int32_t AL_StartToySkill(Task* c) {
    Routine r = nullptr;
    if (pickRoutine(c, MopiToySkills, kToySkillSlots, AL_TestToyFlag, &r) == 0) return 0;
    AL_SetBehavior(c, r);
    return 1;
}

// Actions or animals, half and half; the half drawn with nothing known
// starts nothing.
int32_t AL_StartMimicry(Task* c) {
    Routine r = nullptr;
    const bool actions = Random01() < 0.5f;
    const int32_t found = actions ? pickRoutine(c, MopiActionMimicry, kActionMimicrySlots, AL_TestActionFlag, &r)
                                  : pickRoutine(c, MopiAnimalMimicry, kAnimalMimicrySlots, AL_TestAnimalFlag, &r);
    if (found == 0) return 0;
    AL_SetBehavior(c, r);
    return 1;
}

// Returns null if the task, its work or its movement work cannot be had, and frees the task in the
// latter two cases. Otherwise the bubble needs no owner, as it ends itself.
Task* AL_CreateBubble(const Vec3& position, const Vec3& velocity) {
    Task* t = CreateTask(0, kBubbleTaskLevel, bubbleExec);
    if (t == nullptr) return nullptr;
    auto* w = static_cast<BubbleWork*>(AllocMemoryZero(1, sizeof(BubbleWork)));
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    t->work = &w->head;
    // Comes after the early exit above, where no destructor is installed yet to take the count
    // back.
    ++BubbleCount;
    t->display = bubbleDisplay;
    t->destructor = bubbleDestructor;
    w->head.position = position;
    w->head.rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
    // Width varies from 0.7 to 1.3; the height starts at 0 because it holds the pulse.
    w->head.scale = {0.7f + Random01() * 0.6f, 0.0f, 1.0f};
    w->rise = 0.01f + Random01() * 0.02f;
    GardenMoveWork* m = AL_AllocMoveWork(t);
    if (m == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    // Without gravity, the bubble's own rise is what carries it up.
    AL_SetMoveGravity(t, 0.0f);
    m->probeHeight = 3.0f;
    m->groundRestitution = 0.8f;
    m->groundFriction = 0.7f;
    m->velocity = velocity;
    return t;
}

// A creature has one prop at a time. The zeroed work starts it in mode 0 at size 0, so it grows
// from nothing; on failure the creature's prop pointer stays null.
Task* AL_CreateProp(Task* c) {
    MopiWork* cw = AL_GetMopiWork(c);
    if (cw == nullptr) return nullptr;
    // The old prop is freed before the new one is made, so its destructor finds the creature still
    // pointing at it.
    if (cw->prop != nullptr) FreeTask(cw->prop);
    cw->prop = nullptr;
    Task* t = CreateChildTask(0, propExec, c);
    if (t == nullptr) return nullptr;
    auto* w = static_cast<PropWork*>(AllocMemoryZero(1, sizeof(PropWork)));
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    t->work = &w->head;
    t->display = propDisplay;
    t->destructor = propDestructor;
    w->head.scale = {1, 1, 1};
    w->step = 0.05f;
    cw->prop = t;
    return t;
}

int32_t AL_GetBubbleCount() { return BubbleCount; }

namespace {

// Index into the behaviour state's countdowns.
constexpr uint16_t kCountdownToys = 8;

// Watches the music object, a new pose every 300..600 frames; once it is
// no longer touched, 576 for 120..210 frames and no toys for a while.
int32_t watchSpot(Task* c, uint8_t classByte) {
    MopiBehaviorState& b = state(c);
    // Once the creature has turned away it serves out this timer, even if it touches the object
    // again.
    if (b.subState == 2) {
        if (--b.timerA > 0) return kBehaviorContinue;
        b.countdowns[kCountdownToys] = static_cast<uint32_t>(timer(1800, 3600));
        return kBehaviorFinished;
    }
    // The first call skips this test, so a pose is set at least once. Losing touch is checked
    // before the pose timer and wins over a new pose.
    if (b.subState != 0 && AL_GetHitTask(c, 1, classByte) == nullptr) {
        AL_SetMotion(c, 576);
        b.timerA = timer(120, 210);
        b.subState = 2;
        return kBehaviorContinue;
    }
    if (b.subState == 0 || --b.timerA <= 0) {
        const float r = Random01();
        // 62 comes up with 0.3, 63 with 0.4 and 462 with 0.3.
        AL_SetMotion(c, r < 0.3f ? 62 : r < 0.7f ? 63 : 462);
        if (pick(0.5f)) AL_SetEyesKind(c, 4);
        else AL_SetEyesDefault(c);
        if (pick(0.5f)) AL_SetMouthKind(c, 3);
        else AL_SetMouthDefault(c);
        b.timerA = timer(300, 600);
        b.subState = 1;
    }
    return kBehaviorContinue;
}

} // namespace

int32_t AL_BehaviorWatchSpotA(Task* c) { return watchSpot(c, 201); }
int32_t AL_BehaviorWatchSpotB(Task* c) { return watchSpot(c, 202); }
