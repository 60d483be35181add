/*
 * Runs Orlumbra's ambient objects as tasks: grass, trees, a floating leaf and board, butterflies,
 * placed sounds and a bed. A Main function sets the starting state and installs an exec, which
 * does the logic and, for the visible kinds, normally ends by calling the same draw function that
 * is installed as the task's display. The state sits in general TaskWork fields reached through
 * small accessors, and the kinds reuse the same fields for different things, so an accessor is
 * valid just for its own kind. Placement values such as scale and rotation.x double as settings,
 * and some are overwritten at start.
 */
#include "fields/orlumbra/ambient.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/load/texture_packs.h"
#include "events/event_runtime.h"
#include "objects/object_movement.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Raised in ButterflyMain and lowered by the destructor, which is installed before the flight
// record is allocated, so a failed allocation does not upset the count.
int32_t LivingButterflies = 0;

ButterflyFlight* FlightOf(TaskWork* tw) { return static_cast<ButterflyFlight*>(tw->workPtrB); }

namespace {

// Set by the exec while an animation plays and cleared by the draw that shows it. A draw with no
// exec pass in between therefore falls back to the still model.
constexpr uint16_t kRustling = 0x0100;
constexpr float kSceneryDepthBias = -38000.0f;
constexpr float kGravityStep = 0.027222222f;

// True once no logic passes are left, so running several passes for one frame does not queue the
// same model more than once.
bool DrawsThisPass() { return LogicPassesLeft == 0; }

void AtTask(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

// ---- grass ----

constexpr int kGrassObject = 100, kGrassAction = 32, kBigGrassObject = 99, kBigGrassAction = 31;
constexpr int32_t kGrassSound = 595, kBigGrassSound = 597;

float& GrassFrame(TaskWork* tw) { return tw->workFloatA; }
uint8_t& GrassPasses(TaskWork* tw) { return tw->spareByteA; }

void DrawGrass(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    if ((tw->flags & kRustling) != 0 && Orlumbra.actions[kGrassAction] != nullptr) {
        tw->flags &= static_cast<uint16_t>(~kRustling);
        DrawActionSorted(Orlumbra.actions[kGrassAction], GrassFrame(tw), 0);
    } else if (Orlumbra.objects[kGrassObject] != nullptr) {
        DrawObjectCulledSorted(Orlumbra.objects[kGrassObject], 0, 1.0f);
    }
    kvPopMatrix1();
}

// Mode 1 waits for a player within 50 units; mode 2 plays the rustle kGrassPasses times at half a
// frame per pass. The player is not looked for in mode 2, so someone who stays inside sets it off
// again, sound included, once mode 1 returns.
void GrassExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        if (FindPlayerInSphere(&tw->position, 50.0f) == 1) {
            GrassPasses(tw) = kGrassPasses;
            GrassFrame(tw) = 0.0f;
            PlaySoundAtPos(kGrassSound, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
            tw->mode = 2;
        }
    } else {
        tw->flags |= kRustling;
        GrassFrame(tw) += 0.5f;
        if (GrassFrame(tw) >= kGrassPassFrames) {
            GrassFrame(tw) = 0.0f;
            if (--GrassPasses(tw) == 0) tw->mode = 1;
        }
    }
    DrawGrass(task);
}

void DrawBigGrass(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    SetStageObjectTexlist();
    // The bias also applies to late draws that follow, so it is set after the early return and put
    // back to 0 at the end.
    SetLateDepthBias(kSceneryDepthBias);
    kvPushMatrix(nullptr);
    AtTask(tw);
    if ((tw->flags & kRustling) != 0 && Orlumbra.actions[kBigGrassAction] != nullptr) {
        tw->flags &= static_cast<uint16_t>(~kRustling);
        DrawActionSorted(Orlumbra.actions[kBigGrassAction], GrassFrame(tw), 1);
    } else if (Orlumbra.objects[kBigGrassObject] != nullptr) {
        LateDrawObjectCulled(Orlumbra.objects[kBigGrassObject], 1, 1.0f);
    }
    kvPopMatrix1();
    SetLateDepthBias(0.0f);
}

// Unlike the small grass this needs movement: a player within 15 units, with player 0 on the
// ground and moving faster than 0.2. One play takes 120 passes at a frame each.
void BigGrassExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        float speed = 0.0f;
        const TaskWork* p = PlayerTaskWorks[0];
        if (FindPlayerInSphere(&tw->position, 15.0f) == 1 && p != nullptr && (p->flags & kWorkOnGround) != 0 &&
            GetPlayerForwardSpeed(0, &speed) != 0 && speed > 0.2f) {
            GrassFrame(tw) = 0.0f;
            PlaySound(kBigGrassSound, nullptr, 0, 0);
            tw->mode = 2;
        }
    } else {
        tw->flags |= kRustling;
        GrassFrame(tw) += 1.0f;
        if (GrassFrame(tw) >= 120.0f) {
            GrassFrame(tw) = 0.0f;
            tw->mode = 1;
        }
    }
    DrawBigGrass(task);
}

