// The parts of a character module that every character shares.
#include "characters/frame/character_frame.h"

#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/vector.h"
#include "core/flow/stage.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/check_pass.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {
// Select motions named by the modules once the character library is bound;
// each list ends at its null entry.
Action* const kNoSelectActions[1] = {nullptr};
constexpr uint32_t kZibexSelectBlends[3] = {0, 0, 8};
constexpr uint32_t kTorvySelectBlends[3] = {0, 0, 1};
constexpr uint32_t kBrakklodSelectBlends[3] = {0, 0, 8};
constexpr uint32_t kRynSelectBlends[3] = {0, 0, 0};
constexpr uint32_t kGubSelectBlends[4] = {0, 0, 8, 8};
constexpr uint32_t kQ702SelectBlends[4] = {0, 0, 8, 0};
} // namespace

// The last row stands for the last story's figure, which has no main of its own.
CharacterMainRow CharacterMainTable[kCharacterMainRows] = {
    {ZibexMain, nullptr, kNoSelectActions, kZibexSelectBlends},
    {TorvyMain, nullptr, kNoSelectActions, kTorvySelectBlends},
    {BrakklodMain, nullptr, kNoSelectActions, kBrakklodSelectBlends},
    {RynMain, nullptr, kNoSelectActions, kRynSelectBlends},
    {GubMain, nullptr, kNoSelectActions, kGubSelectBlends},
    {Q702Main, nullptr, kNoSelectActions, kQ702SelectBlends},
    {nullptr, nullptr, kNoSelectActions, nullptr},
};
static TaskWork* LastPlayerTaskWork;
static PlayerWork* LastPlayerWork;
uint8_t SuperFormLightFlag;

// Puts the character number in bits 8 to 15 of objectWord and keeps the other bits: 0x0001 with
// character 2 becomes 0x0201. The number must stay below 256, since higher bits would land outside
// the cleared byte. On null the task has been freed, so the caller must return without touching tw
// or mw again.
PlayerWork* InitCharacterSlot(Task* task, TaskWork* tw, MotionWork* mw, uint16_t character) {
    tw->objectWord = (tw->objectWord & ~0xFF00u) | (static_cast<uint32_t>(character) << 8);
    if (InitPlayerSlot(PlayerSlotOf(tw), task) == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    return PlayerMotion(mw)->player;
}

// Run this before a character's own code for the pass, because it refreshes the ground flag from
// the current support and speed. A null result means the slot has no player, and the flags are
// then left as they were.
PlayerWork* BeginCharacterPass(TaskWork* tw, MotionWork* mw) {
    PlayerWork* pw = PlayerMotion(mw)->player;
    if (pw == nullptr) return nullptr;
    LastPlayerTaskWork = tw;
    LastPlayerWork = pw;
    // Standing on an object counts as ground only while the player is not rising, so an upward
    // velocity releases him even if the support flag is still set.
    if ((tw->flags & kPlayerObjectSupport) && PlayerMotion(mw)->velocity.y <= 0.0f) {
        tw->flags |= kPlayerGroundHeld;
    } else {
        tw->flags &= ~kPlayerGroundHeld;
    }
    return pw;
}

bool PlayerMotionEnded(const PlayerWork* pw, uint16_t m) {
    const MotionStateRecord& s = pw->motion;
    // Once the player has moved on, the motion counts as ended only if it was the one just before.
    // While m is still current but another motion is requested, the answer is false.
    if (s.current != m || s.requested != m) return s.previous == m && s.current != m;
    if (s.endFlag) return true;
    const PlayerMotionEntry* e = s.table ? &s.table[m] : nullptr;
    const float n = e && e->action && e->action->motion ? static_cast<float>(e->action->motion->frameCount) : 0.0f;
    // Frames count from 0, so a motion of 30 frames ends at frame 29. Without a table, action or
    // motion the length is 0 and only the end flag can report an end.
    return n > 0.0f && s.frame >= n - 1.0f;
}

// Rewrites the low four bits of the first collision entry's damage byte and keeps the upper four.
// Defence is shifted up two bits before its mask, so a defence of 2 goes in as 8. Without
// collision entries nothing happens.
void SetBodyStrength(TaskWork* tw, uint8_t attack, uint8_t defence) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount == 0 || c->entries == nullptr) return;
    uint8_t& d = c->entries[0].damage;
    d = static_cast<uint8_t>((d & 0xF0) | (attack & kDamageAttackMask) | ((defence << 2) & kDamageDefenceMask));
}

