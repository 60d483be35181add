/*
 * Runs a chain of numbered jump pads for player 0: the pad tasks register collision, count
 * standing time and draw, while the character code calls the chain functions. JumpPanelTable links
 * the two sides, and each pad's mode byte carries the state of the chain. CheckJumpPanelContact
 * says whether a jump may start, LightNextJumpPanel then marks the touched pad used and its
 * successor lit, and JumpPanelJump is called pass after pass to fly to the lit pad. Landing sets
 * every pad back to idle and leaves a short flash, so the next jump needs the contact check and
 * the lighting again.
 */
#include "objects/common/jump_panels.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Indexed by pad number, with the end pad at 0. Pads enter themselves in InitJumpPanel and leave
// in their destructor.
Task* JumpPanelTable[kJumpPanelCount];
// Stage data; null until loaded (nothing is drawn then).
ObjectNode* JumpPanelBodyModel;
// Drawn for pads 1-9 only, so entry 0 of the number texture lists goes unused.
ObjectNode* JumpPanelPlateModel;
TexList* JumpPanelNumberTexlists[kJumpPanelCount];
TexList* JumpLandFlashTexlists[5];

namespace {

constexpr uint8_t kPanelKind = 4;
constexpr float kPanelRadius = 10.3f;
// Caps the standing counter so it can't grow without end; the limit that breaks the chain is the
// much smaller kJumpPanelStandLimit.
constexpr int32_t kStandTimerLimit = 3600;
// Index of the inner cylinder in kNumberedPanel; it has to follow the order of the entries there.
constexpr int32_t kInnerRing = 1;
constexpr float kFlightBaseSpeed = 9.0f;
constexpr float kFlightFastSpeed = 15.0f;
constexpr int32_t kTurnStep = 4096;
// The flash is freed on its ninth exec pass, so the counter is at most 8 when a frame is drawn.
constexpr uint8_t kFlashPasses = 9;
constexpr float kDrawRangeSq = 500.0f * 500.0f;

// Pads 1-9: an outer ring to land on and the inner ring a jump starts from.
const CollisionEntry kNumberedPanel[2] = {
    {0, kShapeOrientedCylinder, 0x77, 0xE0, 0x2400, {0, 1.5f, 0}, 8.2f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeOrientedCylinder, 0x70, 0xE0, 0x2400, {0, 1.5f, 0}, 6.0f, 3.8f, 0, 0, {0, 0, 0}},
};
// The end pad only has to be touched.
const CollisionEntry kEndPanel = {0, kShapeSphere, 0x70, 0xE0, 0x2400, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

uint16_t NumberOf(const TaskWork* tw) { return tw->spareWord; }
// The timer lives in the pad's workIntA. The reference lets JumpPanelExec count in place.
int32_t& StandTimer(TaskWork* tw) { return tw->workIntA; }

// The pad whose collision the player touched last, or null.
Task* TouchedPanel(const TaskWork* player) {
    // Each link may be missing, and the class byte tells a pad from the other objects a player can
    // touch.
    const CollisionInfo* info = player->collision;
    if (info == nullptr || info->lastOther == nullptr) return nullptr;
    Task* owner = info->lastOther->owner;
    if (owner == nullptr || owner->work == nullptr || owner->work->spareByteA != kJumpPanelClass) return nullptr;
    return owner;
}

// The rotation of a pad (z, then x, then y) applied to a vector.
Vec3 TurnedByPanel(const TaskWork* panel, Vec3 v) {
    RotateVectorByObjectAngles(panel, &v);
    return v;
}

// Only the pad's tilt (z, then x): where a landing player stands.
Vec3 TiltedByPanel(const TaskWork* panel, Vec3 v) {
    Matrix m;
    kvLoadIdentity(&m);
    if (panel->rotation.z) kvRotateZ(&m, panel->rotation.z);
    if (panel->rotation.x) kvRotateX(&m, panel->rotation.x);
    kvTransformVector(&m, &v, &v);
    return v;
}

// Centre of the first collision entry, or the plain position when the player has no entries.
Vec3 PlayerCentre(const TaskWork* player) {
    const CollisionInfo* info = player->collision;
    if (info == nullptr || info->entryCount == 0 || info->entries == nullptr) return player->position;
    return CollisionEntryWorldCentre(player, &info->entries[0]);
}

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Call it after the player has been put on the pad, since the flash takes his position but the
// pad's rotation. If no task can be created, the landing simply has no flash.
void CreateLandFlash(const TaskWork* player, const TaskWork* panel) {
    Task* t = CreateTask(kTaskWork, 6, JumpLandFlashStart);
    if (t == nullptr) return;
    t->work->position = player->position;
    t->work->rotation = panel->rotation;
}

void LandOnPanel(TaskWork* player, MotionWork* motion, PlayerWork* pw, const TaskWork* panel) {
    const Vec3 up = TiltedByPanel(panel, {0.0f, 3.3f, 0.0f});
    player->position = {panel->position.x + up.x, panel->position.y + up.y, panel->position.z + up.z};
    player->rotation.x = panel->rotation.x;
    PutPlayerYaw(player, PlayerYaw::AlongObjectX(ObjectYaw(panel->rotation.y)));
    player->rotation.z = panel->rotation.z;
    if (motion != nullptr && pw != nullptr) ClearObjectMotion(motion, pw);
    player->flags |= kPlayerGroundHeld;
    // Frees the pad jumped from to register collision again and unlights this one, so
    // JumpPanelJump returns 0 until LightNextJumpPanel is called again.
    ResetJumpPanelStates();
    CreateLandFlash(player, panel);
}

// Speed for this pass, computed from the last one: 4 becomes 9, 9 becomes 9.5, and so on by halves
// until 15, after which it stays. A player who arrives faster than 15 keeps his speed.
float FlightSpeed(float speed) {
    if (speed < kFlightBaseSpeed) return kFlightBaseSpeed;
    if (speed < kFlightFastSpeed) return speed + 0.5f;
    return speed;
}

// Brings the three angles toward the flight direction by kTurnStep a pass. 16384 is the quarter
// turn used for the flash, so 4096 is 22.5 degrees. For a flight straight along -z the targets are
// a negative quarter turn about x and 0 for the other two.
void TurnToward(TaskWork* player, const Vec3& dir) {
    // Rounding can push a component of the unit vector just past 1, where asin would give NaN,
    // hence the clamp.
    const int32_t tx = land::RadiansToAngle(std::asin(std::fmax(-1.0f, std::fmin(1.0f, dir.z))));
    const int32_t ty = land::RadiansToAngle(std::atan2(dir.x, -dir.z));
    const int32_t tz = -land::RadiansToAngle(std::atan2(dir.x, dir.y));
    player->rotation.x = static_cast<int32_t>(AngleApproach(player->rotation.x, tx, kTurnStep));
    // The three angles together lay him along the flight; the yaw alone is
    // not where he faces.
    PutPlayerYaw(player, PlayerYaw(static_cast<int32_t>(AngleApproach(player->rotation.y, ty, kTurnStep))));
    player->rotation.z = static_cast<int32_t>(AngleApproach(player->rotation.z, tz, kTurnStep));
}

} // namespace

// The fraction is dropped, so 3.7 gives pad 3 and 9.9 gives pad 9, while 10 and -1 give the end
// pad. The negated test also sends NaN to 0, and the range is checked before the cast because
// converting an out-of-range float is undefined.
uint16_t JumpPanelNumber(float parameter) {
    if (!(parameter >= 0.0f) || parameter >= 10.0f) return 0;
    return static_cast<uint16_t>(parameter);
}

void InitJumpPanel(Task* task) {
    TaskWork* tw = task->work;
    tw->spareByteA = kJumpPanelClass;
    // The placement's scale.x carries the pad number, not a size. It is stored once here, and the
    // table slot and the destructor both rely on it staying the same.
    tw->spareWord = JumpPanelNumber(tw->scale.x);
    const uint16_t number = NumberOf(tw);
    if (number == 0) InitCollision(task, &kEndPanel, 1, kPanelKind);
    else InitCollision(task, kNumberedPanel, 2, kPanelKind);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kPanelRadius);
    // A second pad with the same number takes over the slot.
    JumpPanelTable[number] = task;
    task->exec = JumpPanelExec;
    task->display = JumpPanelDisplay;
    task->destructor = JumpPanelDestructor;
}

