/*
 * Answers what the characters ask about input and contact, and applies a few contact effects such
 * as pushing. InputAllowedRule is the base: the stick classes, the turn-back test and Brakklod's
 * stick vector go through it, so the conditions that take control away sit in one place. The
 * contact functions read the last hit from the collision record in TaskWork and are therefore as
 * recent as the last collision pass. Buttons come from the pad of the player's slot, masked by
 * role.
 */
#include "player/player_input.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "objects/object_movement.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

namespace {

// Compared for equality with an object's class; it is not used as a bit mask.
constexpr uint8_t kHeldClassBit = 7;

const PadState& padOf(const TaskWork* tw) { return PlayerPads[PlayerSlotOf(tw) & 7]; }

// The direction into the surface of the last hit.
int32_t intoHitAngle(TaskWork* tw) {
    // Both components are negated to turn the outward normal around: a wall with normal (-1, 0, 0)
    // gives angle 0, which is facing +x. Callers check first that there is a hit.
    float n[3] = {0.0f, 0.0f, 0.0f};
    GetLastHitNormal(tw, n);
    return land::RadiansToAngle(std::atan2(-n[2], -n[0]));
}

bool forcedStage() {
    const uint32_t la = GetLevelAct();
    return (la == 0x0202 || la == 0x0400) && GetCurrentCharacter() == Character::Zibex;
}

// The task of the last collision hit, when that record has one.
Task* lastHitOwner(const TaskWork* tw) {
    const CollisionInfo* r = tw->collision;
    return r && r->lastOther ? r->lastOther->owner : nullptr;
}

// A task on its way out has DestroyTask as its exec, so a held object that is being removed no
// longer counts. The work pointers are tested because the caller reads through them.
bool taskAlive(const Task* t) {
    return t && t->exec && t->exec != DestroyTask && t->motionWork && t->work && t->work->collision;
}

// Centre distance, before the player's own size is added, at which an object of the class counts
// as touched. -1 marks a class that PlayerKeepPushContact does not handle.
float pushReach(uint8_t objectClass) {
    switch (objectClass) {
    case 4: return 2.22f;
    case 5: return 7.5f;
    case 6: return 27.5f;
    default: return -1.0f;
    }
}

} // namespace

// The rules are tried in order and the first that applies decides. On a return of 0 neither output
// is written.
uint32_t InputAllowedRule(const TaskWork* tw, int32_t* angle, float* strength) {
    // Under automatic movement the control record's mode alone decides, and angle and strength
    // keep what the caller put there.
    if (tw->flags & kPlayerAutoMove) return tw->control && tw->control->autoMoveMode ? 1 : 0;
    const uint8_t slot = PlayerSlotOf(tw) & 7;
    if ((tw->flags & kPlayerAttached) && forcedStage()) {
        // The camera's yaw, from the view record it keeps.
        const int32_t cameraYaw = CameraView ? CameraView->rotation.y : 0;
        // Angles are 65536ths of a turn, so 16384 is a quarter turn: a camera yaw of 8192 gives
        // -24576.
        if (angle) *angle = -cameraYaw - 16384;
        if (strength) *strength = 1.0f;
        return 1;
    }
    const AnalogEntry& stick = GatedAnalogTable[slot];
    if (stick.magnitude != 0.0f) {
        const PlayerWork* pw = PlayerWorks[slot];
        // The lockout frames silence the stick, except for an attached player.
        if (!(tw->flags & kPlayerAttached) && pw && pw->noControlFrames) return 0;
        if (angle) *angle = static_cast<int32_t>(stick.angle);
        if (strength) *strength = stick.magnitude;
        return 1;
    }
    const uint32_t la = GetLevelAct();
    // Here character 0 counts as having input even with the stick at rest: his own facing at
    // strength 0.
    if (PlayerCharacterOf(tw) == 0 && (tw->flags & kPlayerStateBit) && (la == 0x0902 || la == 0x0903)) {
        if (angle) *angle = tw->rotation.y;
        if (strength) *strength = 0.0f;
        return 1;
    }
    return 0;
}

