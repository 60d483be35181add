// The blast a beaten hover robot vanishes in: a ball of fire that grows,
// throws sparks off its surface and fades, with a pulsing glow and sparks
// round its centre; and the camera that circles it, backing away as the
// ball grows.
#include "bosses/common/hover_robot.h"

#include "bosses/common/life_gauge.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

// Links the ball to the camera: BlastClusterExec writes the current radius here each pass, and
// RobotDefeatCamera adds it to its distance.
float Q704BlastRadius = 0.0f;
// StartRobotDefeatBlast sets both pointers before it creates the task, and BlastBallDisplay draws
// no ball while either is null. They are shared, so a later robot's blast replaces them for a ball
// still in play.
static TexList* BlastTexlist = nullptr;
static ObjectNode* BlastBallObject = nullptr;

namespace {

// The sphere starts with no size; BlastBallUpdate writes the growing radius into the task's first
// entry.
const CollisionEntry kBlastShape = {0, kShapeSphere, 0x01, 0xEF, 0x400, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// The glow of the pulse: a short-lived beam from the centre whose length is
// the pulse's strength.
GlowBeamParams glow = {6, 2.0f, 0.5f, {0xFF, 0xFF, 0xE0, 0x80}, {0xFF, 0xFF, 0x60, 0x00}, 91, 0.0f, 0.2f};

// The glow description is shared, so the length and turn limit are overwritten just before each
// beam and hold the last caller's values afterwards.
void CreateGlowFlare(const Vec3* at, float strength, int32_t parameter) {
    glow.length = strength;
    glow.turnLimit = parameter;
    CreateGlowBeam(&glow, at);
}

// The camera's circle.
struct {
    Vec3 centre;
    int32_t yaw;
    int32_t yawStep;
    int32_t counter;
    int32_t passes;
} DefeatCamera;

} // namespace

BlastClusterWork* BlastOf(const Task* task) { return SmallWorkRecord<BlastClusterWork>(task); }

// The parameters are copied whole, so the caller's struct may go out of scope. Without
// kBlastCopyPosition the position stays a pointer that is read every pass, so the point must live
// as long as the blast.
Task* CreateBlastCluster(const BlastClusterParams* params) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, BlastClusterExec);
    if (task == nullptr || task->work == nullptr || task->smallWork == nullptr) return nullptr;
    InitCollision(task, &kBlastShape, 1, 3);
    auto* b = static_cast<BlastClusterWork*>(AllocMemory(sizeof(BlastClusterWork)));
    if (b == nullptr) {
        DestroyTask(task);
        return nullptr;
    }
    *b = {};
    b->params = *params;
    // A pulse that ends where it starts has no phase to step through.
    const int32_t span = params->pulseEnd - params->pulseStart;
    // Half a turn (32768) is spread over the span, so the sine rises from 0 to its peak and falls
    // back once. A span of 480 gives a step of 68.
    b->pulseStep = span != 0 ? 32768 / span : 0;
    b->ballAlpha = 1.0f;
    if (params->flags & kBlastCopyPosition) {
        b->positionCopy = *params->position;
        b->params.position = &b->positionCopy;
    }
    task->work->position = *b->params.position;
    SetSmallWorkRecord(task, b);
    task->display = BlastBallDisplay;
    // The record is cleared from the task before its memory is freed, so BlastOf cannot hand out a
    // dead block.
    task->destructor = [](Task* t) {
        void* block = BlastOf(t);
        SetSmallWorkRecord(t, nullptr);
        FreeMemory(block);
    };
    return task;
}

