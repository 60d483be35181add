// The start-up binding of the slots the game folders own, and the
// "unbound" line a stage start traces: it names the empty slots of the kinds
// its object list places, and every built level and act starts with none.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/bind/startup_binding.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/flow/startup.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "host/trace.h"
#include "core/task.h"
#include "objects/set_manager.h"
#include "platform/kv/model.h"
#include "support/startup_drawing.h"
#include "support/test_temp_folder.h"

namespace {

// Two slots of a kind no list places, which the tests empty and fill.
ObjectNode* ProbeModel;
TexList* ProbeTexlist;
ObjectNode ProbeNode{};
TexList ProbeList{};
const KindModelSlots kProbeRows[] = {
    {"T PROBE", {ZX_MODEL_SLOT(ProbeModel), ZX_MODEL_SLOT(ProbeTexlist)}},
    {"T PROBE TWO", {ZX_MODEL_SLOT(ProbeTexlist)}},
};

int StandInRuns, LibraryRuns;
void countStandIn() { ++StandInRuns; }
void countLibrary() { ++LibraryRuns; }

TEST(SlotBinding, BindersRunOnceEachBySourceHoweverOftenTheyAreRegistered) {
    for (int i = 0; i < 2; ++i) {
        RegisterSlotBinder(SlotSource::StandIn, countStandIn);
        RegisterSlotBinder(SlotSource::Library, countLibrary);
    }
    StandInRuns = LibraryRuns = 0;
    RunStandInSlotBinders();
    EXPECT_EQ(StandInRuns, 1);
    EXPECT_EQ(LibraryRuns, 0);
    RunLibrarySlotBinders();
    EXPECT_EQ(StandInRuns, 1);
    EXPECT_EQ(LibraryRuns, 1);
}

TEST(SlotBinding, TheUnboundListNamesEachEmptySlotOnceAndOnlyForPlacedKinds) {
    RegisterKindModelSlots(kProbeRows);
    RegisterKindModelSlots(kProbeRows);
    EXPECT_EQ(std::count_if(KindModelSlotTable().begin(), KindModelSlotTable().end(),
                            [](const KindModelSlots& r) { return std::string_view(r.kind) == "T PROBE"; }),
              1);
    ProbeModel = nullptr;
    ProbeTexlist = nullptr;
    // Trailing blanks are the lists' padding; a name the table lacks reads
    // nothing; the texture list two placed kinds read is named once.
    const std::string_view kinds[] = {"C SPHERE", "T PROBE  ", "T PROBE TWO", "NO SUCH KIND"};
    EXPECT_EQ(UnboundModelSlots(kinds), (std::vector<std::string>{"ProbeModel", "ProbeTexlist"}));
    ProbeModel = &ProbeNode;
    EXPECT_EQ(UnboundModelSlotText(kinds), "ProbeTexlist");
    ProbeTexlist = &ProbeList;
    EXPECT_EQ(UnboundModelSlotText(kinds), "");
    // A prefix of a kind's name is another name.
    ProbeModel = nullptr;
    const std::string_view prefix[] = {"T PROB"};
    EXPECT_EQ(UnboundModelSlotText(prefix), "");
}

// Two levels may place different kinds under one name: a row kept to one
// level names its slots only for that level's list, beside a row of the same
// name for every level.
ObjectNode* ProbeLevelModel;
const KindModelSlots kLevelProbeRows[] = {
    {"T PROBE LEVEL", {ZX_MODEL_SLOT(ProbeLevelModel)}, Level::Murko0},
    {"T PROBE LEVEL", {ZX_MODEL_SLOT(ProbeTexlist)}},
};

TEST(SlotBinding, ARowKeptToOneLevelNamesItsSlotsOnlyThere) {
    RegisterKindModelSlots(kLevelProbeRows);
    RegisterKindModelSlots(kLevelProbeRows);
    EXPECT_EQ(std::count_if(KindModelSlotTable().begin(), KindModelSlotTable().end(),
                            [](const KindModelSlots& r) { return std::string_view(r.kind) == "T PROBE LEVEL"; }),
              2);
    ProbeLevelModel = nullptr;
    ProbeTexlist = nullptr;
    const std::string_view kinds[] = {"T PROBE LEVEL"};
    EXPECT_EQ(UnboundModelSlotText(kinds, Level::Murko0), "ProbeLevelModel ProbeTexlist");
    EXPECT_EQ(UnboundModelSlotText(kinds, Level::VellgroveFirst), "ProbeTexlist");
    ProbeTexlist = &ProbeList;
}

// The trace's lines of one topic, as "<frame> <topic> <text>".
std::vector<std::string> traceLines(const std::string& path, std::string_view topic) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(space + 1);
        if (rest.substr(0, topic.size()) == topic && (rest.size() == topic.size() || rest[topic.size()] == ' '))
            lines.push_back(std::string(rest.substr(std::min(rest.size(), topic.size() + 1))));
    }
    return lines;
}