void SetShapeEnabled(TaskWork* tw, uint32_t index, bool on) {
    if (on) {
        EnableCollisionEntry(tw, index);
    } else {
        DisableCollisionEntry(tw, index);
    }
}

// Moves the first collision entry to the character's position plus his display height offset. The
// offset is turned by the body's matrix first, so the shape follows him when he is tilted.
void TorvyHelperA(TaskWork* tw, PlayerWork* pw) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount == 0 || c->entries == nullptr) return;
    Vec3 up{0.0f, pw->physics[PhysParam::DisplayHeightOffset], 0.0f};
    SetupObjectMatrix(tw, &up);
    c->entries[0].centre = {tw->position.x + up.x, tw->position.y + up.y, tw->position.z + up.z};
}

void TorvyHelperB(TaskWork* tw, PlayerWork* pw) {
    // Below the speed threshold no sound is asked for at all.
    if (pw->localSpeed.x < pw->physics[PhysParam::SpeedThreshold9]) return;
    uint32_t sound = 729;
    if (CurrentLevel == Level::Glacimor) {
        const uint32_t ground = pw->groundQuery.aboveFlags;
        // The flags are compared as a whole value, not tested bit by bit, so 4 and 8 set together,
        // 12, take the default 226.
        sound = ground == 4 ? 225 : ground == 8 ? 227 : 226;
    }
    PlayPlayerSoundWhileInMode(sound, PlayerSlotOf(tw), static_cast<uint16_t>(tw->mode));
}

// The pole's turn per pass from the climbing motion's frame: an ease in and
// out over frames 4 to 28, scaled so a whole turn takes the same distance on
// every pole radius.
int32_t TorvyHelperC(const Task* pole, float frame) {
    int32_t k = 256;
    const float r = HeldObjectRadius(pole);
    // A whole turn is 65536, so this makes the pole's surface pass 0.6 units per pass at full
    // speed whatever the radius. A radius of 3 gives 65536 / 31.416, about 2086; a radius of 0
    // keeps the default 256.
    if (r != 0.0f) k = static_cast<int32_t>(65536.0f / (r * 10.47197f));
    const float f = frame;
    if (f <= 4.0f || f >= 28.0f) return 0;
    // Both slopes span ten frames, so they meet the flat part without a jump. With k at 2086,
    // frame 9 gives half of it, 1043, and so does frame 23 on the way down.
    if (f <= 14.0f) return static_cast<int32_t>((f - 4.0f) * k * 0.1f);
    if (f < 18.0f) return k;
    return static_cast<int32_t>((28.0f - f) * k * 0.1f);
}

// Returns 1 while a scene steers the player and 0 when he is free. Modes 1 to 4 only raise the
// flag, modes 5 and 6 set the yaw and leave the flag alone, and any other mode, or no control
// block, clears it.
uint32_t CheckPlayerAutoMove(TaskWork* tw) {
    PlayerControlWork* c = tw->control;
    const uint8_t mode = c ? c->autoMoveMode : 0;
    const uint8_t slot = PlayerSlotOf(tw);
    if (mode >= 1 && mode <= 4) {
        tw->flags |= kPlayerAutoMove;
        return 1;
    }
    if (mode == 5) {
        // The event hands a heading, here measured on from his present yaw.
        SetPlayerYaw(slot, PlayerYaw::FromHeading(Heading(c->turnAngles[1] + tw->rotation.y)));
        return 1;
    }
    if (mode == 6) {
        // Here the angle is the heading itself, with nothing added from the present rotation,
        // unlike mode 5.
        SetPlayerYaw(slot, PlayerYaw::FromHeading(Heading(c->turnAngles[1])));
        return 1;
    }
    tw->flags &= ~kPlayerAutoMove;
    return 0;
}

