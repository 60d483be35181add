/*
 * Runs the scene forms of one character as tasks, each reached through its own global: form 0 with
 * its water column, forms 1 and 2 that change into water and back, form 4 that only idles, and an
 * emitter of bits. A create call allocates a record, hands it to the task and builds the seam
 * table; the other calls mostly write the mode, a counter or record fields, which the exec plays
 * out on later passes. Execs close the seams, step the state and draw on the last logic pass. The
 * destructor clears the global, restores the seams of a form and frees the record.
 */
#include "events/objects/actors/murko_forms.h"

#include <cmath>
#include <initializer_list>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/actors/actor_draw.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/seam_join.h"
#include "objects/effects/murko_bits.h"
#include "objects/ground_query.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"

Task* Murko0Task = nullptr;
Task* MurkoBitEmitterTask = nullptr;
Task* Murko1Task = nullptr;
Task* Murko2Task = nullptr;
Task* Murko4Task = nullptr;

namespace {

constexpr int32_t kFormTaskList = 5;
constexpr int32_t kForm0Nodes = 72;
constexpr int32_t kFormNodes = 92;
constexpr float kBodyLift = 10.0f;
constexpr float kForm4Lift = 27.5f;
constexpr float kFormBaseLift = 2.0f;
constexpr float kForm4ShadowSize = 1.5f;
constexpr uint32_t kGlowAttrBits = 0x180000;
constexpr uint32_t kTranslucentAttrBit = 0x100000;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha;
constexpr BlendFactor kBlendDestination = BlendFactor::InvSrcAlpha;
// 65536 / 360 is 182.04, cut to a whole number, so a full turn takes just over 360 passes.
constexpr int32_t kOneDegree = 182;
// The attribute bits a scene sets on its actors' entries, and the one it clears after.
constexpr uint8_t kEntryBitsSet = 0x30;
constexpr uint8_t kEntryBitCleared = 0x10;
constexpr float kTwoPi = 6.283185307f;
// Water at rest is almost flat. The change steps add 0.2, 1 and 0.2 in all, reaching (1, 1.01, 1),
// and the end of the change then sets exactly 1.
const Vec3 kRestWaterScale = {0.8f, 0.01f, 0.8f};

// Change lengths below one frame would divide by zero: they count as one.
int32_t AtLeastOne(int32_t frames) { return frames < 1 ? 1 : frames; }

// The cast is unchecked, so the type must match what the creator stored: Murko0EventRecord for
// forms 0 and 4, MurkoFormBlock for forms 1 and 2. A missing task gives null, which makes the
// calls do nothing.
template <class Record>
Record* RecordOf(Task* t) {
    return (t != nullptr && t->work != nullptr) ? static_cast<Record*>(t->work->workPtrB) : nullptr;
}

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void UseTexlist(TexList* list) {
    if (list != nullptr) SetTexlist(list);
}

// A missing action or motion counts as 0 frames, so the wrap tests hold the playing frame at 0.
float FrameCountOf(const Action* a) {
    return (a != nullptr && a->motion != nullptr) ? static_cast<float>(a->motion->frameCount) : 0.0f;
}

// Translucent drawing of the glowing water: attribute bits on, blend 8/6,
// all put back by the destructor.
struct TranslucentWater {
    // The member initialisers save both masks before the constructor body changes them. The object
    // has to be a named local that outlives the draw; a temporary would put the masks back before
    // anything is drawn.
    uint32_t savedAnd = kvAttrAndMask, savedOr = kvAttrOrMask;
    explicit TranslucentWater(uint32_t bits, float alpha) {
        kvSetAttrMasks(savedAnd, savedOr | bits);
        SetMaterial(alpha, 0.0f, 0.0f, 0.0f);
        SetBlendMode(BlendSlot::Source, kBlendSource);
        SetBlendMode(BlendSlot::Destination, kBlendDestination);
    }
    ~TranslucentWater() {
        SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
        kvSetAttrMasks(savedAnd, savedOr);
    }
};

// A global is cleared by the task it names, so a skip leaves none behind.
void ClearGlobalOf(Task* t) {
    // Each global is compared with the task, so one that already names a newer form is left alone.
    for (Task** global : {&Murko0Task, &MurkoBitEmitterTask, &Murko1Task, &Murko2Task, &Murko4Task}) {
        if (*global == t) *global = nullptr;
    }
}

// Takes the global by reference so it is null on return; a null global makes a second free
// harmless.
void FreeGlobal(Task*& global) {
    if (global == nullptr) return;
    FreeTask(global);
    global = nullptr;
}

// ---- form 0 ----

Action* Form0ActionOf(int8_t state, const Murko0EventRecord* r) {
    const EventActorModels& m = EventActorModelSlots;
    switch (state) {
    case Murko0State::Wave: return m.murko0Waves[r->waveShape & 3];
    case Murko0State::ShapeA: return m.murko0Shapes[0];
    case Murko0State::ShapeC: return m.murko0Shapes[1];
    case Murko0State::ShapeD: return m.murko0Shapes[2];
    default: return m.murko0Base;
    }
}

// At the end the frame restarts at exactly 0 and the excess is dropped: a motion of 30 frames at
// speed 0.7 passes 30 on the 43rd step (30.1) and goes back to 0.
void Animate(TaskWork* tw, JoinTableEntry* joins, const Action* a, float speed, int32_t nodes) {
    EV_JoinModelSeams(joins, a, tw->objectFloat, nodes, SeamJoinPhase::Apply);
    tw->objectFloat += speed;
    if (tw->objectFloat >= FrameCountOf(a)) tw->objectFloat = 0.0f;
}

// Uses two scales: the caller's momentary one and the record's lasting one, which starts at (2, 1,
// 2). The alpha set here replaces the one from TranslucentWater, whose destructor resets the
// material later.
void DrawColumn(const Murko0EventRecord* r, float alpha, Vec3 extra) {
    ObjectNode* column = EventActorModelSlots.waterColumn;
    if (column == nullptr) return;
    UseTexlist(EventActorModelSlots.waterTexlist);
    SetMaterial(alpha, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvScale(nullptr, extra.x, extra.y, extra.z);
    kvScale(nullptr, r->columnScale.x, r->columnScale.y, r->columnScale.z);
    DrawObjectClampPreset(column);
    kvPopMatrix1();
}

void Murko0Display(Task* t) {
    TaskWork* tw = t->work;
    const Murko0EventRecord* r = RecordOf<Murko0EventRecord>(t);
    if (r == nullptr) return;
    const int8_t state = tw->mode;
    UseTexlist(EventActorModelSlots.murko0Texlist);
    PushTaskPlacement(tw);
    {
        // The inner block ends the translucent look before the outer matrix is popped and the
        // light set is reset.
        TranslucentWater look(kGlowAttrBits, 0.1f);
        const Action* a = Form0ActionOf(state, r);
        // While changing, both shapes are drawn: the body sinking or rising by heightOffset, and
        // the column growing or shrinking by glowScale.
        if (state == Murko0State::Grow || state == Murko0State::Shrink) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, 0.0f, r->heightOffset + kBodyLift, 0.0f);
            if (a != nullptr) DrawActionClampPreset(a, tw->objectFloat);
            kvPopMatrix1();
            kvPushMatrix(nullptr);
            kvScale(nullptr, r->glowScale.x, r->glowScale.y, r->glowScale.z);
            DrawColumn(r, r->glowAlpha - 1.0f, {1.0f, 1.0f, 1.0f});
            kvPopMatrix1();
        } else if (state == Murko0State::Spin || state == Murko0State::SpinMove) {
            // Only the column shows while spinning. Its x and z widths swing by an eighth, a
            // quarter turn apart: at angle 0 they are 1 and 1.125, at 16384 they are 1.125 and 1,
            // so the bulge seems to travel round.
            DrawColumn(r, -0.3f, {1.0f + 0.125f * kvSin(r->spinAngle), 1.0f, 1.0f + 0.125f * kvCos(r->spinAngle)});
        } else {
            if (state == Murko0State::Wave) {
                // The exec's Wave case does not call Animate, so the seams for the current wave
                // frame are closed here, before the draw.
                EV_JoinModelSeams(EventActorModelSlots.murko0Joins, a, tw->objectFloat, kForm0Nodes,
                                  SeamJoinPhase::Apply);
            }
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, 0.0f, r->heightOffset + kBodyLift, 0.0f);
            if (state != Murko0State::Wave) kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
            if (a != nullptr) DrawActionClampPreset(a, tw->objectFloat);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

void Murko0Exec(Task* t) {
    TaskWork* tw = t->work;
    Murko0EventRecord* r = RecordOf<Murko0EventRecord>(t);
    if (r == nullptr) return;
    JoinTableEntry* joins = EventActorModelSlots.murko0Joins;
    switch (tw->mode) {
    case Murko0State::Idle:
    case Murko0State::ShapeA:
    case Murko0State::ShapeC:
    case Murko0State::ShapeD:
        Animate(tw, joins, Form0ActionOf(tw->mode, r), r->animSpeed, kForm0Nodes);
        break;
    case Murko0State::Wave: {
        // waveCurrent follows the straight line and the drawn position adds a sine arc to it, so
        // the arc never feeds back into the path. With amplitude 10 over 60 frames the angle grows
        // 3 degrees per pass: pass 31 uses 90 degrees and lifts by 10, and the last pass uses 180,
        // where the lift is back at zero.
        r->waveCurrent = Add(r->waveCurrent, r->step);
        const int32_t angle = static_cast<int32_t>(r->waveAngle * 65536.0f / 360.0f);
        tw->position = {r->waveCurrent.x, r->waveCurrent.y + kvSin(angle) * r->waveAmplitude, r->waveCurrent.z};
        r->waveAngle += r->waveAngleStep;
        if (++tw->workIntA > r->moveFrames) {
            tw->mode = Murko0State::Idle;
            tw->objectFloat = 0.0f;
        } else {
            tw->objectFloat += r->waveAnimStep;
        }
        break;
    }
    case Murko0State::Grow:
        Animate(tw, joins, EventActorModelSlots.murko0Base, r->animSpeed, kForm0Nodes);
        // The test runs after the count, so growFrames passes take a step and the next one only
        // closes the change. With 50 frames the body sinks 0.5 per pass to -25, then the scale is
        // set to exactly 1 and Spin takes over.
        if (++tw->workIntA > r->growFrames) {
            tw->mode = Murko0State::Spin;
            tw->workIntA = 0;
            r->glowScale = {1.0f, 1.0f, 1.0f};
        } else {
            r->heightOffset -= r->heightStep;
            r->glowScale = Add(r->glowScale, r->growScaleStep);
            r->glowAlpha += r->glowAlphaStep;
        }
        break;
    case Murko0State::Shrink:
        Animate(tw, joins, EventActorModelSlots.murko0Base, r->animSpeed, kForm0Nodes);
        // Undoes Grow with the same steps in reverse, so it expects a body already sunk by 25. The
        // closing pass sets the rest scale and a zero offset, which removes float drift before
        // Idle.
        if (++tw->workIntA > r->growFrames) {
            tw->mode = Murko0State::Idle;
            tw->workIntA = 0;
            r->glowScale = kRestWaterScale;
            r->heightOffset = 0.0f;
        } else {
            r->heightOffset += r->heightStep;
            r->glowScale = Sub(r->glowScale, r->growScaleStep);
            r->glowAlpha -= r->glowAlphaStep;
        }
        break;
    case Murko0State::Spin:
        r->spinAngle += kOneDegree;
        break;
    case Murko0State::SpinMove:
        tw->position = Add(tw->position, r->step);
        // Arriving returns to Spin, not Idle: the form stays water until Shrink is asked for.
        if (++tw->workIntA > r->moveFrames) {
            tw->mode = Murko0State::Spin;
            tw->objectFloat = 0.0f;
        }
        // Twice the angle of plain Spin, so the column wobbles about once in 180 passes while it
        // travels.
        r->spinAngle += 2 * kOneDegree;
        break;
    default:
        break;
    }
    if (LogicPassesLeft == 0) Murko0Display(t);
}

// The record goes and the shared seam vertices are put back as loaded.
template <JoinTableEntry* EventActorModels::*Joins>
void FormDestructor(Task* t) {
    ClearGlobalOf(t);
    // The join table is reached through EventActorModelSlots and is not part of the record, so it
    // needs this restore step of its own; freeing the record would not undo the moved vertices.
    EV_JoinModelSeams(EventActorModelSlots.*Joins, nullptr, 0.0f, 0, SeamJoinPhase::Restore);
    if (void* r = t->work->workPtrB) {
        FreeMemory(r);
        t->work->workPtrB = nullptr;
    }
}

void Murko0Init(Task* t) {
    t->exec = Murko0Exec;
    t->display = Murko0Display;
    Murko0Exec(t);
}

// Turns a frame count into per-pass steps, so a whole change always covers the same distance. For
// 50 frames: 25 / 50 = 0.5 of height, 0.004 of width, 0.02 of water height and 0.01 of alpha per
// pass. Form 4 uses the same record.
Murko0EventRecord* NewForm0Record(int32_t growFrames, float animSpeed) {
    auto* r = static_cast<Murko0EventRecord*>(AllocMemoryZero(1, sizeof(Murko0EventRecord)));
    if (r == nullptr) return nullptr;
    const float n = static_cast<float>(AtLeastOne(growFrames));
    r->animSpeed = animSpeed;
    r->growFrames = AtLeastOne(growFrames);
    r->heightStep = 25.0f / n;
    r->columnScale = {2.0f, 1.0f, 2.0f};
    r->growScaleStep = {0.2f / n, 1.0f / n, 0.2f / n};
    r->glowScale = kRestWaterScale;
    r->glowAlpha = 0.05f;
    r->glowAlphaStep = 0.5f / n;
    return r;
}

// Takes ownership of the record: on success the task's destructor frees it, on failure it is freed
// here, so a caller must not free it after a null return. The destructor is set at creation, so a
// task deleted before its first pass still gives its record back.
Task* CreateForm(Task*& global, TaskFunc init, TaskFunc destructor, Vec3 position, int32_t rx, int32_t ry, int32_t rz,
                 void* record) {
    Task* t = CreateTask(kTaskWork, kFormTaskList, init);
    if (t == nullptr) {
        FreeMemory(record);
        return nullptr;
    }
    t->work->position = position;
    t->work->rotation = {rx, ry, rz};
    t->work->scale = {1.0f, 1.0f, 1.0f};
    t->work->workPtrB = record;
    t->destructor = destructor;
    global = t;
    return t;
}

// Starts from the present position, so it can interrupt another move. The heading follows the
// step: a glide along -x gives rotation 0, one along +z a quarter turn, 16384.
void StartWave(float x, float y, float z, float amplitude, int32_t frames, int32_t shape) {
    Murko0EventRecord* r = RecordOf<Murko0EventRecord>(Murko0Task);
    if (r == nullptr) return;
    TaskWork* tw = Murko0Task->work;
    const int32_t n = AtLeastOne(frames);
    r->waveTarget = {x, y, z};
    r->waveCurrent = tw->position;
    r->step = {(x - tw->position.x) / n, (y - tw->position.y) / n, (z - tw->position.z) / n};
    r->waveAngle = 0.0f;
    r->waveAngleStep = 180.0f / static_cast<float>(n);
    r->waveAmplitude = amplitude;
    r->moveFrames = n;
    // Spreads the frames of wave motion 0 over the glide, so a wave as long as that one plays
    // through once: 30 frames over 60 passes gives 0.5 per pass.
    r->waveAnimStep = FrameCountOf(EventActorModelSlots.murko0Waves[0]) / static_cast<float>(n);
    r->waveShape = shape;
    // The model faces the way it glides.
    tw->rotation.y = static_cast<int32_t>(std::atan2(r->step.z, -r->step.x) * 65536.0f / kTwoPi);
    tw->objectFloat = 0.0f;
    tw->workIntA = 0;
    tw->mode = Murko0State::Wave;
}

// Leaves the playing frame and the counter alone, so the new shape starts from the current frame;
// Animate wraps it if that lies past the new motion's end.
void SetForm0State(int8_t state) {
    if (Murko0Task != nullptr) Murko0Task->work->mode = state;
}

// ---- the bit emitter ----

void BitEmitterExec(Task* t) {
    TaskWork* tw = t->work;
    const MurkoBitEmitterRecord* r = static_cast<const MurkoBitEmitterRecord*>(tw->workPtrB);
    // Mode 1 is the running state; with any other mode the task stays but spawns nothing.
    if (tw->mode != 1 || r == nullptr) return;
    ++tw->objectWord;
    // count is a number per logic pass, not a total: a count of 3 makes 30 pieces in 10 passes.
    // Zero or less makes none.
    for (int32_t i = 0; i < r->count; ++i) SpawnMurkoBitPiece(&tw->position, r);
}

void BitEmitterDestructor(Task* t) {
    ClearGlobalOf(t);
    if (void* r = t->work->workPtrB) {
        FreeMemory(r);
        t->work->workPtrB = nullptr;
    }
}

void BitEmitterInit(Task* t) {
    t->exec = BitEmitterExec;
    BitEmitterExec(t);
}

// ---- forms 1 and 2 ----

struct FormKind {
    Task** global;
    Action* EventActorModels::*body;
    JoinTableEntry* EventActorModels::*joins;
    TexList* EventActorModels::*texlist;
    float sinkDepth;     // 30 for form 1, 25 for form 2
    Vec3 baseScale;
    float spinHeight;
    bool translucent;    // form 2 draws its sinking and puddle water see-through
};
// Used as template arguments by reference, so these must stay objects at namespace scope. The spin
// height is the sink depth negated, which lets a form put straight into the puddle sink back to
// zero offset.
const FormKind kForm1 = {&Murko1Task, &EventActorModels::murko1Body, &EventActorModels::murko1Joins,
                         &EventActorModels::murko1Texlist, 30.0f, {3.0f, 2.0f, 3.0f}, -30.0f, false};
const FormKind kForm2 = {&Murko2Task, &EventActorModels::murko2Body, &EventActorModels::murko2Joins,
                         &EventActorModels::murko2Texlist, 25.0f, {4.0f, 2.0f, 4.0f}, -25.0f, true};

void DrawFormBody(const FormKind& k, const TaskWork* tw, const MurkoFormBlock* b) {
    const Action* body = EventActorModelSlots.*(k.body);
    UseTexlist(EventActorModelSlots.*(k.texlist));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, b->heightOffset + kBodyLift, 0.0f);
    if (body != nullptr) DrawActionClampPreset(body, tw->objectFloat);
    kvPopMatrix1();
}

// The changing scale multiplies the form's base scale. For form 1 at rest, (0.8, 0.01, 0.8) times
// (3, 2, 3) gives a thin sheet of 2.4 by 0.02 by 2.4.
void DrawFormWater(const MurkoFormBlock* b, Vec3 first) {
    ObjectNode* water = EventActorModelSlots.waterBody;
    if (water == nullptr) return;
    UseTexlist(EventActorModelSlots.waterTexlist);
    kvPushMatrix(nullptr);
    kvScale(nullptr, first.x, first.y, first.z);
    kvScale(nullptr, b->waterBaseScale.x, b->waterBaseScale.y, b->waterBaseScale.z);
    DrawObjectClampPreset(water);
    kvPopMatrix1();
}

// Stand shows the body alone, Puddle the water alone, and the two changes show both. One matrix is
// pushed by PushTaskPlacement and popped at the end, so every case must leave the stack as it
// found it.
template <const FormKind& K>
void FormDisplay(Task* t) {
    TaskWork* tw = t->work;
    const MurkoFormBlock* b = RecordOf<MurkoFormBlock>(t);
    if (b == nullptr) return;
    PushTaskPlacement(tw);
    kvTranslate(nullptr, 0.0f, kFormBaseLift, 0.0f);
    switch (tw->mode) {
    case MurkoFormMode::Stand:
        DrawFormBody(K, tw, b);
        break;
    case MurkoFormMode::Rise:
    case MurkoFormMode::Sink:
        DrawFormBody(K, tw, b);
        if (K.translucent && tw->mode == MurkoFormMode::Sink) {
            TranslucentWater look(kTranslucentAttrBit, b->alpha - 1.0f);
            DrawFormWater(b, b->waterScale);
        } else {
            DrawFormWater(b, b->waterScale);
        }
        break;
    case MurkoFormMode::Puddle: {
        // Form 1 counts whole degrees in workIntA and converts them here, 90 becoming 16384; the
        // 64-bit product cannot overflow on a long-lived puddle. Form 2 keeps an angle already in
        // turn units.
        const int32_t w = K.translucent ? b->wobbleAngle : static_cast<int32_t>(tw->workIntA * 65536LL / 360);
        const Vec3 wobble = {1.0f + 0.125f * kvSin(w), 1.0f, 1.0f + 0.125f * kvCos(w)};
        // The wobble applies after the base scale.
        ObjectNode* water = EventActorModelSlots.waterBody;
        if (water != nullptr) {
            UseTexlist(EventActorModelSlots.waterTexlist);
            kvPushMatrix(nullptr);
            kvScale(nullptr, b->waterBaseScale.x, b->waterBaseScale.y, b->waterBaseScale.z);
            kvScale(nullptr, wobble.x, wobble.y, wobble.z);
            if (K.translucent) {
                TranslucentWater look(kTranslucentAttrBit, -0.5f);
                DrawObjectClampPreset(water);
            } else {
                DrawObjectClampPreset(water);
            }
            kvPopMatrix1();
        }
        break;
    }
    default:
        break;
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

template <const FormKind& K>
void FormExec(Task* t) {
    TaskWork* tw = t->work;
    MurkoFormBlock* b = RecordOf<MurkoFormBlock>(t);
    if (b == nullptr) return;
    const Action* body = EventActorModelSlots.*(K.body);
    EV_JoinModelSeams(EventActorModelSlots.*(K.joins), body, tw->objectFloat, kFormNodes, SeamJoinPhase::Apply);
    // Tests a range, so it depends on the numeric order of the modes. The body's motion plays only
    // from Stand to Sink and holds its frame in the puddle.
    if (tw->mode >= MurkoFormMode::Stand && tw->mode <= MurkoFormMode::Sink) {
        tw->objectFloat += b->frameStep;
        if (tw->objectFloat >= FrameCountOf(body)) tw->objectFloat = 0.0f;
    }
    switch (tw->mode) {
    case MurkoFormMode::Rise:
        // Rise names the water: the body goes down while the water widens. changeFrames passes
        // take a step and the next one sets the scale to exactly 1 and enters Puddle.
        if (++tw->workIntA > b->changeFrames) {
            tw->mode = MurkoFormMode::Puddle;
            tw->workIntA = 0;
            b->waterScale = {1.0f, 1.0f, 1.0f};
        } else {
            b->heightOffset -= b->sinkStep;
            b->waterScale = Add(b->waterScale, b->scaleStep);
            b->alpha += b->alphaStep;
        }
        break;
    case MurkoFormMode::Sink:
        // The reverse of Rise. Its steps are relative, so it has to start from a sunken body; the
        // closing pass then sets the rest scale and zero offset before Stand.
        if (++tw->workIntA > b->changeFrames) {
            tw->mode = MurkoFormMode::Stand;
            tw->workIntA = 0;
            b->waterScale = kRestWaterScale;
            b->heightOffset = 0.0f;
        } else {
            b->heightOffset += b->sinkStep;
            b->waterScale = Sub(b->waterScale, b->scaleStep);
            b->alpha -= b->alphaStep;
        }
        break;
    case MurkoFormMode::Puddle:
        if (K.translucent) b->wobbleAngle += kOneDegree;
        else ++tw->workIntA;
        break;
    default:
        break;
    }
    if (LogicPassesLeft == 0) FormDisplay<K>(t);
}

template <const FormKind& K>
void FormInit(Task* t) {
    t->exec = FormExec<K>;
    t->display = FormDisplay<K>;
    FormExec<K>(t);
}

// Joins must name the same table as K.joins: the exec closes seams through one and the destructor
// restores them through the other.
template <const FormKind& K, JoinTableEntry* EventActorModels::*Joins>
void CreateWaterForm(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t frames) {
    auto* b = static_cast<MurkoFormBlock*>(AllocMemoryZero(1, sizeof(MurkoFormBlock)));
    if (b == nullptr) return;
    const int32_t n = AtLeastOne(frames);
    const float nf = static_cast<float>(n);
    b->changeFrames = n;
    b->frameStep = 0.1f;
    // For 50 frames form 1 sinks 30 / 50 = 0.6 per pass and form 2 sinks 0.5, so both need the
    // same time for different depths.
    b->sinkStep = K.sinkDepth / nf;
    b->waterBaseScale = K.baseScale;
    b->waterScale = kRestWaterScale;
    b->scaleStep = {0.2f / nf, 1.0f / nf, 0.2f / nf};
    b->alpha = 0.05f;
    b->alphaStep = 0.5f / nf;
    if (CreateForm(*K.global, FormInit<K>, FormDestructor<Joins>, {x, y, z}, rx, ry, rz, b) == nullptr) return;
    // The table is built only once the task exists, because it is the task's destructor that
    // restores the vertices.
    EV_JoinModelSeams(EventActorModelSlots.*Joins, EventActorModelSlots.*(K.body), 0.0f, kFormNodes,
                      SeamJoinPhase::Build);
}

// The counter must restart with the mode, or a change would inherit the wobble count and end
// early. Offset, scale and alpha are kept, since the changes step on from them.
void SetFormMode(Task* t, int8_t mode) {
    if (t == nullptr) return;
    t->work->workIntA = 0;
    t->work->mode = mode;
}

void SetFormStep(Task* t, float step) {
    if (MurkoFormBlock* b = RecordOf<MurkoFormBlock>(t)) b->frameStep = step;
}

// Jumps to the puddle without playing Rise by writing values close to its end: the full sink depth
// and a scale of 1. A later Sink can then raise the body to zero offset in its normal steps.
void SpinForm(Task* t, float height) {
    MurkoFormBlock* b = RecordOf<MurkoFormBlock>(t);
    if (b == nullptr) return;
    b->heightOffset = height;
    b->waterScale = {1.0f, 1.0f, 1.0f};
    b->alpha = 0.6f;
    t->work->mode = MurkoFormMode::Puddle;
}

// ---- form 4 ----

void Murko4Display(Task* t) {
    TaskWork* tw = t->work;
    const Murko0EventRecord* r = RecordOf<Murko0EventRecord>(t);
    if (r == nullptr) return;
    int32_t ground[3] = {0, 0, 0};
    // The shadow is placed in world coordinates, before the form's own matrix is pushed, and sits
    // 0.3 above the ground height so that it does not coincide with the surface.
    const float h = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, ground);
    const float at[3] = {tw->position.x, h + 0.3f, tw->position.z};
    DrawDropShadowAt(ground, at, kForm4ShadowSize);
    PushTaskPlacement(tw);
    kvTranslate(nullptr, 0.0f, kFormBaseLift, 0.0f);
    UseTexlist(EventActorModelSlots.murko4Texlist);
    kvPushMatrix(nullptr);
    // With the base lift this puts the body 2 + 27.5 = 29.5 above the task's position while
    // heightOffset is 0.
    kvTranslate(nullptr, 0.0f, r->heightOffset + kForm4Lift, 0.0f);
    if (const Action* idle = EventActorModelSlots.murko4Idle) DrawActionClampPreset(idle, tw->objectFloat);
    kvPopMatrix1();
    kvPopMatrix1();
    ApplyLightSet(0);
}

// Form 4 has no states: it loops one idle motion, closes its seams and draws.
void Murko4Exec(Task* t) {
    const Murko0EventRecord* r = RecordOf<Murko0EventRecord>(t);
    if (r == nullptr) return;
    Animate(t->work, EventActorModelSlots.murko4Joins, EventActorModelSlots.murko4Idle, r->animSpeed, kFormNodes);
    if (LogicPassesLeft == 0) Murko4Display(t);
}

void Murko4Init(Task* t) {
    t->exec = Murko4Exec;
    t->display = Murko4Display;
    Murko4Exec(t);
}

// A task without work, collision or entries is skipped, so scenes can pass an actor that has no
// collision.
void ForEachEntry(Task* task, void (*change)(CollisionEntry&)) {
    if (task == nullptr || task->work == nullptr || task->work->collision == nullptr) return;
    CollisionInfo* info = task->work->collision;
    if (info->entries == nullptr) return;
    for (uint16_t i = 0; i < info->entryCount; ++i) change(info->entries[i]);
}

} // namespace

void EV_CreateMurko0(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t growFrames) {
    // Form 0 plays its motions at one frame per pass, against 0.1 for form 4.
    Murko0EventRecord* r = NewForm0Record(growFrames, 1.0f);
    if (r == nullptr) return;
    if (CreateForm(Murko0Task, Murko0Init, FormDestructor<&EventActorModels::murko0Joins>, {x, y, z}, rx, ry, rz, r) ==
        nullptr) {
        return;
    }
    EV_JoinModelSeams(EventActorModelSlots.murko0Joins, EventActorModelSlots.murko0Base, 0.0f, kForm0Nodes,
                      SeamJoinPhase::Build);
}

void EV_FreeMurko0() { FreeGlobal(Murko0Task); }
Task* EV_GetMurko0() { return Murko0Task; }

// During a wave the next pass overwrites this, since the position is rebuilt from waveCurrent.
// During a spin move the steps simply go on from the new place.
void EV_SetMurko0Pos(float x, float y, float z) {
    if (Murko0Task != nullptr) Murko0Task->work->position = {x, y, z};
}
void EV_SetMurko0Ang(int32_t rx, int32_t ry, int32_t rz) {
    if (Murko0Task != nullptr) Murko0Task->work->rotation = {rx, ry, rz};
}
void EV_SetMurko0Scale(float sx, float sy, float sz) {
    // Murko0Display uses this scale for the body in the idle and shape states, but not for the
    // wave or while the body is changing.
    if (Murko0Task != nullptr) Murko0Task->work->scale = {sx, sy, sz};
}
void EV_SetMurko0MorphSpeed(float speed) {
    if (Murko0EventRecord* r = RecordOf<Murko0EventRecord>(Murko0Task)) r->animSpeed = speed;
}

// The last argument is the index of the wave motion; this call and the next differ in nothing
// else.
void EV_MoveMurko0Wave(float x, float y, float z, float amplitude, int32_t frames) {
    StartWave(x, y, z, amplitude, frames, 2);
}
void EV_MoveMurko0WaveB(float x, float y, float z, float amplitude, int32_t frames) {
    StartWave(x, y, z, amplitude, frames, 3);
}

// A straight glide as water. It leaves the offset, column scale and wobble angle alone, so the
// form should already be in its water state; 120 units over 60 frames gives 2 per pass.
void EV_MoveMurko0Spin(float x, float y, float z, int32_t frames) {
    Murko0EventRecord* r = RecordOf<Murko0EventRecord>(Murko0Task);
    if (r == nullptr) return;
    TaskWork* tw = Murko0Task->work;
    const int32_t n = AtLeastOne(frames);
    r->waveTarget = {x, y, z};
    r->step = {(x - tw->position.x) / n, (y - tw->position.y) / n, (z - tw->position.z) / n};
    r->moveFrames = n;
    tw->objectFloat = 0.0f;
    tw->workIntA = 0;
    tw->mode = Murko0State::SpinMove;
}

// Meant to start from the resting form: the steps are added to the present offset and scale, and
// only the counter is reset.
void EV_GrowMurko0() {
    if (Murko0Task == nullptr) return;
    Murko0Task->work->workIntA = 0;
    Murko0Task->work->mode = Murko0State::Grow;
}
void EV_ShrinkMurko0() {
    if (Murko0Task == nullptr) return;
    Murko0Task->work->workIntA = 0;
    Murko0Task->work->mode = Murko0State::Shrink;
}
// Jumps to the water state without the change. The offset of -25 is what Grow reaches in full, so
// Shrink can follow and bring the body back to 0.
void EV_SpinMurko0() {
    Murko0EventRecord* r = RecordOf<Murko0EventRecord>(Murko0Task);
    if (r == nullptr) return;
    r->heightOffset = -25.0f;
    r->glowScale = {1.0f, 1.0f, 1.0f};
    r->glowAlpha = 0.5f;
    Murko0Task->work->mode = Murko0State::Spin;
}
void EV_PlayMurko0ShapeA() { SetForm0State(Murko0State::ShapeA); }
void EV_PlayMurko0ShapeC() { SetForm0State(Murko0State::ShapeC); }
void EV_PlayMurko0ShapeD() { SetForm0State(Murko0State::ShapeD); }

// The returned record stays owned by the task, so the caller may adjust it while the emitter lives
// but must not free it or use it after EV_FreeMurkoBitEmitter.
MurkoBitEmitterRecord* EV_CreateMurkoBitEmitter(float x, float y, float z, int32_t count, int32_t p1, int32_t p2,
                                                int32_t p3, int32_t p4, int32_t p5) {
    auto* r = static_cast<MurkoBitEmitterRecord*>(AllocMemoryZero(1, sizeof(MurkoBitEmitterRecord)));
    if (r == nullptr) return nullptr;
    *r = {p1, p2, p3, p4, p5, 91, 100.0f, 1.3f, count};
    Task* t = CreateTask(kTaskWork, kFormTaskList, BitEmitterInit);
    if (t == nullptr) {
        FreeMemory(r);
        return nullptr;
    }
    t->work->position = {x, y, z};
    t->work->objectWord = 0;
    t->work->mode = 1;
    t->work->workPtrB = r;
    t->destructor = BitEmitterDestructor;
    // Set only after the record and destructor are in place, so whoever finds the task through the
    // global gets a complete emitter.
    MurkoBitEmitterTask = t;
    return r;
}

void EV_FreeMurkoBitEmitter() { FreeGlobal(MurkoBitEmitterTask); }

void EV_CreateMurko1(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t n) {
    CreateWaterForm<kForm1, &EventActorModels::murko1Joins>(x, y, z, rx, ry, rz, n);
}
void EV_CreateMurko2(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t n) {
    CreateWaterForm<kForm2, &EventActorModels::murko2Joins>(x, y, z, rx, ry, rz, n);
}
void EV_FreeMurko1() { FreeGlobal(Murko1Task); }
void EV_FreeMurko2() { FreeGlobal(Murko2Task); }
void EV_Murko1State1() { SetFormMode(Murko1Task, MurkoFormMode::Rise); }
void EV_Murko1State2() { SetFormMode(Murko1Task, MurkoFormMode::Sink); }
// Raises a body that EV_SpinMurko2 or EV_PulseMurko2 has put at -25: the 25 units are added back
// over changeFrames passes, after which the form stands.
void EV_Murko2State2() { SetFormMode(Murko2Task, MurkoFormMode::Sink); }
// Frames of body motion per pass; creation sets 0.1, which shows each motion frame for about ten
// passes.
void EV_SetMurko1Param(float step) { SetFormStep(Murko1Task, step); }
void EV_SetMurko2Param(float step) { SetFormStep(Murko2Task, step); }
// Form 2 shows its small pulsing body alone, sunk 25 and faded to 0.6.
void EV_PulseMurko2() {
    MurkoFormBlock* b = RecordOf<MurkoFormBlock>(Murko2Task);
    if (b == nullptr) return;
    // SetFormMode also zeroes the counter, which SpinForm does not; form 2's wobble does not read
    // it, since it runs on wobbleAngle.
    SetFormMode(Murko2Task, MurkoFormMode::Puddle);
    b->heightOffset = -25.0f;
    b->waterScale = {1.0f, 1.0f, 1.0f};
    b->alpha = 0.6f;
}
void EV_SetMurko1Pos(float x, float y, float z) {
    if (Murko1Task != nullptr) Murko1Task->work->position = {x, y, z};
}
void EV_SetMurko2Pos(float x, float y, float z) {
    if (Murko2Task != nullptr) Murko2Task->work->position = {x, y, z};
}
void EV_SetMurko2Ang(int32_t rx, int32_t ry, int32_t rz) {
    if (Murko2Task != nullptr) Murko2Task->work->rotation = {rx, ry, rz};
}
void EV_SpinMurko1() { SpinForm(Murko1Task, kForm1.spinHeight); }
void EV_SpinMurko2() { SpinForm(Murko2Task, kForm2.spinHeight); }

void EV_CreateMurko4(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t growFrames) {
    Murko0EventRecord* r = NewForm0Record(growFrames, 0.1f);
    if (r == nullptr) return;
    if (CreateForm(Murko4Task, Murko4Init, FormDestructor<&EventActorModels::murko4Joins>, {x, y, z}, rx, ry, rz, r) ==
        nullptr) {
        return;
    }
    EV_JoinModelSeams(EventActorModelSlots.murko4Joins, EventActorModelSlots.murko4Idle, 0.0f, kFormNodes,
                      SeamJoinPhase::Build);
}
void EV_SetMurko4Param(float speed) {
    if (Murko0EventRecord* r = RecordOf<Murko0EventRecord>(Murko4Task)) r->animSpeed = speed;
}
void EV_FreeMurko4() { FreeGlobal(Murko4Task); }

// Uses OR, so the entry's other bits survive: a push of 0x01 becomes 0x31.
void EV_SetCollisionEntryBits(Task* task) {
    ForEachEntry(task, [](CollisionEntry& e) { e.push |= kEntryBitsSet; });
}
// Takes back only one of the two bits set above: 0x31 becomes 0x21, so 0x20 stays set on the
// entry.
void EV_ClearCollisionEntryBit(Task* task) {
    ForEachEntry(task, [](CollisionEntry& e) { e.push = static_cast<uint8_t>(e.push & ~kEntryBitCleared); });
}
