// The race: set-up, the controller that drives the computer racer along
// the course, its advance and steering, the commentary and the race state.
#include "characters/race/race.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/effects/flares.h"
#include "characters/frame/character_frame.h"
#include "characters/torvy/partner.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "platform/kv/texture_manager.h"
#include "characters/zibex/zibex.h"
#include "core/flow/game_mode.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "platform/kv/matrix_stack.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/progress/emblems.h"
#include "objects/common/race_companion.h"
#include "core/flow/save/save_file.h"
#include "platform/sound/music.h"
#include "objects/object_movement.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/land_math.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Indexed by RaceController.kind, 0 to 4. RaceSetup refuses a course with no points or fewer than
// two, since a segment needs a start and an end.
RaceCourse RaceCourses[5];
// The stretch of course under way, from point start to point start + 1. The controller's race and
// the vehicle race both keep their progress here, so the two cannot run together.
RaceSegmentRecord RaceSegment;
RaceControllerState RaceController;
static RaceCommentaryRecord RaceCommentaryState;

namespace {

// 0 while the race is open. SetRaceState1 and SetRaceState2 store the result, and RaceSetup puts
// it back to 0.
int32_t raceState;
constexpr uint8_t kRacerSlot = 1;
constexpr int32_t kRaceFieldOfView = 0x31C7;
// A role number, not a button mask: it has to go through ButtonRoleMasks before it is written to a
// pad.
constexpr int JumpButtons = ButtonRole::Jump;
constexpr int AttackButtons = ButtonRole::Attack;

// Voice pairs of the commentary slots 0-4 and 7: Zibex's race, then the
// vehicle race.
struct VoicePair {
    // The two takes of one line. RaceCommentary flips a bit per slot and plays second when the bit
    // is then set, so a clear bit gives second, then first, and so on.
    int16_t first, second;
};
constexpr VoicePair kVoices[2][8] = {
    {{206, 206}, {207, 207}, {208, 209}, {210, 211}, {212, 213}, {0, 0}, {0, 0}, {205, 205}},
    {{217, 217}, {218, 218}, {219, 220}, {221, 222}, {223, 224}, {0, 0}, {0, 0}, {216, 216}},
};

// No check for null here: kind must name a loaded course before this or pointAt is used.
const CoursePoint* course() { return RaceCourses[RaceController.kind].points; }

Vec3 pointAt(int32_t i) {
    const CoursePoint& p = course()[i];
    return {p.x, p.y, p.z};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Distances to a course point are measured from the first collision sphere where there is one. The
// bare position stands in when the racer has no collision data yet.
Vec3 bodyCentre(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->entryCount ? c->entries[0].centre : tw->position;
}

Vec3 segmentDirection() { return sub(pointAt(RaceSegment.end), pointAt(RaceSegment.start)); }

// The dot product falls to zero or below once the body crosses the plane through the segment end,
// square to the segment. With a segment from (0,0,0) to (10,0,0) and the body at (11,0,3), toEnd
// is (-1,0,-3) and the product -10, so he counts as past it though he is off to the side. Coming
// within 5 units (25 squared) also counts. The flat form drops the height, for points he may pass
// above or below.
bool passedOrNear(bool flat) {
    Vec3 to = RaceSegment.toEnd, dir = segmentDirection();
    if (flat) {
        to.y = 0.0f;
        dir.y = 0.0f;
    }
    return dot(to, dir) <= 0.001f || dot(to, to) < 25.0f;
}

// Closeness alone: running past the end at more than 5 units does not count here, unlike in
// passedOrNear.
bool withinFive(bool flat) {
    const Vec3& t = RaceSegment.toEnd;
    return (flat ? t.x * t.x + t.z * t.z : dot(t, t)) < 25.0f;
}

// Reads the point after start, so start may be lastIndex - 1 at most; callers clamp it. The flags
// are those of the end point: they say how to get there, not what to do at the start.
void setSegment(int32_t start) {
    RaceSegment.start = start;
    RaceSegment.end = start + 1;
    RaceSegment.endFlags = course()[start + 1].flags;
    // With 0 here, a racer moving forward cannot look slowed down to stuckOnSlope on his first
    // pass in the new segment.
    RaceSegment.lastSpeed = 0.0f;
}

// Sets both words, as a real button going down would. The bits are added, so other presses of the
// same pass stay.
void press(uint32_t role) {
    PlayerPads[kRacerSlot].pressed |= ButtonRoleMasks[role];
    PlayerPads[kRacerSlot].held |= ButtonRoleMasks[role];
}

// The angle is cut to 16 bits, so a negative one wraps: -1 becomes 0xFFFF. Both tables get the
// same entry, so readers of either see the same stick.
void writeStick(int32_t angle, float strength) {
    const AnalogEntry stick{static_cast<uint32_t>(angle) & 0xFFFF, strength};
    AnalogTable[kRacerSlot] = stick;
    GatedAnalogTable[kRacerSlot] = stick;
}

// The full-strength flag is tested first and wins if a point carries both.
float flagStrength(uint32_t flags) {
    if (flags & kCourseStrength10) return 1.0f;
    if (flags & kCourseStrength08) return 0.8f;
    return RaceController.baseStrength;
}

// Eases the stick off as the end comes near, by horizontal distance. With a factor of 0.6 he gets
// 0.6 from 40 units out, 0.3 at 20, and at 10 the result of 0.15 is raised to the floor of 0.2, so
// he does not stall short of the point.
float distanceStrength(float factor) {
    const Vec3& t = RaceSegment.toEnd;
    const float h = std::sqrt(t.x * t.x + t.z * t.z);
    return std::fmax(0.2f, std::fmin(h, 40.0f) / 40.0f * factor);
}

// The stick presets of bits 30-31, in raw stick units.
void stickPreset(uint32_t flags) {
    static constexpr int16_t kPresets[4][2] = {{128, 0}, {-128, 0}, {0, -128}, {0, 128}};
    const int16_t* p = kPresets[(flags >> 30) & 3];
    writeStick(land::RadiansToAngle(std::atan2(static_cast<float>(p[1]), static_cast<float>(p[0]))), 1.0f);
}

// How many passes stuckTimer may reach before RaceSteer sends him on by a ballistic jump; -1 means
// no limit.
int32_t timeoutOf(uint32_t action, bool airborne) {
    switch (action) {
    case 0: case 1: case 7: return 420;
    case 3: case 4: case 5: case 8: return 1200;
    // On the ground the limit is 0, so the jump starts on the first pass that leaves the timer
    // above zero. In the air he has 1200 passes to get there himself.
    case 15: return airborne ? 1200 : 0;
    case 6: case 12: case 13: case 14: case 18: return 600;
    case 9: case 10: return 900;
    default: return -1; // 2, 11, 16, 17, 19 never time out
    }
}

// The ballistic jump to the segment end in 60 passes.
struct BallisticJump {
    // Movement per pass, not per second; gravity is taken from its y after each step.
    Vec3 velocity;
    Vec3 target;
    float gravity;
    int32_t passes;
};
// A single record, enough because just the one racer slot makes these jumps. Starting a jump
// overwrites one still in flight.
BallisticJump jump;

// Turns the segment into action 19, whose flight RaceSteer steps. Call it after setSegment, as it
// aims at the current end point and saves that point's flags.
void RaceJumpStart(TaskWork* racer, float lift = 0.0f) {
    // Must come before the action byte is replaced below: RaceJumpStep puts these flags back on
    // landing.
    RaceSegment.savedFlags = RaceSegment.endFlags;
    RequestPlayerAction(kRacerSlot, kRequestBallPose);
    const PlayerWork* pw = PlayerWorks[kRacerSlot];
    jump.gravity = pw ? pw->physics[PhysParam::Gravity] : 0.08f;
    jump.target = pointAt(RaceSegment.end);
    jump.target.y += lift;
    const Vec3 d = sub(jump.target, racer->position);
    // Level speed covers the distance in 60 passes; gravity * 30 is the climb that 60 passes of
    // falling use up. The steps add the speed before lowering it, so the sum ends 30 * gravity too
    // high, 2.4 units at 0.08. The snap to the target in RaceJumpStep takes that out.
    jump.velocity = {d.x / 60.0f, d.y / 60.0f + jump.gravity * 30.0f, d.z / 60.0f};
    jump.passes = 0;
    if (CollisionInfo* c = racer->collision) {
        // With his entries disabled, his collision shapes do not stop him on the way, so the arc
        // can cross whatever held him up.
        for (uint32_t i = 0; i < c->entryCount; ++i) c->entries[i].flags |= kEntryDisabled;
    }
    // Just the low byte, the action, changes; the point's other flag bits stay readable during the
    // flight.
    RaceSegment.endFlags = (RaceSegment.endFlags & ~0xFFu) | 19u;
}

// 1 on arrival.
uint32_t RaceJumpStep(TaskWork* racer) {
    const Vec3 p{racer->position.x + jump.velocity.x, racer->position.y + jump.velocity.y,
                 racer->position.z + jump.velocity.z};
    SetPlayerPosition(kRacerSlot, p.x, p.y, p.z);
    jump.velocity.y -= jump.gravity;
    if (jump.velocity.y < 0.0f) {
        ClearObjectCollisionHitBits(PlayerTasks[kRacerSlot]);
    }
    if (++jump.passes < 60) return 0;
    SetPlayerPosition(kRacerSlot, jump.target.x, jump.target.y, jump.target.z);
    RequestPlayerAction(kRacerSlot, kRequestStop);
    // The point's own action is back in force, so RaceAdvance can judge the end as reached on the
    // next pass.
    RaceSegment.endFlags = RaceSegment.savedFlags;
    return 1;
}


// The race's wider view, set late in the frame while the HUD shows.
void RaceFieldOfView(uint32_t) {
    if (static_cast<int8_t>(HudHidden) < 0) return;
    kvSetPerspectiveDirect(kRaceFieldOfView);
    // Kept equal to the angle just given to the library, so code that reads PerspectiveAngle
    // agrees with the view in use.
    PerspectiveAngle = kRaceFieldOfView;
}

void queueFieldOfView() { LateDrawCallback(RaceFieldOfView, 0, 22046.5f, 0); }

} // namespace

void SetRaceState1() { raceState = 1; }
void SetRaceState2() {
    raceState = 2;
    MarkRaceCompanionFinished(); // the goal keeps who reached it first
}
int32_t GetRaceState() { return raceState; }

// Compares squared distances, which keeps the order without a square root. On a tie the lower
// index stays, and an empty course gives 0.
int32_t RaceNearestPoint(const Vec3* p) {
    const RaceCourse& c = RaceCourses[RaceController.kind];
    int32_t best = 0;
    float bestD = INFINITY;
    for (int32_t i = 0; i < c.count; ++i) {
        const Vec3 d = sub(pointAt(i), *p);
        const float dd = dot(d, d);
        if (dd < bestD) {
            bestD = dd;
            best = i;
        }
    }
    return best;
}

// Moves on by one segment. With lastIndex 9, segment 7-8 becomes 8-9, and a further call does
// nothing as point 9 has no successor. Action 18 also holds him. Callers must therefore compare
// RaceSegment.start to learn whether he moved.
void RaceNextPoint() {
    const int32_t next = RaceSegment.end;
    if (next >= RaceController.lastIndex || CourseAction(RaceSegment.endFlags) == 18) return;
    // The sub-state and counters belong to the action of the old segment; bounceStep and the
    // waiting action both expect to begin from 0.
    RaceController.subState = 0;
    RaceController.counter = 0;
    RaceController.pressCounter = 0;
    // Flags of the point just reached, not of the next end: they say how to leave it, by a jump
    // press or by a ballistic jump.
    const uint32_t reached = course()[next].flags;
    if (reached & kCourseJump) press(JumpButtons);
    setSegment(next);
    if (TaskWork* racer = PlayerTaskWorks[kRacerSlot]) {
        // Measured afresh because RaceSteer runs later in the same pass and would otherwise steer
        // at the point behind him.
        RaceSegment.toEnd = sub(pointAt(RaceSegment.end), bodyCentre(racer));
        RaceSegment.lengthSquared = dot(RaceSegment.toEnd, RaceSegment.toEnd);
        if (reached & kCourseBallistic) RaceJumpStart(racer);
    }
}

// Decides whether the segment is done, by a test that depends on its action, and rescues a racer
// left too far behind. The caller must have filled toEnd, lengthSquared and playerIndex for this
// pass. Returns 1 if the segment changed.
uint32_t RaceAdvance(TaskWork* racer) {
    const uint32_t action = CourseAction(RaceSegment.endFlags);
    bool advance = false;
    switch (action) {
    case 0: case 6: case 13: advance = passedOrNear(false); break;
    case 1: advance = passedOrNear(true); break;
    case 3: case 11: advance = withinFive(false); break;
    // Here he must cross the plane at the end; being close to the point is not enough.
    case 4: case 5: case 14: case 15: advance = dot(RaceSegment.toEnd, segmentDirection()) <= 0.0f; break;
    case 7:
        // Done when the player state machine has entered one of these modes, whatever his distance
        // to the point.
        advance = racer->subMode == kRequestBounce || racer->subMode == kRequestDash ||
                  racer->subMode == kRequestLaunchDirected;
        break;
    case 8: advance = (racer->flags & kPlayerRequestPending) != 0; break;
    case 9: advance = withinFive(true); break;
    case 10: advance = racer->subMode == kRequestPathFrom; break;
    case 12: advance = (racer->flags & kPlayerGroundAny) != 0; break;
    case 16: {
        // Bits 20-23 hold the wait in units of 120 passes, so 3 holds him until stuckTimer exceeds
        // 360. Zero sets no time limit: he stays until the player is nearest to a point beyond his
        // own. In a hard race he does not wait.
        const uint32_t wait = (RaceSegment.endFlags >> 20) & 0xF;
        const bool waits = !RaceController.hard && RaceController.playerIndex <= RaceController.racerIndex &&
                           (wait == 0 || RaceController.stuckTimer <= wait * 120);
        advance = !waits;
        break;
    }
    case 17:
        advance = passedOrNear(false);
        // The last use of this stretch: he is stopped and his input flag cleared on the pass he
        // arrives.
        if (advance && (RaceSegment.endFlags & kCourseHandBack)) {
            RequestPlayerAction(kRacerSlot, kRequestStop);
            ClearPlayerInputFlag(kRacerSlot);
        }
        break;
    default: // 2, 18, 19
        break;
    }
    const int32_t before = RaceSegment.start;
    if (advance) RaceNextPoint();
    // Judged by the start index rather than by advance, since RaceNextPoint may refuse. At the end
    // of the course the timer thus goes on counting.
    const bool moved = RaceSegment.start != before;
    if (!moved) {
        ++RaceController.stuckTimer;
        if (action == 17 && RaceController.stuckTimer > 180) {
            // After 180 passes without progress he tries a jump if he trails by fewer than 20
            // points, and otherwise takes the next point unreached. The timer is not cleared here,
            // so this repeats on later passes until he makes a point by himself.
            if (RaceController.playerIndex - RaceController.racerIndex < 20) {
                press(JumpButtons);
            } else {
                RaceNextPoint();
            }
        }
    } else {
        RaceController.stuckTimer = 0;
    }
    const int32_t lead = RaceController.playerIndex - RaceSegment.start;
    // The rescue: more than 1000 units from the end, or too many points behind the player. In a
    // hard race a lead of 21 triggers it, otherwise 41. Action 17 is left out, having its own
    // catch-up above and in RaceSteer.
    if (action != 17 && (RaceSegment.lengthSquared > 1000000.0f || lead > (RaceController.hard ? 20 : 40))) {
        RaceNextPoint();
        // Read after RaceNextPoint, so he is set 5 units above the new segment's start. If the
        // course had no further segment, it is the start of the present one.
        const Vec3 p = pointAt(RaceSegment.start);
        SetPlayerPosition(kRacerSlot, p.x, p.y + 5.0f, p.z);
        RequestPlayerAction(kRacerSlot, kRequestStop);
    }
    return RaceSegment.start != before ? 1 : 0;
}

namespace {

// Action 0 on the ground: his facing runs along the segment but he is past
// its end (the stick keeps its last angle rather than turning him round).
bool facingAlongButPast(const TaskWork* racer) {
    // SetupObjectMatrix turns the vector in place, from his own axes into the world's.
    Vec3 facing{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(racer, &facing);
    return dot(facing, segmentDirection()) > 0.0f && dot(facing, RaceSegment.toEnd) < 0.0f;
}

// On a slope of 25 to 45 degrees he has come to a stop: his forward speed
// dropped since the last pass and is below 0.1, and he hardly moves.
bool stuckOnSlope() {
    const PlayerWork* pw = PlayerWorks[kRacerSlot];
    const MotionWork* mw = PlayerMotionWorks[kRacerSlot];
    if (pw == nullptr || mw == nullptr) return false;
    const Vec3& n = pw->surfaceUp;
    // With gravity pointing down this is the cosine of the slope: 1 on level ground, less as it
    // steepens. A slope of 30 degrees gives 0.866, between the bounds of 0.707 and 0.906.
    const float d = -(Gravity.x * n.x + Gravity.y * n.y + Gravity.z * n.z);
    const bool slope = d > kvCos(0x2000) && d <= kvCos(4551);
    const Vec3& v = PlayerMotion(mw)->velocity;
    // lastSpeed is still the value of the previous pass here, as RaceSteer stores the new one
    // after this test. The last term asks for less than 0.1 units of movement a pass.
    return slope && pw->localSpeed.x < RaceSegment.lastSpeed && pw->localSpeed.x < 0.1f && dot(v, v) < 0.01f;
}

// Action 18, the bounce sequence at the end of a course: he jumps again 33
// passes after each landing, and from the sixth jump on each is an arc to 45
// above the point. Once the race is over he only keeps clear of Torvy.
float bounceStep(TaskWork* racer, bool grounded) {
    uint8_t& state = RaceController.subState;
    float strength = 0.0f;
    switch (state) {
    case 0:
        if (raceState != 0) {
            state = 5;
            break;
        }
        press(JumpButtons);
        RaceSegment.bounces = 0;
        state = 1;
        break;
    case 1:
        strength = distanceStrength(0.6f);
        // Held without a new press, so the jump goes on as one long press.
        PlayerPads[kRacerSlot].held |= ButtonRoleMasks[JumpButtons];
        if (grounded) {
            state = 2;
            RaceController.counter = 0;
        }
        break;
    case 2:
        if (raceState == 0) {
            if (++RaceController.counter >= 33) {
                RaceController.counter = 0;
                press(JumpButtons);
                // The jump of state 0 leaves the count at 0; the second to fifth jumps raise it to
                // 4, so the sixth is the first arc.
                if (RaceSegment.bounces >= 4) {
                    RaceJumpStart(racer, 45.0f);
                    // Without this the action would stay 19 and RaceSteer would step the flight
                    // itself, never coming back to this sequence to reach state 4.
                    RaceSegment.endFlags = RaceSegment.savedFlags; // the sequence steps the arc itself
                    state = 3;
                } else {
                    state = 1;
                }
                ++RaceSegment.bounces;
            }
        } else if (const TaskWork* torvy = PlayerTaskWorks[0]) {
            const Vec3 away = sub(racer->position, torvy->position);
            // Within 5 units he is moved by the vector that points from Torvy to him.
            if (dot(away, away) < 25.0f) SetPlayerMotionVector(kRacerSlot, away.x, away.y, away.z);
        }
        break;
    case 3:
        if (RaceJumpStep(racer)) state = 4;
        break;
    case 4:
        if (grounded) {
            state = 2;
            RaceController.counter = 0;
        }
        break;
    default:
        break;
    }
    return strength;
}

} // namespace

// Turns the segment's action into pad input for the racer's slot, after RaceAdvance has settled
// the segment. The flags are copied at the top, so a change of endFlags during the pass, by a
// slope or a jump, takes effect on the next one.
void RaceSteer(TaskWork* racer) {
    const uint32_t flags = RaceSegment.endFlags;
    const uint32_t action = CourseAction(flags);
    const Vec3& t = RaceSegment.toEnd;
    // The default aim is straight at the end point in the ground plane; height plays no part.
    int32_t angle = land::RadiansToAngle(std::atan2(t.z, t.x));
    float strength = 0.0f;
    bool preset = false;
    const bool grounded = (racer->flags & kPlayerGroundAny) != 0;
    switch (action) {
    case 0:
    case 1:
        strength = flagStrength(flags);
        if (action == 0 && grounded && facingAlongButPast(racer)) angle = RaceSegment.lastAngle;
        if (grounded && stuckOnSlope()) {
            // The course's action is set aside and 13 takes its place: attack is pressed once
            // here, then held by that case until its counter runs out and the saved flags return.
            RaceSegment.savedFlags = flags;
            PlayerPads[kRacerSlot].pressed |= ButtonRoleMasks[AttackButtons];
            RaceSegment.endFlags = (flags & ~0xFFu) | 13u;
            RaceController.pressCounter = 0;
        }
        break;
    case 17:
        strength = flagStrength(flags);
        break;
    case 4:
    case 11:
        strength = 1.0f;
        break;
    case 6:
        strength = distanceStrength(0.6f);
        break;
    case 7:
    case 8:
        strength = distanceStrength(1.0f);
        break;
    case 9:
        preset = true;
        break;
    case 10:
        strength = distanceStrength(RaceController.baseStrength);
        // He jumps once within 5 units in the ground plane. RaceAdvance leaves this segment only
        // when he has entered the path mode.
        if (grounded && withinFive(true)) press(JumpButtons);
        break;
    case 13:
        strength = 1.0f;
        PlayerPads[kRacerSlot].held |= ButtonRoleMasks[AttackButtons];
        if (++RaceController.pressCounter > 61) {
            RaceSegment.endFlags = RaceSegment.savedFlags;
            RaceController.pressCounter = 0;
        }
        break;
    case 14:
        // The preset applies while he is attached to something; before that he heads for the end
        // point as usual.
        preset = (racer->flags & kPlayerAttached) != 0;
        if (!preset) strength = flagStrength(flags);
        break;
    case 15:
        // On the ground the stick stays at rest, and the zero time-out of this action launches
        // him.
        if (!grounded) strength = distanceStrength(0.6f);
        break;
    case 16:
        // First he walks up to the point, then he requests the stage action and repeats it every
        // 302 passes while RaceAdvance keeps him waiting.
        if (RaceController.subState == 0) {
            strength = distanceStrength(0.6f);
            if (dot(t, segmentDirection()) <= 0.0f || withinFive(false)) {
                RequestPlayerAction(kRacerSlot, kRequestStageAction34);
                RaceController.subState = 1;
            }
        } else if (++RaceController.counter % 302 == 0) {
            RequestPlayerAction(kRacerSlot, kRequestStageAction34);
        }
        break;
    case 18:
        strength = bounceStep(racer, grounded);
        break;
    // The arc moves him directly, so the stick, the stuck check and the time-outs are skipped for
    // this pass.
    case 19:
        RaceJumpStep(racer);
        return;
    default:
        break;
    }
    // On action-17 stretches the racer is pushed along while the player
    // leads.
    if (action == 17 && PlayerWorks[kRacerSlot]) {
        const int32_t lead = RaceController.playerIndex - RaceController.racerIndex;
        float push = 0.0f;
        if (RaceController.hard) {
            push = 0.05f;
        } else if (lead > 0 && RaceController.racerIndex < 210) {
            // In an ordinary race the help grows with the gap: a lead of 2 points gives 0.05 units
            // a pass, 5 gives 0.1, 7 or more gives 0.2. He gets none when level or ahead, nor from
            // point 210 on. A hard race gives 0.05 whatever the gap.
            push = lead >= 7 ? 0.2f : lead >= 4 ? 0.1f : 0.05f;
        }
        const float l = std::sqrt(dot(t, t));
        if (push > 0.0f && l > 0.0f) {
            // Along the ground he moves towards the end, but his height goes down by the push
            // itself, not along the slope to the point.
            SetPlayerPosition(kRacerSlot, racer->position.x + t.x / l * push, racer->position.y - push,
                              racer->position.z + t.z / l * push);
        }
    }
    // The stuck check, then the time-outs.
    const bool checks = action == 0 || action == 1 || action == 4 || action == 7 || action == 8 || action == 11;
    bool arc = false;   // one ballistic jump a pass at most
    // For actions 7 and 8 the check waits until he is on the ground, as he may hang in one place
    // in the air.
    if (checks && !(flags & kCourseNoStuckCheck) && (grounded || (action != 7 && action != 8))) {
        Vec3 then;
        // Compares with his place 120 history steps ago; under 5 units between the two means he is
        // getting nowhere. Without such a record no check is made.
        if (GetPlayerHistory(kRacerSlot, 120, &then, nullptr)) {
            const Vec3 d = sub(racer->position, then);
            if (dot(d, d) < 25.0f) {
                RaceJumpStart(racer);
                arc = true;
            }
        }
    }
    const int32_t limit = timeoutOf(action, !grounded);
    // A second start in one pass would save flags that already hold action 19, and the point's own
    // action would be lost for good.
    if (!arc && limit >= 0 && RaceController.stuckTimer > limit) {
        RaceController.stuckTimer = 0;
        RaceJumpStart(racer);
    }
    // Stored after stuckOnSlope has used the old value, ready for the comparison on the next pass.
    if (const PlayerWork* pw = PlayerWorks[kRacerSlot]) RaceSegment.lastSpeed = pw->localSpeed.x;
    if (preset) {
        // lastAngle is left alone, so it keeps the angle last steered towards a point.
        stickPreset(flags);
        return;
    }
    RaceSegment.lastAngle = angle;
    writeStick(angle, strength);
}

// Picks a line from the change in lead, counted in course points and positive when the player is
// ahead. Call it once a pass: the cooldown counts calls, and the lead must be stored each time for
// the next comparison.
void RaceCommentary(int32_t playerIndex, int32_t opponentIndex) {
    RaceCommentaryRecord& r = RaceCommentaryState;
    const int32_t d = playerIndex - opponentIndex;
    int32_t slot = -1;
    if (r.state == 0) {
        // The opening line, spoken once, when the opponent has got past the first point.
        if (opponentIndex >= 1) {
            r.state = 1;
            slot = 7;
        }
    } else if (raceState == 0 && d != r.oldLead && d != 0) {
        if (d == 1 && r.oldLead > 1) {
            slot = 0;
        } else if (d > 0 && r.oldLead <= 0) {
            slot = 2;
        } else if (d == -1 && r.oldLead < -1) {
            slot = 1;
        } else if (d < 0 && r.oldLead >= 0) {
            slot = 3;
        } else if (d < -8) {
            slot = 4;
        }
    }
    // The same slot is not used twice running, and 180 passes must go by between lines. A line
    // held back here is dropped, not kept for later.
    if (slot >= 0 && slot != r.lastSlot && r.cooldown < 1) {
        r.toggles ^= static_cast<uint8_t>(1u << slot);
        const VoicePair& v = kVoices[CurrentLevel == Level::Rushvane ? 1 : 0][slot];
        PlayVoice((r.toggles >> slot) & 1 ? v.second : v.first);
        r.lastSlot = static_cast<int8_t>(slot);
        r.cooldown = 180;
    }
    if (r.cooldown > 0) --r.cooldown;
    r.oldLead = d;
}

// One pass of the controller: measure, advance, steer, comment. The first complete pass only sets
// up the positions and the segment.
void RaceControllerTask(Task* task) {
    TaskWork* player = PlayerTaskWorks[0];
    TaskWork* racer = PlayerTaskWorks[kRacerSlot];
    // The racer takes his slot on his own first pass, after this list has
    // run: the set-up waits for him.
    if (task->work->mode == 0 && player != nullptr && racer == nullptr) return;
    if (player == nullptr || racer == nullptr) {
        FreeTask(task);
        return;
    }
    if (CollisionInfo* c = racer->collision) {
        for (uint32_t i = 0; i < c->entryCount; ++i) c->entries[i].damage &= ~0x20;
    }
    if (task->work->mode == 0) {
        Vec3 ahead{0.0f, 1.0f, 10.0f};
        // Turned by the player's own matrix, the offset puts the racer 10 units along the player's
        // local z axis and 1 up.
        SetupObjectMatrix(player, &ahead);
        SetPlayerPosition(kRacerSlot, player->position.x + ahead.x, player->position.y + ahead.y,
                          player->position.z + ahead.z);
        // He starts facing the way the player faces.
        racer->rotation.x = player->rotation.x;
        racer->rotation.z = player->rotation.z;
        PutPlayerYaw(racer, YawOfPlayer(player));
        if (RaceController.kind == 3) {
            RequestPlayerAction(kRacerSlot, kRequestBoard);
            RaceController.playerIndex = RaceController.racerIndex = 0;
            setSegment(0);
            // The board keeps a motion record: left behind, it falls by the object physics.
            if (Task* board = CreateTask(kTaskWork | kTaskMotionWork, 2, [](Task* t) { SetUpZibexBoard(t); })) {
                board->work->objectWord = kRacerSlot;
            }
        } else {
            RaceController.playerIndex = RaceNearestPoint(&player->position);
            RaceController.racerIndex = RaceNearestPoint(&racer->position);
            // The nearest point may be the last one, which begins no segment: with lastIndex 9 and
            // the player nearest to 9, the start is 8.
            setSegment(std::min(RaceController.playerIndex, RaceController.lastIndex - 1));
        }
        task->work->mode = 1;
        return;
    }
    // The order matters. RaceAdvance needs the fresh vector and the player's index; racerIndex is
    // taken after it, so steering and commentary see the new segment. The racer's index is the
    // segment start, not his nearest point, so points he has merely come close to do not count.
    RaceSegment.toEnd = sub(pointAt(RaceSegment.end), bodyCentre(racer));
    RaceSegment.lengthSquared = dot(RaceSegment.toEnd, RaceSegment.toEnd);
    RaceController.playerIndex = RaceNearestPoint(&player->position);
    RaceAdvance(racer);
    RaceController.racerIndex = RaceSegment.start;
    RaceSteer(racer);
    RaceCommentary(RaceController.playerIndex, RaceController.racerIndex);
    queueFieldOfView();
}

namespace {

// Four pieces of 48 x 32 side by side, the row's middle at the position.
constexpr SpriteFrame letteringPiece(int16_t k, int16_t first) {
    // The horizontal anchor shifts by one width a piece: 96, 48, 0 and -48 for the four of a row,
    // so two lie left of the middle and two right.
    return {48, 32, static_cast<int16_t>(96 - 48 * (k - first)), 16, 0, 0, 255, 255, k, 0};
}

constexpr float kBannerDepth = 22046.4f;
constexpr uint32_t kBannerAttr = 0x22;

void drawBanner(const TaskWork* w) {
    TexList* list = RaceTexlist();
    // Several logic passes may share one frame; the banner is drawn on the last, while its size
    // still changes on each.
    if (LogicPassesLeft != 0 || list == nullptr || IsTexlistNotLoaded(list)) return;
    const float scale = w->scale.x;
    Sprite s{{320.0f * ScreenScaleX, 240.0f * ScreenScaleY, 0.0f}, scale * ScreenScaleX, scale * ScreenScaleY, 0, list,
             RaceLetteringFrames};
    // workFloatA carries the first piece of the row, 3 or 7, as RaceResultBanner chose it.
    const int32_t first = static_cast<int32_t>(w->workFloatA);
    // The queue keeps the colour and blending of the moment: the lettering's own.
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    for (int32_t k = first; k < first + 4 && k < kRaceLetteringFrames; ++k) {
        LateDrawScreenSprite(&s, k, kBannerDepth, kBannerAttr, kLateLightSet0);
    }
    ResetMaterial();

}

} // namespace

// The empty entries at the front keep a piece's index here equal to its own number k, which the
// drawing loop uses directly.
const SpriteFrame RaceLetteringFrames[kRaceLetteringFrames] = {
    {}, {}, {},
    letteringPiece(3, 3), letteringPiece(4, 3), letteringPiece(5, 3), letteringPiece(6, 3),
    letteringPiece(7, 7), letteringPiece(8, 7), letteringPiece(9, 7), letteringPiece(10, 7),
};

// Finds the lettering's texture list by pack name in the current level's table, which ends at an
// entry without a list. Null when the level is out of range or has no such pack; drawBanner then
// draws nothing.
TexList* RaceTexlist() {
    if (CurrentLevel < 0 || static_cast<uint32_t>(CurrentLevel) >= kStageObjectLevelCount) return nullptr;
    for (const TexPackTableEntry* e = StageObjectTexTable[CurrentLevel]; e && e->list; ++e) {
        if (e->packName && std::strcmp(e->packName, "FENNORACE") == 0) return e->list;
    }
    return nullptr;
}

void RaceResultBanner(Task* task) {
    TaskWork* w = task->work;
    if (w == nullptr) return;
    if (w->mode == 0) {
        // Read once, at the start: a later change of raceState does not swap the lettering.
        w->workFloatA = raceState == 1 ? 3.0f : 7.0f;
        w->scale = {0.5f, 0.0f, 0.0f};
        w->mode = 1;
    }
    float& scale = w->scale.x;
    if (w->mode == 1) {
        // From 0.5 it reaches 4 on the fourteenth pass, then the branch below brings it back to 2
        // in eight more, where it stays.
        scale += 0.25f;
        if (scale >= 4.0f) {
            scale = 4.0f;
            w->mode = 2;
        }
    } else if (scale > 2.0f) {
        scale = std::fmax(2.0f, scale - 0.25f);
    }
    drawBanner(w);
}

// Serves as a task destructor and expects workPtrA to hold a texture list or null.
void ReleaseTaskTexlist(Task* task) {
    if (task->work && task->work->workPtrA) ReleaseTexlistSafe(static_cast<TexList*>(task->work->workPtrA));
}

void RaceSetup(uint32_t character, int32_t slotIndex, int32_t level) {
    if (character != Character::Torvy || slotIndex != 1) return;
    // Cleared before the level is looked at, so results of an earlier race do not linger in a
    // level without one.
    raceState = 0;
    RaceController = RaceControllerState{};
    RaceCommentaryState = RaceCommentaryRecord{0, -1, 0, 0, 0};
    // Holding both emblems of this level makes the race the hard one; one of them is not enough.
    RaceController.hard = TestEmblem(&SaveBuffer, Character::Torvy, level, 1) &&
                          TestEmblem(&SaveBuffer, Character::Torvy, level, 2);
    const int32_t act = CurrentAct;
    int32_t kind = -1;
    if (level == Level::Gusteryn && act == 2) kind = 0;
    if (level == Level::Rushvane && act == 0) kind = 1;
    if (level == Level::Aerolune && act == 0) kind = 2;
    // Not in trial play with the mission flag set.
    if (level == Level::Glacimor && act == 2 && !(GameMode == GameModeId::Trial && MissionModeFlag != 0)) kind = 3;
    if (level == Level::Jackorra && act == 1) kind = 4;
    if (kind < 0) return;
    LoadRaceCourse(kind);
    if (RaceCourses[kind].points == nullptr || RaceCourses[kind].count < 2) return;
    // Must be set before the tasks below run, since course() finds its points through it.
    RaceController.kind = kind;
    RaceController.goalIndex = RaceController.lastIndex = RaceCourses[kind].count - 1;
    if (kind == 1) {
        BindRaceVehicleStandIns();
        CreateTask(kTaskWork | kTaskSmallWork, 0, RaceVehicleTask);
        // The vehicle race uses no racer in the second player slot, so the controller, Zibex and
        // the pad set-up are left out.
        return;
    }
    RaceController.baseStrength = RaceController.hard ? 1.0f : 0.6f;
    CreateTask(kTaskWork | kTaskSmallWork, 0, RaceControllerTask);
    if (Task* z = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, ZibexMain)) {
        // The low byte carries the player slot, the next one the character.
        z->work->objectWord = kRacerSlot | (static_cast<uint32_t>(Character::Zibex) << 8);
        z->work->spareByteA = 2;
        RegisterRaceCompanion(z);
    }
    ClearPlayerInputFlag(kRacerSlot);
}

// ---- the villain's vehicle (the Rushvane race) ----

static TexList RaceVehicleTexlist;
ObjectNode* RaceVehicleObjects[2];
RaceVehicleState RaceVehicle;

// Stand-ins: a flat hull over its collision sphere (radius 12) and a cockpit
// on top, both in the vehicle's own colour.
void BindRaceVehicleStandIns() {
    constexpr uint32_t kVehicleColour = 0xFFD02828u; // red
    // Nodes made for an earlier race are used again, so entering the race repeatedly builds no
    // more of them.
    if (RaceVehicleObjects[0] == nullptr) {
        RaceVehicleObjects[0] = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {12.0f, 4.0f, 12.0f}}, kVehicleColour);
    }
    if (RaceVehicleObjects[1] == nullptr) {
        RaceVehicleObjects[1] = stand_in::BoxNode({{0.0f, 7.0f, -2.0f}, {5.0f, 3.0f, 6.0f}}, kVehicleColour);
    }
}

