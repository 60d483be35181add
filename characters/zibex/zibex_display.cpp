// How Zibex is drawn: the draw state around his model, the robot double's
// trees, the parts that show his upgrades, the top-run leg morph, the ball
// squash and the robot's loop sound.
#include "characters/effects/character_effects.h"
#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "characters/zibex/zibex_bound.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/load/texture_packs.h"
#include "core/math/morph.h"
#include "core/frame.h"
#include "core/flow/stage.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

namespace zibex {

namespace {

constexpr uint16_t kBallMotion = 14;
constexpr uint16_t kTopRunMotion = 13;
constexpr float kLateDepthBias = -5952.0f;

// His texture lists: normal, super form, robot double.
TexList* texlistOf(int set, int index) {
    const TexPackTableEntry* e = CharacterTexSetTable[set];
    for (int i = 0; e && e[i].list; ++i) {
        if (i == index) return e[i].list;
    }
    return nullptr;
}

TexList* superTexlist() { return texlistOf(0, 1); }
TexList* metalTexlist() { return texlistOf(8, 0); }

// The two morphed meshes of the top run, each with its model list: the
// first source, the second source and the mesh the blend is written into.
struct MorphedNode {
    int node;
    uint32_t list;
};
constexpr MorphedNode kMorphed[2] = {{ZibexNode("right shin"), 0}, {ZibexNode("left shin"), 1}};

// The robot double's trees, each in place of one form of his body.
struct RobotBody {
    int normal, robot;
};
constexpr RobotBody kRobotBodies[] = {{ZibexNode("body"), ZibexNode("robot body")},
                                      {ZibexNode("ball body"), ZibexNode("robot ball body")},
                                      {ZibexNode("third body"), ZibexNode("robot third body")}};

} // namespace

// Shows on the node the blend of its two sources with the second's weight,
// or its first source at weight 0 (or when the list cannot blend).
void ShowMorphedMesh(ObjectNode* n, Model* const* models, float weight) {
    if (n == nullptr || models == nullptr || models[0] == nullptr) return;
    Model* first = models[0];
    Model* second = models[1];
    Model* out = models[2];
    const bool blendable = weight != 0.0f && second != nullptr && out != nullptr && out != first && out != second &&
                           second->vertexCount >= first->vertexCount && out->vertexCount >= first->vertexCount;
    if (!blendable) {
        n->model = first;
        return;
    }
    MorphModel(first, second, out, weight);
    kvRefreshModelBuffers(out);
    n->model = out;
}

ObjectNode* Node(int index) { return index >= 0 ? BoundObject(static_cast<uint32_t>(index)) : nullptr; }
TexList* NormalTexlist() { return texlistOf(0, 0); }

// Which parts show: the light-dash shoes (bit 0x02) and the second upgrade
// (bit 0x01) each swap a pair of sibling parts.
void SetZibexPartVariants(PlayerWork* pw) {
    const bool shoes = pw->upgradeBits & kUpgradeLightDashB;
    const bool second = pw->upgradeBits & kUpgradeLightDashA;
    if (ObjectNode* n = Node(ZibexNode("left ankle")))
        n->sibling = Node(shoes ? ZibexNode("left shoe") : ZibexNode("left foot"));
    if (ObjectNode* n = Node(ZibexNode("right ankle")))
        n->sibling = Node(shoes ? ZibexNode("right shoe") : ZibexNode("right foot"));
    if (ObjectNode* n = Node(ZibexNode("right wrist")))
        n->sibling = Node(second ? ZibexNode("right second hand") : ZibexNode("right hand"));
}

// Blends the two morphed leg meshes of the top run; any other motion (and
// `restore`) puts their first sources back.
void ZibexLegMorph(PlayerWork* pw, bool restore) {
    State& s = StateOf(pw);
    const float f = static_cast<float>(pw->motion.frameCounter);
    if (restore || RequestedMotion(pw) != kTopRunMotion) {
        s.morphWeights[0] = s.morphWeights[1] = 0.0f;
    } else {
        if (f < 16.0f) {
            s.morphWeights[0] = (16.0f - f) * 0.0625f;
        } else if (f <= 24.0f) {
            s.morphWeights[0] = 0.0f;
        } else {
            s.morphWeights[0] = (f - 24.0f) * 0.125f;
        }
        if (f >= 8.0f && f < 16.0f) {
            s.morphWeights[1] = (f - 8.0f) * 0.125f;
        } else if (f > 16.0f && f < 32.0f) {
            s.morphWeights[1] = (32.0f - f) * 0.0625f;
        } else {
            s.morphWeights[1] = 0.0f;
        }
    }
    for (int i = 0; i < 2; ++i) {
        ShowMorphedMesh(Node(kMorphed[i].node), BoundModelList(kMorphed[i].list), s.morphWeights[i]);
    }
}

void ZibexLoopSound(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    if (RequestedMotion(pw) == 146) {
        if (!s.loopSoundOn) {
            PlaySoundVolume(777, tw, 1, 0);
            s.loopSoundOn = 1;
        }
    } else if (s.loopSoundOn) {
        StopSoundById(777);
        s.loopSoundOn = 0;
    }
}

void DrawZibexModel(const void* a, float frame) {
    const auto* action = static_cast<const Action*>(a);
    if (action == nullptr) return;
    if (!IsMetal()) {
        if (LateDrawSwitch) {
            // Over water drawn late his model is queued with it, just in
            // front of it.
            SetLateDepthBias(kLateDepthBias);
            LateDrawAction(action, frame, 1);
            SetLateDepthBias(0.0f);
        } else {
            DrawAction(action, frame);
        }
        return;
    }
    // The robot double wears his own trees in place of the three of the
    // normal model.
    ObjectNode* tree = action->object;
    ObjectNode* swap = nullptr;
    for (const RobotBody& b : kRobotBodies) {
        if (tree == Node(b.normal)) {
            swap = Node(b.robot);
            break;
        }
    }
    if (swap == nullptr) {
        DrawAction(action, frame);
        return;
    }
    SetTexlist(metalTexlist());
    DrawMotion(swap, action->motion, frame);
}

// The transition from one motion into the next is drawn through the same
// model swap.
void DrawZibexModelBlend(const MotionTransition* t, float frame) {
    if (t != nullptr) DrawZibexModel(&t->action, frame);
}

} // namespace zibex

