// Gub's held objects, his buoyancy, his pole climb, the model changes of his
// upgrades, his display and the two child tasks of his main.
#include <algorithm>
#include <cmath>

#include "characters/gub/fishing/lure.h"
#include "characters/gub/gub_bound.h"
#include "characters/gub/gub_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_face.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

namespace gub {

namespace {

// Only the yaw comes from the caller; the other two angles are his own. Throws pass minus his yaw,
// while the carry adds 0x8000, half a turn in 16-bit angles. When he is upright, a negative x in
// the carry therefore points the same way as a positive x in a throw.
Vec3 turnByGub(const TaskWork* tw, const Vec3& v, int32_t yaw) {
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    kvRotateY(&m, yaw);
    Vec3 r;
    kvTransformVector(&m, &v, &r);
    return r;
}


// Undoes the three marks GubLiftStep sets: the object's flag, his own flag and the pointer. It
// gives the object no velocity, so a caller that throws must set one itself.
void letGo(TaskWork* tw, PlayerWork* pw) {
    if (Task* h = pw->heldObject; h != nullptr && h->work != nullptr) h->work->flags &= ~kHeldFlag;
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
}

TexList* gubTexlist() { return GubModelTexlist(); }

} // namespace

// ---- held objects ----

void GubLiftStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Contact is tested on every pass, before the frame check, so losing the object ends the lift
    // at once.
    if (!PlayerKeepPushContact(tw, mw)) {
        Stand(tw, pw);
        Release(tw, pw);
        return;
    }
    if (pw->motion.frame < 8.0f) return;
    Task* t = TouchedTask(tw);
    // Picking up needs the facing class to be exactly 4, while GubApproachStep accepts 1 or more.
    // The null tests come first because the touched task's work is written below.
    if (t != nullptr && t->work != nullptr && ClassifyFacingToHitNormal(tw) == 4 &&
        (GetObjectSurfaceClass(tw) & kLiftable)) {
        Enter(tw, kHold);
        Sound(tw, 1314);
        pw->heldObject = t;
        // The pointer, this flag and kPlayerHolding belong together: GubCarryHeldObject does not
        // move an object that lacks kHeldFlag.
        t->work->flags |= kHeldFlag;
        tw->flags |= kPlayerHolding;
        tw->flags &= ~0x0008;
    } else {
        Stand(tw, pw);
        Release(tw, pw);
    }
}

// Unlike GubLiftStep, this ignores the result of the contact call. From frame 6 the touched object
// alone decides between reaching and standing.
void GubApproachStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerKeepPushContact(tw, mw);
    if (pw->motion.frame < 6.0f) return;
    Task* t = TouchedTask(tw);
    if (t != nullptr && t->work != nullptr && ClassifyFacingToHitNormal(tw) >= 1 &&
        (GetObjectSurfaceClass(tw) & kLiftable))
        Enter(tw, kReach);
    else
        Stand(tw, pw);
}

void GubGripStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    Task* t = TouchedTask(tw);
    // With no touched task the bits are 0, so both surface tests below fail.
    const uint32_t bits = t != nullptr && t->work != nullptr ? GetObjectSurfaceClass(tw) : 0;
    // Letting go of the button is what starts the lift. On anything not liftable it ends the grip
    // instead, and the drop does nothing if his hands are empty.
    if (!Held(tw, GrabButtons)) {
        if (bits & kLiftable) {
            SetMode(tw, pw, kLift, 26);
        } else {
            GubDropHeldObject(tw, pw);
            Stand(tw, pw);
        }
        return;
    }
    const int32_t k = ClassifyStickToHitNormal(tw);
    if (k == 0) return;
    // The pull bit is tested before the stick class, so on such an object any non-zero class leads
    // to kShove, even 4.
    if (bits & kPullBit) {
        SetMode(tw, pw, kShove, 34);
    } else if (k == 4) {
        SetMode(tw, pw, kPush, 18);
        Sound(tw, 1317);
    } else {
        SetMode(tw, pw, kGripTurn, 33);
    }
}

