/*
 * Holds the arithmetic behind a creature's record: reading and writing its indexed values, turning
 * gains into stat levels, and moving life, affection and body axes. Writes to emotions, needs and
 * traits through the add and set calls pass one clamp, so callers may hand in deltas of any
 * ordinary size. AL_UpdateMopiParams is the periodic driver: four timers kept in the record decide
 * when ageing, emotion fade, need growth and condition fade run. The need timer doubles as a
 * signal, since AL_TakeNeedUpdateFlag reads its zero as news that the needs have just moved.
 */
#include "garden/creature/emotions.h"

#include <algorithm>

#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "garden/creature/face.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"

const MopiTuning MopiTune{};

namespace {

// Gain rows: two header words, then eight gains in stat order.
struct GainRow {
    int16_t header[2];
    int16_t gains[8];
};

constexpr GainRow kAnimalGains[15] = {
    {{1, 0}, {40, -16, 0, 8, 0, 20, 20, 0}},   {{1, 0}, {36, 12, 8, -24, 0, 20, 20, 0}},
    {{1, 0}, {44, -4, 8, -16, 0, 20, 20, 0}},  {{1, 0}, {12, 48, -16, -12, 0, 20, 20, 0}},
    {{1, 0}, {20, 60, -24, 16, 0, 20, 20, 0}}, {{1, 0}, {0, 48, -20, 4, 0, 20, 20, 0}},
    {{1, 0}, {-4, -12, 32, 16, 0, 20, 20, 0}}, {{1, 0}, {0, 8, 40, -16, 0, 20, 20, 0}},
    {{1, 0}, {-8, -8, 40, 8, 0, 20, 20, 0}},   {{1, 0}, {-4, -8, 4, 40, 0, 20, 20, 0}},
    {{1, 0}, {8, -16, 4, 36, 0, 20, 20, 0}},   {{1, 0}, {-8, -16, 20, 36, 0, 20, 20, 0}},
    {{1, 0}, {8, 8, 16, 16, 0, 20, 20, 0}},    {{1, 0}, {20, 16, 4, 8, 0, 20, 20, 0}},
    {{1, 0}, {8, 12, 16, 12, 0, 20, 20, 0}},
};

// Serves every kind other than kGainAnimals; under kGainPortion a row is handed out in quarters.
constexpr GainRow kItemGains[25] = {
    {{1, 2}, {0, 0, 0, 0, 40, 0, 0, 0}},       {{1, 2}, {0, 0, 0, 0, 40, 0, 0, 0}},
    {{1, 2}, {0, 0, 0, 0, 40, 0, 0, 0}},       {{1, 2}, {0, 0, 0, 0, 50, 0, 0, 0}},
    {{1, 1}, {0, 0, 0, 0, 30, 0, 0, 0}},       {{1, 1}, {0, 0, 0, 0, 40, 0, 0, 0}},
    {{1, 1}, {0, 0, 0, 0, 40, 0, 0, 0}},       {{1, 1}, {0, 0, 0, 0, 40, 0, 0, 0}},
    {{1, 1}, {0, 0, 0, 0, 40, 0, 0, 0}},       {{1, 1}, {0, 0, 0, 0, 40, 0, 0, 0}},
    {{1, 0}, {0, 0, 0, 0, 40, 0, 0, 0}},       {{1, 0}, {50, 50, 50, 50, 50, 0, 0, 0}},
    {{1, 1}, {0, 0, 0, 0, 0, 0, 50, 0}},       {{1, 2}, {30, -20, -20, 30, 10, 0, 0, 0}},
    {{0, 1}, {20, 50, -10, -10, 30, 0, 0, 0}}, {{2, 2}, {40, -30, 40, -30, 20, 0, 0, 0}},
    {{-1, 1}, {0, -10, 30, 40, 20, 0, 0, 0}},  {{1, 2}, {-20, 30, 30, -20, 10, 0, 0, 0}},
    {{2, 2}, {-30, 40, -30, 40, 20, 0, 0, 0}}, {{-3, 0}, {30, 10, 30, 20, -50, 0, 0, 0}},
    {{3, 0}, {0, 0, 0, 0, 50, 50, 0, 0}},      {{3, 0}, {0, 0, 0, 0, 80, 100, 0, 0}},
    {{0, 0}, {0, 0, 0, 0, 40, 40, 0, 0}},      {{0, 0}, {0, 0, 0, 0, 40, 40, 0, 0}},
    {{1, 2}, {0, 0, 0, 0, 40, 0, 0, 0}},
};

constexpr int32_t kStatPointsLimit = 4000;

// The index picks the range: emotions 0 to 200, needs 0 to 10000, traits -100 to 100. These match
// the byte, 16-bit and signed byte fields that setRecordEmotion casts to, so widening a range
// means widening its field too.
int32_t clampFor(int32_t index, int32_t value) {
    if (index < kNeedSleepy) return std::clamp(value, 0, 200);
    if (index < kTraitCuriosity) return std::clamp(value, 0, 10000);
    return std::clamp(value, -100, 100);
}

MopiRecord* recordOf(Task* creature) { return AL_GetMopiRecord(creature); }

void markBodyChanged(Task* creature) { AL_GetMopiWork(creature)->bodyFlags |= kMopiBodyChanged; }

// A timer that fires when it has reached its period before being counted on.
bool fires(uint16_t& timer, uint16_t period) {
    // The firing call does not count, so the spacing is period + 1 calls: with period 7 the timer
    // climbs from 0 to 7 over seven calls and the eighth fires. The timer then rests at 0 until
    // the next call.
    if (timer >= period) {
        timer = 0;
        return true;
    }
    ++timer;
    return false;
}
bool fires32(uint32_t& timer, uint32_t period) {
    if (timer >= period) {
        timer = 0;
        return true;
    }
    ++timer;
    return false;
}

int32_t trait(const MopiRecord* r, int32_t index) { return AL_GetRecordEmotion(r, index); }
// trunc(w x (t + 300) / -300): each fade step takes 2 to 5 away.
int32_t fadeStep(int32_t t) { return MopiTune.emotionTraitWeight * (t + 300) / -300; }

// One unit of age. Type 2 just grows; the other types also count adult age and, below type 20,
// lose life maximum.
void ageUnit(Task* creature, MopiRecord* r) {
    ++r->age;
    if (r->type == 2) {
        AL_AddGrowth(creature, MopiTune.childGrowth);
    } else {
        ++r->adultAge;
        if (r->type < 20) {
            // The loss rises with age: 101 / 15 = 6 at adult age 1, 300 / 15 = 20 at adult age
            // 200.
            const int32_t loss = (r->adultAge + 100) / 15;
            r->lifeMax = static_cast<uint16_t>(std::max(0, static_cast<int32_t>(r->lifeMax) - loss));
        }
        // Life has to follow the maximum down, or it would stay above its own limit.
        if (r->life > r->lifeMax) r->life = r->lifeMax;
        AL_AddGrowth(creature, MopiTune.adultGrowth);
    }
    // About one age unit in 6000 draws a condition index. The factor 5.9999 keeps the index at 5
    // or below, index 3 is passed over, and a condition that is already non-zero keeps its value.
    if (Random01() < 0.00016666666f) {
        const auto c = static_cast<int32_t>(Random01() * 5.9999f);
        if (c != 3 && r->emotion.conditions[c] == 0) r->emotion.conditions[c] = -100;
    }
}

// Each trait's share is truncated and applied on its own, so merging the terms would change the
// totals. With all traits at 0, anger loses 4 three times, 12 in all, while sorrow and fear lose
// 8.
void fadeEmotions(MopiRecord* r) {
    AL_AddRecordEmotion(r, kEmotionPleasure, -MopiTune.pleasureFade);
    // The trait is subtracted here, so a high value slows the fade: at 100 the step is 800 / -300
    // = -2, at -100 it is 1600 / -300 = -5.
    AL_AddRecordEmotion(r, kEmotionAnger, MopiTune.emotionTraitWeight * (300 - trait(r, kTraitAggressive)) / -300);
    AL_AddRecordEmotion(r, kEmotionAnger, fadeStep(trait(r, kTraitKindness)));
    AL_AddRecordEmotion(r, kEmotionAnger, fadeStep(trait(r, kTraitCalm)));
    for (int32_t e : {kEmotionSorrow, kEmotionFear}) {
        AL_AddRecordEmotion(r, e, fadeStep(trait(r, kTraitAggressive)));
        AL_AddRecordEmotion(r, e, fadeStep(trait(r, kTraitCalm)));
    }
    AL_AddRecordEmotion(r, kEmotionSurprise, fadeStep(trait(r, kTraitCalm)));
    AL_AddRecordEmotion(r, kEmotionPain, fadeStep(trait(r, kTraitRegain)));
    AL_AddRecordEmotion(r, kEmotionRelax, fadeStep(trait(r, kTraitCuriosity)));
    AL_AddRecordEmotion(r, kEmotionRelax, fadeStep(trait(r, kTraitFickle)));
}

void updateNeeds(MopiRecord* r) {
    const MopiTuning& k = MopiTune;
    // Read before this round's own tire rise further down, so sleepiness grows from the previous
    // value.
    const int32_t tire = AL_GetRecordEmotion(r, kNeedTire);
    const int32_t sleepy = (trait(r, kTraitSleepyHead) + 300) * k.sleepyWeight / 300;
    // Tiredness speeds this up by as much as 60 percent: with a neutral trait the base is 90, and
    // tire at 10000 makes it about 144.
    AL_AddRecordEmotion(r, kNeedSleepy, static_cast<int32_t>(static_cast<float>(sleepy) *
                                                             (static_cast<float>(tire) * 0.00006f + 1.0f)));
    AL_AddRecordEmotion(r, kNeedHunger, (trait(r, kTraitGlutton) + 300) * k.hungerWeight / 300);
    if (r->type >= 3 && r->type <= 19)
        AL_AddRecordEmotion(r, kNeedBreed, (trait(r, kTraitVitality) + 300) * k.breedWeight / 300);
    AL_AddRecordEmotion(r, kNeedTedious, (trait(r, kTraitCuriosity) + 300) * k.tediousWeights[0] / 300);
    AL_AddRecordEmotion(r, kNeedTedious, (trait(r, kTraitAggressive) + 300) * k.tediousWeights[1] / 300);
    AL_AddRecordEmotion(r, kNeedTedious, (300 - trait(r, kTraitCalm)) * k.tediousWeights[2] / 300);
    // Needs stop at 10000, so this tests for the full value. One round in ten then adds the
    // difference that brings it back to 6000, which keeps the need from staying at its top for
    // good.
    if (AL_GetRecordEmotion(r, kNeedTedious) > 9999 && Random01() < 0.1f)
        AL_AddRecordEmotion(r, kNeedTedious, 6000 - AL_GetRecordEmotion(r, kNeedTedious));
    AL_AddRecordEmotion(r, kNeedLonely, (300 - trait(r, kTraitSolitude)) * k.lonelyWeight / 300);
    AL_AddRecordEmotion(r, kNeedTire, (300 - trait(r, kTraitVitality)) * k.tireWeight / 300);
    AL_AddRecordEmotion(r, kNeedNourish, -k.nourishFall);
    AL_AddRecordEmotion(r, kNeedThirsty, k.thirstyRise);
}

// Marks the body as changed even when the clamp leaves the value where it was.
void addAxis(Task* creature, float& value, float delta, float lo, float hi) {
    value = std::clamp(value + delta, lo, hi);
    markBodyChanged(creature);
}

} // namespace

