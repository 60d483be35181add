#include "fields/orlumbra/scene_changes.h"

#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "host/trace.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

Task* ActiveWindEntrance = nullptr;

float& TunnelLift(TaskWork* tw) { return tw->objectFloat; }
uint16_t& TunnelCount(TaskWork* tw) { return tw->spareWord; }
uint32_t& WindFrame(TaskWork* tw) { return tw->workWordA; }

namespace {

// ---- the coded entrances ----

constexpr int16_t kNone = -1;

// One way in: the code, who may take it and when, and where it leads (an
// entrance of -1 leaves the entrance as it is).
struct EntranceRow {
    uint8_t code;
    uint8_t character;
    int16_t needs;          // this flag must be set (none: always)
    int16_t unlessSet;      // ... but not while this one is set
    int16_t unlessClear;    //     and this one clear
    uint8_t level, act;
    int8_t entrance;
};

constexpr uint8_t Z = Character::Zibex, T = Character::Torvy, B = Character::Brakklod, R = Character::Ryn,
                  Q = Character::Q702, G = Character::Gub;
constexpr uint8_t kCindrel = Level::Cindrel, kGlacimor = Level::Glacimor, kForgemaw = Level::Forgemaw,
                  kOrlumbra = Level::Orlumbra, kVinecrypt = Level::Vinecrypt, kDunmarro = Level::Dunmarro;

constexpr EntranceRow kEntrances[] = {
    {0, Z, StoryFlag::ZibexCindrelWay, kNone, kNone, kCindrel, 0, -1},
    {0, B, StoryFlag::BrakklodCindrelWay, kNone, kNone, kCindrel, 2, -1},
    {0, Q, StoryFlag::Q702CindrelWay, kNone, kNone, kCindrel, 1, -1},
    {1, Z, kNone, StoryFlag::ZibexClearedGlacimor, StoryFlag::ZibexClearedLumifair, kGlacimor, 0, -1},
    {1, T, kNone, StoryFlag::TorvyClearedGlacimor, StoryFlag::TorvyClearedAerolune, kGlacimor, 2, -1},
    {1, G, kNone, StoryFlag::GubClearedGlacimor, StoryFlag::GubClearedTidemarl, kGlacimor, 3, -1},
    {2, Q, kNone, kNone, kNone, kForgemaw, 2, -1},
    {3, Z, StoryFlag::ZibexForgemawWay, kNone, kNone, kForgemaw, 0, -1},
    {3, R, StoryFlag::RynForgemawWay, kNone, kNone, kForgemaw, 0, -1},
    {4, Z, kNone, kNone, kNone, kOrlumbra, 2, 4},
    {4, R, kNone, kNone, kNone, kOrlumbra, 2, 4},
    {4, Q, StoryFlag::Q702OrlumbraAct2Way, kNone, kNone, kOrlumbra, 2, 4},
    {5, Z, StoryFlag::ZibexOrlumbraAct3Way, kNone, kNone, kOrlumbra, 3, 0},
    {5, R, StoryFlag::RynOrlumbraAct3Way, kNone, kNone, kOrlumbra, 3, 0},
    {5, Q, StoryFlag::Q702OrlumbraAct3Way, kNone, kNone, kOrlumbra, 3, 0},
    {6, Z, StoryFlag::ZibexVinecryptWay, kNone, kNone, kVinecrypt, 0, -1},
    {7, B, StoryFlag::BrakklodVinecryptWay, kNone, kNone, kVinecrypt, 1, -1},
    {8, Z, StoryFlag::TorvyClearedDunmarro, kNone, kNone, kDunmarro, 0, -1},
    {8, T, kNone, kNone, kNone, kDunmarro, 0, -1},
};

bool Holds(const EntranceRow& row) {
    if (row.needs != kNone && !GetEventFlag(row.needs)) return false;
    if (row.unlessSet != kNone && GetEventFlag(row.unlessSet) && !GetEventFlag(row.unlessClear)) return false;
    return true;
}

void SceneChangeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (IsEventRunning()) return;
    TaskWork* tw = task->work;
    if (IsPlayer0InCylinder(&tw->position, tw->scale.x, tw->scale.y) && TryStageEntrance(tw->rotation.x)) {
        KillObjectAndForget(task);
    }
}

