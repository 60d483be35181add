/*
 * Runs three linked tasks around emblems: the coin standing in a field, the display at the spot
 * where it is picked up, and a full-screen display that steps the count up by one. A touched field
 * coin sets its bit in SaveBuffer and then starts the pickup display, which reads the new total
 * from the same buffer, so the bit has to be set first. Both displays take control from the player
 * and give it back as their last step. The field coin and the pickup display draw one shared coin
 * model, built in code at start-up, while the screen display loads and releases its own picture.
 */
#include "frontend/progress/emblem_displays.h"

#include <cmath>

#include "core/bind/program_data.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/progress/emblems.h"
#include "objects/common/object_helpers.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "player/land/land_math.h"

// Defined further down; declared here for the code above them.
namespace {
extern ObjectNode EmblemModel;
} // namespace

namespace {

constexpr int32_t kDisplayTaskList = 2;
constexpr int32_t kEmblemSound = 12;
constexpr uint32_t kWhite = 0xFFFFFFFF, kQuarterWhite = 0x3FFFFFFF;

// Screen display.
constexpr int32_t kScreenWaitFrames = 41, kScreenOldCountFrames = 30, kScreenBlinkFrames = 120;
// spareWord counts down from 120 and the number is white while spareWord % 30 is below 15: 120 is
// white, 119 to 105 are dim, 104 to 90 white, giving four cycles.
constexpr int32_t kScreenBlinkPeriod = 30, kScreenBlinkOn = 15;
// The alpha falls from 1 to below 0 in about 40 passes.
constexpr float kScreenFadeStep = 0.025f;
constexpr float kPictureY = 16.0f, kNumberY = 96.0f;
constexpr uint32_t kDimmerColour = 0xBB080808;
constexpr float kDimmerDepth = 22048.0f, kPictureDepth = -0.001f;
constexpr uint32_t kPictureAttributes = 34;
enum ScreenMode : int8_t { ScreenWait = 0, ScreenOldCount = 1, ScreenBlink = 2, ScreenFadeOut = 3 };

// Pickup display.
constexpr int32_t kPickupShowFrames = 45, kPickupBlinkDim = 6, kPickupBlinkPeriod = 12;
// The fade value runs from 0 to below -1 in about 50 passes; growing by 0.08 in each, the coin
// ends at about five times its size.
constexpr float kPickupFadeStep = 0.02f, kPickupGrowStep = 0.08f, kPickupNumberY = 130.0f;
constexpr uint32_t kPickupMaterialAndBit = 0x100000;
constexpr uint16_t kOnGround = 0x0001;
enum PickupMode : int8_t { PickupStart = 0, PickupShow = 1, PickupFade = 2, PickupUnlock = 3 };

// Field emblem.
constexpr uint8_t kEmblemCollisionKind = 6;
constexpr float kEmblemRadius = 5.0f;
const CollisionEntry kEmblemShape = {0, kShapeSphere, 0xB0, 0, 0, {0, 0, 0}, kEmblemRadius, 0, 0, 0, {0, 0, 0}};
enum FieldMode : int8_t { FieldSetUp = 0, FieldWaiting = 1, FieldTaken = 2 };

// ---- the emblem picture ----

TexListEntry PictureEntries[2] = {{"hyoji_emblem0", 0, nullptr}, {"hyoji_emblem1", 0, nullptr}};
// Frame 0 hangs left of the drawing point, frame 1 right of it.
const SpriteFrame kPictureFrames[2] = {
    {128, 128, 128, 64, 0, 0, 255, 255, 0, 0},
    {128, 128, 0, 64, 0, 0, 255, 255, 1, 0},
};

// ---- the emblem model: an eight-sided coin, the crest on both faces and
// the body texture around its rim ----

constexpr int kRim = 8;
constexpr float kCoinRadius = 4.0f, kCoinHalfDepth = 0.5f;
// Each side holds its centre first, then its eight rim points: 0 and 1-8 are the front, 9 and
// 10-17 the back. A rim point and its partner behind it are therefore nine apart.
Vec3 CoinPoints[2 * (kRim + 1)];
int16_t CoinFaces[2][kRim * 3];
int16_t CoinFaceUvs[2][kRim * 3 * 2];
// Two triangles for each of the eight rim segments, so six indices a segment.
int16_t CoinRim[kRim * 6];
int16_t CoinRimUvs[kRim * 6 * 2];
// Meshes and materials go in the order front, back, rim. CoinModel keeps pointers to these arrays,
// so they must live as long as it does.
ModelMesh CoinMeshes[3];
ModelMaterial CoinMaterials[3];
Model CoinModel;

// The eight rim directions at 45-degree steps: the exact values keep the
// coin the same on every machine.
constexpr float kOctant[kRim][2] = {{1.0f, 0.0f},  {0.70710678f, 0.70710678f},   {0.0f, 1.0f},  {-0.70710678f, 0.70710678f},
                                   {-1.0f, 0.0f}, {-0.70710678f, -0.70710678f}, {0.0f, -1.0f}, {0.70710678f, -0.70710678f}};

// Maps -1..1 to the texture range 0..255, cutting off the fraction: -1 gives 0, 0 gives 127 and 1
// gives 255.
int16_t Uv(float unit) { return static_cast<int16_t>(127.5f + 127.5f * unit); }

// Fills the point, index and texture coordinate arrays first and then ties them together as
// meshes, materials and model. Each face is a fan of eight triangles around its centre point.
void BuildCoin() {
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? kCoinHalfDepth : -kCoinHalfDepth;
        const int base = side * (kRim + 1);
        CoinPoints[base] = {0.0f, 0.0f, z};
        for (int i = 0; i < kRim; ++i) CoinPoints[base + 1 + i] = {kCoinRadius * kOctant[i][0], kCoinRadius * kOctant[i][1], z};
        for (int i = 0; i < kRim; ++i) {
            // The modulo closes the circle: segment 7 joins rim point 7 to rim point 0.
            const int a = i, b = (i + 1) % kRim;
            // The back face winds the other way so that both face outwards.
            const int first = side == 0 ? a : b, second = side == 0 ? b : a;
            int16_t* t = &CoinFaces[side][i * 3];
            int16_t* uv = &CoinFaceUvs[side][i * 6];
            t[0] = static_cast<int16_t>(base);
            t[1] = static_cast<int16_t>(base + 1 + first);
            t[2] = static_cast<int16_t>(base + 1 + second);
            uv[0] = uv[1] = Uv(0.0f);
            uv[2] = Uv(kOctant[first][0]);
            // The sign is turned because v runs down the picture: the rim point at y = +4 gets v
            // 0, the top edge of the crest.
            uv[3] = Uv(-kOctant[first][1]);
            uv[4] = Uv(kOctant[second][0]);
            uv[5] = Uv(-kOctant[second][1]);
        }
    }
    // Each segment is a quad between front and back rim. For i = 7, f0 is 8, f1 wraps to 1, b0 is
    // 17 and b1 is 10. The body texture is laid once over every segment, v going from front to
    // back.
    for (int i = 0; i < kRim; ++i) {
        const auto f0 = static_cast<int16_t>(1 + i), f1 = static_cast<int16_t>(1 + (i + 1) % kRim);
        const auto b0 = static_cast<int16_t>(f0 + kRim + 1), b1 = static_cast<int16_t>(f1 + kRim + 1);
        const int16_t quad[6] = {f0, b0, f1, f1, b0, b1};
        const int16_t uvs[12] = {0, 0, 0, 255, 255, 0, 255, 0, 0, 255, 255, 255};
        for (int k = 0; k < 6; ++k) CoinRim[i * 6 + k] = quad[k];
        for (int k = 0; k < 12; ++k) CoinRimUvs[i * 12 + k] = uvs[k];
    }
    constexpr uint32_t kFlat = kMatTextured | kMatNoLighting;
    // Textures of the list: the crest (0) on the faces, the body (4) round the rim.
    CoinMaterials[0] = {0xFFFFFFFF, 0, 0.0f, 0, kFlat};
    CoinMaterials[1] = {0xFFFFFFFF, 0, 0.0f, 0, kFlat};
    CoinMaterials[2] = {0xFFFFFFFF, 0, 0.0f, 4, kFlat};
    for (int side = 0; side < 2; ++side) {
        // The top two bits hold the mesh type and the low bits the material number, which must
        // match the order in CoinMaterials.
        CoinMeshes[side] = {static_cast<uint16_t>(kMeshTriangles << 14 | side), kRim, CoinFaces[side], nullptr,
                            nullptr, nullptr, CoinFaceUvs[side], nullptr};
    }
    CoinMeshes[2] = {static_cast<uint16_t>(kMeshTriangles << 14 | 2), 2 * kRim, CoinRim, nullptr, nullptr, nullptr,
                     CoinRimUvs, nullptr};
    CoinModel = {CoinPoints, nullptr, 2 * (kRim + 1), CoinMeshes, CoinMaterials, 3, 3, {0.0f, 0.0f, 0.0f},
                 kCoinRadius, 0};
}

