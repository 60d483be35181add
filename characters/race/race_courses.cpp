// The courses of the races, laid on the stages' own land: a race takes its
// kind's course when it starts (LoadRaceCourse). A kind whose stage has no
// land of ours to lay it on has no course, and so no race.
#include <cmath>

#include "characters/race/race.h"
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

} // namespace

RaceCourse ProgramRaceCourse(int32_t kind) {
    switch (kind) {
    case 1:
        return layStreetCourse();
    default:
        return {nullptr, 0};
    }
}

void LoadRaceCourse(int32_t kind) {
    if (kind < 0 || kind >= 5 || RaceCourses[kind].points != nullptr) return;
    RaceCourses[kind] = ProgramRaceCourse(kind);
}