// ---- trees and palms ----

constexpr int kTreeObject = 90, kPalmObject = 91;

void DrawTreeLike(Task* task, int object) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass() || Orlumbra.objects[object] == nullptr) return;
    SetStageObjectTexlist();
    SetLateDepthBias(kSceneryDepthBias);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    DrawObjectCulledSorted(Orlumbra.objects[object], 1, 1.0f);
    kvPopMatrix1();
    SetLateDepthBias(0.0f);
}

void DrawTree(Task* task) { DrawTreeLike(task, kTreeObject); }
void DrawPalm(Task* task) { DrawTreeLike(task, kPalmObject); }

void TreeExec(Task* task) {
    if (!KillIfOutOfRange(task)) DrawTree(task);
}
void PalmExec(Task* task) {
    if (!KillIfOutOfRange(task)) DrawPalm(task);
}

// ---- the floating leaf and board ----

constexpr int kLeafModelObject = 2, kBoardModelObject = 0;
// Mode 0 is the set-up pass, and 1 and 2 alternate as the bobbing. Once the wind entrance opens, a
// bobbing object becomes carried and one still at mode 0 becomes gone; FloatingExec leads out of
// neither.
constexpr int8_t kFloatRising = 1, kFloatSinking = 2, kFloatCarried = 3, kFloatGone = 4;

int16_t& TiltRateA(TaskWork* tw) { return tw->workSignedHalvesA[0]; }
int16_t& TiltRateB(TaskWork* tw) { return tw->workSignedHalvesA[1]; }
int16_t& TiltA(TaskWork* tw) { return tw->workSignedHalvesB[0]; }
int16_t& TiltB(TaskWork* tw) { return tw->workSignedHalvesB[1]; }
float& HoverLevel(TaskWork* tw) { return tw->scale.z; }
// scale.y arrives as the hover height above the placement and becomes the speed after set-up;
// scale.x stays the size.
float& RiseSpeed(TaskWork* tw) { return tw->scale.y; }
int32_t& FloatPhase(TaskWork* tw) { return tw->objectInt; }
uint8_t& FloatModel(TaskWork* tw) { return tw->spareByteA; }

void DrawFloating(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass() || tw->mode == kFloatGone) return;
    const ObjectNode* tree = Orlumbra.objects[FloatModel(tw)];
    if (tree == nullptr || tree->model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    // Takes the node's model directly, so the node's own transform and any children play no part.
    LateDrawModelCulled(static_cast<Model*>(tree->model), 0, tw->scale.x);
    kvPopMatrix1();
}

