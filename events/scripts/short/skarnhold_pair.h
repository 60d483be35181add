#pragma once
// What the scenes of Zibex and Torvy on the fortress's outside share: the two
// of them, whichever is the player, the other made in slot 2, and their
// scene motions on the characters' bodies.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Action;

// Whose story a scene is told in: its player 0, the other made in slot 2.
enum class PairStory : uint8_t { Zibex, Torvy };
constexpr int32_t kPairSlot = 2;
constexpr uint8_t kPairOnce = 0, kPairLoop = 1;

struct SkarnholdPair {
    Task* zibex;
    Task* torvy;
};
// The two as the story has them now (the made one null before it is made).
SkarnholdPair PairOf(PairStory story);
// The other character made in slot 2 at `at` with angles (0, heading, 0):
// Torvy in Zibex's story, Zibex in Torvy's.
void MakeCompanion(PairStory story, Vec3 at, int32_t heading);

// The scenes' own motions on the two bodies, bound at start-up: Torvy's the
// 32 frames his other scenes give it, Zibex's of lengths of our own.
enum class PairMotion : uint8_t { ZibexEventActionA, ZibexEventActionB, ZibexEventActionC, TorvyEventAction };
constexpr uint32_t kPairMotionFrames[] = {32, 24, 40, 32};
const Action* PairMotionAction(PairMotion motion);
void BindSkarnholdPairMotions();

// Queues a scene motion, or an entry of the character's library actions, on
// Zibex or Torvy with the character's own list.
void ZibexQueues(const SkarnholdPair& pair, const Action* action, float speed, uint8_t mode, uint8_t blend);
void TorvyQueues(const SkarnholdPair& pair, const Action* action, float speed, uint8_t mode, uint8_t blend);
