// Level 16: the level task sets the fight up, the background keeps the
// hall's clear colours and view distances, the pillar task draws the
// sixteen pillars and fades those that stand between the camera and the
// player, the hint task helps a player who is stuck, and the chandelier and
// the table are the hall's two placed objects.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form2/murko2.h"
#include "bosses/murko/murko_players.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/message/fonts.h"
#include "objects/common/hints.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/message_boxes.h"
#include "objects/common/object_helpers.h"
#include "objects/common/save_point.h"
#include "objects/effects/draw_helpers.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"

// Runs the hall around the second water fight, from fog and pillars to hints and props.
// SetMurko2Fog must run before Murko2Background, since it fills the two clip ranges the background
// switches between. InitMurko2Pillars needs the land table already bound, because it finds each
// pillar's land entry by the address of its node. The chandelier moves on each logic pass, but the
// drawing started from the exec functions waits for the pass where LogicPassesLeft is 0. The three
// rows below are equal, so the clip level makes no difference until they are given different
// values.
const Murko2ActRow Murko2ActRows[3] = {
    {198.0f, 1676.0f, 0xFFF5EAB7, 1, -1.0f, -1000.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
    {198.0f, 1676.0f, 0xFFF5EAB7, 1, -1.0f, -1000.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
    {198.0f, 1676.0f, 0xFFF5EAB7, 1, -1.0f, -1000.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
};

// Slot i belongs to Murko2Data.pillars[i]. A null entry means no land entry was found for it, and
// the drawing skips that slot. Alpha stays between 0.5 and 1.
Murko2Pillar Murko2Pillars[kMurko2PillarCount];
// While this is 0 the pillars return to full opacity, whatever the camera sees. InitMurko2Pillars
// clears it.
uint8_t Murko2PillarFadeOn = 0;
// One flag per hint, in the order of Murko2HintTable. A set flag keeps ChooseMurko2Hint from
// picking that hint again.
uint8_t Murko2HintShown[3];

namespace {

enum LevelMode : int8_t { kLevelSetUp, kLevelRunning, kLevelEnding };

constexpr float kFadeStep = 0.1f;
constexpr float kNearCamera = 15.0f;
// Counted in runs of Murko2HintTask: after a hint, the next 600 runs return early and the 601st
// may choose again.
constexpr int32_t kHintHold = 600;
constexpr int32_t kHintAfter = 3600;
constexpr int32_t kChandelierSound = 352;
constexpr float kSwingAmplitude = 7281.0f;
constexpr int32_t kSwingStep = 1092;
// Applied once per logic pass, so the swing halves in about 46 passes: 7281 falls to roughly 3640.
constexpr float kSwingDamping = 0.985f;
constexpr float kTableTopHeight = 7.5f;

// The clamp keeps an out-of-range setting inside the three rows of Murko2ActRows.
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }

// The hints' texts in English; the other languages' lists are the English
// ones until their translations are in.
const HintPage kHintHead[] = {{"\x07" "Aim for Murko' head\nwhen he's off guard!", 180}, {nullptr, 0}};
const HintPage kHintCore[] = {{"\x07" "Glide or use your spin attack,\ninstead of punching, to attack the core!", 180},
                              {nullptr, 0}};
const HintPage kHintBubbles[] = {{"\x07" "You can punch the small\nbubbles of water!", 180}, {nullptr, 0}};
constexpr int32_t kHintVoices[3] = {181, 1957, 182};

// The chandelier's collision: one cylinder hanging below its point.
const CollisionEntry kChandelierShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, -12.0f, 0.0f}, 12.0f, 7.0f,
                                         0.0f, 0, {0, 0, 0}};
// Offsets from the hanging point, on a rough circle of radius 12.5. They are drawn inside the
// chandelier's own matrix, so the flames tilt with it.
const Vec3 kFlamePoints[6] = {{-12.5f, -3.0f, 0.0f}, {-6.0f, -3.0f, -11.0f}, {6.0f, -3.0f, -11.0f},
                              {12.0f, -3.0f, 0.0f},  {6.0f, -3.0f, 11.0f},   {-6.0f, -3.0f, 11.0f}};

float Distance(const Vec3& a, const Vec3& b) { return std::sqrt(DistanceSquared3(&a, &b)); }

// The player's and the pillar's screen x, relative to the screen's centre.
float ScreenX(const Vec3& p) {
    float out[2];
    kvProjectToScreen(&kvSavedViewMatrix, &p, out);
    return out[0] - kvProjection.centreX;
}

} // namespace

