#include "garden/core/stages.h"
#include "garden/objects/entrance.h"
#include "garden/race/race.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/bind/data_library.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "events/message_boxes.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/items/animals.h"
#include "garden/objects/black_market.h"
#include "garden/objects/garden_places.h"
#include "garden/ui/dialog_windows.h"
#include "garden/ui/menu_widgets.h"
#include "garden/ui/odekake_menu.h"
#include "garden/ui/save_dialogs.h"
#include "garden/ui/text.h"
#include "host/trace.h"
#include "objects/object_descriptors.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/common/quad_models.h"

TexPackEntry GardenTexPacks[kTexPackGroups][kTexPackGroupSize];
uint8_t MopiPalettes[kMopiPaletteCount][kMopiPaletteColours][4];
Garden02Data Garden02;

const char* const MopiPaletteFiles[kMopiPaletteCount] = {
    "AL_NC00.PVP", "AL_NC01.PVP", "AL_HCZ.PVP", "AL_HCN.PVP", "AL_HCS.PVP", "AL_HCF.PVP", "AL_HCR.PVP",
    "AL_HCP.PVP",  "AL_DC.PVP",   "AL_HNZ.PVP", "AL_HNN.PVP", "AL_HNS.PVP", "AL_HNF.PVP", "AL_HNR.PVP",
    "AL_HNP.PVP",  "AL_HSZ.PVP",  "AL_HSN.PVP", "AL_HSS.PVP", "AL_HSF.PVP", "AL_HSR.PVP", "AL_HSP.PVP",
    "AL_HFZ.PVP",  "AL_HFN.PVP",  "AL_HFS.PVP", "AL_HFF.PVP", "AL_HFR.PVP", "AL_HFP.PVP", "AL_HRZ.PVP",
    "AL_HRN.PVP",  "AL_HRS.PVP",  "AL_HRF.PVP", "AL_HRR.PVP", "AL_HRP.PVP", "AL_HPZ.PVP", "AL_HPN.PVP",
    "AL_HPS.PVP",  "AL_HPF.PVP",  "AL_HPR.PVP", "AL_HPP.PVP",
};

