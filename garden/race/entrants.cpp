/*
 * Fills the lanes of a race: saved creatures take theirs first, and computer opponents are made up
 * for the empty ones. Each saved record becomes a short description; for an opponent the
 * description is drawn at random first and a full record is built from it. The strongest saved
 * creature sets how hard the opponents are, so every saved lane must be read before any opponent
 * is made. Descriptions, computer records and creature tasks sit in arrays that share the lane
 * number as index. The creatures are placed in the hall last, once the record slots are filled.
 */
#include "garden/race/entrants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/game_random.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/emotions.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "host/trace.h"

RaceEntrantDesc RaceEntrantDescs[kRaceLanes];
// Record slots are handed pointers into this array, so it has to outlive the setup call.
MopiSaveRecord RaceComputerRecords[kRaceLanes];
Task* RaceEntrantTasks[kRaceLanes];

namespace {

constexpr int kStatSwim = 0, kStatFly = 1, kStatRun = 2, kStatPower = 3, kStatStamina = 4;
// A sum above 27000 means the four skills average more than 6750.
constexpr int32_t kStrongSum = 27000;
constexpr int32_t kStrongestSkill = 7600;

// The copy opponent's name, per language (Japanese, then the others), in
// the garden's name code: ours.
constexpr uint8_t kCopyNames[2][8] = {{41, 48, 46, 51, 95, 95, 95, 0}, {35, 47, 48, 57, 95, 95, 95, 0}};

struct HallPlace {
    float x, z;
};
constexpr HallPlace kHallPlaces[kRaceLanes] = {{-23.4687f, -48.645f}, {-19.6681f, -57.2914f}, {-12.827f, -63.7524f},
                                               {-4.7508f, -66.9829f}, {4.7508f, -66.9829f},   {12.827f, -63.7524f},
                                               {19.6681f, -57.2914f}, {23.4687f, -48.645f}};
constexpr float kHallY = -19.99f;

constexpr uint8_t kEyeKinds[2] = {0, 4};
constexpr uint8_t kMouthKinds[5] = {0, 1, 3, 7, 12};

// Truncates, so Pick(200) gives 0 to 199 for draws below 1.
int32_t Pick(float n) { return static_cast<int32_t>(Random01() * n); }

// x moved by up to 1 % of itself either way, kept to 1..9999.
uint16_t Jitter(int32_t x) {
    // For 1000 the margin is 10, giving 990 to 1010. Below 100 the margin is 0 and the value stays
    // as it is, except that 0 becomes 1.
    const int32_t a = static_cast<int32_t>(std::floor(static_cast<float>(x) * 0.01f));
    const int32_t v = static_cast<int32_t>(static_cast<float>(x) + Random01() * 2.0f * static_cast<float>(a) -
                                           static_cast<float>(a));
    return static_cast<uint16_t>(std::clamp(v, 1, 9999));
}

struct SkillRange {
    int32_t lo, hi;
};

// The upper bound is left out of the draw unless both bounds are equal: 3000 to 5000 yields at
// most 4999, while 9998 to 9998 yields exactly 9998.
SkillRange RangeOf(int32_t kind, int32_t course) {
    switch (kind) {
    case kEntrantWeak: return course == 4 ? SkillRange{3000, 5000} : SkillRange{2000, 4000};
    case kEntrantMiddle: return {3000, 5000};
    case kEntrantNamedCopy: {
        SkillRange r = course == 0 ? SkillRange{4500, 5000} : course == 3 ? SkillRange{9998, 9998} : SkillRange{9990, 9990};
        // Drawn once per opponent, so all four skills share the raised range. On course 3 it
        // becomes 10000 to 10002, which gives 10000 or 10001.
        if (Random01() < 0.3f) {
            r.lo += 2;
            r.hi += 4;
        }
        return r;
    }
    case kEntrantStrong: return {5000, 7300};
    default: return {6500, 8200};
    }
}

void MakeSkills(RaceEntrantDesc* out, const RaceEntrantDesc* source, int32_t kind) {
    uint16_t* skills[4] = {&out->swim, &out->fly, &out->run, &out->power};
    if (kind == kEntrantCopyCreature) {
        const uint16_t from[4] = {source->swim, source->fly, source->run, source->power};
        // The cap comes before the jitter, so a source skill of 4000 ends between 990 and 1010,
        // while 300 stays within 3 of itself.
        for (int i = 0; i < 4; ++i) *skills[i] = Jitter(std::min<int32_t>(from[i], 1000));
        return;
    }
    const SkillRange r = RangeOf(kind, AL_GetRaceCourse());
    // The draw truncated before it is added: near 10000 a float sum rounds
    // the last fraction up to hi.
    for (uint16_t* s : skills) *s = static_cast<uint16_t>(r.lo + static_cast<int32_t>(Random01() * static_cast<float>(r.hi - r.lo)));
}

// The class by the skills: a child below a mean of 200, else plain, or the
// dominant skill's when it stands more than 280 above the mean.
uint8_t ClassOfSkills(const RaceEntrantDesc& d, float mean) {
    if (mean < 200.0f) return 0;
    const uint16_t skills[4] = {d.swim, d.fly, d.run, d.power};
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (skills[i] > skills[best]) best = i;
    }
    // Results 2 to 5 stand for swim, fly, run and power; on a tie the earlier skill wins. Skills
    // of 1000, 1000, 1000 and 1500 have a mean of 1125, power stands 375 above it, and the class
    // is 5.
    return static_cast<float>(skills[best]) - mean > 280.0f ? static_cast<uint8_t>(2 + best) : 1;
}

