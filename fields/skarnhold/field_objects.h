#pragma once
// What the castle's field objects share, outside (level 29) and inside
// (level 32): the entries of the two fields' model libraries, the dynamic
// collision node most of them stand on, the "player near" live flag, the
// one way they draw, and the distance lookup of the two monorails.
//   field_objects.cpp        these helpers, FindSegmentAtDistance, FreeWorkBuffer12
//   decor.cpp                the outside decor (palms, parasols, books, mast, ...)
//   exits.cpp                the boat, raft, pier, deck hatch and outside scene changer
//   quarters.cpp             the villain's rooms outside (slot, bed, seat, elevator)
//   lightning.cpp            the storm over the outside deck
//   monorail.cpp             the door ramp and the journey flags by character
//   monorail_train.cpp       the train, its cars and the call pillar of both lines
//   interior_mechanisms.cpp  the interior's lift, doors, switches and turntable
//   interior_robots.cpp      the interior's robots, duct, container, scene changer
//   object_list.cpp          the two fields' object lists
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct Motion;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// Registers the start-up binding of the entries below.
void RegisterSkarnholdBinding();

// Entries of the outside library's tables (null without the library).
ObjectNode* SkOutsideObject(int k);
Model* SkOutsideModel(int k);
Action* SkOutsideAction(int k);
Motion* SkOutsideMotion(int k);
// Entries of the interior library's tables.
ObjectNode* SkInsideObject(int k);
Model* SkInsideModel(int k);
Action* SkInsideAction(int k);
Motion* SkInsideMotion(int k);
TexList* SkInsideTexlist(int k);

// The motion frame at `distance` along a path of `count` segment lengths:
// segment index plus the fraction covered of it. A distance at or past the
// sum of all lengths gives `count`, the path's last pose.
float FindSegmentAtDistance(const float* lengths, int32_t count, float distance);

// Destructor: returns the game-heap block held in the object's work word A.
void FreeWorkBuffer12(Task* task);

// TaskWork flag bits the castle's objects share.
constexpr uint16_t kFieldLive = 0x0100;   // the dynamic collision counts this frame
constexpr uint16_t kFieldFlag200 = 0x0200;
constexpr uint16_t kFieldFlag400 = 0x0400;
// An entry of a collision record with this flag set is ignored.
constexpr uint32_t kEntryOff = 0x10;

// A dynamic collision node over `entry`'s model at `position` turned by
// `yaw`, unit scale, no children, registered for `task` under `registerFlags`
// and kept in the task's per-object word. Null (and nothing registered)
// without the entry or when the node pool is spent.
ObjectNode* AttachFieldNode(Task* task, const ObjectNode* entry, uint32_t nodeFlags, uint32_t registerFlags,
                            Vec3 position, Angle yaw);

// A dynamic collision node that keeps `entry`'s own flags, model and scale,
// at `position` turned by the object's angle y, registered for `task` under
// `registerFlags` and kept in the per-object word; null as above.
ObjectNode* AttachEntryNode(Task* task, const ObjectNode* entry, uint32_t registerFlags, Vec3 position);

// Whether player 0 is within `distance` of `point` (straight distance).
bool Player0Within(const Vec3& point, float distance);
// Clears the live flag and sets it again when player 0 is within `distance`.
void SetLiveWhenPlayer0Near(TaskWork* tw, float distance);

// Pushes a matrix at the object's position turned about y by `yaw` (when not
// 0), with the level's object texture list current; the caller pops it.
void PushFieldObjectFrame(const TaskWork* tw, Angle yaw);

// The texture list of the named pack in the current level's object pack
// table; null when the level's table does not name it.
TexList* LevelPackTexlist(const char* packName);

// Makes the castle's water list current: the fourteen water pictures the
// pool and the reservoir step through (loaded with the acts that show them).
void SetWaterTexlist();

// Draws an object tree at the object's position turned by its angle y, with
// the level's object texture list, on the frame's drawing pass only.
void DrawFieldObjectAt(const TaskWork* tw, ObjectNode* object);