// Zibex's and Torvy's take on a scene's automatic move: the moves go
// through the framework as for everyone, but a turn turns the way they face
// by the scene's angle, from where they face now.
uint32_t ApplyEventFacing(TaskWork* tw) {
    const PlayerControlWork* c = tw->control;
    // Only mode 5 is handled differently. Everything else, a missing control block included, goes
    // to CheckPlayerAutoMove, which also clears the flag when no mode is active.
    if (c == nullptr || c->autoMoveMode != 5) return CheckPlayerAutoMove(tw);
    const Heading now = Heading::FromPlayerYaw(YawOfPlayer(tw));
    SetPlayerYaw(PlayerSlotOf(tw), PlayerYaw::FromHeading(now.Turned(c->turnAngles[1])));
    return 1;
}

// Turns a vector by the ramp's z, y and x angles and a further half turn about y. For a ramp with
// no rotation only the half turn remains, so (x, y, z) becomes (-x, y, -z). The order of the turns
// matters as soon as two angles are set.
Vec3 TurnOffRamp(const TaskWork* ramp, const Vec3& v) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, ramp->rotation.z);
    kvRotateY(&m, ramp->rotation.y);
    kvRotateX(&m, ramp->rotation.x);
    kvRotateY(&m, 32768);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// Buttons come from the pad named by port, but the stick comes from the pad of the player's own
// slot. Each pass moves him 5 units whatever the deflection.
void FreeMoveWithPad(TaskWork* tw, int32_t port) {
    const PadState& pad = PlayerPads[port & 7];
    if (pad.pressed & 0x02) SetStartPosition(tw);
    const PadState& stickPad = PlayerPads[PlayerSlotOf(tw) & 7];
    const int32_t x = stickPad.x1 * 256;
    const int32_t y = stickPad.y1 * 256;
    // The stick value is scaled by 256 first, so the dead zone ends at a raw 12: 12 gives 3072 and
    // is ignored, 13 gives 3328 and moves.
    const bool deflected = x < -3072 || x > 3072 || y < -3072 || y > 3072;
    if (!deflected) return;
    if (!(pad.held & 0x400)) {
        const int32_t a = static_cast<int32_t>(std::atan2(static_cast<float>(y), static_cast<float>(x)) *
                                               (32768.0f / 3.14159265f));
        const int32_t cameraYaw = CameraView ? CameraView->rotation.y : 0;
        // The stick's angle is measured from the camera's yaw, so directions follow the view. At
        // camera yaw 0, a stick pushed along +x gives d = 0 and moves him along +x.
        const int32_t d = -cameraYaw - a;
        tw->position.x += 5.0f * kvCos(d);
        tw->position.z += 5.0f * kvSin(d);
    } else if (y > 0) {
        tw->position.y -= 5.0f;
    } else if (y < 0) {
        tw->position.y += 5.0f;
    }
}

void DebugFreeMove(TaskWork* tw) { FreeMoveWithPad(tw, 0); }

// ---- head control ----

ObjectNode* ZibexSecondHeadNode;
// The world direction to the last target followed, used when that target is gone. There is one
// copy for all heads with kHeadKeepLastForward, and it points along +x until a target has been
// seen.
static Vec3 GubLastLookDirection{1.0f, 0.0f, 0.0f};

// Angles count 65536 to a whole turn, so a limit of 8192 is 45 degrees and 6144 is 33.75.
const HeadControlMember ZibexHeadMember = {
    {8192, -8192, 1024, -6144, 512, -6912, 6912, -512, 2048, -3328}, kHeadRotationStyle, kHeadCopyToSecondHead, {}, {}};
// The two vectors are the normals of the planes the eyes slide on in PlaceEyesOnFace. They mirror
// each other in z, one for each side of the face.
const HeadControlMember TorvyHeadMember = {{6144, -6144, 1024, -6144, 512, -4096, 4096, -512, 1024, -2048},
                                           kHeadPositionStyle,
                                           kHeadLookPointOnly,
                                           {0.932285f, 0.061793f, 0.356407f},
                                           {0.932285f, 0.061793f, -0.356407f}};