// Shape, seeds and parts are not filled here and keep the zeros from the clearing at the start of
// setup.
void FillFromRecord(RaceEntrantDesc& d, const MopiRecord& r) {
    d.computer = 0;
    std::memset(d.name, 0, sizeof d.name);
    // Seven bytes are copied over a zeroed field, so the name always ends in a zero.
    std::memcpy(d.name, r.name, 7);
    d.klass = static_cast<uint8_t>(AL_EntrantClassOfType(r.type));
    d.swim = static_cast<uint16_t>(r.statPoints[kStatSwim] * 4);
    d.fly = static_cast<uint16_t>(r.statPoints[kStatFly] * 4);
    d.run = static_cast<uint16_t>(r.statPoints[kStatRun] * 4);
    d.power = static_cast<uint16_t>(r.statPoints[kStatPower] * 4);
    d.stamina = d.stamina2 = static_cast<uint16_t>(r.statPoints[kStatStamina] * 4);
    d.raceFlags = 0;
    d.personalityA = static_cast<int8_t>(AL_GetRecordEmotion(&r, kTraitKindness));
    d.personalityB = static_cast<int8_t>(AL_GetRecordEmotion(&r, kTraitAggressive));
    d.personalityC = static_cast<int8_t>(AL_GetRecordEmotion(&r, kTraitCuriosity));
    // These lines bring record values to the scale that computer entrants draw from, 0 to 199:
    // charm is shifted up by 100, and needs are divided by 50, so 9950 becomes 199.
    d.trait1 = static_cast<uint8_t>(AL_GetRecordEmotion(&r, kTraitCharm) + 100);
    d.trait2 = static_cast<uint8_t>(AL_GetRecordEmotion(&r, kNeedBreed) / 50);
    d.condition1 = static_cast<uint8_t>(AL_GetRecordEmotion(&r, kNeedSleepy) / 50);
    d.trait3 = static_cast<uint8_t>(AL_GetRecordEmotion(&r, kNeedHunger) / 50);
    d.trait4 = static_cast<uint8_t>(AL_GetRecordEmotion(&r, kNeedTedious) / 50);
    d.condition2 = static_cast<uint8_t>(AL_GetRecordEmotion(&r, kNeedTire) / 50);
    d.condition3 = static_cast<uint8_t>(Pick(200.0f));
}