// Rows are hints and columns are text languages. The row order must match kHintVoices,
// Murko2HintShown and the numbers ChooseMurko2Hint returns.
static const HintPage* const Murko2HintTable[3][5] = {
    {kHintHead, kHintHead, kHintHead, kHintHead, kHintHead},
    {kHintCore, kHintCore, kHintCore, kHintCore, kHintCore},
    {kHintBubbles, kHintBubbles, kHintBubbles, kHintBubbles, kHintBubbles},
};

// The work's mode picks the step, and modes other than set-up and ending only clear the camera
// flag. The ending branch does not change the mode itself, so it repeats for as long as the mode
// stays there.
void Murko2LevelTask(Task* task) {
    SetCameraFlag4(0);
    switch (task->work->mode) {
    case kLevelSetUp: InitMurko2Level(task); break;
    case kLevelEnding:
        DestroyMusicTask();
        FogOff();
        break;
    default: break;
    }
}

// The fog comes first; the boss and pillar creators are then handed to StartMurkoLevel as
// callbacks, along with the hint flags and their count.
void InitMurko2Level(Task* task) {
    SetMurko2Fog();
    StartMurkoLevel(task, CreateMurko2Boss, InitMurko2Pillars, 1, Murko2HintShown, std::size(Murko2HintShown));
}

// The act's row by clip level into StageFog (CurrentStageFog), the far clip
// range BackgroundClipRange (FogEmulationRangeB, its far value lowered by
// 1000) and StageClipRange (FogEmulationRangeA); the hall has no sky, so its
// SkyScale of 1 changes nothing the game draws.
void SetMurko2Fog() {
    const Murko2ActRow& r = Murko2ActRows[ClipRow()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColour, r.fogMode};
    FogEmulationRangeB[0] = r.backgroundNear;
    // With the present rows -1000 becomes -2000, so the background's range reaches further than
    // the stage's, which stays at -1000.
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
}

