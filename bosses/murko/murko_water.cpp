// The water creature's body of water: the streams of drops that run over it,
// the turning ring of water, the melt into a puddle, the columns that rise
// around it, the walking and turning helpers, the gems that circle the later
// forms and the body the final events show.
#include "bosses/murko/murko.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/common/boss_actions.h"
#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/misc/blast_dome.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "bosses/murko/murko_players.h"

// Shared by the emitters, the drops and the node matrices. InitWaterBody fills it, and
// FreeWaterBody can empty it while drops still live, so the drops test its pointers again on each
// pass.
WaterBodyState WaterBody;
WaterColumn WaterColumns[kWaterColumnRoom];
uint8_t WaterColumnCount = 0;
ObjectNode* WaterColumnObject = nullptr;
ObjectNode* EventMurkoObject = nullptr;
Task* MurkoEffectSlots[kMurkoEffectSlots];
// Gates drawing only: with 0 the ring tasks go on following their point and counting frames,
// unseen.
uint8_t WaterRingVisible = 0;

namespace {

constexpr float kBaseStreamRate = 6.0f;
// Angles here count 65536 to a turn, so 182 is about one degree and the emission wave repeats
// after about 360 calls.
constexpr int32_t kWaveStep = 182;
// Picked by a random number masked to 0..15, so repeated entries set the odds: 0.025 comes up 8
// times in 16, 0.05 twice.
constexpr float kParticleSizes[16] = {0.025f, 0.025f, 0.025f, 0.025f, 0.03f, 0.03f, 0.04f, 0.05f,
                                      0.025f, 0.025f, 0.025f, 0.025f, 0.03f, 0.03f, 0.04f, 0.05f};
constexpr int kRingFrames = 16;
constexpr int kMeltStack = 24;
constexpr float kEffectStep = 1.0f / 15.0f;
// The longest distance a gem covers in one pass.
constexpr float kEffectApproach = 0.9f;
constexpr int32_t kEventTurn = 910;

const SpriteFrame kStreamFrame[1] = {{16, 16, 8, 8, 0, 0, 255, 255, 28, 0}};
Sprite streamSprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, &MurkoEffectTexlist, kStreamFrame};
SpriteFrame ringFrames[kRingFrames];
Sprite ringSprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, &MurkoEffectTexlist, ringFrames};
// One scale for all rings: creating a new ring through CreateWaterBodyTask also resizes those
// already running.
float ringScaleX = 1.0f, ringScaleY = 1.0f;
constexpr float kGemBaseScale = 0.2f;
SpriteFrame gemFrames[kMurkoEmeraldTextures];
// The event body's copy of the surface list: its water animation swaps the
// copy's picture, and the fights' list keeps its own.
TexListEntry eventSurfaceEntries[kMurkoSurfaceFrames];
TexList eventSurfaceTexlist{eventSurfaceEntries, kMurkoSurfaceFrames};
// The event body's stand-in: a column of the surface's water picture, the
// height and girth of the first form (the scenes bring no model of it).
constexpr float kEventBodyRadius = 10.0f, kEventBodyHeight = 25.0f;
// Read again at each draw and shared by all rings, so the vector it points to must outlive them.
const Vec3* ringOffset;

// Converts to 65536 units a turn: y 1 and x 0 give 16384, a quarter turn. Callers pass z as y, so
// heading 0 lies along +x, and cosine drives x while sine drives z.
int32_t AngleOf(float y, float x) { return static_cast<int32_t>(std::atan2(y, x) * 65536.0f / 6.2831855f); }

// The stream particle's block, in its motion-work slot.
struct StreamParticle {
    // State 0 sets the drop up, 1 grows it, 2 runs it along the stream and 3 shrinks it. The
    // counter times states 1 and 3.
    uint8_t state, stream, counter;
    float sizeFactor, swell, wobble;
    int32_t spin, spinStep;
    const Vec3* points;
    // t is a fractional index into the stream's points, not a distance; speed is added to it per
    // pass, and end is where shrinking begins.
    float t, speed, end;
};
static_assert(sizeof(StreamParticle) <= MotionWork::kBytes);

// The water ring: the point it follows.
struct WaterRingWork {
    // Held by address and read on each pass, so the point must stay valid as long as the ring's
    // task.
    const Vec3* point;
};
static_assert(sizeof(WaterRingWork) <= MotionWork::kBytes);

// An effect slot's gem.
struct EffectSlotWork {
    // The orbit around the boss: angle and radius in the ground plane, with a height that swings
    // by the amplitude around baseHeight as phase advances.
    int32_t angle;
    float radius, baseHeight, amplitude;
    int32_t phase;
    Vec3* anchor;
    int32_t slot;
};
static_assert(sizeof(EffectSlotWork) <= MotionWork::kBytes);

