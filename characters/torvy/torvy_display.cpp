// TorvyDisplay: his model with the blink and the ground ball; the rotor bend
// of his two rotors; his head-control tasks.
#include <cmath>

#include "characters/torvy/torvy_bound.h"
#include "characters/torvy/torvy_local.h"
#include "core/draw/drawing.h"
#include "core/math/game_math.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/load/texture_packs.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"

namespace torvy {

namespace {

// Draws Torvy on each pass and shapes the parts that move apart from his plain motions.
// TorvyDisplay chooses a motion row, draws it inside one pushed matrix and hands drawAfterImage to
// the rotor code as a callback; ballTrail calls the same function directly. The State block in the
// PlayerWork holds the rotor morph and flight timer that the drawing resets or tests.
// TorvyLookTask runs as a task of its own and turns vertical speed into a head nod. The vector
// helpers keep no state.
TexList* torvyTexlist() {
    const TexPackTableEntry* e = CharacterTexSetTable[2];
    return e ? e[0].list : nullptr;
}

constexpr uint16_t kBallMotion = 14;
constexpr uint16_t kBallShape = 16;
constexpr uint16_t kFlightStartMotion = 37;
constexpr uint16_t kFlightMotion = 38;
constexpr uint32_t kAfterImageMask = 0x100000;

struct AfterImage {
    Action* action;
    float frame;
};

// The untyped parameter fits the draw callback of TorvyRotorAfterImages, so context must point to
// a live AfterImage. The masks go back to ~0 and 0 so that the next model drawn does not inherit
// the bit.
void drawAfterImage(const void* context) {
    const auto* image = static_cast<const AfterImage*>(context);
    kvSetAttrMasks(~0u, kAfterImageMask);
    DrawAction(image->action, image->frame);
    kvSetAttrMasks(~0u, 0);
}

// The rolled ball leaves two copies of itself two and four frames behind.
void ballTrail(Action* action, float frame) {
    // The frame count is the wrap length below, so a motion with none has no earlier frame to
    // show.
    if (action == nullptr || action->motion == nullptr || action->motion->frameCount == 0) return;
    const float n = static_cast<float>(action->motion->frameCount);
    for (const float back : {2.0f, 4.0f}) {
        const float f = frame - back;
        // A frame before the start wraps to the loop's end: at frame 1 of 20 the copies show 19
        // and 17. One wrap is enough for motions of four frames or more.
        const AfterImage image{action, f < 0.0f ? f + n : f};
        drawAfterImage(&image);
    }
}

} // namespace

void CreateTorvyHeadControl(uint8_t slot) { CreateHeadControl(slot, BoundHeadNodes(0), TorvyHeadControlTask); }

void CreateTorvyLookTask(uint8_t slot) { CreateHeadControl(slot, BoundHeadNodes(1), TorvyLookTask); }

} // namespace torvy

using namespace torvy;

