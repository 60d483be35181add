/*
 * Supplies the past with its models, animations and effect sprites, and tells the slot binding
 * which slots each kind relies on. RegisterPastBinding is the entry point: it sets up the sprite
 * groups, then registers one binder that copies the library's exports into PastObjects and another
 * that fills whatever is still null with coloured boxes. The effect pictures take a separate path,
 * looked up by pack name each time a definition or texture list is asked for.
 */
#include "fields/past/past_models.h"

#include <cstring>
#include <vector>

#include "core/bind/bound_exports.h"
#include "core/bind/bound_tex_packs.h"
#include "core/bind/slot_binding.h"
#include "core/draw/sprites.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "fields/field_tables.h"
#include "fields/past/fire.h"
#include "objects/object_system.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

PastTables PastObjects{};

namespace {

constexpr DataModule kDiv03 = DataModule::Div03;

// Sprite frames over a run of the effect pack's pictures, one picture each.
template <int Count>
struct FrameRun {
    SpriteFrame frames[Count];
    // Builds the run at compile time, with the centre at half the size. For kFire, which starts at
    // texture 0 with size 16, frame 3 is 16 by 16, centred on 8, 8, and uses texture 3.
    constexpr FrameRun(int first, int16_t size) : frames{} {
        const auto half = static_cast<int16_t>(size / 2);
        for (int k = 0; k < Count; ++k) frames[k] = {size, size, half, half, 0, 0, 255, 255, static_cast<int16_t>(first + k), 0};
    }
};
constexpr FrameRun<kFireFrames> kFire{0, 16};
constexpr FrameRun<kFlameFrames> kFlame{kFirstFlameTexture, 8};
constexpr FrameRun<kSmokeFrames> kSmoke{kFirstSmokeTexture, 16};
constexpr FrameRun<kSparkFrames> kSpark{kFirstSparkTexture, 8};
constexpr FrameRun<1> kGlow{kGlowTexture, 16};

// Additive flames and sparks, blended smoke.
SpriteGroupDef FlameDef{nullptr, kFlame.frames, 0, BlendFactor::SrcAlpha, BlendFactor::One};
SpriteGroupDef SparkDef{nullptr, kSpark.frames, 0, BlendFactor::SrcAlpha, BlendFactor::One};
// The definitions are not const because their texture lists start null and are filled in by the
// functions below.
SpriteGroupDef SmokeDef{nullptr, kSmoke.frames, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};

// Stand-in colours, one per kind.
constexpr uint32_t kPalmColour = 0xFF3C8A3C, kTreeColour = 0xFF2F6A2F, kBrokenTreeColour = 0xFF6A5030;
constexpr uint32_t kWellColour = 0xFF8A8A80, kFernColour = 0xFF58B048, kCycadColour = 0xFF408060;
constexpr uint32_t kSnakeColour = 0xFF70A020, kDoorColour = 0xFF7A5A3A, kStairsColour = 0xFFA89878;
constexpr uint32_t kFallTreeColour = 0xFF805A30, kShadowColour = 0xFF202020, kLampColour = 0xFF5A4A40;
constexpr uint32_t kMasterGemColour = 0xFF40E080;
// The village's people, kinds 0-2, standing on their origins.
constexpr uint32_t kPeopleColours[3] = {0xFF3C78B4, 0xFFB43C3C, 0xFF3CB478};
constexpr uint32_t kGemColours[7] = {0xFF30D060, 0xFFD03040, 0xFF4060E0, 0xFFE0E040,
                                     0xFFE0E0E0, 0xFF40D0E0, 0xFFC060D0};

} // namespace

TexList* PastEffectTexlist() {
    for (const TexPackTableEntry* e = StageObjectTexPacks34; e->list != nullptr; ++e) {
        if (e->packName != nullptr && std::strcmp(e->packName, "EFF_PAST") == 0) return e->list;
    }
    return stand_in::NoTextures();
}

const SpriteFrame* PastFireFrames() { return kFire.frames; }
const SpriteFrame* PastGlowFrame() { return kGlow.frames; }