// Applies the camera's yaw and pitch to the current matrix so that a flat sprite drawn next faces
// the viewer; roll is left out.
void TurnTowardCamera() {
    if (const TaskWork* cam = CameraView) {
        if (cam->rotation.y != 0) kvRotateY(nullptr, cam->rotation.y);
        if (cam->rotation.x != 0) kvRotateX(nullptr, cam->rotation.x);
    }
}

// The body's matrix without the view: at its position, turned as drawn.
void BodyMatrix(Matrix* m, const TaskWork* body, float height) {
    kvLoadIdentity(m);
    kvTranslate(m, body->position.x, body->position.y + height, body->position.z);
    const int32_t yaw = 32768 - body->rotation.y;
    // The cast drops whole turns, so a yaw of 65536, which a rotation of -32768 gives, counts as
    // no turn.
    if (static_cast<int16_t>(yaw) != 0) kvRotateY(m, yaw);
}

void StreamParticleDisplay(Task* task) {
    auto* p = ViewOf<StreamParticle>(task->motionWork);
    // Only the last logic pass of a frame draws. Null matrices mean the body was freed while this
    // drop was still running.
    if (LogicPassesLeft != 0 || p == nullptr || p->points == nullptr || WaterBody.matrices == nullptr) return;
    if (WaterBody.work != nullptr && (WaterBody.work->flagsA & kMurkoTranslucent)) return;
    const WaterStream& s = WaterBody.streams[p->stream];
    // The stream's node indexes both hidden and matrices, so it is checked against nodeCount
    // before either is read.
    if (s.node < 0 || s.node >= WaterBody.nodeCount || WaterBody.hidden[s.node]) return;
    // Rounds to the nearest point: t of 2.6 draws at point 3. The clamp covers the run-in below 0
    // and any overshoot past the last point.
    const int k = std::clamp(static_cast<int>(p->t + 0.5f), 0, s.pointCount - 1);
    const float r = p->wobble * p->swell;
    const float size = WaterBody.scale * p->sizeFactor;
    // The drop circles its stream point in the node's x-z plane, in a circle that widens as the
    // drop swells.
    const Vec3 local{p->points[k].x + kvSin(p->spin) * r, p->points[k].y, p->points[k].z + kvCos(p->spin) * r};
    // Width and height pulse a quarter turn apart. At the running swell of 0.85 each moves between
    // 0.55 and 1.15 times the size.
    streamSprite.scaleX = (0.3f * kvSin(p->spin) + p->swell) * size;
    streamSprite.scaleY = (0.3f * kvCos(p->spin) + p->swell) * size;
    const ColorF colour{0.8f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&colour);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    // These matrices already hold the body's position and turn, so they go straight onto the
    // current matrix.
    kvMultMatrix(nullptr, &WaterBody.matrices[s.node]);
    LateDrawWorldSprite(&streamSprite, SpriteInModel{local}, 0, 50, 4);
    kvPopMatrix1();
}

void WaterStreamParticleExec(Task* task) {
    auto* p = ViewOf<StreamParticle>(task->motionWork);
    // The stream set can be replaced between passes, so the drop's stream number is tested before
    // it is used as an index.
    if (p == nullptr || WaterBody.streams == nullptr || p->stream >= WaterBody.streamCount) {
        FreeTask(task);
        return;
    }
    const WaterStream& s = WaterBody.streams[p->stream];
    if (s.points == nullptr || s.pointCount == 0) {
        FreeTask(task);
        return;
    }
    switch (p->state) {
    case 0: {
        p->points = s.points;
        const Vec3& a = s.points[0];
        const Vec3& b = s.points[s.pointCount - 1];
        // The floor keeps the speed finite when the sum of the differences is zero.
        const float length = std::max(std::fabs((b.y - a.y) + (b.x - a.x)), 0.001f);
        // Starts between -0.5 and -0.35, which still rounds to point 0, so drops born together do
        // not move in step.
        p->t = Random01() * 0.15f - 0.5f;
        p->speed = (Random01() * 0.18f + 0.08f) / length * WaterBody.scale;
        // Comes to pointCount - 1.75: with 10 points the run ends once t reaches 8.25.
        p->end = static_cast<float>(s.pointCount) - 3.0f + 1.25f;
        p->counter = 15;
        // Between 6 and 30 degrees of spin per pass.
        p->spinStep = DegreesToAngle((Random01() * 0.8f + 0.2f) * 30.0f);
        p->wobble = Random01() * 0.1f + 0.05f;
        p->sizeFactor = kParticleSizes[crt_rand() & 15];
        p->swell = 0.1f;
        p->state = 1;
        task->display = StreamParticleDisplay;
        break;
    }
    case 1:
        p->t += p->speed;
        // Fifteen passes of 0.06 take the swell from 0.1 to about 1.0; the running state then
        // holds it at 0.85.
        p->swell += 0.06f;
        if (--p->counter == 0) p->state = 2;
        break;
    case 2:
        p->t += p->speed;
        p->spin += p->spinStep;
        p->swell = 0.85f;
        if (p->t >= p->end) {
            p->counter = 8;
            p->state = 3;
        }
        break;
    default:
        // Seven steps bring 0.85 down to about 0.06. The eighth pass frees the task before
        // drawing, so a negative size is never shown.
        p->swell -= 0.1125f;
        if (--p->counter == 0) {
            FreeTask(task);
            return;
        }
        break;
    }
    StreamParticleDisplay(task);
}

