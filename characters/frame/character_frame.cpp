// The parts of a character module that every character shares.
#include "characters/frame/character_frame.h"

#include "characters/zibex/zibex.h"

#include <cmath>

#include "core/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/stage.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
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

// Rows of the characters whose modules are not in the game yet have no main.
CharacterMainRow CharacterMainTable[kCharacterMainRows] = {
    {ZibexMain, nullptr, kNoSelectActions, kZibexSelectBlends},
    {nullptr, nullptr, kNoSelectActions, kTorvySelectBlends},
    {nullptr, nullptr, kNoSelectActions, kBrakklodSelectBlends},
    {nullptr, nullptr, kNoSelectActions, kRynSelectBlends},
    {nullptr, nullptr, kNoSelectActions, kGubSelectBlends},
    {nullptr, nullptr, kNoSelectActions, kQ702SelectBlends},
    {nullptr, nullptr, kNoSelectActions, nullptr},
};
TaskWork* LastPlayerTaskWork;
PlayerWork* LastPlayerWork;
uint8_t SuperFormLightFlag;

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

void TorvyHelperA(TaskWork* tw, PlayerWork* pw) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount == 0 || c->entries == nullptr) return;
    Vec3 up{0.0f, pw->physics[PhysParam::DisplayHeightOffset], 0.0f};
    SetupObjectMatrix(tw, &up);
    c->entries[0].centre = {tw->position.x + up.x, tw->position.y + up.y, tw->position.z + up.z};
}

void TorvyHelperB(TaskWork* tw, PlayerWork* pw) {
    if (pw->localSpeed.x < pw->physics[PhysParam::SpeedThreshold9]) return;
    uint32_t sound = 729;
    if (CurrentLevel == Level::Glacimor) {
        const uint32_t ground = pw->groundQuery.aboveFlags;
        sound = ground == 4 ? 225 : ground == 8 ? 227 : 226;
    }
    PlayPlayerSoundWhileInMode(sound, PlayerSlotOf(tw), static_cast<uint16_t>(tw->mode));
}

// The pole's turn per pass from the climbing motion's frame: an ease in and
// out over frames 4 to 28, scaled so a whole turn takes the same distance on
// every pole radius.
int32_t TorvyHelperC(const Task* pole, float frame) {
    int32_t k = 256;
    if (pole && pole->motionWork) {
        const float r = pole->motionWork->floats[0];
        if (r != 0.0f) k = static_cast<int32_t>(65536.0f / (r * 10.47197f));
    }
    const float f = frame;
    if (f <= 4.0f || f >= 28.0f) return 0;
    if (f <= 14.0f) return static_cast<int32_t>((f - 4.0f) * k * 0.1f);
    if (f < 18.0f) return k;
    return static_cast<int32_t>((28.0f - f) * k * 0.1f);
}

uint32_t CheckPlayerAutoMove(TaskWork* tw) {
    PlayerControlWork* c = tw->control;
    const uint8_t mode = c ? c->autoMoveMode : 0;
    const uint8_t slot = PlayerSlotOf(tw);
    if (mode >= 1 && mode <= 4) {
        tw->flags |= kPlayerAutoMove;
        return 1;
    }
    if (mode == 5) {
        SetPlayerYaw(slot, c->turnAngles[1] + tw->rotation.y);
        return 1;
    }
    if (mode == 6) {
        SetPlayerYaw(slot, c->turnAngles[1]);
        return 1;
    }
    tw->flags &= ~kPlayerAutoMove;
    return 0;
}

