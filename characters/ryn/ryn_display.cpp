// RynDisplay: her model with the blink, the weapon part's scale and her
// second form; the upgrade attachment; the weapon's attack sphere with its
// after-images; the two tasks that sway parts of her model.
#include <cmath>
#include <cstring>

#include "characters/ryn/ryn_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_face.h"
#include "player/player_move_steps.h"

namespace ryn {

namespace {

// The motion mode in which shownAction takes the blend's own action instead of a table row; it
// does so only if a transition record is present.
constexpr uint16_t kBlendState = 2;

// Null when the table has no entry for her set.
TexList* rynTexlist() {
    const TexPackTableEntry* e = CharacterTexSetTable[5];
    return e ? e[0].list : nullptr;
}

// The blend's action comes first; otherwise the requested motion indexes the table. A missing
// table or a row at or past kMotionRows gives null, so callers test the result before drawing or
// posing with it.
const Action* shownAction(const PlayerWork* pw) {
    const MotionStateRecord& m = pw->motion;
    if (m.mode == kBlendState && m.transition) return &m.transition->action;
    const uint16_t shown = m.requested;
    return m.table && shown < kMotionRows ? m.table[shown].action : nullptr;
}

// The scaled weapon part: the node and its child.
void scaleWeaponPart(float scale) {
    // This writes to the node in the object table itself, not to a copy, so the scale stays until
    // the next call. Code that borrows the node for another pose has to put the live scale back.
    ObjectNode* part = RynObject(kScaledPartNode);
    if (part == nullptr) return;
    ObjectNode* nodes[2] = {part, part->child};
    for (ObjectNode* n : nodes) {
        if (n == nullptr) continue;
        n->scale = {scale, scale, scale};
        // The two flags follow the scale: 0 sets no-draw, exactly 1 sets no-scale, and a value
        // between, such as 0.5, clears both. The exact comparisons work because RynUpdatePropScale
        // lands on its target exactly.
        if (scale == 0.0f) n->flags |= kNodeNoDraw; else n->flags &= ~kNodeNoDraw;
        if (scale == 1.0f) n->flags |= kNodeNoScale; else n->flags &= ~kNodeNoScale;
    }
}

// Her base matrix: the body centre turned by her rotation.
void pushBodyMatrix(const TaskWork* tw, const Vec3& centre) {
    // Leaves one matrix on the stack, which the caller must pop. The order of translate, Z, X, Y
    // is repeated by hand in RynDrawAttachment and RynActionStepA, so a change here must be made
    // there too or the attachment and the weapon sphere will part from the model.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, centre.x, centre.y, centre.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    // The yaw applied is 32768 minus her rotation, so a rotation of exactly 32768 needs no turn
    // and is skipped.
    if (tw->rotation.y != 32768) kvRotateY(nullptr, 32768 - tw->rotation.y);
}

// The second form: in modes 17 and 18 an effect is drawn above her and she
// shows too; in the form itself its own action replaces her. True when she
// is replaced.
bool drawSecondForm(const TaskWork* tw, const PlayerWork* pw, const Vec3& centre) {
    State& s = StateOf(const_cast<PlayerWork*>(pw));
    if (ModeOf(tw) == kTakeForm || ModeOf(tw) == kLeaveForm) {
        // If the element is absent the effect is skipped, but the result is still false, so her
        // normal model is drawn.
        if (auto* a = static_cast<const Action*>(RynElement("___RYN_ACTIONS", kFormEffectAction))) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, tw->position.x, tw->position.y + 4.5f, tw->position.z);
            kvRotateY(nullptr, 32768 - tw->rotation.y);
            DrawAction(a, pw->motion.frame);
            kvPopMatrix(1);
        }
        return false;
    }
    if (s.formState != 1) return false;
    if (auto* a = static_cast<const Action*>(RynElement("___RYN_ACTIONS", kSecondFormAction))) {
        pushBodyMatrix(tw, centre);
        // The frame is wrapped into 0 up to 32, so the action loops whatever length her current
        // motion has: frame 70 draws frame 6.
        DrawAction(a, std::fmod(pw->motion.frame, 32.0f));
        kvPopMatrix(1);
    }
    // Replaced even when the action was not found; the caller then draws no body for her.
    return true;
}

} // namespace