uint32_t GetPlayerAnalogInput(const TaskWork* tw, int32_t* angle, float* strength) {
    return InputAllowedRule(tw, angle, strength);
}

int32_t CheckJumpButton(TaskWork* tw) {
    // Tests the fresh press, so holding the button does not ask for a second jump. 2 means a jump
    // panel is touched, 1 an ordinary jump.
    if ((tw->flags & kPlayerAutoMove) || !(padOf(tw).pressed & ButtonRoleMasks[ButtonRole::Jump])) return 0;
    return CheckJumpPanelContact(tw) >= 1 ? 2 : 1;
}

uint32_t ContinueJumpHold(TaskWork* tw, PlayerWork* pw) {
    if ((tw->flags & kPlayerAutoMove) || !(padOf(tw).held & ButtonRoleMasks[ButtonRole::Jump])) return 0;
    // The value before the increment is compared: from 0 with a limit of 3, three calls return 1
    // and the fourth returns 0. Nothing here resets the counter, so a jump has to start with it
    // cleared.
    const int16_t before = static_cast<int16_t>(pw->jumpHoldCounter++);
    return before < pw->params.jumpHoldLimit ? 1 : 0;
}

// Without a last hit there is no direction to classify: 0.
uint32_t ClassifyFacingToHitNormal(TaskWork* tw) {
    float n[3];
    if (!GetLastHitNormal(tw, n)) return 0;
    // 0 faces straight into the surface. Below 7169 (about 39 degrees) is class 4, up to 13312
    // (about 73 degrees) class 3, up to 24576 (135 degrees) class 2, and beyond that, facing away,
    // class 1.
    const uint32_t d = AngleAbsDiff(tw->rotation.y, intoHitAngle(tw));
    if (d > 24576) return 1;
    if (d > 13312) return 2;
    if (d < 7169) return 4;
    return 3;
}

int32_t ClassifyStickToHitNormal(TaskWork* tw) {
    int32_t angle;
    float n[3];
    // Automatic movement is refused first because InputAllowedRule can then return 1 without
    // giving an angle.
    if ((tw->flags & kPlayerAutoMove) || !InputAllowedRule(tw, &angle, nullptr) || !GetLastHitNormal(tw, n)) return 0;
    // The head-on class is narrower than for the facing, ending at 5120 (about 28 degrees): a
    // difference of 6000 is class 3 here and class 4 there.
    const uint32_t d = AngleAbsDiff(angle, intoHitAngle(tw));
    if (d > 24576) return 1;
    if (d >= 13313) return 2;
    if (d >= 5121) return 3;
    return 4;
}

// Looks at the first entry alone, so the list must be filled from the front. Slots other than 0
// share the second list.
uint32_t HasNearbyTargets(uint8_t slot) { return NearbyTargetLists[slot == 0 ? 0 : 1].main[0].work ? 1 : 0; }

// Gub's 0x600 holds both 0x200 and 0x400, so for him classes 5 and 6 pass tests for either bit. A
// character outside the list gets 0.
uint32_t ObjectClassBits(uint32_t objectClass, uint32_t character) {
    const bool gub = character == Character::Gub;
    if (!gub && character != Character::Zibex && character != Character::Torvy &&
        character != Character::Brakklod && character != Character::Ryn && character != Character::Q702)
        return 0;
    switch (objectClass) {
    case 4: return 0x200;
    case 5: return gub ? 0x600 : 0x400;
    case 6: return gub ? 0x600 : 0;
    case 7: return 0x800;
    default: return 0;
    }
}

