// The object lists of all levels by level and act. Each level's lists are
// its own (objects/object_lists.h names the files); the common kinds most
// action stages begin with are here.
#include "objects/object_lists.h"

#include <algorithm>
#include <array>

#include "characters/brakklod/brakklod.h"
#include "objects/common/balloon.h"
#include "objects/common/bubbles.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/hints.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"

constinit const ObjectListEntry CommonObjectKinds[kCommonObjectKindCount] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashPanelMain, "O AXPNL"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwingingIronBall, "O IRONB"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitBobbingIronBall, "O FeBJG"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSpikes, "O TOGE"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EmeraldPieceMain, "O EME P"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 160000.0f, 0, GrassMain, "CMN KUSA"}, // its attack record holds a pointer
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashRingMain, "CMN_DRING"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BalloonMain, "O BALOON"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHMain, "Rocket H"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHSMain, "Rocket HS"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVMain, "Rocket V"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVSMain, "Rocket VS"},
    {kTaskWork, 2, kSpawnOwnRange, 4000000.0f, 0, InitJumpPanel, "O JPanel"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 6, kSpawnOwnRange, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionWallExec, "WALL   "},
};
constinit const ObjectList CommonObjectList = {kCommonObjectKindCount, CommonObjectKinds};

namespace {

// Levels not named here place rings only, in acts 0-4.
constinit const ObjectList kRingOnly = {1, CommonObjectKinds};

constexpr const LevelObjectLists* kLevelLists[] = {
    &HammerGameObjectLists, &TidemarlObjectLists, &GusterynObjectLists, &LumifairObjectLists,
    &RushvaneObjectLists, &CindrelObjectLists, &AeroluneObjectLists, &VinecryptObjectLists,
    &GlacimorObjectLists, &JackorraObjectLists, &ForgemawObjectLists, &SteamvaultObjectLists,
    &ZeroObjectLists, &VellgroveObjectLists, &Vellgrove27ObjectLists, &Vellgrove28ObjectLists, &SkarnholdOutObjectLists, &SkarnholdInObjectLists,
    &OrlumbraObjectLists, &PastObjectLists, &LumitrackObjectLists,
    &NimbrelAObjectLists, &NimbrelBObjectLists,
    &DunmarroObjectLists,
    &Murko0ObjectLists,
};

std::array<const ObjectList*, kLevelCount * kActCount> MakeListTable() {
    std::array<const ObjectList*, kLevelCount * kActCount> t{};
    for (int level = 0; level < kLevelCount; ++level) {
        for (int act = 0; act < 5; ++act) t[level * kActCount + act] = &kRingOnly;
    }
    for (const LevelObjectLists* l : kLevelLists) {
        for (int act = 0; act < 6; ++act) t[l->level * kActCount + act] = l->acts[act];
    }
    return t;
}

} // namespace

const ObjectList* ObjectListTable[kLevelCount * kActCount];
static const bool kListTableFilled = [] {
    const auto t = MakeListTable();
    std::copy(t.begin(), t.end(), ObjectListTable);
    return true;
}();

void ResetObjectListTable() {
    const auto t = MakeListTable();
    std::copy(t.begin(), t.end(), ObjectListTable);
}
