#pragma once
// The row of picked-up icons at the lower right of the screen: a new icon
// pops in large and shrinks to its size, the row holds while pickups keep
// coming and slides away after a pause. The queue is also a small store
// that the garden takes icons back out of, newest first.
#include <cstdint>

struct Task;
struct TexList;
struct SpriteFrame;

constexpr int32_t kPickupQueueSize = 10;
constexpr int8_t kNoPickupIcon = -1;

struct PickupQueueEntry {
    int8_t icon;  // -1 empty
    float scale;  // 2.5 when pushed, shrinking to 1.0
};

struct PickupQueueState {
    PickupQueueEntry entries[kPickupQueueSize]; // oldest first
    uint8_t count;
    uint32_t showRequest;
};

// Exported for tests.
extern PickupQueueState PickupQueue;

// The display task's mode byte.
enum PickupQueueMode : int8_t { kPickupHidden = 0, kPickupShown = 1, kPickupSlidingOut = 2 };
constexpr float kPickupSlideDistance = 380.0f;
constexpr uint16_t kPickupHoldPasses = 151;

void ClearPickupQueue();
void PushPickupIcon(uint8_t icon);
// -1 when empty, otherwise the newest icon, which leaves the queue.
int32_t PopPickupIcon();
int32_t GetPickupCount();

Task* CreatePickupQueueDisplay();
void PickupQueueDisplayStart(Task* task);
void PickupQueueDisplay(Task* task);
