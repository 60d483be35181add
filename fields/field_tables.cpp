/*
 * Fills the hub fields' tables of people, models, nodes and motions with pointers into the data
 * modules and the program's own trees and motions. RegisterFieldTableBinding hands over the
 * binders; BindFieldPeopleKinds then builds the people kinds through person(), and
 * BindFieldModelTables fills the rest field by field. The tables are globals that hold no bound
 * data until those binders have run. Within BindFieldPeopleKinds the actions must be written
 * before the kinds that use them, because person() walks an action's tree at once to count its
 * nodes.
 */
#include "fields/field_tables.h"

#include <initializer_list>

#include "core/bind/bound_exports.h"
#include "core/bind/bound_tables.h"
#include "core/bind/slot_binding.h"
#include "fields/field_sky.h"

NpcKindEntry OrlumbraPeopleKinds[8];
NpcKindEntry SkarnholdOutsidePeopleKinds[8];
NpcKindEntry VellgrovePeopleKinds[10];
NpcKindEntry SkarnholdInsidePeopleKinds[1];
NpcKindEntry PastPeopleKinds[9];
Action OrlumbraPeopleActions[2];
// Act 2's scroller walks these records, moving the V of the first pairCount pairs of each model.
FieldModelRecord OrlumbraFieldModels[5];
ObjectNode* OrlumbraFieldNodes[15];
FieldObjectRecord OrlumbraFieldObjects[4][4];
ObjectNode* OrlumbraFieldObjectList[47];
Action* OrlumbraFieldActions[3];
ObjectNode* OrlumbraFieldObjectTail[13];
VertexJoinEntry VellgroveGubJoins[9];
Action VellgrovePeopleActions[2];
NodeWithBytes VellgroveFieldNodes[14];
VellgrovePeopleTable VellgrovePeople;
PastFieldTable PastField;
SkarnholdInsideModelTable SkarnholdInsideModels;
Action PastFieldAction;