namespace {

struct StageDllSlot {
    std::unique_ptr<DataLibrary> module;
    void (*release)();
};
StageDllSlot StageDlls[kStageDllSlots];

std::map<std::string, std::unique_ptr<TexList>> PackLists;

int16_t SeaUvs[kSeaUvPairs][2];

// ---- the gardens' own land ----
//
// The gardens' land is the program's own: a flat floor over each garden's
// cell grid at height 0 and, at each place the gardens put the player or a
// machine above the floor, a square floor at that height, so every arrival
// point stands on ground and the player can walk from it to the garden's
// exits. Each garden has a colour of its own, so a frame shows which one
// was built.
struct StageLand {
    QuadModelStore store;
    std::vector<LandEntry> entries;
    LandTable table{};
    TexList texlist{};
};
std::deque<StageLand> Lands;
LandTable* GardenLand[8];

constexpr uint32_t kLandAttributes = kMatNoLighting;

constexpr int kFloorQuads = 4; // quads along each side of a floor

StageLand& BuildFloors(float half, uint32_t colour, std::initializer_list<Vec3> pads) {
    StageLand& land = Lands.emplace_back();
    // A square of w x d from its corner at origin; the grid steps one quad.
    auto add = [&](Vec3 origin, float w, float d) {
        Model* m = land.store.Grid(origin, {w / kFloorQuads, 0, 0}, {0, 0, d / kFloorQuads}, kFloorQuads,
                                   kFloorQuads, 0, kLandAttributes);
        m->materials[0].diffuse = colour;
        land.store.AddLand(land.entries, m, kLandSolid | kLandDrawable);
    };
    add({-half, 0, -half}, 2 * half, 2 * half);
    for (const Vec3& p : pads) {
        if (p.y > 0.5f) add({p.x - 8, p.y, p.z - 8}, 16, 16);
    }
    return land;
}

LandTable* FinishLand(StageLand& land) {
    land.table.entryCount = static_cast<int16_t>(land.entries.size());
    land.table.distance = 3000.0f;
    land.table.entries = land.entries.data();
    return &land.table;
}

LandTable* BuildLand(float half, uint32_t colour, std::initializer_list<Vec3> pads) {
    return FinishLand(BuildFloors(half, colour, pads));
}

// The second garden's sea: a drawn, not walkable, sheet a little below the
// floor and reaching well past it on every side, 10 x 13 quads whose 520
// texture coordinates are the first of the sea mesh's 522 (the wave task
// runs them all); it shows the first picture of the "AL_DX_ETC" pack.
constexpr int32_t kSeaRows = 10, kSeaColumns = 13;
static_assert(4 * kSeaRows * kSeaColumns <= kSeaUvPairs);
constexpr uint32_t kSeaColour = 0xFF6090D0;
constexpr const char* kSeaPack = "AL_DX_ETC";

constexpr float kSeaHalf = 700.0f, kSeaDepth = -2.0f;

void AddSea(StageLand& land) {
    Model* sea = land.store.Grid({-kSeaHalf, kSeaDepth, -kSeaHalf}, {2 * kSeaHalf, 0, 0}, {0, 0, 2 * kSeaHalf},
                                 kSeaRows, kSeaColumns, 0, kLandAttributes | kMatTextured);
    sea->materials[0].diffuse = kSeaColour;
    ModelMesh& mesh = sea->meshes[0];
    const int32_t pairs = 4 * mesh.polygonCount;
    for (int32_t i = 0; i < pairs; ++i) {
        SeaUvs[i][0] = mesh.uvs[2 * i];
        SeaUvs[i][1] = mesh.uvs[2 * i + 1];
    }
    mesh.uvs = &SeaUvs[0][0];
    // Drawn from the model each frame, so the moving coordinates show.
    land.store.AddLand(land.entries, sea, kLandDrawable | kLandNoBuffers);
    // The land loads the pack into a list of its own while it is current.
    land.table.tableFlags = kLandTablePack;
    land.table.texPackName = kSeaPack;
    land.table.texlist = &land.texlist;
}

void BuildLands() {
    if (GardenLand[kStageGarden1] != nullptr) return;
    // The first garden's floor runs past its exits at z -160 and 160.
    GardenLand[kStageGarden1] =
        BuildLand(220, 0xFF4C8C3C, {{151.2f, 1.8f, 106}, {145, 10, -100}, {160, 10, -116}, {148, 1.75f, 124},
                                    {170, 1.75f, 108}, {178, 1.75f, 58.4f}, {141, 6.7f, 80}});
    StageLand& second = BuildFloors(300, 0xFF3C7C9C, {{-270.3f, 4.5f, -110}, {100, 16, -34.5f}, {80, 16.5f, -42},
                                                      {93, 16.2f, -11}, {-288, 4.53f, -99}, {102, 16.5f, 29.5f},
                                                      {-120, 16.5f, -102}});
    AddSea(second);
    GardenLand[kStageGarden2] = FinishLand(second);
    GardenLand[kStageRace] = BuildLand(200, 0xFF9C8C5C, {});
    GardenLand[kStageEntrance] = BuildLand(160, 0xFF7C5C9C, {});
    GardenLand[kStageBlackmarket] = BuildLand(160, 0xFF5C5C6C, {});
}

// ---- stage tasks ----

struct StageRow {
    const char* module;
    int32_t list;
    void (*exec)(Task*);
    void (*epilog)();
};

void StageTaskRelease(Task*) {
    StopMusic();
    StopVoice();
    AL_ReleaseAnimalTextures();
    AL_ReleaseTexturePacks(1);
}

void RaceStageRelease(Task* task) {
    StageTaskRelease(task);
    AL_RaceFree(CurrentRace);
}

void TraceBuilt(int32_t stage) {
    host::trace::event("garden", "stage built " + std::to_string(stage));
}

void LoadGroupPacks(std::initializer_list<const char*> packs) {
    for (const char* p : packs) AL_LoadTexturePack(p, AL_GardenTexList(p), 1);
}

struct GardenBuildRow {
    Vec3 machine;
    int32_t machineHeading;
    float waterHeight;  // no water when the garden has none
    bool water;
};

// The first garden's hint messages, held while the garden stands.
GardenMessageFile* GardenHintMessages = nullptr;

// The garden's own hint table for its levels, hint n being message n of
// the hint set, one page that stays until a button: the garden's hint
// boxes never fall back on whatever table the last field left.
struct GardenHintTable {
    std::vector<HintPage> pages;
    std::vector<HintTableEntry> entries;
    HintTable table{};
};
GardenHintTable GardenHints;

void ForEachGardenHintSlot(void (*apply)(const HintTable*& slot)) {
    for (int32_t level = Level::GardenFirst; level <= Level::GardenLast; ++level) {
        for (const HintTable*& slot : StageHintTable[level]) apply(slot);
    }
}

void UninstallGardenHints() {
    ForEachGardenHintSlot([](const HintTable*& slot) {
        if (slot == &GardenHints.table) slot = nullptr;
    });
    GardenHints = GardenHintTable{};
}

void InstallGardenHints(const GardenMessageFile* messages) {
    UninstallGardenHints();
    const int32_t count = std::max(AL_GetMessageCount(messages), 0);
    GardenHints.pages.reserve(static_cast<size_t>(count) * 2);
    for (int32_t n = 0; n < count; ++n) {
        GardenHints.pages.push_back({AL_GetMessage(messages, n), 0});
        GardenHints.pages.push_back({nullptr, 0});
    }
    for (int32_t n = 0; n < count; ++n) GardenHints.entries.push_back({nullptr, &GardenHints.pages[2 * n]});
    GardenHints.table = {GardenHints.entries.data(), count};
    ForEachGardenHintSlot([](const HintTable*& slot) { slot = &GardenHints.table; });
}

void FreeGardenHintMessages() {
    UninstallGardenHints();
    AL_FreeMessageFile(GardenHintMessages);
    GardenHintMessages = nullptr;
}

void GardenDestructor(Task* task) {
    StageTaskRelease(task);
    FreeGardenHintMessages();
    AL_FreeOdekakeMessages();
    AL_TextEnd();
    if (AL_GetCurrentStage() != kStageGarden3) AL_FreeStageDll(2);
}

void GardenExec(Task* task);
// While paused only displays run: the third garden draws its water here too.
void GardenDisplay(Task*) {
    if (AL_GetCurrentStage() == kStageGarden3) AL_DrawWater();
}

void BuildGarden(Task* task, int32_t stage) {
    SetClearColor(0, 0, 0);
    AL_InstallGardenCamera();
    AL_CreateGardenCamera();
    AL_TextBegin();
    if (stage == kStageGarden1) {
        FreeGardenHintMessages();
        GardenHintMessages = AL_LoadMessageFile("MopiDX_Message_Hint", TextLanguage);
        InstallGardenHints(GardenHintMessages);
        LoadGroupPacks({"AL_DX_OBJ_CMN", "AL_DX_ETC", "AL_TEX_COMMON", "AL_OBJECT", "AL_TOY", "al_garden00vg_2d",
                        "al_dx_tex_xybutton"});
    } else {
        LoadGroupPacks({"AL_TEX_COMMON", "AL_DX_ETC", "AL_OBJECT", "AL_TOY", "AL_DX_OBJ_CMN", "al_dx_tex_xybutton"});
    }
    AL_LoadAnimalTextures();
    AL_CreatePickupReceiverTask();
    AL_CreateWorldRegistryTask();
    AL_CreateGardenMopi();
    AL_CreateGardenItems();
    AL_CreateGardenTransferMachine(stage);
    AL_CreateGardenTransporters(task, stage);
    if (stage == kStageGarden1) AL_CreateFirstGardenPlaces(task);
    if (stage == kStageGarden2) {
        Task* sea = CreateTask(kTaskWork, 6, AL_SeaSurfaceExec);
        (void)sea;
    }
    AL_CreateCarriedMopi();
    AL_CreateCarriedItem();
    AL_CreatePromptTask();
    AL_SetGardenVisitFlag();
    AL_SetGardenWater(stage);
    task->exec = GardenExec;
    task->display = GardenDisplay;
    task->destructor = GardenDestructor;
    InitMusic();
    SetMusic(16);
    TraceBuilt(stage);
}

void GardenExec(Task* task) {
    RunChildTasks(task);
    TaskWork* player = PlayerTaskWorks[0];
    if (player != nullptr) AL_GardenWalkOutCheck(AL_GetCurrentStage(), player->position);
    // The first garden's water comes with its flowing scenery.
    if (AL_GetCurrentStage() == kStageGarden3) AL_DrawWater();
}

void GardenFirstRun(Task* task) { BuildGarden(task, AL_GetCurrentStage()); }

// Set while the room's second copy of the garden file waits for its check.
int32_t OdekakeSpareLoad = 0;

void OdekakeRoomRelease(Task* task) {
    StageTaskRelease(task);
    AL_ChoiceTaskRelease();
    AL_MessageTaskRelease();
    AL_TextEnd();
    AL_FreeOdekakeMessages();
}

// The going-out room: its texts, the message and choice windows, a fixed
// camera and the menu about the creature the machine lent.
void BuildOdekakeRoom(Task* task) {
    task->destructor = OdekakeRoomRelease;
    AL_LoadOdekakeMessages("MopiDX_Message_Odekake");
    AL_TextBegin();
    AL_SetTextColor(0, 0xFFFFFFFF);
    AL_MessageTaskAddRef();
    AL_ChoiceTaskAddRef();
    AL_InstallGardenCamera();
    AL_ResetCameraTarget();
    AL_SetOdekakeCamera();
    AL_CreateOdekakeMenu();
    AL_SetMachinePlacePlayer(1);
    OdekakeSpareLoad = AL_ReadSpareImage();
}

// The black market: its texts, the shop's fixed camera, the shop and the
// room's decorations.
void BlackMarketRelease(Task* task) {
    StageTaskRelease(task);
    AL_ReleaseMenuTexturePack();
    AL_TextEnd();
}

void BuildBlackMarket(Task* task) {
    task->destructor = BlackMarketRelease;
    AL_TextBegin();
    AL_SetTextColor(0, 0xFFFFFFFF);
    AL_LoadMenuTexturePack();
    AL_SetShopCamera();
    AL_CreateBlackMarket(task);
    AL_CreateMarketDecoA(task);
    AL_CreateMarketDecoB(task);
    AL_CreateMarketDecoC(task);
}

// The stages the later parts of the garden fill: each builds its packs and
// music and runs its children; their menus and race come with those parts.
void OtherStageExec(Task* task) {
    TaskWork* w = task->work;
    const int32_t stage = AL_GetCurrentStage();
    const bool built = w->mode == 0;
    if (built) {
        w->mode = 1;
        task->destructor = StageTaskRelease;
        SetClearColor(0, 0, 0);
        AL_CreateWorldRegistryTask();
        switch (stage) {
        case kStageRace:
            // Besides the race's own packs, the common pack: its name font
            // writes the viewed creature's name over the race's views.
            LoadGroupPacks({"OBJ_AL_RACE", "AL_TOY", "AL_TEX_COMMON"});
            AL_BuildRaceStage(task);
            task->destructor = RaceStageRelease;
            StartMiniGameSound(19, 10);
            break;
        case kStageEntrance:
            AL_BuildEntranceStage(task);
            InitMusic();
            SetMusic(115);
            break;
        case kStageOdekake:
            LoadGroupPacks({"AL_TEX_COMMON", "AL_OBJECT"});
            BuildOdekakeRoom(task);
            InitMusic();
            SetMusic(114);
            break;
        case kStageBlackmarket:
            LoadGroupPacks({"AL_TEX_COMMON", "AL_OBJECT", "AL_DX_OBJ_CMN", "MopiBlackmarketObj"});
            BuildBlackMarket(task);
            InitMusic();
            SetMusic(124);
            break;
        default:
            break;
        }
        AL_FreezePlayer();
        TraceBuilt(stage);
    }
    RunChildTasks(task);
    if (stage == kStageEntrance) AL_EntranceStageFrame();
    if (stage == kStageRace && !built) AL_RaceStageFrame();
    // The shop done, the player goes back to the first garden.
    if (stage == kStageBlackmarket && w->mode == 1 && AL_IsBlackMarketDone(AL_GetBlackMarket())) {
        AL_ApplyStageChange(kStageGarden1);
        w->mode = 2;
    }
    // The player waits out of sight while the going-out menu runs.
    if (stage == kStageOdekake && PlayerTaskWorks[0] != nullptr) PlayerTaskWorks[0]->position = {0.0f, 100.0f, 0.0f};
    // A damaged copy is checked again every frame and never counts.
    if (stage == kStageOdekake && OdekakeSpareLoad && AL_VerifySpareImage()) {
        AL_MarkSpareValid();
        OdekakeSpareLoad = 0;
    }
    DisablePause();
}

void EnablePauseEpilog() { EnablePause(); }
void NoEpilog() {}
void Garden02Epilog() { AL_FreeStageDll(2); }

void Garden02Prolog() {
    static const char* const kNames[3] = {"MopiStgGarden02OL_Daytime", "MopiStgGarden02OL_Evening",
                                          "MopiStgGarden02OL_Night"};
    static const char* const kTexlists[3] = {"texlist_garden02ol_daytime", "texlist_garden02ol_evening",
                                             "texlist_garden02ol_night"};
    static const char* const kLands[3] = {"objLandTableGarden02_Daytime", "objLandTableGarden02_Evening",
                                          "objLandTableGarden02_Night"};
    const int32_t t = AL_Garden02TimeOfDay();
    AL_LoadStageDll(kNames[t], 2);
    Garden02 = Garden02Data{};
    DataLibrary* lib = StageDlls[2].module.get();
    if (lib != nullptr) {
        std::string error;
        Garden02.objects = lib->element("stg_garden02_ol_objects", 0, error);
        Garden02.texlist = lib->element<TexList>(kTexlists[t], 0, error);
        Garden02.land = lib->element<LandTable>(kLands[t], 0, error);
        for (int32_t k = 0; k < 3; ++k) {
            Garden02.uvs[k] = lib->element<UvPair>("stg_garden02_ol_vertuvs", k, error);
            if (Garden02.uvs[k] != nullptr) AL_CreateUvScroller(Garden02.uvs[k], kGarden02UvPairs);
        }
        if (Garden02.land == nullptr) host::trace::event("garden", "third garden: " + error);
    }
    // A missing library or export leaves the garden without land and water.
    SetCurrentLandTable(Garden02.land);
}

} // namespace

