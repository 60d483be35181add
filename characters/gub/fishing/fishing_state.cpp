/*
 * Holds the one shared FishingState record and carries a stage's catches into the save record.
 * ResetGubFishing clears the stage values and reads the level's old record weight, so SaveBuffer
 * and CurrentLevel must be set before it runs. GubRecordCatch then adds up the total and keeps the
 * heaviest catch, and a catch of kind 0 makes it call WriteFishingRecords. The rest are small
 * questions about Gub's mode, level and position, answered from the player slots without changing
 * them.
 */
#include "characters/gub/fishing/fishing_state.h"

#include <cstring>

#include "characters/gub/gub_local.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_slots.h"

FishingStateRecord FishingState;
float FishSweepRadius = 5.5f;
static int32_t GubLureCount;

namespace {

constexpr int32_t kMaxTotalWeight = 99990;
constexpr int32_t kGroupCount = 4;
constexpr int32_t kFirstLureFlag = 478;   // one event flag per lure found
constexpr int32_t kLastLureFlag = 481;

// Low byte first, whatever the host's byte order: -2 is stored as FE FF, and GetI16 puts the sign
// back through the same unsigned step.
void PutI16(SaveRecord* r, uint32_t at, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    r->bytes[at] = static_cast<uint8_t>(u & 0xFF);
    r->bytes[at + 1] = static_cast<uint8_t>(u >> 8);
}

int16_t GetI16(const SaveRecord* r, uint32_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(r->bytes[at] | r->bytes[at + 1] << 8));
}

// Three two-byte scores make six bytes a group, so group 2, index 1 lies 14 bytes in. Nothing is
// checked here; callers clamp group and index first.
uint32_t ScoreAt(int32_t group, int32_t index) {
    return SaveOffset::FishingScores + static_cast<uint32_t>(group * 6 + index * 2);
}
uint32_t BestAt(int32_t group) { return SaveOffset::FishingBest + static_cast<uint32_t>(group * 4); }

// Out of range on either side means the last group, so -1 becomes 3 and not 0.
int32_t ClampGroup(int32_t group) { return group < 0 || group >= kGroupCount ? kGroupCount - 1 : group; }

// His rod modes, on land and afloat: from readying the rod to showing the catch.
bool InFishingMode(gub::Mode m) {
    using enum gub::Mode;
    return (m >= kReady && m <= kShowCatch) || (m >= kFloatReady && m <= kFloatShowCatch);
}

} // namespace

uint8_t GubFishingState() {
    // The pointer is tested too because the lure's destructor clears lureTask but leaves InWater
    // as it was.
    return (FishingState.lureTask != nullptr && (FishingState.flags & FishingFlag::InWater)) ? kGubLineOut : 0;
}

void ResetGubFishing() {
    FishingState.totalWeight = 0;
    FishingState.bestWeight = 0;
    FishingState.bestKind = 0;
    FishingState.recordWeight = GetFishingRecord(&SaveBuffer, FishingGroupOf(CurrentLevel));
    FishingState.lastSpot = {0.0f, 0.0f, 0.0f};
}

float GetFishingValueA() { return FishingState.waterHeight; }
float GetFishingValueB() { return FishingState.lineLength; }

int32_t CountGubUpgrades() {
    int32_t n = 0;
    // The result runs from 0 to 4 and picks the lure model to draw.
    for (int32_t flag = kFirstLureFlag; flag <= kLastLureFlag; ++flag) n += GetEventFlag(flag) ? 1 : 0;
    GubLureCount = n;
    return n;
}

uint32_t CheckPlayerModeNot32to45() {
    const TaskWork* tw = PlayerTaskWorks[0];
    // A missing player counts as outside the rod modes, which lets a caught frog free itself.
    if (tw == nullptr) return 1;
    return InFishingMode(gub::ModeOf(tw)) ? 0 : 1;
}

uint32_t GubIsReeling(const TaskWork* tw) {
    if (tw == nullptr) return 0;
    using enum gub::Mode;
    const gub::Mode m = gub::ModeOf(tw);
    return (m >= kWait && m <= kShowCatch) || (m >= kFloatWait && m <= kFloatShowCatch) ? 1 : 0;
}

bool PointInBox(const Vec3& p, const Vec3& a, const Vec3& b) {
    // Each axis accepts its two corners in either order, edges included. The boxes below need
    // this, as several give z or y from high to low.
    auto within = [](float v, float lo, float hi) { return lo <= hi ? v >= lo && v <= hi : v >= hi && v <= lo; };
    return within(p.x, a.x, b.x) && within(p.y, a.y, b.y) && within(p.z, a.z, b.z);
}