// The background range applies only inside this task. The stage range is put back at the end, so
// whatever draws afterwards gets the stage's clipping.
void Murko2Background(Task* task) {
    TaskWork* tw = task->work;
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (tw->mode == 0) {
        SetClearColor(0x001040, 0x401074, 0x807474);
        tw->mode = 1;
    }
    if (tw->mode == 0 || tw->mode == 1) {
        FogOff();
        kvPushMatrix(nullptr);
        kvPopMatrix1();
        FogOn();
    } else if (tw->mode == 2) {
        // Going back to mode 0 makes the next run set the clear colours again, so mode 2 serves as
        // a request to refresh them.
        tw->mode = 0;
    }
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

// ---- pillars ----

void InitMurko2Pillars(Task* task) {
    LandTable* land = LandTableSlots[Level::Murko2 * kLandActCount];
    for (int i = 0; i < kMurko2PillarCount; ++i) {
        Murko2Pillars[i] = {nullptr, 1.0f};
        if (land == nullptr || land->entries == nullptr) continue;
        for (int e = 0; e < land->entryCount; ++e) {
            if (land->entries[e].object == Murko2Data.pillars[i]) {
                Murko2Pillars[i].entry = &land->entries[e];
                break;
            }
        }
    }
    task->exec = Murko2PillarExec;
    task->display = DrawMurko2Pillars;
    Murko2PillarFadeOn = 0;
}

void Murko2PillarExec(Task* task) {
    // The fade advances inside the drawing, so it moves once per drawn frame here and not once per
    // logic pass.
    if (LogicPassesLeft == 0) DrawMurko2Pillars(task);
}

// Returns the alpha change for one pillar, where dp is the camera's distance to the player and de
// its distance to the pillar. The last test fades a pillar when it and the player both lie near
// the middle of the screen, with margins that shrink with distance. With projection 500, de 50 and
// dp 100, r is 150 + 25 = 175; screen offsets of 60 and -20 give s = 80, so the pillar fades.
float Murko2PillarStep(float dp, float de, float entryX, float playerX, float projection) {
    // A pillar this close fades even if the player is nearer. The early return also keeps de away
    // from zero in the division below.
    if (de < kNearCamera) return -kFadeStep;
    // A pillar at the player's distance or beyond cannot hide the player. Past this line dp is
    // greater than de, so it is a valid divisor too.
    if (dp <= de) return kFadeStep;
    const float s = std::fabs(entryX) + std::fabs(playerX);
    const float r = projection * 15.0f / de + projection * 5.0f / dp;
    return r > s ? -kFadeStep : kFadeStep;
}

void DrawMurko2Pillars(Task*) {
    // The material colour replaces the pillars' own: white, at the fade's
    // alpha, with blending on.
    SaveDrawControl();
    SetDrawControlBits(kDrawControlConstReplace);
    SaveAttrMasks();
    SetAttrMaskBits(0, 0x100000);
    SetTexlist(Murko2Data.hallTexlist);
    const TaskWork* player = MurkoPlayerWork(0);
    for (Murko2Pillar& p : Murko2Pillars) {
        if (p.entry == nullptr || p.entry->object == nullptr) continue;
        // Opaque is the default direction, so pillars recover when the fade is off or when there
        // is no camera or player to measure from.
        float step = kFadeStep;
        if (Murko2PillarFadeOn && CameraView != nullptr && player != nullptr) {
            const Vec3 centre{p.entry->x, p.entry->y, p.entry->z};
            const float dp = Distance(CameraView->position, player->position);
            const float de = Distance(CameraView->position, centre);
            step = Murko2PillarStep(dp, de, ScreenX(centre), ScreenX(player->position), kvProjection.scale);
        }
        // Going from 1 to 0.5 takes five draws, and a hiding pillar never drops below half
        // opacity.
        p.alpha = std::clamp(p.alpha + step, 0.5f, 1.0f);
        const ColorF colour{p.alpha, 1.0f, 1.0f, 1.0f};
        ApplyMaterialColor(&colour);
        // A see-through pillar goes to the late drawing, so that what stands behind it is there to
        // blend with; an opaque one is drawn at once.
        if (p.alpha < 1.0f)
            LateDrawObjectCulled(p.entry->object, 0, 1.0f);
        else
            DrawObjectCulled(p.entry->object, 1.0f);
    }
    ResetMaterial();
    RestoreAttrMasks();
    RestoreDrawControl();
}

// ---- hints ----

int ChooseMurko2Hint(int32_t passes, int32_t retries, float hitPoints) {
    int hint = -1;
    if (!Murko2HintShown[0] && (retries >= 1 || (passes > kHintAfter && hitPoints >= 4.0f))) hint = 0;
    if (!Murko2HintShown[1] && retries >= 1 && passes > kHintAfter && hitPoints >= 4.0f) hint = 1;
    if (!Murko2HintShown[2] && retries >= 1 && hitPoints <= 2.0f) hint = 2;
    return hint;
}

void Murko2HintTask(Task* task) {
    TaskWork* tw = task->work;
    int32_t& hold = tw->objectInt;
    int32_t& passes = tw->workIntA;
    // Counted before the hold is checked, so time spent waiting after a hint still counts towards
    // kHintAfter.
    ++passes;
    if (hold > 0) {
        --hold;
        return;
    }
    const Murko2BodyWork* w = Murko2Boss != nullptr ? Murko2Work(Murko2Boss) : nullptr;
    const int hint = ChooseMurko2Hint(passes, GetStageRetryCount(), w != nullptr ? w->body.hitPoints : 0.0f);
    if (hint < 0) return;
    Murko2HintShown[hint] = 1;
    hold = kHintHold;
    // Language numbers above 4 use the last column; a negative one would convert to a large
    // unsigned value and land there as well.
    ShowHintMessages(Murko2HintTable[hint][std::min<uint32_t>(TextLanguage, 4)], kHintVoices[hint]);
}

// ---- the chandelier ----

void ChandelierInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kChandelierShape, 1, 5);
    tw->objectPtr = Murko2Data.chandelier;
    tw->workPtrB = Murko2Data.hallTexlist;
    // The swing goes with the task: the chandelier is placed again each
    // time the player comes back in range.
    task->destructor = FreeSmallWorkBuffer;
    // The zeroed record starts the chandelier at rest, with no amplitude and no phase.
    if (task->smallWork != nullptr) SetSmallWorkRecord(task, AllocMemoryZero(1, sizeof(ChandelierSwing)));
    task->exec = ChandelierExec;
    task->display = DrawChandelier;
}