// Starts a level's act with the trace on and returns its "unbound" lines.
std::vector<std::string> startTracing(const TempFolder& folder, int level, int act) {
    const std::string trace = (folder.path() / "trace.txt").string();
    host::trace::setFileForTest(trace);
    GameMode = GameModeId::StoryStage;
    SetCurrentCharacter(0);
    SetLevelAndAct(level, act);
    ResetPlayState();
    StoryStates[0] = {};
    CurrentStoryState = &StoryStates[0];
    LoadStageResources();
    host::trace::setFileForTest("");
    CleanUpStage();
    CurrentStoryState = nullptr;
    return traceLines(trace, "unbound");
}

TEST(SlotBinding, AStageStartTracesTheEmptySlotsOfItsObjectList) {
    TempFolder folder;
    folder.enter();
    InitStartupMatrixStack();
    RunStartupInitialisers();
    RegisterKindModelSlots(kProbeRows);
    ProbeModel = nullptr;
    ProbeTexlist = &ProbeList;

    // A list placing the probe, whose model is empty, and the hover robot,
    // which has its stand-in.
    const ObjectListEntry kinds[] = {{0, 0, 0, 0.0f, 0, nullptr, "T PROBE"}, {0, 0, 0, 0.0f, 0, nullptr, "E ROBO"}};
    const ObjectList list{2, kinds};
    ObjectListTable[Level::Rushvane * kActCount] = &list;
    std::vector<std::string> lines = startTracing(folder, Level::Rushvane, 0);
    ResetObjectListTable();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ProbeModel");
}

// A kind a scene makes is read at every stage start, placed or not: its
// empty slot is named beside those of the object list's kinds, once.
ObjectNode* SceneProbeModel;
const KindModelSlots kSceneProbeRows[] = {{"T SCENE PROBE", {ZX_MODEL_SLOT(SceneProbeModel)}}};

TEST(SlotBinding, AStageStartAlsoTracesTheEmptySlotsOfTheScenesKinds) {
    TempFolder folder;
    folder.enter();
    InitStartupMatrixStack();
    RunStartupInitialisers();
    RegisterKindModelSlots(kProbeRows);
    RegisterSceneKindModelSlots(kSceneProbeRows);
    RegisterSceneKindModelSlots(kSceneProbeRows);
    EXPECT_EQ(std::count(SceneKindNames().begin(), SceneKindNames().end(), std::string_view("T SCENE PROBE")), 1);
    ProbeModel = nullptr;
    ProbeTexlist = &ProbeList;
    SceneProbeModel = nullptr;

    const ObjectListEntry kinds[] = {{0, 0, 0, 0.0f, 0, nullptr, "T PROBE"}};
    const ObjectList list{1, kinds};
    ObjectListTable[Level::Rushvane * kActCount] = &list;
    std::vector<std::string> lines = startTracing(folder, Level::Rushvane, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ProbeModel SceneProbeModel");

    // Filled, it drops out (and stays filled for the tests that follow).
    SceneProbeModel = &ProbeNode;
    ProbeModel = &ProbeNode;
    lines = startTracing(folder, Level::Rushvane, 0);
    ResetObjectListTable();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "");
}