const HeadControlMember BrakklodHeadMember = {
    {8192, -8192, 1024, -6144, 512, -6912, 6912, -512, 2048, -3328}, kHeadRotationStyle, 0, {}, {}};
const HeadControlMember RynHeadMember = {
    {8192, -8192, 1024, -6144, 512, -2048, 2048, -512, 2048, -3328}, kHeadRotationStyle, 0, {}, {}};
const HeadControlMember GubHeadMember = {{6144, -6144, 1024, -6144, 1024, -1024, 1024, -1024, 1024, -1024},
                                         kHeadPositionStyle,
                                         kHeadKeepLastForward,
                                         {0.893132f, -0.339211f, 0.295384f},
                                         {0.893042f, -0.339211f, -0.295656f}};
const HeadControlMember OssraHeadMember = {
    {8192, -8192, 1024, -6144, 512, -6912, 6912, -512, 2048, -3328}, kHeadRotationStyle, kHeadCameraOnButton, {}, {}};

namespace {

// Look modes of the head task.
constexpr int8_t kHeadSetUp = 0;
// HeadControlPass chooses among these three modes again on every pass after set-up, so storing one
// of them from outside has no lasting effect.
constexpr int8_t kHeadFollowTurn = 1;
constexpr int8_t kHeadLookAtCamera = 2;
constexpr int8_t kHeadLookRecord = 3;

// Null both for a task without motion work and for one whose block a restore function has already
// freed.
HeadControlWork* headWorkOf(Task* t) { return t->motionWork ? t->motionWork->As<HeadControlSlot>()->work : nullptr; }

void saveRotation(const ObjectNode* n, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = n ? n->rotation[i] : 0;
}

void restoreRotation(ObjectNode* n, const int32_t in[3]) {
    if (n == nullptr) return;
    for (int i = 0; i < 3; ++i) n->rotation[i] = in[i];
}

void setLimits(PlayerLookRecord& l, const HeadControlLimits& m) {
    l.headYawMax = m.headYawMax;
    l.headYawMin = m.headYawMin;
    l.headPitchMax = m.headPitchMax;
    l.headPitchMin = m.headPitchMin;
    l.eye1YawMax = m.eyeAYawMax;
    l.eye1YawMin = m.eyeAYawMin;
    l.eye2YawMax = m.eyeBYawMax;
    l.eye2YawMin = m.eyeBYawMin;
    l.eyePitchMax = m.eyePitchMax;
    l.eyePitchMin = m.eyePitchMin;
}

// Looks start from the centre of the first collision entry when there is one, otherwise from the
// character's position.
Vec3 bodyCentre(const TaskWork* tw) {
    if (tw->collision && tw->collision->entryCount && tw->collision->entries) return tw->collision->entries[0].centre;
    return tw->position;
}

// The yaw and pitch of a direction against the character's facing.
void anglesToward(const TaskWork* tw, Vec3 dir, int32_t* yaw, int32_t* pitch) {
    // A model faces +x in its own space, so turning +x by the body's matrix gives the facing in
    // the world that dir is measured against.
    Vec3 forward{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(tw, &forward);
    int32_t out[3] = {0, 0, 0};
    CalcLookAngles(&dir, &forward, out);
    *yaw = out[1];
    *pitch = out[2];
}

Vec3 toward(const Vec3& from, const Vec3& to) { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

// What the look record of the player's control asks for.
void lookRecordAngles(TaskWork* tw, const HeadControlMember& m, int32_t* yaw, int32_t* pitch) {
    *yaw = *pitch = 0;
    PlayerControlWork* c = tw->control;
    if (c == nullptr) return;
    const Vec3 from = bodyCentre(tw);
    switch (c->lookMode) {
    case 1:
        anglesToward(tw, toward(from, c->lookPoint), yaw, pitch);
        break;
    case 2:
        // The scripts hand this mode a world point beside the actor.
        anglesToward(tw, toward(from, c->lookDirection), yaw, pitch);
        break;
    case 3: {
        Task* target = c->lookTarget;
        if (target == nullptr || target->work == nullptr) {
            // With the target gone, one kind of head holds the last direction and another looks
            // straight ahead but keeps the mode. The rest clear the mode, so from the next pass
            // the head follows the body's turn again.
            if (m.flags & kHeadKeepLastForward) {
                anglesToward(tw, GubLastLookDirection, yaw, pitch);
            } else if (!(m.flags & kHeadLookPointOnly)) {
                c->lookMode = 0;
            }
            return;
        }
        const TaskWork* t = target->work;
        Vec3 off = c->lookDirection;
        // The offset is normally given in the target's own space and turns with it, so it stays on
        // the same part of the target. Heads with kHeadLookPointOnly add it unturned.
        if (!(m.flags & kHeadLookPointOnly)) SetupObjectMatrix(t, &off);
        const Vec3 d = toward(from, {t->position.x + off.x, t->position.y + off.y, t->position.z + off.z});
        if (m.flags & kHeadKeepLastForward) GubLastLookDirection = d;
        anglesToward(tw, d, yaw, pitch);
        break;
    }
    default:
        break;
    }
}

// Records how the nodes stand before anything moves them and installs the destructor that undoes
// the same kind of change: eye positions for the position style, eye rotations for the other.
// Mixing the two would leave the eyes displaced when the task ends.
void setUp(Task* task, HeadControlWork* w, const HeadControlMember& m) {
    PlayerLookRecord& l = w->look;
    saveRotation(l.headNode, w->savedHead);
    if (m.style == kHeadPositionStyle) {
        for (int i = 0; i < 3; ++i) {
            w->savedEyeA[i] = 0;
            w->savedEyeB[i] = 0;
        }
        if (l.eye1Node) w->restEyeA = l.eye1Node->position;
        if (l.eye2Node) w->restEyeB = l.eye2Node->position;
        task->destructor = RestoreHeadNodesByPosition;
    } else {
        saveRotation(l.eye1Node, w->savedEyeA);
        saveRotation(l.eye2Node, w->savedEyeB);
        task->destructor = RestoreHeadNodes;
    }
    setLimits(l, m.limits);
}

void clampEyes(PlayerLookRecord& l, const HeadControlMember& m, HeadControlWork* w) {
    if (m.style == kHeadRotationStyle) {
        ClampEyeAngles(&l);
        return;
    }
    // The eyes of this style move over the face instead of turning.
    ObjectNode* a = l.eye1Node;
    ObjectNode* b = l.eye2Node;
    // The eye nodes are taken out for this call so that it works on the angles alone. They must be
    // back before PlaceEyesOnFace, which skips a null node.
    l.eye1Node = l.eye2Node = nullptr;
    ClampEyeAngles(&l);
    l.eye1Node = a;
    l.eye2Node = b;
    PlaceEyesOnFace(w, m);
}

} // namespace

void PlaceEyesOnFace(HeadControlWork* w, const HeadControlMember& m) {
    const PlayerLookRecord& l = w->look;
    struct Eye {
        ObjectNode* node;
        Vec3 rest;
        Vec3 normal;
        int32_t yaw, pitch;
    };
    // Each pass starts again from the stored rest positions, never from where the nodes are now,
    // so small errors do not build up.
    const Eye eyes[2] = {{l.eye1Node, w->restEyeA, m.eyeNormalA, l.eye1Yaw, l.eye1Pitch},
                         {l.eye2Node, w->restEyeB, m.eyeNormalB, l.eye2Yaw, l.eye2Pitch}};
    for (const Eye& e : eyes) {
        if (e.node == nullptr) continue;
        // The rest position turned by the eye's z angle, then its y angle.
        const Vec3 p = e.rest;
        const float cz = kvCos(e.pitch), sz = kvSin(e.pitch);
        const Vec3 r1{p.x * cz - p.y * sz, p.x * sz + p.y * cz, p.z};
        const float cy = kvCos(e.yaw), sy = kvSin(e.yaw);
        // A rest point of (1, 0, 0) with a yaw of 16384, a quarter turn, gives (0, 0, -1).
        Vec3 d{r1.x * cy + r1.z * sy, r1.y, -r1.x * sy + r1.z * cy};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len == 0.0f) continue;
        d = {d.x / len, d.y / len, d.z / len};
        // The eye goes where the line from the origin along the turned direction meets the plane
        // through its rest position. With both angles at 0 that is the rest position itself, so
        // the eye slides over a flat patch and never leaves it.
        const KvLine line{{0.0f, 0.0f, 0.0f}, d};
        const KvPlane plane{p, e.normal};
        Vec3 out = p;
        kvIntersectLinePlane(&line, &plane, &out);
        e.node->position = out;
    }
}

void TorvyPlaceEyes(HeadControlWork* w) { PlaceEyesOnFace(w, TorvyHeadMember); }
void GubPlaceEyes(HeadControlWork* w) { PlaceEyesOnFace(w, GubHeadMember); }

// Returns 1 once the task exists and 0 if the task or its block could not be made. The nodes come
// in the order head, first eye, second eye, and a null array leaves all three null. The task owns
// the block; the restore function that setUp installs frees it.
uint32_t CreateHeadControl(uint8_t slot, ObjectNode* const nodes[3], TaskFunc exec) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 2, exec);
    if (t == nullptr) return 0;
    auto* w = static_cast<HeadControlWork*>(AllocMemoryZero(1, sizeof(HeadControlWork)));
    if (w == nullptr || t->motionWork == nullptr) {
        FreeMemory(w);
        FreeTask(t);
        return 0;
    }
    t->motionWork->As<HeadControlSlot>()->work = w;
    t->work->objectWord = slot;
    w->look.headNode = nodes ? nodes[0] : nullptr;
    w->look.eye1Node = nodes ? nodes[1] : nullptr;
    w->look.eye2Node = nodes ? nodes[2] : nullptr;
    return 1;
}