// Refreshes the texture list on every call and returns the same static object, so a pointer kept
// from an earlier call sees the new list too. The spark and smoke functions work the same way.
const SpriteGroupDef* PastFlameGroupDef() {
    FlameDef.texlist = PastEffectTexlist();
    return &FlameDef;
}
const SpriteGroupDef* PastSparkGroupDef() {
    SparkDef.texlist = PastEffectTexlist();
    return &SparkDef;
}
const SpriteGroupDef* PastSmokeGroupDef() {
    SmokeDef.texlist = PastEffectTexlist();
    return &SmokeDef;
}

void BindPastTables() {
    for (int k = 0; k < kPastObjectCount; ++k) PastObjects.objects[k] = BoundExport<ObjectNode>(kDiv03, "___DIV03_OBJECTS", k);
    for (int k = 0; k < kPastActionCount; ++k) PastObjects.actions[k] = BoundExport<Action>(kDiv03, "___DIV03_ACTIONS", k);
}

// The library carries these; without it the scenery still shows as boxes the
// size of its collision (or of what the kind is, where it has none).
void BindPastStandIns() {
    using namespace stand_in;
    using namespace past_entry;
    ObjectNode** o = PastObjects.objects;
    const struct {
        int object;
        Extent extent;
        uint32_t colour;
    } parts[] = {
        {kMasterGem, Sphere({0, 10, 0}, 10), kMasterGemColour},
        {kLamp, {{0, 6, 0}, {2, 6, 2}}, kLampColour},
        {kSnake, {{0, 1, 0}, {12, 1, 1.5f}}, kSnakeColour},
        {kPalm, Cylinder({0, 0, 0}, 10, 80), kPalmColour},
        {kFallTree, Cylinder({0, 0, 0}, 8, 90), kFallTreeColour},
        {kTree, Cylinder({0, 0, 0}, 8, 50), kTreeColour},
        {kWellA, {{0, 20, 0}, {42, 21, 22}}, kWellColour},
        {kBrokenDoor, {{0, 20, 0}, {20, 20, 3}}, kDoorColour},
        {kShadow, {{0, 0.2f, 0}, {10, 0.2f, 10}}, kShadowColour},
        {kBrokenTreeNear, Cylinder({0, 0, 0}, 10, 100), kBrokenTreeColour},
        {kBrokenTreeFar, Cylinder({0, 0, 0}, 10, 100), kBrokenTreeColour},
        {kWellB, {{0, 44, 0}, {30, 2, 4}}, kWellColour},
        {kBigStairsFar, {{0, 20, 0}, {60, 20, 60}}, kStairsColour},
        {kBigStairsNear, {{0, 20, 0}, {60, 20, 60}}, kStairsColour},
        {kStairsNear, {{0, 15, 0}, {30, 15, 30}}, kStairsColour},
        {kStairsFar, {{0, 15, 0}, {30, 15, 30}}, kStairsColour},
    };
    // Only null slots are filled, so a library model is kept and a second run leaves the boxes
    // already made in place.
    for (const auto& part : parts) {
        if (o[part.object] == nullptr) o[part.object] = BoxNode(part.extent, part.colour);
    }
    for (int colour = 0; colour < 7; ++colour) {
        // Colour numbers 0-6 pass through kColourGems to reach their object slots, so the gems
        // need not lie side by side in the table.
        if (o[kColourGems[colour]] == nullptr) o[kColourGems[colour]] = BoxNode(Sphere({0, 5, 0}, 5), kGemColours[colour]);
    }
    for (int k = 0; k < 3; ++k) {
        // The villagers live in PastField, not in PastObjects, so they need a loop of their own. A
        // centre at height 4 with a half-height of 4 makes the box reach from 0 to 8, standing on
        // its origin.
        if (PastField.people[k].object == nullptr) PastField.people[k].object = PrelitBoxNode({{0, 4, 0}, {2.5f, 4, 1.5f}}, kPeopleColours[k]);
    }
    // The swaying and shaking plants: their trees held still, the frames their
    // animations run.
    const struct {
        int action;
        ObjectNode* object;
        uint32_t frames;
    } actions[] = {
        {kFallTreeAction, o[kFallTree], 30}, {kTreeAction, o[kTree], 16}, {kPalmAction, o[kPalm], 16},
        {kFernAction, BoxNode(Sphere({0, 10, 0}, 10), kFernColour), 61},
        {kCycadAction, BoxNode(Sphere({0, 15, 0}, 15), kCycadColour), 16},
    };
    for (const auto& a : actions) {
        // Tested apart from the objects, since the library may carry a tree's model but not its
        // animation.
        if (PastObjects.actions[a.action] == nullptr) PastObjects.actions[a.action] = Held(a.object, a.frames);
    }
}

