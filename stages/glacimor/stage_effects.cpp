/*
 * Runs the stage's short-lived visual effects as tasks. A generator spawns mist by chance on each
 * run. The three sprite effects share one pattern: a starter creates a task, and its step routine
 * advances a frame counter, draws, and frees the task once the frames run out. Streak bursts work
 * differently: each is a heap record linked into StreakList, and a single manager task draws,
 * moves and frees them. The first burst creates that manager, which frees itself on a run that
 * finds the list empty, so bursts need no set-up call.
 */
#include "stages/glacimor/stage_effects.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"

GlacimorEffectSpriteSet GlacimorEffectSprites{};
StreakRecord* StreakList = nullptr;
// Null means that the next burst must create a manager; the manager's destructor puts it back to
// null.
Task* StreakManager = nullptr;

namespace {

constexpr int32_t kEffectLevel = 6;
constexpr int32_t kStreakManagerLevel = 3;
constexpr uint32_t kSpriteQueue = 4;

// The mist every generator spawns from: each spawn writes its size, its
// friction (the drag), its start and its velocity.
SpriteFxParams ColdMist = {1.0f, 0.008f, 0.05f, 0.06f, -0.002f, {0, 0, 0}, {0, 0, 0}, 0.8f, 1.0f, 1.0f, 1.0f};

// The generator's work: its rate, the mist's first size and its friction.
float& ColdRate(TaskWork* tw) { return tw->objectFloat; }
float& ColdSize(TaskWork* tw) { return tw->workFloatA; }
float& ColdFriction(TaskWork* tw) { return tw->workFloatB; }

// Effect A's frame; B's base size, frame and extra width; C's fade counter,
// alpha, size and frame.
float& FrameA(TaskWork* tw) { return tw->workFloatA; }
// B and C both keep their numbers in the scale vector. They can't clash, because a task runs just
// one of the effects.
float& BaseB(TaskWork* tw) { return tw->scale.x; }
float& FrameB(TaskWork* tw) { return tw->scale.y; }
float& WidthB(TaskWork* tw) { return tw->scale.z; }
uint8_t& FadeC(TaskWork* tw) { return tw->spareByteB; }
float& AlphaC(TaskWork* tw) { return tw->objectFloat; }
float& SizeC(TaskWork* tw) { return tw->scale.x; }
float& FrameC(TaskWork* tw) { return tw->scale.y; }

// B goes 0, 1, 3 and C goes 0, 1, 4, 5. The two end modes have no case of their own: they reach
// the default branch, which frees the task one run after the last draw.
enum : int8_t { kEffectStart = 0, kEffectPlaying = 1, kEffectEndB = 3, kEffectFading = 4, kEffectEndC = 5 };

// Moves to the effect's position and turns by the camera's yaw and pitch so that the flat sprite
// faces the viewer. The roll comes last, so it turns the picture within its own plane. It changes
// the current matrix, so the caller must push before and pop after.
void FaceCamera(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (CameraView != nullptr) {
        kvRotateY(nullptr, CameraView->rotation.y);
        kvRotateX(nullptr, CameraView->rotation.x);
    }
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
}

void DrawEffectA(TaskWork* tw) {
    Sprite* s = GlacimorEffectSprites.burst;
    // Drawing waits for the last logic pass of a frame. The effect's timing runs elsewhere, so a
    // missing sprite costs only the picture.
    if (LogicPassesLeft != 0 || s == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    SetTexlist(GlacimorEffectSprites.burstTexlist);
    FogOff();
    kvPushMatrix(nullptr);
    FaceCamera(tw);
    const float frame = FrameA(tw);
    // Dropping the fraction picks both picture and stretch: frame 3.75 shows picture 3 at 2.6 -
    // 0.6 = 2.0 times its height. Pictures 0 and 8 keep their plain height.
    const int whole = static_cast<int>(frame);
    // Frames 1 to 7 (the picture's number) stand stretched, a little less
    // each; the quarter steps between keep their picture's stretch.
    if (whole >= 1 && whole <= 7) kvScale(nullptr, 1.0f, 2.6f - 0.2f * static_cast<float>(whole), 1.0f);
    LateDrawWorldSprite(s, SpriteInModel{}, whole, 40, kSpriteQueue);
    kvPopMatrix1();
    FogOn();
}

void DrawEffectB(Task* task) {
    TaskWork* tw = task->work;
    Sprite* s = GlacimorEffectSprites.cloud;
    if (LogicPassesLeft != 0 || s == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // A destination factor of one adds the sprite's light to what is behind it, where effect A
    // blends over it.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetTexlist(GlacimorEffectSprites.cloudTexlist);
    kvPushMatrix(nullptr);
    FaceCamera(tw);
    // The extra width goes to x and z but not to the height: base 2 with extra 1 gives a cloud 3
    // wide and 2 high.
    kvScale(nullptr, BaseB(tw) + WidthB(tw), BaseB(tw), BaseB(tw) + WidthB(tw));
    FogOff();
    LateDrawWorldSprite(s, SpriteInModel{}, static_cast<int32_t>(FrameB(tw)), 40, kSpriteQueue);
    FogOn();
    kvPopMatrix1();
}

void DrawEffectC(Task* task) {
    TaskWork* tw = task->work;
    Sprite* s = GlacimorEffectSprites.flash;
    if (LogicPassesLeft != 0 || s == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetTexlist(GlacimorEffectSprites.flashTexlist);
    kvPushMatrix(nullptr);
    FaceCamera(tw);
    kvScale(nullptr, SizeC(tw), SizeC(tw), SizeC(tw));
    // The alpha comes first in this colour; the other three parts stay at full so that only the
    // opacity changes.
    const ColorF colour{AlphaC(tw), 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&colour);
    LateDrawWorldSprite(s, SpriteInModel{}, static_cast<int32_t>(FrameC(tw)), 35, kSpriteQueue);
    // Takes the faded colour off again, so that it does not carry over to whatever is drawn next.
    ResetMaterial();
    kvPopMatrix1();
}

// Shared start of the three effects. The position is copied into the task, so the caller's vector
// may go away afterwards. On null the callers give up and the effect is simply not shown.
Task* NewEffect(const Vec3* position, TaskFunc exec) {
    Task* t = CreateTask(kTaskWork, kEffectLevel, exec);
    if (t == nullptr) return nullptr;
    t->work->position = *position;
    t->destructor = NullFunction;
    return t;
}

// Frees the arrays before the record that holds their addresses. It leaves the list alone, so a
// linked record must be unlinked first, unless the whole list is being dropped.
void FreeStreakRecord(StreakRecord* r) {
    FreeMemory(r->points);
    FreeMemory(r->velocities);
    FreeMemory(r->colours);
    FreeMemory(r);
}

// A record with no predecessor is the head, so StreakList itself has to move on. The record's own
// links stay as they were, which is fine only because it is freed straight after.
void Unlink(StreakRecord* r) {
    if (r->prev != nullptr) r->prev->next = r->next;
    else StreakList = r->next;
    if (r->next != nullptr) r->next->prev = r->prev;
}

// Moves each streak one step. Speed loses 4.5 percent per step and the fall gains 0.35, so the
// falling speed levels off near 0.35 / 0.045, about 7.8 units a step.
void StepStreaks(StreakRecord* r) {
    for (int32_t i = 0; i < r->count; ++i) {
        float* v = r->velocities + 3 * i;
        float* p = r->points + 6 * i;
        v[0] *= 0.955f;
        v[1] = v[1] * 0.955f - 0.35f;
        v[2] *= 0.955f;
        p[0] += v[0];
        p[1] += v[1];
        p[2] += v[2];
        const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const float k = speed > 0.01f ? 0.15f / speed : speed;
        p[3] = p[0] + v[0] * k;
        p[4] = p[1] + v[1] * k;
        p[5] = p[2] + v[2] * k;
    }
}

} // namespace

// ---- the cold-air generator ----

void ColdMain(Task* task) {
    TaskWork* tw = task->work;
    // The placed rotation is not an angle here: x and y carry the rate and size as fixed point
    // with 65536 as one, so 16384 means a rate of 0.25.
    ColdRate(tw) = static_cast<float>(tw->rotation.x) / 65536.0f;
    ColdSize(tw) = static_cast<float>(tw->rotation.y) / 65536.0f;
    ColdFriction(tw) = 0.0f;
    task->exec = ColdExec;
}

void ColdExec(Task* task) {
    TaskWork* tw = task->work;
    // The rate is the chance of one spawn per run, so 0.25 gives about one puff in four runs.
    if (!(Random01() < ColdRate(tw))) return;
    // ColdMist is shared by all generators, so each field that differs between them must be
    // rewritten before the spawn. The placed scale serves as the velocity.
    ColdMist.position = tw->position;
    ColdMist.size = ColdSize(tw) + 0.01f * Random01();
    ColdMist.velocity = tw->scale;
    ColdMist.drag = ColdFriction(tw);
    SpawnSpriteFxRiseFromDesc(&ColdMist);
}

// ---- effects ----

void GlacimorEffectA(const Vec3* position) {
    Task* t = NewEffect(position, GlacimorEffectAExec);
    if (t == nullptr) return;
    // The step doubles as the display routine, and its pause check keeps a draw during a pause
    // from moving the frame on.
    t->display = GlacimorEffectAExec;
    FrameA(t->work) = 0.0f;
    if (Sprite* s = GlacimorEffectSprites.burst) {
        s->scaleX = s->scaleY = 5.0f;
        s->texlist = GlacimorEffectSprites.burstTexlist;
    }
}

void GlacimorEffectAExec(Task* task) {
    TaskWork* tw = task->work;
    // Held still while the game is paused.
    if (!IsGameState16Or25()) {
        // From 0 to 9 in quarters takes 36 steps. The step that reaches 9 frees the task and
        // returns, so no draw follows on freed work.
        if (FrameA(tw) < kEffectAEnd) FrameA(tw) += kEffectAStep;
        if (FrameA(tw) >= kEffectAEnd) {
            FreeTask(task);
            return;
        }
    }
    DrawEffectA(tw);
}

void GlacimorEffectB(const Vec3* position, float baseSize, float frame, float extraWidth) {
    // The caller picks the starting frame, so a cloud can begin partway through its pictures and
    // end sooner.
    Task* t = NewEffect(position, GlacimorEffectBExec);
    if (t == nullptr) return;
    BaseB(t->work) = baseSize;
    FrameB(t->work) = frame;
    WidthB(t->work) = extraWidth;
}

void GlacimorEffectBExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kEffectStart:
        tw->mode = kEffectPlaying;
        tw->spareWord = 0;
        if (Sprite* s = GlacimorEffectSprites.cloud) {
            s->scaleX = s->scaleY = 0.3f;
            s->texlist = GlacimorEffectSprites.cloudTexlist;
        }
        task->display = DrawEffectB;
        break;
    case kEffectPlaying:
        // From frame 0 this takes about 20 steps to reach 4 and about 30 more to reach 7: the
        // cloud forms quickly and thins out slowly.
        FrameB(tw) += FrameB(tw) < 4.0f ? 0.2f : 0.1f;
        if (FrameB(tw) >= kEffectBEnd) {
            // Held at the end value so that the last draw can't ask for a picture beyond 7.
            FrameB(tw) = kEffectBEnd;
            tw->mode = kEffectEndB;
        }
        DrawEffectB(task);
        break;
    default: FreeTask(task); break;
    }
}

void GlacimorEffectC(const Vec3* position, int32_t rotationZ, float size) {
    Task* t = NewEffect(position, GlacimorEffectCExec);
    if (t == nullptr) return;
    // Replaces the empty destructor that NewEffect installed.
    t->destructor = FreeTaskThunk;
    t->work->rotation.z = rotationZ;
    SizeC(t->work) = size;
    FrameC(t->work) = 0.0f;
}

void GlacimorEffectCExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kEffectStart:
        tw->mode = kEffectPlaying;
        tw->spareWord = 0;
        AlphaC(tw) = 1.0f;
        task->display = DrawEffectC;
        break;
    case kEffectPlaying:
        FrameC(tw) += FrameC(tw) < kEffectCEnd ? 0.5f : 1.0f;
        if (FrameC(tw) >= kEffectCEnd) {
            FrameC(tw) = kEffectCEnd;
            tw->mode = kEffectFading;
        }
        DrawEffectC(task);
        break;
    case kEffectFading:
        AlphaC(tw) = 1.0f - 0.5f * static_cast<float>(FadeC(tw)++);
        if (FadeC(tw) >= kEffectCFadeFrames) tw->mode = kEffectEndC;
        DrawEffectC(task);
        break;
    default: FreeTask(task); break;
    }
}

