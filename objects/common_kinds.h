#pragma once
// The kinds most action stages place under the same indices 0-20, one named
// row each, with the values of the beach stage's list, and their order in
// CommonObjectKinds. A list that begins with all of them is written
// CommonKindsThen({its own rows}); a list whose rows differ here and there
// names the common rows it keeps and writes its own where it differs; a
// list that places few of its indices is written KindsAt<count>({{index,
// row}, ...}).
#include <array>
#include <cstddef>
#include <cstdint>

#include "characters/brakklod/brakklod.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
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
#include "objects/set_manager.h"

// Squared spawn range of most common kinds.
inline constexpr float kCommonObjectRange = 360000.0f;

inline constexpr ObjectListEntry kRingKind = {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "};
inline constexpr ObjectListEntry kSpringKind = {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "};
inline constexpr ObjectListEntry kSpringBKind = {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"};
inline constexpr ObjectListEntry kDashPanelKind = {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashPanelMain, "O AXPNL"};
inline constexpr ObjectListEntry kSwingingIronBallKind = {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwingingIronBall, "O IRONB"};
inline constexpr ObjectListEntry kBobbingIronBallKind = {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitBobbingIronBall, "O FeBJG"};
inline constexpr ObjectListEntry kSpikesKind = {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSpikes, "O TOGE"};
inline constexpr ObjectListEntry kEmeraldPieceKind = {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EmeraldPieceMain, "O EME P"};
inline constexpr ObjectListEntry kGoalCapsuleKind = {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE"};
inline constexpr ObjectListEntry kSwitchKind = {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"};
// Its attack record holds a pointer: the ext block.
inline constexpr ObjectListEntry kGrassKind = {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 160000.0f, 0, GrassMain, "CMN KUSA"};
inline constexpr ObjectListEntry kDashRingKind = {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashRingMain, "CMN_DRING"};
inline constexpr ObjectListEntry kBalloonKind = {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BalloonMain, "O BALOON"};
inline constexpr ObjectListEntry kItemBoxKind = {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"};
inline constexpr ObjectListEntry kRocketHKind = {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHMain, "Rocket H"};
inline constexpr ObjectListEntry kRocketHSKind = {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHSMain, "Rocket HS"};
inline constexpr ObjectListEntry kRocketVKind = {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVMain, "Rocket V"};
inline constexpr ObjectListEntry kRocketVSKind = {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVSMain, "Rocket VS"};
inline constexpr ObjectListEntry kJumpPanelKind = {kTaskWork, 2, kSpawnOwnRange, 4000000.0f, 0, InitJumpPanel, "O JPanel"};
inline constexpr ObjectListEntry kSavePointKind = {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 6, kSpawnOwnRange, kCommonObjectRange, 0, SavePointMain, "O Save Point"};
inline constexpr ObjectListEntry kWallKind = {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionWallExec, "WALL   "};

// A row that keeps an index the level never places: no routine, no name.
inline constexpr ObjectListEntry kUnplacedKind = {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr};

inline constexpr uint32_t kCommonObjectKindCount = 21;
inline constexpr ObjectListEntry CommonObjectKinds[kCommonObjectKindCount] = {
    kRingKind, kSpringKind, kSpringBKind, kDashPanelKind, kSwingingIronBallKind, kBobbingIronBallKind, kSpikesKind,
    kEmeraldPieceKind, kGoalCapsuleKind, kSwitchKind, kGrassKind, kDashRingKind, kBalloonKind, kItemBoxKind,
    kRocketHKind, kRocketHSKind, kRocketVKind, kRocketVSKind, kJumpPanelKind, kSavePointKind, kWallKind,
};

// The common rows, then a level's own from index 21 on.
template <std::size_t N>
constexpr std::array<ObjectListEntry, kCommonObjectKindCount + N> CommonKindsThen(const ObjectListEntry (&own)[N]) {
    std::array<ObjectListEntry, kCommonObjectKindCount + N> rows{};
    for (std::size_t k = 0; k < kCommonObjectKindCount; ++k) rows[k] = CommonObjectKinds[k];
    for (std::size_t k = 0; k < N; ++k) rows[kCommonObjectKindCount + k] = own[k];
    return rows;
}

// A row of a list written by the indices it places.
struct PlacedKind {
    std::size_t index;
    ObjectListEntry row;
};

// Not constexpr: a list that places one index twice does not compile.
inline void PlacedKindTwice() {}

// A list of Count rows in which only the given indices place a kind; every
// other index keeps kUnplacedKind. An index past the list does not compile.
template <std::size_t Count, std::size_t N>
constexpr std::array<ObjectListEntry, Count> KindsAt(const PlacedKind (&placed)[N]) {
    std::array<ObjectListEntry, Count> rows{};
    std::array<bool, Count> taken{};
    for (ObjectListEntry& row : rows) row = kUnplacedKind;
    for (const PlacedKind& p : placed) {
        if (taken.at(p.index)) PlacedKindTwice();
        taken.at(p.index) = true;
        rows.at(p.index) = p.row;
    }
    return rows;
}