// The comma expression runs BuildCoin while the program's static data is being set up, so the coin
// needs no call from the tasks that draw it.
const bool kCoinBuilt = (BuildCoin(), true);

// The model's texture list: the emblem pack of the fields.
TexList* EmblemModelTexlist() { return ProgramTexlist("EMBLEM"); }

Vec3 ScreenCentre() { return {320.0f * ScreenScaleX, 240.0f * ScreenScaleY, 0.0f}; }

// Scales the alpha already in the colour and leaves the other three bytes alone: quarter white
// (0x3F, 63) at 0.5 becomes 31. A negative factor counts as 0 and the result is held at 255.
uint32_t WithAlpha(uint32_t argb, float alpha) {
    const auto a = static_cast<uint32_t>(static_cast<float>(argb >> 24) * (alpha < 0.0f ? 0.0f : alpha));
    return (argb & 0x00FFFFFFu) | (a > 255 ? 255u : a) << 24;
}

// The screen display's number shows one value at a time, its left edge
// moving left as it gains digits.
void ShowScreenCount(uint32_t value) {
    // The offset from the screen centre goes by the number of digits: 7 gets -48, 42 gets -40 and
    // 120 gets -32.
    float x = -48.0f;
    if (value > 99) x = -32.0f;
    else if (value > 9) x = -40.0f;
    EmblemGetNumber.value = value;
    EmblemGetNumber.x = ScreenCentre().x + x;
    EmblemGetNumber.y = ScreenCentre().y + kNumberY;
}