// The slots of the table that only a library export fills.
std::set<std::string> LibraryOnlySlots() {
    std::set<std::string> names;
    for (const KindModelSlots& row : KindModelSlotTable())
        for (const ModelSlot& slot : row.slots)
            if (slot.source == SlotSource::Library) names.insert(slot.name);
    return names;
}

// The names of a trace line's slots that a stand-in should have filled.
std::vector<std::string> StandInSlotsNamed(const std::string& line, const std::set<std::string>& library) {
    std::vector<std::string> named;
    std::istringstream words(line);
    for (std::string w; words >> w;)
        if (library.count(w) == 0) named.push_back(w);
    return named;
}

TEST(SlotBinding, ALibraryOnlySlotIsNamedWhileNoLibraryFillsIt) {
    static ObjectNode* libraryModel;
    static const KindModelSlots rows[] = {{"T LIBRARY PROBE", {ZX_LIBRARY_SLOT(libraryModel), ZX_MODEL_SLOT(ProbeTexlist)}}};
    RegisterKindModelSlots(rows);
    libraryModel = nullptr;
    ProbeTexlist = &ProbeList;
    const std::string_view kinds[] = {"T LIBRARY PROBE"};
    EXPECT_EQ(UnboundModelSlotText(kinds), "libraryModel");
    const std::set<std::string> library = LibraryOnlySlots();
    EXPECT_EQ(library.count("libraryModel"), 1u);
    EXPECT_EQ(library.count("ProbeTexlist"), 0u);
    ProbeTexlist = nullptr;
    EXPECT_EQ(StandInSlotsNamed(UnboundModelSlotText(kinds), library), std::vector<std::string>{"ProbeTexlist"});
    libraryModel = &ProbeNode;
    ProbeTexlist = &ProbeList;
    EXPECT_EQ(UnboundModelSlotText(kinds), "");
}

// Every level and act the game places objects in starts with each slot
// its kinds read filled: from the program's stand-ins where no library is
// loaded, as here. What only the libraries hold (the rings, the springs) is
// named until they load; the data kit's runs start with the line empty.
TEST(SlotBinding, EveryBuiltLevelAndActStartsWithNothingUnbound) {
    TempFolder folder;
    folder.enter();
    InitStartupMatrixStack();
    RunStartupInitialisers();
    // The stages' own data, as the program's start-up binds it.
    BindStageDataAtClipLevel(0);
    const std::set<std::string> library = LibraryOnlySlots();
    int started = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        for (int act = 0; act < kActCount; ++act) {
            const ObjectList* list = ObjectListTable[level * kActCount + act];
            if (list == nullptr || list->count == 0) continue;
            const std::vector<std::string> lines = startTracing(folder, level, act);
            ASSERT_EQ(lines.size(), 1u) << "level " << level << " act " << act;
            EXPECT_EQ(StandInSlotsNamed(lines[0], library), std::vector<std::string>{})
                << "level " << level << " act " << act << ": " << lines[0];
            ++started;
        }
    }
    // The beach, the city, the wind valley and the fair at least.
    EXPECT_GE(started, 4);
}

// The names of the kinds a list places (rows with a routine).
std::vector<std::string_view> PlacedNames(const ObjectList& list) {
    std::vector<std::string_view> names;
    for (uint32_t i = 0; i < list.count; ++i) {
        const ObjectListEntry& e = list.entries[i];
        if (e.main != nullptr && e.name != nullptr) names.emplace_back(e.name);
    }
    return names;
}

// A list row the table has no row for is found; a row that says why its kind
// has no model speaks for it as a row with slots does.
const KindModelSlots kNoModelProbeRows[] = {{"T PROBE INVISIBLE", {}, KindModelSlots::kEveryLevel, "a probe with no model"}};

