// The jump ramp and the dash panel that throw a cart (or a player on foot)
// forward, and the stopper at the end of the tunnel ride that catches the
// driven cart, tips it up and throws the driver out.
#include "stages/lumifair/cart/cart.h"

#include <cmath>
#include <cstddef>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/menus/menus.h"
#include "objects/small_work_block.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/effects/draw_helpers.h"
#include "objects/object_descriptors.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/motion.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

constexpr float kDefaultSpeed = 10.0f;
constexpr float kDefaultJumpRate = 0.7f;
// A speed or jump rate below this, zero and negative values included, counts as not set and is
// replaced by the default in panelSetUp.
constexpr float kMinSetting = 0.1f;
constexpr int32_t kPanelSound = 738;
constexpr int32_t kPanelVolume = -30;
constexpr uint32_t kVoiceGap = 10;
// Angles here run 0x10000 to the full turn, so this is a tilt of about 30 degrees.
constexpr float kLaunchPitchUp = -0x1555;
constexpr float kLaunchTrailFade = 0.5f;

// kPanelSetUp turns into kPanelRunning within the first call of panelMain. kPanelDrawOnly leaves
// the panel visible but without scrolling, launching or collision; any other value ends the task.
enum PanelMode : int8_t { kPanelSetUp = 0, kPanelRunning = 1, kPanelDrawOnly = 2 };

// The order of the boxes matters: panelHitter lets a hit launch when it is on entry 0 or 1, while
// entries 2 and 3 collide without launching.
const CollisionEntry kJumpBoxes[4] = {
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 9.4f, 2.0f}, 35.0f, 5.7f, 16.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 19.6f, -9.6f}, 35.0f, 6.9f, 8.4f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 14.3f, -16.2f}, 38.0f, 8.9f, 3.6f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 7.2f, -2.6f}, 38.0f, 3.3f, 17.2f, 0, {0, 0, 0}},
};
const CollisionEntry kDashPad = {0, kShapeCapsule, 0xB0, 0, 0, {0.0f, 0.0f, 0.0f}, 17.0f, 3.0f, 0.0f, 0, {0, 0, 0}};

// One stamp is shared by all jump ramps, so a second ramp hit within kVoiceGap frames of the last
// accepted one stays silent too.
uint32_t LastPanelVoiceFrame = 0;

// The panel's scale fields carry its settings, not a size: x is the launch speed and y the jump
// rate. placeAndTurn applies no scale, so changing them does not resize the model.
float& speedOf(TaskWork* tw) { return tw->scale.x; }
float& jumpRateOf(TaskWork* tw) { return tw->scale.y; }
// A panel's small work holds the buffer its arrows scroll by (freed with
// the task).
struct PanelScroll {
    uint32_t spare;
    float scroll;
};
static_assert(sizeof(PanelScroll) == 8);
float* scrollOf(Task* task) {
    PanelScroll* b = SmallWorkRecord<PanelScroll>(task);
    return b != nullptr ? &b->scroll : nullptr;
}

// Picks the voice line for the character; 0 means no line, and panelHit tests for it before
// playing. Zibex is silent while ZibexSecondFormFlag is set.
int32_t panelVoice(uint32_t character) {
    switch (character) {
    case Character::Zibex: return ZibexSecondFormFlag ? 0 : 1839;
    case Character::Torvy: return 1802;
    case Character::Brakklod: return 1789;
    case Character::Ryn: return 1732;
    case Character::Q702: return 1769;
    case Character::Gub: return 1764;
    default: return 0;
    }
}

// Runs once, from panelMain. It moves the mode on first, so the same call carries on as a running
// panel, and it installs the destructor that frees the scroll record.
void panelSetUp(Task* task, bool jump) {
    TaskWork* tw = task->work;
    tw->mode = kPanelRunning;
    if (task->smallWork) {
        SetSmallWorkRecord(task, AllocMemoryZero(1, sizeof(PanelScroll)));
    }
    task->destructor = FreeSmallWorkBuffer;
    task->display = jump ? JumpCartPanelDisplay : DashCartPanelDisplay;
    if (jump) {
        InitCollision(task, kJumpBoxes, 4, 4);
    } else {
        InitCollision(task, &kDashPad, 1, 4);
    }
    // An unset speed of 0 becomes 10 and an unset jump rate of 0 becomes 0.7. The defaults are
    // written back into the work, so later frames read them directly.
    if (speedOf(tw) < kMinSetting) speedOf(tw) = kDefaultSpeed;
    if (jump && jumpRateOf(tw) < kMinSetting) jumpRateOf(tw) = kDefaultJumpRate;
}