// The yaw that turns the coin's front (+z) towards the camera: a camera straight along +z gives 0.
// Without a camera it is 0 too.
int32_t FacingCamera(const Vec3& from) {
    if (CameraView == nullptr) return 0;
    return land::RadiansToAngle(std::atan2(CameraView->position.x - from.x, CameraView->position.z - from.z));
}

// The player record among this pass's hits, or null.
const TaskWork* TouchingPlayer(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    if (info == nullptr || (info->flags & kCollisionHit) == 0) return nullptr;
    for (const CollisionHitSlot& hit : info->hits) {
        // The filled slots come first, so a negative entry ends the list. A hit counts as the
        // player when the other record's collision kind is 0.
        if (hit.otherEntry < 0) break;
        if (hit.other != nullptr && hit.other->collision != nullptr && hit.other->collision->kind == 0) return hit.other;
    }
    return nullptr;
}

// The coin is scaled about its own centre, then turned, then moved into place. The node's own
// transform is off, so this matrix alone places it; push and pop keep it from later draws.
void DrawCoin(const Vec3& at, int32_t yaw, float scale) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateY(nullptr, yaw);
    if (scale != 1.0f) kvScale(nullptr, scale, scale, scale);
    DrawObjectTree(&EmblemModel);
    kvPopMatrix1();
}

} // namespace

