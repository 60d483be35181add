#include "stages/steamvault/stage_data.h"

#include "bosses/common/life_gauge.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/texture_manager.h"

namespace {

TexList objectTexlist;
TexList extraTexlists[12];

// The stage's pack first, then three enemies' (the four slots); the other
// enemies and the gauge follow. The robot's title draws from the font.
TexPackTableEntry SteamvaultObjectTexPacks[] = {
    {"Steamvault0", &objectTexlist},
    {"E_ROBO", &extraTexlists[0]},
    {"E_LEON", &extraTexlists[1]},
    {"E_SARU", &extraTexlists[2]},
    {"E_BOMB", &extraTexlists[3]},
    {"TOGEBALL_TOGEBALL", &extraTexlists[4]},
    {"LIGHTNING", &extraTexlists[5]},
    {"GOMA", &extraTexlists[6]},
    {"PEN", &extraTexlists[7]},
    {"RAKO", &extraTexlists[8]},
    {"BANB", &extraTexlists[9]},
    {"SUKA", &extraTexlists[10]},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

} // namespace

void BindSteamvaultStageData() { StageObjectTexTable[Level::Steamvault] = SteamvaultObjectTexPacks; }