void RaceOpponentGraxmobile(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    LoadPvm("MRACE_GRAXMOBLE", &RaceVehicleTexlist);
    tw->workPtrA = &RaceVehicleTexlist;
    task->destructor = ReleaseTaskTexlist;
    // After loading, the task has nothing left to run. It stays alive so that its destructor
    // releases the textures when it ends.
    task->exec = NullFunction;
}

namespace {

constexpr float kGoalRadius = 150.0f;
constexpr int8_t kVehicleInit = 0, kVehicleRacing = 1, kVehicleOver = 2;
const CollisionEntry kVehicleShape{0, kShapeSphere, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

float distanceSquared(const Vec3& a, const Vec3& b) {
    const Vec3 d = sub(a, b);
    return dot(d, d);
}

// Puts the vehicle on the course point nearest to Torvy and fills the state vehicleFly relies on.
void vehicleStart(Task* task, TaskWork* tw, const TaskWork* torvy) {
    RaceVehicle.topSpeed = RaceController.hard ? 3.5f : 2.0f;
    // At 0.08 a pass it needs 25 passes from rest to its top speed of 2; the hard one is at 3.5
    // after two and corrects its course far more sharply.
    RaceVehicle.acceleration = RaceController.hard ? 2.2f : 0.08f;
    RaceVehicle.velocity = {0.0f, 0.0f, 0.0f};
    RaceVehicle.phase = 0;
    const int32_t i = RaceNearestPoint(&torvy->position);
    RaceController.playerIndex = RaceController.racerIndex = i;
    setSegment(std::min(i, RaceController.lastIndex - 1));
    // The place on the flight path, kept apart from tw->position, which also carries the bobbing.
    RaceVehicle.course = pointAt(i);
    tw->position = RaceVehicle.course;
    InitCollision(task, &kVehicleShape, 1, 4);
    tw->mode = kVehicleRacing;
}

// The flight along the course: it steers toward the segment end at its
// acceleration, no faster than its top speed, and banks into its turns.
void vehicleFly(TaskWork* tw) {
    RaceVehicleState& v = RaceVehicle;
    RaceSegment.toEnd = sub(pointAt(RaceSegment.end), v.course);
    RaceSegment.lengthSquared = dot(RaceSegment.toEnd, RaceSegment.toEnd);
    if (dot(RaceSegment.toEnd, segmentDirection()) <= 0.001f || RaceSegment.lengthSquared < 25.0f) {
        // On the final segment there is nothing to move on to, so it goes on steering at the last
        // point.
        if (RaceSegment.end < RaceController.lastIndex) {
            setSegment(RaceSegment.end);
            RaceSegment.toEnd = sub(pointAt(RaceSegment.end), v.course);
            RaceSegment.lengthSquared = dot(RaceSegment.toEnd, RaceSegment.toEnd);
        }
    }
    const float length = std::sqrt(RaceSegment.lengthSquared);
    // Exactly on the end point there is no direction to accelerate in, and the division would
    // fail.
    if (length > 0.0f) {
        const float k = v.acceleration / length;
        v.velocity = {v.velocity.x + RaceSegment.toEnd.x * k, v.velocity.y + RaceSegment.toEnd.y * k,
                      v.velocity.z + RaceSegment.toEnd.z * k};
    }
    const float speed = std::sqrt(dot(v.velocity, v.velocity));
    if (speed > v.topSpeed) {
        // Scaling the three parts alike limits the speed and keeps the direction.
        const float k = v.topSpeed / speed;
        v.velocity = {v.velocity.x * k, v.velocity.y * k, v.velocity.z * k};
    }
    v.course = {v.course.x + v.velocity.x, v.course.y + v.velocity.y, v.course.z + v.velocity.z};
    RaceController.racerIndex = RaceSegment.start;
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    const int32_t heading = VectorDistanceAngle(&origin, &v.velocity, nullptr, nullptr);
    const int32_t toEnd = VectorDistanceAngle(&origin, &RaceSegment.toEnd, nullptr, nullptr);
    tw->rotation.y = heading;
    // The cast to 16 bits makes it lean the short way round: a heading of 0xFF00 and an aim of
    // 0x0100 differ by 0x200, not by nearly a full turn. The lean changes by 0x40 a pass at most,
    // so it builds up and fades gradually.
    tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, static_cast<int16_t>(toEnd - heading), 0x40));
}

