// Q702Display: his body, turret, booster and gun, and the points his weapon
// uses (muzzle, aim, shot start and direction, the side points), which are
// taken from the same matrices the parts are drawn with.
#include <algorithm>
#include <cmath>

#include "characters/q702/q702_bound.h"
#include "characters/q702/q702_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/flow/stage.h"
#include "core/load/texture_packs.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/fog.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_move_steps.h"

namespace q702 {

namespace {

constexpr int32_t kTurretStep = 0x5B0;
// The five node matrices taken each pass: turret mount, booster mount, gun
// arm, chest and beam hand.
constexpr uint32_t kTurretMountMatrix = 0, kBoosterMountMatrix = 1, kGunArmMatrix = 2, kChestMatrix = 3,
                   kBeamHandMatrix = 4;
// The event that carries him with his booster on his chest.
constexpr int32_t kBoosterEvent = 367;
constexpr uint32_t kNodeSkipModel = 0x8;
constexpr int32_t kGunMuzzleNode = 6;   // of a gun action

TexList* texlist() {
    const TexPackTableEntry* e = CharacterTexSetTable[kTexlistSet];
    return e ? e[0].list : nullptr;
}

// The body frame: at the body centre, turned as he is drawn.
void bodyFrame(const TaskWork* tw, const Vec3& centre) {
    kvTranslate(nullptr, centre.x, centre.y, centre.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, 0x8000 - tw->rotation.y);
}

int32_t angleTo(const Vec3& from, const Vec3& to) {
    return land::RadiansToAngle(std::atan2(to.z - from.z, to.x - from.x));
}

int32_t approach(int32_t from, int32_t to, int32_t step) {
    const int32_t d = static_cast<int16_t>(to - from);
    if (d > step) return from + step;
    if (d < -step) return from - step;
    return to;
}

Vec3 unit(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{1.0f, 0.0f, 0.0f};
}

bool gunOut(const Q702Work* w) {
    return (w->fireState >= 2 && w->fireState <= 5) || w->aimState == 2 || w->aimState == 3;
}

// The weapon points of this pass.
void weaponPoints(TaskWork* tw, PlayerWork* pw, Q702Work* w, const Vec3& centre, bool paused) {
    const Task* tracked = w->trackTarget && IsTaskLive(w->trackTarget) ? w->trackTarget : nullptr;
    // The turret's wanted yaw: the tracked marker, or the stick while sweeping.
    if (w->aimState == 3) {
        if (w->trackFrames > 0 && tracked && tracked->work) {
            w->turretYaw = static_cast<int16_t>(tw->rotation.y - angleTo(w->muzzlePos, tracked->work->position));
        } else if (!paused) {
            int32_t angle = 0;
            float strength = 0.0f;
            const AnalogEntry& pad = GatedAnalogTable[SlotOf(tw) & 7];
            angle = static_cast<int32_t>(pad.angle);
            strength = pad.magnitude;
            const int32_t wanted = strength != 0.0f ? static_cast<int16_t>(tw->rotation.y - angle) : 0;
            w->turretYaw = approach(w->turretYaw, wanted, kTurretStep);
        }
    } else if (!paused) {
        w->turretYaw = approach(w->turretYaw, 0, kTurretStep);
    }
    Matrix m;
    kvPushMatrix(nullptr);
    kvLoadIdentity(nullptr);
    bodyFrame(tw, centre);
    kvPushMatrix(nullptr);
    // The turret turns on node 54: the muzzle is the turret's origin.
    kvMultMatrix(nullptr, &NodeMatrix[kTurretMountMatrix]);
    kvRotateY(nullptr, w->turretYaw);
    kvGetMatrix(&m);
    const Vec3 origin{0.0f, 0.0f, 0.0f}, back{-1.0f, 0.0f, 0.0f}, ahead{1.0f, 0.0f, 0.0f};
    kvTransformPoint(&m, &origin, &w->muzzlePos);
    if (w->trackFrames > 0 && tracked && tracked->work) {
        const Vec3& t = tracked->work->position;
        w->aimDir = unit({t.x - w->muzzlePos.x, t.y - w->muzzlePos.y, t.z - w->muzzlePos.z});
        if (!paused) --w->trackFrames;
    } else {
        Vec3 d;
        kvTransformVector(&m, &back, &d);
        w->aimDir = unit(d);
    }
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    kvMultMatrix(nullptr, &NodeMatrix[kBeamHandMatrix]);
    kvGetMatrix(&m);
    kvTransformPoint(&m, &origin, &w->beamPos);
    Vec3 d;
    kvTransformVector(&m, &ahead, &d);
    w->beamDir = unit(d);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    kvMultMatrix(nullptr, &NodeMatrix[kChestMatrix]);
    kvGetMatrix(&m);
    const Vec3 left{0.0f, 0.0f, 6.0f}, right{0.0f, 0.0f, -6.0f};
    kvTransformPoint(&m, &left, &w->sidePointL);
    kvTransformPoint(&m, &right, &w->sidePointR);
    kvPopMatrix1();
    kvPopMatrix1();
    Vec3 top;
    kvTransformPoint(&NodeMatrix[kTurretMountMatrix], &origin, &top);
    pw->physics[PhysParam::BodyHeight] = top.y + 15.0f;
}

// While the gun part is out, the gun nodes of his body are not drawn
// (their skip-model bit), and its node 6 takes the place of node 37 for the
// shots: the same translation and node-39 frame the gun part is drawn in.
void showGunNodes(bool shown) {
    for (ObjectNode* const* n = BoundGunNodes(); *n != nullptr; ++n) {
        if (shown) {
            (*n)->flags &= ~kNodeSkipModel;
        } else {
            (*n)->flags |= kNodeSkipModel;
        }
    }
}

void takeGunMuzzle(const Q702Work* w) {
    if (!gunOut(w) || w->gunAction == nullptr) return;
    Matrix base;
    kvLoadIdentity(&base);
    kvTranslate(&base, 0.0f, -2.0f * w->gunExtend, 0.0f);
    kvMultMatrix(&base, &NodeMatrix[kGunArmMatrix]);
    Matrix gun6;
    if (CalcMotionNodeMatrices(&base, w->gunAction, w->gunFrame, kGunMuzzleNode, &gun6)) NodeMatrix[kBeamHandMatrix] = gun6;
}

// The booster on his back (jet upgrade) and, while the jet burns, its
// flame: four frames of his effect list, two passes each.
void drawBooster(const Q702Work* w) {
    ObjectNode* booster = BoundData.objects[kObjBooster];
    kvPushMatrix(nullptr);
    if (IsEventRunning() && EventRuntime.number == kBoosterEvent) {
        Matrix m = NodeMatrix[kChestMatrix];
        for (int i = 12; i < 15; ++i) m.m[i] = NodeMatrix[kBoosterMountMatrix].m[i];
        kvMultMatrix(nullptr, &m);
    } else {
        kvMultMatrix(nullptr, &NodeMatrix[kBoosterMountMatrix]);
        kvRotateZ(nullptr, 0x8000);
    }
    kvTranslate(nullptr, 5.0f, w->swayValue + 5.0f, 0.0f);
    if (w->bodyLean) kvRotateZ(nullptr, w->bodyLean);
    if (w->boosterTiltX) kvRotateX(nullptr, w->boosterTiltX);
    if (booster) DrawObject(booster);
    ObjectNode* flame = BoundData.objects[kObjFlame];
    if (JetFlame && flame && flame->model) {
        auto* model = static_cast<Model*>(flame->model);
        if (model->materials) model->materials[0].texture = 8 + ((w->passCounter >> 1) & 3);
        SetTexlist(Q702EffectTexlist());
        kvDisableFog();
        LateDrawObjectCulled(flame, 4, 1.0f);
        kvEnableFog();
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
        SetTexlist(texlist());
    }
    kvPopMatrix1();
}

} // namespace

// His pose in an event motion: the turret and booster nodes are taken from
// the queued motion's pose.
void Q702ControlMotionPose(TaskWork* tw) {
    const ControlMotionEntry* e = tw->control ? tw->control->motionQueue : nullptr;
    if (e == nullptr || e->object == nullptr || e->motion == nullptr) return;
    Action action{e->object, e->motion};
    Matrix identity;
    kvLoadIdentity(&identity);
    static constexpr int32_t kNodes[2] = {Q702Node("turret mount"), Q702Node("booster mount")};
    for (int i = 0; i < 2; ++i) {
        if (!CalcMotionNodeMatrices(&identity, &action, tw->control->motionFrame, kNodes[i], &NodeMatrix[i])) {
            NodeMatrix[i] = identity;
        }
    }
}

// Turns the turret and slides the gun as the body is drawn.
void Q702NodeCallback(ObjectNode* node) {
    const Q702Work* w = NodeCallbackWork;
    if (w == nullptr || node == nullptr) return;
    if (node == BoundData.objects[kObjTurretNode]) {
        if (w->turretYaw != 0) kvRotateY(nullptr, w->turretYaw);
    } else if (node == BoundData.objects[kObjGunNode]) {
        kvTranslate(nullptr, 0.0f, 2.0f * w->gunExtend, 0.0f);
    }
}

// The glow of his fifth material pulses with alphaPhase; as he falls at
// the time-up (motion 69) the five fade out from frame 40 to frame 80.
void Q702MaterialAlphas(const Q702Work* w, uint16_t shownMotion, float frame) {
    if (ModelMaterial* glow = BoundData.materials[kGlowMaterial]) {
        const auto alpha = static_cast<uint32_t>(std::fabs(255.0f * kvSin(w->alphaPhase)));
        glow->diffuse = (glow->diffuse & 0x00FFFFFF) | std::min<uint32_t>(alpha, 255) << 24;
    }
    if (shownMotion != kTimeUpMotion || frame < 40.0f) return;
    const float a = std::clamp((80.0f - frame) * 6.375f, 0.0f, 255.0f);
    for (int k = 1; k <= kFadeMaterials; ++k) {
        if (ModelMaterial* m = BoundData.materials[k])
            m->diffuse = (m->diffuse & 0x00FFFFFF) | static_cast<uint32_t>(a) << 24;
    }
}

} // namespace q702