using namespace zibex;

void ZibexDisplay(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    if (tw == nullptr || pw == nullptr) return;
    if (!CheckObjectVisible(&tw->position, 15.0f)) return;
    const uint32_t savedControl = kvDrawControl;
    SetDefaultZCompare(1);
    kvSetAttrMasks(~0u, 0x80000);
    kvSetDrawControl(savedControl | 0x10);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    ApplyLightSet(SuperFormLightFlag ? 4 : 2);

    State& s = StateOf(pw);
    if (!IsMetal()) {
        ObjectNode* face = Node(ZibexNode("face"));
        if (face && face->sibling != s.facePart) {
            pw->motion.pointState = 2;
            UpdatePlayerNodePoints(tw, mw, pw);
            pw->motion.pointState = 0;
            UpdatePlayerNodePoints(tw, mw, pw);
            s.facePart = face->sibling;
        }
    }
    const MotionStateRecord& m = pw->motion;
    const uint16_t shown = m.mode == kMotionFading ? m.current : m.requested;
    if (!(PlayerBlinkTimer(tw) & 2)) {
        SetTexlist(shown >= 134 && shown <= 145 ? superTexlist() : NormalTexlist());
        if (!IsMetal()) ZibexLegMorph(pw, false);
        kvPushMatrix(nullptr);
        const CollisionInfo* c = tw->collision;
        const Vec3 centre = c && c->entryCount ? c->entries[0].centre : tw->position;
        kvTranslate(nullptr, centre.x, centre.y, centre.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (32768 - tw->rotation.y) kvRotateY(nullptr, 32768 - tw->rotation.y);
        if (shown == kBallMotion && (tw->flags & kPlayerGroundAny)) {
            kvTranslate(nullptr, 0.0f, -1.0f, 0.0f);
            kvRotateZ(nullptr, 8192);
            kvScale(nullptr, 0.7f, 1.1f, 0.8f);
        }
        if (tw->control && tw->control->motionQueue) {
            PlayControlMotionDefault(tw);
        } else {
            if (m.mode == kMotionFading && m.transition) {
                DrawZibexModelBlend(m.transition, m.frame);
            } else if (m.table) {
                DrawZibexModel(m.table[shown].action, m.frame);
            }
            if (tw->flags & kPlayerLightDashArmed) {
                ApplyLightSet(0);
                DrawLightDashAura(tw);
            }
        }
        kvPopMatrix(1);
    }
    ApplyLightSet(0);
    ResetMaterial();
    kvSetDrawControl(savedControl);
    kvSetAttrMasks(~0u, 0);
    RestoreZCompare();
    if (IsGameState16Or25()) DrawPlayerShadow(tw, &pw->groundQuery);
}