// The other collision of this frame's hit (for the ramp only on its entries 0 and 1).
TaskWork* panelHitter(TaskWork* tw, bool jump) {
    if (!tw->collision) return nullptr;
    for (int i = 0; i < tw->collision->hitCount && i < kCollisionHitSlots; ++i) {
        const CollisionHitSlot& h = tw->collision->hits[i];
        // A negative entry ends the list early, so nothing after it is looked at.
        if (h.otherEntry < 0) break;
        if (jump && h.ownEntry > 1) continue;
        return h.other;
    }
    return nullptr;
}

// Reads the hit found for the panel, builds the launch vector and hands it to LaunchCartOrPlayer.
// This repeats on each frame that still reports a hit; just the voice line has a gap.
void panelHit(Task* task, bool jump) {
    TaskWork* tw = task->work;
    TaskWork* other = panelHitter(tw, jump);
    if (!other || !other->collision || !other->collision->owner) return;
    const float speed = speedOf(tw);
    // The upward part is a share of the forward speed: with the defaults, 10 * 0.7 gives 7 up and
    // 10 forward. The dash panel has no upward part of its own.
    const Vec3 local{0.0f, jump ? speed * jumpRateOf(tw) : 0.0f, speed};
    // The added half turn throws toward the panel's local -z. An unrotated default ramp therefore
    // turns {0, 7, 10} into {0, 7, -10}.
    const Vec3 v = CartTurnVector(local, tw->rotation.x, tw->rotation.y + 0x8000, tw->rotation.z);
    LaunchCartOrPlayer(other->collision->owner, &v);
    PlaySound(kPanelSound, nullptr, 0, 0);
    // The volume is addressed by the same null owner that PlaySound was given, so this call has to
    // follow it.
    SetSoundVolumeByOwner(nullptr, kPanelVolume);
    if (jump && other == PlayerTaskWorks[0] && FrameCount - LastPanelVoiceFrame > kVoiceGap) {
        LastPanelVoiceFrame = FrameCount;
        const int32_t voice = panelVoice(GetCurrentCharacter());
        if (voice) PlayVoice(voice);
    }
}

// Moves the current matrix to the object's place and turns it by its
// rotations z, x, y.
void placeAndTurn(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// The arrows: the first four texture rows of the panel's mesh, scrolled in v.
constexpr int16_t kArrowRows[4] = {-510, -510, 255, 255};

// Writes base plus scroll into the v half of the first four uv pairs. Starting from the fixed rows
// each time keeps the offsets from adding up: a scroll of 40 gives -470, -470, 295, 295.
void scrollArrows(ObjectNode* node, float scroll) {
    Model* m = node ? static_cast<Model*>(node->model) : nullptr;
    if (!m || m->meshCount == 0 || !m->meshes[0].uvs) return;
    int16_t* uv = m->meshes[0].uvs;
    for (int i = 0; i < 4; ++i) uv[2 * i + 1] = static_cast<int16_t>(kArrowRows[i] + static_cast<int16_t>(scroll));
}

void drawPanel(Task* task, bool jump) {
    const TaskWork* tw = task->work;
    ObjectNode* model = jump ? CartPanelModels.jump : CartPanelModels.dash;
    // Nothing is drawn while logic passes are left, so a frame that runs several passes does not
    // draw the panel once for each.
    if (!model || LogicPassesLeft != 0) return;
    // All panels of one kind share a model, so each must write its own scroll into it just before
    // drawing, or it would show the arrows of the panel drawn before it.
    if (const float* scroll = scrollOf(task)) scrollArrows(model, *scroll);
    if (CartPanelModels.texlist) SetTexlist(CartPanelModels.texlist);
    kvPushMatrixDup();
    placeAndTurn(tw);
    DrawObject(model);
    kvPopMatrix1();
}

void panelMain(Task* task, bool jump) {
    TaskWork* tw = task->work;
    // This is not an else chain: a panel set up here goes on to draw, scroll and register its
    // collision in the same call.
    if (tw->mode == kPanelSetUp) panelSetUp(task, jump);
    if (tw->mode != kPanelRunning && tw->mode != kPanelDrawOnly) {
        KillObjectAndForget(task);
        return;
    }
    drawPanel(task, jump);
    if (tw->mode != kPanelRunning) return;
    // The arrows move four units per unit of speed, so the default 10 gives 40 a frame and 240
    // wraps to 24. One subtraction is enough for speeds up to 64, where the step is 256.
    if (float* scroll = scrollOf(task)) {
        *scroll += speedOf(tw) < kMinSetting ? 40.0f : 4.0f * speedOf(tw);
        if (*scroll > 256.0f) *scroll -= 256.0f;
    }
    // Hits are read before the panel registers again, so they are the ones left in its collision
    // record by earlier registration.
    panelHit(task, jump);
    RegisterCollision(tw);
}

// The cart's angles follow the launch: heading from the vector, no tilt.
void pointCartAlong(Task* cart, const Vec3* v, bool pitchUp) {
    TaskWork* tw = cart->work;
    CartWork* cw = CartWorkOf(cart);
    int32_t yaw = 0, pitch = 0;
    VectorToAnglesB(v, &yaw, &pitch);
    // The quarter turn brings the yaw of VectorToAnglesB to the cart's heading, in which forward
    // is +z. The pitch it also returns is not used.
    tw->rotation.y = yaw + 0x4000;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    if (cw) {
        cw->bodyRoll = 0;
        // While the driven cart is in the air, bodyAngles adds 91 a frame to this, so the launch
        // tilt is used up after about 60 frames.
        cw->bodyPitch = pitchUp ? static_cast<int32_t>(kLaunchPitchUp) : 0;
    }
}

} // namespace

