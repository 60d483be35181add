// Tidemarl's object list: the common kinds, then the beach's own.
#include "characters/brakklod/brakklod.h"
#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/frog.h"
#include "core/ids.h"
#include "enemies/kinds/amemb.h"
#include "enemies/kinds/saru.h"
#include "objects/common/balloon.h"
#include "objects/common/bubbles.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/hints.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/ring_line.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "stages/tidemarl/band_launcher.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/beach_rocks.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/drop_press.h"
#include "stages/tidemarl/fish_school.h"
#include "stages/tidemarl/footprints.h"
#include "stages/tidemarl/gulls.h"
#include "stages/tidemarl/parasol.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/plants.h"
#include "stages/tidemarl/scenery.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/sea_rocks.h"

#include <iterator>

namespace {

// Builds the table of object kinds for the beach at compile time and publishes it through
// TidemarlObjectLists. A row holds the work blocks the task needs, its distance, the routine that
// runs it and its name; the distances are squares, as "O PIER" shows with 250000, the square of
// 500 and the same value pier.cpp uses for its range check. The work flags must cover what the
// routine touches: the gulls ask for small work to hold their waypoint. Inserting a row shifts the
// position of those after it, and the two rows with a null routine take up a position too.
constexpr auto kKinds = CommonKindsThen({
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingGroupMain, "O_GRING"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, OttottoExec, "OTTOTTO"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {kTaskWork, 2, kSpawnOwnRange, 40000.0f, 0, BubbleSourceInit, "O BUBBLE"},
    {kTaskWork, 4, kSpawnOwnRange, 40000.0f, 0, BubbleEmitterMain, "O BUBBLES"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EnemySaruInit, "E SARU  "},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, nullptr, "E SAITO"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EnemyAmembInit, "E AMEMB"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, PalmExec<0>, "YASI0   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, PalmExec<1>, "YASI1   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, PalmExec<2>, "YASI2   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, PalmExec<3>, "YASI3   "},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryBFloot>, "O BFLOOT   "},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryBunga>, "O BUNGA   "},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 160000.0f, 0, DropPressExec, "O BGIRO   "},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 360000.0f, 0, FloatRockExec, "O IWA   "},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, JumpRockExec, "O JUMP   "},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryIwapo>, "O IWAPO   "},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryRock>, "O ROCK   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryFenA>, "O FENA   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryFenB>, "O FENB   "},
    {kTaskWork, 3, kSpawnOwnRange, 422500.0f, 0, TidemarlSceneryMain<kSceneryFenC>, "O FENC   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryFenD>, "O FEND   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryCorA>, "O CORA   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryCorB>, "O CORB   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasA>, "O GRASA   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasB>, "O GRASB   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasC>, "O GRASC   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasD>, "O GRASD   "},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 3240000.0f, 0, DolphinMain, "O DOLPHIN   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kScenerySekityu>, "O SEKITYU   "},
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 360000.0f, 0, GullExec, "O KAMOME   "},
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 360000.0f, 0, WingedGullExec, "O KAMOMEL   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryKomomo>, "O KOMOMO   "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, ParasolMain, "O PARASOL"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 250000.0f, 0, PierMain, "O PIER"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, BandMain, "O GOMBAN"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, FootprintMain, "O ASIATO"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 160000.0f, 0, BKusaMain, "O BKUSA"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 360000.0f, 0, MKusaMain, "O MKUSA"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, K2Main, "O K2"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, FishSchoolInit, "O SAKANA8K"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, BigRockMain, "O BIGROCK"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, SeaCreatureSummonMain, "O AO SUMMON"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, SeaCreatureKillMain, "O AO KILL"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, SeaCreatureSummonOnPathMain, "O PO SUMMON"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, WaterfallInit, "O TAKI"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TidemarlSceneryMain<kSceneryRock2>, "O Rock2"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ArchRockInit, "O ARCHROCK"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, BedMain, "O BED"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, KasaMain, "O KASA"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, DolphinSwitchMain, "O DOLSW"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, FishGeneratorMain, "S BASS "},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, FrogMain, "S KAERU"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, FishGeneratorMain, "S GENE "},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, BeachWindBoxExec, "O BEWIND "},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, TidemarlFrogExec, "O FROG "},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, ClearTargetExec, "O BZ "},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBoxAir, "O ItemBoxAir"},
    {kTaskWork, 0, kSpawnOwnRange, 1000000.0f, 0, nullptr, "BIGWJUMP"},
});
// Wraps the table as a count and a pointer, without copying the rows. The count comes from size(),
// so a new row in kKinds is picked up here with no second number to keep in step. The pointer
// stays good because kKinds has static storage and lives as long as the program. With constinit
// the compiler rejects the list if it can't be filled in at compile time, so code that runs during
// another file's static start-up already finds it complete.
constinit const ObjectList kList = {kKinds.size(), kKinds.data()};
// The list used in the slots that don't get the beach's own kinds. It is defined elsewhere, and
// only its address is taken here, which is a constant the compiler accepts without seeing the
// contents. Edits to kKinds therefore have no effect on the slots that use this pointer, and edits
// to that other list show up in them without any change in this file.
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// Six list pointers for the level, picked by position. Entries 0 to 2 share kList, matching the
// three starts numbered 0 to 2 in level_row.cpp, so a row added to kKinds appears in all three at
// once; giving one of them different objects needs a separate table. Entries 3 and 4 use the
// fallback list, and entry 5 is null, so a reader of the last entry must expect no list there. A
// const object at namespace scope is private to its file unless an earlier declaration says
// extern, so that declaration must stay visible above this line.
constinit const LevelObjectLists TidemarlObjectLists = {Level::Tidemarl, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
