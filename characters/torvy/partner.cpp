// The computer-driven partner: the controller task that places Torvy behind
// Zibex, steers him with synthetic slot-1 input, hands him to a second pad
// and brings him back when he strays; and the vector utilities.
#include "characters/torvy/partner.h"

#include <cmath>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/work.h"
#include "core/draw/scene_state.h"
#include "events/event_runtime.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/demo.h"
#include "frontend/screens/story_hooks.h"
#include "platform/kv/display.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Runs the second character in slot 1 from a controller task of its own. CreatePartner makes the
// controller and then the player task. On each pass PartnerControlTask checks that leader and
// partner exist and that the partner is allowed, then acts on its mode: place him, fly him in,
// steer him, leave him to the second pad or park him out of reach. PartnerSteer turns the distance
// to the leader into slot 1's stick and buttons, so the character is driven by pad input like a
// player. Counters and the last steered position live in the controller's TaskWork, and
// CheckPartnerStray decides when he must be brought back.
Task* PartnerControllerTask = nullptr;

namespace {

constexpr uint32_t kTouchedComputer = 0x306F6;
// Has bit 0x8 more than the computer's mask: that button keeps a second player in control but does
// not take control from the computer.
constexpr uint32_t kTouchedSecondPad = 0x306FE;
constexpr uint8_t kPartnerSlot = 1;
constexpr int JumpButtons = ButtonRole::Jump;
constexpr int AttackButtons = ButtonRole::Attack;

int32_t atan2Angle(float y, float x) { return land::RadiansToAngle(std::atan2(y, x)); }

// Reads the port itself and not PlayerPads, which PartnerSteer fills with its own input. Stick
// values have no dead zone here: any non-zero x1 or y1 counts as a touch. A missing pad counts as
// untouched.
bool secondPadTouched(uint32_t mask) {
    const PadState* p = GamePortPointers[1];
    if (p == nullptr) return false;
    return (p->held & mask) != 0 || p->x1 != 0 || p->y1 != 0;
}

void takeSecondPad() {
    if (!AttractDemoFlag) SetPlayerInputFlag(kPartnerSlot);
}

// May return a task whose work is null, so callers must test both. The slot goes in the low byte
// of the object word and the character in the next one.
Task* createPartnerTask() {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, TorvyMain);
    if (t == nullptr || t->work == nullptr) return t;
    t->work->objectWord = kPartnerSlot | (static_cast<uint32_t>(Character::Torvy) << 8);
    return t;
}

// Puts the partner at p and makes it the newest entry of his history.
void putPartner(TaskWork* partner, const Vec3& p) {
    partner->position = p;
    const int32_t rot[3] = {partner->rotation.x, partner->rotation.y, partner->rotation.z};
    SetPlayerHistory(kPartnerSlot, 0, &p, &rot);
}

} // namespace

// This half overlaps the slot and character bytes that CreatePartner writes to the controller, so
// they cannot be read back once counting has begun.
uint16_t& PartnerStrayCounter(TaskWork* c) { return c->objectHalves[0]; }
uint16_t& PartnerIdleCounter(TaskWork* c) { return c->workHalvesA[0]; }
int16_t& PartnerStuckCounter(TaskWork* c) { return c->workSignedHalvesA[1]; }

// ---- vector utilities ----