void JumpPanelExec(Task* task) {
    // Once this returns true the task is gone and must not be touched.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Player 0 standing on pads 2-9 is timed; anything else starts over.
    const CollisionInfo* info = tw->collision;
    const CollisionInfo* other = info != nullptr ? info->lastOther : nullptr;
    const Task* owner = other != nullptr ? other->owner : nullptr;
    const bool player0 = other != nullptr && other->kind == 0 && owner != nullptr && owner->work != nullptr &&
                         PlayerSlotOf(owner->work) == 0;
    int32_t& timer = StandTimer(tw);
    // Pad 1 is left out, so the player may wait on the start pad as long as he likes.
    if (player0 && NumberOf(tw) > 1) {
        if (timer < kStandTimerLimit) ++timer;
    } else {
        timer = 0;
    }
    // A pad jumped from takes no landing until the chain is reset.
    if (tw->mode != kJumpPanelUsed) RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
    JumpPanelDisplay(task);
}

void JumpPanelDisplay(Task* task) {
    // Exec calls this too, so drawing is skipped while further logic passes are pending.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    if (PlayerTaskWorks[0] == nullptr || CameraView == nullptr) return;
    const Vec3& c = CameraView->position;
    const float dx = c.x - tw->position.x, dy = c.y - tw->position.y, dz = c.z - tw->position.z;
    // Compares squares to spare the root: a camera off by 300 and 400 on two axes gives 250000 and
    // still draws.
    if (dx * dx + dy * dy + dz * dz > kDrawRangeSq) return;
    const uint16_t number = NumberOf(tw);
    // The end pad stays invisible unless a global stop flag is set.
    if (number == 0 && !GetGlobalStopFlags()) return;
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (number != 0 && JumpPanelPlateModel != nullptr && JumpPanelNumberTexlists[number] != nullptr) {
        SetTexlist(JumpPanelNumberTexlists[number]);
        DrawObjectTree(JumpPanelPlateModel);
    }
    if (JumpPanelBodyModel != nullptr && SetLevelTexlist()) DrawObjectTree(JumpPanelBodyModel);
    kvPopMatrix1();
    ResetMaterial();
}