namespace {

constexpr DataModule kChr = DataModule::Chr;
constexpr DataModule kDad00 = DataModule::Dad00;
constexpr DataModule kDoz02 = DataModule::Doz02;
constexpr DataModule kDiv03 = DataModule::Div03;

// A person's size: the model's height above its placement, the height the
// player looks at, its collision's centre height and its two sizes.
struct NpcSize {
    float heightOffset, lookHeight, centre, a, b;
};
// The Orlumbra field's own kinds give these; the character kinds of every
// field take the Zibex-sized one.
constexpr NpcSize kCharacterSize = {5.4f, 7.0f, 5.0f, 4.0f, 3.0f};
constexpr NpcSize kTorvySize = {4.5f, 6.0f, 4.5f, 3.0f, 3.0f};
constexpr NpcSize kLargeSize = {8.0f, 15.0f, 8.5f, 9.0f, 4.0f};
constexpr NpcSize kGraxolSize = {8.6f, 7.0f, 7.5f, 5.0f, 5.0f};

// Every person collides as an upright capsule that pushes players.
CollisionEntry PersonCollision(float centre, float a, float b) {
    // The centre lies straight above the placement. What is not set here keeps the value that e{}
    // gives it.
    CollisionEntry e{};
    e.classByte = 0;
    e.shape = kShapeCapsule;
    e.push = 0x15;
    e.damage = 0xE0;
    e.flags = 0xA000;
    e.centre = {0.0f, centre, 0.0f};
    e.a = a;
    e.b = b;
    return e;
}

// Counts a node, its later siblings and everything below them: a root with two children, one of
// which has a child, gives 4. Null gives 0. The recursion goes only as deep as the tree, since
// siblings are walked in the loop.
uint32_t CountNodes(const ObjectNode* node) {
    uint32_t n = 0;
    for (; node != nullptr; node = node->sibling) n += 1 + CountNodes(node->child);
    return n;
}

// The node count is the bound tree's, so the motion evaluator poses every
// node the data has.
NpcKindEntry person(int32_t textureSet, TexList* texlist, Action* action, VertexJoinEntry* joins = nullptr,
                    const NpcSize& size = kCharacterSize) {
    // The count is taken now, while the entry keeps only the pointer to the action. An action
    // filled in later would leave the count at 0, as a null action does. Because the pointer is
    // kept, the actions passed in must outlive the entry, which is why they live in file-level
    // arrays and not in locals.
    const uint32_t nodes = action != nullptr ? CountNodes(action->object) : 0;
    return {textureSet, texlist,  action, size.heightOffset, size.lookHeight, PersonCollision(size.centre, size.a, size.b),
            joins,      nodes};
}

Action programAction(int tree, int motion) { return {ProgramTree(tree), ProgramMotion(motion)}; }
// Skarnhold outside's two kinds that name a texture pack: the lists the
// packs load into (sized by each pack, shared with nothing else).
TexList skarnholdPackLists[2];
// Places 0 and 1 serve Orlumbra, 2 and 3 Skarnhold outside, 4 Vellgrove and 5 the past; place 0 is
// also Vellgrove's last kind.
Action programActions[6];

// A walker kind: its motions by behaviour with their frame steps, and its
// sizes (the kinds' sizes are this program's: the walkers are man-sized).
struct WalkerSize {
    // shadowSize does two jobs: it is stored as the shadow's size and is also the first size of
    // the collision capsule.
    float walkingSpeed, heightOffset, shadowSize, centre, b;
};
void motionSet(PeopleMotionSet& set, DataModule module, const char* motions, std::initializer_list<int> elements,
               std::initializer_list<float> speeds, const WalkerSize& size) {
    // The order of the elements is the order of the behaviours. The speeds repeat when there are
    // fewer of them than elements, so a single speed serves the whole set. There must be at least
    // one speed, or the modulo divides by zero, and no more elements than set.motions has places.
    size_t i = 0;
    for (int k : elements) {
        set.motions[i] = {BoundExport<Motion>(module, motions, k), speeds.begin()[i % speeds.size()]};
        ++i;
    }
    set.walkingSpeed = size.walkingSpeed;
    set.heightOffset = size.heightOffset;
    set.shadowSize = size.shadowSize;
    set.collision = PersonCollision(size.centre, size.shadowSize, size.b);
}

// Orlumbra's module.
void bindOrlumbraModels() {
    // Each model scrolls its own number of pairs.
    const int fieldModels[5] = {19, 20, 21, 22, 18};
    // Goes with fieldModels place by place, so both must be reordered together. A count is a limit
    // over the whole model, used up mesh after mesh, and not a figure for each mesh.
    const uint32_t pairCounts[5] = {48, 32, 14, 50, 126};
    for (int i = 0; i < 5; ++i) {
        // The last value is the direction, and the scroller takes 0 as forward and 1 as backward.
        // Models 19, 21 and 18 therefore move one way, and 20 and 22 the other.
        OrlumbraFieldModels[i] = {BoundExport<Model>(kDoz02, "___DOZ02_MODELS", fieldModels[i]), pairCounts[i],
                                  static_cast<uint32_t>(i & 1)};
    }
    // The 15 places are filled from three exports: 0-1, then 2-10 with elements 119-127, then
    // 11-14.
    OrlumbraFieldNodes[0] = BoundExport<ObjectNode>(kDoz02, "___DOZ02OL01_OBJECTS", 99);
    OrlumbraFieldNodes[1] = BoundExport<ObjectNode>(kDoz02, "___DOZ02OL01_OBJECTS", 116);
    for (int i = 0; i < 9; ++i) OrlumbraFieldNodes[2 + i] = BoundExport<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", 119 + i);
    const int ol00[4] = {123, 124, 208, 209};
    for (int i = 0; i < 4; ++i) OrlumbraFieldNodes[11 + i] = BoundExport<ObjectNode>(kDoz02, "___DOZ02OL00_OBJECTS", ol00[i]);

    // The records are handed these pairs as they are, so the table is static and lasts past this
    // call.
    static const Vec3 blockPoints[4][2] = {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 10}, {10, 0, 10}},
                                           {{-10, 0, 0}, {0, 0, 0}}, {{0, 5, 0}, {0, 15, 0}}};
    const struct {
        int object, action;
        uint32_t kind;
    } blockRecords[4] = {{88, 29, 1}, {76, 28, 2}, {96, kNoElement, 7}, {97, kNoElement, 8}};
    // All four blocks hold the same four objects, actions and kinds; only the pair of points
    // changes from block to block. Kinds 7 and 8 name no action.
    for (int b = 0; b < 4; ++b) {
        for (int r = 0; r < 4; ++r) {
            OrlumbraFieldObjects[b][r] = {BoundExport<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", blockRecords[r].object),
                                          BoundExport<Action>(kDoz02, "___DOZ02_ACTIONS", blockRecords[r].action),
                                          blockRecords[r].kind, blockPoints[b], {}};
        }
    }
    // The position in the list matters, so each kNoElement holds a place that would otherwise
    // close up. Element 103, for example, must land at index 23. The list has 47 entries, the
    // exact size of the array.
    BindExportList(OrlumbraFieldObjectList, kDoz02, "___DOZ02_OBJECTS",
             {0,     1,   2,     3,     77,    kNoElement, 78,    kNoElement, 79,    kNoElement, 80,    kNoElement, 86,    86,    kNoElement, 74,
              74,    kNoElement, 92,  92,    kNoElement, 94,    94,    103,   kNoElement, 104,   kNoElement, 105,   kNoElement, 108,   kNoElement, 109,
              kNoElement, 101, kNoElement, 102,   kNoElement, 106,   kNoElement, 107,   kNoElement, 110,   kNoElement, 112,   kNoElement, 111,   kNoElement});
    BindExportList(OrlumbraFieldActions, kDoz02, "___DOZ02_ACTIONS", {12, 13, 14});
    // The last two elements are 41 and then 40, so this is not a plain run of numbers.
    BindExportList(OrlumbraFieldObjectTail, kDoz02, "___DOZ02_OBJECTS",
             {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 41, 40});
}