void RynUpdatePropScale(TaskWork* tw, PlayerWork* pw) {
    (void)tw;
    State& s = StateOf(pw);
    // While SetRynFloatParam holds the lock the target is left alone. Otherwise a running event
    // forces 0 before the motion is looked at, motion 13 asks for 1, and other motions up to 84
    // ask for 0. Motions above 84 keep the last target, so a part grown in motion 13 stays out if
    // motion 86 follows directly.
    if (s.propScaleLocked != 1) {
        const uint16_t m = pw->motion.requested;
        if (IsEventRunning()) {
            s.propScaleTarget = 0.0f;
        } else if (m == 13) {
            s.propScaleTarget = 1.0f;
        } else if (m <= 84) {
            s.propScaleTarget = 0.0f;
        }
    }
    // The scale moves at most 0.1 a call: from 0 to 1, nine steps reach about 0.9 and the tenth
    // lands on 1.
    const float d = s.propScaleTarget - s.propScale;
    // Within a step (and what float sums of steps leave over) it lands exactly.
    s.propScale = std::fabs(d) <= 0.1f + 1e-5f ? s.propScaleTarget : s.propScale + (d > 0.0f ? 0.1f : -0.1f);
}

// Swaps the model pointer in the shared node by the upgrade bit. If the library lacks the wanted
// model the node keeps the one it has.
void RynSetWeaponModel(PlayerWork* pw) {
    ObjectNode* n = RynObject(kWeaponNode);
    if (n == nullptr) return;
    const uint32_t k = (pw->upgradeBits & kWeaponUpgrade) ? kUpgradedWeaponModel : kPlainWeaponModel;
    if (void* model = RynElement("___RYN_MODELS", k)) n->model = model;
}

void RynDrawAttachment(TaskWork* tw, PlayerWork* pw) {
    // Nothing is drawn while LogicPassesLeft is non-zero, so several logic passes before one
    // picture do not draw the attachment repeatedly.
    if (!(pw->upgradeBits & kAttachmentUpgrade) || LogicPassesLeft != 0) return;
    const Action* a = shownAction(pw);
    auto* model = static_cast<Model*>(RynElement("___RYN_MODELS", kAttachmentModel));
    if (a == nullptr || model == nullptr || tw->collision == nullptr) return;
    Matrix base;
    kvLoadIdentity(&base);
    // The centre is the one RynDisplay stores in collision entry 0, so the attachment is posed
    // around the same point as the body.
    const Vec3 c = tw->collision->entries[0].centre;
    kvTranslate(&base, c.x, c.y, c.z);
    kvRotateZ(&base, tw->rotation.z);
    kvRotateX(&base, tw->rotation.x);
    kvRotateY(&base, 32768 - tw->rotation.y);
    Matrix node;
    // Walks the shown action at the current frame to find the attachment node's matrix; without
    // that node there is nowhere to hang the model, and it is not drawn.
    if (!CalcMotionNodeMatrices(&base, a, pw->motion.frame, kAttachmentNode, &node)) return;
    SetTexlist(rynTexlist());
    kvPushMatrix(&node);
    kvTranslate(nullptr, 0.0f, 0.0f, -0.1f);
    DrawModel(model);
    kvPopMatrix(1);
}

} // namespace ryn

using namespace ryn;