// The order of the tests matters. A best creature above the strong sum decides the kind for every
// empty lane, so the named copy cannot appear then. Skills of 9000, 9000, 9000 and 100 sum to
// 27100 and give strong; strongest also needs each skill to reach 7600.
int32_t ComputerKind(int32_t mode, int32_t course4Level, const RaceEntrantDesc* best, bool& firstClass3) {
    if (course4Level > 0 && best != nullptr && best->swim + best->fly + best->run + best->power > kStrongSum) {
        const bool strongest = best->swim >= kStrongestSkill && best->fly >= kStrongestSkill &&
                               best->run >= kStrongestSkill && best->power >= kStrongestSkill;
        return strongest ? kEntrantStrongest : kEntrantStrong;
    }
    if (firstClass3) {
        // Clearing the caller's flag limits the named copy to one lane per setup.
        firstClass3 = false;
        return kEntrantNamedCopy;
    }
    if (mode == 1) return course4Level > 0 ? kEntrantMiddle : kEntrantWeak;
    return kEntrantCopyCreature;
}

void PlaceInHall() {
    // Old pointers are only forgotten here, not freed. A lane without a record, or whose creature
    // could not be created, stays null, so readers must check.
    std::fill(std::begin(RaceEntrantTasks), std::end(RaceEntrantTasks), nullptr);
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        MopiSaveRecord* record = AL_GetRecordSlot(i);
        if (record == nullptr) continue;
        const Vec3 at{kHallPlaces[i].x, kHallY, kHallPlaces[i].z};
        Task* t = CreateMopi(record, 0, nullptr, &at, 0);
        if (t == nullptr) continue;
        AL_SetMoveVelocity(t, {0.0f, 2.0f, 0.0f});
        AL_SetBehavior(t, AL_EntrantIdleBehaviour);
        if (MopiWork* w = AL_GetMopiWork(t)) {
            w->flags |= kMopiLightMode;
            w->flags &= ~kMopiSprings;
        }
        RaceEntrantTasks[i] = t;
    }
}

} // namespace

void AL_RaceClearEntrantDescs() { std::memset(RaceEntrantDescs, 0, sizeof RaceEntrantDescs); }

RaceEntrantDesc* AL_RaceGetEntrantDesc(int32_t lane) {
    return lane >= 0 && lane < kRaceLanes ? &RaceEntrantDescs[lane] : nullptr;
}

// Grown types come in groups of three per class, matching kClassTypes and the alignment index of 0
// to 2 added to it. Class 6 has no entry there, and unlisted types count as class 0.
int32_t AL_EntrantClassOfType(int32_t type) {
    if (type == 2) return 0;
    if (type >= 5 && type <= 7) return 1;
    if (type >= 8 && type <= 10) return 2;
    if (type >= 11 && type <= 13) return 3;
    if (type >= 14 && type <= 16) return 4;
    if (type >= 17 && type <= 19) return 5;
    if (type >= 20 && type <= 25) return 6;
    return 0;
}