uint32_t CreateZibexHeadControl(uint8_t slot, ObjectNode* const nodes[3]) {
    return CreateHeadControl(slot, nodes, ZibexHeadControlTask);
}

void RestoreHeadNodes(Task* task) {
    HeadControlWork* w = headWorkOf(task);
    if (w == nullptr) return;
    restoreRotation(w->look.headNode, w->savedHead);
    restoreRotation(w->look.eye1Node, w->savedEyeA);
    restoreRotation(w->look.eye2Node, w->savedEyeB);
    // The saved angles live in this block, so it can go only after the nodes are restored.
    // Clearing the pointer makes a second call do nothing.
    FreeMemory(w);
    task->motionWork->As<HeadControlSlot>()->work = nullptr;
}

void RestoreHeadNodesByPosition(Task* task) {
    HeadControlWork* w = headWorkOf(task);
    if (w == nullptr) return;
    restoreRotation(w->look.headNode, w->savedHead);
    if (w->look.eye1Node) w->look.eye1Node->position = w->restEyeA;
    if (w->look.eye2Node) w->look.eye2Node->position = w->restEyeB;
    FreeMemory(w);
    task->motionWork->As<HeadControlSlot>()->work = nullptr;
}

// One pass of a head: pick what to look at, turn the head as far as its limits allow, then give
// the eyes what is left. The first pass only records the rest pose and moves nothing. The task
// frees itself once the player's slot is empty.
void HeadControlPass(Task* task, const HeadControlMember& m) {
    TaskWork* own = task->work;
    HeadControlWork* w = headWorkOf(task);
    const uint8_t slot = static_cast<uint8_t>(own->objectWord & 7);
    TaskWork* tw = PlayerTaskWorks[slot];
    if (tw == nullptr || w == nullptr) {
        FreeTask(task);
        return;
    }
    PlayerLookRecord& l = w->look;
    if (own->mode == kHeadSetUp) {
        setUp(task, w, m);
        own->mode = kHeadFollowTurn;
        return;
    }
    const bool looking = tw->control != nullptr && tw->control->lookMode != 0;
    own->mode = looking ? kHeadLookRecord : kHeadFollowTurn;
    // The button counts only while no scene is directing the look, so a look record outranks it.
    if ((m.flags & kHeadCameraOnButton) && !looking && (PlayerPads[slot].held & 0x100)) own->mode = kHeadLookAtCamera;
    int32_t yaw = 0;
    int32_t pitch = 0;
    if (own->mode == kHeadFollowTurn) {
        // The head leads a turn: it looks where the body is turning to.
        const PlayerMotionWork* mw = PlayerMotion(PlayerMotionWorks[slot]);
        // The head aims at the gap between the present yaw and the wanted one, so it returns to
        // the middle as the body completes the turn.
        l.headTargetYaw = mw ? -AngleDiff(tw->rotation.y, mw->wantedYaw) : 0;
        l.headTargetPitch = 0;
        l.eyeTargetYaw = 0;
        l.eyeTargetPitch = 0;
        ClampHeadAngles(&l);
        clampEyes(l, m, w);
    } else {
        if (own->mode == kHeadLookAtCamera) {
            const Vec3 cam = CameraView ? CameraView->position : bodyCentre(tw);
            anglesToward(tw, toward(bodyCentre(tw), cam), &yaw, &pitch);
        } else {
            lookRecordAngles(tw, m, &yaw, &pitch);
        }
        l.headTargetYaw = -yaw;
        l.headTargetPitch = pitch;
        ClampHeadAngles(&l);
        // The head's yaw runs opposite to the measured one, so this sum is the part the head did
        // not cover, which is why the head is clamped first. For a yaw of 10000 with the head
        // stopped at -8192, the eyes are asked for 1808.
        l.eyeTargetYaw = l.headYaw + yaw;
        l.eyeTargetPitch = pitch - l.headPitch;
        clampEyes(l, m, w);
    }
    // Only the y and z turns are copied, and only for slot 0 when the second head is a different
    // node.
    if ((m.flags & kHeadCopyToSecondHead) && slot == 0 && ZibexSecondHeadNode && l.headNode &&
        ZibexSecondHeadNode != l.headNode) {
        ZibexSecondHeadNode->rotation[1] = l.headNode->rotation[1];
        ZibexSecondHeadNode->rotation[2] = l.headNode->rotation[2];
    }
}