void RynDisplay(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    if (tw == nullptr || pw == nullptr) return;
    SetDefaultZCompare(3);
    // The scale is stepped and written to the nodes before the blink test, so it keeps changing
    // during displays in which she is hidden.
    RynUpdatePropScale(tw, pw);
    scaleWeaponPart(StateOf(pw).propScale);
    const MotionStateRecord& m = pw->motion;
    // Bit 1 of the timer hides her for two counts in four: she is drawn at 0 and 1, hidden at 2
    // and 3.
    if (!(PlayerBlinkTimer(tw) & 2)) {
        SetTexlist(rynTexlist());
        ApplyLightSet(2);
        const uint32_t savedControl = kvDrawControl;
        kvSetDrawControl(0x10);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        // Half the body height goes in as an offset, and what SetupObjectMatrix leaves in the
        // vector is added to her position to give the body centre.
        Vec3 half{0.0f, Value(pw, PhysParam::BodyHeight) * 0.5f, 0.0f};
        SetupObjectMatrix(tw, &half);
        const Vec3 centre{tw->position.x + half.x, tw->position.y + half.y, tw->position.z + half.z};
        // Stored for the attachment and for the weapon sphere, which both read entry 0. A hidden
        // display does not reach this line, so the entry is not refreshed then.
        if (tw->collision && tw->collision->entryCount) tw->collision->entries[0].centre = centre;
        if (!drawSecondForm(tw, pw, centre)) {
            pushBodyMatrix(tw, centre);
            // Applied after the body matrix, so the shift, turn and squash happen about her own
            // centre and axes.
            if (m.requested == 14 && OnGround(tw)) {
                kvTranslate(nullptr, 0.0f, -1.0f, 0.0f);
                kvRotateZ(nullptr, 8192);
                kvScale(nullptr, 0.7f, 1.1f, 0.8f);
            }
            // A queued event motion wins over everything else. Next, free movement with the 0x400
            // button held on the first pad draws the action's object without applying a frame;
            // otherwise the action is drawn at the current frame.
            if (tw->control && tw->control->motionQueue) {
                PlayControlMotionDefault(tw);
            } else if (ModeOf(tw) == kFreeMove && (PlayerPads[0].held & 0x400)) {
                if (const Action* a = shownAction(pw)) DrawObject(a->object);
            } else if (const Action* a = shownAction(pw)) {
                DrawAction(a, m.frame);
            }
            kvPopMatrix(1);
        }
        ResetMaterial();
        kvSetDrawControl(savedControl);
        ApplyLightSet(0);
    }
    RestoreZCompare();
    // Outside the blink test, so the shadow stays steady while the model flickers.
    if (IsGameState16Or25()) DrawPlayerShadow(tw, &pw->groundQuery);
}

uint32_t SetRynFloatParam(int32_t slot, float value) {
    PlayerWork* pw = GetPlayerWork(slot);
    if (pw == nullptr) return 0;
    State& s = StateOf(pw);
    // A positive value sets scale and target together, so it shows at once with no ramp, and the
    // lock keeps motions from changing the target. Zero or less only releases the lock: the scale
    // then walks from where it stands, about 20 displays from 2.0 down to 0.
    if (value > 0.0f) {
        s.propScale = s.propScaleTarget = value;
        s.propScaleLocked = 1;
    } else {
        s.propScaleLocked = 0;
    }
    return 1;
}

// ---- the attack sphere and the after-images ----

