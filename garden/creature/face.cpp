/*
 * Gives a creature its look in two separate parts: eyes and mouth, changed by swapping textures
 * and turning lids, and a symbol with a ball that float over the head. AL_InitFace and
 * AL_InitExpression set up the state in MopiWork that everything else works on. AL_UpdateFace then
 * runs the timers, lids and blink, while one of the two expression updates steps the current
 * expression and moves the symbol and ball. Drawing copies that state into a HeadSymbolDraw, which
 * is drawn at once or kept in a shared ring of entries until the late draws run.
 */
#include "garden/creature/face.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "garden/creature/mopi_record.h"
#include "garden/core/main_task.h"
#include "garden/core/stages.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/stand_ins.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

namespace {

// Indexed by eye kind; -1 hands the choice to kGroupEyeTextures, so kinds 0 and 10 differ from
// group to group while the others share one picture.
constexpr int32_t kEyeTextures[14] = {-1, 1, 2, 3, 4, 5, 6, 7, 0, 0, -1, 10, 11, 12};
constexpr int32_t kGroupEyeTextures[6] = {0, 9, 8, 10, 11, 12};
constexpr int32_t kMouthPairs[13][2] = {{0, 0}, {2, 1}, {3, 0}, {4, 0},  {5, 0},   {6, 0},  {7, 0},
                                        {4, 0}, {11, 10}, {13, 12}, {5, 0}, {16, 15}, {5, 0}};
constexpr int32_t kEyeClosed = 9, kEyeDark = 10;
// Angles count 65536 to a full turn: 16384 is 90 degrees, 13653 about 75 and 3640 about 20.
constexpr int32_t kLidClosed = 16384, kLidDarkUpper = 13653, kLidDarkLower = 3640;

bool isMurko(int32_t type) { return type >= 20 && type <= 22; }

// Types 5-19 cycle through groups 0, 1 and 2, so type 9 gives (9 - 5) % 3 = 1, and types 20-22
// give 3-5. Other types fall into 0, which keeps the result a valid index into kGroupEyeTextures.
int32_t eyeGroupOf(int32_t type) {
    if (type >= 5 && type <= 19) return (type - 5) % 3;
    if (isMurko(type)) return type - 17;
    return 0;
}

void putEyeTexture(MopiFace& f, int32_t texture) {
    for (Model* m : f.eyeModels) {
        if (m != nullptr && m->materialCount > 0) m->materials[0].texture = static_cast<uint32_t>(texture);
    }
}

// For any other kind AL_UpdateBlink opens the upper lid and parks the blink until one of these
// three returns.
bool blinks(int32_t kind) { return kind == 0 || kind == kEyeClosed || kind == kEyeDark; }

} // namespace

// Kinds and groups out of range count as 0 instead of reading past the tables. Kind 10 in group 2
// finds -1 in the first table, then takes 8 from the second.
int32_t AL_EyeTexture(int32_t kind, int32_t group) {
    if (kind < 0 || kind > 13) kind = 0;
    const int32_t t = kEyeTextures[kind];
    return t >= 0 ? t : kGroupEyeTextures[group < 0 || group > 5 ? 0 : group];
}

void AL_MouthTextures(int32_t kind, int32_t out[2]) {
    if (kind < 0 || kind > 12) kind = 0;
    out[0] = kMouthPairs[kind][0];
    out[1] = kMouthPairs[kind][1];
}

// The texture changes at once, but the lids only get targets, which AL_UpdateBlink approaches over
// later frames. With -1 for `frames` the eyes stay until the next call; with 0 the next
// AL_UpdateFace puts the default back.
void AL_SetEyes(Task* creature, int32_t kind, int32_t frames) {
    MopiWork* w = AL_GetMopiWork(creature);
    MopiFace& f = w->face;
    f.eyeKind = static_cast<int16_t>(kind);
    f.eyeTimer = frames;
    if (kind == kEyeClosed) {
        f.eyelidTarget = kLidClosed;
        f.lowerLidTarget = 0;
    } else if (kind == kEyeDark || (kind == 0 && f.defaultEye == kEyeDark)) {
        // Kind 0 gets these lids too when the default is the dark kind, so a dark-eyed creature
        // keeps them in its plain look.
        f.eyelidTarget = kLidDarkUpper;
        f.lowerLidTarget = kLidDarkLower;
    } else {
        f.eyelidTarget = 0;
        f.lowerLidTarget = 0;
    }
    // The group indexes its table directly for types 20-22, so AL_InitFace, which keeps it within
    // 0-5, has to run first.
    const int32_t type = w->record->type;
    // The three last adult types show their group's eyes for every kind but 7.
    const int32_t shown = isMurko(type) && kind != 7 ? kGroupEyeTextures[f.eyeGroup] : AL_EyeTexture(kind, f.eyeGroup);
    putEyeTexture(f, shown);
}

