// What Ossra and Graxol share: their body shape, set-up, the common request
// rows, the stop check and the drawing of their model.
#include <cmath>
#include <initializer_list>

#include "characters/scene/scene_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "events/player_control.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"
#include "player/player_requests.h"
#include "player/player_land_collision.h"

namespace scene {

namespace {

const CollisionEntry kBody = {0, kShapeBody, 0x07, 0xE0, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, {0, 0, 0}};

// The game's data gives neither character a model or a motion: a row the
// data left empty takes a stand-in, a box over the body shape (radius and
// height from the character's parameters) in the character's own colour,
// held still. The motions their actions wait out (hard turns, the crash)
// play once into their follow-up; the others loop.
constexpr uint32_t kStandInFrames = 60;
struct OncePlayed {
    uint8_t motion, followUp;
};
// They are drawn under a constant white material, which paints over a
// material's colour: their boxes carry the colour on their corners too.
struct SceneStandIn {
    uint16_t character;
    uint32_t colour;
    std::initializer_list<OncePlayed> once;
    bool head;   // a head with two eyes on the body, turned by her head control
    float width; // the figure's half width against the body radius
    float legs;  // the share of the height standing on two legs (0: none)
};
const SceneStandIn kStandIns[] = {
    {Character::Ossra, 0xFFF0A0D0u, {{7, 0}}, true, 1.0f, 0.0f}, // pale rose
    // Rust; a round body on two thin legs within his wide collision body, so
    // that a camera close beside him, as his scenes set it, stays outside.
    {Character::Graxol, 0xFF803020u, {{15, 0}, {22, 23}, {23, 0}}, false, 0.6f, 1.0f / 3.0f},
};
constexpr uint32_t kEyeColour = 0xFF202020u;

// Ossra's head and eye nodes of her stand-in (null: none yet).
ObjectNode* ossraHead[3];
ObjectNode** headNodesOf(uint16_t character) { return character == Character::Ossra ? ossraHead : nullptr; }

// The body, and with `head` a head on its neck (the node's origin, which it
// turns about) with two eyes on its front (+z).
ObjectNode* standInBody(const SceneStandIn& s, const PlayerWork* pw) {
    const float radius = Value(pw, PhysParam::BodyRadius) * s.width, height = Value(pw, PhysParam::BodyHeight);
    const float legs = height * s.legs;
    ObjectNode* body = stand_in::PrelitBoxNode(stand_in::Cylinder({0.0f, legs, 0.0f}, radius, height - legs), s.colour);
    if (legs > 0.0f) {
        const float leg = radius * 0.25f;
        ObjectNode* left = stand_in::PrelitBoxNode(stand_in::Cylinder({radius * 0.5f, 0.0f, 0.0f}, leg, legs), s.colour);
        left->sibling = stand_in::PrelitBoxNode(stand_in::Cylinder({-radius * 0.5f, 0.0f, 0.0f}, leg, legs), s.colour);
        body->child = left;
    }
    ObjectNode** nodes = headNodesOf(s.character);
    if (!s.head || nodes == nullptr) return body;
    const float h = radius * 0.5f, eye = h * 0.25f;
    ObjectNode* head = stand_in::PrelitBoxNode({{0.0f, h, 0.0f}, {h, h, h}}, s.colour);
    head->position = {0.0f, height, 0.0f};
    ObjectNode* eyes[2];
    for (int i = 0; i < 2; ++i) {
        eyes[i] = stand_in::PrelitBoxNode({{0.0f, 0.0f, 0.0f}, {eye, eye, eye}}, kEyeColour);
        eyes[i]->position = {i == 0 ? h * 0.5f : -h * 0.5f, h * 1.2f, h};
    }
    body->child = head;
    head->child = eyes[0];
    eyes[0]->sibling = eyes[1];
    nodes[0] = head;
    nodes[1] = eyes[0];
    nodes[2] = eyes[1];
    return body;
}

void bindStandInRows(PlayerMotionEntry* rows, uint16_t character, const PlayerWork* pw) {
    for (const SceneStandIn& s : kStandIns) {
        if (s.character != character) continue;
        Action* held = nullptr;
        for (int r = 0; r < kSceneMotionRows; ++r) {
            if (rows[r].action != nullptr) continue;
            if (held == nullptr) held = stand_in::Held(standInBody(s, pw), kStandInFrames);
            rows[r] = {held, 1, kMotionLoop, static_cast<uint8_t>(r), 1.0f, 1.0f};
        }
        if (held == nullptr) return;
        for (const OncePlayed& o : s.once) {
            if (rows[o.motion].action != held) continue;
            rows[o.motion].modeAfterStart = kMotionOnceThenNext;
            rows[o.motion].followUp = o.followUp;
        }
    }
}

} // namespace

ObjectNode* const* SceneHeadNodes(uint16_t character) {
    ObjectNode** nodes = headNodesOf(character);
    return nodes != nullptr && nodes[0] != nullptr ? nodes : nullptr;
}

bool PadPressed(int32_t slot, uint32_t bits) { return (PlayerPads[slot & 7].pressed & bits) != 0; }
bool JumpPressed(const TaskWork* tw) { return (PlayerPads[SlotOf(tw) & 7].pressed & ButtonRoleMasks[ButtonRole::Jump]) != 0; }
float UpVelocity(MotionWork* mw) { return PlayerMotion(mw)->velocity.y; }

void SetMode(TaskWork* tw, PlayerWork* pw, int32_t mode, int32_t motion) {
    tw->mode = static_cast<int8_t>(mode);
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}

void GroundRotation(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}

void LaunchedStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool dash) {
    if (dash) {
        PlayerChainDashLaunched(tw, mw, pw);
    } else {
        PlayerChainFly(tw, mw, pw);
    }
}