void BlastClusterExec(Task* task) {
    BlastClusterWork* b = BlastOf(task);
    if (b == nullptr) return;
    const BlastClusterParams& p = b->params;
    ++b->passCounter;
    // Both limits must be reached, so the blast lives until the later of the pulse's end and the
    // ball's end.
    if (b->passCounter >= p.pulseEnd && b->passCounter >= p.end) {
        FreeTask(task);
        return;
    }
    // Both ends are excluded, which keeps the phase inside the half turn: with a pulse from 0 to
    // 480 there are 479 steps of 68, or 32572, and the sine stays positive.
    if (b->passCounter > p.pulseStart && b->passCounter < p.pulseEnd) {
        BlastGlowPulse(task);
        if (b->passCounter % 3 == 0) {
            SpawnPulseSpark(task);
            if (Random01() < 0.5f) PlaySoundAtPos(26, nullptr, 0, -16, p.position->x, p.position->y, p.position->z);
        }
    }
    // Without this flag the task's work keeps its starting position and its collision is not
    // registered here.
    if (p.flags & kBlastFollow) {
        task->work->position = *p.position;
        RegisterCollision(task->work);
    }
    // The radius is updated before it is drawn and published, so the ball and the global agree
    // within a pass.
    BlastBallUpdate(task);
    BlastBallDisplay(task);
    SetBlastBallRadiusGlobal(b->ballRadius);
}

void BlastGlowPulse(Task* task) {
    BlastClusterWork* b = BlastOf(task);
    b->pulsePhase += b->pulseStep;
    b->pulseValue = kvSin(b->pulsePhase) * b->params.pulseStrength;
    if (b->pulseValue > 0.0f) CreateGlowFlare(b->params.position, b->pulseValue, b->params.glowParameter);
}

void BlastBallUpdate(Task* task) {
    BlastClusterWork* b = BlastOf(task);
    const BlastClusterParams& p = b->params;
    const int32_t n = b->passCounter;
    if (n < p.ballStart) return;
    if (n == p.ballStart) PlaySound(138, nullptr, 0, 0);
    // Growth is linear: a size of 60 over passes 100 to 199 adds 0.6 a pass. A ballGrown at or
    // before ballStart never enters this branch, so the divisor cannot be zero.
    if (n < p.ballGrown) {
        b->ballGrowth = p.ballSize / static_cast<float>(p.ballGrown - p.ballStart);
        b->ballRadius += b->ballGrowth;
        if (CollisionInfo* c = task->work->collision) c->entries[0].a = b->ballRadius;
    } else {
        // The ball coasts on with its last growth, which loses a twentieth each pass. From 0.6
        // that adds at most 12 more, taking 60 toward 72.
        b->ballRadius += b->ballGrowth;
        b->ballGrowth *= 0.95f;
    }
    if (n <= p.ballShrinkStart) {
        if (n % 4 == 0) SpawnBlastDebris(task, b->ballRadius, 0.5f);
    } else {
        b->ballRadius *= 0.995f;
        const int32_t fade = p.end - p.ballShrinkStart;
        // The alpha falls in a straight line: with a fade from pass 480 to 510, pass 495 gives
        // 0.5. The test keeps a fade of no length from dividing by zero.
        b->ballAlpha = fade > 0 ? 1.0f - static_cast<float>(n - p.ballShrinkStart) / static_cast<float>(fade) : 0.0f;
    }
}

void SpawnBlastDebris(Task* task, float radius, float size) {
    const BlastClusterWork* b = BlastOf(task);
    Matrix m;
    kvLoadIdentity(&m);
    const int32_t ax = static_cast<int32_t>(Random01() * 65536.0f), ay = static_cast<int32_t>(Random01() * 65536.0f);
    if (ax != 0) kvRotateX(&m, ax);
    if (ay != 0) kvRotateY(&m, ay);
    kvScale(&m, radius, radius, radius);
    // One unit along Z, turned by two random angles and scaled to the radius, lands on the ball's
    // surface. The blast's centre is added afterwards.
    const Vec3 out{0.0f, 0.0f, 1.0f};
    Vec3 at{};
    kvTransformPoint(&m, &out, &at);
    at.x += b->params.position->x;
    at.y += b->params.position->y;
    at.z += b->params.position->z;
    SpawnSpriteFxStatic(&at, size);
}