// Vellgrove's module.
void bindVellgroveModels() {
    // Each pair names the two nodes that one join links. The eight pairs fill places 0-7, and the
    // ninth place is written empty after the loop.
    const int gubPairs[8][2] = {{2, 3}, {3, 4}, {6, 7}, {7, 8}, {14, 15}, {10, 11}, {16, 17}, {12, 13}};
    for (int j = 0; j < 8; ++j) {
        // Only six sets of pairs are used, so joins 6 and 7 take sets 0 and 1 again. The count and
        // the array must come from the same set, or the count would not fit the array.
        VellgroveGubJoins[j] = {CharacterBody("___GUB_OBJECTS"), BoundExport<ObjectNode>(kChr, "___GUB_OBJECTS", gubPairs[j][0]),
                                BoundExport<ObjectNode>(kChr, "___GUB_OBJECTS", gubPairs[j][1]), JoinPairCounts[j % 6],
                                kJoinMidpoint, 0, 0, nullptr, JoinPairArrays[j % 6]};
    }
    VellgroveGubJoins[8] = {};
    const char* const fieldExports[3] = {"___DAD00VG03_OBJECTS", "___DAD00VG02_OBJECTS", "___DAD00VG04_OBJECTS"};
    for (int i = 0; i < 14; ++i) {
        // The export changes with each node while the element keeps rising: node 4 is element 104
        // of ___DAD00VG02_OBJECTS. Its first byte is its own index.
        VellgroveFieldNodes[i] = {BoundExport<ObjectNode>(kDad00, fieldExports[i % 3], 100 + i),
                                  {static_cast<uint8_t>(i), 1, 0, 0}};
    }
    const struct {
        const char* exportName;
        int count;
    } peopleSources[4] = {{"___DAD00VG00_OBJECTS", 40}, {"___DAD00VG01_OBJECTS", 1}, {"___DAD00VG03_OBJECTS", 63},
                          {"___DAD00VG04_OBJECTS", 2}};
    // n runs on across the four sources while k starts again in each, which gives 40 + 1 + 63 + 2
    // = 106 objects. The first seven go to the table with four words each, the other 99 to rest.
    // The single object of the second source is n = 40 and lands in rest[33].
    int n = 0;
    for (const auto& src : peopleSources) {
        for (int k = 0; k < src.count; ++k, ++n) {
            ObjectNode* object = BoundExport<ObjectNode>(kDad00, src.exportName, k);
            if (n < 7) {
                VellgrovePeople.first[n] = {object, {static_cast<uint32_t>(n), 0, 1, 0}};
            } else {
                VellgrovePeople.rest[n - 7] = {object, static_cast<uint32_t>(n)};
            }
        }
    }
    // Seven motions for each of six sets. Sets 1 and 2 list the same motions and differ only in
    // the walking speed worked out below, 0.32 and 0.34.
    const std::initializer_list<int> peopleMotions[6] = {{1, 2, 2, 3, 3, 0, 4},         {6, 6, 7, 8, 9, 5, 10},
                                                         {6, 6, 7, 8, 9, 5, 10},        {12, 13, 14, 15, 16, 11, 17},
                                                         {18, 21, 21, 19, 23, 20, 22}, {25, 28, 28, 26, 29, 24, 27}};
    for (int s = 0; s < 6; ++s) {
        motionSet(VellgrovePeople.motionSets[s], kDad00, "___MODEL_VG_PEOPLE_MOTIONS", peopleMotions[s],
                  {0.5f, 1.0f, 1.0f, 0.333333f, 0.333333f, 0.5f, 1.0f}, {0.3f + 0.02f * static_cast<float>(s), 0.0f, 4.0f, 5.0f, 5.0f});
    }
    // Texture lists 6-9 and the six motion sets are dealt out in turn: model 9 gets list 6 + 1 = 7
    // and set 3.
    for (int k = 0; k < 26; ++k) {
        VellgrovePeople.models[k] = {BoundExport<ObjectNode>(kDad00, "___MODEL_VG_PEOPLE_OBJECTS", k),
                                     BoundExport<TexList>(kDad00, "___DAD00_TEXLISTS", 6 + k % 4), static_cast<uint32_t>(k % 6)};
    }
}