void ZibexHeadControlTask(Task* task) { HeadControlPass(task, ZibexHeadMember); }
void TorvyHeadControlTask(Task* task) { HeadControlPass(task, TorvyHeadMember); }
void BrakklodHeadControlTask(Task* task) { HeadControlPass(task, BrakklodHeadMember); }
void RynHeadControlTask(Task* task) { HeadControlPass(task, RynHeadMember); }
void GubHeadControlTask(Task* task) { HeadControlPass(task, GubHeadMember); }
void OssraHeadControlTask(Task* task) { HeadControlPass(task, OssraHeadMember); }

namespace character {

uint8_t SlotOf(const TaskWork* tw) { return PlayerSlotOf(tw); }
bool OnGround(const TaskWork* tw) { return (tw->flags & kPlayerGroundAny) != 0; }
float Value(const PlayerWork* pw, int n) { return pw->physics[n]; }
// The result is the masked button bits, not 0 or 1, so test it against zero.
uint32_t Held(const TaskWork* tw, int role) { return PlayerPads[SlotOf(tw) & 7].held & ButtonRoleMasks[role]; }
uint32_t Pressed(const TaskWork* tw, int role) { return PlayerPads[SlotOf(tw) & 7].pressed & ButtonRoleMasks[role]; }
bool StickInput(const TaskWork* tw) { return GetPlayerAnalogInput(tw, nullptr, nullptr) != 0; }

} // namespace character