namespace {

// The after-image keeps her pose of the pass it was made in.
struct AfterImage {
    // An index into the motion table, not an action pointer; the action is looked up again when
    // the image is drawn.
    uint16_t motion;
    float frame;
    float height;
    float propScale;
};

void afterImageTask(Task* task) {
    TaskWork* tw = task->work;
    auto* a = task->motionWork->As<AfterImage>();
    // Counted from zero, passes 1 to 3 only wait. Pass 4 draws if LogicPassesLeft is 0 and frees
    // the task either way, so an image is drawn at most once and some are never drawn.
    const uint8_t pass = ++tw->spareByteA;
    if (pass >= 4) {
        if (LogicPassesLeft == 0 && pass == 4) {
            const PlayerWork* pw = PlayerWorks[tw->objectWord & 7];
            const PlayerMotionEntry* t = MotionTable();
            const Action* action = a->motion < kMotionRows ? t[a->motion].action : nullptr;
            if (action && pw) {
                // The weapon nodes are shared with her live model, so they take the stored scale
                // for this draw and get the current one back below.
                scaleWeaponPart(a->propScale);
                const uint32_t saved = kvDrawControl;
                kvSetDrawControl(0x20);
                ApplyLightSet(2);
                // With pass at 4 the first argument is -(4 * 0.2 * 0.4) - 0.5 = -0.82.
                SetMaterial(-(pass * 0.2f * 0.4f) - 0.5f, 0.0f, 0.0f, 0.0f);
                SetTexlist(rynTexlist());
                Vec3 half{0.0f, a->height * 0.5f, 0.0f};
                // Position and rotation come from this task's own work, copied at the spawn, so
                // the image stays where she was.
                SetupObjectMatrix(tw, &half);
                const Vec3 c{tw->position.x + half.x, tw->position.y + half.y, tw->position.z + half.z};
                pushBodyMatrix(tw, c);
                kvSetAttrMasks(~0u, 0x100000);
                LateDrawAction(action, a->frame, 0);
                kvSetAttrMasks(~0u, 0);
                kvPopMatrix(1);
                ResetMaterial();
                ApplyLightSet(0);
                kvSetDrawControl(saved);
                scaleWeaponPart(StateOf(const_cast<PlayerWork*>(pw)).propScale);
            }
        }
        FreeTask(task);
    }
}

void spawnAfterImage(const TaskWork* tw, const PlayerWork* pw) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 6, afterImageTask);
    // Without a task or its work areas the image is simply left out; the swing does not depend on
    // it.
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return;
    t->work->position = tw->position;
    t->work->rotation = tw->rotation;
    t->work->objectWord = PlayerSlotOf(tw);
    auto* a = t->motionWork->As<AfterImage>();
    // The requested motion is stored even during a blend, so the image shows the table's action
    // rather than the transition's.
    a->motion = pw->motion.requested;
    a->frame = pw->motion.frame;
    a->height = Value(pw, PhysParam::BodyHeight);
    a->propScale = StateOf(const_cast<PlayerWork*>(pw)).propScale;
}

// The motions in which the weapon sphere is live. RynActionStepA spawns after-images only past
// this test, so it also bounds the motions an image can hold.
bool swingMotion(uint16_t m) { return m == 86 || m == 90 || m == 93 || m == 99; }

} // namespace

void ryn::RynActionStepA(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    CollisionInfo* c = tw->collision;
    // Entry 0 is the body and entry 1 the weapon sphere; both must exist.
    if (c == nullptr || c->entryCount < 2) return;
    CollisionEntry* weapon = &c->entries[1];
    // Each pass starts with the sphere off and the flag cleared, then a swing turns them on again.
    // Leaving a swing by any route therefore ends the attack on the next pass without further
    // clean-up.
    weapon->flags |= kEntryDisabled;
    tw->flags &= ~kPlayerJumpBall;
    if (pw->effectBits & kInvulnerable) {
        SetBodyStrength(tw, 3, 3);
    } else if (ModeOf(tw) == kRest) {
        SetBodyStrength(tw, 0, 1);
    } else {
        SetBodyStrength(tw, 0, 0);
    }
    if (!swingMotion(pw->motion.requested)) return;
    // Replaces the strength chosen just above, including the one for invulnerability, for as long
    // as the swing lasts.
    SetBodyStrength(tw, 0, 3);
    weapon->flags &= ~kEntryDisabled;
    weapon->a = (pw->upgradeBits & kWeaponUpgrade) ? 9.0f : 7.5f;
    tw->flags |= kPlayerJumpBall;
    const Action* a = shownAction(pw);
    Matrix base;
    kvLoadIdentity(&base);
    const Vec3 centre = c->entries[0].centre;
    kvTranslate(&base, centre.x, centre.y, centre.z);
    kvRotateZ(&base, tw->rotation.z);
    kvRotateX(&base, tw->rotation.x);
    kvRotateY(&base, 32768 - tw->rotation.y);
    Matrix hand;
    if (a && CalcMotionNodeMatrices(&base, a, pw->motion.frame, kWeaponHandNode, &hand)) {
        const Vec3 zero{0.0f, 0.0f, 0.0f};
        // Transforming the zero point gives the hand node's origin in the world, which becomes the
        // sphere's centre. If the pose cannot be worked out the sphere sits at the body centre
        // instead.
        kvTransformPoint(&hand, &zero, &weapon->centre);
    } else {
        weapon->centre = centre;
    }
    // The effect is held to passes with LogicPassesLeft at 0, but an after-image is spawned on
    // each swing pass.
    if (LogicPassesLeft == 0) SpawnRynFloatEffect(&weapon->centre);
    spawnAfterImage(tw, pw);
}

