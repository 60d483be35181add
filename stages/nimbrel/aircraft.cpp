// The player's aircraft: carried along the rail one point a frame, steered
// inside a window around it, hurt by what it touches, and falling when the
// energy is spent.
#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

namespace AircraftMode {
// In Held the aircraft takes damage and requests and runs CommonTail, but does not steer, fire or
// follow the rail.
enum : int8_t { Start = 0, Flying = 1, Hit = 2, Held = 3, ShotDown = 4, AfterFall = 5, Parked = 6 };
}

// Set on a hit and kept through the grace period. It is cleared on the first damage check that
// finds the countdown at 0 and no new damage.
constexpr uint16_t kHurtThisFrame = 0x8000;
constexpr uint16_t kHurtClears = 0x3900;
constexpr int16_t kHitGrace = 30;
// About 34 degrees. Steering adds 0xC0 a frame while Decay takes 64, so a level aircraft reaches
// the limit on the 48th frame and needs 96 frames to level out.
constexpr int32_t kBankLimit = 0x1800;
constexpr int32_t kBankStep = 0xC0;
constexpr float kEnergyPerHit = 0.5f;

int16_t& Countdown(TaskWork* tw) { return tw->spareHalf; }

// Moves toward zero without crossing it: with a step of 64, 100 becomes 36 and then 0, and -100
// becomes -36.
int32_t Decay(int32_t v, int32_t step) {
    if (v > 0) return v > step ? v - step : 0;
    if (v < 0) return v < -step ? v + step : 0;
    return 0;
}

// The rail step of the last frame lives in the scale fields.
void FollowRail(TaskWork* tw) {
    NimbrelStageState& s = NimbrelStage;
    const Vec3 p = NimbrelRailPoint(s.stageFrame);
    // The step is measured against the previous base, so it must be taken before railBase is
    // overwritten.
    tw->scale = {p.x - s.railBase.x, p.y - s.railBase.y, p.z - s.railBase.z};
    s.railBase = p;
    int32_t rx = 0, ry = 0;
    NimbrelRailRotation(s.stageFrame, &rx, &ry);
    tw->rotation.x = rx;
    tw->rotation.y = ry;
}

void PlaceOnRail(TaskWork* tw) {
    const NimbrelStageState& s = NimbrelStage;
    // The offset is in the rail's own axes and is turned into world space here, so FollowRail has
    // to update the base and rotation first.
    const Vec3 o = NimbrelTurn(s.flyingOffset, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    tw->position = {s.railBase.x + o.x, s.railBase.y + o.y, s.railBase.z + o.z};
}

// ---- fire burst ----

constexpr Vec3 kBurstOffsets[6] = {{10, 0, 0}, {-10, 0, 0}, {10, 4, 6}, {-10, 4, 6}, {6, -4, 12}, {-6, -4, 12}};

void NimbrelFireBurst(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) {
        tw->position = {10.0f, 0.0f, 0.0f};
        tw->mode = 1;
    }
    const uint32_t age = tw->workWordA;
    // The age also picks the sprite frame, so frames 0 to 7 are shown. It advances even on passes
    // that draw nothing.
    if (age >= 8) {
        FreeTask(t);
        return;
    }
    if (LogicPassesLeft == 0 && NimbrelModels.fire != nullptr && t->parent && t->parent->work) {
        const TaskWork* aircraft = t->parent->work;
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
        SetMaterial(-0.5f, 0.0f, 0.0f, 0.0f);
        for (const Vec3& o : kBurstOffsets) {
            const Vec3 d = NimbrelTurn(o, aircraft->rotation.x, aircraft->rotation.y, 0);
            Sprite sp{};
            sp.scaleX = sp.scaleY = 1.0f;
            sp.texlist = NimbrelModels.fire;
            sp.frames = NimbrelModels.fireFrames;
            const Vec3 at{aircraft->position.x + d.x, aircraft->position.y + d.y, aircraft->position.z + d.z};
            LateDrawWorldSprite(&sp, SpriteAtWorld{at}, static_cast<int32_t>(age), kPrimSpriteAlpha, 0);
        }
        ResetMaterial();
    }
    tw->workWordA = age + 1;
}