// ---- texture packs ----

const GardenMessageFile* AL_GetGardenHintMessages() { return GardenHintMessages; }

TexList* AL_GardenTexList(const char* pack) {
    std::unique_ptr<TexList>& list = PackLists[pack];
    if (!list) list = std::make_unique<TexList>();
    return list.get();
}

int32_t AL_LoadTexturePack(const char* name, TexList* list, int32_t group) {
    if (group < 0 || group >= kTexPackGroups) return 0;
    // A pack is loaded only when its group can record it: one that is not
    // recorded would never be released.
    for (TexPackEntry& e : GardenTexPacks[group]) {
        if (e.list != nullptr) continue;
        LoadPvm(name, list);
        e = {name, list};
        return 1;
    }
    return 0;
}

void AL_ReleaseTexturePacks(int32_t group) {
    if (group < 0 || group >= kTexPackGroups) return;
    TexPackEntry* g = GardenTexPacks[group];
    if (g[0].list == nullptr) return;
    for (int32_t i = 0; i < kTexPackGroupSize; ++i) {
        ReleaseTexlistSafe(g[i].list);
        g[i] = {};
        if (i + 1 < kTexPackGroupSize && g[i + 1].list == nullptr) break;
    }
}

void AL_ReleaseAllTexturePacks() {
    for (int32_t g = 0; g < kTexPackGroups; ++g) AL_ReleaseTexturePacks(g);
}

