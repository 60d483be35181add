/*
 * Builds the lists that tie texture pack names to texture lists, for the stage object tables and
 * for the groups of each level and act. Packs are first written down as PackSource records, which
 * only note where a list comes from; the two Bind functions then resolve them into the tables, so
 * the libraries must be loaded by then. BindFieldTexPackLists handles the first part of kGroups
 * and BindStageTexPackLists the rest. AddStageTexlistGroup appends further groups in slots the
 * binders never write, so it may run before or after them.
 */
#include "core/bind/bound_tex_packs.h"

#include <iterator>

#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/ids.h"

namespace {

// The game's own lists for packs that no library carries.
struct ProgramTexlists {
    // These lists have static storage, so the tables below can hold their addresses from the
    // start. One object may serve several tables: emblem is in Vellgrove's, level 32's and level
    // 33's.
    TexList vgJackorra, vgTrain, vgBoat, vgTwins, olSky[3];
    TexList objVg, vgBg, vgCar, emblem, vgKanban, vgDentou, fluffa;
    TexList advSk32, objSk30, skTarai, tanken, eSaru, ancientLight, olBase, effPast;
    TexList murkoSurface, murkoEffect, murkoLifeGauge, murkoOwnFiles, murkoBrainFrame;
    TexList skBoat, skIkada, skVortalk;
} program;

// One pack of a bound list: its name and where its texture list comes
// from, the program or element k of a library export.
struct PackSource {
    const char* name;
    TexList* programList;
    DataModule module;
    // Decides the source: when null, programList is used, even if that is null too; otherwise
    // programList is ignored.
    const char* exportName;
    uint32_t k;
};

constexpr DataModule kDad00 = DataModule::Dad00;
constexpr DataModule kZor01 = DataModule::Zor01;
constexpr DataModule kZev01O = DataModule::Zev01O;
constexpr DataModule kDoz02 = DataModule::Doz02;
constexpr DataModule kDiv03 = DataModule::Div03;
constexpr DataModule kMurko = DataModule::BossMurko0;

// The module and k are fillers that resolve does not read. With two nulls this makes the closing
// entry of a list.
PackSource own(const char* name, TexList* list) { return {name, list, DataModule::Count, nullptr, 0}; }
// This helper and those after it look nothing up; they record module, export and element, so they
// can run before the libraries are loaded.
PackSource vg(const char* name, uint32_t k) { return {name, nullptr, kDad00, "___DAD00_TEXLISTS", k}; }
PackSource ol(const char* name, uint32_t k) { return {name, nullptr, kDoz02, "___DOZ02_TEXLISTS", k}; }
PackSource past(const char* name, uint32_t k) { return {name, nullptr, kDiv03, "___DIV03_TEXLISTS", k}; }
PackSource sk(const char* name, uint32_t k) { return {name, nullptr, kZor01, "___ZOR01_TEXLISTS", k}; }
PackSource sk3(const char* name, uint32_t k) { return {name, nullptr, kZev01O, "___ZEV01O_TEXLISTS", k}; }
PackSource murko(const char* name, uint32_t k) { return {name, nullptr, kMurko, "___BOSSMURKO0_TEXLISTS", k}; }

TexList* resolve(const PackSource& s) {
    return s.exportName == nullptr ? s.programList : DataExport<TexList>(s.module, s.exportName, s.k);
}

template <size_t N>
void bindList(TexPackTableEntry* out, const PackSource (&sources)[N]) {
    // out carries no size, so the caller must leave room for N entries after any offset it adds,
    // the closing entry included.
    for (size_t i = 0; i < N; ++i) out[i] = {sources[i].name, resolve(sources[i])};
}

// A group's id: its level and act.
constexpr int16_t ActGroup(int level, int act) { return static_cast<int16_t>(level << 8 | act); }

// A group's packs, sized by its sources; groups carry their pack count.
struct BoundGroup {
    // Level in the high byte, act in the low one: level 33, act 2 would be 0x2102, or 8450. The
    // level must stay below 128 and the act below 256.
    int16_t id;
    // The backing array lives as long as the kGroups element because braces initialise this member
    // directly. A constructor taking the list would leave it pointing at an array already gone.
    std::initializer_list<PackSource> sources;
};

// The order counts: kFieldGroupCount splits this array by position. A pack name alone does not fix
// its list: OL_SKY00 is the program's in Orlumbra but a library element in the past.
// ProgramNamedTexlist is called while this array is initialised, before any binder runs.
const BoundGroup kGroups[] = {
    {ActGroup(Level::VellgroveFirst, 0), {vg("ADVVG00", 0)}},
    {ActGroup(Level::VellgroveFirst, 1),
     {vg("ADVVG01", 1), own("VG_JACKORRA", &program.vgJackorra), own("VG_TRAIN", &program.vgTrain)}},
    {ActGroup(Level::VellgroveFirst, 2), {vg("ADVVG02", 2)}},
    {ActGroup(Level::VellgroveFirst, 3), {vg("ADVVG03", 3), own("VG_BOAT", &program.vgBoat)}},
    {ActGroup(Level::VellgroveFirst, 4), {vg("ADVVG04", 4)}},
    {ActGroup(Level::VellgroveFirst, 5), {vg("ADVVG05", 5), own("VG_TWINS", &program.vgTwins)}},
    {ActGroup(Level::Orlumbra, 0), {ol("ADV_OL00", 38), own("OL_SKY00", &program.olSky[0]), ol("OL_TRAIN", 4)}},
    {ActGroup(Level::Orlumbra, 1), {ol("ADV_OL01", 39), own("OL_SKY01", &program.olSky[1])}},
    {ActGroup(Level::Orlumbra, 2),
     {ol("ADV_OL02", 40), own("OL_SKY02", &program.olSky[2]), ol("OL_PYRAMID", 2), ol("OL_FORGEMAW", 1)}},
    {ActGroup(Level::Orlumbra, 3), {ol("ADV_OL03", 41)}},
    {ActGroup(Level::Past, 0), {past("PAST00", 4), past("OL_SKY02", 8)}},
    {ActGroup(Level::Past, 1), {past("PAST01", 5), past("OL_SKY00", 7)}},
    {ActGroup(Level::Past, 2), {past("PAST02", 6), past("OL_SKY00", 7)}},
    {ActGroup(Level::SkarnholdOut, 0), {sk("ADV_SK00", 0)}},
    {ActGroup(Level::SkarnholdOut, 1), {sk("ADV_SK01", 1)}},
    {ActGroup(Level::SkarnholdOut, 2), {sk("ADV_SK02", 2)}},
    {ActGroup(Level::SkarnholdOut, 3), {sk("ADV_SK03", 3)}},
    {ActGroup(Level::SkarnholdOut, 4), {sk("ADV_SK04", 4)}},
    {ActGroup(Level::SkarnholdOut, 5),
     {sk("ADV_SK05", 5), own("SK_WATER", ProgramNamedTexlist("s_vnc_wt00"))}},
    {ActGroup(Level::SkarnholdOut, 6), {sk("SK_TRANSFORM", 39)}},
    {ActGroup(Level::SkarnholdIn, 0), {sk3("ADV_SK30", 15), sk3("ADV_SK31", 16)}},
    {ActGroup(Level::SkarnholdIn, 1), {sk3("ADV_SK30", 15), sk3("ADV_SK31", 16)}},
    {ActGroup(Level::SkarnholdIn, 2), {sk3("ADV_SK32", 17), sk3("MOGURATATAKI", 0)}},
    {ActGroup(Level::SkarnholdIn, 3), {sk3("ADV_SK33", 18)}},
    {ActGroup(Level::SkarnholdIn, 4),
     {sk3("ADV_SK34", 19), own("SK_WATER", ProgramNamedTexlist("s_vnc_wt00"))}},
    {ActGroup(Level::SkarnholdIn, 5), {sk3("ADV_SK35", 20)}},
};
constexpr size_t kGroupCount = std::size(kGroups);
// Six groups, four and three, in that order. A group added to one of these levels must go before
// the split and raise this number, or it is bound with the stage lists instead.
constexpr size_t kFieldGroupCount = 13; // Vellgrove, Orlumbra and the past; Skarnhold's follow
// Must cover the longest list in kGroups; Orlumbra's act 2 uses all four places.
constexpr size_t kMaxGroupPacks = 4;

TexlistGroup groups[kGroupCount];
TexPackTableEntry groupPacks[kGroupCount][kMaxGroupPacks];

void bindGroups(size_t first, size_t end) {
    for (size_t g = first; g < end; ++g) {
        size_t n = 0;
        for (const PackSource& s : kGroups[g].sources) groupPacks[g][n++] = {s.name, resolve(s)};
        // The count tells readers where the packs end, since a full row has no room for a closing
        // entry.
        groups[g] = {kGroups[g].id, static_cast<int8_t>(n), 0, groupPacks[g]};
        BoundTexlistGroups[g] = &groups[g];
    }
}

} // namespace