void FloatingExec(Task* task) {
    TaskWork* tw = task->work;
    if (IsWindEntranceOpen()) {
        if (tw->mode == 0) tw->mode = kFloatGone;
        else if (tw->mode == kFloatRising || tw->mode == kFloatSinking) tw->mode = kFloatCarried;
    }
    switch (tw->mode) {
    case 0:
        TiltRateA(tw) = static_cast<int16_t>((2.0f * Random01() - 1.0f) * 2048.0f);
        TiltRateB(tw) = static_cast<int16_t>((2.0f * Random01() - 1.0f) * 2048.0f);
        TiltA(tw) = TiltB(tw) = 0;
        FloatPhase(tw) = static_cast<int32_t>(Random01() * 65536.0f);
        // Must come before RiseSpeed is cleared, since both use scale.y. A placement at 10 with
        // scale.y 5 hovers round 15.
        HoverLevel(tw) = tw->position.y + tw->scale.y;
        RiseSpeed(tw) = 0.0f;
        tw->mode = kFloatRising;
        break;
    case kFloatRising:
        // 2048 a pass walks the sine through 65536 in 32 passes. The added speed swings between
        // -0.025 and 0.075, so the object climbs in uneven pushes, averaging 0.025 a pass until
        // the cap of 1.
        FloatPhase(tw) += 2048;
        RiseSpeed(tw) += (kvSin(FloatPhase(tw)) + 0.5f) * 0.05f;
        if (RiseSpeed(tw) > 1.0f) RiseSpeed(tw) = 1.0f;
        if (tw->position.y > HoverLevel(tw)) tw->mode = kFloatSinking;
        TiltA(tw) = static_cast<int16_t>(TiltA(tw) + TiltRateA(tw));
        TiltB(tw) = static_cast<int16_t>(TiltB(tw) + TiltRateB(tw));
        break;
    case kFloatSinking:
        // From the top speed of 1, the 0.08 steps take 13 passes to turn the motion downwards, so
        // the object overshoots the level before it sinks.
        RiseSpeed(tw) -= 0.08f;
        if (RiseSpeed(tw) < -0.4f) RiseSpeed(tw) = -0.4f;
        if (tw->position.y < HoverLevel(tw)) tw->mode = kFloatRising;
        TiltA(tw) = static_cast<int16_t>(TiltA(tw) - TiltRateA(tw));
        TiltB(tw) = static_cast<int16_t>(TiltB(tw) - TiltRateB(tw));
        break;
    case kFloatCarried:
        RiseSpeed(tw) += 0.2f;
        if (RiseSpeed(tw) > 2.0f) RiseSpeed(tw) = 2.0f;
        break;
    default: return; // gone: nothing happens and nothing is drawn
    }
    tw->rotation.x = static_cast<int32_t>(4096.0f * kvSin(TiltA(tw)));
    tw->rotation.z = static_cast<int32_t>(4096.0f * kvSin(TiltB(tw)));
    tw->position.y += RiseSpeed(tw);
    DrawFloating(task);
}

void StartFloating(Task* task, uint8_t model) {
    FloatModel(task->work) = model;
    task->work->mode = 0;
    task->display = DrawFloating;
    task->exec = FloatingExec;
}

// ---- butterflies ----

constexpr int kFirstButterflyObject = 77, kButterflyMotion = 0;
constexpr int32_t kButterflyTilt = 12032;

float& FlapPhase(TaskWork* tw) { return tw->scale.z; }
float& FlapFrame(TaskWork* tw) { return tw->workFloatA; }
// 0 is the wings' downstroke, which can lift the body and runs the flap motion forwards; 1 is the
// upstroke, which runs it back.
uint8_t& FlapStroke(TaskWork* tw) { return tw->spareByteA; }
uint8_t& ButterflyKind(TaskWork* tw) { return tw->spareByteB; }