// The mouth kind itself is not stored, just the timer and the textures. Types 20-22 show pair 0
// whatever kind is asked for.
void AL_SetMouth(Task* creature, int32_t kind, int32_t frames) {
    MopiWork* w = AL_GetMopiWork(creature);
    w->face.mouthTimer = frames;
    int32_t pair[2];
    AL_MouthTextures(isMurko(w->record->type) ? 0 : kind, pair);
    Model* m = w->face.mouthModel;
    // The timer is already set here, so the countdown runs the same with or without a mouth model.
    if (m == nullptr) return;
    for (int32_t i = 0; i < 2 && i < m->materialCount; ++i) m->materials[i].texture = static_cast<uint32_t>(pair[i]);
}

// A timer of -1 stays as it is, because AL_UpdateFace counts down from 1 upward and acts on 0.
void AL_SetEyesDefault(Task* c) { AL_SetEyes(c, AL_GetMopiWork(c)->face.defaultEye, -1); }
void AL_SetMouthDefault(Task* c) { AL_SetMouth(c, AL_GetMopiWork(c)->face.defaultMouth, -1); }
void AL_SetEyesKind(Task* c, int32_t kind) { AL_SetEyes(c, kind, -1); }
void AL_SetMouthKind(Task* c, int32_t kind) { AL_SetMouth(c, kind, -1); }
int32_t AL_GetDefaultMouth(Task* c) { return AL_GetMopiWork(c)->face.defaultMouth; }

// Resting lid plus blink, moved down a quarter turn: an open lid gives -16384, a closed one 0, and
// a full blink 16384.
int32_t AL_GetEyelidAngle(Task* c) {
    const MopiFace& f = AL_GetMopiWork(c)->face;
    return f.eyelid + f.blinkAngle - 16384;
}
int32_t AL_GetLowerLidAngle(Task* c) { return AL_GetMopiWork(c)->face.lowerLid; }

// Wiping MopiFace would lose the three model pointers, so they are carried across. Models should
// be in place before the call, since the setters at the end write the starting textures into them.
void AL_InitFace(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    MopiRecord* r = w->record;
    MopiFace& f = w->face;
    Model* eyes[2] = {f.eyeModels[0], f.eyeModels[1]};
    Model* mouth = f.mouthModel;
    f = MopiFace{};
    f.eyeModels[0] = eyes[0];
    f.eyeModels[1] = eyes[1];
    f.mouthModel = mouth;
    f.faceScales[0] = f.faceScales[1] = 1.0f;
    f.eyeGroup = static_cast<uint16_t>(eyeGroupOf(r->type));
    // This goes into the record and replaces the default eye that AL_ExpressGene chose there.
    if (AL_TypeIsGroup1(r->type) && r->type < 23) r->defaultEye = kEyeDark;
    if (isMurko(r->type)) {
        // Types 20, 21 and 22 get eye kinds 11, 12 and 13, whose textures are the ones
        // kGroupEyeTextures holds for groups 3-5. None of these kinds blinks.
        f.defaultEye = static_cast<uint16_t>(r->type - 9);
        f.eyeKind = static_cast<int16_t>(f.defaultEye);
        f.initialMouth = f.defaultMouth = 0;
    } else {
        f.defaultEye = r->defaultEye;
        f.eyeKind = static_cast<int16_t>(r->defaultEye);
        f.initialMouth = f.defaultMouth = r->defaultMouth;
    }
    f.blinkState = 2;
    // The random first wait, up to 300 frames, keeps creatures set up together from blinking in
    // step.
    f.blinkWait = static_cast<int32_t>(Random01() * 300.0f);
    AL_SetEyes(creature, f.defaultEye, -1);
    AL_SetMouth(creature, f.initialMouth, -1);
}

