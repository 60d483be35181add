/*
 * Fills creature records from three starting points: blank, a received gene, or a compact record.
 * It also sorts creature types into two groups by their number.
 */
#include "garden/creature/mopi_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "garden/core/main_task.h"
#include "garden/creature/genes.h"

namespace {

constexpr float kCompactBodyScale = 0.0001f;
constexpr int kCompactStatPoints = 7;

// The lower bound is needed because type 3 would give -3, which also divides by 3. Type 12 belongs
// to the group from 6, 13 to the group from 7, and 8 to neither.
bool InGroup(int type, int first) { return type >= first && (type - first) % 3 == 0; }

} // namespace

int32_t AL_ClearMopiRecord(MopiRecord* record) {
    // Part bytes become 0 here, not kNoPart.
    if (record != nullptr) *record = MopiRecord{};
    return 0;
}

void AL_InitReceivedMopiRecord(MopiGene* gene, MopiRecord* record) {
    if (gene == nullptr || record == nullptr) return;
    record->garden = static_cast<uint8_t>(AL_GetPrevStage());
    AL_ExpressGene(gene, record);
    // Done after the gene is expressed, so no part set before this point remains.
    std::fill(std::begin(record->oldParts), std::end(record->oldParts), kNoPart);
    std::fill(std::begin(record->animalParts), std::end(record->animalParts), kNoPart);
}

void AL_MopiRecordFromSave(MopiRecord* record, const MopiCompactRecord& c) {
    if (record == nullptr) return;
    MopiRecord& r = *record;
    r.type = c.type;
    r.defaultEye = c.defaultEye;
    r.defaultMouth = c.defaultMouth;
    r.ballKind = c.ballKind;
    r.wornHat = c.wornHat;
    r.bodyCostume = c.bodyCostume;
    r.medal = c.medal;
    r.colour = c.colour;
    r.shine = c.shine;
    r.textureKind = c.textureKind;
    r.tone = c.tone;
    std::copy(std::begin(c.oldParts), std::end(c.oldParts), r.oldParts);
    // Body values 1, 2, 3 and 7, in ten-thousandths.
    const int values[4] = {0, 1, 2, 6};
    // Compact slot 3 lands in index 6, and a stored 5000 becomes 0.5.
    for (int k = 0; k < 4; ++k) r.bodyValues[values[k]] = static_cast<float>(c.bodyValues[k]) * kCompactBodyScale;
    std::copy(std::begin(c.name), std::end(c.name), r.name);
    // The eighth stat's points keep their earlier value.
    for (int i = 0; i < kCompactStatPoints; ++i) r.statPoints[i] = c.statPoints[i];
}

int32_t AL_TypeIsGroup0(int32_t type) { return InGroup(type, 6) ? 1 : 0; }
int32_t AL_TypeIsGroup1(int32_t type) { return InGroup(type, 7) ? 1 : 0; }
