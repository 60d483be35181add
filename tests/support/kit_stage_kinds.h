#pragma once
// The data kit's test stage (level 1, act 0) places the 21 common kinds and
// then these, list index 21 on: the kit's records (tools/datakit/gamefiles.py)
// index them in this order; adding one is one row here and one record there.
// The programs that play the kit stage in-process install them.
#include "enemies/kinds/robo.h"
#include "objects/common/bubbles.h"
#include "objects/common/hints.h"
#include "objects/common/level_items.h"
#include "objects/common/robot_trigger.h"
#include "objects/common/scene_changer.h"
#include "objects/common/switches.h"
#include "objects/set_manager.h"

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
};
// The robot's index in the stage's list.
inline constexpr int kKitStageRoboIndex = 21 + 9;