// The wave is the caller's own phase, which lets the two emitters pulse independently. The count
// is the truncated size of the product: a sine of 0.9, a random 0.5 and a rate of 6 give 2.7, so 2
// drops.
void EmitStreams(int32_t& wave) {
    if (WaterBody.streamCount == 0 || WaterBody.streams == nullptr) return;
    wave += kWaveStep;
    const float swing = kvSin(wave) * Random01() * (WaterBody.baseRate + WaterBody.boost);
    const int k = std::abs(static_cast<int>(swing));
    for (int i = 0; i < k; ++i) {
        Task* t = CreateTask(kTaskMotionWork, 4, WaterStreamParticleExec);
        // Running out of tasks ends this burst; drops already made stay alive.
        if (t == nullptr || t->motionWork == nullptr) return;
        auto* p = t->motionWork->As<StreamParticle>();
        *p = {};
        // The upper bound keeps the index valid even if the random value reaches 1. The block was
        // cleared just before, so state 0 sets the drop up on its first pass.
        p->stream = static_cast<uint8_t>(std::min<int>(static_cast<int>(Random01() * WaterBody.streamCount),
                                                       WaterBody.streamCount - 1));
    }
}

void WaterRingDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || WaterRingVisible == 0) return;
    // Additive blending makes the ring brighten what lies behind it. The ordinary alpha blend is
    // put back at the end, because later draws share this setting.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    TurnTowardCamera();
    // Applied after the turn, so the offset runs along the camera's axes rather than the world's.
    if (ringOffset != nullptr) kvTranslate(nullptr, ringOffset->x, ringOffset->y, ringOffset->z);
    ringSprite.scaleX = ringScaleX;
    ringSprite.scaleY = ringScaleY;
    // The bias is global state and must return to 0 after the ring, or later sprites would be
    // shifted in depth too.
    SetLateDepthBias(50.0f);
    LateDrawWorldSprite(&ringSprite, SpriteInModel{}, tw->workHalvesA[1] % kRingFrames, 48, 4);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void WaterRingExec(Task* task) {
    TaskWork* tw = task->work;
    auto* ring = ViewOf<WaterRingWork>(task->motionWork);
    if (tw->mode == 0) {
        tw->workHalvesA[0] = 0;
        tw->mode = 1;
        task->display = WaterRingDisplay;
    }
    // The frame advances on every second pass, so one round of 16 frames takes 32 passes.
    if ((++tw->workHalvesA[0] & 1) == 0) tw->workHalvesA[1] = static_cast<uint16_t>((tw->workHalvesA[1] + 1) % kRingFrames);
    if (ring != nullptr && ring->point != nullptr) tw->position = *ring->point;
    WaterRingDisplay(task);
}

void MeltNodeMatrix(const MeltNode& e, Matrix* out) {
    // A node the motion has no matrix for is treated as unmoved.
    if (!GetMotionNodeMatrix(e.number, out)) kvLoadIdentity(out);
}

void FreeMeltNode(MeltNode& e) {
    if (e.saved != nullptr) FreeMemory(e.saved);
    if (e.angles != nullptr) FreeMemory(e.angles);
    // The null pointers mark the node as not saved, which the melt and restore loops skip, and
    // make a second call harmless.
    e.saved = nullptr;
    e.angles = nullptr;
}

void RestoreMeltVertices(MeltList* list) {
    for (int i = 0; i < list->count; ++i) {
        MeltNode& e = list->nodes[i];
        auto* model = e.node != nullptr ? static_cast<Model*>(e.node->model) : nullptr;
        if (model == nullptr || e.saved == nullptr) continue;
        std::copy_n(e.saved, model->vertexCount, model->points);
    }
}