TEST(SlotBinding, AListRowWithoutASlotRowIsFound) {
    RegisterKindModelSlots(kProbeRows);
    RegisterKindModelSlots(kNoModelProbeRows);
    RegisterKindModelSlots(kLevelProbeRows);
    const ObjectListEntry kinds[] = {{0, 0, 0, 0.0f, 0, NullFunction, "T PROBE  "},
                                     {0, 0, 0, 0.0f, 0, NullFunction, "T PROBE INVISIBLE"},
                                     {0, 0, 0, 0.0f, 0, NullFunction, "T NO ROW"},
                                     {0, 0, 0, 0.0f, 0, NullFunction, "T NO ROW"},
                                     {0, 0, 0, 0.0f, 0, nullptr, "T NOT BUILT"}};
    const ObjectList list{5, kinds};
    const std::vector<std::string_view> names = PlacedNames(list);
    EXPECT_EQ(KindsWithoutSlotRows(names, Level::Rushvane), std::vector<std::string>{"T NO ROW"});
    // A row kept to one level speaks only for that level's lists.
    const std::string_view levelKind[] = {"T PROBE LEVEL"};
    ASSERT_NE(FindKindModelSlots("T PROBE LEVEL", Level::Murko0), nullptr);
    EXPECT_EQ(FindKindModelSlots("T PROBE LEVEL", Level::Murko0)->level, Level::Murko0);
    EXPECT_EQ(FindKindModelSlots("T PROBE LEVEL", Level::Rushvane)->level, KindModelSlots::kEveryLevel);
    EXPECT_TRUE(KindsWithoutSlotRows(levelKind, Level::Rushvane).empty());
    EXPECT_EQ(FindKindModelSlots("T PROBE INVISIBLE", Level::Rushvane)->noModel, std::string("a probe with no model"));
}

// Every kind a built list places, in every level, has a row: the "unbound"
// line of each stage start speaks for all of its kinds. The rows are the
// ones the program's start-up registers, with the stages' own data.
TEST(SlotBinding, EveryKindABuiltListPlacesHasASlotRow) {
    TempFolder folder;
    folder.enter();
    InitStartupMatrixStack();
    RunStartupInitialisers();
    BindStageDataAtClipLevel(0);
    std::map<int, std::vector<std::string>> missing;
    int lists = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        for (int act = 0; act < kActCount; ++act) {
            const ObjectList* list = ObjectListTable[level * kActCount + act];
            if (list == nullptr) continue;
            ++lists;
            const std::vector<std::string_view> names = PlacedNames(*list);
            for (const std::string& kind : KindsWithoutSlotRows(names, level)) {
                std::vector<std::string>& m = missing[level];
                if (std::find(m.begin(), m.end(), kind) == m.end()) m.push_back(kind);
            }
        }
    }
    for (const auto& [level, kinds] : missing) {
        std::string text;
        for (const std::string& k : kinds) text += " \"" + k + "\"";
        ADD_FAILURE() << "level " << level << " places kinds without a slot row:" << text;
    }
    // The stages, bosses, fields and the garden's race at least.
    EXPECT_GE(lists, 40);
}

// Three fields place "O PEOPLE": the city's and Orlumbra's standing people
// take any of the townspeople's models by their record, the past's are its
// own villagers; each field's row names the models its people draw.
TEST(SlotBinding, EachFieldsPeopleRowNamesTheModelsItsPeopleDraw) {
    struct Case {
        int level;
        size_t slots;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {Level::VellgroveFirst, 26, "VellgrovePeople.models[0].object", "VellgrovePeople.models[25].object"},
        {Level::VellgroveLast, 26, "VellgrovePeople.models[0].object", "VellgrovePeople.models[25].object"},
        {Level::Orlumbra, 26, "VellgrovePeople.models[0].object", "VellgrovePeople.models[25].object"},
        {Level::Past, 3, "PastField.people[0].object", "PastField.people[2].object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        const KindModelSlots* row = FindKindModelSlots("O PEOPLE", c.level);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->slots.size(), c.slots);
        EXPECT_STREQ(row->slots.front().name, c.first);
        EXPECT_STREQ(row->slots.back().name, c.last);
    }
}

} // namespace