using namespace q702;

void Q702Display(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    Q702Work* w = Q702WorkOf(pw);
    if (tw == nullptr || pw == nullptr || w == nullptr) return;
    const bool paused = IsGameState16Or25() != 0;
    ApplyLightSet(4);
    const MotionStateRecord& m = pw->motion;
    const uint16_t shown = m.mode == kMotionFading ? m.current : m.requested;
    if (!(PlayerBlinkTimer(tw) & 2)) {
        // The body centre and the two body shapes.
        Vec3 half{0.0f, Value(pw, PhysParam::DisplayHeightOffset), 0.0f};
        SetupObjectMatrix(tw, &half);
        const Vec3 centre{tw->position.x + half.x, tw->position.y + half.y, tw->position.z + half.z};
        if (CollisionInfo* c = tw->collision; c && c->entryCount >= 2) {
            c->entries[0].centre = centre;
            c->entries[1].centre = {centre.x, tw->position.y + 5.0f, centre.z};
        }
        if (LogicPassesLeft == 0) {
            SetTexlist(texlist());
            const uint32_t savedControl = kvDrawControl;
            kvSetDrawControl(0x10);
            SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
            kvPushMatrix(nullptr);
            bodyFrame(tw, centre);
            if ((shown == 46 || shown == 52) && !paused) {
                float v = std::fabs(pw->localSpeed.x + pw->localSpeed.z) - 0.8f;
                v = v < 0.0f ? 0.0f : (v > 2.0f ? 2.0f : v);
                w->bobPhase += 0x600 + static_cast<int32_t>(v * 1536.0f);
                kvTranslate(nullptr, 0.0f, 1.8f * kvSin(w->bobPhase), 0.0f);
                kvRotateZ(nullptr, static_cast<int32_t>(v * 2048.0f));
            } else {
                w->bobPhase = 0;
            }
            if (tw->control && tw->control->motionQueue) {
                Q702ControlMotionPose(tw);
                PlayControlMotion(tw, 4);
            } else if (m.mode == kMotionFading && m.transition) {
                kvSetNodeDrawCallback(Q702NodeCallback);
                DrawAction(&m.transition->action, m.frame);
                kvSetNodeDrawCallback(nullptr);
            } else if (m.table && shown < kMotionRows) {
                kvSetNodeDrawCallback(Q702NodeCallback);
                DrawAction(m.table[shown].action, m.frame);
                kvSetNodeDrawCallback(nullptr);
            }
            if (SecondUpgrade(pw) & kUpgradeJet) drawBooster(w);
            if (gunOut(w)) {
                kvPushMatrix(nullptr);
                kvTranslate(nullptr, 0.0f, -2.0f * w->gunExtend, 0.0f);
                kvMultMatrix(nullptr, &NodeMatrix[kGunArmMatrix]);
                if (w->gunAction) DrawAction(w->gunAction, w->gunFrame);
                kvPopMatrix1();
            }
            showGunNodes(!gunOut(w));
            kvPopMatrix1();
            ResetMaterial();
            kvSetDrawControl(savedControl);
        }
        takeGunMuzzle(w);
        weaponPoints(tw, pw, w, centre, paused);
        if (!paused) w->alphaPhase += 0x400;
        Q702MaterialAlphas(w, shown, m.frame);
    }
    ApplyLightSet(0);
    if (paused) DrawDropShadow(tw, 1.5f);
}
