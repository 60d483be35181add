// The object lists of all levels by level and act. Each level's lists are
// its own (objects/object_lists.h names the files); the common kinds most
// action stages begin with are in objects/common_kinds.h.
#include "objects/object_lists.h"

#include <algorithm>
#include <array>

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
    &Murko2ObjectLists,
    &Murko6ObjectLists,
    &StompaxObjectLists,
    &PerfectMurkoObjectLists,
    &GardenRaceObjectLists, &Garden1ObjectLists, &Garden2ObjectLists, &Garden3ObjectLists,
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