// Returns -1 for a null record or an index outside 0 to 31. A trait can hold -1 as well, so the
// result alone does not tell a failed read from a real value.
int32_t AL_GetRecordEmotion(const MopiRecord* r, int32_t index) {
    if (r == nullptr || index < 0 || index > 31) return -1;
    if (index < kNeedSleepy) return r->emotion.emotions[index];
    if (index < kTraitCuriosity) return r->emotion.needs[index - kNeedSleepy];
    return r->emotion.traits[index - kTraitCuriosity];
}

// Returns the value as stored after clamping, which may differ from the one asked for, or -1 when
// nothing was written.
static int32_t setRecordEmotion(MopiRecord* r, int32_t index, int32_t value) {
    if (r == nullptr || index < 0 || index > 31) return -1;
    const int32_t v = clampFor(index, value);
    if (index < kNeedSleepy) r->emotion.emotions[index] = static_cast<uint8_t>(v);
    else if (index < kTraitCuriosity) r->emotion.needs[index - kNeedSleepy] = static_cast<uint16_t>(v);
    else r->emotion.traits[index - kTraitCuriosity] = static_cast<int8_t>(v);
    return v;
}

int32_t AL_AddRecordEmotion(MopiRecord* r, int32_t index, int32_t delta) {
    return setRecordEmotion(r, index, AL_GetRecordEmotion(r, index) + delta);
}
int32_t AL_AddEmotion(Task* c, int32_t index, int32_t delta) { return AL_AddRecordEmotion(recordOf(c), index, delta); }
int32_t AL_SetEmotion(Task* c, int32_t index, int32_t value) { return setRecordEmotion(recordOf(c), index, value); }
int32_t AL_GetEmotion(Task* c, int32_t index) { return AL_GetRecordEmotion(recordOf(c), index); }

