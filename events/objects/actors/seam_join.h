#pragma once
// Seam joining of the event models built from separate mesh nodes (the
// water creature's forms, the hover pod), and the small motion-control state
// machine that cross-fades their motions through a two-key blend motion.
#include <cstdint>

#include "events/vertex_join.h"
#include "platform/kv/model.h"

struct Task;
struct TaskWork;

// One row of an event model's motion table, indexed by motion number.
struct EventMotionEntry {
    Action* action;        // object tree and motion
    uint8_t nodeCount;     // nodes evaluated when the seams are joined
    int8_t afterFadeState; // state entered once the cross-fade ends
    uint8_t followUp;      // motion that follows a play-once motion
    float fadeStep;        // cross-fade weight per frame; 1.0 changes at once
    float frameStep;       // motion frames per frame
};

// The pose being left and the first pose of the new motion as a two-frame
// motion over one tree.
struct EventMotionBlend {
    ObjectNode* root;
    Motion* motion;
    int32_t keyNodes; // node records of the transition now built
};

namespace EventMotionState {
inline constexpr int16_t Start = 0;
inline constexpr int16_t BeginChange = 1;
inline constexpr int16_t CrossFade = 2;
inline constexpr int16_t Loop = 3;
inline constexpr int16_t OnceThenFollow = 4;
inline constexpr int16_t OnceAndHold = 5;
inline constexpr int16_t Release = 14; // any other value releases the blend data
} // namespace EventMotionState

namespace SeamJoinPhase {
inline constexpr int16_t Build = 0;
inline constexpr int16_t Apply = 1;
inline constexpr int16_t Restore = 2;
} // namespace SeamJoinPhase

constexpr uint16_t kEventMotionFinished = 0x0001;
// A node index byte not looked up yet.
constexpr uint8_t kSeamNodeIndexUnknown = 0xFF;

struct EventMotionControl {
    int16_t state;
    int16_t joinPhase;
    uint16_t requested;
    uint16_t current;
    uint16_t previous;
    uint16_t followUp;
    int16_t stateFrames;
    uint16_t flags;
    float frame;      // in the cross-fade: its weight 0..1
    float savedFrame; // resumed when a cross-fade leads into a loop
    const EventMotionEntry* table;
    JoinTableEntry* joins;
    EventMotionBlend* blend;
};

// phase 0 builds the saved vertices and node indexes, 1 joins the entries of
// the action's tree at the frame (modes 1 and 2: A drives B, 3: B drives A),
// 2 puts the saved vertices back and frees them.
void EV_JoinModelSeams(JoinTableEntry* table, const Action* action, float frame, int32_t nodeCount, int32_t phase);
// The same phases driven by the record's join phase; mode 1 averages.
void EV_JoinModelSeamsMC(Task* task, EventMotionControl* mc);
// Joins the seams of the task's motion-control join table for one pose of
// its queued motions (node indexes looked up on first use).
void EV_JoinSeamsForAction(Task* task, const Action* action, const Motion* motion, float frame);

void EV_UpdateEventMotion(EventMotionControl* mc);
// The record hangs on work word B of the task's TaskWork.
EventMotionControl* EV_AllocEventMotionControl(TaskWork* work);
void EV_FreeEventMotionControl(Task* task);
EventMotionControl* EV_GetEventMotionControl(Task* task);
// The tree and motion to draw now: the blend while a cross-fade has one.
Action EV_EventMotionPose(const EventMotionControl* mc);

// Display body of queued-motion models whose seams stay closed.
void EV_DrawQueuedMotionJoined(Task* task);