void AL_RaceMakeEntrantDesc(RaceEntrantDesc* out, const RaceEntrantDesc* source, int32_t kind, int32_t n) {
    (void)n;
    if (out == nullptr) return;
    // Without a source only the middle kind keeps its request, since it draws from a fixed range;
    // the others fall back to weak.
    if (source == nullptr && kind != kEntrantMiddle) kind = kEntrantWeak;
    // The source is copied first because its stamina and class are read after out has been partly
    // written; the two may be the same description.
    const RaceEntrantDesc from = source != nullptr ? *source : RaceEntrantDesc{};
    MakeSkills(out, &from, kind);
    if (kind == kEntrantWeak || kind == kEntrantMiddle) {
        out->stamina = out->stamina2 = static_cast<uint16_t>(Pick(10000.0f));
    } else {
        out->stamina = out->stamina2 = Jitter(from.stamina);
    }
    const float mean = (static_cast<float>(out->swim) + out->fly + out->run + out->power) * 0.25f;
    switch (kind) {
    case kEntrantNamedCopy: out->raceFlags = kEntrantCopy; break;
    case kEntrantStrong: out->raceFlags = kEntrantChanceMark | kEntrantTextureB; break;
    case kEntrantStrongest: out->raceFlags = kEntrantChanceMark | kEntrantTextureA; break;
    // The lower the mean, the likelier the mark: a mean of 2500 gives it about three times in
    // four.
    default: out->raceFlags = std::floor(Random01() * 10000.0f) >= mean ? kEntrantChanceMark : 0; break;
    }
    const bool adultSource = (from.klass & 0x7F) != 0;
    if (kind == kEntrantWeak || kind == kEntrantMiddle || adultSource) {
        out->klass = ClassOfSkills(*out, mean);
    } else {
        // With a child as source, copied opponents stay children, and the strong kinds get the
        // plain class whatever their skills.
        out->klass = kind == kEntrantStrong || kind == kEntrantStrongest ? 1 : 0;
    }
    // Other kinds leave the name untouched, so it stays blank after the clearing in setup.
    if (kind == kEntrantNamedCopy) std::memcpy(out->name, kCopyNames[TextLanguage == 0 ? 0 : 1], sizeof out->name);
    out->shape[0] = Random01() * 2.0f - 1.0f;
    out->shape[1] = Random01() * 2.0f - 1.0f;
    out->shape[2] = Random01();
    out->spare = 0;
    // Adding 1 keeps a seed from ever being 0.
    out->seeds[0] = static_cast<uint16_t>(1.0f + Random01() * 65534.0f);
    out->seeds[1] = static_cast<uint16_t>(1.0f + Random01() * 65534.0f);
    auto personality = [&] { return kind == kEntrantNamedCopy ? int8_t{0} : static_cast<int8_t>(std::floor(Random01() * 200.0f - 100.0f)); };
    out->personalityA = personality();
    out->personalityB = personality();
    out->personalityC = personality();
    out->trait1 = static_cast<uint8_t>(Pick(200.0f));
    out->trait2 = static_cast<uint8_t>(Pick(200.0f));
    out->trait3 = static_cast<uint8_t>(Pick(200.0f));
    out->trait4 = static_cast<uint8_t>(Pick(200.0f));
    uint8_t* conditions[3] = {&out->condition1, &out->condition2, &out->condition3};
    // Strong opponents draw from 148 to 197, others from 0 to 199.
    for (uint8_t* c : conditions) *c = static_cast<uint8_t>(kind == kEntrantStrong ? 148 + Pick(50.0f) : Pick(200.0f));
    for (uint8_t& part : out->parts) {
        // The draw runs from -15 to 14, and negatives mean no part, so about half the slots stay
        // empty.
        const int32_t v = static_cast<int32_t>(std::floor(Random01() * 30.0f - 15.0f));
        part = kind == kEntrantStrong || kind == kEntrantStrongest || v < 0 ? kNoPart : static_cast<uint8_t>(v);
    }
}

// Gives 0 in 70 % of calls and 1 or 2 in 15 % each.
int32_t AL_RandomAlignmentIndex() {
    if (Random01() >= 0.3f) return 0;
    return Random01() < 0.5f ? 1 : 2;
}