// Sets the definitions before the group list is published, so that whoever makes the groups from
// the list finds a definition in each entry.
void RegisterPastBinding() {
    SetPastSpriteGroupDefs();
    LevelSpriteGroupLists[Level::Past] = PastSpriteGroups;
    using namespace past_entry;
    // BindPastTables reads exports of a data module, so it is wrapped to wait until the modules
    // are loaded.
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindPastTables>);
    RegisterSlotBinder(SlotSource::StandIn, BindPastStandIns);
    // Each row ties a kind's name to the slots it draws from, and the names must match those in
    // the object list. Kinds may share a slot, as the two plants do with the shadow.
    const std::vector<KindModelSlots> rows = {
        {"O PALM", {ZX_MODEL_SLOT(PastObjects.objects[kPalm]), ZX_MODEL_SLOT(PastObjects.actions[kPalmAction])}},
        {"O TREE", {ZX_MODEL_SLOT(PastObjects.objects[kTree]), ZX_MODEL_SLOT(PastObjects.actions[kTreeAction])}},
        {"O SNAKE", {ZX_MODEL_SLOT(PastObjects.objects[kSnake])}},
        {"O FALL TREE", {ZX_MODEL_SLOT(PastObjects.objects[kFallTree]), ZX_MODEL_SLOT(PastObjects.actions[kFallTreeAction])}},
        {"O WELL", {ZX_MODEL_SLOT(PastObjects.objects[kWellA]), ZX_MODEL_SLOT(PastObjects.objects[kWellB])}},
        {"O BRKTREE", {ZX_MODEL_SLOT(PastObjects.objects[kBrokenTreeNear]), ZX_MODEL_SLOT(PastObjects.objects[kBrokenTreeFar])}},
        {"O PYSTAIRS", {ZX_MODEL_SLOT(PastObjects.objects[kStairsNear]), ZX_MODEL_SLOT(PastObjects.objects[kStairsFar])}},
        {"O BIGSTAIRS", {ZX_MODEL_SLOT(PastObjects.objects[kBigStairsNear]), ZX_MODEL_SLOT(PastObjects.objects[kBigStairsFar])}},
        {"O BRKDOOR", {ZX_MODEL_SLOT(PastObjects.objects[kBrokenDoor])}},
        {"O SHIDA", {ZX_MODEL_SLOT(PastObjects.actions[kFernAction]), ZX_MODEL_SLOT(PastObjects.objects[kShadow])}},
        {"O SOTETSU", {ZX_MODEL_SLOT(PastObjects.actions[kCycadAction]), ZX_MODEL_SLOT(PastObjects.objects[kShadow])}},
        {"O BRKLAMP", {ZX_MODEL_SLOT(PastObjects.objects[kLamp])}},
        {"O M EMERALD", {ZX_MODEL_SLOT(PastObjects.objects[kMasterGem])}},
        {"O C EMERALD", {ZX_MODEL_SLOT(PastObjects.objects[26]), ZX_MODEL_SLOT(PastObjects.objects[23])}},
        // The past's own villagers; the city's and Orlumbra's placed people
        // have rows of their own.
        {"O PEOPLE",
         {ZX_MODEL_SLOT(PastField.people[0].object), ZX_MODEL_SLOT(PastField.people[1].object),
          ZX_MODEL_SLOT(PastField.people[2].object)},
         Level::Past},
    };
    RegisterKindModelSlots(rows);
}