// ---- the tunnels ----

// The push up a tunnel: its lift, less the higher the player already is.
void PushPlayerUp(const TaskWork* tw, float lift) {
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    float push = lift - (player->position.y - tw->position.y) * 0.02f;
    if (push < 0.01f) push = 0.01f;
    RequestPlayerAction11(0, 0.0f, push, 0.0f);
}

// Throws the open tunnel's leaves, sprites and debris.
void Blow(TaskWork* tw) {
    const uint32_t frame = WindFrame(tw);
    const Vec3& p = tw->position;
    SpawnWindLeaf(p.x, p.y - 20.0f, p.z, 40.0f);
    if (frame % 2 == 0) SpawnWindSprite(tw, 30.0f);
    if (frame % 4 == 0) SpawnWindDebris(p.x, p.y - 20.0f, p.z, 30.0f);
}

// The tunnel test: true on the frame that completes the stay inside.
bool TunnelTakes(TaskWork* tw, float lift) {
    if (!IsPlayer0InCylinder(&tw->position, kTunnelRadius, kTunnelHalfHeight)) {
        TunnelCount(tw) = 0;
        return false;
    }
    PushPlayerUp(tw, lift);
    return TunnelCount(tw)++ == kTunnelFrames;
}

enum class Updraft { ToAct1, ToAct0 };

void UpdraftStep(Task* task, Updraft which) {
    TaskWork* tw = task->work;
    if (which == Updraft::ToAct1) {
        ++WindFrame(tw);
        Blow(tw);
    }
    const bool inside = IsPlayer0InCylinder(&tw->position, kTunnelRadius, kTunnelHalfHeight);
    if (!inside && which == Updraft::ToAct0) TunnelLift(tw) = kTunnelLift;
    if (TunnelTakes(tw, TunnelLift(tw))) {
        SetEntrance(which == Updraft::ToAct1 ? 0 : 1);
        SetNextLevelAndAct(static_cast<uint8_t>(Level::Orlumbra), which == Updraft::ToAct1 ? 1 : 0);
        ResetCameraFlags();
    }
    if (inside && which == Updraft::ToAct0 && TunnelCount(tw) > kTunnelFrames) TunnelLift(tw) -= 0.02f;
}

void UpdraftToAct1Exec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    UpdraftStep(task, Updraft::ToAct1);
}

void UpdraftToAct0Exec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    UpdraftStep(task, Updraft::ToAct0);
}

void StartUpdraft(Task* task, TaskFunc exec) {
    TaskWork* tw = task->work;
    TunnelLift(tw) = kTunnelLift;
    TunnelCount(tw) = 0;
    WindFrame(tw) = 0;
    tw->mode = 1;
    task->display = NullFunction;
    task->exec = exec;
}

// ---- the whirlwind ----

constexpr float kWhirlLiftCap = 0.5f;
constexpr int8_t kWhirlClosed = 1, kWhirlOpen = 2;

int32_t& WhirlPhase(TaskWork* tw) { return tw->workIntB; }

void ForgetWhirlwind(Task* task) {
    if (ActiveWindEntrance == task) ActiveWindEntrance = nullptr;
}

// The leaves of the closed whirl rise to this height and sink below it.
float& LeafTurnHeight(TaskWork* tw) { return tw->objectFloat; }
int16_t& LeafLife(TaskWork* tw) { return tw->spareHalf; }

void CreateWhirlLeaf(const TaskWork* whirl) {
    Task* leaf = CreateTask(kTaskWork, 3, WhirlLeafExec);
    if (leaf == nullptr) return;
    TaskWork* lw = leaf->work;
    lw->position = {whirl->position.x + (2.0f * Random01() - 1.0f) * 15.0f, whirl->position.y,
                    whirl->position.z + (2.0f * Random01() - 1.0f) * 15.0f};
    LeafTurnHeight(lw) = whirl->position.y + 20.0f;
}

