#include "garden/creature/face.h"

#include "core/draw/drawing.h"
#include "core/draw/scene_state.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "garden/creature/mopi_record.h"
#include "garden/core/stages.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/stand_ins.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"

namespace {

constexpr int32_t kEyeTextures[14] = {-1, 1, 2, 3, 4, 5, 6, 7, 0, 0, -1, 10, 11, 12};
constexpr int32_t kGroupEyeTextures[6] = {0, 9, 8, 10, 11, 12};
constexpr int32_t kMouthPairs[13][2] = {{0, 0}, {2, 1}, {3, 0}, {4, 0},  {5, 0},   {6, 0},  {7, 0},
                                        {4, 0}, {11, 10}, {13, 12}, {5, 0}, {16, 15}, {5, 0}};
constexpr int32_t kEyeClosed = 9, kEyeDark = 10;
constexpr int32_t kLidClosed = 16384, kLidDarkUpper = 13653, kLidDarkLower = 3640;

bool isMurko(int32_t type) { return type >= 20 && type <= 22; }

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

bool blinks(int32_t kind) { return kind == 0 || kind == kEyeClosed || kind == kEyeDark; }

} // namespace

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

void AL_SetEyes(Task* creature, int32_t kind, int32_t frames) {
    MopiWork* w = AL_GetMopiWork(creature);
    MopiFace& f = w->face;
    f.eyeKind = static_cast<int16_t>(kind);
    f.eyeTimer = frames;
    if (kind == kEyeClosed) {
        f.eyelidTarget = kLidClosed;
        f.lowerLidTarget = 0;
    } else if (kind == kEyeDark || (kind == 0 && f.defaultEye == kEyeDark)) {
        f.eyelidTarget = kLidDarkUpper;
        f.lowerLidTarget = kLidDarkLower;
    } else {
        f.eyelidTarget = 0;
        f.lowerLidTarget = 0;
    }
    const int32_t type = w->record->type;
    // The three last adult types show their group's eyes for every kind but 7.
    const int32_t shown = isMurko(type) && kind != 7 ? kGroupEyeTextures[f.eyeGroup] : AL_EyeTexture(kind, f.eyeGroup);
    putEyeTexture(f, shown);
}

void AL_SetMouth(Task* creature, int32_t kind, int32_t frames) {
    MopiWork* w = AL_GetMopiWork(creature);
    w->face.mouthTimer = frames;
    int32_t pair[2];
    AL_MouthTextures(isMurko(w->record->type) ? 0 : kind, pair);
    Model* m = w->face.mouthModel;
    if (m == nullptr) return;
    for (int32_t i = 0; i < 2 && i < m->materialCount; ++i) m->materials[i].texture = static_cast<uint32_t>(pair[i]);
}

void AL_SetEyesDefault(Task* c) { AL_SetEyes(c, AL_GetMopiWork(c)->face.defaultEye, -1); }
void AL_SetMouthDefault(Task* c) { AL_SetMouth(c, AL_GetMopiWork(c)->face.defaultMouth, -1); }
void AL_SetEyesKind(Task* c, int32_t kind) { AL_SetEyes(c, kind, -1); }
void AL_SetMouthKind(Task* c, int32_t kind) { AL_SetMouth(c, kind, -1); }
int32_t AL_GetDefaultMouth(Task* c) { return AL_GetMopiWork(c)->face.defaultMouth; }

int32_t AL_GetEyelidAngle(Task* c) {
    const MopiFace& f = AL_GetMopiWork(c)->face;
    return f.eyelid + f.blinkAngle - 16384;
}
int32_t AL_GetLowerLidAngle(Task* c) { return AL_GetMopiWork(c)->face.lowerLid; }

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
    if (AL_TypeIsGroup1(r->type) && r->type < 23) r->defaultEye = kEyeDark;
    if (isMurko(r->type)) {
        f.defaultEye = static_cast<uint16_t>(r->type - 9);
        f.eyeKind = static_cast<int16_t>(f.defaultEye);
        f.initialMouth = f.defaultMouth = 0;
    } else {
        f.defaultEye = r->defaultEye;
        f.eyeKind = static_cast<int16_t>(r->defaultEye);
        f.initialMouth = f.defaultMouth = r->defaultMouth;
    }
    f.blinkState = 2;
    f.blinkWait = static_cast<int32_t>(Random01() * 300.0f);
    AL_SetEyes(creature, f.defaultEye, -1);
    AL_SetMouth(creature, f.initialMouth, -1);
}

void AL_UpdateBlink(Task* creature) {
    MopiFace& f = AL_GetMopiWork(creature)->face;
    f.eyelid = static_cast<int32_t>(AngleApproach(f.eyelid, f.eyelidTarget, 1024));
    f.lowerLid = static_cast<int32_t>(AngleApproach(f.lowerLid, f.lowerLidTarget, 512));
    if (!f.blinkHold && !blinks(f.eyeKind)) {
        f.blinkHold = 1;
        f.eyelid = 0;
        f.blinkState = 3;
        f.blinkAngle = 0;
    } else if (f.blinkHold && blinks(f.eyeKind)) {
        f.blinkHold = 0;
    }
    switch (f.blinkState) {
    case 0:
        if (f.blinkAngle >= 4096) {
            f.blinkAngle -= 4096;
        } else {
            f.blinkAngle = 0;
            f.blinkState = 2;
            f.blinkWait = Random01() < 0.15f ? static_cast<int32_t>(Random01() * 5.0f)
                                             : static_cast<int32_t>(Random01() * 400.0f + 100.0f);
        }
        break;
    case 1:
        f.blinkAngle += 4096;
        if (f.blinkAngle + f.eyelid > 32768) {
            f.blinkAngle = 32768 - f.eyelid;
            f.blinkState = 0;
        }
        break;
    case 2:
        if (f.blinkWait-- < 1) f.blinkState = 1;
        break;
    default:
        if (!f.blinkHold) f.blinkState = 2;
        break;
    }
}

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