// Keeps the stats as they were before a gain in the work, next to the record that is about to
// change.
void AL_SnapshotStats(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    const MopiRecord* r = w->record;
    for (int s = 0; s < 8; ++s) {
        w->stats.progress[s] = r->statProgress[s];
        w->stats.level[s] = r->statLevel[s];
        w->stats.points[s] = r->statPoints[s];
    }
}

// Adds one table row to the eight stats and turns full progress into levels and points. A row
// outside the table returns before the snapshot, so the previous snapshot stays in place.
void AL_ApplyParamGains(Task* creature, int32_t kind, int32_t row, int32_t finalPortion) {
    const GainRow* table = kind == kGainAnimals ? kAnimalGains : kItemGains;
    const int32_t rows = kind == kGainAnimals ? 15 : 25;
    if (row < 0 || row >= rows) return;
    MopiRecord* r = recordOf(creature);
    AL_SnapshotStats(creature);
    for (int s = 0; s < 8; ++s) {
        int32_t gain = table[row].gains[s];
        // Three portions plus a final one add up to the full gain: 50 gives 12, 12, 12 and 14, and
        // -30 gives -7, -7, -7 and -9.
        if (kind == kGainPortion) gain = gain / 4 + (finalPortion ? gain % 4 : 0);
        // Progress stops at 0 and a loss takes no level away. The largest table gain is 100, so
        // from 99 the sum is 199, which fits the byte and is worth a single level; a larger gain
        // would need a loop here.
        r->statProgress[s] = static_cast<uint8_t>(std::max(0, r->statProgress[s] + gain));
        if (r->statProgress[s] <= 99) continue;
        if (r->statLevel[s] < 99) {
            r->statProgress[s] = static_cast<uint8_t>(r->statProgress[s] - 100);
            ++r->statLevel[s];
            // A level is worth 11 to 15 points plus three per grade, so grade 2 gives 17 to 21,
            // with the total held at 4000.
            const int32_t points = r->statPoints[s] + 3 * r->statGrade[s] + 11 +
                                   static_cast<int32_t>(Random01() * 4.9999f);
            r->statPoints[s] = static_cast<uint16_t>(std::min(points, kStatPointsLimit));
        } else {
            // At level 99 progress stays pinned just short of full.
            r->statProgress[s] = 99;
        }
    }
}

