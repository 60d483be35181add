#pragma once
// Who made each live sprite: the thread on whose behalf the task that took it
// from the pool was running, by the same rule that gives a new task its owner.
// The scene trace counts what a scene's thread left behind by it.

struct CooperativeThread;
struct SpriteNode;

// The owner a task or sprite made now is given.
CooperativeThread* OwnerOfNewWork();
// The owner of a pool sprite (null for one not from the pool).
CooperativeThread* SpriteOwner(const SpriteNode* node);
