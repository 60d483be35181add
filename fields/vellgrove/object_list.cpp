// Vellgrove's object list, one for all acts of levels 26-28: the common kinds
// up to the item box, then the field's own in their places (a kind not built
// yet keeps its place and name, and is never spawned).
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "fields/vellgrove/scene_change.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "fields/field_object_lists.h"
#include "objects/object_lists.h"

namespace {

// The field's list runs to 107; the emblem's place after it is this
// program's choice.
constexpr size_t kEmblemIndex = 108;
constinit const auto kVellgroveKinds = FieldObjectList<kEmblemIndex + 1>({
    {0, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "}},
    {1, {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "}},
    {2, {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"}},
    {3, {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashPanelMain, "O AXPNL"}},
    {4, {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwingingIronBall, "O IRONB"}},
    {5, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitBobbingIronBall, "O FeBJG"}},
    {6, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSpikes, "O TOGE"}},
    {7, {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EmeraldPieceMain, "O EME P"}},
    {8, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE"}},
    {9, {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"}},
    {10, {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 160000.0f, 0, GrassMain, "CMN KUSA"}},
    {11, {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashRingMain, "CMN_DRING"}},
    {12, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BalloonMain, "O BALOON"}},
    {13, {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"}},
    {19, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSceneChange, "SCENE CHANGE"}},
    {22, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TRAIN"}},
    {23, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O POLE"}},
    {24, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KARTDOOR"}},
    {25, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SHOP1DOOR"}},
    {26, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SHOP2DOOR"}},
    {27, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LFINDOOR"}},
    {28, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O URADOOR"}},
    {29, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LFADOOR"}},
    {30, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LFBDOOR"}},
    {31, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ELEVATOR"}},
    {32, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ELEBOX IN"}},
    {33, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ELEBOX OUT"}},
    {34, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O EGGSTAND"}},
    {35, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KOMONOBIN"}},
    {36, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KOMONOEXIT"}},
    {37, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KOMONOISUA"}},
    {38, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KOMONOISUB"}},
    {39, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KOMONOKEIKOTO"}},
    {40, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KOMONORMLT"}},
    {41, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BCLOCK"}},
    {42, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2SAKU"}},
    {43, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S1DNTO"}},
    {44, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S1SOLT"}},
    {45, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S1KNBN"}},
    {46, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SIGNAL"}},
    {47, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CARD"}},
    {48, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S1 CHAIR"}},
    {49, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 KASEKI"}},
    {50, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 RADIO"}},
    {51, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 ROBOT"}},
    {52, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 FRAME"}},
    {53, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ELEKANBAN"}},
    {54, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LFTESURI"}},
    {55, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LFKANBAN"}},
    {56, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KARTKANBAN"}},
    {57, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BOAT"}},
    {58, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 AOROBOT"}},
    {59, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 BOXFUTA"}},
    {60, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O S2 BOXMI"}},
    {61, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O STDOOR"}},
    {62, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SYOUKAKI"}},
    {63, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GAITOU"}},
    {64, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O POOLCHAIR"}},
    {65, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O PARASOL"}},
    {66, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O RVBSHUTTER"}},
    {67, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O M SAKU"}},
    {68, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ROTYU"}},
    {69, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O WAKUSEI"}},
    {70, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HOTEL ELE"}},
    {71, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TENBOU ELE"}},
    {72, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O RUSHVANE ELE"}},
    {73, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ROUKA"}},
    {74, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BARRICADDE"}},
    {78, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSceneChange, "SCENE CHANGE VG"}},
    {79, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O STATION BACK"}},
    {80, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O JACKORRA DOOR"}},
    {81, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O JACKORRA BUTTON"}},
    {82, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KEYICE"}},
    {83, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KARTPASS"}},
    {84, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O OFFICE BARRICADE"}},
    {85, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O OFFICE DOOR"}},
    {86, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CONTAINER"}},
    {87, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KEYBLOCK"}},
    {98, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O POWERBOX"}},
    {99, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O REALEGG"}},
    {100, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O FAKEEGG"}},
    {101, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O MOPICARD"}},
    {102, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HIDDENDOOR"}},
    {103, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitLightChanger, "O LIGHTCHANGER"}},
    {104, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitKartChanger, "O KARTCHANGER"}},
    {107, {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O MANNEQUIN"}},
    {108, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
constinit const ObjectList kVellgrove = {kVellgroveKinds.size(), kVellgroveKinds.data()};

} // namespace

constinit const LevelObjectLists VellgroveObjectLists = {Level::VellgroveFirst, {&kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove}};