// Room after the fields' groups for the act groups the stages' own data
// adds (a stage with more than four packs in an act keeps them itself).
constexpr size_t kStageGroupRoom = 16;
// 26 groups, 16 slots of room and one more that nothing here writes, so a null still follows when
// the room is full.
TexlistGroup* BoundTexlistGroups[kGroupCount + kStageGroupRoom + 1];
const size_t BoundTexlistGroupSlots = std::size(BoundTexlistGroups);

void AddStageTexlistGroup(TexlistGroup* group) {
    // When all 16 slots hold other groups, the loop ends and the group is not added.
    for (size_t i = kGroupCount; i < kGroupCount + kStageGroupRoom; ++i) {
        // Compares addresses, so adding the same group again changes nothing, but two groups with
        // equal ids both get a slot.
        if (BoundTexlistGroups[i] == group) return;
        // Slots fill from the front and are not emptied here, so the first null also shows that
        // the group is not further along.
        if (BoundTexlistGroups[i] == nullptr) {
            BoundTexlistGroups[i] = group;
            return;
        }
    }
}

// Constant leading entries are initial values; the initialisers write the
// rest, up to and including the closing entry. The stage loader reads the
// four slot entries of every table whatever its length, so a shorter list
// still spans them and its closing entry (the entries past its packs stay
// empty).
constexpr size_t kShortestObjectTable = kStageObjectSlotCount + 1;
TexPackTableEntry VellgroveObjectTexPacks[12] = {{"OBJ_VG", &program.objVg}};
TexPackTableEntry StageObjectTexPacks0[kShortestObjectTable] = {{"ADV_SK32", &program.advSk32}};
TexPackTableEntry StageObjectTexPacks15[10];
TexPackTableEntry StageObjectTexPacks32[5] = {{"OBJ_SK30", &program.objSk30}, {"SK_TARAI", &program.skTarai}};
TexPackTableEntry StageObjectTexPacks33[7];
// Skarnhold outside: no slot packs; the boat's, the raft's and the parked
// plane's packs as its extra lists.
TexPackTableEntry StageObjectTexPacks29[kStageObjectSlotCount + 4] = {
    {}, {}, {}, {}, {"SK_BOAT", &program.skBoat}, {"SK_IKADA", &program.skIkada}, {"SK_VORTALK", &program.skVortalk}};