// The two halves of the emblem picture, joined into one 256 x 128 picture.
static TexList EmblemPictureTexlist = {PictureEntries, 2};
// The emblem model: one node, its own transform off, children skipped.
namespace {
ObjectNode EmblemModel = {kNodeNoTransform | kNodeNoChildren, &CoinModel, {}, {0, 0, 0},
                          {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
} // namespace
// Shared state of the screen display: ShowScreenCount writes value and place, the exec routine the
// colour, and drawing works on a copy.
HudNumberRecord EmblemGetNumber = {HudNumberFlagA::UseScale | HudNumberFlagA::ClampToMaximum, 1, 999, 0, 0.0f, 0.0f,
                                   2.0f, kWhite};
HudNumberRecord EmblemPickupNumber = {HudNumberFlagA::UseScale, HudNumberFlagB::HighYOffset, 999, 0, 0.0f, 0.0f, 2.5f,
                                      kWhite};

// Turns a level and a placement parameter into a save bit: three level groups of four bits each,
// 118-121, 122-125 and 126-129. A parameter of 2.5 in Level::Past gives 126 + 2 = 128. Levels
// outside the groups give -1, which callers must test before using the result as a bit number.
int32_t FieldEmblemBit(float idParameter) {
    int32_t base;
    if ((CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::VellgroveLast) || CurrentLevel == Level::SkarnholdIn) {
        base = 118;
    } else if (CurrentLevel >= Level::SkarnholdOut && CurrentLevel < Level::SkarnholdIn) {
        base = 122;
    } else if (CurrentLevel == Level::Orlumbra || CurrentLevel == Level::Past) {
        base = 126;
    } else {
        return -1;
    }
    // Below 1 gives 0, including negative values, and 3 or more gives 3, so the id cannot leave
    // its group of four.
    int32_t id = 3;
    if (idParameter < 1.0f) id = 0;
    else if (idParameter < 2.0f) id = 1;
    else if (idParameter < 3.0f) id = 2;
    return base + id;
}

// ---- the screen display ----

Task* CreateEmblemGetDisplay() {
    if (ZibexSecondFormFlag) return nullptr;
    Task* task = CreateTask(kTaskWork | kTaskExtWork, kDisplayTaskList, EmblemGetDisplayExec);
    if (task == nullptr) return nullptr;
    // Placed after the null check so that a failed creation touches neither music nor textures.
    // The texture list loaded here is released by the task's destructor.
    DestroyMusicTask();
    LoadTexlist(&EmblemPictureTexlist);
    InitMusic();
    task->display = DrawEmblemGetDisplay;
    task->destructor = EmblemGetDisplayDestructor;
    return task;
}

void EmblemGetDisplayExec(Task* task) {
    // Returning before the switch also holds the counters, so the display goes on where it stopped
    // once the bit clears.
    if (HudHidden & 0x80) return;
    if (IsEventRunning()) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case ScreenWait:
        if (++tw->spareWord < kScreenWaitFrames) return;
        tw->scale = {1.0f, 1.0f, 0.0f};
        tw->position = {0.0f, kPictureY, 0.0f};
        tw->workFloatB = 1.0f;
        tw->mode = ScreenOldCount;
        tw->spareWord = kScreenOldCountFrames;
        DisableControl();
        PlaySound(kEmblemSound, nullptr, 0, 0);
        // The new emblem must be in the save by now, as the old count is worked out as the total
        // less one: with 12 saved, 11 is shown for 30 passes and then 12. A total of 0 stays at 0.
        tw->workWordA = CountEmblems(&SaveBuffer);
        EmblemGetNumber.colour = kWhite;
        ShowScreenCount(tw->workWordA > 0 ? tw->workWordA - 1 : 0);
        break;
    case ScreenOldCount:
        if (--tw->spareWord > 0) break;
        ShowScreenCount(tw->workWordA);
        tw->mode = ScreenBlink;
        tw->spareWord = kScreenBlinkFrames;
        break;
    case ScreenBlink:
        EmblemGetNumber.colour = tw->spareWord % kScreenBlinkPeriod < kScreenBlinkOn ? kWhite : kQuarterWhite;
        if (--tw->spareWord == 0) {
            EmblemGetNumber.colour = kWhite;
            tw->mode = ScreenFadeOut;
        }
        break;
    case ScreenFadeOut:
        tw->workFloatB -= kScreenFadeStep;
        if (tw->workFloatB < 0.0f) {
            EnableControl();
            FreeTask(task);
        }
        break;
    default: break;
    }
    // Shown in play as while paused, until it ends.
    if (task->exec == EmblemGetDisplayExec) DrawEmblemGetDisplay(task);
}

void DrawEmblemGetDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // Draws only when no logic pass is left, so the see-through layers are not laid over each
    // other several times. While waiting, the scale and alpha are not set up yet.
    if (LogicPassesLeft != 0 || tw->mode == ScreenWait) return;
    const float alpha = tw->workFloatB;
    const Vec3 centre = ScreenCentre();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // The dimmer keeps its full colour during the fade; alpha reaches only the picture and the
    // number.
    LateDrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, kDimmerDepth, kDimmerColour, 0);
    Sprite picture{{centre.x + tw->position.x, centre.y + tw->position.y, 0.0f}, tw->scale.x, tw->scale.y, 0,
                   &EmblemPictureTexlist, kPictureFrames};
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    LateDrawSpriteOnTop(&picture, 0, kPictureDepth, kPictureAttributes);
    LateDrawSpriteOnTop(&picture, 1, kPictureDepth, kPictureAttributes);
    ResetMaterial();
    // Fading a copy keeps the blink colour in the shared record intact; otherwise each draw would
    // multiply an alpha that was already reduced.
    HudNumberRecord shown = EmblemGetNumber;
    shown.colour = WithAlpha(shown.colour, alpha);
    DrawHudNumberRecord(&shown);
}