void AL_ClearTexturePackTable() {
    for (auto& group : GardenTexPacks)
        for (TexPackEntry& e : group) e = {};
}

void AL_ClearStageDllTable() {
    for (StageDllSlot& s : StageDlls) {
        s.module.reset();
        s.release = nullptr;
    }
}

void AL_LoadStageDll(const char* name, int32_t slot) {
    if (slot < 0 || slot >= kStageDllSlots) return;
    char path[128];
    std::snprintf(path, sizeof path, "SYSTEM\\%s.dll", name);
    if (slot != 0) AL_FreeStageDll(slot);
    std::string error;
    StageDlls[slot].module = DataLibrary::open(path, error);
    if (!StageDlls[slot].module) host::trace::event("garden", std::string("no library ") + path);
}

void AL_FreeStageDll(int32_t slot) {
    if (slot <= 0 || slot >= kStageDllSlots) return;
    StageDllSlot& s = StageDlls[slot];
    void (*release)() = s.release;
    s.release = nullptr;
    if (release != nullptr) release();
    s.module.reset();
}

void AL_SetStageRelease(int32_t slot, void (*release)()) {
    if (slot > 0 && slot < kStageDllSlots) StageDlls[slot].release = release;
}

int32_t AL_IsStageDllLoaded(int32_t slot) {
    return slot >= 0 && slot < kStageDllSlots && StageDlls[slot].module != nullptr ? 1 : 0;
}