int32_t AL_GetStatTimes3(Task* creature, int32_t stat) {
    // A stat outside 0 to 7 reads stat 0 instead.
    return recordOf(creature)->statPoints[stat > 7 || stat < 0 ? 0 : stat] * 3;
}

void AL_AddLife(Task* creature, int32_t delta) {
    MopiRecord* r = recordOf(creature);
    r->life = static_cast<uint16_t>(std::clamp(r->life + delta, 0, static_cast<int32_t>(r->lifeMax)));
}

// Lowering the maximum pulls life down with it; raising it leaves life alone.
void AL_AddLifeMax(Task* creature, int32_t delta) {
    MopiRecord* r = recordOf(creature);
    r->lifeMax = static_cast<uint16_t>(std::clamp(r->lifeMax + delta, 0, MopiTune.lifeMaxLimit));
    if (r->life > r->lifeMax) r->life = r->lifeMax;
}

int32_t AL_GardenCharacterIndex() {
    switch (CurrentCharacter) {
    case Character::Torvy: return 1;
    case Character::Brakklod: return 2;
    case Character::Ryn: return 3;
    case Character::Q702: return 4;
    case Character::Gub: return 5;
    default: return 0;
    }
}

// Changes how the creature regards the current character. The relation value moves on a positive
// delta only, while the two relation words change on every call.
void AL_ChangeCharacterAffection(Task* creature, int32_t delta) {
    MopiRecord* r = recordOf(creature);
    const int32_t index = AL_GardenCharacterIndex();
    MopiCharacterRecord& c = r->characters[index];
    c.affection = static_cast<int8_t>(std::clamp(c.affection + delta, -100, 100));
    if (delta > 0) {
        const int32_t w = MopiTune.characterWeight;
        // Both terms are negative, so the relation value falls, and faster with higher traits:
        // neutral traits give -10 - 10 = -20, both at 100 give -13 - 13 = -26.
        const int32_t fall = (trait(r, kTraitAggressive) + 300) * w / -300 + (trait(r, kTraitCalm) + 300) * w / -300;
        c.relation = static_cast<uint8_t>(std::clamp(c.relation + fall, 0, 200));
    }
    if (c.relationWords[1] != 65535) ++c.relationWords[1];
    // Integer division comes first, so 100 becomes 66 and anything below 3 becomes 0.
    c.relationWords[0] = static_cast<uint16_t>(c.relationWords[0] / 3 * 2);
    // The mirror is copied last so that it takes the new values; characters past the mirrored
    // count have none.
    if (index < kMopiMirroredCharacters) {
        MopiAffectionMirror& mirror = r->knowledge.mirrors[index];
        mirror.affection = c.affection;
        mirror.relation = c.relation;
    }
}

