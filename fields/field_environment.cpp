/*
 * Holds each field's fog, clip ranges and sky scale by act and clip level, and copies the row for
 * the current act into the globals the drawing reads. The far clip is stored with the field's
 * offset added and loaded with it taken off again, so the tables and ApplyEnvironment must agree
 * on that offset. Orlumbra may then have its fog replaced by time of day. The rest places the
 * player at an entrance of the current act and tells which side of Vellgrove's pool doorway the
 * camera is on. Skarnhold's entrance tables are filled during static initialisation, the others
 * are constant.
 */
#include "fields/field_control.h"

#include <iterator>

#include "core/ids.h"
#include "core/level_state.h"
#include "core/settings.h"
#include "core/work.h"
#include "core/flow/story/story.h"
#include "fields/vellgrove/hotel_doors.h"
#include "player/camera/camera.h"

namespace {

// Clip values are negative here, so of two far values the smaller one reaches farther: -2000 lies
// beyond -1000.
constexpr float kNear = -1.0f;

// A row as the level designers wrote it: the far clip's far value after the
// field's offset, which the table keeps undone.
constexpr FieldEnvironmentRow Row(float fogNear, float fogFar, uint32_t colour, uint32_t mode, float clipFar,
                                  float farClipLoaded, float offset, float sx = 1.0f, float sy = 1.0f,
                                  float sz = 1.0f) {
    // The offset is added here and subtracted in ApplyEnvironment. Inside Skarnhold, a far clip
    // written as -2000 with offset 1000 is stored as -1000 and loaded as -2000 again.
    return {{fogNear, fogFar, colour, mode}, {kNear, clipFar}, {kNear, farClipLoaded + offset}, {sx, sy, sz}};
}

// FieldFarClipOffset returns only the Orlumbra or the Skarnhold value, so it relies on the past
// sharing Orlumbra's offset and Vellgrove sharing Skarnhold's. Changing one of a pair alone would
// shift that field's loaded far clip.
constexpr float kSkarnholdOffset = 1000.0f, kVellgroveOffset = 1000.0f, kOrlumbraOffset = 3000.0f,
                kPastOffset = 3000.0f;

// Fog mode is fixed at 1 and the sky scale stays 1, as no act inside Skarnhold varies them.
constexpr FieldEnvironmentRow SkIn(float fogNear, float fogFar, uint32_t colour, float clipFar, float farClip) {
    return Row(fogNear, fogFar, colour, 1, clipFar, farClip, kSkarnholdOffset);
}
// Takes one sky factor for all three axes, unlike the helpers for Vellgrove, Orlumbra and the
// past.
constexpr FieldEnvironmentRow SkOut(float fogNear, float fogFar, uint32_t colour, uint32_t mode, float clipFar,
                                    float farClip, float sky = 1.0f) {
    return Row(fogNear, fogFar, colour, mode, clipFar, farClip, kSkarnholdOffset, sky, sky, sky);
}
// The fog mode is a parameter because Vellgrove's acts 1 and 5 use 0 and its other acts 1.
constexpr FieldEnvironmentRow Vg(float fogNear, float fogFar, uint32_t colour, uint32_t mode, float clipFar,
                                 float farClip, float sx = 1.0f, float sy = 1.0f, float sz = 1.0f) {
    return Row(fogNear, fogFar, colour, mode, clipFar, farClip, kVellgroveOffset, sx, sy, sz);
}
constexpr FieldEnvironmentRow Ol(float fogNear, float fogFar, uint32_t colour, float clipFar, float farClip,
                                 float sx = 1.0f, float sy = 1.0f, float sz = 1.0f) {
    return Row(fogNear, fogFar, colour, 1, clipFar, farClip, kOrlumbraOffset, sx, sy, sz);
}
constexpr FieldEnvironmentRow Pa(float fogNear, float fogFar, uint32_t colour, float clipFar, float farClip,
                                 float sx = 1.0f, float sy = 1.0f, float sz = 1.0f) {
    return Row(fogNear, fogFar, colour, 1, clipFar, farClip, kPastOffset, sx, sy, sz);
}

} // namespace

// ---- environment rows: [act][clip level] ----