// Returns 1 on the pass in which the object leaves his hands, otherwise 0. The requested motion
// picks the kind of release. Frames are compared for equality, so the motion has to land exactly
// on the listed frame.
uint32_t GubReleaseHeldObject(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h == nullptr) return 0;
    if (h->work == nullptr || h->motionWork == nullptr) {
        Release(tw, pw);
        return 0;
    }
    const uint16_t m = pw->motion.requested;
    const float f = pw->motion.frame;
    const int32_t yaw = -tw->rotation.y;
    if ((m == 41 && f == 12.0f) || (m == 43 && f == 7.0f)) {
        const TaskWork* best = NearestListedTarget(SlotOf(tw));
        // With no target the object stays in his hands and the throw sound is not played.
        if (best == nullptr) return 0;
        const Vec3 c = TargetAimPoint(best);
        const float dx = c.x - tw->position.x, dz = c.z - tw->position.z;
        // The target sets only the steepness: its flat distance goes into x and its height into y,
        // and the heading comes from his own yaw. A target 3 away and 4 up has length 5, giving
        // (2.4, 3.2, 0), always at speed 4. A zero length skips the division and leaves the
        // velocity zero.
        Vec3 v{std::sqrt(dx * dx + dz * dz), c.y - tw->position.y, 0.0f};
        const float len = std::sqrt(v.x * v.x + v.y * v.y);
        if (len > 0.0f) v = {v.x / len * 4.0f, v.y / len * 4.0f, 0.0f};
        SetHeldObjectVelocity(h, turnByGub(tw, v, yaw));
    } else if ((m == 42 && f == 16.0f) || (m == 44 && f == 6.0f)) {
        SetHeldObjectVelocity(h, turnByGub(tw, {3.0f, 3.0f, 0.0f}, yaw));
    } else if ((m == 80 || m == 45) && f == 8.0f) {
        // Setting down gives no velocity and plays no sound. The local h is still usable after
        // letGo clears the player's pointer.
        letGo(tw, pw);
        GetRidingSurfaceHeight(tw, h->work, pw);
        return 1;
    } else {
        return 0;
    }
    letGo(tw, pw);
    Sound(tw, 1316);
    return 1;
}

// A forced drop, not tied to any motion frame. A liftable object gets a small toss of 1 forward
// and 1 up, against 3 and 3 for the unaimed throw; others just lose their held flag.
void GubDropHeldObject(TaskWork* tw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h == nullptr) return;
    const bool liftable = GetObjectSurfaceClass(tw) & kLiftable; // while he still holds it
    if (h->work != nullptr) h->work->flags &= ~kHeldFlag;
    tw->flags &= ~kPlayerHolding;
    if (liftable) SetHeldObjectVelocity(h, turnByGub(tw, {1.0f, 1.0f, 0.0f}, -tw->rotation.y));
    pw->heldObject = nullptr;
}