uint32_t GetObjectSurfaceClass(TaskWork* tw) {
    const uint32_t character = PlayerCharacterOf(tw);
    // What he holds takes precedence over what he touches; a held object that is gone gives 0 and
    // does not fall back to the contact.
    if (tw->flags & kPlayerHolding) {
        const PlayerWork* pw = PlayerWorks[PlayerSlotOf(tw) & 7];
        const Task* held = pw ? pw->heldObject : nullptr;
        return taskAlive(held) ? ObjectClassBits(held->work->spareByteA, character) : 0;
    }
    const CollisionInfo* r = tw->collision;
    if (!r || !(r->flags & kCollisionHit) || !(r->flags & kCollisionSide) || (tw->flags & kPlayerDamaged)) return 0;
    const Task* other = lastHitOwner(tw);
    if (!other || !other->work) return 0;
    if (!(other->work->flags & 0x0040) || (other->work->flags & 0x1000)) return 0;
    return ObjectClassBits(other->work->spareByteA, character);
}

uint32_t IsTouchingKind7Object(TaskWork* tw) {
    const Task* other = lastHitOwner(tw);
    return other && other->work && other->work->spareByteA == kHeldClassBit ? 1 : 0;
}

void PushTouchedObject(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    Task* other = lastHitOwner(tw);
    float n[3];
    if (!other || !other->work || other->work->spareByteA != 7 || !other->motionWork || !GetLastHitNormal(tw, n)) return;
    // The height is dropped and the rest brought back to length 1, so a slanted contact pushes at
    // full strength. A purely vertical normal leaves zero and gives no force.
    Vec3 flat{n[0], 0.0f, n[2]};
    const float l = land::Length(flat);
    if (l > 0.0f) flat = land::Scale(flat, 1.0f / l);
    const MotionStateRecord& ms = pw->motion;
    // The force rises and falls with the push motion. Over 40 frames it is 0.5 at frame 10, 1 at
    // frame 20 and 0.5 again at frame 30; without a motion it stays 0.
    float f = 0.0f;
    if (ms.table) {
        const PlayerMotionEntry& e = ms.table[ms.current];
        const float count = e.action && e.action->motion ? static_cast<float>(e.action->motion->frameCount) : 0.0f;
        const float half = count / 2.0f;
        if (half > 0.0f) f = ms.frame <= half ? ms.frame / half : (count - ms.frame) / half;
    }
    ObjectMotion(other->motionWork)->force = land::Scale(flat, -f);
}

int32_t PlayerKeepPushContact(TaskWork* tw, MotionWork* m) {
    PlayerMotionWork* mw = PlayerMotion(m);
    float n[3];
    if (!GetLastHitNormal(tw, n)) return 0;
    // The wanted yaw turns by up to 2048 (11.25 degrees) and the body follows by up to 3072. This
    // happens before the object is checked, so a later return of 0 still leaves him turned.
    mw->wantedYaw = AngleApproach(mw->wantedYaw, land::RadiansToAngle(std::atan2(-n[2], -n[0])), 2048);
    tw->rotation.y = AngleApproach(tw->rotation.y, mw->wantedYaw, 3072);
    const Task* other = lastHitOwner(tw);
    if (!other || !other->work || !tw->collision || !tw->collision->entryCount) return 0;
    const float reach = pushReach(other->work->spareByteA);
    if (reach < 0.0f) return 0;
    const Vec3 c = tw->collision->entries[0].centre;
    const float dx = other->work->position.x - c.x, dz = other->work->position.z - c.z;
    if (std::sqrt(dx * dx + dz * dz) < reach + tw->collision->entries[0].a) return 1;
    // He is too far away: one step against the normal closes the gap. The flag is needed because
    // placeOnGround otherwise drops so small a step for a standing player.
    PlayerPushingFlag = 1;
    tw->position = land::Sub(tw->position, {n[0], n[1], n[2]});
    return 1;
}

void SetBrakklodStickVector(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (tw->flags & kPlayerAutoMove) return;
    if (InputAllowedRule(tw, nullptr, nullptr)) {
        const PadState& pad = padOf(tw);
        // The raw stick is used and InputAllowedRule serves as a gate: an x1 of 100 gives -0.625.
        pw->frameAcceleration = {pad.x1 * 256.0f * -0.8f / 32768.0f, 0.0f, pad.y1 * 256.0f * 0.8f / 32768.0f};
    } else {
        pw->frameAcceleration = {0.0f, 0.0f, 0.0f};
    }
}

