// The gambling hall's globals and the services its objects share: the fog
// rows, the texture groups, the ring payout and collection tasks and the
// small player helpers.
#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/stage_fog.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"

JackorraStage JackorraState{};

// Per act: fog, sky range, view range by clip level, sky scale. Only the
// view's far value follows the clip level.
const JackorraActDraw JackorraDrawTable[4] = {
    {1.0f, 1700.0f, 0xFF2020FF, 0, -1.0f, -3000.0f, -1.0f, {-1300.0f, -1100.0f, -900.0f}, {1.0f, 1.0f, 1.0f}},
    {1.0f, 1700.0f, 0xFF4756A9, 1, -1.0f, -3000.0f, -1.0f, {-1100.0f, -1000.0f, -900.0f}, {1.0f, 1.0f, 1.0f}},
    {1.0f, 1700.0f, 0xFF2020FF, 0, -1.0f, -3000.0f, -1.0f, {-3000.0f, -1000.0f, -500.0f}, {1.0f, 1.0f, 1.0f}},
    {1.0f, 1700.0f, 0xFF2020FF, 0, -1.0f, -10000.0f, -1.0f, {-9000.0f, -5000.0f, -4000.0f}, {1.0f, 1.0f, 1.0f}},
};

namespace {

// The lists stay empty until the stage data binds its own (the packs size
// them as they load).
TexList hall9List, hall8List, tableEList, table2List;
TexListEntry ballsEntry[1] = {{"hyoji_balls_e", 0, nullptr}};
TexList ballsList = {ballsEntry, 1};

// The ring task's work: the rings left in spareByteB, the pass counter of a
// payout in spareHalf, or the collection marker there.
constexpr uint16_t kCollectionMarker = 0x1234;
constexpr int16_t kPayoutInterval = 6; // passes before the first ring; later ones come a pass later
uint8_t& RingsLeft(TaskWork* tw) { return tw->spareByteB; }
int16_t& PayoutTimer(TaskWork* tw) { return tw->spareHalf; }
bool IsCollection(const TaskWork* tw) { return tw->spareWord == kCollectionMarker; }

struct GroupPack {
    const char* name;
    uint32_t loadedBit;
    TexList* JackorraTexlists::*list;
    bool table; // a table pack brings the ball counter's list with it
};
constexpr GroupPack kGroupPacks[2][2] = {
    {{"OBJ_JACKORRA9", JackorraFlag::PackHall9, &JackorraTexlists::hall9, false},
     {"OBJ_JACKORRA8", JackorraFlag::PackHall8, &JackorraTexlists::hall8, false}},
    {{"OBJ_JACKORRA_E", JackorraFlag::PackTableE, &JackorraTexlists::tableE, true},
     {"OBJ_JACKORRA2", JackorraFlag::PackTable2, &JackorraTexlists::table2, true}},
};

} // namespace

JackorraTexlists JackorraTextures = {&hall9List, &hall8List, &tableEList, &table2List, &ballsList};

void ResetJackorraStageState() {
    JackorraState = {};
    JackorraState.returnPoint = JackorraReturn::FirstEntry;
    JackorraState.ideacapLevel = 1;
    JackorraState.ballCount = 3;
    JackorraState.mudLevel = 1.0f;
    for (uint8_t& card : JackorraState.cardTable) card = 10;
}

void SetJackorraActFog() {
    const JackorraActDraw& d = JackorraDrawTable[std::clamp(static_cast<int>(CurrentAct & 0xFF), 0, 3)];
    CurrentStageFog = {d.fogNear, d.fogFar, d.fogColor, d.fogMode};
    FogEmulationRangeB[0] = d.skyNear;
    FogEmulationRangeB[1] = d.skyFar - 1000.0f;
    FogEmulationRangeA[0] = d.viewNear;
    FogEmulationRangeA[1] = d.viewFar[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    for (int i = 0; i < 3; ++i) StageColourScale[i] = d.skyScale[i];
}

void LoadJackorraActTextures(int32_t group) {
    if (group != kHallGroup && group != kTableGroup) return;
    for (const GroupPack& p : kGroupPacks[group]) {
        if (JackorraState.flags & p.loadedBit) continue;
        JackorraState.flags |= p.loadedBit;
        LoadPvm(p.name, JackorraTextures.*p.list);
        if (p.table) LoadTexlist(JackorraTextures.balls);
    }
}

void ReleaseJackorraActTextures(int32_t group) {
    if (group != kHallGroup && group != kTableGroup) return;
    for (const GroupPack& p : kGroupPacks[group]) {
        if (!(JackorraState.flags & p.loadedBit)) continue;
        JackorraState.flags &= ~p.loadedBit;
        ReleaseTexlistSafe(JackorraTextures.*p.list);
        if (p.table) ReleaseTexlistSafe(JackorraTextures.balls);
    }
}

// Only the two ids are ever asked for; another leaves the current list.
void GetJackorraTexlist(int32_t id) {
    if (id == kHallTexlistId) SetTexlist(JackorraTextures.hall9);
    else if (id == kTableTexlistId) SetTexlist(JackorraTextures.tableE);
}

// One exec for both ring tasks: a payout adds a ring with its sound on the
// sixth pass and every seventh after; a collection takes one ring a pass.
void JackorraRingExec(Task* task) {
    TaskWork* tw = task->work;
    if (IsCollection(tw)) {
        if (RingsLeft(tw) == 0 || GetRings() == 0) {
            FreeTask(task);
            return;
        }
        AddRings(-1);
        --RingsLeft(tw);
        return;
    }
    if (PayoutTimer(tw) < 0 && RingsLeft(tw) == 0) { // the pass after the last ring
        FreeTask(task);
        return;
    }
    if (++PayoutTimer(tw) < kPayoutInterval) return;
    if (RingsLeft(tw) == 0) {
        FreeTask(task);
        return;
    }
    AddRings(1);
    PlaySound(kPayoutRingSound, nullptr, 0, 0);
    --RingsLeft(tw);
    PayoutTimer(tw) = -1;
}

Task* StartRingPayout(uint8_t count) {
    Task* t = CreateTask(kTaskWork, 3, JackorraRingExec);
    if (t != nullptr) RingsLeft(t->work) = count;
    return t;
}

Task* StartRingCollection(uint8_t count) {
    Task* t = CreateTask(kTaskWork, 3, JackorraRingExec);
    if (t == nullptr) return nullptr;
    RingsLeft(t->work) = count;
    t->work->spareWord = kCollectionMarker;
    return t;
}

float ClampSpeedToEight(float x) { return x <= 8.0f ? x : 8.0f; }

float GetPlayerAbsForwardSpeed() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr ? std::fabs(pw->localSpeed.x) : 0.0f;
}

// Nothing ever records a player history (JackorraPlayerHistory) for the
// tables to restore from, so none is kept: the player's motion is zeroed,
// as a never-written record would give, and the caller places it again.
void ClearPlayerMotionState() {
    if (PlayerWork* pw = PlayerWorks[0]) pw->localSpeed = {};
    if (TaskWork* tw = PlayerTaskWorks[0]) {
        tw->position = {};
        tw->rotation.x = tw->rotation.z = 0;
        PutPlayerYaw(tw, PlayerYaw(0));
    }
    if (PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0])) {
        m->tiltX = 0;
        m->wantedYaw = 0;
        m->tiltZ = 0;
    }
    JackorraState.flags &= ~JackorraFlag::PlayerHistory;
}