const FieldEnvironmentAct SkarnholdInEnvironment[kSkarnholdInActs] = {
    {SkIn(224, 944, 0xFF565664, -1000, -2000), SkIn(224, 944, 0xFF565664, -400, -2000),
     SkIn(224, 944, 0xFF565664, -300, -2000)},
    {SkIn(115, 4000, 0xFFA8C9A8, -1200, -2200), SkIn(115, 4000, 0xFFA8C9A8, -1000, -2200),
     SkIn(115, 4000, 0xFFA8C9A8, -800, -2200)},
    {SkIn(151, 1086, 0xFFC8C873, -1200, -2200), SkIn(151, 1086, 0xFFC8C873, -400, -2200),
     SkIn(151, 1086, 0xFFC8C873, -200, -2200)},
    {SkIn(139, 1216, 0xFF94A768, -1200, -2200), SkIn(139, 1216, 0xFF94A768, -600, -2200),
     SkIn(139, 1216, 0xFF94A768, -400, -2200)},
    {SkIn(134, 2307, 0xFF6A2522, -700, -2200), SkIn(134, 2307, 0xFF6A2522, -400, -2200),
     SkIn(134, 2307, 0xFF6A2522, -300, -2200)},
    {SkIn(707, 1724, 0xFFD4E88B, -1000, -2000), SkIn(707, 1724, 0xFFD4E88B, -400, -2000),
     SkIn(707, 1724, 0xFFD4E88B, -200, -2000)},
};

// SetOrlumbraFogForArea can pick any of an act's three rows whatever the clip setting is, so a
// change to one row may also show in scripted scenes.
const FieldEnvironmentAct OrlumbraEnvironment[kOrlumbraActs] = {
    // The medium setting's fog runs the other way: its far value is positive.
    {Ol(-50, -8000, 0xFF3A5253, -4000, -9700), Ol(-50, 8000, 0xFF3A5253, -2500, -9700),
     Ol(-50, -8000, 0xFF3A5253, -2000, -9700)},
    {Ol(486, 5894, 0xFF36384A, -4800, -10000), Ol(486, 5894, 0xFF36384A, -3000, -10000),
     Ol(486, 5894, 0xFF36384A, -2400, -10000)},
    {Ol(-47, -10000, 0xFF497EC8, -5050, -11000, 2.0f, 2.0f, 2.21f),
     Ol(-47, -10000, 0xFF497EC8, -3050, -10400, 1.95f, 1.95f, 2.0f),
     Ol(-47, -9000, 0xFF497EC8, -2050, -10400, 1.95f, 1.95f, 2.0f)},
    {Ol(-460, 6819, 0xFF25301E, -1000, -4500), Ol(-460, 6819, 0xFF25301E, -1000, -4500),
     Ol(-460, 6819, 0xFF25301E, -1000, -4500)},
};

// Acts 3, 4 and 6 repeat one row three times, so the clip level makes no difference there. Act 6,
// the departure, is the only one with fog mode 0 and has by far the deepest far clip, -21000.
const FieldEnvironmentAct SkarnholdOutEnvironment[kSkarnholdOutActs] = {
    {SkOut(-1390, 2136, 0xFF161D16, 1, -6000, -11000), SkOut(-1390, 2136, 0xFF161D16, 1, -3000, -11000),
     SkOut(-1390, 2136, 0xFF161D16, 1, -1800, -11000)},
    {SkOut(449, 10000, 0xFF151C15, 1, -6450, -11000), SkOut(449, 10000, 0xFF151C15, 1, -3000, -11000),
     SkOut(449, 10000, 0xFF151C15, 1, -1800, -11000)},
    {SkOut(909, 1799, 0xFF0C160C, 1, -6000, -11000), SkOut(909, 1799, 0xFF0C160C, 1, -2500, -11000),
     SkOut(909, 1799, 0xFF0C160C, 1, -1800, -11000)},
    {SkOut(84, 2131, 0xFFCADFCA, 1, -1000, -2000, 0.1f), SkOut(84, 2131, 0xFFCADFCA, 1, -1000, -2000, 0.1f),
     SkOut(84, 2131, 0xFFCADFCA, 1, -1000, -2000, 0.1f)},
    {SkOut(23, 3244, 0xFFEAEAEA, 1, -1000, -2000), SkOut(23, 3244, 0xFFEAEAEA, 1, -1000, -2000),
     SkOut(23, 3244, 0xFFEAEAEA, 1, -1000, -2000)},
    {SkOut(187, 974, 0xFFFAFAFA, 1, -1000, -2000), SkOut(187, 974, 0xFFFAFAFA, 1, -700, -2000),
     SkOut(187, 974, 0xFFFAFAFA, 1, -500, -2000)},
    {SkOut(1, 1700, 0xFF2020FF, 0, -3000, -21000), SkOut(1, 1700, 0xFF2020FF, 0, -3000, -21000),
     SkOut(1, 1700, 0xFF2020FF, 0, -3000, -21000)},
};