// Sets each vertex from its saved place plus an offset for the current amount. Nothing
// accumulates, so the amount may go up or down freely and 0 gives the saved shape.
void MeltStep(MeltList* list) {
    const MurkoKindRecord* k = CurrentMurkoKindRecord;
    const TaskWork* body = WaterBody.owner != nullptr ? WaterBody.owner : CurrentBossWork;
    if (k == nullptr || body == nullptr) return;
    const float amount = list->amount;
    const float fallScale = k->waterHeight != 0.0f ? k->bodyHeight / k->waterHeight : 0.0f;
    // Grows with the square of the amount: at 0.5 only a quarter of waterWidth is reached, so the
    // body sinks first and spreads late.
    const float spread = k->waterWidth * amount * amount;
    for (int i = 0; i < list->count; ++i) {
        MeltNode& e = list->nodes[i];
        auto* model = e.node != nullptr ? static_cast<Model*>(e.node->model) : nullptr;
        if (model == nullptr || e.saved == nullptr || e.angles == nullptr) continue;
        Matrix back;
        MeltNodeMatrix(e, &back);
        // The offset is a direction in the body's space, so only the turn and scale of the node
        // matrix are undone to bring it into the node's own space.
        kvClearTranslation(&back);
        kvInvertMatrix(&back);
        for (uint32_t j = 0; j < model->vertexCount; ++j) {
            // The vertex number modulo 8 makes neighbours sink unevenly. With waterHeight 10,
            // bodyHeight 20 and amount 0.5, vertex 0 falls 10 and vertex 7 falls 17.
            const float fall = (static_cast<float>(j % 8) + k->waterHeight) * amount * fallScale;
            // The fall is capped at the vertex's height at saving time, so it stops at height 0; a
            // vertex saved below 0 is lifted to it.
            const Vec3 offset{kvSin(e.angles[j].a) * spread, -std::min(fall, e.angles[j].point.y),
                              kvCos(e.angles[j].a) * spread};
            Vec3 local;
            kvTransformVector(&back, &offset, &local);
            model->points[j] = {e.saved[j].x + local.x, e.saved[j].y + local.y, e.saved[j].z + local.z};
        }
    }
}

// Keeps the vertices as they are now, with their places under the current motion matrices. It must
// run before any melting, since the copy is what restoring relies on.
void SaveMeltNodes(MeltList* list) {
    for (int i = 0; i < list->count; ++i) {
        MeltNode& e = list->nodes[i];
        auto* model = e.node != nullptr ? static_cast<Model*>(e.node->model) : nullptr;
        if (model == nullptr || model->points == nullptr || model->vertexCount == 0) continue;
        const uint32_t n = model->vertexCount;
        e.saved = static_cast<Vec3*>(AllocMemory(n * sizeof(Vec3)));
        e.angles = static_cast<MeltNode::Angles*>(AllocMemory(n * sizeof(MeltNode::Angles)));
        // Both blocks or neither: a node with only one is released and simply does not melt.
        if (e.saved == nullptr || e.angles == nullptr) {
            FreeMeltNode(e);
            continue;
        }
        std::copy_n(model->points, n, e.saved);
        Matrix m;
        MeltNodeMatrix(e, &m);
        for (uint32_t j = 0; j < n; ++j) {
            Vec3 p;
            kvTransformPoint(&m, &model->points[j], &p);
            e.angles[j] = {AngleOf(p.z, p.x), AngleOf(p.y, p.x), p};
        }
    }
}

// Modes run in order: 0 measures the orbit, 1 fades in, 2 circles the boss, 3 flies back to the
// anchor, and 4 fades out and ends the task. EndMurkoEffects forces mode 3 from outside.
void MurkoEffectExec(Task* task) {
    TaskWork* tw = task->work;
    auto* e = ViewOf<EffectSlotWork>(task->motionWork);
    if (tw == nullptr || e == nullptr) return;
    const MurkoKindRecord* k = CurrentMurkoKindRecord;
    Vec3 target = e->anchor != nullptr ? *e->anchor : tw->position;
    const Vec3 centre = CurrentBossWork != nullptr ? CurrentBossWork->position : tw->position;
    switch (tw->mode) {
    case 0: {
        const float dx = tw->position.x - centre.x, dz = tw->position.z - centre.z;
        e->angle = AngleOf(dz, dx);
        e->radius = std::sqrt(dx * dx + dz * dz);
        e->baseHeight = k->effectDistanceFar + tw->position.y;
        e->amplitude = (tw->position.y - centre.y) * 0.2f;
        tw->objectFloat = 0.0f;
        tw->mode = 1;
        break;
    }
    case 1:
        // The fade value rises from 0 to 1 in about 15 passes.
        tw->objectFloat += kEffectStep;
        if (tw->objectFloat >= 1.0f) tw->mode = 2;
        break;
    case 2:
        // Steps through 0, 1 and 2, holding each for three passes.
        if (++tw->workBytesB[1] >= 3) {
            tw->workBytesB[1] = 0;
            tw->workBytesB[0] = static_cast<uint8_t>((tw->workBytesB[0] + 1) % 3);
        }
        e->angle += 182;
        // The orbit widens by 1 per pass up to effectDistanceNear. A start radius beyond that
        // drops to it at once, and the step limit below smooths the jump.
        e->radius = std::min(e->radius + 1.0f, k->effectDistanceNear);
        // About 17 degrees per pass, so the gem bobs once in roughly 21 passes while a full circle
        // takes about 360.
        e->phase += 3072;
        target = {centre.x + kvCos(e->angle) * e->radius, e->baseHeight + kvSin(e->phase) * e->amplitude,
                  centre.z + kvSin(e->angle) * e->radius};
        break;
    case 3:
        // 1.8 is two full steps, compared as squares to spare the root.
        if (DistanceSquared3(&tw->position, &target) < 1.8f * 1.8f) tw->mode = 4;
        break;
    default:
        tw->objectFloat -= kEffectStep;
        if (tw->objectFloat <= 0.0f) {
            // The slot is cleared only while it still holds this task, so another gem there is
            // left alone.
            if (e->slot >= 0 && e->slot < kMurkoEffectSlots && MurkoEffectSlots[e->slot] == task)
                MurkoEffectSlots[e->slot] = nullptr;
            DestroyTask(task);
            return;
        }
        break;
    }
    // Outside the orbit the gem chases its anchor, which may itself be moving.
    if (tw->mode != 2) target = e->anchor != nullptr ? *e->anchor : tw->position;
    Vec3 step{target.x - tw->position.x, target.y - tw->position.y, target.z - tw->position.z};
    const float d = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    // Limits the move to 0.9: a target 3 away scales the step by 0.3. Nearer targets are reached
    // exactly, and a distance of 0 never divides.
    if (d > kEffectApproach) {
        const float f = kEffectApproach / d;
        step = {step.x * f, step.y * f, step.z * f};
    }
    tw->position = {tw->position.x + step.x, tw->position.y + step.y, tw->position.z + step.z};
    MurkoEffectDisplay(task);
}