// A hit sets the swing's direction and restarts it; every pass then advances the phase and damps
// both amplitudes. DrawChandelier is called each time but returns early unless this is the last
// pass.
void ChandelierExec(Task* task) {
    TaskWork* tw = task->work;
    auto* swing = SmallWorkRecord<ChandelierSwing>(task);
    if (swing == nullptr) return;
    CollisionInfo* info = tw->collision;
    if (info != nullptr && info->hitCount > 0 && info->hits[0].other != nullptr) {
        // Sound and rumble are for a chandelier that has almost stopped. After a hit straight
        // along x, the sum needs about 740 passes to fall below 0.1, so contact during that time
        // only restarts the swing.
        if (std::fabs(swing->amplitudeX + swing->amplitudeZ) < 0.1f) {
            PlaySoundAtPos(kChandelierSound, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
            StartRumbleTimed(0, 0);
        }
        const Vec3& hitter = info->hits[0].other->position;
        const float a = std::atan2(hitter.z - tw->position.z, hitter.x - tw->position.x);
        // The direction to the hitter splits one fixed strength over two axes: a hitter straight
        // along x gives 7281 and 0, and one halfway between x and z gives about 5148 each.
        swing->amplitudeX = std::cos(a) * kSwingAmplitude;
        swing->amplitudeZ = std::sin(a) * kSwingAmplitude;
        // The cosine peaks at phase 0, so the swing begins close to its full lean and not from the
        // upright position.
        swing->phase = 0;
    }
    RegisterCollision(tw);
    swing->phase += kSwingStep;
    swing->amplitudeX *= kSwingDamping;
    swing->amplitudeZ *= kSwingDamping;
    DrawChandelier(task);
}

// Draws the tilted tree and its flames inside one matrix, then the glow and the flash from the
// untilted position. Blend modes, masks and material are changed on the way and set again before
// the flash.
void DrawChandelier(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    auto* swing = SmallWorkRecord<ChandelierSwing>(task);
    auto* tree = static_cast<ObjectNode*>(tw->objectPtr);
    if (swing == nullptr || tree == nullptr) return;
    const auto sx = static_cast<int32_t>(kvCos(swing->phase) * swing->amplitudeX);
    const auto sz = static_cast<int32_t>(kvCos(swing->phase) * swing->amplitudeZ);
    SetTexlist(static_cast<TexList*>(tw->workPtrB));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z + sz != 0) kvRotateZ(nullptr, tw->rotation.z + sz);
    if (tw->rotation.x + sx != 0) kvRotateX(nullptr, tw->rotation.x + sx);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    LateDrawObjectCulled(tree, 0, 1.0f);
    // One plus one adds the flames to the picture, so they can only brighten what is behind them.
    // This comes after the tree, which uses the blending already in force.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const ColorF flame{0.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&flame);
    static const SpriteFrame* frames = nullptr;
    Sprite sprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, Murko2Data.effectTexlist, frames};
    if (Murko2Data.effectTexlist != nullptr && Murko2Data.effectTexlist->count > 0) {
        static SpriteFrame flameFrame[1] = {{6, 8, 3, 8, 0, 0, 255, 255, 0, 0}};
        sprite.frames = flameFrame;
        for (const Vec3& p : kFlamePoints) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, p.x, p.y, p.z);
            LateDrawWorldSprite(&sprite, SpriteInModel{}, 0, 0x32, 4);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
    // The glow on the floor under the swung hanging point.
    const float lean = 12.0f;
    // The swing matrix is gone by now, so the glow stays flat at height 1 and only slides, by at
    // most 12 units on each axis.
    const float ox = kvSin(sz) * -lean, oz = kvSin(sx) * lean;
    SaveDrawControl();
    SetDrawControlBits(0x14);
    SaveAttrMasks();
    kvSetAttrMasks(0x3FFFFFF, 0x24100000);
    const ColorF glow{-0.4f, -0.4f, -0.4f, -0.4f};
    ApplyMaterialColor(&glow);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x + ox, 1.0f, tw->position.z + oz);
    if (Murko2Data.glow != nullptr) LateDrawObjectCulledDefault(Murko2Data.glow, 4);
    kvPopMatrix1();
    RestoreAttrMasks();
    RestoreDrawControl();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    const Vec3 flash{tw->position.x, tw->position.y - 3.0f, tw->position.z};
    DrawCameraFacingFlash(&flash);
}

// ---- the table ----

void TableInit(Task* task) {
    TaskWork* tw = task->work;
    tw->objectPtr = Murko2Data.table;
    tw->workPtrB = Murko2Data.hallTexlist;
    // Exec and display share one function, as the table has no motion to update.
    task->exec = DrawTable;
    task->display = DrawTable;
    task->destructor = NullFunction;
}

void DrawTable(Task* task) {
    if (LogicPassesLeft != 0) return;
    // This comes before any use of the work, because the task may be ended here. The check runs
    // only on the last logic pass, like the rest of the function.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ClearObjectHitFlags(tw, nullptr);
    auto* tree = static_cast<ObjectNode*>(tw->objectPtr);
    if (tree == nullptr) return;
    SetTexlist(static_cast<TexList*>(tw->workPtrB));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(tree, 1.0f);
    kvPopMatrix1();
    if (Murko2Data.tableTop == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + kTableTopHeight, tw->position.z);
    // The piece on top turns with the camera's yaw instead of the table's, so it shows the same
    // side from wherever the camera stands. That is why it has a matrix of its own.
    if (CameraView != nullptr && CameraView->rotation.y != 0) kvRotateY(nullptr, CameraView->rotation.y);
    DrawModelCulled(Murko2Data.tableTop, 1.0f);
    kvPopMatrix1();
}