float RunMeasure(const PlayerWork* pw, MotionWork* mw) {
    return pw->localSpeed.x + 5.0f * PlayerMotion(mw)->skidExcess;
}

PlayerWork* InitSceneCharacter(Task* task, uint16_t character, PlayerMotionEntry* rows, uint32_t texlistSet) {
    TaskWork* tw = task->work;
    PlayerWork* pw = InitCharacterSlot(task, tw, task->motionWork, character);
    if (pw == nullptr) return nullptr;
    bindStandInRows(rows, character, pw);
    pw->motion.table = rows;
    pw->motion.requested = 0;
    pw->motion.speedSource = &pw->motionFrameStep;
    if (InitCollision(task, &kBody, 1, 0) && tw->collision) {
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    }
    tw->mode = 1;
    LoadTexlistSet(texlistSet);
    return pw;
}

int32_t OssraRequestRow(TaskWork* tw, MotionWork* mw, PlayerWork* pw, uint8_t code) {
    switch (code) {
    case kRequestBounce: case kRequestLaunch: case kRequestLaunchKind2: case kRequestLaunchKind3:
        SetMode(tw, pw, 4, 3);
        return 1;
    case kRequestDash: case kRequestAction5: case kRequestAction11:
        SetMode(tw, pw, 5, 3);
        return 1;
    case kRequestByKind2: case kRequestByKind3: case kRequestByKind: case kRequestPose17:
        SetMode(tw, pw, 8, code == kRequestPose17 ? 5 : 0);
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        ClearObjectMotion(mw, pw);
        return 1;
    case kRequestStop:
        SetMode(tw, pw, 1, 0);
        return 1;
    default:
        return -1;
    }
}

bool OssraCheckStop(TaskWork* tw, PlayerWork* pw) {
    if (StickInput(tw) || pw->localSpeed.x != 0.0f) return false;
    SetMode(tw, pw, 1, 0);
    return true;
}

void DrawSceneCharacter(Task* task, uint32_t texlistSet, bool objectOnly) {
    TaskWork* tw = task->work;
    PlayerWork* pw = task->motionWork ? PlayerMotion(task->motionWork)->player : nullptr;
    if (tw == nullptr || pw == nullptr || LogicPassesLeft != 0) return;
    const TexPackTableEntry* e = CharacterTexSetTable[texlistSet];
    SetTexlist(e ? e[0].list : nullptr);
    const uint32_t savedControl = kvDrawControl;
    kvSetDrawControl(0x10);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y != 0x8000) kvRotateY(nullptr, 0x8000 - tw->rotation.y);
    const MotionStateRecord& m = pw->motion;
    if (tw->control && tw->control->motionQueue) {
        PlayControlMotionDefault(tw);
    } else if (m.mode == kMotionFading && m.transition) {
        DrawAction(&m.transition->action, m.frame);
    } else if (m.table && m.requested < kSceneMotionRows && m.table[m.requested].action) {
        const Action* a = m.table[m.requested].action;
        if (!objectOnly) {
            DrawAction(a, m.frame);
        } else if (a->object) {
            DrawObject(a->object);
        }
    }
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(savedControl);
}

} // namespace scene