// In acts 1 and 2 the fog distances shrink with the clip level to 0.5 and 0.3 of the first row:
// act 1's -4080 becomes -2040 and then -1224. Act 4 does the same with its land clip, from -2220
// to -1110 and -666, and leaves the fog alone.
const FieldEnvironmentAct VellgroveEnvironment[kVellgroveActs] = {
    {Vg(-375, -3030, 0xFFD1D1D1, 1, -1450, -3500), Vg(-375, -3030, 0xFFD1D1D1, 1, -1450, -3500),
     Vg(-375, -3030, 0xFFD1D1D1, 1, -1450, -3500)},
    {Vg(-315, -4080, 0xFFCECEC6, 0, -950, -6600), Vg(-157.5f, -2040, 0xFFCECEC6, 0, -950, -6600),
     Vg(-94.5f, -1224, 0xFFCECEC6, 0, -950, -6600)},
    {Vg(-1, -1199, 0xFF292722, 1, -500, -2000), Vg(-0.5f, -599.5f, 0xFF292722, 1, -500, -2000),
     Vg(-0.3f, -359.7f, 0xFF292722, 1, -500, -2000)},
    {Vg(-250, -49000, 0xFF5E84DD, 1, -10000, -31000, 0.79106f, 0.969399f, 0.96866f),
     Vg(-150, -38500, 0xFF5E84DD, 1, -5000, -31000, 0.79106f, 0.969399f, 0.96866f),
     Vg(-75, -38000, 0xFF5E84DD, 1, -3000, -31000, 0.79106f, 0.969399f, 0.96866f)},
    {Vg(-100, -5000, 0xFF9F9FAB, 1, -2220, -3880), Vg(-100, -5000, 0xFF9F9FAB, 1, -1110, -3880),
     Vg(-100, -5000, 0xFF9F9FAB, 1, -666, -3880)},
    {Vg(-25, -2036, 0xFFF4F4D5, 0, -200, -2000), Vg(-25, -2036, 0xFFF4F4D5, 0, -200, -2000),
     Vg(-25, -2036, 0xFFF4F4D5, 0, -200, -2000)},
};

// In act 0 the fog's far value drops by 1000 per clip level as the land clip shortens. Act 1
// enlarges the sky only in its first row, which also has the deeper far clip.
const FieldEnvironmentAct PastEnvironment[kPastActs] = {
    {Pa(748, 6276, 0xFF637498, -7000, -9600), Pa(748, 5276, 0xFF637498, -3000, -9600),
     Pa(748, 4276, 0xFF637498, -2500, -9600)},
    {Pa(146, 12000, 0xFF69BAE0, -7000, -23000, 1.4f, 1.4f, 1.4f), Pa(146, 12000, 0xFF69BAE0, -7000, -19800),
     Pa(146, 12000, 0xFF69BAE0, -7000, -19800)},
    {Pa(730, 3333, 0xFF96130C, -7000, -23000, 1.45f, 1.48f, 1.45f),
     Pa(730, 3333, 0xFF96130C, -3000, -23000, 1.45f, 1.48f, 1.45f),
     Pa(730, 3333, 0xFF96130C, -2500, -23000, 1.45f, 1.48f, 1.45f)},
};

// These light sets, 4 to 7, follow on from 0 to 3, which LoadOrlumbraRow uses for the acts
// themselves at other times of day.
const OrlumbraTimeOfDayRow OrlumbraTimeOfDayFog[2][2] = {
    {{179, 4229, 0xFF151304, 4}, {179, 4229, 0xFF151304, 5}},
    {{1114, 1355, 0xFF0D0F10, 6}, {60, 4397, 0xFF19172B, 7}},
};
int32_t OrlumbraLightSet;

float FieldFarClipOffset(Field field) {
    return field == Field::Orlumbra || field == Field::Past ? kOrlumbraOffset : kSkarnholdOffset;
}

