// The rails, fighter formations and texture packs of the stage, built into
// the program. Both flights run straight along +z at 30 units a frame and
// end 6000 short of the origin, where the flagship sits with its bow toward
// them; each fighter of a formation flies a course 60 frames ahead of the
// aircraft, spread about the rail, for its window of 240 stage frames.
#include <array>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

constexpr float kRailStep = 30.0f;
constexpr float kRailArrival = -6000.0f;  // where the point after a rail's last would be
constexpr int32_t kWindowLength = 240;
constexpr int32_t kLeadFrames = 60;
constexpr int kRowsA = 61;
constexpr int kRowsB = 79;

float RailZ(int32_t point, int32_t count) { return kRailArrival - kRailStep * static_cast<float>(count - point); }

std::vector<Vec3> MakeRail(int32_t count) {
    std::vector<Vec3> r(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) r[static_cast<size_t>(i)] = {0.0f, 0.0f, RailZ(i, count)};
    return r;
}

const std::vector<Vec3> RailA = MakeRail(kNimbrelRailA);
const std::vector<Vec3> RailB = MakeRail(kNimbrelRailB);

struct FormationSet {
    std::vector<std::vector<Vec3>> paths;
    std::vector<int32_t> first, last;
    std::vector<NimbrelFormationRow> rows;
};

// Rows spread their windows evenly between firstFrame and lastFrame; kind 2
// where secondKind says so.
FormationSet MakeFormations(int32_t railCount, int rows, int32_t firstFrame, int32_t lastFrame, bool (*secondKind)(int)) {
    FormationSet s;
    s.paths.resize(static_cast<size_t>(rows));
    s.first.resize(static_cast<size_t>(rows));
    s.last.resize(static_cast<size_t>(rows));
    const int32_t span = lastFrame - kWindowLength - firstFrame;
    for (int r = 0; r < rows; ++r) {
        const int32_t f = firstFrame + span * r / (rows - 1);
        s.first[static_cast<size_t>(r)] = f;
        s.last[static_cast<size_t>(r)] = f + kWindowLength;
        const float side = static_cast<float>((r % 2) ? 1 : -1) * (40.0f + 20.0f * static_cast<float>(r % 5));
        const float up = -30.0f + 15.0f * static_cast<float>(r % 4);
        auto& p = s.paths[static_cast<size_t>(r)];
        for (int32_t k = 0; k < kWindowLength; ++k) {
            // It drifts across the rail while it keeps its lead.
            const float drift = static_cast<float>(k) * 0.25f * (side < 0.0f ? 1.0f : -1.0f);
            p.push_back({side + drift, up, RailZ(f + k + kLeadFrames, railCount)});
        }
    }
    for (int r = 0; r < rows; ++r) {
        s.rows.push_back({secondKind(r) ? 2u : 1u, s.paths[static_cast<size_t>(r)].data(),
                          &s.first[static_cast<size_t>(r)], &s.last[static_cast<size_t>(r)]});
    }
    s.rows.push_back({0, nullptr, nullptr, nullptr});
    return s;
}

const FormationSet FormationsA = MakeFormations(kNimbrelRailA, kRowsA, 146, 7346, [](int) { return false; });
// Twelve of level 37's rows are the second kind.
const FormationSet FormationsB = MakeFormations(kNimbrelRailB, kRowsB, 241, 9578, [](int r) { return r % 6 == 5 && r < 72; });

constexpr std::array<Vec3, kNimbrelBossRail> MakeBossRail() {
    std::array<Vec3, kNimbrelBossRail> r{};
    for (int i = 0; i < kNimbrelBossRail; ++i) {
        r[static_cast<size_t>(i)] = {0.0f, -324.0f, -4900.0f + 900.0f * static_cast<float>(i) / (kNimbrelBossRail - 1)};
    }
    return r;
}
constexpr std::array<Vec3, kNimbrelBossRail> kBossRail = MakeBossRail();

} // namespace

const Vec3* const NimbrelRailA = RailA.data();
const Vec3* const NimbrelRailB = RailB.data();
const Vec3 NimbrelBossRail[kNimbrelBossRail] = {
    kBossRail[0],  kBossRail[1],  kBossRail[2],  kBossRail[3],  kBossRail[4],  kBossRail[5],
    kBossRail[6],  kBossRail[7],  kBossRail[8],  kBossRail[9],  kBossRail[10], kBossRail[11],
    kBossRail[12], kBossRail[13], kBossRail[14], kBossRail[15], kBossRail[16], kBossRail[17],
    kBossRail[18], kBossRail[19], kBossRail[20], kBossRail[21], kBossRail[22], kBossRail[23],
    kBossRail[24], kBossRail[25], kBossRail[26], kBossRail[27], kBossRail[28], kBossRail[29],
};
const NimbrelFormationRow* const NimbrelFormationsA = FormationsA.rows.data();
const NimbrelFormationRow* const NimbrelFormationsB = FormationsB.rows.data();

