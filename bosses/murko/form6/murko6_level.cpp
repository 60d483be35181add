// Level 18: the fight on the platform above the clouds. The level task sets
// the fight up; the background draws the sky dome and the sliding cloud
// sheet far above; the cloud task keeps two fields of flickering puffs round
// the camera, drifting and swaying; the hint task helps a player who is stuck.
#include "bosses/murko/form6/murko6_level.h"
#include "bosses/murko/form6/murko6.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/murko.h"
#include "bosses/murko/murko_flags.h"
#include "bosses/wrap_position.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/message_boxes.h"
#include "objects/common/hints.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"

// Sets the view, draws the sky and clouds and times the hints for one boss level. SetMurko6Fog
// copies a row of this table into the shared fog, clip and scale globals; the sky routines switch
// to the far range to draw and put the stage range back afterwards. The cloud task moves two field
// records, and wraps, updates and draws them on each pass after its first. The hint task runs on
// its own counters and the shown flags. Row 0 serves every act but act 1, which takes row 1.
const Murko6ActRow Murko6ActRows[2] = {
    {1.0f, 2084.0f, 0xFF060605, 1, -1.0f, -7600.0f,
     {-1.0f, -1.0f, -1.0f}, {-2000.0f, -700.0f, -500.0f}, {0.96f, 0.96f, 0.96f}},
    {507.0f, 2470.0f, 0xFF050605, 1, -1.0f, -10000.0f,
     {-1.0f, -1.0f, -1.0f}, {-2000.0f, -700.0f, -500.0f}, {0.96f, 0.96f, 0.96f}},
};

Murko6Models Murko6Data;
uint8_t Murko6HintShown[4];
uint8_t Murko6HintActive = 0;

namespace {

// Storage for the two fields below, which hold pointers into these arrays along with the count, so
// the arrays and kCloudPuffCount must change together.
CloudPuff puffsA[kCloudPuffCount], puffsB[kCloudPuffCount];

enum LevelMode : int8_t { kLevelSetUp, kLevelRunning };

constexpr Angle kSkyYaw = 0xE000;
constexpr float kSheetHeight = 2300.0f;
// 8 x 255 = 2040. With the largest scroll value, 254, the sum is 2294, which still fits the
// int16_t texture coordinates.
constexpr int32_t kSheetRepeat = 2040; // eight textures across the sheet, in 1/255 units
constexpr int32_t kScrollStep = 2, kScrollWrap = 255;
constexpr float kDriftStep = 5.0f, kTileAcross = 800.0f;
constexpr float kSway = 100.0f, kBob = 20.0f;
constexpr Angle kSwayStep = 256, kBobStep = 512;
constexpr int32_t kHintHold = 600;
constexpr int32_t kHintVoices[4] = {184, 1959, 1962, 1964};

// The setting indexes the three-entry arrays of Murko6ActRow, so it is clamped to 0-2 first.
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }
int ActRow() { return CurrentAct == 1 ? 1 : 0; }
// The second field doubles the puffs from 50 to 100, so it runs only at clip level 0, the level
// with the farthest stage range.
bool BothFields() { return GetClipLevelSetting() == 0; }

// The hints' texts in English; the other languages' lists are the English
// ones until their translations are in.
const HintPage kHintFreeze[] = {{"\x07" "If only you could freeze Murko...\nTry and think of a way.", 180}, {nullptr, 0}};
const HintPage kHintBombs[] = {{"\x07" "Throw Malvorin's Grax Bombs\ninto Murko' mouth.", 180}, {nullptr, 0}};
// The control byte stands in a literal of its own because a hex escape takes every hex digit after
// it: joined up, the A of "Aim" would be read as part of the number.
const HintPage kHintFrog[] = {{"\x07" "Aim for the frog\nand cast your lure!", 180}, {nullptr, 0}};
const HintPage kHintClose[] = {{"\x07" "When Murko comes close to you,", 120},
                               {"\x07" "that's your chance to cast your lure!", 180},
                               {nullptr, 0}};

} // namespace