namespace {

// Forces the setting into 0 to 2: -1 gives 0 and 5 gives 2. RowOf differs in sending any row out
// of range to 0.
int ClampedClipLevel() {
    const int clip = GetClipLevelSetting();
    return clip < 0 ? 0 : clip >= kFieldClipLevels ? kFieldClipLevels - 1 : clip;
}

// An act outside the table takes act 0's rows.
template <int N>
const FieldEnvironmentRow& RowOf(const FieldEnvironmentAct (&table)[N], int act, int row) {
    if (act < 0 || act >= N) act = 0;
    // Needed for SetOrlumbraFogForArea, which passes the script's row on unchecked; a row of 5
    // takes the first row.
    if (row < 0 || row >= kFieldClipLevels) row = 0;
    return table[act][row];
}

// Overwrites the whole stage fog, both clip ranges and the sky scale, so anything that adjusts one
// of them must do so after this call.
void ApplyEnvironment(const FieldEnvironmentRow& r, Field field) {
    CurrentStageFog = r.fog;
    FogEmulationRangeA[0] = r.clip[0];
    FogEmulationRangeA[1] = r.clip[1];
    FogEmulationRangeB[0] = r.farClip[0];
    // Undoes the offset that Row added to the table's value.
    FogEmulationRangeB[1] = r.farClip[1] - FieldFarClipOffset(field);
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}

// The act's row is applied first and the time of day then replaces only the fog's near, far and
// colour. Fog mode, clip ranges and sky scale remain those of the act.
void LoadOrlumbraRow(int row) {
    const int act = CurrentAct & 0xFF;
    ApplyEnvironment(RowOf(OrlumbraEnvironment, act, row), Field::Orlumbra);
    const int32_t time = GetFieldTimeOfDay();
    if (time == 1 || time == 2) {
        // Times 1 and 2 index the first dimension from 0, and acts 1 to 3 share the second column.
        // Time 2 in act 3 reads [1][1]: fog from 60 to 4397 and light set 7.
        const OrlumbraTimeOfDayRow& t = OrlumbraTimeOfDayFog[time - 1][act == 0 ? 0 : 1];
        CurrentStageFog.nearZ = t.fogNear;
        CurrentStageFog.farZ = t.fogFar;
        CurrentStageFog.color = t.colour;
        OrlumbraLightSet = t.lightSet;
    } else {
        OrlumbraLightSet = act;
    }
}

} // namespace

void SetVellgroveFog() {
    ApplyEnvironment(RowOf(VellgroveEnvironment, CurrentAct & 0xFF, ClampedClipLevel()), Field::Vellgrove);
}
void SetVellgroveSkyScale() {
    // Picks the row exactly as SetVellgroveFog does, so the scale put back is the one the fog
    // loader had set.
    const FieldEnvironmentRow& r = RowOf(VellgroveEnvironment, CurrentAct & 0xFF, ClampedClipLevel());
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}
void SetSkarnholdFog() {
    ApplyEnvironment(RowOf(SkarnholdOutEnvironment, CurrentAct & 0xFF, ClampedClipLevel()), Field::SkarnholdOut);
}
void SetSkarnholdInFog() {
    ApplyEnvironment(RowOf(SkarnholdInEnvironment, CurrentAct & 0xFF, ClampedClipLevel()), Field::SkarnholdIn);
}
void SetPastFog() { ApplyEnvironment(RowOf(PastEnvironment, CurrentAct & 0xFF, ClampedClipLevel()), Field::Past); }
void SetOrlumbraFog() { LoadOrlumbraRow(ClampedClipLevel()); }
void SetOrlumbraFogNow() { SetOrlumbraFog(); }
void SetOrlumbraFogForArea(int32_t row) { LoadOrlumbraRow(row); }

void TurnFogOff(Task*) { FogOff(); }

// ---- entrances ----

