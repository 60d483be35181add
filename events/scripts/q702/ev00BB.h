#pragma once
// Graxol's line-up: out of a white flash Q-702 stands with the frog it has
// brought, then in a row with, a frog before each.
// Graxol storms in, finds the frog he wants before Q-702 and praises it;
// the other three rise into capture beams, stretch thin and vanish. Q-702
// is sent through the last door for a girl's bird.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr int32_t kEv00BBGraxolSlot = 6;
constexpr int kEv00BBStretchSlots = 3;
// Where the robot stands in the row, and its heading at the scene's end:
// where play goes on, played or skipped.
constexpr Vec3 kEv00BBInTheRow = {-32.0f, -5.1f, -42.0f};
constexpr int32_t kEv00BBEndHeading = 0x4000;
// Where Graxol stops before the row.
constexpr Vec3 kEv00BBGraxolBeforeTheRow = {0.0f, 3.5f, -60.0f};
// The other robots' stretch into the beams: the scale they reach and the
// frames they take.
constexpr Vec3 kEv00BBStretchTo = {0.1f, 2.5f, 0.1f};
constexpr int32_t kEv00BBStretchFrames = 30;

struct Ev00BBWork {
    EventTaskRef fadeA, fadeB; // the opening's white, the cut's black
    EventTaskRef robots[3];
    EventTaskRef frog;         // before Q-702
    EventTaskRef frogs[3];     // before
    EventTaskRef beams[3];     // above
    EventTaskRef stretch[kEv00BBStretchSlots];
};
extern Ev00BBWork Ev00BB;

// What a stretch holds apart from its task: its slot and the word that
// holds its robot.
struct RobotStretchLink {
    uint32_t slot;
    EventTaskRef* holder;
};

// The stretch task's values in the named words of its TaskWork: the mode
// (0 start, 1 stretching, 2 done), the frames of the stretch, the frames
// counted, the robot's model node, the link and the per-frame scale step.
class RobotStretchWork {
public:
    explicit RobotStretchWork(TaskWork* work) : w_(work) {}
    int8_t& Mode() const;
    uint16_t& Frames() const;
    uint32_t& Counter() const;
    ObjectNode* Node() const;
    void SetNode(ObjectNode* node) const;
    RobotStretchLink* Link() const;
    void SetLink(RobotStretchLink* link) const;
    Vec3& Steps() const;

private:
    TaskWork* w_;
};

namespace RobotStretchMode {
enum : int8_t { Start = 0, Stretching = 1, Done = 2 };
}

// Stretches the robot `holder` holds from scale 1 to `to` over `frames`,
// into stretch slot `slot`; when done the robot is freed. Without a task,
// a block or a queued motion on the robot it does nothing (the clean-up
// frees the robot).
void StartRobotStretch(uint32_t slot, EventTaskRef& holder, Vec3 to, int32_t frames);
void RobotStretchInit(Task* task);
void RobotStretchExec(Task* task);
void RobotStretchDestructor(Task* task);

extern const EventMessageTable<13> Ev00BBLines;
extern const EventHeader Ev00BBHeader;
void Ev00BBMain(int32_t mode);
// Binds the scene's pack list.
void BindEv00BB();