void WhirlwindExec(Task* task) {
    TaskWork* tw = task->work;
    ++WindFrame(tw);
    if (tw->mode == kWhirlClosed) {
        if (WindFrame(tw) % 8 == 0) CreateWhirlLeaf(tw);
        WhirlPhase(tw) += 2048;
        TunnelLift(tw) += (kvSin(WhirlPhase(tw)) + 1.0f) * 0.05f;
        if (TunnelLift(tw) > kWhirlLiftCap) TunnelLift(tw) = kWhirlLiftCap;
        if (IsPlayer0InCylinder(&tw->position, kTunnelRadius, kWhirlHalfHeight)) {
            RequestPlayerAction11(0, 0.0f, TunnelLift(tw), 0.0f);
        }
        if (IsWindEntranceOpen()) {
            SetWindEntranceFlag();
            tw->mode = kWhirlOpen;
            host::trace::event("field", "whirlwind open");
        }
        return;
    }
    Blow(tw);
    if (TunnelTakes(tw, TunnelLift(tw))) {
        const bool torvy = GetCurrentCharacter() == static_cast<uint32_t>(Character::Torvy);
        SetNextLevelAndAct(static_cast<uint8_t>(Level::Gusteryn), torvy ? 2 : 0);
    }
}

// A second whirlwind waits here while the first one lives.
void WhirlwindWaits(Task* task) {
    TaskWork* tw = task->work;
    ++WindFrame(tw);
    if (ActiveWindEntrance != nullptr && ActiveWindEntrance != task) return;
    ActiveWindEntrance = task;
    WindFrame(tw) = 0;
    WhirlPhase(tw) = 0;
    TunnelLift(tw) = 0.0f;
    TunnelCount(tw) = 0;
    task->destructor = ForgetWhirlwind;
    task->display = NullFunction;
    tw->mode = kWhirlClosed;
    task->exec = WhirlwindExec;
}

// ---- the thrown pieces ----

ObjectNode* LeafTree() { return Orlumbra.objects[kOlLeafObject]; }

void DrawPiece(const ObjectNode* tree, const TaskWork* tw, float scale, bool leafOrder) {
    if (tree == nullptr || tree->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (leafOrder) {
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    } else {
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    }
    kvScale(nullptr, scale, scale, scale);
    LateDrawModelCulled(static_cast<Model*>(tree->model), 0, scale);
    kvPopMatrix1();
}

// A leaf's spin rates and drift, in its work.
int16_t& SpinRateA(TaskWork* tw) { return tw->workSignedHalvesA[0]; }
int16_t& SpinRateB(TaskWork* tw) { return tw->workSignedHalvesA[1]; }
constexpr float kLeafSpinRange = 3276.8f;

float Spread(float a) { return (2.0f * Random01() - 1.0f) * a; }
int32_t FullTurn() { return static_cast<int32_t>(Random01() * 65536.0f); }

void SpawnPiece(float x, float y, float z, float spread, uint8_t object, int16_t life, float scale, float rise) {
    Task* piece = CreateTask(kTaskWork, 6, WindPieceExec);
    if (piece == nullptr) return;
    TaskWork* pw = piece->work;
    pw->position = {x + Spread(spread), y, z + Spread(spread)};
    pw->spareByteA = object;
    LeafLife(pw) = life;
    pw->scale = {scale, rise, 0.0f};
    pw->rotation = {FullTurn(), FullTurn(), 0};
    SpinRateA(pw) = static_cast<int16_t>(Spread(1024.0f));
    SpinRateB(pw) = static_cast<int16_t>(Spread(1024.0f));
}

void RisingSpriteUpdate(SpriteNode* n, SpriteGroup*) {
    if (n->userHalf == 0) {
        ResetSprite(n);
        return;
    }
    --n->userHalf;
    n->angle += n->angle <= 0 ? -64 : 64;
    n->position.y += n->userFloats[0];
}

} // namespace

int32_t TryStageEntrance(int32_t code) {
    const uint32_t character = GetCurrentCharacter();
    for (const EntranceRow& row : kEntrances) {
        if (row.code != code || row.character != character || !Holds(row)) continue;
        ResetCameraFlags();
        if (row.entrance >= 0) SetEntrance(row.entrance);
        SetNextLevelAndAct(row.level, row.act);
        return 1;
    }
    return 0;
}

