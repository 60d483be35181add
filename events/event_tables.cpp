/*
 * Fills the tables that give event scenes their texture packs, object and motion pairs and tree
 * nodes. RegisterEventTableBinding just registers three binders, and the tables get their contents
 * when those run. The order of the entries matters, because objects and nodes are found by
 * position: EventObjectAction computes an index from the body and a number. FindBoundEventTexPacks
 * searches by event number instead. A walk that leaves its tree or an object count that does not
 * add up ends in StopForDataModules.
 */
#include "events/event_tables.h"

#include <initializer_list>
#include <string>

#include "core/bind/bound_exports.h"
#include "core/bind/slot_binding.h"

EventTexPacks BoundEventTexPacks[kBoundEventPackLists];
Action EventObjectActions[kEventObjectActionCount];
Action EventExtraActions[2];
EventBrakklodRecord EventBrakklod;
ObjectNode* EventScriptNodes[kEventNodeCount];

namespace {

constexpr DataModule kChr = DataModule::Chr;
constexpr DataModule kDiv03 = DataModule::Div03;
constexpr DataModule kMurko = DataModule::BossMurko0;

// A list may expand to 22 packs, plus one entry for the end mark. The gem marker counts as seven:
// the longest list, 0x160, has 9 named packs and the gems, so it fills 16.
constexpr int kMaxEventPacks = 22;
TexPackTableEntry eventPacks[kBoundEventPackLists][kMaxEventPacks + 1];

struct EventPackSource {
    const char* name;
    int library; // 0 program, 1 B0, 2 P0, 3 P1
};
constexpr EventPackSource kGemPacks[] = {{"GEM_BLUE", 0},  {"GEM_GREEN", 0},  {"GEM_PURPLE", 0}, {"GEM_SKY", 0},
                                         {"GEM_RED", 0},   {"M_EM_WHITE", 0}, {"GEM_YELLOW", 0}};
// A marker, not a pack: library -1 tells BindEventTexPackLists to put the seven entries of
// kGemPacks in its place. It must not reach eventPackList, which would look up its null name in
// the program.
constexpr EventPackSource kGems = {nullptr, -1}; // the seven gem packs in their order

// The initializer lists do not own their packs; those last as long as the local array in
// BindEventTexPackLists, which is why the entries are copied into eventPacks.
struct EventPackList {
    uint16_t event;
    std::initializer_list<EventPackSource> packs;
};

// For libraries 1 to 3 the texture list comes from a fixed export and the pack name plays no part;
// for the program's own packs the name selects the list.
TexList* eventPackList(const EventPackSource& p) {
    switch (p.library) {
    case 1: return BoundExport<TexList>(kMurko, "___BOSSMURKO0_TEXLISTS", 0);
    case 2: return BoundExport<TexList>(kDiv03, "___DIV03_TEXLISTS", 0);
    case 3: return BoundExport<TexList>(kDiv03, "___DIV03_TEXLISTS", 1);
    default: return ProgramPackTexlist(p.name);
    }
}

// A fixed walk from a tree's root: 's' the sibling, 'c' the child.
ObjectNode* walk(ObjectNode* root, const char* path) {
    ObjectNode* n = root;
    for (const char* p = path; *p != '\0' && n != nullptr; ++p) n = *p == 's' ? n->sibling : n->child;
    // The loop also stops when a step finds no node, so a null here means the path does not fit
    // the tree.
    if (n == nullptr) StopForDataModules(std::string("a node walk of the program leaves its tree: ") + path);
    return n;
}

} // namespace

TexPackTableEntry* FindBoundEventTexPacks(uint16_t event) {
    for (const EventTexPacks& e : BoundEventTexPacks) {
        // Before the binder has run, the table is zeroed and its entries match event 0; the test
        // for null packs keeps them from being returned.
        if (e.event == event && e.packs != nullptr) return e.packs;
    }
    return nullptr;
}