void FreeButterfly(Task* task) {
    --LivingButterflies;
    if (task->work->workPtrB != nullptr) FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// A motion of 9 frames ends at 8; 8 is also assumed when the motion is missing or empty.
float FlapLastFrame() {
    const Motion* m = Orlumbra.motions[kButterflyMotion];
    return m != nullptr && m->frameCount > 0 ? static_cast<float>(m->frameCount - 1) : 8.0f;
}

// Damping is applied after the push, so it also limits the top speed: with 0.9 and a steady
// forward push of 0.06, the speed settles near 0.54.
void Push(ButterflyFlight* f, int32_t yaw, float damping) {
    const float forward = Random01() * 0.025f + 0.05f, side = (2.0f * Random01() - 1.0f) * 0.025f;
    // Forward is the butterfly's +z, turned by its yaw.
    f->velocity.x += forward * kvSin(yaw) + side * kvCos(yaw);
    f->velocity.z += forward * kvCos(yaw) - side * kvSin(yaw);
    f->velocity.x *= damping;
    f->velocity.z *= damping;
}

void EnterTurn(ButterflyFlight* f, int32_t timer) {
    f->turnMode = 2;
    f->turnTimer = timer;
    f->turnDirection = Random01() < 0.5f ? -1 : 1;
}

void DrawButterfly(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    ObjectNode* body = Orlumbra.objects[kFirstButterflyObject + ButterflyKind(tw)];
    Motion* flap = Orlumbra.motions[kButterflyMotion];
    if (body == nullptr || flap == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtTask(tw);
    kvRotateX(nullptr, kButterflyTilt);
    DrawMotion(body, flap, FlapFrame(tw));
    kvPopMatrix1();
}

// The wing stroke drives the height, while turnMode drives the heading and the horizontal speed: 0
// slows down, 1 flies straight on, 2 turns. The new position is then held near home, and the timer
// picks the next turnMode.
void ButterflyExec(Task* task) {
    if (KillIfOutOfRangeSq(task, 250000.0f)) return;
    TaskWork* tw = task->work;
    ButterflyFlight* f = FlightOf(tw);
    if (f == nullptr) return;
    const float target = f->home.y + 3.2f * kvSin(static_cast<int32_t>(FlapPhase(tw)));
    const float d = target - tw->position.y;
    const bool down = FlapStroke(tw) == 0;
    if (down) {
        // The further below the target, the harder and faster the stroke. With d at 0.5 the
        // strength is 2.5, the rate 1.2 and the lift 1.75 gravity steps; at the 0.1 floor the lift
        // is negative and the body sinks.
        f->flapStrength = Clamp(5.0f * d, 0.1f, 4.0f);
        f->flapRate = 0.2f * f->flapStrength + 0.7f;
        f->velocity.y += (1.1f * f->flapStrength - 1.0f) * kGravityStep;
        FlapFrame(tw) += f->flapRate;
        if (FlapFrame(tw) >= FlapLastFrame()) {
            FlapFrame(tw) = FlapLastFrame();
            FlapStroke(tw) = 1;
        }
    } else {
        // The sign is reversed, so being above the target strengthens the drop: 0.2 above gives
        // strength 2, rate 1.1 and a fall of 2 gravity steps.
        f->flapStrength = Clamp(-10.0f * d, 0.1f, 4.0f);
        f->flapRate = 0.2f * f->flapStrength + 0.7f;
        f->velocity.y -= (0.5f * f->flapStrength + 1.0f) * kGravityStep;
        FlapFrame(tw) -= f->flapRate;
        if (FlapFrame(tw) < 0.0f) {
            FlapFrame(tw) = 0.0f;
            FlapStroke(tw) = 0;
        }
    }
    switch (f->turnMode) {
    case 0:
        f->velocity.x *= 0.7f;
        f->velocity.z *= 0.7f;
        break;
    case 1:
        if (down) {
            Push(f, tw->rotation.y, 0.9f);
        } else {
            f->velocity.x *= 0.75f;
            f->velocity.z *= 0.78f;
        }
        break;
    default:
        tw->rotation.y += f->turnDirection * static_cast<int32_t>(Random01() * 200.0f + 200.0f);
        if (down) {
            Push(f, tw->rotation.y, 0.85f);
        } else {
            f->velocity.x *= 0.75f;
            f->velocity.z *= 0.75f;
        }
        break;
    }
    tw->position = {tw->position.x + f->velocity.x, tw->position.y + f->velocity.y, tw->position.z + f->velocity.z};
    f->velocity.y *= 0.9f;
    // Never far from the bobbing height, never out of the square round home.
    tw->position.y = Clamp(tw->position.y, target - kButterflyBob, target + kButterflyBob);
    // The clamped values are compared with the unclamped position, so they are written back after
    // the test. Meeting the edge starts a turn, but not during one, which would restart its timer
    // on each pass spent at the edge.
    const float x = Clamp(tw->position.x, f->home.x - kButterflyRange, f->home.x + kButterflyRange);
    const float z = Clamp(tw->position.z, f->home.z - kButterflyRange, f->home.z + kButterflyRange);
    if ((x != tw->position.x || z != tw->position.z) && f->turnMode != 2) {
        EnterTurn(f, static_cast<int32_t>(Random01() * 20.0f + 50.0f));
    }
    tw->position.x = x;
    tw->position.z = z;
    // The mode changes once the timer has run out: 0 leads to 1; 1 leads evenly to 0 or 2; 2 leads
    // to 1 six times in ten, otherwise to another turn with a fresh direction.
    if (f->turnTimer != 0) {
        --f->turnTimer;
    } else if (f->turnMode == 0) {
        f->turnMode = 1;
        f->turnTimer = static_cast<int32_t>((Random01() + 1.0f) * 20.0f);
    } else if (f->turnMode == 1) {
        if (Random01() >= 0.5f) {
            f->turnMode = 0;
            f->turnTimer = static_cast<int32_t>((Random01() + 1.0f) * 30.0f);
        } else {
            EnterTurn(f, static_cast<int32_t>((Random01() + 1.0f) * 50.0f));
        }
    } else {
        if (Random01() >= 0.4f) {
            f->turnMode = 1;
            f->turnTimer = static_cast<int32_t>((Random01() + 1.0f) * 30.0f);
        } else {
            EnterTurn(f, static_cast<int32_t>((Random01() + 1.0f) * 50.0f));
        }
    }
    FlapPhase(tw) += Random01() * 40.0f + 160.0f;
    DrawButterfly(task);
}

// ---- ambient sound ----

constexpr int32_t kAmbientSounds[8] = {1100, 1102, 1106, 1108, 1110, 1112, 587, 588};
constexpr int32_t kSilence = 1100, kNightSound = 1104;

// Asks for the sound again on every pass that gets past the checks, with rotation.x as the kind
// and scale.y as the volume. Kind 0 maps to kSilence and plays nothing. Kinds 6 and 7 go through
// PlaySoundAtTask and stay quiet in act 1 of Orlumbra.
void AmbientSoundExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (SceneSequenceSet >= 0) return;
    TaskWork* tw = task->work;
    const int kind = AmbientSoundKind(tw);
    const auto volume = static_cast<int32_t>(tw->scale.y);
    if (kind >= 6) {
        if (CurrentLevel == Level::Orlumbra && CurrentAct == 1) return;
        PlaySoundAtTask(kAmbientSounds[kind], task, 1, volume, 30, tw);
        return;
    }
    const int32_t sound = kind == 1 && GetFieldTimeOfDay() == 2 ? kNightSound : kAmbientSounds[kind];
    if (sound == kSilence) return;
    PlaySoundAt(sound, task, 1, volume, 30, tw->position.x, tw->position.y, tw->position.z);
}

// ---- the big bed ----

constexpr int kBedObject = 98;
constexpr int8_t kBedHeld = 1, kBedResting = 2;
// BigBedMain passes the row count as a plain 3, so a row added here must be counted there too.
constexpr CollisionEntry kBedRows[3] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2400, {0, 5, 0}, 35.0f, 5.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 20.0f, 5.0f, 0, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0, 7.5f, 0}, 18.0f, 3.5f, 22.0f, 0, {0, 0, 0}},
};