CartPanelModelSet CartPanelModels;

void JumpCartPanelDisplay(Task* task) { drawPanel(task, true); }
void DashCartPanelDisplay(Task* task) { drawPanel(task, false); }
void JumpCartPanelMain(Task* task) { panelMain(task, true); }
void DashCartPanelMain(Task* task) { panelMain(task, false); }

// Sorts the target into three cases: player 0 on foot gets a velocity, player 0 in a cart has that
// cart moved, and an empty cart is moved and given the velocity. Any other task is ignored.
void LaunchCartOrPlayer(Task* hitter, const Vec3* v) {
    if (PlayerTasks[0] && hitter == PlayerTasks[0]) {
        Task* cart = CartState.driven;
        if (!cart) {
            SetPlayerVelocity(0, v->x, v->y, v->z);
        } else {
            CartWork* cw = CartWorkOf(cart);
            // The body tips up for a vector with a vertical part, as from a ramp, and only in the
            // normal driving mode; a level dash panel leaves it flat.
            pointCartAlong(cart, v, v->y != 0.0f && cart->work->mode == kCartDriving);
            if (cw) {
                // The throw is a displacement from lastPosition, not a change of velocity: from
                // {100, 5, 50}, a vector {0, 7, -10} puts the cart at {100, 12, 40}. The driver is
                // moved along so the two stay together.
                cart->work->position = {cw->lastPosition.x + v->x, cw->lastPosition.y + v->y, cw->lastPosition.z + v->z};
                PlayerTaskWorks[0]->position = cart->work->position;
            }
            StartCartAfterimages(kLaunchTrailFade);
        }
        StartRumbleTimed(0, 5);
        return;
    }
    // spareByteA tells carts from other tasks, and it must be tested before CartWorkOf is used on
    // a task of unknown kind.
    if (hitter->work && hitter->work->spareByteA == kCartMarker) {
        CartWork* cw = CartWorkOf(hitter);
        pointCartAlong(hitter, v, false);
        if (!cw) return;
        hitter->work->position = {cw->lastPosition.x + v->x, cw->lastPosition.y + v->y, cw->lastPosition.z + v->z};
        // An empty cart also keeps the vector as its velocity, so it rolls on and CartMove slows
        // it by friction.
        cw->velocity = *v;
    }
}

// ---- the stopper ----

CartStopperModel CartStopperData;

namespace {

// The states run in this order, and a cart lost during the pull skips straight to done. Nothing
// here goes back to waiting, so a stopper catches one cart in its task's life.
enum StopperMode : int8_t { kStopperWaiting, kStopperPull, kStopperTip, kStopperThrow, kStopperDone };

// About 10 degrees, used both as the turn per frame and as the tolerance for counting the cart as
// aligned.
constexpr int32_t kStopperTurn = 0x71C;
constexpr float kStopperPullStep = 1.0f;
constexpr int32_t kStopperCatchSound = 85;
constexpr int32_t kStopperThrowSound = 9;
const CollisionEntry kStopperBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 10.0f, 0.0f}, 20.0f, 10.0f, 20.0f, 0, {0, 0, 0}};