void EngineSound(TaskWork* tw) {
    if (LogicPassesLeft != 0) return;
    PlaySoundAtTask(NimbrelStage.aircraftVariant == 2 ? 708 : 707, tw, 1, 0, 2, tw);
    SetSoundVolumeByOwner(tw, -32);
}

void TakeRequest(TaskWork* tw) {
    // Called from Flying and Held alone, so a request cannot interrupt a hit or a fall. Other
    // codes leave the mode as it is.
    if (!(tw->flags & kPlayerRequestPending)) return;
    switch (tw->subMode) {
    case 12: tw->mode = AircraftMode::Held; break;
    case 24: tw->mode = AircraftMode::Flying; break;
    case 27: tw->mode = AircraftMode::Parked; break;
    default: break;
    }
}

void CommonTail(Task* t) {
    TaskWork* tw = t->work;
    RunChildTasks(t);
    RegisterCollision(tw);
    const uint8_t slot = PlayerSlotOf(tw);
    // The slot is checked because it indexes PlayerWorks.
    if (slot < kPlayerSlotCount) ResetPlayerAction(tw, t->motionWork, PlayerWorks[slot]);
}

void StartAircraft(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    s.speed = 2.0f * ScreenScaleX;
    s.limitX = 50.0f * ScreenScaleX;
    s.limitY = 40.0f * ScreenScaleY;
    const uint8_t slot = PlayerSlotOf(tw);
    InitPlayerSlot(slot, t);
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.flags = kEntryDamageable;
    InitCollision(t, &body, 1, 0);
    if (tw->collision && tw->collision->entries && slot < kPlayerSlotCount && PlayerWorks[slot])
        tw->collision->entries[0].a = PlayerWorks[slot]->physics[PhysParam::BodyRadius];
    t->display = NimbrelAircraftDisplay;
    t->destructor = NimbrelAircraftDestructor;
    Countdown(tw) = 0;
    s.flyingOffset = {};
    s.pitchSwing = s.yawSwing = s.bank = 0;
    s.burstCount = 0;
    s.lockHoldCounter = 0;
    s.alphaOffset = 0.0f;
    s.rapidFirePhase = 0;
    s.motionFrame = 0.0f;
    // Starting from the current rail point keeps the first FollowRail step from being a jump out
    // of an old position.
    s.railBase = NimbrelRailPoint(s.stageFrame);
    // The slots are emptied before the reticle task exists, so its sweep starts with every slot
    // free. The energy is not set in this function.
    NimbrelClearLocks();
    CreateTask(kTaskWork, 6, NimbrelTargetMain);
    tw->mode = AircraftMode::Flying;
}

uint32_t ActionFrames(int state) {
    const int v = NimbrelStage.aircraftVariant;
    const Action* a = (v >= 0 && v < 3) ? NimbrelModels.aircraft[v][state] : nullptr;
    // An unknown variant or absent data gives 0, which AdvanceMotion replaces with its default
    // length.
    return a && a->motion ? a->motion->frameCount : 0;
}

// The motion frame wraps at the action's length; true when it wrapped.
bool AdvanceMotion(int state) {
    NimbrelStageState& s = NimbrelStage;
    s.motionFrame += 1.0f;
    const uint32_t n = ActionFrames(state);
    // Without the action's data a cycle lasts one second.
    const float length = n ? static_cast<float>(n) : 60.0f;
    // With 20 frames the motion runs from 0 to 19 and the 20th call wraps it. The ShotDown case
    // relies on that result to end the fall motion.
    if (s.motionFrame >= length) {
        s.motionFrame = 0.0f;
        return true;
    }
    return false;
}

} // namespace