// The event body's task keeps its work in its small-work slot.
void EventMurkoDestructor(Task* task) {
    MurkoBodyWork* w = MurkoBodyWorkOf(task);
    if (w != nullptr) {
        // The state has to be set before SetupMurkoBodyNodes runs, and both must come before the
        // work is freed. Unhanging it last leaves the task no pointer to freed memory.
        w->deformState = 3;
        // The shared pointer would otherwise outlive the task's work.
        if (CurrentBossWork == task->work) CurrentBossWork = nullptr;
        if (EventMurkoObject != nullptr) SetupMurkoBodyNodes(task->work, w, EventMurkoObject);
        FreeMemory(w);
        HangMurkoBodyWork(task, nullptr);
    }
}

void EventMurkoExec(Task* task) {
    MurkoBodyWork* w = MurkoBodyWorkOf(task);
    if (w == nullptr) return;
    AnimateMurkoPart(w);
    // Runs on every logic pass, while the drawing below waits for the last one.
    if (EventMurkoObject != nullptr) SetupMurkoBodyNodes(task->work, w, EventMurkoObject);
    if (LogicPassesLeft != 0 || EventMurkoObject == nullptr) return;
    TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    // Scaled after the turn, so the stretch follows the body's own axes.
    kvScale(nullptr, w->bodyScale.x, w->bodyScale.y, w->bodyScale.z);
    SetTexlist(w->texlist);
    DrawObjectClampPreset(EventMurkoObject);
    kvPopMatrix1();
}

// Not cleared when the task ends, so it must pass IsTaskLive before use.
Task* eventMurko;

} // namespace

// The one-shot ring: its 16 frames once, one per 2 passes, then it ends.
void WaterRingOnceExec(Task* task) {
    TaskWork* tw = task->work;
    // The first pass shows frame 0 without counting. The task ends when the frame would become 16,
    // so the ring lasts 32 passes and no frame repeats.
    if (tw->mode == 0) {
        tw->workHalvesA[0] = 0;
        tw->workHalvesA[1] = 0;
        tw->mode = 1;
    } else if ((++tw->workHalvesA[0] & 1) == 0 && ++tw->workHalvesA[1] >= kRingFrames) {
        DestroyTask(task);
        return;
    }
    if (auto* ring = ViewOf<WaterRingWork>(task->motionWork); ring != nullptr && ring->point != nullptr)
        tw->position = *ring->point;
    WaterRingDisplay(task);
}