// Moves both lids toward their targets, then steps the blink: state 2 waits, 1 closes, 0 opens,
// and 3 is parked. The blink has its own angle on top of the resting lid, so it starts from
// wherever the lid rests and returns there.
void AL_UpdateBlink(Task* creature) {
    MopiFace& f = AL_GetMopiWork(creature)->face;
    f.eyelid = static_cast<int32_t>(AngleApproach(f.eyelid, f.eyelidTarget, 1024));
    f.lowerLid = static_cast<int32_t>(AngleApproach(f.lowerLid, f.lowerLidTarget, 512));
    // Changing to a kind that does not blink cuts a running blink short; the lid snaps open
    // instead of easing.
    if (!f.blinkHold && !blinks(f.eyeKind)) {
        f.blinkHold = 1;
        f.eyelid = 0;
        f.blinkState = 3;
        f.blinkAngle = 0;
    } else if (f.blinkHold && blinks(f.eyeKind)) {
        // With the hold cleared, the default case below returns the blink to waiting in this same
        // call.
        f.blinkHold = 0;
    }
    switch (f.blinkState) {
    case 0:
        // The last remainder under 4096 is dropped to 0, so the angle never goes negative while
        // opening.
        if (f.blinkAngle >= 4096) {
            f.blinkAngle -= 4096;
        } else {
            f.blinkAngle = 0;
            f.blinkState = 2;
            // A blink has a 15 percent chance of being followed by another within about 5 frames;
            // otherwise the wait is 100 to 500.
            f.blinkWait = Random01() < 0.15f ? static_cast<int32_t>(Random01() * 5.0f)
                                             : static_cast<int32_t>(Random01() * 400.0f + 100.0f);
        }
        break;
    case 1:
        f.blinkAngle += 4096;
        // From an open lid eight steps reach exactly 32768, which is not above the limit, and the
        // ninth is cut back to it. From the dark lid at 13653 the fifth step is cut to 19115.
        if (f.blinkAngle + f.eyelid > 32768) {
            f.blinkAngle = 32768 - f.eyelid;
            f.blinkState = 0;
        }
        break;
    case 2:
        // The test uses the value before the decrement, so a wait of 0 starts the blink at once
        // and a wait of 3 lets three calls pass.
        if (f.blinkWait-- < 1) f.blinkState = 1;
        break;
    default:
        if (!f.blinkHold) f.blinkState = 2;
        break;
    }
}

// Timers run before the lids, so a face falling back to its default starts moving its lids in the
// same call. A timer of 2 counts down for two calls and the third restores the default.
void AL_UpdateFace(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    MopiFace& f = w->face;
    if (f.eyeTimer >= 1) --f.eyeTimer;
    else if (f.eyeTimer == 0) AL_SetEyes(creature, f.defaultEye, -1);
    if (f.mouthTimer >= 1) --f.mouthTimer;
    else if (f.mouthTimer == 0) AL_SetMouth(creature, f.defaultMouth, -1);
    AL_UpdateBlink(creature);
    if (!isMurko(w->record->type) && f.eyeKind == kEyeClosed && f.eyelid > 15360) putEyeTexture(f, 0);
}

// ---- the expression queue ----

