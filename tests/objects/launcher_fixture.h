#pragma once
// Objects that throw, carry or fly a player, tested against players that
// are registered in their slots the way the characters register
// themselves, each with one body sphere.
#include <gtest/gtest.h>

#include "core/input/game_input.h"
#include "object_fixture.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rockets.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace objtest {

class LauncherTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        ResetJumpPanelTable();
        ResetRocketTable();
        FreeAllDynamicObjects();
        for (PadState& p : PlayerPads) p = PadState{};
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        CurrentCharacter = 0;
        CameraView = &camera;
    }
    void TearDown() override {
        for (PadState& p : PlayerPads) p = PadState{};
        CameraView = nullptr;
        ObjectTest::TearDown();
        FreeAllDynamicObjects();
        ResetCollisionLists();
    }

    // A player in the slot with its body sphere, its history seeded.
    TaskWork* AddPlayer(int slot, int character, Vec3 at) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, NullFunction);
        if (t == nullptr) return nullptr;
        t->work->objectWord = static_cast<uint32_t>(slot | (character << 8));
        t->work->position = at;
        if (InitPlayerSlot(slot, t) == nullptr) return nullptr;
        static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
        InitCollision(t, &body, 1, 0);
        SetPlayerPosition(slot, at.x, at.y, at.z);
        if (slot == 0) player0 = t;
        return t->work;
    }

    static PlayerMotionWork* MotionOf(int slot) { return PlayerMotion(PlayerMotionWorks[slot]); }

    // The last check pass saw the player touch the object's shape `entry`,
    // as both records tell it.
    static void Touch(TaskWork* player, Task* object, int16_t entry) {
        CollisionInfo* mine = player->collision;
        CollisionInfo* theirs = object->work->collision;
        ASSERT_TRUE(mine != nullptr && theirs != nullptr);
        mine->flags |= kCollisionHit;
        mine->lastOther = theirs;
        mine->lastOtherEntry = entry;
        mine->lastOwnEntry = 0;
        theirs->flags |= kCollisionHit;
        theirs->lastOther = mine;
        theirs->lastOwnEntry = entry;
        theirs->lastOtherEntry = 0;
    }

    static int QueuedSounds(int32_t sound) {
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == sound;
        return n;
    }

    TaskWork camera{};
};

} // namespace objtest