void FreeMoveWithPad(TaskWork* tw, int32_t port) {
    const PadState& pad = PlayerPads[port & 7];
    if (pad.pressed & 0x02) SetStartPosition(tw);
    const PadState& stickPad = PlayerPads[PlayerSlotOf(tw) & 7];
    const int32_t x = stickPad.x1 * 256;
    const int32_t y = stickPad.y1 * 256;
    const bool deflected = x < -3072 || x > 3072 || y < -3072 || y > 3072;
    if (!deflected) return;
    if (!(pad.held & 0x400)) {
        const int32_t a = static_cast<int32_t>(std::atan2(static_cast<float>(y), static_cast<float>(x)) *
                                               (32768.0f / 3.14159265f));
        const int32_t cameraYaw = CameraView ? CameraView->rotation.y : 0;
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

const HeadControlLimits ZibexHeadLimits = {8192, -8192, 1024, -6144, 512, -6912, 6912, -512, 2048, -3328};

namespace {

// Look modes of the head task.
constexpr int8_t kHeadSetUp = 0;
constexpr int8_t kHeadFollowTurn = 1;
constexpr int8_t kHeadLookAtCamera = 2;
constexpr int8_t kHeadLookRecord = 3;

HeadControlWork* headWorkOf(Task* t) { return t->motionWork ? static_cast<HeadControlWork*>(t->motionWork->ptrs[0]) : nullptr; }

void saveNode(const ObjectNode* n, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = n ? n->rotation[i] : 0;
}

void restoreNode(ObjectNode* n, const int32_t in[3]) {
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

Vec3 bodyCentre(const TaskWork* tw) {
    if (tw->collision && tw->collision->entryCount && tw->collision->entries) return tw->collision->entries[0].centre;
    return tw->position;
}

// The yaw and pitch of a direction against the character's facing.
void anglesToward(const TaskWork* tw, Vec3 dir, int32_t* yaw, int32_t* pitch) {
    Vec3 forward{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(tw, &forward);
    int32_t out[3] = {0, 0, 0};
    CalcLookAngles(&dir, &forward, out);
    *yaw = out[1];
    *pitch = out[2];
}

// What the look record of the player's control asks for; a look target that
// has gone resets the record.
void lookRecordAngles(TaskWork* tw, int32_t* yaw, int32_t* pitch) {
    *yaw = *pitch = 0;
    PlayerControlWork* c = tw->control;
    if (c == nullptr) return;
    const Vec3 from = bodyCentre(tw);
    switch (c->lookMode) {
    case 1: {
        const Vec3 d{c->lookPoint.x - from.x, c->lookPoint.y - from.y, c->lookPoint.z - from.z};
        anglesToward(tw, d, yaw, pitch);
        break;
    }
    case 2:
        anglesToward(tw, c->lookDirection, yaw, pitch);
        break;
    case 3: {
        Task* target = c->lookTarget;
        if (target == nullptr || target->work == nullptr) {
            c->lookMode = 0;
            return;
        }
        const TaskWork* t = target->work;
        Vec3 off = c->lookDirection;
        SetupObjectMatrix(t, &off);
        const Vec3 d{t->position.x + off.x - from.x, t->position.y + off.y - from.y, t->position.z + off.z - from.z};
        anglesToward(tw, d, yaw, pitch);
        break;
    }
    default:
        break;
    }
}

} // namespace

uint32_t CreateZibexHeadControl(uint8_t slot, ObjectNode* const nodes[3]) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 2, ZibexHeadControlTask);
    if (t == nullptr) return 0;
    auto* w = static_cast<HeadControlWork*>(AllocMemoryZero(1, sizeof(HeadControlWork)));
    if (w == nullptr || t->motionWork == nullptr) {
        FreeMemory(w);
        FreeTask(t);
        return 0;
    }
    t->motionWork->ptrs[0] = w;
    t->work->objectWord = slot;
    w->look.headNode = nodes ? nodes[0] : nullptr;
    w->look.eye1Node = nodes ? nodes[1] : nullptr;
    w->look.eye2Node = nodes ? nodes[2] : nullptr;
    return 1;
}

void RestoreHeadNodes(Task* task) {
    HeadControlWork* w = headWorkOf(task);
    if (w == nullptr) return;
    restoreNode(w->look.headNode, w->savedHead);
    restoreNode(w->look.eye1Node, w->savedEyeA);
    restoreNode(w->look.eye2Node, w->savedEyeB);
    FreeMemory(w);
    task->motionWork->ptrs[0] = nullptr;
}

void ZibexHeadControlTask(Task* task) {
    TaskWork* own = task->work;
    HeadControlWork* w = headWorkOf(task);
    const uint8_t slot = static_cast<uint8_t>(own->objectWord & 7);
    TaskWork* tw = PlayerTaskWorks[slot];
    if (tw == nullptr || w == nullptr) {
        FreeTask(task);
        return;
    }
    PlayerLookRecord& l = w->look;
    if (own->mode != kHeadSetUp) {
        own->mode = (tw->control == nullptr || tw->control->lookMode == 0) ? kHeadFollowTurn : kHeadLookRecord;
    }
    int32_t yaw = 0;
    int32_t pitch = 0;
    switch (own->mode) {
    case kHeadSetUp:
        saveNode(l.headNode, w->savedHead);
        saveNode(l.eye1Node, w->savedEyeA);
        saveNode(l.eye2Node, w->savedEyeB);
        setLimits(l, ZibexHeadLimits);
        task->destructor = RestoreHeadNodes;
        own->mode = kHeadFollowTurn;
        return;
    case kHeadFollowTurn: {
        // The head leads a turn: it looks where the body is turning to.
        const PlayerMotionWork* mw = PlayerMotion(PlayerMotionWorks[slot]);
        l.headTargetYaw = mw ? -AngleDiff(tw->rotation.y, mw->wantedYaw) : 0;
        l.headTargetPitch = 0;
        l.eyeTargetYaw = 0;
        l.eyeTargetPitch = 0;
        ClampHeadAngles(&l);
        ClampEyeAngles(&l);
        break;
    }
    case kHeadLookAtCamera:
    case kHeadLookRecord:
        if (own->mode == kHeadLookAtCamera) {
            const Vec3 from = bodyCentre(tw);
            const Vec3 cam = CameraView ? CameraView->position : from;
            anglesToward(tw, {cam.x - from.x, cam.y - from.y, cam.z - from.z}, &yaw, &pitch);
        } else {
            lookRecordAngles(tw, &yaw, &pitch);
        }
        l.headTargetYaw = -yaw;
        l.headTargetPitch = pitch;
        ClampHeadAngles(&l);
        l.eyeTargetYaw = l.headYaw + yaw;
        l.eyeTargetPitch = pitch - l.headPitch;
        ClampEyeAngles(&l);
        break;
    default:
        break;
    }
    if (slot == 0 && ZibexSecondHeadNode && l.headNode && ZibexSecondHeadNode != l.headNode) {
        ZibexSecondHeadNode->rotation[1] = l.headNode->rotation[1];
        ZibexSecondHeadNode->rotation[2] = l.headNode->rotation[2];
    }
}