namespace {

constexpr float kSymbolRestScale = 3.5f;

// How a symbol grows in and fades out: per-frame steps and limits of its
// height (y offset), sideways shift (x offset) and sizes.
struct SymbolGrowth {
    uint16_t texture;
    float riseStep, riseLimit;
    float shiftStep, shiftLimit;     // x offset, grown toward a negative limit
    float scaleStep, scaleLimitX, scaleLimitY;
    float fallStep, shiftBack, shrinkStep;
    bool ballShrinks;                // the ball gives way while the symbol shows
};

// Expressions 1, 3, 4 and 5 (0 shows nothing, 2 holds what it finds).
constexpr SymbolGrowth kGrowth[6] = {
    {},
    {1, 0.48f, 3.0f, 0.0f, 0.0f, 0.23f, 3.2f, 3.2f, 0.22f, 0.0f, 0.28f, false},
    {},
    {2, 0.48f, 3.5f, 0.0f, 0.0f, 0.21f, 4.0f, 4.0f, 0.2f, 0.0f, 0.3f, false},
    {3, 0.1f, 0.7f, 0.0f, 0.0f, 0.2f, 3.8f, 2.8f, 0.08f, 0.0f, 0.25f, true},
    {4, 0.1f, 2.3f, 0.1f, -0.9f, 0.23f, 3.0f, 3.0f, 0.09f, 0.08f, 0.25f, true},
};

// The ball's scale is left alone, because fade has brought a shrunk ball back to 1 before the next
// expression starts.
void resetParts(MopiExpression& e, uint16_t texture, bool clearScales) {
    e.symbol.texture = texture;
    e.symbol.offset = {0, 0, 0};
    if (clearScales) e.symbol.scale.x = e.symbol.scale.y = 0.0f;
    e.ball.texture = 0;
    e.ball.offset = {0, 0, 0};
}

// Ends as soon as anything is queued, a queued 0 included; with an empty queue it goes on showing
// nothing.
int32_t expressionNone(MopiExpression& e) {
    if (e.symbol.step == 0) {
        resetParts(e, kNoSymbol, true);
        e.symbol.step = 1;
    }
    return e.queued != kNoExpression ? 1 : 0;
}

// The fading half of a symbol expression; 1 once it is over.
int32_t fade(MopiExpression& e, const SymbolGrowth& g) {
    // Every value stops at 0, so the fade also works when growth was cut short.
    MopiExpressionPart& s = e.symbol;
    s.offset.x = std::min(0.0f, s.offset.x + g.shiftBack);
    s.scale.x = std::max(0.0f, s.scale.x - g.shrinkStep);
    s.scale.y = std::max(0.0f, s.scale.y - g.shrinkStep);
    s.offset.y -= g.fallStep;
    // Without a shrinking ball the fall sets the length: a fully grown expression 1 sinks from 3.0
    // by 0.22 and passes 0 on the 14th call, two calls after its size has run out.
    const bool symbolGone = s.offset.y < 0.0f;
    if (symbolGone) s.offset.y = 0.0f;
    if (!g.ballShrinks) return symbolGone ? 1 : 0;
    // The ball comes back; the expression ends when it is whole again.
    MopiExpressionPart& b = e.ball;
    b.scale.x += 0.05f;
    b.scale.y += 0.05f;
    // The scale has to pass 1 and is then set to exactly 1, so rounding in the 0.05 steps does not
    // build up over many expressions.
    if (b.scale.x <= 1.0f) return 0;
    b.scale.x = b.scale.y = 1.0f;
    return 1;
}

// Step 0 sets the parts up, step 1 grows and holds them, and step 2 fades. The result is 1 on the
// call that ends the expression, which tells AL_UpdateExpression to move on.
int32_t expressionSymbol(MopiExpression& e, const SymbolGrowth& g) {
    MopiExpressionPart& s = e.symbol;
    switch (s.step) {
    case 0:
        resetParts(e, g.texture, true);
        s.step = 1;
        return 0;
    case 1:
        // The limits hold the symbol still once it has grown. Expression 1 reaches its height of
        // 3.0 in 7 calls and its size of 3.2 in 14.
        s.offset.y = std::min(g.riseLimit, s.offset.y + g.riseStep);
        s.offset.x = std::max(g.shiftLimit, s.offset.x - g.shiftStep);
        s.scale.x = std::min(g.scaleLimitX, s.scale.x + g.scaleStep);
        s.scale.y = std::min(g.scaleLimitY, s.scale.y + g.scaleStep);
        if (g.ballShrinks) {
            e.ball.scale.x = std::max(0.0f, e.ball.scale.x - 0.1f);
            e.ball.scale.y = std::max(0.0f, e.ball.scale.y - 0.1f);
        }
        // Tested after the growth, so an expression whose time is already up still gets one growth
        // step before it fades.
        if (e.timer < 1) s.step = 2;
        return 0;
    default:
        return fade(e, g);
    }
}

// Returns 1 when the expression is over. An index outside 0-5 is over at once, which keeps kGrowth
// from being read out of range; behind expression 2 a queued one stays waiting.
int32_t runExpression(MopiExpression& e) {
    switch (e.current) {
    case 0: return expressionNone(e);
    case 2: return 0;   // holds what it finds and never ends by itself
    default: return e.current > 0 && e.current < 6 ? expressionSymbol(e, kGrowth[e.current]) : 1;
    }
}

// One axis of a follower kept at most `below` under and `above` over its
// target; what is left of the distance to it.
float holdWithin(float& position, float target, float below, float above) {
    // The distance is positive while the follower is under its target. With target 10, position 8
    // and `below` 0.8, the position becomes 9.2 and 0.8 is returned, so the caller's spring pulls
    // from the limit.
    float d = target - position;
    if (d >= below) {
        position = target - below;
        d = below;
    } else if (d < -above) {
        position = target + above;
        d = -above;
    }
    return d;
}

} // namespace