void InitWaterBody(TaskWork* owner, MurkoBodyWork* work, const WaterBodyDescriptor* d) {
    // Must come before the struct is zeroed, or the earlier matrix block would be lost.
    FreeWaterBody();
    WaterBody = {};
    // Negative counts from the descriptor become 0. The stream and node tables are kept by
    // address, so they must outlive the body.
    WaterBody.nodeCount = static_cast<uint8_t>(std::max<int8_t>(d->nodeCount, 0));
    WaterBody.streamCount = static_cast<uint8_t>(std::max<int8_t>(d->streamCount, 0));
    WaterBody.streams = d->streams;
    WaterBody.nodes = d->nodes;
    WaterBody.scale = d->scale > 0.0f ? d->scale : 1.0f;
    WaterBody.baseRate = kBaseStreamRate;
    WaterBody.owner = owner;
    WaterBody.work = work;
    if (WaterBody.nodeCount > 0) {
        WaterBody.matrices = static_cast<Matrix*>(AllocMemoryZero(WaterBody.nodeCount, sizeof(Matrix)));
        // Without matrices the drops still run but draw nothing.
        if (WaterBody.matrices == nullptr) WaterBody.nodeCount = 0;
    }
    // The last of the 16 frames repeats picture 14.
    for (int i = 0; i < kRingFrames; ++i)
        ringFrames[i] = {16, 16, 8, 8, 0, 0, 255, 255, static_cast<int16_t>(i < 15 ? i : 14), 0};
}

void FreeWaterBody() {
    if (WaterBody.matrices != nullptr) FreeMemory(WaterBody.matrices);
    WaterBody.matrices = nullptr;
    WaterBody.nodeCount = 0;
    WaterBody.owner = nullptr;
    WaterBody.work = nullptr;
}

// Emits on waveA and refreshes the node matrices that the drops draw with;
// SpawnWaterStreamParticles emits on waveB and leaves the matrices as they are.
void UpdateWaterBodyShape() {
    EmitStreams(WaterBody.waveA);
    DrawWaterBodyNodes();
}

void SpawnWaterStreamParticles() { EmitStreams(WaterBody.waveB); }

void DrawWaterBodyNodes() {
    if (WaterBody.matrices == nullptr || WaterBody.owner == nullptr || WaterBody.nodes == nullptr) return;
    Matrix body;
    // Raises the whole set by the current form's drawHeight, or not at all when no form is set.
    const float height = CurrentMurkoKindRecord != nullptr ? CurrentMurkoKindRecord->drawHeight : 0.0f;
    BodyMatrix(&body, WaterBody.owner, height);
    for (int k = 0; k < WaterBody.nodeCount; ++k) {
        const WaterStreamNode& n = WaterBody.nodes[k];
        Matrix m;
        if (!GetMotionNodeMatrix(n.motionNode, &m)) kvLoadIdentity(&m);
        // Joins the node's pose to the body's placement. The offset and the x, y and z turns that
        // follow then act in the node's own axes, in that order.
        kvMatrixProduct(&m, &m, &body);
        kvTranslate(&m, n.offset.x, n.offset.y, n.offset.z);
        if (n.rotation[0] != 0) kvRotateX(&m, n.rotation[0]);
        if (n.rotation[1] != 0) kvRotateY(&m, n.rotation[1]);
        if (n.rotation[2] != 0) kvRotateZ(&m, n.rotation[2]);
        WaterBody.matrices[k] = m;
    }
}

Task* CreateWaterBodyTask(TaskWork*, float scale, Vec3* point, const Vec3* offset) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, WaterRingExec);
    // Returns before the shared scale, offset and visibility are touched, so a failed creation
    // leaves running rings as they were.
    if (t == nullptr || t->motionWork == nullptr) return t;
    t->motionWork->As<WaterRingWork>()->point = point;
    ringScaleX = ringScaleY = scale;
    ringOffset = offset;
    WaterRingVisible = 1;
    if (point != nullptr) t->work->position = *point;
    return t;
}

MeltList* CreateWaterBodyNodes(ObjectNode* root) {
    auto* list = static_cast<MeltList*>(AllocMemoryZero(1, sizeof(MeltList)));
    auto* nodes = static_cast<MeltNode*>(AllocMemoryZero(kMeltListRoom, sizeof(MeltNode)));
    if (list == nullptr || nodes == nullptr) {
        // Either allocation may have succeeded alone, so each is released separately.
        if (list != nullptr) FreeMemory(list);
        if (nodes != nullptr) FreeMemory(nodes);
        return nullptr;
    }
    list->nodes = nodes;
    // Numbered in tree order, as the motion's node matrices are.
    ObjectNode* stack[kMeltStack];
    int depth = 0;
    uint16_t number = 0;
    // The number advances for nodes without a model too, since the motion's matrices count them;
    // the list takes only nodes that have one. The walk stops once the list is full.
    for (ObjectNode* node = root; node != nullptr && list->count < kMeltListRoom; ++number) {
        if (node->model != nullptr) list->nodes[list->count++] = {number, node, nullptr, nullptr};
        node = NextNodeDepthFirst(node, stack, depth, kMeltStack);
    }
    list->state = 0;
    // Runs state 0 at once, which saves the vertices in the present pose and leaves the list idle
    // in state 4. Melting starts when the state is set to 1.
    WaterBodyExec(list);
    return list;
}