namespace {

int32_t toward(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }
int32_t clampAngle(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// The second model's head: it nods with his climb and fall, and its eyes
// return to rest over the face.
void TorvyLookTask(Task* task) {
    TaskWork* own = task->work;
    auto* w = task->motionWork ? task->motionWork->As<HeadControlSlot>()->work : nullptr;
    // Slot 0 stands in when own is null, which keeps the lookup valid until the test below ends
    // the task.
    const uint8_t slot = own ? static_cast<uint8_t>(own->objectWord & 0xFF) : 0;
    const TaskWork* player = PlayerTaskWorks[slot & 7];
    if (own == nullptr || w == nullptr || player == nullptr) {
        FreeTask(task);
        return;
    }
    PlayerLookRecord& l = w->look;
    if (own->mode == 0) {
        for (int i = 0; i < 3; ++i) w->savedHead[i] = l.headNode ? l.headNode->rotation[i] : 0;
        if (l.eye1Node) w->restEyeA = l.eye1Node->position;
        if (l.eye2Node) w->restEyeB = l.eye2Node->position;
        // Set only after the rest pose is saved, so the restore has values to work from. This
        // first pass moves nothing.
        task->destructor = RestoreHeadNodesByPosition;
        own->mode = 1;
        return;
    }
    const MotionWork* mw = PlayerMotionWorks[slot & 7];
    const float vy = mw ? PlayerMotion(mw)->velocity.y : 0.0f;
    // A climb aims at -4096, a fall at 1024. At 1024 a pass, the full climbing nod takes four
    // passes from rest.
    const int32_t wanted = vy > 0.0f ? -4096 : vy < 0.0f ? 1024 : 0;
    own->rotation.z = toward(own->rotation.z, wanted, 1024);
    if (l.headNode) l.headNode->rotation[2] = own->rotation.z;
    // Zero targets on every pass make the steps below bring the eyes back from wherever they were
    // left. The yaw limits of the two eyes mirror each other, while both share the pitch worked
    // out from the first.
    l.headTargetYaw = l.headTargetPitch = 0;
    l.eyeTargetYaw = l.eyeTargetPitch = 0;
    l.eye1Yaw = clampAngle(toward(l.eye1Yaw, l.eyeTargetYaw, 2048), -4096, 512);
    l.eye2Yaw = clampAngle(toward(l.eye2Yaw, l.eyeTargetYaw, 2048), -512, 4096);
    const int32_t tilt = clampAngle(toward(l.eye1Pitch, l.eyeTargetPitch / 2, 2048), -2048, 1024);
    l.eye1Pitch = l.eye2Pitch = tilt;
    TorvyPlaceEyes(w);
}

// Scales v in place and returns the length it had before. A vector shorter than 1e-6 becomes
// straight up, and its tiny length still comes back, so a caller can tell the cases apart.
float TorvyNormalizeOrUp(Vec3* v) {
    float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (length < 1e-6f) {
        *v = {0.0f, 1.0f, 0.0f};
        return length;
    }
    const float inverse = 1.0f / length;
    *v = {v->x * inverse, v->y * inverse, v->z * inverse};
    return length;
}

// Bends the rotor along x in two half waves that meet at s; p sets the meeting point, t how far
// they rise. With p 16384 and t 1, s is 4 and f is 6.283: a vertex at x 3.1416, y 0 gets theta
// 16384 and lands at x 2, y 2, the top of a half circle, before the 1.15 stretch. Each vertex is
// copied before it is written, so output may be source.
void TorvyBendVertices(const Vec3* source, uint32_t count, Vec3* output, int32_t p, float t) {
    // The double remainder keeps a within 0 to 32767 for negative p too: -1 gives 32767. So s
    // stays below 8 and g above zero; when s is 0 no vertex passes the test against f, and neither
    // division meets zero.
    const int32_t a = ((p % 32768) + 32768) % 32768;
    const float s = static_cast<float>(a) / 4096.0f;
    const float u = 8.0f - s;
    const float k = (1.0f - t) + 1.570796f * t;
    const float f = s * k;
    const float g = u * k;
    // The other half of the 16-bit range mirrors the bend: 16384 and 49152 both give s 4, with
    // opposite signs.
    const float sigma = (p & 0xFFFF) < 32768 ? 1.0f : -1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3 v = source[i];
        float x = v.x, y = v.y;
        if (v.x < 0.0f) {
            // The root of the rotor stays.
        } else if (v.x < f) {
            const int32_t theta = static_cast<int32_t>(32768.0f * v.x / f);
            const float c = kvCos(theta), sn = kvSin(theta);
            x = s * (1.0f - c) / 2.0f - sigma * v.y * c;
            y = v.y * sn + sigma * (s * t / 2.0f) * sn;
        } else {
            const int32_t theta = static_cast<int32_t>(32768.0f * (v.x - f) / g);
            const float c = kvCos(theta), sn = kvSin(theta);
            x = s + u * (1.0f - c) / 2.0f + sigma * v.y * c;
            y = v.y * sn - sigma * (u * t / 2.0f) * sn;
        }
        output[i] = {1.15f * x, y, v.z};
    }
}

void TorvyDisplay(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    if (tw == nullptr || pw == nullptr) return;
    if (!CheckObjectVisible(&tw->position, 10.0f)) return;
    ApplyLightSet(2);
    State& s = StateOf(pw);
    if (TorvyControlBits(tw) & kTorvyEventRotors) {
        s.flightTimer = 0.0f;
        s.rotorMorph = 1.0f;
    }
    const MotionStateRecord& m = pw->motion;
    uint16_t shown = m.mode == kMotionFading ? m.current : m.requested;
    // Bit 1 of the timer hides him: 0, 1, 4 and 5 draw, while 2, 3, 6 and 7 do not. The collision
    // centre is written inside, so a hidden pass leaves it as it was.
    if (!(PlayerBlinkTimer(tw) & 2)) {
        SetTexlist(torvyTexlist());
        const uint32_t savedControl = kvDrawControl;
        kvSetDrawControl(0x10);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        Vec3 half{0.0f, Value(pw, PhysParam::BodyHeight) * 0.5f, 0.0f};
        SetupObjectMatrix(tw, &half);
        const Vec3 centre{tw->position.x + half.x, tw->position.y + half.y, tw->position.z + half.z};
        if (tw->collision && tw->collision->entryCount) tw->collision->entries[0].centre = centre;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, centre.x, centre.y, centre.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (32768 - tw->rotation.y) kvRotateY(nullptr, 32768 - tw->rotation.y);
        const bool groundBall = shown == kBallMotion && OnGround(tw);
        if (groundBall) {
            kvTranslate(nullptr, 0.0f, -1.0f, 0.0f);
            kvRotateZ(nullptr, 8192);
            kvScale(nullptr, 0.7f, 1.1f, 0.8f);
        }
        if (tw->control && tw->control->motionQueue) {
            SetDefaultZCompare(3);
            PlayControlMotionDefault(tw);
            RestoreZCompare();
        } else if (m.mode == kMotionFading && m.transition) {
            DrawAction(&m.transition->action, m.frame);
        } else if (m.table) {
            // An attack flickers to the ball shape while bit 0 or 4 of the counter is set: 2 keeps
            // the motion, 3 swaps it, 16 to 31 all swap it. The rotor after-images then use the
            // swapped row; groundBall is already settled.
            if (tw->flags & kPlayerAttack) {
                if (!IsGameState16Or25()) ++tw->spareByteB;
                if (tw->spareByteB & 0x11) shown = kBallShape;
            }
            if (shown < kMotionRows) DrawAction(m.table[shown].action, m.frame);
            if (groundBall && m.requested < kMotionRows) ballTrail(m.table[m.requested].action, m.frame);
        }
        const uint16_t requested = m.requested;
        if ((SlotOf(tw) == 0 || (TorvyControlBits(tw) & kTorvyEventRotors)) && m.table && shown < kMotionRows) {
            const AfterImage image{m.table[shown].action, m.frame};
            TorvyRotorAfterImages(tw, pw, requested, drawAfterImage, &image);
            // The local copy keeps the old motion, but the rotor step below reads the field again
            // and gets 38 in this same pass.
            if (requested == kFlightStartMotion && s.flightTimer >= 0.4f) pw->motion.requested = kFlightMotion;
        }
        kvPopMatrix(1);
        ResetMaterial();
        kvSetDrawControl(savedControl);
    }
    // The rotors move on through the blink.
    if (!IsGameState16Or25()) TorvyRotorStep(tw, pw, pw->motion.requested);
    ApplyLightSet(0);
    if (IsGameState16Or25()) DrawPlayerShadow(tw, &pw->groundQuery);
}
