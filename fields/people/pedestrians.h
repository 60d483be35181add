#pragma once
// Pedestrians: townspeople who walk up and down a walkway, stand, chat and
// can be talked to, and the placed standing people ("O PEOPLE") who behave
// like them without a path. The walkers of one path are kept in a list
// sorted by their distance along it, so each sees its neighbours, keeps a
// lane and turns back in a crowd. Their texts are the walker entries of the
// field's message file.
//   pedestrians.cpp        path files and their loaders, the sorted list, the root task
//   pedestrian_walk.cpp    the behaviours, talking, drawing, the placed people
#include <cstdint>
#include <span>

#include "core/work.h"
#include "events/message_boxes.h"
#include "fields/field_tables.h"
#include "platform/kv/math.h"

struct Task;

// ---- path files ----

// A point of a walkway: its distance along the path and its two edges. Lane
// L (0-5) lies at second + (first - second) x 0.2 L.
struct PedestrianPathPoint {
    int32_t distance;
    float firstX, firstZ;
    float secondX, secondZ;
};
constexpr uint32_t kPathPointBytes = 20;
constexpr int8_t kPedestrianLanes = 6;

// Reads a walkway file's points; false when it holds fewer than `count`.
bool ReadPedestrianPath(std::span<const uint8_t> bytes, uint32_t count, PedestrianPathPoint* out);

// The centre lines of "path_ol.bin": a list of {offset, count} records ended
// by a 0 offset, each naming an array of 12-byte points in the file.
struct OrlumbraPath {
    const Vec3* points;
    uint32_t count;
};
constexpr int kOrlumbraPaths = 5; // one walker each
// Parses the file into `paths` (points copied into `storage`, which holds
// at most `storageCount`); the number of paths, or -1 when a record's offset
// or count leaves the file or the list runs off its end.
int32_t ReadOrlumbraPaths(std::span<const uint8_t> bytes, OrlumbraPath* paths, Vec3* storage, uint32_t storageCount);

// ---- the sorted list ----

struct PedestrianNode {
    float distance;    // along the path
    float pathSpeed;   // distance per unit of speed factor
    float speedFactor;
    PedestrianNode* previous;
    PedestrianNode* next;
    float targetDistance;
    uint32_t targetPending;
    int16_t point;     // the path point at or below the distance
    int8_t direction;  // +1 or -1
    int8_t lane;       // 0-5
};
struct PedestrianList {
    PedestrianNode* head; // smallest distance
    PedestrianNode* tail;
};

void PedestrianList_Insert(PedestrianList* list, PedestrianNode* node);
// One swap toward the node's place after it moved.
void PedestrianList_Resort(PedestrianList* list, PedestrianNode* node);
void PedestrianList_Remove(PedestrianList* list, PedestrianNode* node);
// Successive nodes from `node` in its walking direction whose distance
// differs from its own by less than 10.
int32_t PedestrianList_CountAhead(const PedestrianNode* node);
// A walker more than 5 from both ends of a path `length` long, with 4 or
// more neighbours within 10 ahead, turns back; true when it did.
bool PedestrianList_TurnInCrowd(PedestrianNode* node, float length);
// One lane away from the nearest walker ahead when that one's lane is within
// 1 of its own (toward lane 5 when the other's is below 2, else toward 0; a
// missing walker counts as lane -5); true when it changed lanes.
bool PedestrianList_KeepLane(PedestrianNode* node);

// The lane position at a distance between points `index` and `index + 1`
// (y is left 0).
Vec3 PedestrianPath_Interpolate(const PedestrianPathPoint* points, int32_t index, float distance, int32_t lane);
// The last point whose distance is not above `distance`, kept within 1 and
// count - 2.
int32_t PedestrianPath_PointAt(const PedestrianPathPoint* points, uint32_t count, float distance);

// ---- fields ----

// A walker of a field's compiled table.
struct WalkerTableEntry {
    uint8_t kind;
    uint8_t zero0;
    uint8_t messageOffset; // added to the message file's count field
    uint8_t zero1;
};

struct PedestrianPathTable {
    const char* file; // null: no pedestrians in the act
    uint32_t points;
    const WalkerTableEntry* walkers;
    uint32_t walkerCount;
};
extern const PedestrianPathTable VellgrovePathTables[6];
extern const WalkerTableEntry OrlumbraWalkerTable[kOrlumbraPaths];

