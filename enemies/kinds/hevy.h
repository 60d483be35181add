#pragma once
// The snake ("E HEVY"): eleven segments swimming in a circle about their
// set position while the body rises and falls in a slow wave; now and then
// puffs of breath run down its flanks or a roll runs down its body. A strike
// on any segment blows the whole snake up, segment by segment outward from
// the struck one; segment 5 sets a creature free.
//
// The snake itself is the parent task with no model; its children are the
// segments 0 (an invisible lead point on the circle) to 10 (the tail).
#include <cstdint>

struct Task;
struct ObjectNode;
struct TexList;

constexpr int kHevySegments = 11;

// One segment's model and its spacing behind the segment in front.
struct HevySegmentRecord {
    ObjectNode* object;
    TexList* texlist;
    float spacing;
};
// Filled with the models by the data binding; a segment without one is not
// drawn.
extern HevySegmentRecord HevySegmentTable[kHevySegments];

enum HevyMode : int8_t { kHevySetUp, kHevySwimming, kHevyBlowingUp, kHevyFinished };
enum HevySegmentMode : int8_t { kSegmentSetUp, kSegmentAlive, kSegmentCountdown, kSegmentGone, kSegmentRemoved };

// The segment whose blast sets the creature free.
constexpr uint8_t kHevyCreatureSegment = 5;

void EnemyHevyExec(Task* task);
void HevySegmentExec(Task* task);
void HevySegmentDisplay(Task* task);