void JumpPanelDestructor(Task* task) {
    const uint16_t number = NumberOf(task->work);
    // Clears the slot only if it still holds this pad; otherwise a duplicate that took the number
    // over would drop out of the chain.
    if (number < kJumpPanelCount && JumpPanelTable[number] == task) JumpPanelTable[number] = nullptr;
}

void ResetJumpPanelTable() {
    for (Task*& t : JumpPanelTable) t = nullptr;
}

void ResetJumpPanelStates() {
    for (Task* t : JumpPanelTable) {
        if (t != nullptr && t->work != nullptr) t->work->mode = kJumpPanelIdle;
    }
}

// Every result but 1 resets the pad states. The end pad is tested first, as it has neither an
// inner ring nor a time limit. On pads 2-9 a count of 29 still allows the jump and 30 refuses it.
int32_t CheckJumpPanelContact(TaskWork* player) {
    if (player == nullptr || PlayerSlotOf(player) != 0) return 0;
    if (Task* panel = TouchedPanel(player)) {
        TaskWork* pw = panel->work;
        if (NumberOf(pw) == 0) {
            ResetJumpPanelStates();
            return -1;
        }
        if (player->collision->lastOtherEntry == kInnerRing && StandTimer(pw) < kJumpPanelStandLimit) return 1;
    }
    ResetJumpPanelStates();
    return 0;
}

// Touching pad 3 makes 3 used and 4 lit. If 4 is not placed, pad 0 is lit, even when a pad 5
// exists.
void LightNextJumpPanel(TaskWork* player) {
    ResetJumpPanelStates();
    Task* panel = player != nullptr ? TouchedPanel(player) : nullptr;
    if (panel == nullptr) return;
    panel->work->mode = kJumpPanelUsed;
    const uint16_t number = NumberOf(panel->work);
    // Pad 9 has no successor; the test keeps the index inside the ten entries.
    Task* next = number != 9 ? JumpPanelTable[number + 1] : nullptr;
    // Past the last numbered pad the flight goes to the end pad.
    if (next == nullptr) next = JumpPanelTable[0];
    if (next != nullptr && next->work != nullptr) next->work->mode = kJumpPanelLit;
}