uint32_t IsFishingAllowedHere(const TaskWork* tw) {
    if (CurrentLevel != Level::VellgroveFirst) return 1;
    // pending: CameraGroundMoveFlag (no fishing in Vellgrove while it is clear)
    if (tw == nullptr) return 1;
    if (CurrentAct == 0) {
        if (PointInBox(tw->position, {460.06378f, -100.0f, 1036.3483f}, {757.3086f, 300.0f, 663.74548f})) return 0;
    } else if (CurrentAct == 3) {
        if (PointInBox(tw->position, {481.68454f, -48.77081f, 1144.5704f}, {755.3872f, 165.33085f, 787.58801f}) ||
            PointInBox(tw->position, {437.7316f, -5.000174f, 1046.5704f}, {694.95099f, 211.89616f, 1112.3291f}))
            return 0;
    }
    return 1;
}

uint32_t KeepPlayerInBoxLevel1A03() {
    if (CurrentLevel != Level::VellgroveFirst || CurrentAct != 3) return 0;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) return 0;
    return PointInBox(p0->position, {426.88174f, 73.045555f, 1563.402f}, {853.69171f, -44.963676f, 1122.4764f}) ? 1 : 0;
}

int32_t FishingGroupOf(int32_t level) {
    switch (level) {
    case Level::Tidemarl: return 0;
    case Level::Lumifair: return 1;
    case Level::Glacimor: return 2;
    default: return 3;
    }
}

int32_t GetFishingRecord(const SaveRecord* r, int32_t group) { return GetI16(r, BestAt(ClampGroup(group))); }
int16_t GetFishingScore(const SaveRecord* r, int32_t group, int32_t index) {
    return GetI16(r, ScoreAt(ClampGroup(group), index < 0 ? 0 : index > 2 ? 2 : index));
}
int16_t GetFishingBestKind(const SaveRecord* r, int32_t group) { return GetI16(r, BestAt(ClampGroup(group)) + 2); }

void InsertFishingScore(SaveRecord* r, int32_t group, int16_t score) {
    group = ClampGroup(group);
    int16_t s[3] = {GetI16(r, ScoreAt(group, 0)), GetI16(r, ScoreAt(group, 1)), GetI16(r, ScoreAt(group, 2))};
    for (int i = 0; i < 3; ++i) {
        // A tie goes below its equal: 30 into 50, 30, 20 gives 50, 30, 30. A score no higher than
        // the third changes nothing.
        if (score > s[i]) {
            // Moves from the bottom up so no score is overwritten before it is copied: 40 into 50,
            // 30, 20 gives 50, 40, 30.
            for (int j = 2; j > i; --j) s[j] = s[j - 1];
            s[i] = score;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) PutI16(r, ScoreAt(group, i), s[i]);
}

void UpdateFishingBest(SaveRecord* r, int32_t group, int16_t weight, int16_t kind) {
    group = ClampGroup(group);
    // An equal weight keeps the older entry and its kind.
    if (weight <= GetI16(r, BestAt(group))) return;
    PutI16(r, BestAt(group), weight);
    PutI16(r, BestAt(group) + 2, kind);
}

void WriteFishingRecords() {
    // Both updates and then the CRC are done on the copy, so SaveBuffer never holds new records
    // under an old CRC. The CRC must come after the last change.
    std::memcpy(&FishingState.saveCopy, &SaveBuffer, sizeof(SaveRecord));
    const int32_t group = FishingGroupOf(CurrentLevel);
    // The total stops at 99990, so a tenth of it is at most 9999 and fits the 16-bit score.
    InsertFishingScore(&FishingState.saveCopy, group, static_cast<int16_t>(FishingState.totalWeight / 10));
    UpdateFishingBest(&FishingState.saveCopy, group, FishingState.bestWeight,
                      static_cast<int16_t>(FishingState.bestKind));
    StoreSaveCrc(&FishingState.saveCopy);
    std::memcpy(&SaveBuffer, &FishingState.saveCopy, sizeof(SaveRecord));
}

void GubRecordCatch(int32_t weight, int32_t kind) {
    if (kind == 999) return;
    FishingState.totalWeight += weight;
    if (FishingState.totalWeight > kMaxTotalWeight) FishingState.totalWeight = kMaxTotalWeight;
    if (weight > FishingState.bestWeight) {
        // The best weight is a 16-bit field, so a heavier catch is held at 32767 instead of
        // wrapping negative.
        FishingState.bestWeight = static_cast<int16_t>(weight > 32767 ? 32767 : weight);
        FishingState.bestKind = kind;
    }
    // Comes last so that the total and best written to the save already include this catch.
    if (kind == 0) WriteFishingRecords();
}

int32_t GubBiggestFishWeight() { return FishingState.bestWeight; }
int32_t GubFishingScore() { return FishingState.totalWeight; }