constexpr uint32_t kStopperCollisionFlags = 0x8000001;

struct StopperWork {
    float frame, endFrame, step;
    // Not owned: the cart's task can end while it is held, so each state tests IsTaskLive before
    // using it.
    Task* cart;
    Vec3 anchor;        // the anchor node where the tip starts
    Vec3 cartOffset;    // the caught cart's offset from it
    ObjectNode* collisionNode;
};

StopperWork* stopperOf(Task* task) { return static_cast<StopperWork*>(GetDescriptorWork(task)); }

// Tells whether a collision of kind 0 is among the hits. It does not say which player it is;
// CartStopperMain pairs it with CartState.driven.
bool hitByPlayerCollision(TaskWork* tw) {
    if (!tw->collision) return false;
    for (int i = 0; i < tw->collision->hitCount && i < kCollisionHitSlots; ++i) {
        const CollisionHitSlot& h = tw->collision->hits[i];
        if (h.otherEntry < 0) break;
        if (h.other && h.other->collision && h.other->collision->kind == 0) return true;
    }
    return false;
}

// Walks the posed tree in the motion's node order up to the anchor.
bool findAnchor(ObjectNode* n, const ObjectNode* anchor, Vec3* out) {
    for (; n; n = n->sibling) {
        kvPushMatrixDup();
        kvApplyNodeMotion(n);
        bool found = n == anchor;
        if (found) {
            // The node's own origin, sent through the matrices stacked so far, gives its position
            // in the space the caller started from.
            const Vec3 origin{0.0f, 0.0f, 0.0f};
            kvTransformPoint(nullptr, &origin, out);
        } else {
            found = findAnchor(n->child, anchor, out);
        }
        // The pop comes before the return, so the matrix stack is balanced at every depth whether
        // or not the anchor was found.
        kvPopMatrix1();
        if (found) return true;
    }
    return false;
}

const ObjectDescriptor kStopperDescriptor = {sizeof(StopperWork), 0x06, CartStopperInit, CartStopperMain,
                                             CartStopperDisplay, CartStopperRelease};

} // namespace

void CartStopperEntry(Task* task) {
    InitTaskFromDescriptor(task, &kStopperDescriptor, nullptr);
}

void CartStopperInit(Task* task, void*) {
    StopperWork* s = stopperOf(task);
    if (!s) return;
    s->step = 1.0f;
    // Frames count from 0, so 30 frames end at 29. With no frames the end is 0 and the tip
    // finishes on its first pass.
    s->endFrame = CartStopperData.frameCount > 0 ? static_cast<float>(CartStopperData.frameCount - 1) : 0.0f;
    InitCollision(task, &kStopperBox, 1, 4);
    if (CartStopperData.collisionTemplate) {
        s->collisionNode = AddObjectDynamicCollision(CartStopperData.collisionTemplate, task, kStopperCollisionFlags);
    }
}

void CartStopperRelease(Task* task) {
    StopperWork* s = stopperOf(task);
    if (!s || !s->collisionNode) return;
    ReleaseObjCollision(task, s->collisionNode);
    // Clearing the pointer keeps a second release from giving back the same node.
    s->collisionNode = nullptr;
}

// Poses the motion at a frame and finds the anchor from an identity matrix, so the result is in
// world space, free of the camera. On failure out is left untouched, which the tip state relies
// on.
bool CartStopperAnchorAt(const TaskWork* tw, float frame, Vec3* out) {
    const Action& a = CartStopperData.action;
    if (!a.object || !a.motion || !CartStopperData.anchorNode) return false;
    kvPushMatrixDup();
    kvLoadIdentity(nullptr);
    placeAndTurn(tw);
    kvSetMotion0(a.motion, frame);
    const bool found = findAnchor(a.object, CartStopperData.anchorNode, out);
    kvPopMatrix1();
    return found;
}

