#pragma once
// The Orlumbra field's data-library tables as its objects address them: the
// object trees, actions and texture lists of the field's library, by entry
// number. Bound at start-up; where the library leaves an entry the field's
// own objects draw empty, a stand-in of the program takes its place.
#include <cstdint>

struct Action;
struct Model;
struct Motion;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

constexpr int kOrlumbraObjectCount = 128;
constexpr int kOrlumbraActionCount = 40;
constexpr int kOrlumbraTexlistCount = 40;
constexpr int kOrlumbraModelCount = 24;
constexpr int kOrlumbraMotionCount = 4;

// What the game keeps among its own data rather than in the field's
// library: the egg and its one-texture list, the monkey with its six
// actions, its two tail models (a segment and the tip) and its textures.
constexpr int kMonkeyActionCount = 6;
struct OrlumbraBuiltIns {
    ObjectNode* egg;
    TexList* eggTexlist;
    ObjectNode* monkey;
    Action* monkeyActions[kMonkeyActionCount];
    Model* monkeyTail[2];
    TexList* monkeyTexlist;
};

struct OrlumbraTables {
    ObjectNode* objects[kOrlumbraObjectCount];
    Action* actions[kOrlumbraActionCount];
    Model* models[kOrlumbraModelCount];
    Motion* motions[kOrlumbraMotionCount];
    // The item stand's two items, from the game's own shared objects.
    Model* itemModels[2];
    TexList* texlists[kOrlumbraTexlistCount];
    OrlumbraBuiltIns builtIn;
};
extern OrlumbraTables Orlumbra;

// Entries the objects name.
constexpr int kOlTrainCarObject = 7;
constexpr int kOlTrainDoorAction = 10, kOlRaftAction = 34;
constexpr int kOlTrainTexlist = 4, kOlObjectTexlist = 21;
constexpr int kOlBaseDoorAction = 9, kOlCindrelDoorAction = 33;
// The whirl's leaf and the three debris pieces.
constexpr int kOlLeafObject = 3;

// A land node of the object's model at the task, turned with its yaw (at
// the object's own offset from the task when asked), registered with the
// flags and kept in the task's per-object word; null when the object or a
// free node is missing. ReleaseDynamicObjectClear gives it back.
ObjectNode* AttachObjectNode(Task* task, const ObjectNode* object, uint32_t flags, bool atObjectOffset);

// The task's land node is live this frame while a player is within the
// radius of its place.
void SetSolidNearPlayer(TaskWork* tw, float radius);

// A switch at the task, turned with its yaw: its base, and its button
// lowered by the depth (a negative number when pressed).
void DrawBaseAndButton(const TaskWork* tw, Model* base, Model* button, float depth);

// Frames of an action's motion, 0 without one.
uint32_t OrlumbraActionFrames(const Action* action);

// Registers the library and stand-in binders and the kinds' slot rows.
void RegisterOrlumbraBinding();
// The two binders, for tests that bind without the start-up table.
void BindOrlumbraTables();
void BindOrlumbraStandIns();
