/*
 * Covers the whole screen with fades, textured sprites, scan lines, white flashes and noise, each
 * run by a task whose exec advances the effect and draws it when DrawingPass() allows. Fades and
 * sprites keep their settings in plain fields of the work block and are handed to the caller, so
 * several can run at once. Scan lines, flash and noise keep a heap record in workPtrB and one
 * global task pointer, and starting one frees its predecessor. Positions are laid out for 640 by
 * 480 and scaled to the real screen.
 */
#include "events/objects/effects/screen_effects.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_records.h"
#include "events/event_runtime.h"
#include "platform/kv/primitives.h"

Task* ScanlineTask = nullptr;
// The row where the topmost scan line starts, shared by ScanlineExec, which moves it, and
// DrawScanlines, which reads it.
int32_t ScanlineOffset = 0;
Task* WhiteFlashTask = nullptr;
Task* ScreenNoiseTask = nullptr;

namespace {

using namespace effects;

constexpr int32_t kFadeTaskList = 6;
constexpr int32_t kScreenTaskList = 5;
constexpr uint32_t kQueueFlags = 4;
constexpr uint32_t kScreenSpriteAttributes = 34;
constexpr uint32_t kScanlineAttributes = 64;
constexpr float kScreenWidth = 640.0f, kScreenHeight = 480.0f;
constexpr float kFlashDepth = 22047.0f;
constexpr float kNoiseDepth = 22046.8f;
constexpr float kNoiseDotDepth = 22047.0f;
constexpr uint32_t kBlack = 0xFF000000;
constexpr int kNoiseDots = 1000;
constexpr uint8_t kNoiseStartAlpha = 240;


// 0.5 becomes 127, as the fraction is cut. The step through int32_t makes a value above 1 wrap to
// its low byte: 2.0 gives 510, which ends as 254.
uint8_t Byte(float v) { return static_cast<uint8_t>(static_cast<int32_t>(v * 255.0f)); }

// The widening comes before the shift: a uint8_t would be promoted to a signed int, which 255 <<
// 24 does not fit.
uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

void FullScreenRect(float depth, uint32_t color) {
    LateDrawRect2D(0.0f, 0.0f, kScreenWidth * ScreenScaleX, kScreenHeight * ScreenScaleY, depth, color, kQueueFlags);
}

// ---- fade ----

void ScreenFadeDisplay(Task* t) {
    // In a fade's work block scale.x is the alpha, scale.y the step per frame, scale.z the depth,
    // and position the red, green and blue.
    const TaskWork* tw = t->work;
    const uint8_t a = Byte(tw->scale.x);
    // An alpha under 1/255 cuts to 0, and the rectangle is not queued at all.
    if (a == 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    FullScreenRect(ScreenFadeDrawDepth(t), Argb(a, Byte(tw->position.x), Byte(tw->position.y), Byte(tw->position.z)));
}

// The step is added before the clamp, so a finished fade rests at exactly 0 or 1. The task does
// not end by itself and keeps covering the screen at alpha 1 until it is freed.
void ScreenFadeExec(Task* t) {
    TaskWork* tw = t->work;
    tw->scale.x += tw->scale.y;
    if (tw->scale.x > 1.0f) tw->scale.x = 1.0f;
    if (tw->scale.x < 0.0f) tw->scale.x = 0.0f;
    if (DrawingPass()) ScreenFadeDisplay(t);
}

void ScreenFadeInit(Task* t) {
    t->exec = ScreenFadeExec;
    t->display = ScreenFadeDisplay;
    t->destructor = NullFunction;
    // Running the exec here lets the fade take its first step and draw on the pass that sets it
    // up.
    ScreenFadeExec(t);
}

// ---- screen sprite ----

SpriteFrame ScreenFrame = {640, 480, 320, 240, 0, 0, 255, 255, 0, 0}; // the whole texture
// One sprite and one frame serve all the sprite tasks, so DrawScreenSpriteOf fills in position,
// scale, texture list and texture number anew before each draw.
Sprite ScreenSprite = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, nullptr, &ScreenFrame};

// The queued draws of this frame, by the number the callback is handed.
constexpr uint32_t kQueuedSprites = 32;
Task* QueuedScreenSprites[kQueuedSprites];
// Never reset; the remainder by 32 turns it into a ring index, and the 33rd draw takes entry 0
// again.
uint32_t QueuedScreenSpriteCount = 0;

void DrawScreenSpriteOf(Task* t) {
    const TaskWork* tw = t->work;
    // position.x is the value that EV_FadeScreenSprite moves; scale holds the other three material
    // values.
    SetMaterial(tw->position.x, tw->scale.x, tw->scale.y, tw->scale.z);
    SetBlendMode(BlendSlot::Source, BlendFactorNumbered(tw->objectBytes[0]));
    SetBlendMode(BlendSlot::Destination, BlendFactorNumbered(tw->objectBytes[1]));
    SetTexlist(static_cast<TexList*>(tw->workPtrB));
    ScreenSprite.position = {320.0f * ScreenScaleX, 240.0f * ScreenScaleY, 0.0f};
    ScreenSprite.scaleX = ScreenScaleX;
    ScreenSprite.scaleY = ScreenScaleY;
    ScreenSprite.texlist = static_cast<TexList*>(tw->workPtrB);
    ScreenFrame.texture = static_cast<int16_t>(static_cast<uint16_t>(tw->rotation.z));
    if (tw->objectBytes[2] != 0) {
        LateDrawScreenSprite(&ScreenSprite, 0, tw->position.z, kScreenSpriteAttributes, kQueueFlags);
    } else {
        DrawScreenSprite(&ScreenSprite, 0, tw->position.z, kScreenSpriteAttributes);
    }
    // Material and blending go back to their usual state so that whatever is drawn next does not
    // inherit the sprite's.
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void DrawQueuedScreenSprite(uint32_t n) {
    Task* t = QueuedScreenSprites[n % kQueuedSprites];
    // The task may have ended between queueing and drawing. Its destructor nulls its entries, and
    // liveness is tested before the work block is read.
    if (t != nullptr && IsTaskLive(t) && t->work != nullptr) DrawScreenSpriteOf(t);
}

void ScreenSpriteDisplay(Task* t) {
    // With the flag set, DrawScreenSpriteOf itself hands the sprite to the late queue, so it can
    // run now. Without it the sprite is drawn directly, and that has to wait for the queued
    // callback.
    if (t->work->objectBytes[2] != 0) {
        DrawScreenSpriteOf(t);
        return;
    }
    const uint32_t n = QueuedScreenSpriteCount++ % kQueuedSprites;
    QueuedScreenSprites[n] = t;
    LateDrawCallback(DrawQueuedScreenSprite, n, t->work->position.z, 1);
}

void ScreenSpriteExec(Task* t) {
    TaskWork* tw = t->work;
    // rotation.x holds the fade frames still to go; at 0 the value rests.
    const int32_t n = tw->rotation.x;
    if (n > 0) {
        // The old count: the target is reached on the last fade frame.
        tw->position.x = (static_cast<float>(n - 1) * tw->position.x + tw->position.y) / static_cast<float>(n);
        tw->rotation.x = n - 1;
    }
    if (DrawingPass()) ScreenSpriteDisplay(t);
}

void ScreenSpriteDestructor(Task* t) {
    for (Task*& q : QueuedScreenSprites) {
        if (q == t) q = nullptr;
    }
}

// ---- scan lines ----

void DrawScanlines(uint32_t) {
    // Runs later than the exec that queued it and reads the global instead of a task argument, so
    // the effect may be gone by now and the record has to be checked.
    const EventScanlineRecord* r = RecordOf<EventScanlineRecord>(ScanlineTask);
    if (r == nullptr) return;
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const float width = kScreenWidth * ScreenScaleX, height = kScreenHeight * ScreenScaleY;
    const uint32_t colors[2] = {r->color, r->color};
    // The lines stand spacing + 1 rows apart: with a spacing of 3 and an offset of 1 they fall on
    // rows 1, 5, 9 and so on.
    for (int32_t y = ScanlineOffset; static_cast<float>(y) < height; y += r->spacing + 1) {
        const float points[4] = {0.0f, static_cast<float>(y), width, static_cast<float>(y)};
        const PolygonRecord line = {points, colors, nullptr, 2};
        kvDrawLineStrip2D(&line, 2, -1.0f, kScanlineAttributes);
    }
}

void ScanlineExec(Task* t) {
    const EventScanlineRecord* r = RecordOf<EventScanlineRecord>(t);
    // A mode other than 0, which EV_SetTaskMode can set, both stops the lines and hides them.
    if (t->work->mode != 0 || r == nullptr) return;
    if (++ScanlineOffset == r->spacing) ScanlineOffset = 0;
    if (DrawingPass()) LateDrawCallback(DrawScanlines, 0, kScreenFrontDepth, kQueueFlags);
}

void ScanlineDestructor(Task* t) {
    FreeRecord<EventScanlineRecord>(t);
    ClearGlobal(ScanlineTask, t);
}

void ScanlineInit(Task* t) {
    t->exec = ScanlineExec;
    // The display is the exec itself, so a display call also moves the lines on by a row.
    t->display = ScanlineExec;
    t->destructor = ScanlineDestructor;
    ScanlineExec(t);
}

// ---- white flash ----

void WhiteFlashDisplay(Task* t) {
    const WhiteFlashRecord* r = RecordOf<WhiteFlashRecord>(t);
    if (r != nullptr) FullScreenRect(kFlashDepth, r->color);
}

// The flash keeps its alpha in the colour's top byte, which goes to the rectangle unchanged.
uint8_t AlphaOf(const WhiteFlashRecord* r) { return static_cast<uint8_t>(r->color >> 24); }
void SetAlpha(WhiteFlashRecord* r, uint8_t a) { r->color = (r->color & 0x00FFFFFF) | static_cast<uint32_t>(a) << 24; }

// Steps the alpha up, holds it, steps it down, then frees the task. Both ramps stop one step short
// of the limit, so the 8-bit sums cannot wrap.
void WhiteFlashExec(Task* t) {
    TaskWork* tw = t->work;
    WhiteFlashRecord* r = RecordOf<WhiteFlashRecord>(t);
    if (r == nullptr) return;
    switch (tw->mode) {
    case WhiteFlashMode::In: {
        const uint8_t a = static_cast<uint8_t>(AlphaOf(r) + r->stepIn);
        SetAlpha(r, a);
        // For 10 frames the step is 25 and the limit 230: the ninth pass reaches 225, the tenth
        // 250, which is then raised to a full 255.
        if (a >= 255 - r->stepIn) {
            SetAlpha(r, 255);
            tw->mode = WhiteFlashMode::Hold;
        }
        break;
    }
    case WhiteFlashMode::Hold:
        // Counted first and compared after, so a hold of 0 still spends one pass at full white.
        if (++r->counter > r->hold) tw->mode = WhiteFlashMode::Out;
        break;
    case WhiteFlashMode::Out: {
        const uint8_t a = static_cast<uint8_t>(AlphaOf(r) - r->stepOut);
        SetAlpha(r, a);
        // With a step of 25 the tenth pass leaves 5, which is still drawn; the next pass ends the
        // flash.
        if (a <= r->stepOut) tw->mode = WhiteFlashMode::Done;
        break;
    }
    case WhiteFlashMode::Done:
        FreeTask(t);
        // Cleared by comparison with t, so a newer flash in the global would be left alone.
        ClearGlobal(WhiteFlashTask, t);
        return;
    default:
        break;
    }
    if (DrawingPass()) WhiteFlashDisplay(t);
}

void WhiteFlashDestructor(Task* t) {
    FreeRecord<WhiteFlashRecord>(t);
    ClearGlobal(WhiteFlashTask, t);
}

void WhiteFlashInit(Task* t) {
    // The record is made on the task's first pass, not by the caller, which is why StartFlash
    // waits before filling it in.
    auto* r = static_cast<WhiteFlashRecord*>(AllocMemoryZero(1, sizeof(WhiteFlashRecord)));
    if (r == nullptr) {
        FreeTask(t);
        ClearGlobal(WhiteFlashTask, t);
        return;
    }
    r->color = 0x00FFFFFF;
    t->work->workPtrB = r;
    t->exec = WhiteFlashExec;
    t->display = WhiteFlashDisplay;
    t->destructor = WhiteFlashDestructor;
}

void StartFlash(int32_t inFrames, int32_t holdFrames, int32_t outFrames) {
    WhiteFlashTask = CreateTask(kTaskWork, kScreenTaskList, WhiteFlashInit);
    if (WhiteFlashTask == nullptr) return;
    WhiteFlashTask->destructor = WhiteFlashDestructor;
    // Gives WhiteFlashInit its pass. Before that there is no record to hold the steps, and if the
    // record could not be made the flash is given up below.
    EV_Wait(1);
    WhiteFlashRecord* r = RecordOf<WhiteFlashRecord>(WhiteFlashTask);
    if (r == nullptr) return;
    // The share of 255 per frame, in whole numbers: 10 frames give 25. AtLeastOne keeps 0 frames
    // from dividing by zero.
    r->stepIn = static_cast<uint8_t>(255 / AtLeastOne(inFrames));
    r->stepOut = static_cast<uint8_t>(255 / AtLeastOne(outFrames));
    r->hold = holdFrames;
    r->counter = 0;
    WhiteFlashTask->work->mode = WhiteFlashMode::In;
}

// ---- screen noise ----

void NoiseDots(uint8_t alpha) {
    // A black layer goes down first, at a depth 0.2 away from the dots', and both share the same
    // alpha.
    FullScreenRect(kNoiseDepth, Argb(alpha, 0, 0, 0));
    const uint32_t white = Argb(alpha, 255, 255, 255);
    for (int i = 0; i < kNoiseDots; ++i) {
        // The dots are thrown anew on every draw, which takes 2000 numbers from Random01. Places
        // are scaled to the screen, but a dot stays one pixel wide.
        const auto x = static_cast<int16_t>(static_cast<int32_t>(Random01() * kScreenWidth * ScreenScaleX));
        const auto y = static_cast<int16_t>(static_cast<int32_t>(Random01() * kScreenHeight * ScreenScaleY));
        LateDrawRect2D(x, y, static_cast<float>(x + 1), static_cast<float>(y + 1), kNoiseDotDepth, white, kQueueFlags);
    }
}

// Noise shows in 10 of every 60 frames: 15 to 20 and 50 to 53.
bool FlickerFrame(int32_t counter) {
    const int32_t c = counter % 60;
    return (c >= 15 && c <= 20) || (c >= 50 && c <= 53);
}

void ScreenNoiseDisplay(Task* t) {
    const ScreenNoiseRecord* r = RecordOf<ScreenNoiseRecord>(t);
    if (r == nullptr) return;
    if (!ScreenNoiseShowsNoise(t)) {
        FullScreenRect(kNoiseDepth, kBlack);
        return;
    }
    NoiseDots(r->alpha);
}

void ChangeNoiseMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    // objectInt counts the frames of the current mode, so each change has to start it over.
    tw->objectInt = 0;
}

void ScreenNoiseExec(Task* t) {
    TaskWork* tw = t->work;
    ScreenNoiseRecord* r = RecordOf<ScreenNoiseRecord>(t);
    if (r == nullptr) return;
    switch (tw->mode) {
    case ScreenNoiseMode::Black:
    case ScreenNoiseMode::Flicker:
        // The mode's number is the index into durations, and adding 1 picks the next mode, so the
        // order of these enum values matters. The count is raised before the test, so a duration
        // of 1 lasts one pass.
        if (++tw->objectInt == r->durations[tw->mode]) ChangeNoiseMode(tw, static_cast<int8_t>(tw->mode + 1));
        break;
    case ScreenNoiseMode::Fading:
        // The pass that ends the fade takes no step off, so t2 frames make t2 - 1 steps.
        if (++tw->objectInt == r->durations[2]) ChangeNoiseMode(tw, ScreenNoiseMode::Noise);
        else r->alpha = static_cast<uint8_t>(r->alpha - r->step);
        break;
    case ScreenNoiseMode::Noise:
        if (++tw->objectInt == r->durations[3]) {
            // The alpha must go to 0 here, because the display goes on drawing dots in the idle
            // mode.
            r->alpha = 0;
            ChangeNoiseMode(tw, ScreenNoiseMode::Idle);
        }
        break;
    case ScreenNoiseMode::Timed:
        if (++tw->objectInt == r->timedDuration) {
            r->alpha = 0;
            ChangeNoiseMode(tw, ScreenNoiseMode::Idle);
        }
        break;
    default:
        break;
    }
    if (DrawingPass()) ScreenNoiseDisplay(t);
}

void ScreenNoiseDestructor(Task* t) {
    FreeRecord<ScreenNoiseRecord>(t);
    ClearGlobal(ScreenNoiseTask, t);
}

ScreenNoiseRecord* NewNoise(int8_t mode) {
    // An older noise would run on with no way to free it.
    EV_FreeScreenNoise();
    // The exec is also the first function, with no set-up pass, so display, destructor and record
    // are all attached here.
    Task* t = CreateTask(kTaskWork, kScreenTaskList, ScreenNoiseExec);
    if (t == nullptr) return nullptr;
    t->display = ScreenNoiseDisplay;
    t->destructor = ScreenNoiseDestructor;
    auto* r = static_cast<ScreenNoiseRecord*>(AllocMemoryZero(1, sizeof(ScreenNoiseRecord)));
    if (r == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    t->work->workPtrB = r;
    t->work->mode = mode;
    ScreenNoiseTask = t;
    return r;
}

} // namespace

// The step comes before the alpha in the arguments. No global keeps the task, so it is up to the
// caller to free it.
Task* EV_CreateScreenFade(float step, float alpha, float r, float g, float b) {
    Task* t = CreateTask(kTaskWork, kFadeTaskList, ScreenFadeInit);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->scale = {alpha, step, kScreenDefaultDepth};
    tw->position = {r, g, b};
    return t;
}

void EV_SetScreenFadeStep(Task* task, float step) {
    // A null task is ignored, here and in the setters below, but any other must still have its
    // work block.
    if (task != nullptr) task->work->scale.y = step;
}
void EV_SetScreenFadeAlpha(Task* task, float alpha) {
    if (task != nullptr) task->work->scale.x = alpha;
}
void EV_SetScreenFadeColor(Task* task, float r, float g, float b) {
    if (task != nullptr) task->work->position = {r, g, b};
}
void EV_SetScreenFadeDepth(Task* task, float depth) {
    if (task != nullptr) task->work->scale.z = depth;
}

float ScreenFadeDrawDepth(const Task* fade) {
    const float depth = fade->work->scale.z;
    // Depths from -1 up count from the screen's front, and lower ones are used as they are: -1
    // becomes kScreenFrontDepth - 1, while -5 stays -5.
    return depth >= -1.0f ? depth + kScreenFrontDepth : depth;
}

Task* EV_CreateScreenSprite(TexList* texlist, uint8_t late) {
    Task* t = CreateTask(kTaskWork, kScreenTaskList, ScreenSpriteExec);
    if (t == nullptr) return nullptr;
    t->display = ScreenSpriteDisplay;
    t->destructor = ScreenSpriteDestructor;
    TaskWork* tw = t->work;
    tw->objectBytes[0] = BlendFactorNumber(BlendFactor::SrcAlpha);
    tw->objectBytes[1] = BlendFactorNumber(BlendFactor::InvSrcAlpha);
    tw->objectBytes[2] = late;
    // The list is borrowed: the sprite's destructor does not free it, so it has to outlive the
    // sprite.
    tw->workPtrB = texlist;
    tw->rotation = {0, static_cast<int32_t>(kScreenSpriteAttributes), 0};
    // position.x starts at 0 and stays there until EV_FadeScreenSprite gives it a target.
    tw->position = {0.0f, 0.0f, kScreenDefaultDepth};
    tw->scale = {1.0f, 1.0f, 1.0f};
    return t;
}

void EV_FadeScreenSprite(Task* task, float target, int32_t frames) {
    if (task == nullptr) return;
    task->work->position.y = target;
    task->work->rotation.x = frames;
    // The exec skips counts below 1, so a fade without frames has to set the value here.
    if (frames < 1) task->work->position.x = target;
}

void EV_SetScreenSpriteDepth(Task* task, float depth) {
    if (task != nullptr) task->work->position.z = depth;
}
void EV_SetScreenSpriteParam(Task* task, uint16_t texture) {
    if (task != nullptr) task->work->rotation.z = texture;
}
void EV_SetScreenSpriteBlend(Task* task, int32_t i, uint8_t factor) {
    // Index 0 is the source factor and 1 the destination. The bound also protects objectBytes[2],
    // which holds the late flag.
    if (task != nullptr && (i == 0 || i == 1)) task->work->objectBytes[i] = factor;
}

// The returned record belongs to the task, whose destructor frees it: callers may change it while
// the effect runs but must not free or keep it.
EventScanlineRecord* EV_CreateScanlineFx(uint8_t a, uint8_t r, uint8_t g, uint8_t b, int32_t spacing) {
    EV_FreeScanlineFx();
    Task* t = CreateTask(kTaskWork, kScreenTaskList, ScanlineInit);
    if (t == nullptr) return nullptr;
    t->destructor = ScanlineDestructor;
    auto* rec = static_cast<EventScanlineRecord*>(AllocMemoryZero(1, sizeof(EventScanlineRecord)));
    if (rec == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    rec->color = Argb(a, r, g, b);
    // A spacing below 1 would never bring the offset back to 0.
    rec->spacing = AtLeastOne(spacing);
    t->work->workPtrB = rec;
    t->work->mode = 0;
    // Set only when all has been made, so a failure leaves the global null.
    ScanlineTask = t;
    return rec;
}

void EV_FreeScanlineFx() {
    if (ScanlineTask == nullptr) return;
    FreeTask(ScanlineTask);
    ScanlineTask = nullptr;
}

void EV_StartWhiteFlash(int32_t inFrames, int32_t outFrames) {
    // The older flash must go first, since StartFlash overwrites the global that leads to it.
    EV_FreeWhiteFlash();
    StartFlash(inFrames, 0, outFrames);
}

void EV_StartWhiteFlashHold(int32_t inFrames, int32_t holdFrames, int32_t outFrames) {
    EV_FreeWhiteFlash();
    StartFlash(inFrames, holdFrames, outFrames);
}

void EV_FreeWhiteFlash() {
    if (WhiteFlashTask == nullptr) return;
    FreeTask(WhiteFlashTask);
    WhiteFlashTask = nullptr;
}

// Runs black for t0 frames, flickering for t1, fading for t2 and steady noise for t3, then idles
// until freed or set again.
void EV_CreateScreenNoise(int32_t t0, int32_t t1, int32_t t2, int32_t t3) {
    ScreenNoiseRecord* r = NewNoise(ScreenNoiseMode::Black);
    if (r == nullptr) return;
    t2 = AtLeastOne(t2);
    r->alpha = kNoiseStartAlpha;
    // Gives 1 plus the whole part of 112 / t2. For 60 frames that is 2 a frame, and 59 steps bring
    // the alpha from 240 to 122.
    r->step = static_cast<uint8_t>(1 - (-112 / t2));
    r->durations[0] = t0;
    r->durations[1] = t1;
    r->durations[2] = t2;
    r->durations[3] = t3;
}

// Makes the noise idle and unseen, ready for EV_SetScreenNoise to switch on.
void EV_CreateScreenNoiseB() {
    ScreenNoiseRecord* r = NewNoise(ScreenNoiseMode::Idle);
    if (r != nullptr) r->alpha = 0;
}

void EV_SetScreenNoise(int32_t frames, uint8_t alpha) {
    ScreenNoiseRecord* r = RecordOf<ScreenNoiseRecord>(ScreenNoiseTask);
    if (r == nullptr) return;
    // Breaks off whatever mode was running and restarts the count, so the new duration is measured
    // in full from this call.
    ChangeNoiseMode(ScreenNoiseTask->work, ScreenNoiseMode::Timed);
    r->timedDuration = frames;
    r->alpha = alpha;
}

void EV_FreeScreenNoise() {
    if (ScreenNoiseTask == nullptr) return;
    FreeTask(ScreenNoiseTask);
    ScreenNoiseTask = nullptr;
}

bool ScreenNoiseShowsNoise(const Task* noise) {
    const TaskWork* tw = noise->work;
    if (tw->mode == ScreenNoiseMode::Black) return false;
    // Outside the black and flicker modes this is true even when idle; the alpha alone then
    // decides what is seen.
    return tw->mode != ScreenNoiseMode::Flicker || FlickerFrame(tw->objectInt);
}

void EV_SetTaskMode(Task* task, uint8_t mode) {
    // What the number means depends on the task's own exec; there is no range check, and values
    // above 127 turn negative in the int8_t.
    if (task != nullptr && task->work != nullptr) task->work->mode = static_cast<int8_t>(mode);
}