TexPackTableEntry StageObjectTexPacks34[6];
// Tables with a written-out size are checked here; the others take theirs from the slot count and
// cannot fall short.
static_assert(std::size(VellgroveObjectTexPacks) >= kShortestObjectTable && std::size(StageObjectTexPacks15) >= kShortestObjectTable &&
              std::size(StageObjectTexPacks32) >= kShortestObjectTable && std::size(StageObjectTexPacks33) >= kShortestObjectTable &&
              std::size(StageObjectTexPacks34) >= kShortestObjectTable);

void BindFieldTexPackLists() {
    const PackSource vellgrove[] = {
        own("VG_BG", &program.vgBg),   vg("VG_PEOPLE", 6),
        own("VGCAR", &program.vgCar),  vg("VG_BURGER", 9),
        own("EMBLEM", &program.emblem), vg("VG_EKIIN", 7),
        vg("VG_MIZUGI", 8),            own("VG_KANBAN", &program.vgKanban),
        own("VG_DENTOU", &program.vgDentou), own("Fluffa", &program.fluffa),
        own(nullptr, nullptr),
    };
    // Starts after the constant OBJ_VG entry: one and these eleven fill the table's twelve
    // exactly, so a new pack needs a larger array.
    bindList(VellgroveObjectTexPacks + 1, vellgrove);
    bindGroups(0, kFieldGroupCount);
}

void BindStageTexPackLists() {
    const PackSource level0[] = {sk3("MOGURATATAKI", 0), own(nullptr, nullptr)};
    bindList(StageObjectTexPacks0 + 1, level0);
    // The entry with a null name still has a list, so it does not close the table; the closing
    // entry has neither.
    const PackSource level15[] = {
        murko("MURKO0_OBJECT", 3), own("MURKO_SURFACE", &program.murkoSurface),
        own("MURKO_EFFECT", &program.murkoEffect), murko("MURKO0", 0), murko("MURKO0_EFFECT", 1),
        murko("LM_MURKO0", 2), own("MURKO_LIFEGAUGE", &program.murkoLifeGauge), own(nullptr, &program.murkoOwnFiles),
        own("MURKO_BRAINFRAME", &program.murkoBrainFrame), own(nullptr, nullptr),
    };
    bindList(StageObjectTexPacks15, level15);
    const PackSource level32[] = {sk3("SK_ALIFE", 21), own("EMBLEM", &program.emblem), own(nullptr, nullptr)};
    // Skips the two constant entries; with these three the table's five places are full.
    bindList(StageObjectTexPacks32 + 2, level32);
    const PackSource level33[] = {
        ol("OLOBJ", 21), own("TANKEN", &program.tanken), own("E_SARU", &program.eSaru), own("EMBLEM", &program.emblem),
        own("ANCIENT_LIGHT", &program.ancientLight), own("OL_BASE", &program.olBase), own(nullptr, nullptr),
    };
    bindList(StageObjectTexPacks33, level33);
    const PackSource level34[] = {
        past("OBJ_PAST", 9), past("EV_ALIFE", 0), own("EFF_PAST", &program.effPast), past("K_PATYA", 1),
        past("K_FAMILY", 3), own(nullptr, nullptr),
    };
    bindList(StageObjectTexPacks34, level34);
    // Takes up where BindFieldTexPackLists stops, so both must run before each group has its slot.
    bindGroups(kFieldGroupCount, kGroupCount);
}