void vehicleBob(TaskWork* tw) {
    // A full turn is 0x10000, so one bob takes 64 passes, 3 units up and 3 down. It is added to
    // the flight path afresh each time and does not build up or disturb the steering.
    RaceVehicle.phase += 0x400;
    tw->position = {RaceVehicle.course.x, RaceVehicle.course.y + 3.0f * kvSin(RaceVehicle.phase), RaceVehicle.course.z};
}

// Takes a point in the vehicle's own axes to its place in the world. The point comes by value
// because SetupObjectMatrix overwrites it.
Vec3 vehiclePoint(const TaskWork* tw, Vec3 p) {
    SetupObjectMatrix(tw, &p);
    return {tw->position.x + p.x, tw->position.y + p.y, tw->position.z + p.z};
}

void vehicleDraw(TaskWork* tw) {
    // The model waits for its textures and for the frame's last logic pass; the exhaust and the
    // light below do not depend on this test.
    if (!IsTexlistNotLoaded(&RaceVehicleTexlist) && LogicPassesLeft == 0) {
        SetTexlist(&RaceVehicleTexlist);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (32768 - tw->rotation.y) kvRotateY(nullptr, 32768 - tw->rotation.y);
        for (ObjectNode* o : RaceVehicleObjects) {
            if (o) DrawObject(o);
        }
        kvPopMatrix(1);
    }
    static SpriteFxDesc exhaust[3];
    static constexpr Vec3 kPipes[3] = {{8.1f, 4.886f, -7.747f}, {0.0f, 10.077f, -13.371f}, {-8.1f, 4.886f, -7.747f}};
    for (int i = 0; i < 3; ++i) {
        SpriteFxDesc& puff = exhaust[i];
        puff = SpriteFxDesc{2.0f, 1.0f, 1.0f, 0.0f, 0.0f, vehiclePoint(tw, kPipes[i]), {}, {1.0f, 1.0f, 1.0f, 1.0f}};
        const Vec3 back = vehiclePoint(tw, {kPipes[i].x, kPipes[i].y, kPipes[i].z - 2.0f});
        // The difference to a point 2 units further back in the vehicle's axes, so the puffs leave
        // backwards whichever way it is turned.
        puff.velocity = sub(back, puff.position);
        SpawnSpriteFxFade(&puff);
    }
    static const FlareRecord light{nullptr, 0, {1.0f, 0.6f, 0.5f, 0.7f}};
    const Vec3 at = vehiclePoint(tw, {0.0f, -0.6f, 9.714f});
    const Vec3 ahead = vehiclePoint(tw, {0.0f, -0.6f, 10.714f});
    // The two points lie one unit apart along the vehicle's axis, so their difference serves
    // directly as the direction.
    const Vec3 direction = sub(ahead, at);
    DrawCameraFacingFlare(&at, &direction, 0.6f, &light);
}

} // namespace