void NimbrelAircraftDamage(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    if (Countdown(tw) == 0) {
        if (tw->flags & kWorkDamaged) {
            tw->flags &= ~kWorkDamaged;
            tw->flags |= kHurtThisFrame;
            tw->flags &= ~kHurtClears;
            Countdown(tw) = kHitGrace;
            SpawnSpriteFxStatic(&tw->position, 2.0f);
            // With an energy of 1.0 the first hit leaves 0.5 and the aircraft flies on, while the
            // second leaves 0 and shoots it down.
            s.energy -= kEnergyPerHit;
            StartRumblePulse(0, 7, 59, 6);
            if (s.energy > 0.0f) {
                tw->mode = AircraftMode::Hit;
                PlaySound(720, nullptr, 0, 0);
            } else {
                tw->mode = AircraftMode::ShotDown;
                // The fall motion must start at frame 0, as its wrap times the next mode, and the
                // sinking speed must start at 0, as NimbrelFallAircraft builds on it.
                s.motionFrame = 0.0f;
                tw->scale.y = 0.0f;
            }
        } else {
            tw->flags &= ~kHurtThisFrame;
        }
    } else if (Countdown(tw) > 0) {
        // Damage during the grace period is thrown away, not saved for its end.
        tw->flags &= ~kWorkDamaged;
        --Countdown(tw);
    }
}

void NimbrelPlayerMain(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    if (tw->mode == AircraftMode::Start) {
        StartAircraft(t);
        return;
    }
    NimbrelAircraftDamage(t);
    if (tw->mode == AircraftMode::Flying || tw->mode == AircraftMode::Held) TakeRequest(tw);
    // This comes after damage and requests, so the stage's own mode overrides whatever they chose.
    if (s.stageMode == NimbrelMode::ClearCountdown || s.stageMode == NimbrelMode::ChangeCountdown)
        tw->mode = AircraftMode::Parked;
    else if (s.stageMode == NimbrelMode::Change)
        tw->mode = AircraftMode::Flying;

    switch (tw->mode) {
    case AircraftMode::Hit:
        // The aircraft fades on every fourth count, at 28, 24 and so on. NimbrelAircraftDamage
        // does the counting, and at 0 the offset is reset so the aircraft does not stay faded.
        s.alphaOffset = (Countdown(tw) % 4 == 0) ? -0.8f : 0.0f;
        if (Countdown(tw) == 0) {
            tw->mode = AircraftMode::Flying;
            s.alphaOffset = 0.0f;
        }
        [[fallthrough]];
    case AircraftMode::Flying:
        // Drawn before steering, so the picture shows the base, rotation and offset left by the
        // previous run.
        NimbrelAircraftDisplay(t);
        NimbrelSteerAircraft(t);
        EngineSound(tw);
        NimbrelLockRelease(t);
        NimbrelRapidFire(t);
        AdvanceMotion(tw->mode == AircraftMode::Hit ? 1 : 0);
        break;
    case AircraftMode::ShotDown:
        NimbrelAircraftDisplay(t);
        NimbrelFallAircraft(t);
        if (AdvanceMotion(2)) {
            tw->mode = AircraftMode::AfterFall;
            s.missCameraFrame = s.stageFrame - 10;
            SetStageCameraMode(68, 3);
            Countdown(tw) = 120;
            PlayVoice(CurrentLevel == Level::NimbrelB ? 529 : 490);
        }
        break;
    case AircraftMode::AfterFall:
        NimbrelAircraftDisplay(t);
        NimbrelFallAircraft(t);
        AdvanceMotion(3);
        // NimbrelAircraftDamage also lowers this countdown each run, so 120 lasts 60 runs. The
        // start value must be even: an odd one would go from 0 to -1 here and miss the test.
        if (--Countdown(tw) == 0) StartPlayerMiss(0);
        break;
    case AircraftMode::Parked:
        tw->position = {0.0f, 0.0f, -525.0f};
        // Leaving here skips CommonTail, so a parked aircraft registers no collision and its child
        // tasks do not run.
        return;
    default:
        break;
    }
    CommonTail(t);
}