void EmblemGetDisplayDestructor(Task*) { ReleaseTexlistSafe(&EmblemPictureTexlist); }

// ---- the pickup display ----

Task* CreateEmblemPickup(const Vec3* position) {
    Task* task = CreateTask(kTaskMotionWork | kTaskWork, kDisplayTaskList, EmblemPickupExec);
    if (task == nullptr) return nullptr;
    // The position is copied because the field coin that passes it is removed while this display
    // still runs. Null puts the display at the origin.
    task->work->position = position ? *position : Vec3{0.0f, 0.0f, 0.0f};
    task->work->scale.x = 1.0f;
    task->work->objectFloat = 0.0f;
    task->display = DrawEmblemPickup;
    DisableControl();
    return task;
}

void EmblemPickupExec(Task* task) {
    TaskWork* tw = task->work;
    // Repeats the lock in every pass with the first player on the ground. It has to stay ahead of
    // the switch, or it would undo the EnableControl of the last pass.
    if (const TaskWork* p0 = PlayerTaskWorks[0]; p0 != nullptr && (p0->flags & kOnGround)) DisableControl();
    if (KillIfOutOfRange(task)) return;
    switch (tw->mode) {
    case PickupStart:
        tw->mode = PickupShow;
        tw->spareWord = 0;
        tw->workWordA = CountEmblems(&SaveBuffer);
        PlaySound(kEmblemSound, nullptr, 0, 0);
        EmblemPickupNumber.colour = kWhite;
        break;
    case PickupShow:
        tw->rotation.y = FacingCamera(tw->position);
        if (++tw->spareWord >= kPickupShowFrames) {
            tw->mode = PickupFade;
            tw->spareWord = 0;
        }
        break;
    case PickupFade:
        ++tw->spareWord;
        // A cycle of 12 passes: the number dims at the 6th and turns white again at the 12th,
        // where the counter restarts.
        if (tw->spareWord == kPickupBlinkDim) EmblemPickupNumber.colour = kQuarterWhite;
        if (tw->spareWord >= kPickupBlinkPeriod) {
            EmblemPickupNumber.colour = kWhite;
            tw->spareWord = 0;
        }
        // Until the value drops below -1 the coin keeps facing the camera and growing; the first
        // pass beyond that goes on to the unlock check.
        tw->objectFloat -= kPickupFadeStep;
        if (tw->objectFloat >= -1.0f) {
            tw->rotation.y = FacingCamera(tw->position);
            tw->scale.x += kPickupGrowStep;
            break;
        }
        tw->objectFloat = -1.0f;
        tw->mode = PickupUnlock;
        // The mode is already PickupUnlock here, so if a message starts the task stays and waits
        // for it. With no threshold reached, or no message started, it gives control back and ends
        // at once.
        if (CheckEmblemUnlockThreshold() && StartUnlockMessage()) break;
        EnableControl();
        FreeTask(task);
        break;
    case PickupUnlock:
        if (IsUnlockMessageActive() != 0) break;
        EnableControl();
        FreeTask(task);
        break;
    default: break;
    }
    // Shown in play as while paused, until it ends.
    if (task->exec == EmblemPickupExec) DrawEmblemPickup(task);
}