namespace {

constexpr EntrancePoint kOrlumbra0[] = {{-9, 213, 1200, 36864},   {-630, 220, 780, 8192},   {-144, 66, 22, 12288},
                                        {645, 250, -155, 24576},  {1614, 0, -57, 32768},   {28, 80, 220, 56320},
                                        {-108, 65, 1143, 32768},  {-64, -400, 1256, 24576}};
constexpr EntrancePoint kOrlumbra1[] = {{-15, 7, -11, 30720}, {-1900, -354, 1628, 0}, {-1297, 27, 312, 56832}};
constexpr EntrancePoint kOrlumbra2[] = {{-1094, 353, 369, 57344}, {-517, 0, -909, 16384}, {-508, 15, -1450, 47872},
                                        {-1514, 40, -70, 0},      {70, 0, -1642, 16384}};
constexpr EntrancePoint kOrlumbra3[] = {
    {0, 108, 143, 49152}, {0, 108, -146, 16384}, {142, 108, -15, 32768}, {0, 0, -146, 16384}};

constexpr EntrancePoint kVellgrove0[] = {{270, 4, 277, 16384}, {510, 0, 880, 32768}, {475, 0, 636, -32768}};
constexpr EntrancePoint kVellgrove1[] = {
    {15, 66, 1365, -21226}, {-610, 0, 914, 8192}, {-444, 0, 1510, -8192}, {-109, 140, 1196, -32768}};
constexpr EntrancePoint kVellgrove2[] = {{397, -55, 994, 16384}};
constexpr EntrancePoint kVellgrove3[] = {{62.7f, 0, 1454.3f, 11547}, {451, 0, 1016, -43690}, {400, 45, 1459, 16384},
                                         {-152, 0, 1685, 0},         {587, 50, 1772, -32768}, {451, 12, 1370, -32768},
                                         {156, 10, 1862, -21248}};
constexpr EntrancePoint kVellgrove4[] = {{-380, 0, 1856, -49152}, {-280, 0, 1681, -32768}, {-474, 0, 2052, -40960},
                                         {-370, 0, 1635, -49152}, {-380, 0, 1700, 0},      {-380, 0, 1665, 0}};
constexpr EntrancePoint kVellgrove5[] = {{668.6f, 50, 1772, 0}, {794, 50, 1772, -32768}, {757, 50, 1726, 16384}};

constexpr EntrancePoint kPast0[] = {{0, 10, 1400, 49152}, {0, 100, -800, 0}};
// Used for both act 1 and act 2 of the past, so an edit here moves the player's start in both.
constexpr EntrancePoint kPast12[] = {{219, -30, 1777, 49152}, {0, -71, 820, 49152}};

template <size_t N>
constexpr FieldEntrances Of(const EntrancePoint (&points)[N]) {
    // The count comes from the array itself, so an entrance added to a list is within
    // PlaceAtEntrance's bound without further edits.
    return {points, static_cast<int>(N)};
}

// The player's start: the act is read as its low byte; an entrance the act
// does not have would read past its table, so it counts as entrance 0.
template <int N>
int32_t PlaceAtEntrance(TaskWork* work, const FieldEntrances (&table)[N]) {
    // Without work nothing is placed and the angle is 0. For an act outside the table, or one
    // without entrances, the player stays put and the present angle is returned.
    if (work == nullptr) return 0;
    const int act = CurrentAct & 0xFF;
    if (act >= N || table[act].count == 0) return work->rotation.y;
    const FieldEntrances& e = table[act];
    int entrance = GetEntrance();
    // Vellgrove's act 2 has a single entrance, so a request for entrance 3 there ends at x 397, y
    // -55, z 994 with angle 16384.
    if (entrance < 0 || entrance >= e.count) entrance = 0;
    const EntrancePoint& p = e.points[entrance];
    work->position = {p.x, p.y, p.z};
    // Pitch and roll are reset along with the new yaw, so no tilt from before remains.
    work->rotation = {0, p.yaw, 0};
    return p.yaw;
}

// Skarnhold: the outside field's first entrance of act 0 is at the pier;
// act 6 (the departure) has one start; the others are stand-ins in a row along x, 100 apart, facing +x, where the
// kit's land lays a pad under each.
constexpr int kSkarnholdOutCounts[kSkarnholdOutActs] = {8, 3, 6, 2, 2, 3, 1};
constexpr int kSkarnholdInCounts[kSkarnholdInActs] = {1, 10, 2, 2, 1, 2};
// The width of every row in the two point arrays. It must not be less than the largest count
// above, now the 10 of act 1 inside, because FillStandIns writes as many points as it is told
// without checking.
constexpr int kMostSkarnholdEntrances = 10;
constexpr float kStandInSpacing = 100.0f;
constexpr EntrancePoint kSkarnholdPier = {0.0f, 700.0f, -1000.0f, 0x8000};

// Kept in static storage because the game's entrance tables hold pointers to these rows rather
// than copies of the points.
EntrancePoint SkarnholdOutPoints[kSkarnholdOutActs][kMostSkarnholdEntrances];
EntrancePoint SkarnholdInPoints[kSkarnholdInActs][kMostSkarnholdEntrances];

void FillStandIns(EntrancePoint* points, int count) {
    // Entrance 2, for example, stands at x 200 with y and z 0.
    for (int e = 0; e < count; ++e) points[e] = {kStandInSpacing * static_cast<float>(e), 0.0f, 0.0f, 0x4000};
}

} // namespace