void SceneChangeMain(Task* task) {
    task->work->mode = 1;
    task->display = NullFunction;
    task->exec = SceneChangeExec;
}

void UpdraftToAct1Main(Task* task) { StartUpdraft(task, UpdraftToAct1Exec); }
void UpdraftToAct0Main(Task* task) { StartUpdraft(task, UpdraftToAct0Exec); }

void WhirlwindEntranceMain(Task* task) {
    task->work->mode = 0;
    task->display = NullFunction;
    task->exec = WhirlwindWaits;
    WhirlwindWaits(task);
}

void SpawnWindLeaf(float x, float y, float z, float spread) {
    SpawnPiece(x, y, z, spread, kOlLeafObject, 40, (Random01() + 1.0f) * 4.0f, Random01() * 0.5f + 1.5f);
}

void SpawnWindDebris(float x, float y, float z, float spread) {
    const auto object = static_cast<uint8_t>(Random01() * 3.0f);
    SpawnPiece(x, y, z, spread, object, 80, (Random01() + 1.0f) * 2.0f, Random01() * 0.5f + 1.0f);
}

void SpawnWindSprite(const TaskWork* caller, float spread) {
    SpriteGroup* group = SpriteFxGroupEntries[kFxSpinB].group;
    if (group == nullptr) return;
    SpriteNode* n = AllocSprite(group, RisingSpriteUpdate);
    if (n == nullptr) return;
    n->position = {caller->position.x + Spread(spread), caller->position.y, caller->position.z + Spread(spread)};
    n->frame = static_cast<int16_t>(Random01() * 4.0f);
    n->userFloats[0] = Random01() + 4.0f;
    n->scale = (Random01() + 1.0f) * 0.5f;
    n->angle = FullTurn();
    n->color = {0.15f, 1.0f, 1.0f, 1.0f};
    n->depthBias = -20.0f;
    n->userHalf = 60;
}

void WhirlLeafExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& drift = tw->scale; // x and z drift, y the rise speed
    switch (tw->mode) {
    case 0:
        LeafLife(tw) = 180;
        drift = {Spread(0.5f), 0.0f, Spread(0.5f)};
        tw->rotation = {FullTurn(), FullTurn(), 0};
        SpinRateA(tw) = static_cast<int16_t>(Spread(kLeafSpinRange));
        SpinRateB(tw) = static_cast<int16_t>(Spread(kLeafSpinRange));
        tw->spareByteA = static_cast<uint8_t>((Random01() * 4.0f + 5.0f) * 16.0f);
        tw->mode = 1;
        break;
    case 1:
        drift.x += kvSin(tw->rotation.y) * 0.05f;
        drift.z += kvCos(tw->rotation.y) * 0.05f;
        drift.y += (kvSin(2 * tw->rotation.x) + 0.5f) * 0.1f;
        if (tw->position.y > LeafTurnHeight(tw)) tw->mode = 2;
        break;
    default:
        drift.y -= 0.05f;
        if (drift.y < -0.5f) drift.y = -0.5f;
        if (tw->position.y < LeafTurnHeight(tw)) tw->mode = 1;
        break;
    }
    tw->rotation.y += SpinRateB(tw);
    tw->rotation.x += SpinRateA(tw);
    tw->position = {tw->position.x + drift.x, tw->position.y + drift.y, tw->position.z + drift.z};
    DrawPiece(LeafTree(), tw, static_cast<float>(tw->spareByteA) / 16.0f, true);
    if (LeafLife(tw) == 0) {
        FreeTask(task);
        return;
    }
    --LeafLife(tw);
}

void WindPieceExec(Task* task) {
    TaskWork* tw = task->work;
    tw->position.y += tw->scale.y;
    tw->rotation.x += SpinRateA(tw);
    tw->rotation.z += SpinRateB(tw);
    const uint8_t object = tw->spareByteA < kOrlumbraObjectCount ? tw->spareByteA : 0;
    DrawPiece(Orlumbra.objects[object], tw, tw->scale.x, false);
    if (--LeafLife(tw) <= 0) FreeTask(task);
}
