#pragma once
// What Q-702's scenes share: the robot as player 0 and Graxol made in his
// slot, their lists, the robot library's action table, the scenes' own
// action records by name, and the event camera's cuts and glides.
#include <cstdint>

#include "events/event_camera.h"
#include "events/player_control.h"
#include "platform/kv/math.h"

struct Task;
struct Action;
struct TexList;
struct TexPackTableEntry;
class EventTaskRef;

namespace q702_scene {

constexpr int32_t kGraxolSlot = 2;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

// Q-702 as player 0, Graxol in the slot he was last made in (null before
// he is made).
Task* Q702();
Task* Graxol();
// Q-702's own list, loaded with it, and Graxol's pack's.
TexList* Q702Texlist();
TexList* GraxolTexlist();
// Entry `entry` of the robot library's action table (null without it).
const Action* Q702LibraryAction(int32_t entry);

// The scenes' own action records: Graxol's on his body, made when he is;
// Q-702's and Ryn's on their library bodies, bound at start-up; Q-701's on
// its event body, made with it.
enum SceneAction : uint8_t {
    GraxolEventAction1, GraxolEventAction2, GraxolEventAction3, GraxolEventAction4,
    GraxolEventAction5, GraxolEventAction6, GraxolEventAction7, GraxolEventAction8,
    GraxolEventAction9, GraxolEventAction10, GraxolEventAction11, GraxolEventAction12,
    GraxolEventAction13, GraxolEventAction14, GraxolEventAction15, GraxolEventAction16,
    Q702EventAction1, Q702EventAction2, Q702EventAction3, Q702EventAction4,
    Q702EventAction5, Q702EventAction6, Q702EventAction7, Q702EventAction8, Q702EventAction9,
    Q701EventAction1, Q701EventAction2, Q701EventAction3, Q701EventAction4, Q701EventAction5,
    Q703EventActionA, Q703EventActionB, Q703EventActionC, Q703EventActionD, Q703EventActionE, Q703EventActionF,
    Q703EventActionG,
    Q704EventActionA, Q704EventActionB, Q704EventActionC, Q704EventActionD, Q704EventActionE, Q704EventActionF,
    Q704EventActionG,
    Q705EventActionA, Q705EventActionB, Q705EventActionC, Q705EventActionD, Q705EventActionE, Q705EventActionF,
    Q705EventActionG,
    FrogEventAction,
    FrogLineupActionA, FrogLineupActionB, Frog1LineupMotion, Frog2LineupMotion, Frog3LineupMotion,
    OssraPastAction1, OssraPastAction2, OssraPastAction3, OssraPastAction4, OssraPastAction5,
    PastPersonEventAction,
    RynMeetActionA, RynMeetActionB, RynMeetActionC, RynMeetActionD, RynMeetActionE, RynMeetActionF, RynMeetActionG,
    RynBirdActionA, RynBirdActionB, RynBirdActionC, RynBirdActionD, RynBirdActionE, RynBirdActionF,
    ZibexMeetActionB, ZibexMeetActionC, ZibexMeetActionD, FennoMeetActionB, Q702MeetActionA, Q702MeetActionB,
    Q702LastActionA, Q702LastActionB, Q702LastActionC, Q702LastActionD, Q702LastActionE, Q702LastActionF,
    Q702LastActionG, Q702LastActionH,
    BirdMeetAction, BirdGreyA, BirdGreyB, BirdPinkA, BirdBlueA,
    Q701KaiActionA, Q701KaiActionB, Q701KaiActionC,
    Q702EventActionA, Q702EventActionB, Q702EventActionC, Q701KaiEventAction,
    kSceneActionCount
};
// Each record's length in frames.
constexpr uint16_t kSceneActionFrames[kSceneActionCount] = {
    60, 60, 40, 60, 40, 90, 30, 90, 30, 30, 40, 30, 90, 31, 30, 45, // Graxol's
    60, 30, 20, 15, 30, 60, 40, 30, 2,                              // Q-702's
    16, 30, 16, 32, 16,                                             // Q-701's
    16, 30, 16, 60, 32, 16, 15,                                     // Q-703's
    16, 30, 16, 60, 32, 16, 15,                                     // Q-704's
    16, 30, 16, 60, 32, 16, 15,                                     // Q-705's
    16,                                                             // the frog's
    16, 48, 30, 40, 30,                                             // the line-up's frogs'
    12, 32, 64, 64, 80,                                             // Ossra's
    61,                                                             // a past figure's
    30, 25, 32, 30, 32, 32, 32,                                     // Ryn's, as she meets the robot
    5, 21, 5, 31, 5, 32,                                            // Ryn's, with the bird in her arms
    16, 15, 15, 32, 16, 16,                                         // Zibex's, Torvy's and Q-702's on the deck
    30, 160, 40, 30, 32, 40, 160, 2,                                // Q-702's last
    32, 60, 30, 30, 30,                                             // the birds'
    29, 59, 90,                                                     // the upgraded Q-701's
    32, 30, 30, 60,                                                 // Q-702's report and the upgraded Q-701's fly-by
};
// Q-703's, Q-704's and Q-705's records, A-G, follow one another: a robot's
// letter is its A and the letter's number past it.
constexpr int kRobotLetters = 7;
// The record, or null while its body is missing.
const Action* Record(SceneAction a);

// Graxol's motions of his own that the scenes play: rows of his character
// motion table (row 4 goes on into row 5 as he walks).
enum GraxolRow : uint8_t { GraxolCharAction0 = 0, GraxolCharAction4 = 4, GraxolCharAction15 = 15, GraxolCharAction16 = 16 };
const Action* GraxolRowAction(GraxolRow row);

// Graxol made in `slot` with `GraxolMain` at `at`, turned to `heading`;
// a frame on, once he has set himself up, his records are bound to his body.
void MakeGraxol(Vec3 at, int32_t heading, int32_t slot = kGraxolSlot);

// The birds' records on the bird stand-ins' trees: the small bird's first
// and second models (joined actor A), the grey and the pink bird's (B, C).
// Bound as a scene sets its birds up, once the stand-ins are there.
void BindBirdRecords();
// The upgraded Q-701 made into `into` at `at` with rotation (rx, ry, rz),
// a plain actor on Q-701's event body; its records are bound to that body.
void MakeUpgradedQ701(EventTaskRef& into, Vec3 at, int32_t rx, int32_t ry, int32_t rz);

// The Q-701 actor made into `into` at `at`, turned to `heading`; its
// records are bound to its body. A frame on it is given its shadow and
// kept off the ground.
void MakeQ701(EventTaskRef& into, Vec3 at, int32_t heading);
TexList* Q701Texlist();

// The frog actor made into `into` at `at`, turned to `heading`, on the
// frog of Gub's arms; its record is bound to that body. Its list.
void MakeFrog(EventTaskRef& into, Vec3 at, int32_t heading);
TexList* FrogTexlist();
// A frog of the robots' line-up made into `into` at `at`, turned to
// `heading`, on the big frog's tree; its records are bound to that tree.
// The line-up's frog `k` (1-3) plays its motion on the tree with its own
// list.
void MakeLineupFrog(EventTaskRef& into, Vec3 at, int32_t heading);
void LineupFrogPlays(Task* frog, int k, float speed, uint8_t mode, uint8_t blend);
TexList* LineupFrogTexlist(int k);

// Ossra made in `slot` with `OssraMain` at `at` with angles (ax, heading,
// 0); a frame on her records are bound to her body. Her list.
void MakeOssra(int32_t slot, Vec3 at, int32_t ax, int32_t heading);
TexList* OssraTexlist();
// A figure of the past made into `into` at `at`; its record is bound to
// the figures' body. Their list.
void MakePastFigure(EventTaskRef& into, Vec3 at);
TexList* PastFigureTexlist();

// The three robots of the crew, in their order.
enum class CrewRobot : uint8_t { Q703, Q704, Q705 };
constexpr CrewRobot kCrew[] = {CrewRobot::Q703, CrewRobot::Q704, CrewRobot::Q705};
// A crew robot's event actor made into `into` at `at`, turned to
// `heading`; its records are bound to its body.
void MakeCrewRobot(CrewRobot robot, EventTaskRef& into, Vec3 at, int32_t heading);
// The robot's record of `letter` ('A'-'G'), and its list.
const Action* CrewRecord(CrewRobot robot, char letter);
TexList* CrewTexlist(CrewRobot robot);

// Queues behind what plays (`replace`: the queue cleared first).
void Q702Plays(const Action* action, uint8_t mode, uint8_t blend, float speed = 1.0f, bool replace = false);
void GraxolPlays(const Action* action, uint8_t mode, uint8_t blend, float speed = 1.0f, bool replace = false);

// The task at `at` with angles (ax, heading, 0).
void Place(Task* t, Vec3 at, int32_t heading, int32_t ax = 0);
// Q-702 put down where play goes on, at `at` turned to the heading and
// wanting it, so that its next pass keeps it rather than turning it back
// to where it last steered; at a walk's end, facing along the walk.
void PlaceQ702ToStay(Vec3 at, int32_t heading);
void PlaceQ702AtWalkEnd(Vec3 from, Vec3 to);
// Q-702 put down to stay at a place far from where it was, in two frames:
// the ground about a place is gathered a frame after the robot gets there,
// so it is put down again once it has been (put down once, it drops a frame
// through the air a played scene, ending nearby, never sees).
void SettleQ702At(Vec3 at, int32_t heading);
// The event camera cut to position `a` and angles (bx, by, 0), and moved
// there over `frames` along `curve`.
void Cut(Vec3 a, int32_t bx, int32_t by);
void Glide(int32_t frames, Vec3 a, int32_t bx, int32_t by, uint8_t curve = EventCurve::Linear);
void GlideA(int32_t frames, Vec3 a, uint8_t curve = EventCurve::Linear);
void GlideB(int32_t frames, int32_t bx, int32_t by, uint8_t curve = EventCurve::Linear);
// The same with the roll: position A and angles B (x, y, z) over `frames`
// (0: at once) along `curve`, each channel alone or both in a cut; and the
// lens moved to `angle`.
void CameraA(uint8_t curve, int32_t frames, Vec3 a);
void CameraB(uint8_t curve, int32_t frames, int32_t bx, int32_t by, int32_t bz);
void CameraCut(Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve = EventCurve::Linear);
void Lens(int32_t angle, uint8_t curve, int32_t frames);

// The start of a scene's frame: the event camera on, the controls off, the
// scene running, Q-702 stopped.
void StartQ702Scene();

// Binds Q-702's records and the lists; after the libraries.
void BindQ702SceneKit();
// The pack list of a scene that loads only Graxol's textures, and of one
// that loads Q-701's body and part.
void BindGraxolPackList(TexPackTableEntry (&packs)[2]);
void BindQ701PackList(TexPackTableEntry (&packs)[3]);

} // namespace q702_scene