// ---- texture packs ----

namespace {

TexList ShootingTexlists[3];

// The sprites load their textures by their own names.
TexListEntry ReticleTextures[3] = {{"st_064s_locka", 0, nullptr}, {"st_064s_lockc", 0, nullptr},
                                   {"st_064s_lockb", 0, nullptr}};
TexListEntry HudTextures[3] = {{"st_064s_score", 0, nullptr}, {"st_128s_hpgeji", 0, nullptr},
                               {"st_016s_hpbar", 0, nullptr}};
TexListEntry FireTextures[8] = {{"FIRE_L01", 0, nullptr}, {"FIRE_L02", 0, nullptr}, {"FIRE_L03", 0, nullptr},
                                {"FIRE_L04", 0, nullptr}, {"FIRE_L05", 0, nullptr}, {"FIRE_L06", 0, nullptr},
                                {"FIRE_L07", 0, nullptr}, {"FIRE_L08", 0, nullptr}};
TexList ReticleTexlist{ReticleTextures, 3}, HudTexlist{HudTextures, 3}, FireTexlist{FireTextures, 8};

constexpr SpriteFrame Whole(int16_t w, int16_t h, int16_t texture) {
    return {w, h, static_cast<int16_t>(w / 2), static_cast<int16_t>(h / 2), 0, 0, 255, 255, texture, 0};
}
constexpr SpriteFrame Corner(int16_t w, int16_t h, int16_t texture) { return {w, h, 0, 0, 0, 0, 255, 255, texture, 0}; }
// Free reticle, reticle with every slot taken, lock marker.
constexpr SpriteFrame ReticleFrames[3] = {Whole(64, 64, 0), Whole(64, 64, 1), Whole(64, 64, 2)};
// Gauge end cap, body, partial body, bar, partial bar, gauge label, score label.
constexpr SpriteFrame HudFrames[7] = {Corner(12, 32, 1), Corner(16, 32, 1), Corner(16, 32, 1), Corner(16, 18, 2),
                                      Corner(16, 18, 2), Corner(128, 32, 1), Corner(64, 32, 0)};
constexpr SpriteFrame FireFrames[8] = {Whole(16, 16, 0), Whole(16, 16, 1), Whole(16, 16, 2), Whole(16, 16, 3),
                                       Whole(16, 16, 4), Whole(16, 16, 5), Whole(16, 16, 6), Whole(16, 16, 7)};

// The first flight draws its aircraft, flagship scenery and sky from
// "SHOOTING1", the second from "SHOOTING2"; both share "SHOOTING0". The
// tables hold the four stage-object slots (two left empty), then the
// sprites' own textures; the second flight's flagship fight also shows the
// boss life gauge.
TexPackTableEntry FirstFlightPacks[] = {
    {"SHOOTING0", &ShootingTexlists[0]},
    {"SHOOTING1", &ShootingTexlists[1]},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, &ReticleTexlist},
    {nullptr, &HudTexlist},
    {nullptr, &FireTexlist},
    {nullptr, nullptr},
};
TexPackTableEntry SecondFlightPacks[] = {
    {"SHOOTING0", &ShootingTexlists[0]},
    {"SHOOTING2", &ShootingTexlists[2]},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, &ReticleTexlist},
    {nullptr, &HudTexlist},
    {nullptr, &FireTexlist},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, nullptr},
};

} // namespace

void BindNimbrelStageData() {
    StageObjectTexTable[Level::NimbrelA] = FirstFlightPacks;
    StageObjectTexTable[Level::NimbrelB] = SecondFlightPacks;
    for (int i = 0; i < 3; ++i) NimbrelModels.texlists[i] = &ShootingTexlists[i];
    NimbrelModels.reticle = &ReticleTexlist;
    NimbrelModels.reticleFrames = ReticleFrames;
    NimbrelModels.hud = &HudTexlist;
    NimbrelModels.hudFrames = HudFrames;
    NimbrelModels.fire = &FireTexlist;
    NimbrelModels.fireFrames = FireFrames;
    BuildNimbrelModels();
}