// The creature's own position has to be set before this, since the symbol and ball start 5 above
// it.
void AL_InitExpression(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    MopiExpression& e = w->expression;
    e = MopiExpression{};
    e.spinAngle = static_cast<int32_t>(Random01() * 65536.0f);
    e.symbol.scale = {kSymbolRestScale, kSymbolRestScale, 1.0f};
    e.ball.scale = {1.0f, 1.0f, 1.0f};
    const Vec3& p = w->head.position;
    e.symbol.position = e.ball.position = w->points.expressionHead = {p.x, p.y + 5.0f, p.z};
    e.symbol.texture = kNoSymbol;
    e.ball.texture = 0;
    e.current = 0;
    e.queued = 0;
    e.queuedDuration = 0;
    e.timer = 0;
    // This first update uses up the queued 0: expression 0 runs, ends because the queue is not
    // empty, and starts again with the queue at kNoExpression.
    AL_UpdateExpressionPlain(creature);
}

void AL_SetExpression(Task* creature, int32_t index, int32_t frames) {
    MopiExpression& e = AL_GetMopiWork(creature)->expression;
    // The index passes through a signed byte, so -1 becomes 65535, the same as kNoExpression, and
    // nothing is queued.
    e.queued = static_cast<uint16_t>(static_cast<int8_t>(index));
    e.queuedDuration = frames;
    // Zeroing the timer makes the symbol now showing start its fade instead of living out its
    // time.
    e.timer = 0;
}

void AL_ClearExpression(Task* creature) { AL_SetExpression(creature, 0, 0); }

void AL_UpdateExpression(Task* creature) {
    MopiExpression& e = AL_GetMopiWork(creature)->expression;
    if (runExpression(e) == 1) {
        if (e.queued != kNoExpression) {
            e.current = static_cast<int16_t>(e.queued);
            e.timer = e.queuedDuration;
            e.queued = kNoExpression;
        } else {
            e.current = 0;
            e.timer = 0;
        }
        // Step 0 makes the next routine set its own texture and offsets on the following call.
        e.symbol.step = e.ball.step = 0;
        e.symbol.frames = e.ball.frames = 0;
    }
    // The call that starts an expression already counts, so with 30 frames queued the timer stands
    // at 29 when its routine first runs.
    if (e.timer > 0) --e.timer;
    ++e.symbol.frames;
    ++e.ball.frames;
}

// The routine runs first because it changes the offsets the positions are built from. Zero
// velocities let a later AL_UpdateExpressionWithEyes start from rest. The pulse and the ball's
// animation stand still here.
void AL_UpdateExpressionPlain(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    AL_UpdateExpression(creature);
    MopiExpression& e = w->expression;
    const Vec3& head = w->points.expressionHead;
    e.ball.position = {head.x, head.y + e.ball.offset.y, head.z};
    e.symbol.position = {e.ball.position.x, e.ball.position.y + e.symbol.offset.y, e.ball.position.z};
    e.ball.velocity = e.symbol.velocity = {0, 0, 0};
}

void AL_UpdateExpressionWithEyes(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    AL_UpdateExpression(creature);
    MopiExpression& e = w->expression;
    // The ball trails the head on a soft spring, never more than 0.8 below
    // or 1.0 above where it should be; the symbol trails the ball.
    const Vec3& head = w->points.expressionHead;
    MopiExpressionPart& b = e.ball;
    // The sideways distances have no limit; just the height is held within range.
    const float bx = head.x - b.position.x, bz = head.z - b.position.z;
    const float by = holdWithin(b.position.y, head.y + b.offset.y, 0.8f, 1.0f);
    // Sideways, 0.9 of the speed is kept and 0.099 of the distance added, so a ball at rest 1 unit
    // away first moves 0.099.
    b.velocity = {0.099f * bx + 0.9f * b.velocity.x, 0.95f * b.velocity.y + 0.095f * by,
                  0.099f * bz + 0.9f * b.velocity.z};
    b.position = {b.position.x + b.velocity.x, b.position.y + b.velocity.y, b.position.z + b.velocity.z};
    MopiExpressionPart& s = e.symbol;
    // Built from the ball's new position, so the ball has to be moved before the symbol.
    const Vec3 target{b.position.x, b.position.y + s.offset.y, b.position.z};
    const float ex = holdWithin(s.position.x, target.x, 0.7f, 0.7f);
    const float ey = holdWithin(s.position.y, target.y, 0.7f, 0.7f);
    const float ez = holdWithin(s.position.z, target.z, 0.7f, 0.7f);
    s.velocity = {0.225f * ex + 0.45f * s.velocity.x, 0.08f * ey + 0.8f * s.velocity.y,
                  0.225f * ez + 0.45f * s.velocity.z};
    s.position = {s.position.x + s.velocity.x, s.position.y + s.velocity.y, s.position.z + s.velocity.z};
    // 65536 / 1920 is about 34, the number of calls in one pulse as takeDraw computes it.
    e.spinAngle += 1920;
    if (++e.animationCounter >= 3) {
        e.animationCounter = 0;
        e.animationFrame = static_cast<uint16_t>((e.animationFrame + 1) % 16);
    }
    e.randomAngle = static_cast<int32_t>(Random01() * 65536.0f);
}