void DrawBed(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* bed = Orlumbra.objects[kBedObject];
    if (bed == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    DrawObjectCulled(bed, 1.0f);
    kvPopMatrix1();
}

// A resting bed near its home is kept there by hand, without gravity; anywhere else, or in held
// mode, MoveObjectWithGravityB moves it. During an event it is just drawn where it stands.
void BedExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (IsEventRunning()) {
        DrawBed(task);
        return;
    }
    const bool held = (tw->flags & kObjectHeld) != 0;
    if (tw->mode == kBedHeld) {
        MoveObjectWithGravityB(task);
        if (!held) tw->mode = kBedResting;
    } else {
        const Vec3& home = BedHome(tw);
        const float dx = tw->position.x - home.x, dy = tw->position.y - home.y, dz = tw->position.z - home.z;
        ObjectMotionWork* m = ObjectMotion(task->motionWork);
        // 900 is 30 squared: 20 units aside and 10 below gives 500 and counts as home, while
        // exactly 30 away does not.
        if (tw->position.y <= home.y && dx * dx + dy * dy + dz * dz < 900.0f && m != nullptr) {
            if (!held) {
                // This branch skips the gravity move, so it applies the sideways push, the ground
                // flag and the collision entry itself. A push beyond 30 units hands the bed back
                // to gravity on the next pass.
                tw->position.x += m->velocity.x + m->force.x;
                tw->position.z += m->velocity.z + m->force.z;
                m->velocity.y = 0.0f;
                m->force.y = 0.0f;
                tw->flags |= kObjectOnGround;
                tw->position.y = home.y;
                RegisterCollision(tw);
            } else {
                tw->flags &= static_cast<uint16_t>(~kObjectOnGround);
            }
            ClearObjectHitFlags(tw, task->motionWork);
        } else {
            MoveObjectWithGravityB(task);
        }
        if (held) tw->mode = kBedHeld;
    }
    DrawBed(task);
}

} // namespace