// packed holds the required mode in its low byte, the next mode in the second and the motion in
// the upper half: 0x00250701 takes mode 1 to mode 7 and requests motion 0x25.
uint32_t TryActionButton(TaskWork* tw, MotionWork*, PlayerWork* pw, int32_t packed) {
    if (!IsGardenLevel()) return 0;
    if (tw->mode != static_cast<int8_t>(packed & 0xFF) ||
        !(padOf(tw).pressed & ButtonRoleMasks[ButtonRole::Action]))
        return 0;
    tw->mode = static_cast<int8_t>((packed >> 8) & 0xFF);
    pw->motion.requested = static_cast<uint16_t>((static_cast<uint32_t>(packed) >> 16) & 0xFFFF);
    static constexpr int32_t kSounds[8] = {775, -1, 776, 794, -1, 820, -1, 856};
    const uint32_t c = GetCurrentCharacter();
    if (c == 6)
        PlaySoundOnChannel(1, 93, 0, 31);
    else if (c < 8 && kSounds[c] >= 0)
        PlaySound(kSounds[c], nullptr, 0, 0);
    return 1;
}

uint32_t CanPickUpAhead(TaskWork* tw, MotionWork*, PlayerWork*) {
    if (!IsGardenLevel() || !(padOf(tw).held & ButtonRoleMasks[ButtonRole::Grab])) return 0;
    if (!(GetObjectSurfaceClass(tw) & 0x200)) return 0;
    const TaskWork* found = FindTargetInCone(tw, 16384 - tw->rotation.y, 8192, 146);
    // The cone search may find something other than the touched object, so the height is checked
    // on what it found.
    return found && std::fabs(found->position.y - tw->position.y) < 1.499f ? 1 : 0;
}

// Gives the point to the first of slots 0 and 1 that qualifies and returns, so it is not added for
// both. A player below the point is passed over.
void AddPlayerWaterPoint(float x, float y, float z, float radius) {
    for (int i = 0; i < 2; ++i) {
        const TaskWork* tw = PlayerTaskWorks[i];
        PlayerWork* pw = PlayerWorks[i];
        if (!tw || !pw || !pw->landingTargets || tw->position.y < y) continue;
        const float dx = tw->position.x - x, dy = tw->position.y - y, dz = tw->position.z - z;
        // Measured to the sphere's surface: a centre 125 away with radius 10 counts as 115 and
        // passes the limit of 120.
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz) - radius;
        if (distance > 120.0f || pw->landingTargetCount >= kLandingTargetCount) continue;
        pw->landingTargets[pw->landingTargetCount++] = LandingTargetPoint{{x, y, z}, radius, distance, 0.0f, 0, 0};
        return;
    }
}

uint32_t AutoMoveArrived(TaskWork* tw) {
    if (tw->flags & kPlayerAutoMove) {
        // Mode 1 means arrived. Mode and flag are cleared together, which hands control back, so
        // an arrival is reported once.
        if (!tw->control || tw->control->autoMoveMode != 1) return 0;
        if (PlayerWork* pw = PlayerWorks[PlayerSlotOf(tw) & 7]) pw->localSpeed = {0.0f, 0.0f, 0.0f};
        tw->control->autoMoveMode = 0;
        tw->flags &= ~kPlayerAutoMove;
        return 1;
    }
    if (tw->flags & kPlayerAttached) return 0;
    int32_t angle;
    // Without automatic movement the answer is 1 when the stick points more than 135 degrees away
    // from his facing.
    return InputAllowedRule(tw, &angle, nullptr) && AngleAbsDiff(angle, tw->rotation.y) > 24576 ? 1 : 0;
}

void ScaleHeldObjectToMotionFrame(PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h == nullptr || h->motionWork == nullptr) return;
    const float v = pw->motion.frame * 0.01f;
    ObjectMotion(h->motionWork)->velocity = {v, v, v};
}