// ---- palettes ----

bool AL_ConvertMopiPalette(uint32_t format, std::span<const uint8_t> colours,
                           uint8_t (&out)[kMopiPaletteColours][4]) {
    const size_t needed = (format == 6 ? 4u : 2u) * kMopiPaletteColours;
    if (format > 2 && format != 6) return false; // other formats leave the slot as it was
    if (colours.size() < needed) return false;
    auto c5 = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    auto c4 = [](uint32_t c) { return static_cast<uint8_t>((c << 4) | c); };
    for (int32_t i = 0; i < kMopiPaletteColours; ++i) {
        uint8_t* o = out[i];
        if (format == 6) { // already (blue, green, red, alpha): every one of the 48 colours as it stands
            std::memcpy(o, colours.data() + 4 * i, 4);
            continue;
        }
        const uint32_t v = static_cast<uint32_t>(colours[2 * i] | colours[2 * i + 1] << 8);
        switch (format) {
        case 0: // ARGB 1555
            o[0] = c5(v & 31);
            o[1] = c5((v >> 5) & 31);
            o[2] = c5((v >> 10) & 31);
            o[3] = (v & 0x8000) ? 0 : 255;
            break;
        case 1: // RGB 565
            o[0] = c5(v & 31);
            o[1] = static_cast<uint8_t>((((v >> 5) & 63) << 2) | (((v >> 5) & 63) >> 4));
            o[2] = c5((v >> 11) & 31);
            o[3] = 255;
            break;
        default: // ARGB 4444
            o[0] = c4(v & 15);
            o[1] = c4((v >> 4) & 15);
            o[2] = c4((v >> 8) & 15);
            o[3] = c4((v >> 12) & 15);
            break;
        }
    }
    return true;
}