// ---- ice streaks ----

int32_t CreateStreakBurst(const Vec3* centre, const Vec3* base, float spread, int32_t count, float radius) {
    // The manager comes before the record. If an allocation below then fails, an idle manager is
    // no burden: it finds no records and frees itself.
    if (StreakManager == nullptr) {
        StreakManager = CreateTask(0, kStreakManagerLevel, StreakManagerInit);
        if (StreakManager == nullptr) return 0;
    }
    // A negative count would turn into a huge size in the unsigned sums below.
    if (count < 0) count = 0;
    auto* r = static_cast<StreakRecord*>(AllocMemoryZero(1, sizeof(StreakRecord)));
    if (r == nullptr) return 0;
    // At least one streak's room is requested, so a burst of zero does not ask for empty arrays.
    // The record still keeps count 0 and is not drawn.
    const uint32_t n = static_cast<uint32_t>(count > 0 ? count : 1);
    r->points = static_cast<float*>(AllocMemoryZero(n * 6, sizeof(float)));
    r->velocities = static_cast<float*>(AllocMemoryZero(n * 3, sizeof(float)));
    r->colours = static_cast<uint32_t*>(AllocMemoryZero(n * 2, sizeof(uint32_t)));
    // Short of memory for the arrays: the burst quietly does not happen.
    if (r->points == nullptr || r->velocities == nullptr || r->colours == nullptr) {
        FreeStreakRecord(r);
        return 0;
    }
    r->count = count;
    r->life = kStreakLife;
    for (int32_t i = 0; i < count; ++i) {
        // A full turn is 65536, so this picks a random point on a level ring of the given radius.
        const Angle a = static_cast<Angle>(Random01() * 65536.0f);
        float* p = r->points + 6 * i;
        float* v = r->velocities + 3 * i;
        p[0] = centre->x + radius * kvCos(a);
        p[1] = centre->y;
        p[2] = centre->z + radius * kvSin(a);
        const float r1 = Random01(), r2 = Random01(), r3 = Random01();
        // Sideways the spread goes both ways, upwards only one: with spread 2 and draws of 0.75, x
        // gains 1.0 and y gains 1.5 over the base velocity.
        v[0] = (r1 - 0.5f) * 2.0f * spread + base->x;
        v[1] = r2 * spread + base->y;
        v[2] = (r3 - 0.5f) * 2.0f * spread + base->z;
        // The first line spans the whole starting velocity; after the first step StepStreaks cuts
        // it to its short length.
        p[3] = p[0] + v[0];
        p[4] = p[1] + v[1];
        p[5] = p[2] + v[2];
        r->colours[2 * i] = kStreakStartColour;
        r->colours[2 * i + 1] = kStreakEndColour;
    }
    // New records go in at the head, so the old head must be given its back link before StreakList
    // moves.
    r->prev = nullptr;
    r->next = StreakList;
    if (StreakList != nullptr) StreakList->prev = r;
    StreakList = r;
    return 1;
}

