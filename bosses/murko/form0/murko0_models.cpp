// What the first fight draws: the boss's nodes, the square's nodes and the
// helicopter and patrol car actions from the boss library, and the fight's
// own texture lists put into level 15's pack table.
#include "bosses/murko/form0/murko0.h"

#include <cstring>
#include <iterator>

#include "bosses/common/life_gauge.h"
#include "core/bind/bound_exports.h"
#include "core/bind/bound_tex_packs.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

Murko0Models Murko0Data;

// bosses/boss_tables.h, whose motion rows are the characters' layout.
Action* Murko0MotionAction(int row);

namespace {

constexpr DataModule kMurko = DataModule::BossMurko0;
constexpr int kFirstLandNode = 66;
constexpr int kHelicopterAction = 17, kCarAction = 18;

// The boss library numbers the fight's nodes: element k of its objects is
// node k. The liquid mesh, the body mesh the wobble moves and the water
// column follow the body's numbers.
void BindMurko0Library() {
    for (int k = 0; k < static_cast<int>(std::size(Murko0Data.node)); ++k)
        Murko0Data.node[k] = BoundExport<ObjectNode>(kMurko, "___BOSSMURKO0_OBJECTS", k);
    for (int k = 0; k < static_cast<int>(std::size(Murko0Data.land)); ++k)
        Murko0Data.land[k] = BoundExport<ObjectNode>(kMurko, "___BOSSMURKO0LAND_OBJECTS", kFirstLandNode + k);
    Murko0Data.helicopter = BoundExport<Action>(kMurko, "___BOSSMURKO0_ACTIONS", kHelicopterAction);
    Murko0Data.car = BoundExport<Action>(kMurko, "___BOSSMURKO0_ACTIONS", kCarAction);
    Murko0Data.texlist = BoundExport<TexList>(kMurko, "___BOSSMURKO0_TEXLISTS", 0);
    Murko0Data.effects = BoundExport<TexList>(kMurko, "___BOSSMURKO0_TEXLISTS", 1);
    WaterColumnObject = Murko0Data.node[kMurko0Column];
    Action* actions[18];
    for (int r = 0; r < 18; ++r) actions[r] = Murko0MotionAction(r);
    FillMurko0Motions(actions);
}

// Level 15 loads the fight's own lists, which the fight draws with: the
// surface, the water effects, the gauge and the title's font (the entry
// without a pack name).
void BindMurko0PackLists() {
    for (TexPackTableEntry* e = StageObjectTexPacks15; e->list != nullptr; ++e) {
        const char* name = e->packName;
        if (name == nullptr)
            e->list = &BossTitleTexlist;
        else if (std::strcmp(name, "MURKO_SURFACE") == 0)
            e->list = &MurkoSurfaceTexlist;
        else if (std::strcmp(name, "MURKO_EFFECT") == 0)
            e->list = &MurkoEffectTexlist;
        else if (std::strcmp(name, "MURKO_LIFEGAUGE") == 0)
            e->list = &BossLifeGaugeTexlist;
    }
}

// Stand-ins where no boss library filled the square's placed pieces, sized
// from their collision (the clock's box, the pole's cylinder) or, for the
// car and the helicopter that carry none of their own, from the square's
// scale; one colour each. The library's nodes, when loaded, stay.
constexpr uint32_t kClockColour = 0xFFE0C060, kPoleColour = 0xFF8090A0, kCarColour = 0xFF3050D0,
                   kHelicopterColour = 0xFF406040;
constexpr uint32_t kCarFrames = 30, kRotorFrames = 8;

void BindMurko0StandIns() {
    using stand_in::BoxNode;
    ObjectNode*& clock = Murko0Data.land[70 - kFirstLandNode];
    ObjectNode*& pole = Murko0Data.land[71 - kFirstLandNode];
    ObjectNode*& car = Murko0Data.land[72 - kFirstLandNode];
    if (clock == nullptr) clock = BoxNode({{0.0f, 0.0f, 3.75f}, {17.5f, 17.5f, 3.75f}}, kClockColour);
    if (pole == nullptr) pole = BoxNode(stand_in::Cylinder({0.0f, 0.0f, 0.0f}, 1.0f, 130.0f), kPoleColour);
    if (car == nullptr) car = BoxNode({{0.0f, 7.0f, 0.0f}, {9.0f, 7.0f, 18.0f}}, kCarColour);
    if (Murko0Data.car == nullptr) Murko0Data.car = stand_in::Held(car, kCarFrames);
    if (Murko0Data.helicopter == nullptr)
        Murko0Data.helicopter = stand_in::Held(BoxNode({{0.0f, 0.0f, 0.0f}, {12.0f, 8.0f, 30.0f}}, kHelicopterColour),
                                               kRotorFrames);
}

} // namespace

void FillMurko0Motions(Action* const (&actions)[18]) {
    // The arm's wind-up, aim and throw run once into the next, the landings
    // run once into standing, the hit runs once into the still pose the
    // rise waits for; the shove and the spin hold at their end (the body
    // stops its motion while held, until the action lets go); the rest loop.
    struct PlayRow {
        int16_t state;
        uint8_t next;
    };
    static constexpr PlayRow kPlay[18] = {
        {kMotionLoop, 0},         {kMotionLoop, 1},         {kMotionLoop, 2},         {kMotionOnceThenNext, 4},
        {kMotionOnceThenNext, 5}, {kMotionOnceThenNext, 2}, {kMotionLoop, 6},         {kMotionLoop, 7},
        {kMotionLoop, 8},         {kMotionOnceThenNext, 2}, {kMotionOnceThenNext, 1}, {kMotionOnceThenNext, 0},
        {kMotionLoop, 12},        {kMotionLoop, 13},        {kMotionOnceAndHold, 14}, {kMotionOnceThenNext, 2},
        {kMotionOnceAndHold, 16}, {kMotionLoop, 17},
    };
    for (int r = 0; r < 18; ++r)
        Murko0Data.motions[r] = {actions[r], 40, static_cast<int8_t>(kPlay[r].state), kPlay[r].next, 0.25f, 1.0f};
}

ObjectNode* Murko0Node(int k) {
    return k >= 0 && k < static_cast<int>(std::size(Murko0Data.node)) ? Murko0Data.node[k] : nullptr;
}

ObjectNode* Murko0LandNode(int k) {
    const int i = k - kFirstLandNode;
    return i >= 0 && i < static_cast<int>(std::size(Murko0Data.land)) ? Murko0Data.land[i] : nullptr;
}

void RegisterMurko0ModelBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindMurko0Library>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindMurko0PackLists>);
    RegisterSlotBinder(SlotSource::StandIn, BindMurko0StandIns);
    // The city field places a clock of its own under the same name.
    const std::vector<KindModelSlots> rows = {
        {"O BCLOCK", {ZX_MODEL_SLOT(Murko0Data.land[4])}, Level::Murko0},
        {"O_POLE", {ZX_MODEL_SLOT(Murko0Data.land[5])}, Level::Murko0},
        {"O PATO0", {ZX_MODEL_SLOT(Murko0Data.land[6]), ZX_MODEL_SLOT(Murko0Data.car)}, Level::Murko0},
        {"O HELI0", {ZX_MODEL_SLOT(Murko0Data.helicopter)}, Level::Murko0},
    };
    RegisterKindModelSlots(rows);
}