// ---- held objects ----

void SetHeldObjectVelocity(Task* object, const Vec3& v) {
    if (object && object->motionWork) object->motionWork->As<ObjectMotionWork>()->velocity = v;
}

void AddHeldObjectVelocity(Task* object, const Vec3& v) {
    if (object == nullptr || object->motionWork == nullptr) return;
    Vec3& velocity = object->motionWork->As<ObjectMotionWork>()->velocity;
    velocity = {velocity.x + v.x, velocity.y + v.y, velocity.z + v.z};
}

// Reads the motion work as a HeldPoleRecord, so the object should be a pole. The 0 for a missing
// object makes TorvyHelperC use its default turn.
float HeldObjectRadius(const Task* object) {
    return object && object->motionWork ? object->motionWork->As<HeldPoleRecord>()->hangRadius : 0.0f;
}

const TaskWork* NearestListedTarget(uint8_t slot) {
    // Slot 0 has its own list; every other slot reads the second one.
    const NearbyTargetList& list = NearbyTargetLists[slot == 0 ? 0 : 1];
    const NearbyTarget* best = nullptr;
    for (const NearbyTarget* t = list.main; t->work != nullptr && t < list.main + kNearbyTargetsMain; ++t) {
        // Squared distances give the same order as real ones without a root, and the strict
        // comparison keeps the earlier of two equal targets.
        if (best == nullptr || t->distanceSq < best->distanceSq) best = t;
    }
    return best ? best->work : nullptr;
}