float VectorLength(const Vec3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// Returns the inverse of the length, not the length: (3, 0, 4) gives 0.2 and writes (0.6, 0, 0.8).
// The vector must not have zero length, as nothing here guards the division.
float VectorNormalizeTo(const Vec3* v, Vec3* out) {
    const float length = VectorLength(v);
    const float inverse = 1.0f / length;
    *out = {v->x * inverse, v->y * inverse, v->z * inverse};
    return inverse;
}

// The returned angle is the heading in the x/z plane from `from` to `to`, and height has no part
// in it. Either distance pointer may be null when the caller does not need that value.
int32_t VectorDistanceAngle(const Vec3* from, const Vec3* to, float* distance, float* horizontal) {
    const float dx = to->x - from->x, dy = to->y - from->y, dz = to->z - from->z;
    if (distance) *distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (horizontal) *horizontal = std::sqrt(dx * dx + dz * dz);
    return atan2Angle(dz, dx);
}

// Gives a full stick pointing against v, since 32768 is half a turn: motion along +x yields 32768.
// PartnerSteer uses it to brake. Height is ignored, so purely vertical motion gives strength 0.
void VectorToAngleStrength(const Vec3* v, float* strength, int32_t* angle) {
    if (v->x == 0.0f && v->z == 0.0f) {
        *strength = 0.0f;
        *angle = 0;
        return;
    }
    *strength = 1.0f;
    *angle = 32768 + atan2Angle(v->z, v->x);
}

namespace {

// True when the last thing a's collision met belongs to b and b carries flag 0x0400. The caller
// has already checked a's own flags.
bool lockHitOneWay(Task* a, Task* b) {
    const TaskWork* aw = a->work;
    if (aw == nullptr || b->work == nullptr || aw->collision == nullptr) return false;
    const CollisionInfo* other = aw->collision->lastOther;
    return other != nullptr && other->owner == b && (b->work->flags & 0x0400);
}

} // namespace

// The side holding both bits of 0x0408 is the one whose last contact is examined. If a has both,
// its result is final and b's contact is not looked at.
uint32_t IsMutualLockHit(Task* a, Task* b) {
    if (a == nullptr || b == nullptr || a->work == nullptr || b->work == nullptr) return 0;
    if ((a->work->flags & 0x0408) == 0x0408) return lockHitOneWay(a, b) ? 1 : 0;
    if ((b->work->flags & 0x0408) == 0x0408) return lockHitOneWay(b, a) ? 1 : 0;
    return 0;
}

// ---- creation and removal ----

Task* CreatePartner(Task* leader) {
    // A second call hands back the existing controller, so there is one at a time. Jackorra skips
    // the permission test at creation, but the controller's own passes still apply it.
    if (PartnerControllerTask != nullptr) return PartnerControllerTask;
    if (CurrentLevel != Level::Jackorra && !IsPartnerAllowed()) return nullptr;
    Task* c = CreateTask(kTaskWork, 0, PartnerControlTask);
    if (c == nullptr || c->work == nullptr) return nullptr;
    c->work->objectWord = kPartnerSlot | (static_cast<uint32_t>(Character::Torvy) << 8);
    c->destructor = PartnerControlDestructor;
    PartnerControllerTask = c;
    // The controller is kept even if the player task could not be made; its passes then return
    // early while slot 1 is empty.
    if (Task* p = createPartnerTask(); p && p->work && leader && leader->work) {
        PlaceBehindLeader(leader->work, &p->work->position, 10.0f);
    }
    c->work->mode = kPartnerPlace;
    // Undoes the suppression that IsPartnerAllowed may have set a few lines up for Lumifair act 0.
    // Without it the controller's first pass would already be refused.
    PartnerSuppressFlag = 0;
    return c;
}

void PartnerControlDestructor(Task* task) {
    // Compares first, so that destroying some other controller task does not clear the pointer to
    // the current one.
    if (PartnerControllerTask == task) PartnerControllerTask = nullptr;
    PartnerSuppressFlag = 0;
}

// Returns 1 when there is no controller or the partner was freed, and 0 when slot 1 is empty or
// holds another character. Only the player task is freed here; CreatePartnerPlayerTask can make a
// new one while the controller stands.
uint32_t RemovePartner() {
    if (PartnerControllerTask == nullptr) return 1;
    Task* p = GetPlayerTask(kPartnerSlot);
    if (p == nullptr || GetPlayerCharacter(kPartnerSlot) != Character::Torvy) return 0;
    FreeTask(p);
    return 1;
}

Task* CreatePartnerPlayerTask() {
    if (PartnerControllerTask == nullptr) return nullptr;
    return createPartnerTask();
}

// Sets the suppression flag, not the controller's mode: any non-zero value makes IsPartnerAllowed
// refuse, and zero lifts that.
void SetPartnerMode(uint32_t value) { PartnerSuppressFlag = value; }

// Besides the two general conditions there are two windows in the story: from event 256 until
// event 26 has been seen, and from Tidemarl's clearing until event 13 has been seen.
uint32_t PartnerStoryCondition() {
    if (PlayKindByte == 1 || GetEventFlag(StoryFlag::ZibexStoryComplete)) return 1;
    if (GetEventSeenFlag(256) && !GetEventSeenFlag(26)) return 1;
    if (GetEventFlag(StoryFlag::ZibexClearedTidemarl) && !GetEventSeenFlag(13)) return 1;
    return 0;
}

// Asking can change the answer: in Lumifair act 0 a successful test sets the suppression flag, so
// the next call returns 0. Avoid extra calls, for instance for logging.
uint32_t IsPartnerAllowed() {
    if (PartnerSuppressFlag || CurrentCharacter != Character::Zibex || IsEventRunning()) return 0;
    const int32_t act = CurrentAct;
    switch (CurrentLevel) {
    case Level::Tidemarl:
        return PartnerStoryCondition();
    case Level::Gusteryn:
    case Level::Aerolune:
        return 1;
    case Level::Lumifair:
        if (!PartnerStoryCondition()) return 0;
        if (act == 0) {
            // Allowed on this one test only.
            PartnerSuppressFlag = 1;
            return 1;
        }
        return act == 1 ? 1 : 0;
    case Level::Rushvane:
        return PartnerStoryCondition() && (act == 0 || act == 2) ? 1 : 0;
    case Level::Cindrel:
    case Level::Vinecrypt:
        return PartnerStoryCondition() && (act == 0 || act == 1) ? 1 : 0;
    case Level::Glacimor:
        return act == 0 || act == 1 ? 1 : 0;
    case Level::Jackorra:
        return act != 2 && act != 3 ? 1 : 0;
    case Level::Forgemaw:
        return PartnerStoryCondition();
    default:
        return 0;
    }
}

// Facing is (cos yaw, sin yaw) in x/z, so yaw 0 and distance 10 give a point 10 lower in x. The
// leader's height is used as it is, without looking for ground.
void PlaceBehindLeader(const TaskWork* leader, Vec3* out, float distance) {
    if (leader == nullptr || out == nullptr) return;
    const int32_t yaw = leader->rotation.y;
    *out = {leader->position.x - kvCos(yaw) * distance, leader->position.y,
            leader->position.z - kvSin(yaw) * distance};
}

// Clears both the world velocity and the local speed before asking for flight, so that no earlier
// motion carries over.
void StartPartnerFlyIn() {
    TaskWork* tw = PlayerTaskWorks[kPartnerSlot];
    MotionWork* mw = PlayerMotionWorks[kPartnerSlot];
    if (mw) PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
    if (PlayerWork* pw = PlayerWorks[kPartnerSlot]) pw->localSpeed = {0.0f, 0.0f, 0.0f};
    if (tw) RequestPlayerAction(kPartnerSlot, kRequestFlight);
}

uint32_t CheckPartnerStray(Task* controller, TaskWork* leader, TaskWork* partner) {
    TaskWork* c = controller->work;
    uint16_t& stray = PartnerStrayCounter(c);
    float d = 0.0f;
    VectorDistanceAngle(&leader->position, &partner->position, &d, nullptr);
    // Beyond 1000 he is fetched at once, without the wait below.
    if (d > 1000.0f) {
        stray = 0;
        return 1;
    }
    if (d < 50.0f) {
        stray = 0;
        return 0;
    }
    Vec3 v;
    kvTransformPoint(&kvSavedViewMatrix, &partner->position, &v);
    // A rough on-screen test: view-space x and y are compared with half the screen size directly,
    // with no division by depth. While he passes it he is not counted as strayed.
    if (v.z <= 50.0f && std::fabs(v.x) <= kvDisplay.screenWidth * 0.5f &&
        std::fabs(v.y) <= kvDisplay.screenHeight * 0.5f) {
        stray = 0;
        return 0;
    }
    const uint16_t before = stray++;
    // Only an unbroken run counts, as each return above resets it. From 0, the 302nd pass is the
    // first to see a value of 301 and report him strayed.
    if (before > 300) {
        stray = 0;
        return 1;
    }
    return 0;
}

void PartnerControlTask(Task* task) {
    TaskWork* c = task->work;
    if (c == nullptr) return;
    // With the leader gone the mode falls back to placing, so the partner is set behind the leader
    // when one is present again.
    if (GetPlayerTask(0) == nullptr) c->mode = kPartnerPlace;
    TaskWork* leader = PlayerTaskWorks[0];
    TaskWork* partner = PlayerTaskWorks[kPartnerSlot];
    if (GetPlayerTask(kPartnerSlot) == nullptr || leader == nullptr || partner == nullptr) return;
    // Tested before the switch, so a refusal in any mode parks him in this same pass.
    if (!IsPartnerAllowed()) {
        RequestPlayerAction(kPartnerSlot, kRequestByKind);
        takeSecondPad();
        c->mode = kPartnerHidden;
    }
    if (CollisionInfo* ci = partner->collision) {
        for (uint32_t i = 0; i < ci->entryCount; ++i) ci->entries[i].damage &= ~0x20;
    }
    // Stays false for placing, flying in and hiding. A hidden partner is far beyond 1000 from the
    // leader and would otherwise be fetched back.
    bool strayTest = false;
    switch (c->mode) {
    case kPartnerPlace: {
        ClearPlayerInputFlag(kPartnerSlot);
        PartnerIdleCounter(c) = 0;
        Vec3 p;
        PlaceBehindLeader(leader, &p, 10.0f);
        putPartner(partner, p);
        c->mode = kPartnerComputer;
        c->subMode = 0;
        break;
    }
    case kPartnerFlyIn: {
        ClearPlayerInputFlag(kPartnerSlot);
        Vec3 p = partner->position;
        // Starts him 50 above the camera; without a camera view he takes off from where he is.
        if (CameraView) p = {CameraView->position.x, CameraView->position.y + 50.0f, CameraView->position.z};
        putPartner(partner, p);
        StartPartnerFlyIn();
        const uint32_t jump = ButtonRoleMasks[JumpButtons];
        PlayerPads[kPartnerSlot].held |= jump;
        PlayerPads[kPartnerSlot].pressed |= jump;
        // Steering resumes next pass in its fly state, to match the flight just requested.
        c->subMode = 3;
        c->mode = kPartnerComputer;
        break;
    }
    case kPartnerComputer:
        if (!secondPadTouched(kTouchedComputer)) {
            ClearPlayerInputFlag(kPartnerSlot);
        } else {
            takeSecondPad();
            c->mode = kPartnerSecondPad;
        }
        // Also runs on the pass that hands over to the second pad, so that pass still carries
        // computed input.
        PartnerSteer(task);
        strayTest = true;
        break;
    case kPartnerSecondPad:
        if (!secondPadTouched(kTouchedSecondPad)) {
            // After a touch resets the counter, the 301st untouched pass gives him back to the
            // computer.
            if (++PartnerIdleCounter(c) > 300) {
                ClearPlayerInputFlag(kPartnerSlot);
                c->mode = kPartnerComputer;
            }
        } else {
            takeSecondPad();
            PartnerIdleCounter(c) = 0;
        }
        strayTest = true;
        break;
    case kPartnerHidden: {
        const Vec3 p{leader->position.x, leader->position.y + 1000000.0f, leader->position.z};
        putPartner(partner, p);
        if (IsPartnerAllowed()) c->mode = kPartnerPlace;
        break;
    }
    default:
        break;
    }
    if (strayTest && CheckPartnerStray(task, leader, partner)) {
        RequestPlayerAction(kPartnerSlot, kRequestStop);
        ClearPlayerInputFlag(kPartnerSlot);
        c->mode = kPartnerFlyIn;
    }
}

void PartnerSteer(Task* controller) {
    TaskWork* c = controller->work;
    TaskWork* leader = PlayerTaskWorks[0];
    TaskWork* partner = PlayerTaskWorks[kPartnerSlot];
    if (c == nullptr || leader == nullptr || partner == nullptr) return;
    PlayerWork* lw = PlayerWorks[0];
    PlayerWork* pw = PlayerWorks[kPartnerSlot];
    // A point 5 beside the leader on the partner's side.
    Vec3 n{partner->position.x - leader->position.x, 0.0f, partner->position.z - leader->position.z};
    // With both at the same spot n stays zero and the target is the leader himself. Otherwise a
    // partner 25 away has 20 to go, and one 2 away is steered outwards by 3.
    const float nl = std::sqrt(n.x * n.x + n.z * n.z);
    if (nl > 0.0f) n = {n.x / nl, 0.0f, n.z / nl};
    const Vec3 target{leader->position.x + 5.0f * n.x, leader->position.y, leader->position.z + 5.0f * n.z};
    const float dx = target.x - partner->position.x, dz = target.z - partner->position.z;
    const float dist = std::sqrt(dx * dx + dz * dz);
    int32_t angle = atan2Angle(dz, dx);
    float strength = 0.0f;
    PadState& pad = PlayerPads[kPartnerSlot];
    // Starts from the buttons already in the pad; the states below only add bits, and the result
    // is written back at the end.
    uint32_t held = pad.held;
    uint32_t pressed = pad.pressed;
    const uint32_t jump = ButtonRoleMasks[JumpButtons];
    const uint32_t attack = ButtonRoleMasks[AttackButtons];
    const bool grounded = (partner->flags & kPlayerGroundAny) != 0;
    auto approach = [&] {
        // Full stick from 20 units on, half at 10, and none below 2, where the value would fall
        // under 0.1.
        strength = std::fmin(dist * 0.05f, 1.0f);
        if (strength < 0.1f) strength = 0.0f;
    };
    switch (c->subMode) {
    case 0:
        if (lw && pw) c->subMode = 1;
        break;
    case 1:
        if (lw == nullptr || pw == nullptr) break;
        if (dist >= 40.0f) {
            strength = 1.0f;
        } else if (dist >= 15.0f) {
            // Rises evenly from 0.375 at 15 through 0.5 at 20 to 1 at 40, where it meets the full
            // stick above without a step.
            strength = (dist - 20.0f) * 0.025f + 0.5f;
        } else if (lw->localSpeed.x >= lw->physics[PhysParam::SpeedThreshold9] ||
                   pw->localSpeed.x <= pw->physics[PhysParam::SpeedThreshold10]) {
            const bool still = pw->localSpeed.x == 0.0f && pw->localSpeed.z == 0.0f;
            strength = still && dist >= 1.0f ? 0.005f : 0.0f;
        } else if (MotionWork* mw = PlayerMotionWorks[kPartnerSlot]) {
            // The leader is slow and the partner fast: brake against his motion.
            VectorToAngleStrength(&PlayerMotion(mw)->velocity, &strength, &angle);
        }
        // Jumps after a leader more than 20 higher, but only while that leader is slow.
        if (grounded && leader->position.y > partner->position.y + 20.0f &&
            lw->localSpeed.x < lw->physics[PhysParam::SpeedThreshold10]) {
            pressed |= jump;
            held |= jump;
            c->subMode = 2;
        }
        break;
    case 2:
        approach();
        if (partner->position.y < leader->position.y + 3.0f) {
            const MotionWork* mw = PlayerMotionWorks[kPartnerSlot];
            const float vy = mw ? PlayerMotion(mw)->velocity.y : 0.0f;
            // Jump is held while he rises. Once he falls and is still less than 3 above the
            // leader, a fresh press moves him to the fly state.
            if (vy >= 0.0f) {
                held |= jump;
            } else {
                pressed |= jump;
                held |= jump;
                c->subMode = 3;
            }
        }
        // The sub-mode is tested again because the branch above may just have changed it to 3.
        if (c->subMode == 2 && grounded && !(partner->flags & kPlayerAttack)) c->subMode = 1;
        break;
    case 3:
        approach();
        if (grounded) {
            // Any ground contact ends the fly state and returns him to following.
            c->subMode = 1;
        } else if (dist >= 20.0f || partner->position.y <= leader->position.y) {
            // Jump stays held while he is 20 or more away or not above the leader; once near and
            // above, attack is pressed instead.
            held |= jump;
        } else {
            pressed |= attack;
            held |= attack;
        }
        break;
    default:
        break;
    }
    // Stuck: he has not moved for a second while far from his target.
    const float mx = partner->position.x - c->position.x, my = partner->position.y - c->position.y,
                mz = partner->position.z - c->position.z;
    // The controller's position still holds the partner's place from the last steering pass, so it
    // must be updated after this test. Any movement under 1 unit per pass counts as standing
    // still.
    if (std::sqrt(mx * mx + my * my + mz * mz) < 1.0f) {
        int16_t& stuck = PartnerStuckCounter(c);
        // The count keeps growing while he waits close by, so he may jump as soon as the target is
        // over 30 away.
        if (++stuck > 60 && dist > 30.0f) {
            stuck = 0;
            pressed |= jump;
            held |= jump;
            c->subMode = 2;
        }
    } else {
        PartnerStuckCounter(c) = 0;
    }
    c->position = partner->position;
    c->rotation.x = partner->rotation.x;
    c->rotation.y = partner->rotation.y;
    c->rotation.z = partner->rotation.z;
    pad.pressed = pressed;
    pad.held = held;
    // The stick the player reads, and its raw copy.
    const AnalogEntry stick{static_cast<uint32_t>(angle) & 0xFFFF, strength};
    AnalogTable[kPartnerSlot] = stick;
    // Both tables get the same entry, so readers of either one see the steered stick.
    GatedAnalogTable[kPartnerSlot] = stick;
}