void AL_InitExpression(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    MopiExpression& e = w->expression;
    e = MopiExpression{};
    e.spinAngle = static_cast<int32_t>(Random01() * 65536.0f);
    e.symbolTexture = kNoSymbol;
    const Vec3& p = w->head.position;
    e.symbolPosition = e.ballPosition = w->points.expressionHead = {p.x, p.y + 5.0f, p.z};
    e.current = 0;
    e.queued = 0;
    AL_UpdateExpressionPlain(creature);
}

void AL_SetExpression(Task* creature, int32_t index, int32_t frames) {
    MopiExpression& e = AL_GetMopiWork(creature)->expression;
    e.queued = static_cast<uint16_t>(index);
    e.queuedDuration = frames;
}

// Expression 0 gives way at once to a queued one; the others show their
// symbol while their timer runs and then give way. Expression 2 never ends.
void AL_UpdateExpressionPlain(Task* creature) {
    MopiExpression& e = AL_GetMopiWork(creature)->expression;
    static constexpr uint16_t kSymbols[6] = {kNoSymbol, 1, kNoSymbol, 2, 3, 4};
    if (e.current == 0 && e.queued != kNoExpression) {
        e.current = static_cast<int16_t>(e.queued < 6 ? e.queued : 0);
        e.timer = e.queuedDuration;
        e.queued = kNoExpression;
        if (e.current != 2) e.symbolTexture = kSymbols[e.current];
        return;
    }
    if (e.current == 0 || e.current == 2) return;
    if (e.timer > 0) {
        --e.timer;
        return;
    }
    e.current = 0;
    e.symbolTexture = kNoSymbol;
}

void AL_UpdateExpression(Task* creature) {
    MopiExpression& e = AL_GetMopiWork(creature)->expression;
    e.spinAngle += 1920;
    if (++e.animationCounter >= 3) {
        e.animationCounter = 0;
        e.animationFrame = static_cast<uint16_t>((e.animationFrame + 1) % 16);
    }
    e.randomAngle = static_cast<int32_t>(Random01() * 65536.0f);
    AL_UpdateExpressionPlain(creature);
}

void AL_UpdateExpressionWithEyes(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    AL_UpdateExpression(creature);
    MopiExpression& e = w->expression;
    const Vec3& head = w->points.expressionHead;
    // The ball follows the head on a soft spring, the symbol the ball.
    e.ballPosition = {e.ballPosition.x + 0.099f * (head.x - e.ballPosition.x),
                      e.ballPosition.y + 0.095f * (head.y - e.ballPosition.y),
                      e.ballPosition.z + 0.099f * (head.z - e.ballPosition.z)};
    e.symbolPosition = {e.ballPosition.x, e.ballPosition.y + 1.5f, e.ballPosition.z};
}

// ---- the head symbol ----

namespace {

constexpr uint16_t kBallTexture = 0;

// The ball's picture by the creature's type: the hero variants a ring,
// the dark ones a spiked ball, the last types their own.
uint16_t ballTextureOf(int32_t type) {
    if (type == 20) return 6;
    if (type >= 6 && type < 23 && (type - 6) % 3 == 0) return 7;
    if (type >= 7 && type < 23 && (type - 7) % 3 == 0) return 5;
    return kBallTexture;
}

void drawQuad(const Vec3& at, uint16_t texture, float sx, float sy, int32_t yaw) {
    Model* quad = AL_GetMopiSymbolQuad();
    quad->materials[0].texture = texture;
    kvPushMatrixDup();
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateY(nullptr, yaw);
    kvScale(nullptr, sx, sy, 1.0f);
    DrawModelDirect(quad);
    kvPopMatrix1();
}

} // namespace

void AL_DrawHeadSymbol(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (!(w->flags & kMopiHeadSymbol)) return;
    TexList* icons = AL_GardenTexList("AL_ICON");
    if (IsTexlistNotLoaded(icons)) return;
    SetTexlist(icons);
    const MopiExpression& e = w->expression;
    const int32_t yaw = CameraView != nullptr ? CameraView->rotation.y : 0;
    const float p = (kvSin(e.spinAngle + 16384) + 1.0f) * 0.08f + 0.92f;
    const float lift = (w->head.flags & kMopiHeldByPlayer) ? 0.7f : 0.3f;
    if (e.symbolTexture != kNoSymbol)
        drawQuad({e.symbolPosition.x, e.symbolPosition.y + lift, e.symbolPosition.z}, e.symbolTexture, p, 2.0f - p, yaw);
    const uint8_t hat = w->record->wornHat;
    if (hat < 12 || hat > 14)
        drawQuad({e.ballPosition.x, e.ballPosition.y - 0.3f, e.ballPosition.z}, ballTextureOf(w->record->type), p,
                 2.0f - p, yaw);
}