void NimbrelSteerAircraft(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    FollowRail(tw);
    PlaceOnRail(tw);
    s.pitchSwing = Decay(s.pitchSwing, 32);
    s.yawSwing = Decay(s.yawSwing, 32);
    s.bank = Decay(s.bank, 64);
    const int32_t x = PlayerPads[0].x1, y = PlayerPads[0].y1;
    // A positive x lowers the offset. At a screen scale of 1 the speed is 2, so an x of 100 moves
    // it by 25600 * 2 / 32768, about 1.56 units.
    s.flyingOffset.x -= static_cast<float>(x * 256) * s.speed / 32768.0f;
    s.flyingOffset.x = std::fmin(std::fmax(s.flyingOffset.x, -s.limitX), s.limitX);
    s.flyingOffset.y -= static_cast<float>(y * 256) * s.speed / 32768.0f;
    s.flyingOffset.y = std::fmin(std::fmax(s.flyingOffset.y, -s.limitY), s.limitY);
    if (x < 0) s.bank = std::max(s.bank - kBankStep, -kBankLimit);
    else if (x > 0) s.bank = std::min(s.bank + kBankStep, kBankLimit);
    // The camera rolls more toward the window's edge: at full bank, 6144, it rolls 768 at half the
    // limit and 3072 at the limit.
    const float ratio = s.limitX > 0.0f ? (s.flyingOffset.x * s.flyingOffset.x) / (s.limitX * s.limitX) : 0.0f;
    s.cameraRoll = static_cast<int32_t>(static_cast<float>(s.bank) * ratio * 0.5f);
    if (PlayerTaskWorks[0] && PlayerTaskWorks[0]->subMode != 0) {
        CreateChildTask(kTaskWork, NimbrelFireBurst, t);
        // Cleared so that one nonzero value starts one burst instead of one every frame.
        PlayerTaskWorks[0]->subMode = 0;
    }
}

void NimbrelFallAircraft(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    // Saved first because FollowRail overwrites the scale fields with the new rail step.
    const float heightStep = tw->scale.y;
    FollowRail(tw);
    // The height step accumulates its own sinking beside the rail's climb.
    tw->scale.y = heightStep + tw->scale.y - 0.02f;
    // On a level rail the steps are -0.02, -0.04 and -0.06, 0.12 down after three frames. No limit
    // is applied, so the aircraft can leave the steering window.
    s.flyingOffset.y += tw->scale.y;
    PlaceOnRail(tw);
}

void NimbrelAircraftDisplay(Task* t) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = t->work;
    // Parked (the stage's countdowns) and after the stage the exec draws no
    // aircraft; a paused frame shows none either.
    if (tw->mode == AircraftMode::Parked || IsNimbrelStageOver()) return;
    const NimbrelStageState& s = NimbrelStage;
    int state = 0;
    switch (tw->mode) {
    case AircraftMode::Hit: state = 1; break;
    case AircraftMode::ShotDown: state = 2; break;
    case AircraftMode::AfterFall: state = 3; break;
    default: break;
    }
    const int v = s.aircraftVariant >= 0 && s.aircraftVariant < 3 ? s.aircraftVariant : 0;
    const Action* action = NimbrelModels.aircraft[v][state];
    if (action == nullptr) return;
    FogOff();
    kvPushMatrix(nullptr);
    // The order matters: the offset is applied inside the rail's rotation, matching PlaceOnRail,
    // and the aircraft's own swing and bank come last so that they turn it about its own centre.
    kvTranslate(nullptr, s.railBase.x, s.railBase.y, s.railBase.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvTranslate(nullptr, s.flyingOffset.x, s.flyingOffset.y, s.flyingOffset.z);
    kvRotateXYZ(nullptr, s.pitchSwing, s.yawSwing, s.bank);
    SaveAttrMasks();
    SetAttrMaskBits(0, 0x100000);
    SetMaterial(s.alphaOffset, 0.0f, 0.0f, 0.0f);
    SetTexlist(NimbrelModels.texlists[v == 0 ? 1 : 2]);
    ApplyLightSet(2);
    DrawActionSortedMesh(action, s.motionFrame, 0);
    ApplyLightSet(0);
    ResetMaterial();
    RestoreAttrMasks();
    kvPopMatrix1();
}

void NimbrelAircraftDestructor(Task* t) {
    // Frees the slot that StartAircraft claimed; without a work block there is nothing to look the
    // slot up by.
    if (t->work) FreePlayerSlot(PlayerSlotOf(t->work));
}