// ---- the head symbol and the ball ----

namespace {

// The hero ball is a ring: which of its 35 pictures shows depends on the
// angle (whole degrees, 0-180) between the line of sight to it and the up
// axis. Seen from straight above or below the pictures change slowly, side
// on quickly: runs of 15, 12, 10, 8, 6, 5, 5 and 4 degrees at each end,
// 3 for the frames between and 2 for the seven about the side view, which
// shares out the 181 degrees.
constexpr int32_t kRingRuns[35] = {15, 12, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 3,
                                   2,  2,  2,  3, 3, 3, 3, 3, 3, 4, 5, 5, 6, 8, 10, 12, 15};

// Spreads the runs into one entry per degree at compile time, so finding a picture is a plain
// lookup. Pictures count from 1, and the bound on `at` keeps the writes inside the table.
constexpr std::array<uint8_t, 181> BuildRingFrames() {
    std::array<uint8_t, 181> t{};
    int32_t at = 0;
    for (int32_t f = 0; f < 35; ++f)
        for (int32_t n = 0; n < kRingRuns[f] && at < 181; ++n) t[static_cast<size_t>(at++)] = static_cast<uint8_t>(f + 1);
    return t;
}
constexpr std::array<uint8_t, 181> kRingFrames = BuildRingFrames();
// Changing the runs so that 90 degrees misses the middle picture, 18, or the last run no longer
// starts at 166 stops the build.
static_assert(kRingFrames[0] == 1 && kRingFrames[14] == 1 && kRingFrames[15] == 2 && kRingFrames[90] == 18 &&
              kRingFrames[166] == 35 && kRingFrames[180] == 35 && kRingFrames[165] == 34);

constexpr uint16_t kBallAnimationBase = 42;
constexpr uint16_t kRingBase = 6;
constexpr uint16_t kDarkBall = 5;
constexpr uint16_t kLightBall = 6;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha, kBlendOpaque = BlendFactor::InvSrcAlpha, kBlendAdd = BlendFactor::One;

// What one head symbol draw needs, taken when the creature queues it: the
// late draw runs after every task of the frame, when the creature may be
// gone.
struct HeadSymbolDraw {
    Vec3 symbol;        // view space
    Vec3 ball;          // view space
    float size;         // 1, or 1 / the screen scale where the creature is shown shrunk
    float pulse;
    float symbolScale[2];
    float ballScale[2];
    float symbolShift;
    float lift;         // held by the player: symbol and ball both 0.7 higher
    uint16_t symbolTexture;
    uint16_t ballTexture;   // kNoSymbol: no ball
    BlendFactor ballBlend;
    float ballSize;
    int32_t ballAngle;
    uint32_t colour;
};
// One ring serves all creatures. An entry has to last until its late draw, which holds while no
// more than 64 draws are waiting.
constexpr uint32_t kQueuedDraws = 64;
HeadSymbolDraw QueuedDraws[kQueuedDraws];
uint32_t QueuedNext;

// True for 6, 9, 12 and so on to 21; isDark takes the type after each of these, 7 to 22.
bool isHero(int32_t type) { return type >= 6 && type < 23 && (type - 6) % 3 == 0; }
bool isDark(int32_t type) { return type >= 7 && type < 23 && (type - 7) % 3 == 0; }

// The ring's picture for a ball at `world` seen from the camera.
uint16_t ringTexture(const Vec3& world) {
    Vec3 eye{0, 0, 0};
    if (CameraView != nullptr) eye = CameraView->position;
    const float dx = world.x - eye.x, dy = world.y - eye.y, dz = world.z - eye.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A ball exactly at the eye counts as side on, 90 degrees. The clamp keeps rounding from
    // handing acos a value outside its range. A ball straight below the eye gives -1, so 180
    // degrees.
    const float c = len > 0.0f ? std::clamp(dy / len, -1.0f, 1.0f) : 0.0f;
    const auto degrees = static_cast<int32_t>(std::acos(c) * 180.0f / 3.14159265f);
    return static_cast<uint16_t>(kRingFrames[static_cast<size_t>(std::clamp(degrees, 0, 180))] + kRingBase);
}

// The ball's picture, size and blend by the record's ball kind and type.
void chooseBall(const MopiWork* w, const Vec3& world, const Vec3& view, HeadSymbolDraw& d) {
    // The record's ball kind goes before the type: 1 is the animated ball, 2 and above none, and 0
    // lets the type decide. Types matching no branch keep the expression's ball texture at size 1.
    const int32_t type = w->record->type;
    const uint8_t kind = w->record->ballKind;
    const MopiExpression& e = w->expression;
    d.ballBlend = kBlendOpaque;
    d.ballSize = 1.0f;
    d.ballAngle = 0;
    d.ballTexture = e.ball.texture;
    if (kind == 1) {
        d.ballTexture = static_cast<uint16_t>(kBallAnimationBase + e.animationFrame);
        d.ballBlend = kBlendAdd;
    } else if (kind >= 2) {
        d.ballTexture = kNoSymbol;
    } else if (type >= 23) {
        return;
    } else if (type == 20) {
        d.ballTexture = kLightBall;
        d.ballSize = 1.5f;
        d.ballBlend = kBlendAdd;
        d.ballAngle = e.randomAngle;
    } else if (isHero(type)) {
        d.ballTexture = ringTexture(world);
        d.ballSize = 2.0f;
        // Turned in the screen's plane toward where the ball stands on it.
        d.ballAngle = view.x != 0.0f || view.y != 0.0f ? static_cast<int32_t>(std::atan2(-view.x, view.y) * 65536.0f / 6.2831853f) : 0;
        if (type == 21) d.ballBlend = kBlendAdd;
    } else if (isDark(type)) {
        d.ballSize = 1.5f;
        if (type == 22) {
            d.ballTexture = static_cast<uint16_t>(kBallAnimationBase + e.animationFrame);
            d.ballBlend = kBlendAdd;
        } else {
            d.ballTexture = kDarkBall;
        }
    }
}

// The position is in view space, so spreading the corners in x and y alone makes the square face
// the camera. The corner order, top pair then bottom pair, is what a strip needs for two
// triangles.
void drawSquare(const Vec3& at, uint16_t texture, float sx, float sy, int32_t angle, uint32_t colour) {
    const float s = kvSin(angle), c = kvSin(angle + 16384);
    StripVertex3D v[4];
    const float corners[4][2] = {{-0.55f, 0.55f}, {0.55f, 0.55f}, {-0.55f, -0.55f}, {0.55f, -0.55f}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const float x = corners[k][0] * sx, y = corners[k][1] * sy;
        v[k] = {at.x + x * c - y * s, at.y + x * s + y * c, at.z + 0.3f * 0.1f, uv[k][0], uv[k][1], colour};
    }
    kvSelectTexture(texture);
    kvDrawStrip3D(v, 4, 1);
}

void drawQueued(const HeadSymbolDraw& d) {
    TexList* icons = AL_GardenTexList("AL_ICON");
    if (IsTexlistNotLoaded(icons)) return;
    SetTexlist(icons);
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendOpaque);
    kvPushMatrixDup();
    // takeDraw has already brought the points into view space; any other matrix would transform
    // them twice.
    kvLoadIdentity(nullptr);
    // Width takes the pulse and height 2 minus it, so a part 1.08 wide is 0.92 tall and seems to
    // squash and stretch.
    const float p = d.pulse;
    if (d.symbolTexture != kNoSymbol) {
        const Vec3 at{d.symbol.x + d.symbolShift, d.symbol.y + d.lift + (d.lift == 0.0f ? 0.3f : 0.0f), d.symbol.z};
        drawSquare(at, d.symbolTexture, p * d.symbolScale[0] * d.size, (2.0f - p) * d.symbolScale[1] * d.size, 0,
                   d.colour);
    }
    if (d.ballTexture != kNoSymbol) {
        SetBlendMode(BlendSlot::Destination, d.ballBlend);
        const Vec3 at{d.ball.x, d.ball.y + (d.lift != 0.0f ? d.lift : -0.3f), d.ball.z};
        drawSquare(at, d.ballTexture, p * d.ballScale[0] * d.ballSize * d.size,
                   (2.0f - p) * d.ballScale[1] * d.ballSize * d.size, d.ballAngle, d.colour);
    }
    kvPopMatrix1();
    // Normal blending is put back so that an additive ball does not affect what is drawn next.
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendOpaque);
}