void DrawEmblemPickup(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetTexlist(EmblemModelTexlist());
    SaveAttrMasks();
    SetAttrMaskBits(kPickupMaterialAndBit, 0);
    // This value runs from 0 for the full coin to -1 for the faded one. Material and masks are put
    // back before the number is drawn, so the number does not fade with the coin.
    SetMaterial(tw->objectFloat, 0.0f, 0.0f, 0.0f);
    DrawCoin(tw->position, tw->rotation.y, tw->scale.x);
    ResetMaterial();
    RestoreAttrMasks();
    // The total is read in the PickupStart pass, so before that there is no count to show.
    if (tw->mode == PickupStart) return;
    EmblemPickupNumber.value = tw->workWordA;
    EmblemPickupNumber.x = ScreenCentre().x;
    EmblemPickupNumber.y = ScreenCentre().y + kPickupNumberY;
    DrawHudNumberRecord(&EmblemPickupNumber);
}

// ---- the field emblem ----

void InitEmblemObject(Task* task) {
    // Runs the emblem for its whole life, not just its set-up. The placement's scale.x carries the
    // emblem id and rotation.x the spin added in each pass.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const int32_t bit = FieldEmblemBit(tw->scale.x);
    // During a global stop the coin still turns, but it cannot be taken and its mode does not
    // change.
    if (GetGlobalStopFlags() != 0) {
        tw->rotation.y += tw->rotation.x;
        DrawEmblemObject(task);
        return;
    }
    switch (tw->mode) {
    case FieldSetUp:
        // A level without an emblem bit, or a bit already won, goes straight to FieldTaken and is
        // removed in the next pass. The sign test comes first so that -1 is never cast to a bit
        // number.
        tw->mode = bit < 0 || TestEmblemBit(&SaveBuffer, static_cast<uint32_t>(bit)) ? FieldTaken : FieldWaiting;
        task->display = DrawEmblemObject;
        task->destructor = FreeTaskThunk;
        if (InitCollision(task, &kEmblemShape, 1, kEmblemCollisionKind) && tw->collision) {
            tw->collision->radius = kEmblemRadius;
        }
        break;
    case FieldWaiting:
        if (const TaskWork* player = TouchingPlayer(tw)) {
            StartRumbleTimed(static_cast<int32_t>(player->objectWord & 0xFF), 0);
            // The bit goes in before the pickup display is created, since that display counts the
            // save: the 12th emblem then shows as 12. Leaving FieldWaiting in the same pass keeps
            // one touch from starting two displays.
            SetEmblemBit(&SaveBuffer, static_cast<uint32_t>(bit));
            tw->mode = FieldTaken;
            CreateEmblemPickup(&tw->position);
        }
        tw->rotation.y += tw->rotation.x;
        DrawEmblemObject(task);
        RegisterCollision(tw);
        break;
    case FieldTaken: KillObjectAndForget(task); break;
    default: break;
    }
}

void DrawEmblemObject(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    if (tw->mode != FieldWaiting) return; // a won emblem never shows again
    SetTexlist(EmblemModelTexlist());
    // The scale is fixed at 1 because this object's scale.x holds the id, not a size.
    DrawCoin(tw->position, tw->rotation.y, 1.0f);
}