void SpawnPulseSpark(Task* blast) {
    const BlastClusterWork* b = BlastOf(blast);
    if (b == nullptr) return;
    // Runs after BlastGlowPulse and so uses this pass's phase. Over the pulse s goes from 0.1 to
    // 1.1, the reach r from 6.5 to 21.5 and the sprite size from 0.045 to 0.495.
    const float s = kvSin(b->pulsePhase) + 0.1f;
    const float r = s * 15.0f + 5.0f;
    const Vec3& c = *b->params.position;
    const Vec3 at{c.x + (Random01() * 2.0f - 1.0f) * r, c.y + (Random01() * 2.0f - 1.0f) * r,
                  c.z + (Random01() * 2.0f - 1.0f) * r};
    SpawnSpriteFxStatic(&at, s * 0.45f);
}

void SetBlastBallRadiusGlobal(float radius) { Q704BlastRadius = radius; }

void BlastBallDisplay(Task* task) {
    const BlastClusterWork* b = BlastOf(task);
    if (b == nullptr || LogicPassesLeft != 0 || b->ballRadius <= 0.0f) return;
    if (BlastTexlist == nullptr || BlastBallObject == nullptr) return;
    const Vec3& c = *b->params.position;
    // The factor is 1/63, so a radius of 63 draws the model at its own size.
    const float s = b->ballRadius * 0.015873017f;
    SetTexlist(BlastTexlist);
    kvPushMatrix(nullptr);
    SaveDrawControl();
    SaveAttrMasks();
    kvSetDrawControl(20);
    SetMaterial(b->ballAlpha, b->ballAlpha, b->ballAlpha, b->ballAlpha);
    SetAttrMaskBits(0, 0x2000000);
    kvTranslate(nullptr, c.x, c.y, c.z);
    kvScale(nullptr, s, s, s);
    LateDrawObjectCulledDefault(BlastBallObject, 4);
    // This scale multiplies the one already on the matrix, so the second draw is the same ball
    // mirrored in height about its centre.
    kvScale(nullptr, 1.0f, -1.0f, 1.0f);
    LateDrawObjectCulledDefault(BlastBallObject, 4);
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
    kvPopMatrix1();
}

Task* StartRobotDefeatBlast(Task* boss) {
    HoverRobotWork* w = HoverRobotOf(boss);
    if (w == nullptr) return nullptr;
    BlastTexlist = *w->kind->models->texlist;
    BlastBallObject = w->kind->models->ball;
    const BlastClusterParams p = {&w->chestPoint, 0, 0, 480, 100.0f, 91, 100, 200, 480, 510, 60.0f};
    return CreateBlastCluster(&p);
}

// ---- the camera ----

void StartRobotDefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes, void (*func)(CameraModeParams*)) {
    DefeatCamera.centre = *centre;
    // The swing starts 50 degrees before the given yaw and covers 100 degrees, so that yaw is its
    // middle. With 300 passes the step is 60; zero passes give a step of 0 instead of a division
    // by zero.
    DefeatCamera.yaw = yaw - 9102;
    DefeatCamera.yawStep = passes != 0 ? 18204 / passes : 0;
    DefeatCamera.counter = 0;
    DefeatCamera.passes = passes;
    // Cleared so that a radius left by an earlier blast does not push the circle outward at the
    // start.
    Q704BlastRadius = 0.0f;
    SetCameraModeFunc(func, 0, 2);
}

void RobotDefeatCamera(CameraModeParams*) {
    // Once the passes are used up the camera data is left alone, so the view rests where the swing
    // ended.
    if (++DefeatCamera.counter > DefeatCamera.passes) return;
    DefeatCamera.yaw += DefeatCamera.yawStep;
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, DefeatCamera.yaw);
    // The tilt of about 30 degrees acts on the point before the yaw does, which keeps the camera
    // at one angle of height all round the circle. A ball of radius 60 puts it 110 from the
    // centre.
    kvRotateZ(&m, 5461);
    const Vec3 out{Q704BlastRadius + 50.0f, 0.0f, 0.0f};
    Vec3 offset{};
    kvTransformVector(&m, &out, &offset);
    const Vec3& c = DefeatCamera.centre;
    CameraData.position = {c.x + offset.x, c.y + offset.y, c.z + offset.z};
    CameraData.target = c;
    CameraAimAtTarget(false);
}