void ReleaseWaterBodyNodes(MeltList* list) {
    if (list == nullptr) return;
    // Any state past 5 takes the default branch, which restores the model and frees the list, so
    // the pointer is dead after this call.
    list->state = 6;
    WaterBodyExec(list);
}

void WaterBodyExec(MeltList* list) {
    if (list == nullptr) return;
    switch (list->state) {
    case 0:
        SaveMeltNodes(list);
        list->state = 4;
        break;
    // Stays in this state, so the melt follows the list's amount on each call.
    case 1: MeltStep(list); break;
    case 2:
    case 3:
        // The vertices are put back once; state 5 then idles with the saved copy kept for another
        // melt.
        RestoreMeltVertices(list);
        list->state = 5;
        break;
    case 4:
    case 5: break;
    default:
        // Restoring must come first, because the saved vertices are freed next.
        RestoreMeltVertices(list);
        for (int i = 0; i < list->count; ++i) FreeMeltNode(list->nodes[i]);
        FreeMemory(list->nodes);
        FreeMemory(list);
        break;
    }
}

int SpawnWaterColumns(const Vec3* centre, int count) {
    count = std::clamp(count, 0, kWaterColumnRoom);
    for (int i = 0; i < count; ++i) {
        // Spaces the columns evenly: four stand at 0, 16384, 32768 and 49152. A count of 0 skips
        // the loop, so it never divides.
        const int32_t a = static_cast<int32_t>(static_cast<float>(i) / static_cast<float>(count) * 65536.0f);
        const float r = Random01() * 5.0f + 10.0f;
        const float x = kvCos(a) * r, z = kvSin(a) * r;
        // Asks for the ground from 3 above the centre's height. The result is stored relative to
        // the centre, so the columns move with the body.
        const float g = GetGroundHeightAt(centre->x + x, centre->y + 3.0f, centre->z + z, nullptr);
        WaterColumns[i] = {{x, g - centre->y, z}, Random01() * 0.4f + 0.5f};
    }
    WaterColumnCount = static_cast<uint8_t>(count);
    return count;
}

// t moves the columns outward in the ground plane only; their height offset applies in full from
// the start.
static void DrawColumnsAt(TaskWork* body, MurkoBodyWork* work, float t) {
    if (LogicPassesLeft != 0 || WaterColumnObject == nullptr) return;
    for (int i = 0; i < WaterColumnCount; ++i) {
        const WaterColumn& c = WaterColumns[i];
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, body->position.x + c.offset.x * t, body->position.y + c.offset.y,
                    body->position.z + c.offset.z * t);
        kvScale(nullptr, c.scale * work->bodyScale.x, c.scale * work->bodyScale.y, c.scale * work->bodyScale.x);
        DrawObjectClampPreset(WaterColumnObject);
        kvPopMatrix1();
    }
}

void DrawWaterColumns(TaskWork* body, MurkoBodyWork* work) {
    // Up to a body scale of 0.75 the columns stand at the centre. At 1 they are a quarter of the
    // way out, at 1.75 at their full distance.
    DrawColumnsAt(body, work, std::max(work->bodyScale.x - 0.75f, 0.0f));
}

void DrawWaterColumnsScaled(TaskWork* body, MurkoBodyWork* work, float f) {
    // With f at 1, a body scale of 2 puts the columns at their full distance.
    DrawColumnsAt(body, work, f * work->bodyScale.x * 0.5f);
}

void MoveTowardTarget(TaskWork* body, MurkoBodyWork* work) {
    const MurkoKindRecord* k = CurrentMurkoKindRecord;
    const int32_t want = AngleOf(work->target.z - body->position.z, work->target.x - body->position.x);
    body->rotation.y = static_cast<int32_t>(AngleApproach(body->rotation.y, want, k->turnRate));
    // Steps along the heading just updated, not straight at the target, so the path bends while
    // the body is still turning. Arrival is not tested here.
    body->position.x += kvCos(body->rotation.y) * k->moveSpeed;
    body->position.z += kvSin(body->rotation.y) * k->moveSpeed;
    MurkoTravelDistance += k->moveSpeed;
}

void TurnTowardPlayer(TaskWork* body, MurkoBodyWork* work) {
    // Tested here because AngleToPlayer answers 0 for an empty slot, which is also a real heading;
    // without a player the body keeps its yaw.
    if (MurkoPlayerWork(0) == nullptr) return;
    const int32_t want = AngleToPlayer(&body->position, 0) - work->yawOffset;
    body->rotation.y = static_cast<int32_t>(AngleApproach(body->rotation.y, want, CurrentMurkoKindRecord->turnRate));
}

int32_t AngleToPlayer(const Vec3* position, int slot) {
    const TaskWork* p = MurkoPlayerWork(slot);
    if (p == nullptr) return 0;
    return AngleOf(p->position.z - position->z, p->position.x - position->x);
}