// Rows follow the numbers ChooseMurko6Hint returns, and kHintVoices and Murko6HintShown use the
// same order; columns are the text language, 0-4. A new hint needs an entry in all three.
static const HintPage* const Murko6HintTable[4][5] = {
    {kHintFreeze, kHintFreeze, kHintFreeze, kHintFreeze, kHintFreeze},
    {kHintBombs, kHintBombs, kHintBombs, kHintBombs, kHintBombs},
    {kHintFrog, kHintFrog, kHintFrog, kHintFrog, kHintFrog},
    {kHintClose, kHintClose, kHintClose, kHintClose, kHintClose},
};

// The 800 x 200 x 800 size is repeated as plain numbers in InitCloudPuffs, and its 800 again in
// kTileAcross; keep them equal.
CloudPuffField Murko6CloudFieldA = {{0, 0, 0}, {0, 0, 0}, {800.0f, 200.0f, 800.0f}, puffsA, kCloudPuffCount, 1.0f};
CloudPuffField Murko6CloudFieldB = {{0, 0, 0}, {0, 0, 0}, {800.0f, 200.0f, 800.0f}, puffsB, kCloudPuffCount, 1.0f};

// ---- the level task ----

void MurkoForm6LevelMain(Task* task) {
    // Done on every pass, before the mode is looked at.
    SetCameraFlag4(0);
    switch (task->work->mode) {
    case kLevelSetUp: InitMurkoForm6Level(task); break;
    case kLevelRunning: RunChildTasks(task); break;
    default: break;
    }
}

void InitMurkoForm6Level(Task* task) {
    SetMurko6Fog();
    StartMurkoLevel(task, CreateMurko6Boss, Murko6CloudTask, 3, Murko6HintShown, std::size(Murko6HintShown));
}

// The act's row by clip level into StageFog (CurrentStageFog), the far clip
// range BackgroundClipRange (FogEmulationRangeB, its far value lowered by
// 1000), StageClipRange (FogEmulationRangeA) and SkyScale (StageColourScale).
void SetMurko6Fog() {
    // In act 1 at clip level 2, for example, the fog runs from 507 to 2470, the stage range from
    // -1 to -500 and the background range from -1 to -10000 - 1000 = -11000.
    const Murko6ActRow& r = Murko6ActRows[ActRow()];
    const int clip = ClipRow();
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColour, r.fogMode};
    FogEmulationRangeB[0] = r.backgroundNear;
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear[clip];
    FogEmulationRangeA[1] = r.stageFar[clip];
    // One value goes to all three axes, so the dome keeps its proportions; DrawMurko6Sky passes
    // them to kvScale.
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[clip];
}

// ---- the sky ----

int32_t StepMurko6SkyScroll(int32_t scroll) {
    scroll -= kScrollStep;
    // Adding 255, one whole texture, keeps the picture in step across the wrap: 0 goes to -2 and
    // then 253, and 1 goes to 254.
    if (scroll < 0) scroll += kScrollWrap;
    return scroll;
}

void MurkoForm6Background(Task* task) {
    TaskWork* tw = task->work;
    // The first pass only installs the display routine; later passes draw from here. The scroll
    // steps on both paths.
    if (tw->mode == 0) {
        task->destructor = NullFunction;
        task->display = DrawMurko6Background;
        tw->mode = 1;
    } else {
        DrawMurko6Background(task);
    }
    // The sheet's scroll counter, in the low half of the second work word.
    tw->workSignedHalvesB[0] = static_cast<int16_t>(StepMurko6SkyScroll(tw->workSignedHalvesB[0]));
}

void DrawMurko6Background(Task* task) {
    // Acts outside 0-3 draw nothing, and act 3 gets the dome without the sheet.
    if (CurrentAct < 0 || CurrentAct > 3) return;
    DrawMurko6Sky();
    if (CurrentAct != 3) DrawMurko6CloudSheet(task->work->workSignedHalvesB[0]);
}