void AL_LoadMopiPalettes() {
    constexpr uint32_t kBufferSize = 10240;
    auto* buffer = static_cast<uint8_t*>(kvMalloc(kBufferSize));
    if (buffer == nullptr) return;
    for (int32_t p = 0; p < kMopiPaletteCount; ++p) {
        PaletteFileRecord record{};
        record.colours = buffer;
        record.colourBufferSize = kBufferSize;
        record.format = 0xFFFF; // nothing read: no format converts
        kvLoadPaletteFile(MopiPaletteFiles[p], &record);
        AL_ConvertMopiPalette(record.format, std::span<const uint8_t>(buffer, record.colourDataSize), MopiPalettes[p]);
    }
    kvFree(buffer);
    kvSetPaletteFormat(6);
}

// ---- stages ----

int32_t AL_Garden02TimeOfDay() {
    const int32_t t = GetFieldTimeOfDay();
    return t == 1 || t == 2 ? t : 0;
}

LandTable* AL_GetStageLand(int32_t stage) {
    BuildLands();
    return stage >= 0 && stage < 8 ? GardenLand[stage] : nullptr;
}

void AL_RunStageProlog(int32_t stage) {
    static const StageRow kRows[8] = {
        {nullptr, 0, nullptr, nullptr},
        {"MopiStgRace", 2, OtherStageExec, EnablePauseEpilog},
        {"MopiStgEntrance", 5, OtherStageExec, EnablePauseEpilog},
        {"MopiStgOdekake", 3, OtherStageExec, EnablePauseEpilog},
        {"MopiStgGarden00VG", 2, GardenFirstRun, NoEpilog},
        {"MopiStgGarden01SK", 2, GardenFirstRun, NoEpilog},
        {"MopiStgGarden02OL", 2, GardenFirstRun, Garden02Epilog},
        {"MopiStgBlackmarket", 2, OtherStageExec, NoEpilog},
    };
    if (stage < 1 || stage > 7) return;
    const StageRow& row = kRows[stage];
    CreateTask(kTaskWork, row.list, row.exec);
    if (stage == kStageGarden3) {
        Garden02Prolog();
    } else {
        SetCurrentLandTable(AL_GetStageLand(stage));
        if (stage == kStageRace) DisablePause();
        // pending: SetActStartPoint()
    }
    AL_SetStageRelease(1, row.epilog);
}

