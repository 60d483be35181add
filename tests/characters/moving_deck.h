#pragma once
// A deck 40 across that a player can stand on, moving along x by a fixed
// step each pass and saying so in its carry record for slot 0, as a moving
// platform's own task does.
#include <gtest/gtest.h>

#include "core/task.h"
#include "platform/kv/model.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"

class MovingDeck {
public:
    MovingDeck(float height, float step) : step_(step) {
        Model* deck = builder_.FloorQuad(-20, -20, 20, 20, 0.0f);
        platform = CreateTask(kTaskWork | kTaskExtWork, 3, NullFunction);
        node = AllocDynamicObject();
        if (platform == nullptr || node == nullptr) return;
        *node = ObjectNode{0, deck, {0, height, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
        platform->extWork->Carry(0) = {nullptr, {0, 0, 0}, {step, 0, 0}};
        RegisterDynamicCollision(kLandSolid | kLandRebuild, platform, node);
        UpdateGroundCollisionCache();
    }
    bool Made() const { return platform != nullptr && node != nullptr; }
    // The deck's move after a pass of play.
    void Move() { node->position.x += step_; }

    Task* platform = nullptr;
    ObjectNode* node = nullptr;

private:
    LandBuilder builder_;
    float step_;
};