// Applies the same delta to the overall affection and to that of the current character. A delta of
// 0 shows the same expression as a loss.
void AL_ChangeAffection(Task* creature, int32_t delta, int32_t) {
    MopiRecord* r = recordOf(creature);
    r->affection = static_cast<int16_t>(std::clamp(r->affection + delta, -100, 100));
    AL_ChangeCharacterAffection(creature, delta);
    AL_SetExpression(creature, delta > 0 ? 4 : 5, 180);
}

// Must be asked between the update that fires the need timer and the next one, which would count
// it on to 1. Taking the flag sets that 1 itself, so the next need update comes one call sooner.
int32_t AL_TakeNeedUpdateFlag(Task* creature) {
    uint16_t& timer = recordOf(creature)->emotion.needUpdateTimer;
    if (timer != 0) return 0;
    timer = 1;
    return 1;
}

void AL_AddRunPowerAxis(Task* c, float d) { addAxis(c, recordOf(c)->bodyValues[0], d, -1.0f, 1.0f); }
void AL_AddSwimFlyAxis(Task* c, float d) { addAxis(c, recordOf(c)->bodyValues[1], d, -1.0f, 1.0f); }
void AL_AddAlignment(Task* c, float d) { addAxis(c, recordOf(c)->bodyValues[2], d, -1.0f, 1.0f); }
void AL_AddGrowth(Task* c, float d) { addAxis(c, recordOf(c)->bodyValues[6], d, 0.0f, MopiTune.growthLimit); }

void AL_UpdateMopiParams(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    // With the flag off all four timers stand still, so ageing and needs resume where they
    // stopped.
    if (w == nullptr || !(w->flags & kMopiParamUpdate) || w->record == nullptr) return;
    MopiRecord* r = w->record;
    if (fires32(r->ageFrames, MopiTune.ageUnitPeriod)) ageUnit(creature, r);
    if (fires(r->emotion.emotionFadeTimer, MopiTune.emotionFadePeriod)) fadeEmotions(r);
    if (fires(r->emotion.needUpdateTimer, MopiTune.needUpdatePeriod)) updateNeeds(r);
    if (fires(r->emotion.conditionFadeTimer, MopiTune.conditionFadePeriod)) {
        // Conditions step towards 0 from either side, so one set to -100 by ageUnit needs 100
        // firings to clear.
        for (int8_t& c : r->emotion.conditions) c = static_cast<int8_t>(c > 0 ? c - 1 : (c < 0 ? c + 1 : 0));
    }
}