// The past's module.
void bindPastModels() {
    // Three nodes from each of two exports. With 14 pictures a run from 56 ends at 69 and one from
    // 61 ends at 74, so the runs share pictures 61-69.
    const struct {
        const char* exportName;
        int k;
        uint16_t firstTexture;
    } pastNodes[6] = {{"___DIV03PAST01_OBJECTS", 212, 56}, {"___DIV03PAST01_OBJECTS", 211, 56},
                      {"___DIV03PAST01_OBJECTS", 214, 61}, {"___DIV03PAST02_OBJECTS", 210, 56},
                      {"___DIV03PAST02_OBJECTS", 209, 56}, {"___DIV03PAST02_OBJECTS", 212, 61}};
    for (int i = 0; i < 6; ++i) {
        // Materials 1 and 0 of each, through 14 pictures.
        PastField.nodes[i] = {BoundExport<ObjectNode>(kDiv03, pastNodes[i].exportName, pastNodes[i].k), 2, {1, 0, 0},
                              pastNodes[i].firstTexture, 14};
    }
    BindExportList(PastField.texlists, kDiv03, "___DIV03_TEXLISTS", {8, 7, 7});
    BindExportList(PastField.objects, kDiv03, "___DIV03_OBJECTS", {32, 33, 34, 35, 36, 37, 35, 36, 37});
    // Motions 0-3 by behaviour (stand, pose, walk, once): elements 0, 2, 1, 3;
    // every kind stands 7 up, sized 4 by 5 about a centre 7 up.
    const float pastWalking[3] = {0.24f, 0.24f, 0.32f};
    for (int s = 0; s < 3; ++s) {
        // Places 4-6 repeat the motions of places 0-2, and the one speed of 0.5 serves all seven.
        // The sets differ only in walking speed, the third being the faster.
        motionSet(PastField.motionSets[s], kDiv03, "___DIV03_MOTIONS", {0, 2, 1, 3, 0, 2, 1}, {0.5f},
                  {pastWalking[s], 7.0f, 4.0f, 7.0f, 5.0f});
    }
    const int pastPeople[3] = {6, 3, 5};
    for (int i = 0; i < 3; ++i) {
        // The number beside each object is its motion set, one for each of the three people.
        PastField.people[i] = {BoundExport<ObjectNode>(kDiv03, "___DIV03_OBJECTS", pastPeople[i]), static_cast<uint32_t>(i)};
    }
    PastField.peopleTexlist = BoundExport<TexList>(kDiv03, "___DIV03_TEXLISTS", 3);
    BindExportList(PastField.tail, kDiv03, "___DIV03_OBJECTS", {26, 29, 24, 27, 23, 25, 28});
    PastFieldAction = {CharacterBody("___FENNO_OBJECTS"), ProgramMotion(23)};
}

} // namespace