void RaceVehicleTask(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* torvy = PlayerTaskWorks[0];
    if (tw == nullptr || torvy == nullptr || RaceCourses[RaceController.kind].points == nullptr) return;
    // Moves the mode on to racing, so the first pass goes straight into the block below.
    if (tw->mode == kVehicleInit) vehicleStart(task, tw, torvy);
    if (tw->mode == kVehicleRacing) {
        const Vec3 goal = pointAt(RaceController.goalIndex);
        const float r2 = kGoalRadius * kGoalRadius;
        // Torvy is judged first: reaching the goal together is his win.
        if (distanceSquared(torvy->position, goal) < r2) {
            SetRaceState1();
        } else if (distanceSquared(RaceVehicle.course, goal) < r2) {
            SetRaceState2();
        }
        if (raceState != 0) {
            // Leaving the racing mode ends the goal test, so StageClear is called once. The
            // vehicle no longer flies on but still bobs, collides and is drawn.
            tw->mode = kVehicleOver;
            StageClear();
        } else {
            vehicleFly(tw);
            RaceController.playerIndex = RaceNearestPoint(&torvy->position);
            RaceCommentary(RaceController.playerIndex, RaceController.racerIndex);
        }
    }
    vehicleBob(tw);
    // Comes after the bob, so the collision goes by the position drawn in this pass.
    RegisterCollision(tw);
    vehicleDraw(tw);
    queueFieldOfView();
}