// Clamps to the eight entries of kAmbientSounds: -3 gives 0 and 12 gives 7.
int AmbientSoundKind(const TaskWork* tw) { return tw->rotation.x < 0 ? 0 : tw->rotation.x > 7 ? 7 : tw->rotation.x; }
// The bed is drawn without its scale, so its home is kept there; BigBedMain overwrites whatever
// the placement had.
Vec3& BedHome(TaskWork* tw) { return tw->scale; }

void AmbientSoundMain(Task* task) {
    task->work->mode = 1;
    task->exec = AmbientSoundExec;
}

void BigBedMain(Task* task) {
    TaskWork* tw = task->work;
    BedHome(tw) = tw->position;
    InitCollision(task, kBedRows, 3, 4);
    SetCollisionPreset(tw, task->motionWork, 6);
    task->display = DrawBed;
    task->exec = BedExec;
    tw->mode = kBedResting;
}

void OrlumbraGrassMain(Task* task) {
    task->work->mode = 1;
    task->display = DrawGrass;
    task->exec = GrassExec;
}

void OrlumbraBigGrassMain(Task* task) {
    task->work->mode = 1;
    task->display = DrawBigGrass;
    task->exec = BigGrassExec;
}

void OrlumbraTreeMain(Task* task) {
    task->work->mode = 1;
    task->display = DrawTree;
    task->exec = TreeExec;
}

void OrlumbraPalmMain(Task* task) {
    task->work->mode = 1;
    task->display = DrawPalm;
    task->exec = PalmExec;
}

void FloatingLeafMain(Task* task) { StartFloating(task, kLeafModelObject); }
void FloatingBoardMain(Task* task) { StartFloating(task, kBoardModelObject); }

void ButterflyMain(Task* task) {
    TaskWork* tw = task->work;
    ++LivingButterflies;
    task->destructor = FreeButterfly;
    auto* f = static_cast<ButterflyFlight*>(AllocMemory(sizeof(ButterflyFlight)));
    if (f != nullptr) *f = {tw->position, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 30, 0, 1};
    tw->workPtrB = f;
    // scale.x picks the kind by whole number: 2.7 gives 2 and object 79, while 9 is held to 3 and
    // object 80.
    const auto kind = static_cast<int32_t>(tw->scale.x);
    ButterflyKind(tw) = static_cast<uint8_t>(kind > 3 ? 3 : kind < 0 ? 0 : kind);
    FlapPhase(tw) = 0.0f;
    FlapFrame(tw) = 0.0f;
    FlapStroke(tw) = 0;
    tw->mode = 1;
    task->display = DrawButterfly;
    task->exec = ButterflyExec;
}