// Builds the record for a creature's looks from a description. Skills are not written to it; they
// stay in the description, so both are needed for a computer lane.
void AL_MakeRecordFromEntrantDesc(MopiSaveRecord* record, const RaceEntrantDesc* desc) {
    if (record == nullptr || desc == nullptr) return;
    *record = MopiSaveRecord{};
    MopiRecord& r = *record;
    r.gene.expressed = 1;
    r.partMarker = kNoPart;
    std::memcpy(r.name, desc->name, sizeof r.name);
    static constexpr uint8_t kClassTypes[6] = {2, 5, 8, 11, 14, 17};
    const int32_t klass = desc->klass & 0x7F;
    // Class 2 with alignment 2 gives type 10, which AL_EntrantClassOfType turns back into 2. Class
    // 0 and anything above 5 become type 2.
    r.type = klass >= 1 && klass <= 5 ? static_cast<uint8_t>(kClassTypes[klass] + AL_RandomAlignmentIndex()) : 2;
    // The odd factor keeps the index at 1 even for a draw of exactly 1; the mouth below works the
    // same way.
    r.defaultEye = kEyeKinds[Pick(1.999f)];
    r.defaultMouth = kMouthKinds[Pick(4.999f)];
    r.ballKind = 0;
    r.wornHat = 0;
    r.bodyCostume = r.medal = 0;
    r.bodyValues[0] = desc->shape[0];
    r.bodyValues[1] = desc->shape[1];
    r.bodyValues[2] = 0.0f;
    r.bodyValues[6] = std::clamp(desc->shape[2], 0.0f, 1.0f);
    // Must come after the general values, because it replaces the eye, mouth, type and shape just
    // chosen.
    if (desc->raceFlags & kEntrantCopy) {
        r.colour = 13;
        r.defaultMouth = 0;
        r.defaultEye = 9;
        r.type = 2;
        r.bodyValues[0] = r.bodyValues[1] = r.bodyValues[2] = r.bodyValues[6] = 0.0f;
    } else {
        r.colour = 0;
    }
    r.textureKind = (desc->raceFlags & kEntrantTextureB) ? 2 : (desc->raceFlags & kEntrantTextureA) ? 1 : 0;
    r.shine = 0;
    r.tone = 0;
    // Slots forehead, horn, ear, wing, arm, leg and tail into the record's
    // part order.
    static constexpr int kPartOrder[kEntrantParts] = {2, 3, 1, 6, 0, 4, 5};
    const bool noParts = (desc->raceFlags & (kEntrantCopy | kEntrantTextureA | kEntrantTextureB)) != 0;
    for (int i = 0; i < kEntrantParts; ++i) r.animalParts[kPartOrder[i]] = noParts ? kNoPart : desc->parts[i];
    r.animalParts[7] = 0;
}

void AL_SetupRaceEntrants() {
    AL_RaceClearEntrantDescs();
    AL_ResetRaceFinisherCount();
    int32_t best = -1, bestSum = -1;
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        // A filled slot is taken for a saved creature, so computer records from an earlier setup
        // must be out of the slots before this runs.
        const MopiSaveRecord* record = AL_GetRecordSlot(i);
        if (record == nullptr) continue;
        RaceEntrantDesc& d = RaceEntrantDescs[i];
        FillFromRecord(d, *record);
        AL_StepRaceFinisherCount();
        const int32_t sum = d.swim + d.fly + d.run + d.power;
        // Starting from -1 lets a creature with no skill at all still become the best; on equal
        // sums the lower lane stays.
        if (sum > bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    const int32_t mode = AL_GetRaceMode();
    const int32_t course4 = AL_GetCourseLevel(4);
    bool firstClass3 = course4 > 0 && mode == 1;
    int32_t n = Pick(8.0f);
    // The pointer stays good through the next loop, which skips lanes that hold a record, the best
    // one among them.
    const RaceEntrantDesc* bestDesc = best >= 0 ? &RaceEntrantDescs[best] : nullptr;
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        if (AL_GetRecordSlot(i) != nullptr) continue;
        RaceEntrantDesc& d = RaceEntrantDescs[i];
        d.computer = 1;
        ++n;
        const int32_t kind = ComputerKind(mode, course4, bestDesc, firstClass3);
        AL_RaceMakeEntrantDesc(&d, bestDesc, kind, n);
        AL_MakeRecordFromEntrantDesc(&RaceComputerRecords[i], &d);
        AL_SetRecordSlot(i, &RaceComputerRecords[i]);
    }
    // Neither way of filling a description sets its slot number, so it is written for all lanes
    // here.
    for (int32_t i = 0; i < kRaceLanes; ++i) RaceEntrantDescs[i].recordSlot = static_cast<uint8_t>(i);
    PlaceInHall();
    host::trace::event("garden", "race entrants set up, mode " + std::to_string(mode));
}

int32_t AL_EntrantIdleBehaviour(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    // The substate makes the motion start on the first call only; setting it on each call would
    // keep restarting the request.
    if (w != nullptr && w->behaviour.subState == 0) {
        AL_SetMotion(creature, 1);
        ++w->behaviour.subState;
    }
    return kBehaviorContinue;
}