void BindEventTexPackLists() {
    const EventPackList lists[kBoundEventPackLists] = {
        {0x008, {{"FENNO", 0}, {"GEM_PURPLE", 0}, {"EV_GRAXMOBLE0", 0}, {"MGHAND", 0}, {"MURKO0", 1},
                 {"EV_MURKO1", 0}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x022, {{"OSSRA", 0}, {"EV_ALIFE", 2}}},
        {0x034, {{"GEM_PURPLE", 0}, {"EV_GRAXMOBLE0", 0}, {"MGHAND", 0}, {"ZIBEX", 0}, {"MURKO0", 1},
                 {"EV_MURKO1", 0}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x068, {{"OSSRA", 0}, {"EV_ALIFE", 2}, {"WAVE7_WA", 0}, {"MURKO0", 1}, {"EV_MURKO0_MANJU", 0},
                 {"MURKO_SURFACE", 0}}},
        {0x080, {{"EV_SKCLOUD", 0}, {"MURKO0", 1}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x085, {{"EV_K_PATYA", 3}, {"OSSRA", 0}}},
        {0x08F, {{"EV_ALIFE", 2}, {"OSSRA", 0}, {"WAVE7_WA", 0}}},
        {0x0BA, {{"WAVE7_WA", 0}, {"OSSRA", 0}, {"EV_ALIFE", 2}}},
        {0x0D0, {{"SHAPE_FROG", 0}, {"GEM_YELLOW", 0}, {"MURKO0", 1}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x0F7, {{"EV_K_PATYA", 3}, {"BRAKKLOD_NORMAL", 0}, {"BRAKKLOD_LONG", 0}, {"BRAKKLOD_DEBU", 0}, kGems,
                 {"EV_ALIFE", 2}, {"OSSRA", 0}, {"WAVE7_WA", 0}}},
        {0x0FE, {{"MURKO0", 1}, {"OSSRA", 0}, {"EV_ALIFE", 2}, {"FENNO", 0}, {"BRAKKLOD", 0}, {"EV_GRAXMOBLE0", 0},
                 {"LAST1A_RUSHVANE_A", 0}, {"WING_P", 0}, {"GUB", 0}, {"RYN", 0}}},
        {0x160, {{"MURKO0", 1}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}, {"EV_K_PATYA", 3},
                 {"BRAKKLOD_NORMAL", 0}, {"BRAKKLOD_LONG", 0}, {"BRAKKLOD_DEBU", 0}, {"EV_ALIFE", 2}, {"OSSRA", 0},
                 kGems}},
    };
    // Writes each list into its own row of eventPacks. The rows are static, so the pointers stored
    // in BoundEventTexPacks stay valid after this function returns.
    for (int l = 0; l < kBoundEventPackLists; ++l) {
        int n = 0;
        for (const EventPackSource& p : lists[l].packs) {
            if (p.library == kGems.library) {
                for (const EventPackSource& gem : kGemPacks) eventPacks[l][n++] = {gem.name, eventPackList(gem)};
            } else {
                eventPacks[l][n++] = {p.name, eventPackList(p)};
            }
        }
        // EV_LoadPvm stops at the first entry whose list is null, so this mark has to follow the
        // last pack.
        eventPacks[l][n] = {nullptr, nullptr};
        BoundEventTexPacks[l] = {lists[l].event, eventPacks[l]};
    }
}

// Records lie body after body, and number counts from 1 within a body. Body 2, number 3 is at the
// record counts of bodies 0 and 1 added together, plus 2. A body or number out of range gives
// null.
const Action* EventObjectAction(EventBody body, int32_t number) {
    const int b = static_cast<int>(body);
    if (b < 0 || b >= kEventBodyCount || number < 1 || number > kEventBodyRecords[b]) return nullptr;
    int first = 0;
    for (int i = 0; i < b; ++i) first += kEventBodyRecords[i];
    return &EventObjectActions[first + number - 1];
}

void BindEventObjects() {
    const struct {
        DataModule module;
        const char* exportName;
        int k;
    } sources[kEventBodyCount] = {
        {kChr, "___ZIBEX_OBJECTS", 0}, {kChr, "___FENNO_OBJECTS", 0}, {kChr, "___RYN_OBJECTS", 0},
        {kChr, "___BRAKKLOD_OBJECTS", 0}, {kChr, "___Q702_OBJECTS", 0}, {kChr, "___GUB_OBJECTS", 0},
        {kChr, "___FENNO_OBJECTS", 1}, {kDiv03, "___DIV03_OBJECTS", 1}, {kDiv03, "___DIV03_OBJECTS", 6},
        {kDiv03, "___DIV03_OBJECTS", 7},
    };
    int n = 0;
    for (int body = 0; body < kEventBodyCount; ++body) {
        const auto& s = sources[body];
        ObjectNode* object = BoundExport<ObjectNode>(s.module, s.exportName, s.k);
        // The index n runs on across the bodies and also picks the motion, starting again at
        // motion 0 after kProgramMotionCount records. Changing one body's record count therefore
        // shifts the motions of the bodies after it.
        for (int i = 0; i < kEventBodyRecords[body]; ++i, ++n) {
            if (n >= kEventObjectActionCount) StopForDataModules("the event object table of the program overflows");
            EventObjectActions[n] = {object, ProgramMotion(n % kProgramMotionCount)};
        }
    }
    // Together with the test in the loop this requires the record counts of all bodies to add up
    // to exactly kEventObjectActionCount.
    if (n != kEventObjectActionCount) StopForDataModules("the event object table of the program is not filled");
    EventExtraActions[0] = {CharacterBody("___FENNO_OBJECTS"), ProgramMotion(36)};
    EventExtraActions[1] = {CharacterBody("___RYN_OBJECTS"), ProgramMotion(37)};
    // Static because EventBrakklod keeps the address after the function has returned.
    static const uint8_t brakklodWork[16] = {};
    EventBrakklod = {BoundExport<Action>(kChr, "___BRAKKLOD_ACTIONS", 15), 1.0f, ProgramPackTexlist("BRAKKLOD"), brakklodWork, 0.44f, 180};
}

// The position in this table is the node's index in EventScriptNodes. Tree 0 means ProgramTree(6)
// and tree 1 ProgramTree(7); entry 4, "scs", goes from the root of tree 6 to its sibling, that
// node's child, and the child's sibling.
void BindEventScriptNodes() {
    const struct {
        int tree;
        const char* path;
    } walks[kEventNodeCount] = {{0, "s"},  {0, "ss"},  {0, "sss"}, {0, "sc"},  {0, "scs"}, {0, "ssc"}, {0, "sssc"},
                                {1, "s"},  {1, "ss"},  {1, "sss"}, {1, "sc"},  {1, "scs"}, {1, "ssc"}};
    for (int i = 0; i < kEventNodeCount; ++i) EventScriptNodes[i] = walk(ProgramTree(6 + walks[i].tree), walks[i].path);
}

void RegisterEventTableBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEventTexPackLists>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEventObjects>);
    // The script nodes lie in the program's own trees: bound with or
    // without the libraries.
    RegisterSlotBinder(SlotSource::StandIn, BindEventScriptNodes);
}