// ---- the two sway tasks and the model-node task ----

namespace {

// The record behind one swaying part. The output model is a copy of the source whose points lead
// to an array this record owns; the source vertices are only read, so each bend starts from the
// undeformed shape.
struct SwayWork {
    float amount;       // the swing amount, at most 6
    int32_t phase;
    Model* source;
    Model output;
    Vec3* points;
    uint32_t node;
};

// The sway task's motion work holds its record.
struct SwaySlot {
    SwayWork* work;
};

SwayWork* swayOf(Task* t) { return t->motionWork ? t->motionWork->As<SwaySlot>()->work : nullptr; }

void restoreSwayNode(Task* task) {
    SwayWork* w = swayOf(task);
    if (w == nullptr) return;
    // The node must get its own model back before the record is freed, since the model it shows
    // lies inside that record.
    if (ObjectNode* n = RynObject(w->node); n && w->source) n->model = w->source;
    FreeMemory(w->points);
    FreeMemory(w);
    task->motionWork->As<SwaySlot>()->work = nullptr;
}

// First pass: the part's own vertices are copied into a work array the part
// shows from then on.
SwayWork* setUpSway(Task* task, uint32_t node) {
    // Zeroed memory matters: if there is no source, no vertices or no array, points stays null,
    // and the sway code takes that to mean there is nothing to bend.
    auto* w = static_cast<SwayWork*>(AllocMemoryZero(1, sizeof(SwayWork)));
    if (w == nullptr) return nullptr;
    task->motionWork->As<SwaySlot>()->work = w;
    w->node = node;
    ObjectNode* n = RynObject(node);
    w->source = n ? static_cast<Model*>(n->model) : nullptr;
    if (w->source && w->source->vertexCount && w->source->points) {
        w->points = static_cast<Vec3*>(AllocMemory(w->source->vertexCount * sizeof(Vec3)));
        if (w->points) {
            // A shallow copy: everything but the point array stays shared with the source model.
            w->output = *w->source;
            w->output.points = w->points;
            std::memcpy(w->points, w->source->points, w->source->vertexCount * sizeof(Vec3));
        }
    }
    task->destructor = restoreSwayNode;
    return w;
}

// True only when the shown action is built on the root of her object table; an action for another
// object, or none, pauses the sway.
bool ownModelShown(const PlayerWork* pw) {
    const Action* a = shownAction(pw);
    return a && a->object == RynObject(0);
}

void bendSwayPart(SwayWork* w, int32_t angle) {
    const Model* src = w->source;
    if (src == nullptr || w->points == nullptr) return;
    const float c = kvCos(angle), s = kvSin(angle);
    for (uint32_t i = 0; i < src->vertexCount; ++i) {
        Vec3 p = src->points[i];
        float back = 0.0f, down = 0.0f;
        // Two zones with different pivots, tested in this order because low vertices satisfy both.
        // (2, -4, 0) takes the first pivot, (0, -4, 0) fails the width test and takes the second,
        // and vertices at 0.2 or higher are copied unturned.
        if (p.y < -3.2f && std::fabs(p.x) > 1.7f) {
            back = 0.3f;
            down = 1.2f;
        } else if (p.y < 0.2f) {
            back = 1.0f;
            down = 3.0f;
        }
        if (back != 0.0f) {
            // Turned about a pivot behind and below the part's root.
            const float y = p.y + down, z = p.z + back;
            // Rotation in the y-z plane with the pivot at (-down, -back). In the second zone a
            // vertex at y -3, z -1 does not move, while one at y 0, z 0 goes to y -4, z 2 for a
            // quarter turn.
            p = {p.x, y * c - z * s - down, y * s + z * c - back};
        }
        w->points[i] = p;
    }
}

// The pass of a sway task: its set-up on the first, then its work and her
// PlayerWork while she shows her own model; null otherwise.
SwayWork* swayPass(Task* task, uint32_t node, PlayerWork*& pw) {
    TaskWork* tw = task->work;
    // Set-up takes the whole first pass and returns null, so bending starts on the second. If the
    // record cannot be allocated the task ends itself.
    if (tw->mode == 0) {
        if (setUpSway(task, node) == nullptr) {
            FreeTask(task);
        } else {
            tw->mode = 1;
        }
        return nullptr;
    }
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    pw = PlayerWorks[slot];
    SwayWork* w = swayOf(task);
    // Ends the task once the player's task work or PlayerWork is gone; callers must not touch the
    // task after a null result.
    if (PlayerTaskWorks[slot] == nullptr || pw == nullptr || w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    return ownModelShown(pw) ? w : nullptr;
}

void swayTaskA(Task* task) {
    PlayerWork* pw = nullptr;
    SwayWork* w = swayPass(task, kSwayNode, pw);
    if (w == nullptr) return;
    const Vec3& v = PlayerMotion(PlayerMotionWorks[task->work->objectWord & 7])->velocity;
    // Twice her speed, capped at 6: a speed of 2 gives 4, and 3 or more gives 6. The amount jumps
    // up to this at once but fades by only 1% a pass, so the part swings on after she stops, until
    // it drops below 0.2 and is set to 0.
    float a = 2.0f * std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (a > 6.0f) a = 6.0f;
    if (a > w->amount) w->amount = a;
    w->amount *= 0.99f;
    if (w->amount < 0.2f) w->amount = 0.0f;
    const int32_t step = static_cast<int32_t>(std::fabs(w->amount * 512.0f)) + 2048;
    w->phase += step < 2048 ? step : 2048;
    // At full amount and the peak of the cosine the angle is 6 * 0.2 * 4096, cut to 4915.
    const int32_t angle = static_cast<int32_t>(kvCos(w->phase) * w->amount * 0.2f * 4096.0f);
    bendSwayPart(w, angle);
    if (ObjectNode* n = RynObject(kSwayNode); n && w->points) n->model = &w->output;
}

// The skirt ring around her legs keeps clear of four leg nodes.
void swayTaskB(Task* task) {
    PlayerWork* pw = nullptr;
    SwayWork* w = swayPass(task, kSkirtNode, pw);
    if (w == nullptr || w->source == nullptr || w->points == nullptr) return;
    const Action* a = shownAction(pw);
    // An identity base gives the leg positions relative to her model rather than the world, to be
    // compared directly with the part's vertices.
    Matrix base;
    kvLoadIdentity(&base);
    Vec3 legs[4];
    constexpr int32_t legNodes[4] = {RynNode("right shin"), RynNode("left shin"), RynNode("right thigh"),
                                     RynNode("left thigh")};
    for (int i = 0; i < 4; ++i) {
        Matrix m;
        const Vec3 zero{0.0f, 0.0f, 0.0f};
        legs[i] = zero;
        // A node that cannot be found leaves its leg at the origin.
        if (CalcMotionNodeMatrices(&base, a, pw->motion.frame, legNodes[i], &m)) kvTransformPoint(&m, &zero, &legs[i]);
    }
    const float keep = std::sqrt(1.75f);
    for (uint32_t i = 0; i < w->source->vertexCount; ++i) {
        const Vec3 src = w->source->points[i];
        // Vertices within 1.7 of the vertical axis keep their copied places; only the outer ring
        // moves.
        if (std::sqrt(src.x * src.x + src.z * src.z) <= 1.7f) continue;
        // The target is shifted against her local speed, so the ring trails behind her movement,
        // and its height is capped before the legs push on it.
        Vec3 t{src.x - pw->localSpeed.x, src.y, src.z - pw->localSpeed.z};
        if (t.y > 0.376f) t.y = 0.376f;
        for (const Vec3& l : legs) {
            const Vec3 d{t.x - l.x, t.y - l.y, t.z - l.z};
            const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A target closer than about 1.323 to a leg is pushed out to that distance along the
            // line from the leg; at (1, 0, 0) from a leg at the origin it goes to (1.323, 0, 0).
            // The zero test avoids a division by zero. Legs act in turn on the moved target, so
            // their order affects the result.
            if (dl > 0.0f && dl < keep) t = {l.x + d.x / dl * keep, l.y + d.y / dl * keep, l.z + d.z / dl * keep};
        }
        const float r = std::sqrt(t.x * t.x + t.z * t.z);
        // The ring is brought back to a radius of 1.31 and lowered by 0.47, so the legs change its
        // direction and height but not its width: (3, 0, 4) becomes (0.786, -0.47, 1.048).
        if (r > 0.0f) t = {t.x / r * 1.31f, t.y - 0.47f, t.z / r * 1.31f};
        Vec3& p = w->points[i];
        // Points keep their place between passes and close a fifth of the gap each time, which
        // smooths the motion. Steps under 0.001 are dropped, so an axis comes to rest within 0.005
        // of its target.
        const Vec3 move{(t.x - p.x) * 0.2f, (t.y - p.y) * 0.2f, (t.z - p.z) * 0.2f};
        if (std::fabs(move.x) >= 0.001f) p.x += move.x;
        if (std::fabs(move.y) >= 0.001f) p.y += move.y;
        if (std::fabs(move.z) >= 0.001f) p.z += move.z;
    }
    if (ObjectNode* n = RynObject(kSkirtNode)) n->model = &w->output;
}

// The model-node task runs her face record: her spoken lines' control
// commands step each pass. Her model has no node pair it swaps, so the
// record names none. Her node triple belongs to her head control alone: a
// face task hangs its shown node behind its anchor, and with her head as the
// anchor that would hang one of the head's own eyes there and cut her arms
// and legs out of every pose walk (the swing's hand among them).
void modelNodeTask(Task* task) {
    auto* f = task->motionWork->As<PlayerFaceRecord>();
    std::memset(f, 0, sizeof(PlayerFaceRecord));
    task->destructor = PlayerHelperReset;
    // The task replaces its own function, so this set-up runs once and later passes go to the
    // helper. The record must be cleared before that.
    task->exec = PlayerHelperTaskExec;
}

} // namespace

void ryn::CreateRynModelTasks(uint8_t slot) {
    const TaskFunc execs[3] = {modelNodeTask, swayTaskA, swayTaskB};
    for (TaskFunc exec : execs) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, exec);
        // The slot is how each task finds her player later. A task that could not be created is
        // skipped, and the others still run.
        if (t && t->work) t->work->objectWord = slot;
    }
}

void ryn::CreateRynHeadControl(uint8_t slot) { CreateHeadControl(slot, RynHeadNodes(), RynHeadControlTask); }