void BindFieldPeopleKinds() {
    // Tree i goes with motion 10 + i. This has to come first, as the person() calls below count
    // the nodes of these trees.
    for (int i = 0; i < 6; ++i) programActions[i] = programAction(i, 10 + i);
    Action* zibex = BoundExport<Action>(kChr, "___ZIBEX_ACTIONS", 1);
    // The variable is torvy, but its action, its body and its texture pack come from FENNO.
    Action* torvy = BoundExport<Action>(kChr, "___FENNO_ACTIONS", 79);
    Action* brakklod = BoundExport<Action>(kChr, "___BRAKKLOD_ACTIONS", 82);
    Action* gub = BoundExport<Action>(kChr, "___GUB_ACTIONS", 23);
    Action* ryn = BoundExport<Action>(kChr, "___RYN_ACTIONS", 69);
    Action* q702 = BoundExport<Action>(kChr, "___Q702_ACTIONS", 0);
    // A tree with no motion; the last Orlumbra kind uses it.
    OrlumbraPeopleActions[0] = {BoundExport<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", 107), nullptr};
    OrlumbraPeopleActions[1] = {CharacterBody("___BRAKKLOD_OBJECTS"), ProgramMotion(20)};
    VellgrovePeopleActions[0] = {CharacterBody("___ZIBEX_OBJECTS"), ProgramMotion(21)};
    VellgrovePeopleActions[1] = {CharacterBody("___FENNO_OBJECTS"), ProgramMotion(22)};

    // Rows shared by several fields, copied by place. The place is not the texture set: place 4
    // has set 6 and place 5 has set 7. Here and below, sets of zero and up go with a list from
    // ProgramPackTexlist, negative ones with a list of the field's own.
    const NpcKindEntry characters[6] = {
        person(0, ProgramPackTexlist("ZIBEX"), zibex, ZibexActorJoins),
        person(2, ProgramPackTexlist("FENNO"), torvy, TorvyActorJoins, kTorvySize),
        person(3, ProgramPackTexlist("BRAKKLOD"), brakklod, BrakklodActorJoins, kLargeSize),
        person(5, ProgramPackTexlist("RYN"), ryn, RynActorJoins),
        person(6, ProgramPackTexlist("Q702"), q702),
        person(7, ProgramPackTexlist("GUB"), gub),
    };
    const NpcKindEntry graxol = person(1, ProgramPackTexlist("GRAXOL"), &programActions[0], nullptr, kGraxolSize);
    // Orlumbra leaves out places 3 and 4 of the shared rows, so its kind 3 is the GUB row.
    OrlumbraPeopleKinds[0] = characters[0];
    OrlumbraPeopleKinds[1] = characters[1];
    OrlumbraPeopleKinds[2] = characters[2];
    OrlumbraPeopleKinds[3] = characters[5];
    OrlumbraPeopleKinds[4] = graxol;
    OrlumbraPeopleKinds[5] = person(3, ProgramPackTexlist("BRAKKLOD"), &OrlumbraPeopleActions[1], BrakklodActorJoins, kLargeSize);
    // Same texture set and pack as graxol, but with its own action and the ordinary character
    // size.
    OrlumbraPeopleKinds[6] = person(1, ProgramPackTexlist("GRAXOL"), &programActions[1]);
    OrlumbraPeopleKinds[7] = person(-2, BoundExport<TexList>(kDoz02, "___DOZ02_TEXLISTS", 21), &OrlumbraPeopleActions[0]);

    for (int i = 0; i < 6; ++i) SkarnholdOutsidePeopleKinds[i] = characters[i];
    // These two load packs by name into lists of their own.
    SkarnholdOutsidePeopleKinds[6] = person(-9, &skarnholdPackLists[0], &programActions[2]);
    SkarnholdOutsidePeopleKinds[7] = person(-10, &skarnholdPackLists[1], &programActions[3]);

    // The shared six keep their places here. Kinds 6-8 reuse the packs of three of them with a
    // different action, and kind 8 has to repeat the size too, since person() falls back to
    // kCharacterSize.
    for (int i = 0; i < 6; ++i) VellgrovePeopleKinds[i] = characters[i];
    VellgrovePeopleKinds[6] = person(7, ProgramPackTexlist("GUB"), &programActions[4]);
    VellgrovePeopleKinds[7] = person(0, ProgramPackTexlist("ZIBEX"), &VellgrovePeopleActions[0], ZibexActorJoins);
    VellgrovePeopleKinds[8] = person(2, ProgramPackTexlist("FENNO"), &VellgrovePeopleActions[1], TorvyActorJoins, kTorvySize);
    VellgrovePeopleKinds[9] = graxol;

    // The only kind inside is the Q702 row.
    SkarnholdInsidePeopleKinds[0] = characters[4];

    const char* pastActions = "___DIV03_ACTIONS";
    const char* pastLists = "___DIV03_TEXLISTS";
    // Takes the action before the list, the reverse of person(). These kinds have no joins and the
    // ordinary character size.
    auto past = [&](int16_t kind, int action, int list) {
        return person(kind, BoundExport<TexList>(kDiv03, pastLists, list), BoundExport<Action>(kDiv03, pastActions, action));
    };
    PastPeopleKinds[0] = past(-1, 7, 1);
    PastPeopleKinds[1] = past(-2, 0, 0);
    PastPeopleKinds[2] = past(-2, 1, 0);
    PastPeopleKinds[3] = past(-2, 2, 0);
    // Kinds 4 and 5 share a pack; the first moves by the program's action, the second by the past
    // module's own.
    PastPeopleKinds[4] = person(4, ProgramPackTexlist("OSSRA"), &programActions[5]);
    PastPeopleKinds[5] = person(4, ProgramPackTexlist("OSSRA"), BoundExport<Action>(kDiv03, pastActions, 3));
    PastPeopleKinds[6] = past(-1, 6, 3);
    PastPeopleKinds[7] = past(-1, 4, 3);
    PastPeopleKinds[8] = past(-1, 5, 3);
}

// The hub fields' model tables, one field's module at a time.
void BindFieldModelTables() {
    // The three local functions write separate tables, so none of them relies on another having
    // run.
    bindOrlumbraModels();
    bindVellgroveModels();
    bindPastModels();
    BindSkarnholdInsideModelTable(SkarnholdInsideModels);
}

// Three separate binders: neither the people kinds nor the model tables read what the other one
// writes.
void RegisterFieldTableBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindFieldPeopleKinds>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindFieldModelTables>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindFieldSkyModels>);
}
