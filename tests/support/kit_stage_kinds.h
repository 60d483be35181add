#pragma once
// The data kit's test stage (level 1, act 0) places the 21 common kinds and
// then these, list index 21 on: the kit's records (tools/datakit/gamefiles.py)
// index them in this order; adding one is one row here and one record there.
// The programs that play the kit stage in-process install them.
#include "enemies/kinds/robo.h"
#include "enemies/kinds/saru.h"
#include "enemies/misc/markers.h"
#include "objects/common/bubbles.h"
#include "objects/common/hints.h"
#include "objects/common/level_items.h"
#include "objects/common/robot_trigger.h"
#include "objects/common/scene_changer.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"

#include <cstring>
#include <string>
#include <vector>

inline constexpr ObjectListEntry kKitStageKinds[] = {
    {2, 3, kSpawnOwnRange, 360000.0f, 0, InitDynamite, "O DYNAMITE"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, InitSceneChanger, "O SCENECHG"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, InitLevelItem, "O LevelItem"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, HintOrbMain, "O OSSRA"},
    {6, 3, kSpawnOwnRange, 360000.0f, 0, InitHintBox, "O HINTBOX"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, GuideOrbMain, "O BR HINT"},
    {6, 3, kSpawnOwnRange, 360000.0f, 0, BubbleEmitterMain, "O BUBBLES"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, OBubbleSetup, "O BUBBLE"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, RobotTriggerMain, "O ROBOTRIGGER"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, EnemyRoboInit, "E ROBO"},
    {2, 3, kSpawnOwnRange, 360000.0f, 0, EnemySaruInit, "E SARU"},
    {kTaskWork | kTaskMotionWork, 3, kSpawnOwnRange, 360000.0f, 0, SampleSInit, "O SAMPLE S"},
};
// The robot's, the monkey's and the bubble source's indexes in the stage's list.
inline constexpr int kKitStageRoboIndex = 21 + 9;
inline constexpr int kKitStageMonkeyIndex = 21 + 10;
inline constexpr int kKitStageBubbleSourceIndex = 21 + 7;
// The small liftable box Zibex carries (kit_stage_run --carry).
inline constexpr int kKitStageSampleBoxIndex = 21 + 11;

// Gub's fishing kinds ("S BASS ", "S KAERU", "S GENE ") stand in the test
// stage's list where the beach's own list keeps them, the rows between left
// empty (the set manager passes a kind without a routine by), so that Gub's
// set file of the stage (tools/datakit/gub.py) places them alike on either
// list. The rows are the beach's.
inline constexpr int kKitStageFishingFirst = 76;
inline constexpr const char* kKitStageFishingNames[] = {"S BASS ", "S KAERU", "S GENE "};

// The whole list of the test stage: the common kinds, the stage's own and
// the fishing kinds. Empty when the beach's list does not hold the fishing
// kinds where the kit's set file expects them.
inline std::vector<ObjectListEntry> KitStageObjectKinds() {
    std::vector<ObjectListEntry> kinds(CommonObjectList.entries, CommonObjectList.entries + CommonObjectList.count);
    kinds.insert(kinds.end(), std::begin(kKitStageKinds), std::end(kKitStageKinds));
    const ObjectList* beach = TidemarlObjectLists.acts[0];
    kinds.resize(kKitStageFishingFirst, ObjectListEntry{0, 0, 0, 0.0f, 0, nullptr, ""});
    for (int i = 0; i < static_cast<int>(std::size(kKitStageFishingNames)); ++i) {
        const uint32_t at = static_cast<uint32_t>(kKitStageFishingFirst + i);
        if (beach == nullptr || at >= beach->count || std::strcmp(beach->entries[at].name, kKitStageFishingNames[i]) != 0)
            return {};
        kinds.push_back(beach->entries[at]);
    }
    return kinds;
}