void drawQueuedEntry(uint32_t index) { drawQueued(QueuedDraws[index % kQueuedDraws]); }

// The draw as it stands now, in view space of the current matrix.
HeadSymbolDraw takeDraw(Task* creature) {
    // The view matrix must be current when this is called, because the points are transformed here
    // and not at draw time.
    MopiWork* w = AL_GetMopiWork(creature);
    const MopiExpression& e = w->expression;
    HeadSymbolDraw d{};
    Vec3 symbol = e.symbol.position, ball = e.ball.position;
    d.size = 1.0f;
    const int32_t stage = AL_GetCurrentStage();
    const Vec3& at = w->head.position;
    if (stage == kStageOdekake || (stage == kStageEntrance && at.z > -45.0f)) {
        // Shown shrunk there: pulled toward the creature and made smaller.
        d.size = 1.0f / ScreenScaleX;
        // With a screen scale of 2, a symbol 6 above the creature's position ends up 3 above it,
        // at half size.
        for (Vec3* v : {&symbol, &ball}) *v = {at.x + (v->x - at.x) * d.size, at.y + (v->y - at.y) * d.size,
                                               at.z + (v->z - at.z) * d.size};
    }
    Matrix view;
    kvGetMatrix(&view);
    kvTransformPoint(&view, &symbol, &d.symbol);
    kvTransformPoint(&view, &ball, &d.ball);
    // Adding 16384 turns the sine into a cosine; the pulse runs between 0.92 and 1.08.
    d.pulse = (kvSin(e.spinAngle + 16384) + 1.0f) * 0.08f + 0.92f;
    d.symbolScale[0] = e.symbol.scale.x;
    d.symbolScale[1] = e.symbol.scale.y;
    d.ballScale[0] = e.ball.scale.x;
    d.ballScale[1] = e.ball.scale.y;
    d.symbolShift = e.symbol.offset.x;
    d.lift = (w->head.flags & kMopiHeldByPlayer) ? 0.7f : 0.0f;
    d.symbolTexture = e.symbol.texture;
    chooseBall(w, ball, d.ball, d);
    const uint8_t hat = w->record->wornHat;
    // Has to follow chooseBall, which would put a texture back. The symbol still shows with these
    // hats.
    if (hat >= 12 && hat <= 14) d.ballTexture = kNoSymbol;
    d.colour = w->typeColour;
    return d;
}

} // namespace