const FieldEntrances VellgroveEntrances[kVellgroveActs] = {Of(kVellgrove0), Of(kVellgrove1), Of(kVellgrove2),
                                                           Of(kVellgrove3), Of(kVellgrove4), Of(kVellgrove5)};
static const FieldEntrances OrlumbraEntrances[kOrlumbraActs] = {Of(kOrlumbra0), Of(kOrlumbra1), Of(kOrlumbra2),
                                                         Of(kOrlumbra3)};
const FieldEntrances PastEntrances[kPastActs] = {Of(kPast0), Of(kPast12), Of(kPast12)};

int32_t GetVellgroveStartPosition(TaskWork* work) { return PlaceAtEntrance(work, VellgroveEntrances); }
int32_t GetOrlumbraStartPosition(TaskWork* work) { return PlaceAtEntrance(work, OrlumbraEntrances); }
int32_t SetPastStartPosition(TaskWork* work) { return PlaceAtEntrance(work, PastEntrances); }

// Fills the point rows and hooks each one, with its count, into the game's tables. It can run
// again without harm to the result, since it writes the same values. The result is constantly true
// and exists so that a static variable's initialiser can make the call.
bool InstallSkarnholdEntrances() {
    for (int act = 0; act < kSkarnholdOutActs; ++act) {
        FillStandIns(SkarnholdOutPoints[act], kSkarnholdOutCounts[act]);
        SkarnholdOutEntrances[act] = {SkarnholdOutPoints[act], kSkarnholdOutCounts[act]};
    }
    SkarnholdOutPoints[0][0] = kSkarnholdPier;
    for (int act = 0; act < kSkarnholdInActs; ++act) {
        FillStandIns(SkarnholdInPoints[act], kSkarnholdInCounts[act]);
        SkarnholdInEntrances[act] = {SkarnholdInPoints[act], kSkarnholdInCounts[act]};
    }
    return true;
}

// The game's Skarnhold tables are plain zeroed data: filled before anything runs.
[[maybe_unused]] static const bool kSkarnholdEntrancesInstalled = InstallSkarnholdEntrances();

// ---- the pool doorway ----

namespace {
// Between the two z values lies the doorway's depth, and the two x values bound its width; only a
// camera within both needs the door and the view direction to decide.
constexpr float kInsideBelowZ = 1764.0f, kStreetFromZ = 1830.0f, kDoorwayLeftX = -410.0f, kDoorwayRightX = -350.0f;
constexpr int32_t kFacingInsideFrom = -16383, kFacingInsideTo = 16384;
} // namespace

// Settles the clear cases by position first: z below 1764 is inside, z from 1830 on is street, and
// so is anything between them but beside the doorway. In the doorway a closed door counts as
// inside. With the door open the camera's yaw decides: at x -380 and z 1800, yaw 0 gives 2 and yaw
// 20000 gives 1.
int32_t GetVellgroveEntrySide() {
    const Vec3& c = CameraData.position;
    if (c.z < kInsideBelowZ) return 2;
    if (c.z >= kStreetFromZ) return 0;
    // The left edge belongs to the doorway and the right edge does not: x -410 is in, x -350 is
    // street.
    if (!(c.x >= kDoorwayLeftX && c.x < kDoorwayRightX)) return 0;
    if (GetPoolDoorState() == 0) return 2;
    const int32_t yaw = CameraData.angleY;
    return yaw >= kFacingInsideFrom && yaw < kFacingInsideTo ? 2 : 1;
}

int32_t GetPoolDoorState() { return GetHotelPoolDoorState(); }