void CartStopperMain(Task* task) {
    TaskWork* tw = task->work;
    StopperWork* s = stopperOf(task);
    if (!s) return;
    // The solid collision object is separate from the task, so its position has to be copied over
    // each frame.
    if (s->collisionNode) s->collisionNode->position = tw->position;
    UpdatePlayerNearFlag(tw, 100.0f);
    const Vec3 anchor{tw->position.x, tw->position.y + 1.0f, tw->position.z};
    switch (tw->mode) {
    case kStopperWaiting:
        if (CartState.driven && hitByPlayerCollision(tw)) {
            // The cart is remembered before it is stopped, because the later states work from
            // s->cart and not from CartState.driven.
            s->cart = CartState.driven;
            StopDrivenCart();
            tw->mode = kStopperPull;
        }
        // Collision is registered in this state alone, so the stopper stops taking hits once it
        // holds a cart.
        RegisterCollision(tw);
        break;
    case kStopperPull: {
        if (!s->cart || !IsTaskLive(s->cart)) {
            tw->mode = kStopperDone;
            break;
        }
        TaskWork* c = s->cart->work;
        Vec3 d{anchor.x - c->position.x, anchor.y - c->position.y, anchor.z - c->position.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Within one step the cart snaps to the anchor, which also avoids dividing by a zero
        // length. A gap of 5.5 takes five steps of 1 and then the snap.
        const bool close = len <= kStopperPullStep;
        Vec3 p = anchor;
        // Dividing by the length gives a step of exactly 1, which matches kStopperPullStep;
        // changing that constant needs a factor here too.
        if (!close) p = {c->position.x + d.x / len, c->position.y + d.y / len, c->position.z + d.z / len};
        // The cart is turned to face opposite the stopper's own yaw.
        const int32_t want[3] = {tw->rotation.x, tw->rotation.y + 0x8000, tw->rotation.z};
        const int32_t rot[3] = {static_cast<int32_t>(AngleApproach(c->rotation.x, want[0], kStopperTurn)),
                                static_cast<int32_t>(AngleApproach(c->rotation.y, want[1], kStopperTurn)),
                                static_cast<int32_t>(AngleApproach(c->rotation.z, want[2], kStopperTurn))};
        PlaceHeldCart(s->cart, &p, rot);
        // The angles are read back after PlaceHeldCart, so the test sees this frame's turn.
        // Position and all three angles must fit before the tip begins.
        bool aligned = true;
        for (int a = 0; a < 3; ++a) {
            const int32_t cur = a == 0 ? c->rotation.x : a == 1 ? c->rotation.y : c->rotation.z;
            if (AngleAbsDiff(cur, want[a]) > static_cast<uint32_t>(kStopperTurn)) aligned = false;
        }
        if (aligned && close) {
            ObjPlaySound(kStopperCatchSound, &tw->position, &DefaultSoundLevel);
            // Without an anchor the cart's own position stands in, which makes the offset zero.
            if (!CartStopperAnchorAt(tw, 0.0f, &s->anchor)) s->anchor = c->position;
            s->cartOffset = {c->position.x - s->anchor.x, c->position.y - s->anchor.y, c->position.z - s->anchor.z};
            tw->mode = kStopperTip;
        }
        break;
    }
    case kStopperTip: {
        s->frame = s->frame + s->step > s->endFrame ? s->endFrame : s->frame + s->step;
        // Preloaded with the starting anchor, so if the lookup fails the cart simply stays where
        // it was caught.
        Vec3 node = s->anchor;
        CartStopperAnchorAt(tw, s->frame, &node);
        if (s->cart && IsTaskLive(s->cart)) {
            const Vec3 at{node.x + s->cartOffset.x, node.y + s->cartOffset.y, node.z + s->cartOffset.z};
            // The present angles are passed back unchanged: the tip carries the cart along with
            // the anchor but does not turn it.
            const int32_t rot[3] = {s->cart->work->rotation.x, s->cart->work->rotation.y, s->cart->work->rotation.z};
            PlaceHeldCart(s->cart, &at, rot);
        }
        if (s->frame >= s->endFrame) tw->mode = kStopperThrow;
        break;
    }
    case kStopperThrow:
        if (s->cart && IsTaskLive(s->cart)) LeaveCart(s->cart);
        ObjPlaySound(kStopperThrowSound, &tw->position, &DefaultSoundLevel);
        tw->mode = kStopperDone;
        break;
    default: break;
    }
    CartStopperDisplay(task);
}

// Draws at the current motion frame in every state, so after the throw the stopper stays in its
// end pose.
void CartStopperDisplay(Task* task) {
    if (LogicPassesLeft != 0 || !CartStopperData.action.object) return;
    if (IsOutOfCameraRangeDefault(task)) return;
    const StopperWork* s = stopperOf(task);
    const TaskWork* tw = task->work;
    if (CartStopperData.texlist) SetTexlist(CartStopperData.texlist);
    kvPushMatrixDup();
    placeAndTurn(tw);
    DrawAction(&CartStopperData.action, s ? s->frame : 0.0f);
    kvPopMatrix1();
}