void StreakManagerInit(Task* task) {
    task->exec = StreakManagerExec;
    task->destructor = StreakManagerDestructor;
}

void StreakManagerExec(Task* task) {
    bool visited = false;
    for (StreakRecord* r = StreakList; r != nullptr;) {
        // The next record is kept before this one may be freed.
        StreakRecord* next = r->next;
        visited = true;
        // Each streak is a line of two points, hence twice the count for both points and colours.
        const PolygonRecord lines{r->points, r->colours, nullptr, r->count * 2};
        if (LogicPassesLeft == 0 && r->count > 0) DrawLines3D(&lines, r->count * 2, 0);
        // Movement runs on undrawn passes too, so the streaks' speed does not depend on how often
        // the screen is drawn.
        StepStreaks(r);
        // The old value is tested, so a life of 70 gives 71 steps before the record goes.
        if (r->life-- == 0) {
            Unlink(r);
            FreeStreakRecord(r);
        }
        r = next;
    }
    // The flag is still true on the run that frees the last record, so the manager ends one run
    // later, unless a new burst has arrived by then.
    if (!visited) FreeTask(task);
}

// Frees whatever bursts remain, with no unlinking since the whole list goes. Clearing both globals
// lets a later burst start afresh with a new manager.
void StreakManagerDestructor(Task* task) {
    for (StreakRecord* r = StreakList; r != nullptr;) {
        StreakRecord* next = r->next;
        FreeStreakRecord(r);
        r = next;
    }
    StreakList = nullptr;
    if (StreakManager == task) StreakManager = nullptr;
}