// One pass of the flight. It aims from the player's centre at a point above the lit pad, along the
// pad's own up direction. With 100 units left and a speed of 12 he moves 12.5 and the result is
// 11, because the distance is measured before the move.
int32_t JumpPanelJump(TaskWork* player, MotionWork* motion, PlayerWork* pw) {
    if (player == nullptr || motion == nullptr || pw == nullptr) return 0;
    // A chain always places its end pad 0, so a gap in the numbers ends it.
    Task* lit = nullptr;
    for (Task* t : JumpPanelTable) {
        if (t == nullptr) break;
        if (t->work != nullptr && t->work->mode == kJumpPanelLit) {
            lit = t;
            break;
        }
    }
    if (lit == nullptr) return 0;
    const TaskWork* panel = lit->work;
    const Vec3 lift = TurnedByPanel(panel, {0.0f, pw->physics[PhysParam::DisplayHeightOffset] + 3.8f, 0.0f});
    const Vec3 target = {panel->position.x + lift.x, panel->position.y + lift.y, panel->position.z + lift.z};
    const Vec3 from = PlayerCentre(player);
    const Vec3 v = {target.x - from.x, target.y - from.y, target.z - from.z};
    const float distance = Length(v);
    PlayerMotionWork* mw = PlayerMotion(motion);
    const float speed = Length(mw->velocity);
    Vec3 dir = {0.0f, 0.0f, 0.0f};
    // A zero distance leaves the direction zero instead of dividing by it; the landing test below
    // then always holds.
    if (distance != 0.0f) dir = {v.x / distance, v.y / distance, v.z / distance};
    // Lands when the last pass's speed covers the rest. With 5 left and no speed he moves 9,
    // overshoots by 4, and lands on the next pass since 4 is below 9.
    if (distance <= speed) {
        LandOnPanel(player, motion, pw, panel);
        return 0;
    }
    const float fly = FlightSpeed(speed);
    mw->velocity = {dir.x * fly, dir.y * fly, dir.z * fly};
    player->position.x += mw->velocity.x;
    player->position.y += mw->velocity.y;
    player->position.z += mw->velocity.z;
    TurnToward(player, dir);
    // The velocity itself stays in world space; a copy is converted, after the turn, so that it
    // matches the player's new orientation.
    Vec3 local = mw->velocity;
    WorldVectorToPlayerFrame(player, &local);
    pw->localSpeed = local;
    return static_cast<int32_t>(distance * (1.0f / 9.0f));
}

uint32_t IsOnJumpPanelStart(TaskWork* player) {
    return player != nullptr && PlayerSlotOf(player) == 0 && TouchedPanel(player) != nullptr ? 1 : 0;
}

// Looks for the pad in the used state, the one jumped from, and not for the lit target. 0 means
// that no numbered pad is in use.
int32_t GetLitJumpPanelIndex() {
    for (int32_t n = kJumpPanelCount - 1; n >= 1; --n) {
        const Task* t = JumpPanelTable[n];
        if (t != nullptr && t->work != nullptr && t->work->mode == kJumpPanelUsed) return n;
    }
    return 0;
}

// ---- landing flash ----

void JumpLandFlashStart(Task* task) {
    task->exec = JumpLandFlashExec;
    task->display = JumpLandFlashDisplay;
    JumpLandFlashDisplay(task);
}

// Counting from 0, the start pass and eight exec passes draw, and the ninth frees the task.
void JumpLandFlashExec(Task* task) {
    TaskWork* tw = task->work;
    ++tw->spareByteB;
    if (tw->spareByteB < kFlashPasses) {
        JumpLandFlashDisplay(task);
        return;
    }
    FreeTask(task);
}

void JumpLandFlashDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    // Two passes per frame: counts 0 and 1 show frame 0, 6 and 7 show frame 3, and 8 alone shows
    // frame 4.
    const int frame = tw->spareByteB / 2;
    if (frame > 4 || JumpLandFlashTexlists[frame] == nullptr) return;
    static const SpriteFrame kFlashFrame = {};
    const Sprite s = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, JumpLandFlashTexlists[frame], &kFlashFrame};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Adds the flash to what is behind it. The usual alpha blending is set again at the end, or
    // later drawing would be additive too.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, 16384); // lies flat on the pad
    DrawWorldSprite(&s, SpriteInModel{}, 0, 0);
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}
