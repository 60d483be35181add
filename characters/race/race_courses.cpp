// The courses of the races, laid on the stages' own land: a race takes its
// kind's course when it starts (LoadRaceCourse). A kind whose stage has no
// land of ours to lay it on has no course, and so no race.
#include <cmath>

#include "characters/race/race.h"
#include "stages/aerolune/stage_data.h"
#include "stages/jackorra/stage_data.h"
#include "stages/rushvane/stage_data.h"

namespace {

// The city street race (act 0): the vehicle flies beside the street from
// just behind the start down toward the act-0 exit point, and the goal lies
// well before that point, so the race ends before the street leaves the act.
constexpr int32_t kStreetPoints = 256;
constexpr float kStreetFirst = 150.0f;  // from the street's first corner
constexpr float kStreetGoal = 2400.0f;  // 400 before the act-0 exit point
constexpr float kStreetSide = 45.0f;    // off the street's middle, clear of Torvy
constexpr float kStreetHeight = 20.0f;  // above the street, under the bob
CoursePoint streetCourse[kStreetPoints];

RaceCourse layStreetCourse() {
    const RushvaneCourse& road = RushvaneCourses[0];
    if (road.corners == nullptr || road.cornerCount < 2) return {nullptr, 0};
    const Vec3& a = road.corners[0];
    const Vec3& b = road.corners[1];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < kStreetGoal) return {nullptr, 0};
    const float fx = dx / length, fz = dz / length;
    for (int32_t i = 0; i < kStreetPoints; ++i) {
        const float along = kStreetFirst + (kStreetGoal - kStreetFirst) * static_cast<float>(i) /
                                               static_cast<float>(kStreetPoints - 1);
        const float t = along / length;
        streetCourse[i] = {0, a.x + dx * t - fz * kStreetSide, a.y + dy * t + kStreetHeight,
                           a.z + dz * t + fx * kStreetSide};
    }
    return {streetCourse, kStreetPoints};
}

// The fortress race (act 0): the runner keeps beside the deck's middle from
// just past the start (283 along the deck) to a goal 383 short of the act's
// end trigger (3400 ahead of the start), on the deck itself.
constexpr int32_t kDeckPoints = 256;
constexpr float kDeckFirst = 320.0f; // from the deck's near end
constexpr float kDeckGoal = 3300.0f;
constexpr float kDeckSide = 60.0f;   // off the middle, clear of Torvy
CoursePoint deckCourse[kDeckPoints];

RaceCourse layDeckCourse() {
    const AeroluneDeck& d = AeroluneDecks[0];
    const float dx = d.to.x - d.from.x, dz = d.to.z - d.from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < kDeckGoal) return {nullptr, 0};
    const float fx = dx / length, fz = dz / length;
    for (int32_t i = 0; i < kDeckPoints; ++i) {
        const float along = kDeckFirst + (kDeckGoal - kDeckFirst) * static_cast<float>(i) /
                                             static_cast<float>(kDeckPoints - 1);
        deckCourse[i] = {0, d.from.x + fx * along - fz * kDeckSide, d.from.y, d.from.z + fz * along + fx * kDeckSide};
    }
    return {deckCourse, kDeckPoints};
}

// The gambling hall's lower area (act 1): the runner keeps beside the way
// forward from the act's start (the view starts looking toward -x and -z)
// across its floor, to a goal short of the far corner, on the floor.
constexpr int32_t kLowerAreaPoints = 128;
constexpr float kLowerAreaFirst = 60.0f, kLowerAreaGoal = 640.0f;
constexpr float kLowerAreaSide = 45.0f;
constexpr Vec3 kLowerAreaStart{19.0f, -1694.87f, 2849.74f};
constexpr float kLowerAreaDiagonal = 0.70710678f;
CoursePoint lowerAreaCourse[kLowerAreaPoints];

RaceCourse layLowerAreaCourse() {
    const Vec3 probe{kLowerAreaStart.x, kLowerAreaStart.y, kLowerAreaStart.z};
    const float floor = JackorraFloorHeight(1, probe, probe.y);
    const float fx = -kLowerAreaDiagonal, fz = -kLowerAreaDiagonal;
    for (int32_t i = 0; i < kLowerAreaPoints; ++i) {
        const float along = kLowerAreaFirst + (kLowerAreaGoal - kLowerAreaFirst) * static_cast<float>(i) /
                                                  static_cast<float>(kLowerAreaPoints - 1);
        lowerAreaCourse[i] = {0, kLowerAreaStart.x + fx * along - fz * kLowerAreaSide, floor,
                              kLowerAreaStart.z + fz * along + fx * kLowerAreaSide};
    }
    return {lowerAreaCourse, kLowerAreaPoints};
}

} // namespace

RaceCourse ProgramRaceCourse(int32_t kind) {
    switch (kind) {
    case 1:
        return layStreetCourse();
    case 2:
        return layDeckCourse();
    case 4:
        return layLowerAreaCourse();
    default:
        return {nullptr, 0};
    }
}

void LoadRaceCourse(int32_t kind) {
    if (kind < 0 || kind >= 5 || RaceCourses[kind].points != nullptr) return;
    RaceCourses[kind] = ProgramRaceCourse(kind);
}