// Added to the base rate of 6, so a boost of 6 doubles the emission. This float overload is a
// separate function from the uint32_t one in murko_services.cpp.
void SetMurkoEventWord(float boost) { WaterBody.boost = boost; }

// The gems' sprite: one 16 x 16 frame per gem picture, centred.
static void BindMurkoGemSprite() {
    // The frame pointer doubles as the mark that the sprite is already bound.
    if (MurkoEffectSprite.frames == gemFrames) return;
    for (int k = 0; k < kMurkoEmeraldTextures; ++k)
        gemFrames[k] = {16, 16, 8, 8, 0, 0, 255, 255, static_cast<int16_t>(k), 0};
    MurkoEffectSprite = {{0.0f, 0.0f, 0.0f}, kGemBaseScale, kGemBaseScale, 0, &MurkoEmeraldTexlist, gemFrames};
}

Task* CreateMurkoEffect(Vec3* anchor, int slot) {
    if (slot < 0 || slot >= kMurkoEffectSlots || anchor == nullptr) return nullptr;
    BindMurkoGemSprite();
    // A slot holds one gem, so the earlier one is destroyed first. The anchor is kept by address
    // and must outlive the new gem.
    if (MurkoEffectSlots[slot] != nullptr) DestroyTask(MurkoEffectSlots[slot]);
    MurkoEffectSlots[slot] = nullptr;
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, MurkoEffectExec);
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return nullptr;
    t->work->position = *anchor;
    t->work->workSignedHalvesA[1] = static_cast<int16_t>(slot * 3);
    auto* e = t->motionWork->As<EffectSlotWork>();
    *e = {};
    e->anchor = anchor;
    e->slot = slot;
    MurkoEffectSlots[slot] = t;
    return t;
}

// Sends the gems back to their anchors to fade out there. Those already fading are left alone,
// since mode 3 would interrupt their end.
void EndMurkoEffects() {
    for (Task* t : MurkoEffectSlots)
        if (t != nullptr && t->work != nullptr && t->work->mode != 4) t->work->mode = 3;
}

// Only forgets the tasks; it does not end them.
void ClearMurkoEffectSlots() { std::fill(std::begin(MurkoEffectSlots), std::end(MurkoEffectSlots), nullptr); }

Task* CreateEventMurko(int32_t yaw) {
    // Built on the first call and reused by later ones, so changes made to its model below
    // persist.
    if (EventMurkoObject == nullptr)
        EventMurkoObject = stand_in::TexturedBoxNode(
            stand_in::Cylinder({0.0f, 0.0f, 0.0f}, kEventBodyRadius, kEventBodyHeight), 0);
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 1, EventMurkoExec);
    if (t == nullptr || t->work == nullptr || t->smallWork == nullptr) return nullptr;
    auto* w = static_cast<MurkoBodyWork*>(AllocMemoryZero(1, sizeof(MurkoBodyWork)));
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    // Copies no more entries than both lists hold.
    for (uint32_t k = 0; k < kMurkoSurfaceFrames && k < MurkoSurfaceTexlist.count; ++k)
        eventSurfaceEntries[k] = MurkoSurfaceTexlist.entries[k];
    w->texlist = &eventSurfaceTexlist;
    w->bodyScale = {1.0f, 1.0f, 1.0f};
    HangMurkoBodyWork(t, w);
    // Set only once the work is hung, as the destructor is what frees it.
    t->destructor = EventMurkoDestructor;
    t->work->rotation.y = yaw;
    w->deformState = 0;
    if (EventMurkoObject != nullptr) {
        SetupMurkoBodyNodes(t->work, w, EventMurkoObject);
        if (auto* model = static_cast<Model*>(EventMurkoObject->model); model != nullptr && model->materialCount > 0) {
            model->materials[0].attributes |= 0x100000;
            // Replaces the top byte with 153, or 0x99, and keeps the lower 24 bits: 0xFF112233
            // becomes 0x99112233.
            model->materials[0].diffuse = (model->materials[0].diffuse & 0x00FFFFFFu) | 153u << 24;
        }
    }
    eventMurko = t;
    return t;
}

void SetEventMurkoPosition(const Vec3* position, const Vec3* scale) {
    if (eventMurko == nullptr || !IsTaskLive(eventMurko) || eventMurko->work == nullptr) return;
    TaskWork* tw = eventMurko->work;
    // The heading runs from the old position to the new one, so it must be taken before the
    // position is overwritten. The turn rate of 910 is about 5 degrees.
    const int32_t want = AngleOf(position->z - tw->position.z, position->x - tw->position.x);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, want, kEventTurn));
    tw->position = *position;
    // A null scale keeps the one set earlier.
    if (MurkoBodyWork* w = MurkoBodyWorkOf(eventMurko); w != nullptr && scale != nullptr) w->bodyScale = *scale;
}