Vec3 TargetAimPoint(const TaskWork* target) {
    const CollisionInfo* c = target->collision;
    return c && c->entries && c->entryCount ? CollisionEntryWorldCentre(target, &c->entries[0]) : target->position;
}

// ---- node points ----

PlayerModelPoint* InstallNodePoints(PlayerWork* pw, NodePointStore& store, VertexJoinList joins) {
    // Fills the store with one point per usable join and hands it to the player's motion record.
    // The record keeps pointers into the store, so the store must outlive it.
    int trees = 0;
    int n = 0;
    JoinEntryFields e;
    // i counts the joins read and n the points kept, so skipped joins use no room. The limit
    // leaves the last place free for the empty point that closes the list.
    for (int i = 0; n < kNodePointEntries - 1 && ReadJoinEntry(joins, i, &e); ++i) {
        if (e.nodeA == nullptr) continue; // a part the library lacks
        // Points whose joins share a base object share one tree record, so a new one is added only
        // for a base not met before.
        int t = 0;
        while (t < trees && store.trees[t].object != e.base) ++t;
        if (t == trees) {
            if (trees == kNodePointTrees) continue; // a tree the store has no room for is left out
            store.trees[trees++] = {e.base, nullptr};
        }
        // The pairs are copied because e is overwritten by the next read, while the point goes on
        // pointing at them.
        std::copy(std::begin(e.pairs), std::end(e.pairs), store.pairs[n]);
        // A second node makes the entry a weld with a list of vertex pairs. Without one the point
        // has no pairs, and the count field carries countOrAxis instead.
        const bool weld = e.nodeB != nullptr;
        store.points[n] = {&store.trees[t], e.nodeA, e.nodeB, weld ? e.pairCount : e.countOrAxis,
                           static_cast<uint8_t>(e.inpmode), kNodeIndexUnresolved, kNodeIndexUnresolved, nullptr,
                           weld ? store.pairs[n] : nullptr};
        ++n;
    }
    store.points[n] = {};
    pw->motion.points = store.points;
    pw->motion.pointState = 0;
    return store.points;
}

PlayerModelPoint* InstallCharacterNodePoints(PlayerWork* pw, uint16_t character, bool secondForm) {
    // The stores are static so that the points stay valid after the return. They are kept by
    // character number and not by player, so installing the same character again fills the same
    // store.
    static NodePointStore stores[8];
    return InstallNodePoints(pw, stores[character & 7], BoundPlayerJoins(character, secondForm));
}

// Turns a vector by the character's z and x angles and then by half a turn less his yaw. A yaw of
// 0 therefore gives a half turn, 0x4000 a quarter turn and 0x8000 none. Turns of zero are skipped.
Vec3 TurnByModelFrame(const TaskWork* tw, const Vec3& v) {
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (0x8000 - tw->rotation.y) kvRotateY(&m, 0x8000 - tw->rotation.y);
    Vec3 in = v;
    Vec3 out;
    kvTransformVector(&m, &in, &out);
    return out;
}