void GubCarryHeldObject(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    // A failed surface test does not drop the object by itself. If his last collision was with the
    // held object and its task is still live, he keeps it, though it is not moved on this pass.
    if (!(GetObjectSurfaceClass(tw) & kLiftable)) {
        const CollisionInfo* c = tw->collision;
        const Task* last = c != nullptr && c->lastOther != nullptr ? c->lastOther->owner : nullptr;
        if (last != h || h == nullptr || h->exec == nullptr || h->work == nullptr) {
            GubDropHeldObject(tw, pw);
            if (pw->heldObject == nullptr) {
                if (!OnGround(tw)) SetMode(tw, pw, kFall, 14);
                else Stand(tw, pw);
            }
        }
        return;
    }
    if (h == nullptr || h->work == nullptr || !(h->work->flags & kHeldFlag)) return;
    (void)mw;
    TaskWork* ow = h->work;
    Vec3 pos = BodyCentre(tw, pw);
    const Vec3& p0 = pw->pointPositions[0];
    const Vec3& p1 = pw->pointPositions[1];
    // The offset is built in his own space, starting from the midpoint of the two points, and is
    // turned into the world only at the end.
    Vec3 off{(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
    const CollisionInfo* oc = ow->collision;
    if (oc != nullptr && oc->entryCount > 0) {
        const Vec3& sc = oc->entries[0].centre;
        // Subtracting the centre of the first collision entry puts that centre, not the object's
        // origin, at the midpoint. For kind 4 only the height is corrected.
        if (ow->spareByteA == 4) off.y -= sc.y;
        else off = {off.x - sc.x, off.y - sc.y, off.z - sc.z};
    }
    if (oc != nullptr && oc->entryCount > 1 && tw->collision != nullptr) {
        // Keeps the object out of his body: an x-y offset shorter than the sum of both radii is
        // pushed out to it. With offset (-3, 4) and sum 10, the length is 5, so the raised case
        // doubles it to (-6, 8). The other case keeps y at 4 and moves x to about -9.17.
        const float r = oc->entries[1].a + tw->collision->entries[0].a;
        const float d = std::sqrt(off.x * off.x + off.y * off.y);
        if (d < r && d > 0.0f) {
            if (p0.y > 9.0f) {
                off.x = -std::fabs(off.x) * r / d;
                // The height is capped at 13, so a high carry can end up closer than the radius
                // sum.
                off.y = std::fmin(std::fabs(off.y) * r / d, 13.0f);
            } else {
                off.x = -std::sqrt(std::fmax(r * r - off.y * off.y, 0.0f));
            }
        }
    }
    off.x += 2.0f;
    off.z -= 0.3f;
    if (GetPlayerCarryKind(0) == 1) off.y += 2.0f;
    const Vec3 r = turnByGub(tw, off, 0x8000 - tw->rotation.y);
    ow->position = {pos.x + r.x, pos.y + r.y, pos.z + r.z};
}

// ---- water and climbing ----

void GubWaterLift(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // The lift is a hundredth of his depth. At 5 below the surface with his centre under water it
    // is 0.05 * 0.9 = 0.045, plus the tiny random part. Above the surface it turns negative and
    // pulls him down. The cap comes last, so the random part cannot pass it.
    float lift = (WaterSurface(pw) - tw->position.y) * 0.01f;
    if (BodyCentre(tw, pw).y < WaterSurface(pw)) lift *= 0.9f;
    lift += Random01() * 0.0001f;
    if (lift > 0.089f) lift = 0.089f;
    SetPlayerMotionVector(SlotOf(tw), 0.0f, lift, 0.0f);
}

void GubClimbStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // A reference, so each step below writes the motion's frame directly.
    float& f = pw->motion.frame;
    const float speed = pw->localSpeed.x;
    if (speed > 0.0f) {
        f += 2.0f;
        // The cycle runs from 0 to 30 in steps of 2: going up, 30 wraps to 0, and going down, 0
        // wraps to 30. Starting from an even frame keeps the equality tests for 16 and 30
        // reachable.
        if (f >= 32.0f) f = 0.0f;
    } else if (speed < 0.0f) {
        f -= 2.0f;
        if (f < 0.0f) f = 30.0f;
    }
    const bool rest = f == 16.0f || f == 30.0f;
    // The sound is allowed for only 31 of every 128 frame counts, so many rest frames pass
    // silently.
    if (rest && speed != 0.0f && (FrameCount & 0x7F) <= 30) PlaySound3D(1320, tw, 0, 0, 30);
    // Releasing the stick mid-stride does not stop him; the cycle runs on until a rest frame.
    if (rest && !StickInput(tw)) {
        Enter(tw, kClimb);
        pw->localSpeed.x = 0.0f;
    } else if (speed == 0.0f && f != 16.0f && f >= 30.0f) {
        Enter(tw, kClimb);
        pw->localSpeed.x = 0.0f;
    }
}

// ---- upgrades ----

float GubBlendStep(float blend, bool deep) {
    // A full change takes about 20 calls in either direction, and the clamp holds the result
    // within 0 to 1.
    blend += deep ? 0.05f : -0.05f;
    return blend < 0.0f ? 0.0f : blend > 1.0f ? 1.0f : blend;
}

// The links are rewritten on each call from the upgrade bits, so gaining or losing an upgrade
// needs no separate undo.
void GubUpgradeVisuals(TaskWork* tw, PlayerWork* pw) {
    const bool water = (pw->upgradeBits & kUpgradeWater) != 0;
    const bool rod = (pw->upgradeBits & kUpgradeRod) != 0;
    if (ObjectNode* anchor = BoundObjectNode(GubNode("water anchor")))
        anchor->sibling = BoundObjectNode(water ? GubNode("water upgrade") : GubNode("water part"));
    if (water) {
        // The blend moves only while he has the water upgrade; without it the last value is kept.
        float& b = StateOf(pw).blend;
        b = GubBlendStep(b, GubIsDeepInWater(tw, pw));
        // pending: LerpFloatArray() (the two stored vertex sets of node 31 and its child are not bound)
    }
    if (ObjectNode* holder = BoundObjectNode(GubNode("rod")))
        holder->child = BoundObjectNode(rod ? GubNode("rod upgrade") : GubNode("rod part"));
    // The rod upgrade's model of node 34 (the third and fourth models of his
    // extra list) has no name in the character library, so it is not bound.
}

// ---- display ----

void GubDisplayImpl(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    if (tw == nullptr || pw == nullptr) return;
    // Leaving here is safe for the draw state because nothing has been changed yet; past this
    // point the light set and depth compare must be restored.
    if (!CheckObjectVisible(&tw->position, 25.0f)) return;
    SetDefaultZCompare(3);
    ApplyLightSet(2);
    const MotionStateRecord& m = pw->motion;
    // While the blink timer runs, bit 2 hides the model for two counts out of four. Only the model
    // is skipped: the restores and the shadow below still run.
    if (!(PlayerBlinkTimer(tw) & 2)) {
        SetTexlist(gubTexlist());
        const uint32_t savedControl = kvDrawControl;
        kvSetDrawControl(0x10);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        const Vec3 centre = BodyCentre(tw, pw);
        kvPushMatrixDup();
        kvTranslate(nullptr, centre.x, centre.y, centre.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (0x8000 - tw->rotation.y) kvRotateY(nullptr, 0x8000 - tw->rotation.y);
        // A scale of zero on an axis counts as 1, so an unset scale does not flatten him.
        kvScale(nullptr, tw->scale.x != 0.0f ? tw->scale.x : 1.0f, tw->scale.y != 0.0f ? tw->scale.y : 1.0f,
                tw->scale.z != 0.0f ? tw->scale.z : 1.0f);
        // The first match wins: a queued control motion, then a fading transition, then the plain
        // table action. The limit of 105 guards the table index.
        if (tw->control && tw->control->motionQueue) {
            PlayControlMotionDefault(tw);
        } else if (m.mode == kMotionFading && m.transition) {
            DrawAction(&m.transition->action, m.frame);
        } else if (m.table && m.requested < 105) {
            DrawAction(m.table[m.requested].action, m.frame);
        }
        kvPopMatrix1();
        ResetMaterial();
        kvSetDrawControl(savedControl);
    }
    ApplyLightSet(0);
    RestoreZCompare();
    if (IsGameState16Or25()) DrawPlayerShadow(tw, &pw->groundQuery);
}

// ---- child tasks ----

void GubNodeHelperInit(Task* task) {
    // The face record lives in the motion work, so without one the task has nothing to run on and
    // frees itself.
    if (task->motionWork == nullptr) {
        FreeTask(task);
        return;
    }
    auto* f = task->motionWork->As<PlayerFaceRecord>();
    *f = PlayerFaceRecord{};
    // The record's face fields are filled with his wrist and hand nodes. Replacing exec below
    // makes this set-up run once.
    f->anchor = BoundObjectNode(GubNode("helper wrist"));
    f->defaultFace = BoundObjectNode(GubNode("helper hand"));
    f->posedFace = BoundObjectNode(GubNode("helper posed hand"));
    task->exec = PlayerHelperTaskExec;
    task->destructor = PlayerHelperReset;
}

// A speed larger than the current swing takes it over and restarts the phase, so a steady climb
// keeps restarting it and the swing plays out only once the speed drops. The phase then gains
// 4096, giving 16 calls a cycle. From rest, speed 2 decays to 1.96 at phase 36864, where the
// cosine is about -0.924, and returns -1483.
int32_t GubFlapSpring(float upwardSpeed, float* amplitude, int32_t* phase) {
    if (std::fabs(upwardSpeed) > std::fabs(*amplitude)) {
        *amplitude = upwardSpeed;
        *phase = upwardSpeed > 0.0f ? 32768 : 0;
    }
    // The swing loses 2 percent a call and snaps to zero below 0.2, so it ends instead of
    // shrinking forever.
    if (std::fabs(*amplitude) >= 0.2f) *amplitude *= 0.98f;
    else *amplitude = 0.0f;
    *phase = (*phase + 4096) & 0xFE00;
    return static_cast<int32_t>(*amplitude * 0.2f * kvCos(*phase) * 4096.0f);
}

// The flap task's motion work: the rest model of node 27 and the working
// copy the flap deforms (the model record with its points after it).
struct FlapWork {
    // Borrowed from the node, never freed here, whereas the copy is owned by the task.
    Model* rest;
    Model* copy;
};
// GubFlapTask takes a null copy to mean not made yet, so this storage has to start zeroed.
Model*& FlapRestModel(MotionWork* mw) { return mw->As<FlapWork>()->rest; }
Model*& FlapCopy(MotionWork* mw) { return mw->As<FlapWork>()->copy; }

// Header and points share one block, so a single FreeMemory releases both. Other pointers in the
// header are still shared with the rest model, which must outlive the copy. A missing or empty
// model gives null.
Model* MakeFlapCopy(const Model* rest) {
    if (rest == nullptr || rest->points == nullptr || rest->vertexCount == 0) return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(sizeof(Model) + rest->vertexCount * sizeof(Vec3));
    auto* copy = static_cast<Model*>(AllocMemory(bytes));
    if (copy == nullptr) return nullptr;
    *copy = *rest;
    // Without this the copy would still point at the rest model's points, and deforming it would
    // spoil them.
    copy->points = reinterpret_cast<Vec3*>(copy + 1);
    std::copy(rest->points, rest->points + rest->vertexCount, copy->points);
    return copy;
}

void GubFlapDeform(const Model* rest, Model* copy, int32_t angle) {
    // The far bands turn by the whole angle, the near ones by half, the two
    // sides the opposite ways, about a pivot 4 below the model's origin.
    Matrix turn[4];
    const int32_t angles[4] = {angle, angle / 2, -(angle / 2), -angle};
    for (int i = 0; i < 4; ++i) {
        kvLoadIdentity(&turn[i]);
        kvRotateX(&turn[i], angles[i]);
    }
    for (uint32_t k = 0; k < rest->vertexCount; ++k) {
        const Vec3& v = rest->points[k];
        // With angle 1000, a point at z -9 turns by 1000, at -5 by 500, at 5 by -500 and at 8 by
        // -1000. Points from -4 up to 4 stay as MakeFlapCopy left them.
        const int band = v.z < -8.0f ? 0 : v.z < -4.0f ? 1 : v.z < 4.0f ? -1 : v.z < 8.0f ? 2 : 3;
        if (band < 0) continue;
        const Vec3 lifted{v.x, v.y + 4.0f, v.z};
        Vec3 out;
        kvTransformPoint(&turn[band], &lifted, &out);
        // Each result is worked out from the rest points, so turns do not add up from pass to
        // pass.
        copy->points[k] = {out.x, out.y - 4.0f, out.z};
    }
}

// Mode 0 sets up, mode 1 runs and mode 2 frees the task. If the player's work disappears, mode 2
// is set and the freeing happens on the next pass.
void GubFlapTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    if (tw->mode == 2) {
        FreeTask(task);
        return;
    }
    const TaskWork* gub = PlayerTaskWorks[0];
    if (gub == nullptr) {
        tw->mode = 2;
        return;
    }
    if (tw->mode == 0) {
        // Installed before any copy is allocated, so a copy made later has its clean-up in place.
        task->destructor = GubFlapTaskDestructor;
        tw->mode = 1;
    }
    const MotionWork* gm = PlayerMotionWorks[0];
    const float up = gm != nullptr ? PlayerMotion(gm)->velocity.y : 0.0f;
    int32_t phase = static_cast<int32_t>(tw->workWordB);
    // The spring advances even when the hand node is not bound, so its swing does not freeze
    // meanwhile.
    tw->rotation.z = GubFlapSpring(up, &tw->workFloatA, &phase);
    tw->workWordB = static_cast<uint32_t>(phase);
    MotionWork* mw = task->motionWork;
    ObjectNode* node = BoundObjectNode(GubNode("helper hand"));
    if (mw == nullptr || node == nullptr) return;
    if (FlapCopy(mw) == nullptr) {
        // The rest model must be read before the node is pointed at the copy. If the allocation
        // fails, the node keeps its own model and the next pass tries again.
        FlapRestModel(mw) = static_cast<Model*>(node->model);
        FlapCopy(mw) = MakeFlapCopy(FlapRestModel(mw));
        if (FlapCopy(mw) == nullptr) return;
    }
    GubFlapDeform(FlapRestModel(mw), FlapCopy(mw), tw->rotation.z);
    node->model = FlapCopy(mw);
}

void GubFlapTaskDestructor(Task* task) {
    MotionWork* mw = task->motionWork;
    if (mw == nullptr || FlapCopy(mw) == nullptr) return;
    ObjectNode* node = BoundObjectNode(GubNode("helper hand"));
    // The node gets its rest model back before the copy is freed, or it would point at released
    // memory. A node that shows some other model by now is left alone.
    if (node != nullptr && node->model == FlapCopy(mw)) node->model = FlapRestModel(mw);
    FreeMemory(FlapCopy(mw));
    // Makes a second call return early instead of freeing twice.
    FlapCopy(mw) = nullptr;
}

} // namespace gub

using namespace gub;

void GubDisplay(Task* task) { GubDisplayImpl(task); }

// The tip lies along the fourth-index direction from its point, 16 units out or 17.6 while he
// holds something. The body centre is added after the matrix call. Without a player the result is
// the zero vector, which callers cannot tell from a real position at the origin.
void GubRodTip(Vec3* out) {
    const TaskWork* tw = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (tw == nullptr || pw == nullptr) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    const float along = (tw->flags & kPlayerHolding) ? 17.6f : 16.0f;
    const Vec3& p = pw->pointPositions[4];
    const Vec3& d = pw->pointDirections[4];
    Vec3 o{p.x + along * d.x, p.y + along * d.y, p.z + along * d.z};
    SetupObjectMatrix(tw, &o);
    const Vec3 c = BodyCentre(tw, pw);
    *out = {c.x + o.x, c.y + o.y, c.z + o.z};
}