// How a field's walkers behave: Vellgrove's seven behaviours, or the four of
// Orlumbra and the past.
enum class PedestrianField : uint8_t { Vellgrove, Orlumbra, Past };

// The root task's record: the path, its walkers' list and how to make them.
struct PedestrianRoot {
    PedestrianPathPoint* points;
    uint32_t pointCount;
    float zero;
    uint32_t created;
    int16_t toCreate;
    PedestrianList list;
    PedestrianField field;
    const WalkerTableEntry* walkers;
    OrlumbraPath paths[kOrlumbraPaths];
    Vec3* pathStorage;
    void (*createWalkers)(Task* root); // null: none are made
    uint8_t eventSeen;                 // an event ran: a fresh set follows it
};
PedestrianRoot* PedestrianRootOf(Task* root);

// Set by an event that lets the fields' pedestrians go on while it runs.
extern int32_t EventPedestriansActive;

// Load the act's path file and make its walkers; the root task, or null
// when the act has none or the file is missing or bad.
Task* LoadVellgrovePaths(int32_t act);
Task* LoadOrlumbraPaths(int32_t act);
Task* LoadPastPaths(int32_t act);
// The root's exec and destructor.
void PedestrianRootExec(Task* root);
void FreeFieldPathBuffer(Task* root);

void CreateVellgroveWalkers(Task* root);
void CreateOrlumbraWalkers(Task* root);

// ---- walkers and placed people ----

// The message number of walker entry `offset`: the file's count field
// (low byte) + offset, as a byte; -1 when no file is installed.
int32_t WalkerMessageNumber(uint32_t walkerEntries, uint8_t offset);

// Makes a walker under `root` at a distance along the path; null when the
// task or its record cannot be made.
Task* CreateVellgroveWalker(Task* root, const WalkerTableEntry& entry, float distance);
Task* CreateOrlumbraWalker(Task* root, const WalkerTableEntry& entry, int32_t path);

// A walker kind: the model, texture list and motion set it draws with.
struct PedestrianKind {
    ObjectNode* object;
    TexList* texlist;
    const PeopleMotionSet* motions;
};
PedestrianKind VellgrovePedestrianKind(int32_t kind);

// A walker's or placed person's own record, hung in its motion slot.
struct PedestrianWork {
    uint32_t behaviour;
    uint32_t next;
    const PeopleMotionSet* motions;
    ObjectNode* model;
    TexList* texlist;
    float blendRatio; // 1: not blending
    float blendStep;
    HintRecordB* record;
    void (*hook)(Task*); // stops and starts a walker for the player
    uint32_t nearFlag;
    PedestrianNode node;
    float frame;
    Motion* oldMotion; // blended from
    float oldFrame;
    uint32_t activity;
    uint8_t busy;
    uint8_t switched; // a hook switched the behaviour this frame: no talk
    uint16_t facing;
    float rangeSquared;
    int32_t message;
    Task* root;       // null: placed
    int32_t path;     // Orlumbra: the path record walked
    PedestrianField field;
    int32_t talkFrame;
    uint8_t eventSeen; // placed: an event ran, its text is checked again
};
PedestrianWork* PedestrianOf(Task* task);

// Shared by every walker: the squared horizontal distance to player 0 (very
// large without him), his body radius, the yaw that faces along (dx, dz),
// and the ground under a walker taken when it lies within 15 of its feet.
float PedestrianSquaredToPlayer(const TaskWork* tw);
float PedestrianPlayerRadius();
int32_t PedestrianYawToward(float dx, float dz);
void PedestrianFollowGround(TaskWork* tw);

// Behaviours: Vellgrove's numbers; Orlumbra and the past number theirs
// 0 stand, 1 pose, 2 walk, 3 play once.
namespace PedestrianBehaviour {
enum : uint32_t { StandA = 0, StandB = 1, StandC = 2, PoseA = 3, PoseB = 4, Walk = 5, PlayOnce = 6 };
}
void PedestrianIdle(Task* task);
void PedestrianPose(Task* task);
void PedestrianWalkPath(Task* task);
void OrlumbraPedestrianWalkPath(Task* task);
void PedestrianPlayMotion(Task* task);
void PedestrianExec(Task* task);
void DrawPedestrian(Task* task);
void FreePedestrian(Task* task);
// The talk handler of Orlumbra and the past (Vellgrove's is its twin).
void TalkToPedestrian(Task* task);

// "O PEOPLE" of Vellgrove and Orlumbra.
void InitPlacedPeople(Task* task);