float AL_GetCameraDistance(Task* creature) {
    const Vec3& p = AL_GetMopiWork(creature)->head.position;
    const Vec3 eye = CameraView != nullptr ? CameraView->position : Vec3{0, 0, 0};
    const float dx = p.x - eye.x, dy = p.y - 5.0f - eye.y, dz = p.z - eye.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AL_QueueHeadSymbolDraw(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (!(w->flags & kMopiHeadSymbol)) return;
    // The slot is fixed here because the counter moves on with each draw. 64 divides the counter's
    // range, so the slots stay in order even when it wraps.
    const uint32_t index = QueuedNext++ % kQueuedDraws;
    QueuedDraws[index] = takeDraw(creature);
    // A greater distance gives a lower value: 100 gives -1.01 and 200 gives -1.02.
    LateDrawCallback(drawQueuedEntry, index, -1.0f - 0.0001f * AL_GetCameraDistance(creature), 1);
}

void AL_DrawHeadSymbol(Task* creature) {
    if (!(AL_GetMopiWork(creature)->flags & kMopiHeadSymbol)) return;
    drawQueued(takeDraw(creature));
}

// Angles outside 0-180 take the nearer end, picture 1 or 35.
uint16_t AL_RingFrame(int32_t degrees) { return kRingFrames[static_cast<size_t>(std::clamp(degrees, 0, 180))]; }
