#pragma once
// The computer-driven partner: Torvy in player slot 1 following Zibex on
// synthetic pad input until a second pad takes over; and the small vector
// utilities that live beside it.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// The one partner controller, or null.
extern Task* PartnerControllerTask;

// Controller modes.
constexpr int8_t kPartnerPlace = 0;
constexpr int8_t kPartnerFlyIn = 2;
constexpr int8_t kPartnerComputer = 4;
constexpr int8_t kPartnerSecondPad = 5;
constexpr int8_t kPartnerHidden = 6;

// The controller's TaskWork: the mode byte; the steer state in the second
// byte (0 start, 1 follow, 2 jump, 3 fly); the stray counter in the word the
// slot and character bytes form; the idle and stuck counters in the two
// halves of work word A; the partner's rotation and position of the last
// steering pass in its own rotation and position.
using PartnerController = TaskWork;
uint16_t& PartnerStrayCounter(PartnerController* c);
uint16_t& PartnerIdleCounter(PartnerController* c);
int16_t& PartnerStuckCounter(PartnerController* c);

Task* CreatePartner(Task* leader);
void PartnerControlDestructor(Task* task);
uint32_t RemovePartner();
Task* CreatePartnerPlayerTask();
void SetPartnerMode(uint32_t value);
uint32_t IsPartnerAllowed();
uint32_t PartnerStoryCondition();
void PlaceBehindLeader(const TaskWork* leader, Vec3* out, float distance);
void StartPartnerFlyIn();
uint32_t CheckPartnerStray(Task* controller, TaskWork* leader, TaskWork* partner);
void PartnerControlTask(Task* task);
void PartnerSteer(Task* controller);

float VectorLength(const Vec3* v);
float VectorNormalizeTo(const Vec3* v, Vec3* out);
int32_t VectorDistanceAngle(const Vec3* from, const Vec3* to, float* distance, float* horizontal);
void VectorToAngleStrength(const Vec3* v, float* strength, int32_t* angle);
uint32_t IsMutualLockHit(Task* a, Task* b);