void DrawMurko6Sky() {
    // Leaves before any state is touched, so each change below always meets its restore. Nothing
    // is drawn while logic passes are still owed.
    if (LogicPassesLeft != 0 || Murko6Data.skyDome == nullptr) return;
    // The dome lies beyond the stage's far clip, so the background range is set for it; the last
    // line returns to the stage range for whatever draws next.
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    SaveDrawControl();
    ClearDrawControlBits(0x40);
    FogOff();
    SetTexlist(Murko6Data.skyTexlist);
    kvPushMatrix(nullptr);
    // Following the camera in x and z keeps the dome centred on the player's view, so it can never
    // be approached; its height stays fixed at 0.
    kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
    kvRotateY(nullptr, kSkyYaw);
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    DrawObject(Murko6Data.skyDome);
    kvPopMatrix1();
    FogOn();
    RestoreDrawControl();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void DrawMurko6CloudSheet(int32_t scroll) {
    if (LogicPassesLeft != 0 || Murko6Data.cloudSheet == nullptr) return;
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    // Only the V values, at odd indices, are rewritten. All four move by the same amount, so the
    // picture slides without stretching.
    if (int16_t* uv = Murko6Data.sheetUvs; uv != nullptr) {
        // V of pairs 0 and 2 runs eight textures ahead of pairs 1 and 3.
        uv[1] = static_cast<int16_t>(scroll + kSheetRepeat);
        uv[3] = static_cast<int16_t>(scroll);
        uv[5] = static_cast<int16_t>(scroll + kSheetRepeat);
        uv[7] = static_cast<int16_t>(scroll);
    }
    FogOff();
    SetTexlist(Murko6Data.skyTexlist);
    kvPushMatrix(nullptr);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Additive blending lets the sheet only brighten the sky behind it. The usual inverse-alpha
    // blend is put back after the draw.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(0.5f, 0.0f, 0.0f, 0.0f);
    kvTranslate(nullptr, CameraData.position.x, kSheetHeight, CameraData.position.z);
    kvScale(nullptr, 3.0f, 1.0f, 3.0f);
    DrawObject(Murko6Data.cloudSheet);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPopMatrix1();
    ResetMaterial();
    FogOn();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

// ---- the cloud puffs ----

void WrapPositionAroundCamera(CloudPuffField* field) {
    if (field != nullptr) WrapPositionAroundCamera(&field->base, &field->offset);
}

void InitCloudPuffs(CloudPuffField* field) {
    if (field == nullptr || field->puffs == nullptr) return;
    for (int32_t i = 0; i < field->puffCount; ++i) {
        CloudPuff& p = field->puffs[i];
        // Centred on zero: x and z fall within 400 either way and y within 100, which fills one
        // tile of the field.
        p.local.x = (Random01() - 0.5f) * 800.0f;
        p.local.y = (Random01() - 0.5f) * 200.0f;
        p.local.z = (Random01() - 0.5f) * 800.0f;
        p.size = Random01() * 0.2f + 1.0f;
        // Truncation picks one of the three puff frames: a draw of 0.5 gives 1.5 and so frame 1.
        p.texture = static_cast<int32_t>(Random01() * 3.0f);
        // One draw sets both values, so puffs start at different points of their flicker as well
        // as at different angles.
        p.spriteAngle = p.flicker = static_cast<int32_t>(Random01() * 65536.0f);
        p.world = {0.0f, 0.0f, 0.0f};
        // A puff starts invisible, since DrawCloudPuffs skips anything whose scaled alpha is under
        // 0.01.
        p.alpha = 0.0f;
    }
}

void DrawCloudPuffs(CloudPuffField* field) {
    if (LogicPassesLeft != 0 || field == nullptr || field->puffs == nullptr) return;
    if (field->alphaScale < 0.01f || Murko6Data.puffSprite == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // A local copy, because the shared sprite is const and the scale and angle change for each
    // puff.
    Sprite sprite = *Murko6Data.puffSprite;
    for (int32_t i = 0; i < field->puffCount; ++i) {
        const CloudPuff& p = field->puffs[i];
        const float a = p.alpha * field->alphaScale;
        if (a < 0.01f) continue;
        const ColorF colour{a, 1.0f, 1.0f, 1.0f};
        ApplyMaterialColor(&colour);
        // Wider than tall, to flatten the puff: size 1.1 draws at 1.32 by 0.88.
        sprite.scaleX = p.size * 1.2f;
        sprite.scaleY = p.size * 0.8f;
        sprite.angle = p.spriteAngle;
        LateDrawWorldSprite(&sprite, SpriteAtWorld{p.world}, p.texture, 0x33, 4);
    }
    ResetMaterial();
}

void DrawCloudPuffsA(Task*) { DrawCloudPuffs(&Murko6CloudFieldA); }

void Murko6CloudTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Remembers the act the task began in; once CurrentAct differs, the task frees itself and
        // must not touch its work again, hence the return.
        tw->spareByteB = static_cast<uint8_t>(CurrentAct);
        task->destructor = NullFunction;
        task->display = DrawCloudPuffsA;
        InitCloudPuffs(&Murko6CloudFieldA);
        if (BothFields()) InitCloudPuffs(&Murko6CloudFieldB);
        tw->mode = 1;
        return;
    }
    if (tw->spareByteB != static_cast<uint8_t>(CurrentAct)) {
        FreeTask(task);
        return;
    }
    const bool both = BothFields();
    for (CloudPuffField* field : {&Murko6CloudFieldA, &Murko6CloudFieldB}) {
        if (field == &Murko6CloudFieldB && !both) break;
        // The order matters: the wrap works out the field's offset from its base and the camera,
        // then the puffs are updated, then drawn. The base set further down takes effect on the
        // next pass.
        WrapPositionAroundCamera(field);
        UpdateCloudPuffs(field);
        DrawCloudPuffs(field);
    }
    // Drift along z a tile at a time; sway along x; bob each field its own way.
    float z = tw->position.z + kDriftStep;
    // The step back equals the tile's width, so the repeating field shows no jump: 800 is kept,
    // and the next step's 805 becomes 5.
    if (z > kTileAcross) z -= kTileAcross;
    tw->position.z = z;
    Murko6CloudFieldA.base.z = Murko6CloudFieldB.base.z = z;
    // With 65536 units to a turn, a step of 256 makes one sway of 100 either way in 256 passes;
    // the bob's step of 512 takes 128 passes.
    Murko6CloudFieldA.base.x = Murko6CloudFieldB.base.x = kvCos(tw->rotation.y) * kSway;
    Murko6CloudFieldA.alphaScale = Murko6CloudFieldB.alphaScale = 1.0f;
    tw->rotation.y += kSwayStep;
    Murko6CloudFieldA.base.y = kvSin(tw->rotation.x) * kBob;
    // Cosine against field A's sine puts the two bobs a quarter turn apart, so the fields don't
    // rise and fall together.
    if (both) Murko6CloudFieldB.base.y = kvCos(tw->rotation.x) * kBob;
    tw->rotation.x += kBobStep;
}

// ---- hints ----

int ChooseMurko6Hint(int32_t character, int32_t passes, int32_t retries, float hitPoints) {
    int hint = -1;
    if (character == Character::Zibex || character == Character::Brakklod) {
        if (retries >= 1 || (passes > 5400 && hitPoints >= 6.0f)) hint = 0;
        // Tested second so that it overrides hint 0: with 7300 passes and 4 hit points left the
        // answer is 1, even after a retry. With 2 hit points and no retry neither test passes and
        // the answer stays -1.
        if (passes > 7200 && hitPoints >= 3.0f) hint = 1;
        // The bombs' hint names the villain's bombs, which only Zibex's fight drops.
        if (hint == 1 && character == Character::Brakklod) return -1;
    } else if (character == Character::Gub) {
        // Gub has a hint from the first pass: 2 at first, then 3 after a retry or once 7200 passes
        // have gone by.
        hint = (retries >= 1 || passes > 7200) ? 3 : 2;
    }
    return hint;
}

void Murko6HintTask(Task* task) {
    TaskWork* tw = task->work;
    int32_t& hold = tw->objectInt;
    int32_t& passes = tw->workIntA;
    // Counted before the hold test, so time spent showing a hint still counts towards the next
    // one.
    ++passes;
    // The active flag rises on the pass after a hint starts and stays up for the 600 passes of the
    // hold; no other hint can start meanwhile.
    if (hold > 0) {
        --hold;
        Murko6HintActive = 1;
        return;
    }
    Murko6HintActive = 0;
    const int hint = ChooseMurko6Hint(CurrentCharacter, passes, GetStageRetryCount(), BossHitPoints);
    // Each hint is given once while its flag stands. A hint already shown ends the pass here until
    // the choice moves on to another.
    if (hint < 0 || Murko6HintShown[hint]) return;
    Murko6HintShown[hint] = 1;
    hold = kHintHold;
    // The unsigned comparison sends any language above 4, and a negative one too, to the last
    // column.
    ShowHintMessages(Murko6HintTable[hint][std::min<uint32_t>(TextLanguage, 4)], kHintVoices[hint]);
}