void AL_GardenWalkOutCheck(int32_t stage, Vec3& p) {
    switch (stage) {
    case kStageGarden1:
        if (p.z < -160.0f) AL_ChangeStage(kStageEntrance);
        if (p.z > 160.0f) {
            if (p.x < -40.0f) {
                AL_ChangeStage(kStageBlackmarket);
            } else {
                SetEntrance(4);
                AL_ExitGarden(26, 4);
            }
        }
        if (p.y > 56.0f) p.y = 56.0f;
        if (p.y < -16.0f) p = {0, 0, 0};
        break;
    case kStageGarden2:
        if (p.y < -20.0f) p = {80, 10, -190};
        break;
    case kStageGarden3:
        if (p.x < 10.0f && p.z < -150.0f) {
            SetEntrance(4);
            AL_ExitGarden(33, 0);
        }
        if (p.y > 200.0f) p.y = 200.0f;
        if (p.y < -40.0f) p = {0, 0, 0};
        break;
    default:
        break;
    }
}

int16_t* AL_GetSeaUvs() { return &SeaUvs[0][0]; }

void AL_SeaSurfaceExec(Task* task) {
    TaskWork* w = task->work;
    // The angle and the last offset live in the task's work words.
    w->workHalvesA[0] = static_cast<uint16_t>(w->workHalvesA[0] + 32);
    const auto offset = static_cast<int32_t>(kvSin(w->workHalvesA[0]) * 400.0f);
    const int32_t delta = offset - w->workIntB;
    w->workIntB = offset;
    for (auto& pair : SeaUvs) pair[1] = static_cast<int16_t>(pair[1] + delta);
}
