#pragma once
// A fresh task system and game heap, a set file built in memory and objects
// whose main only records that it ran.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/set_manager.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace objtest {

struct Placement {
    uint16_t kind;
    float x, y, z;
    float p1 = 0.0f;
    int16_t yaw = 0;
    int16_t rotX = 0;
    float p2 = 0.0f; // scale y and z
    float p3 = 0.0f;
};

inline void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
inline void PutF32(std::string& s, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutU32(s, u);
}

inline std::string SetImage(const std::vector<Placement>& records) {
    std::string s;
    PutU32(s, static_cast<uint32_t>(records.size()));
    s += std::string(28, '\0');
    for (const Placement& r : records) {
        s += static_cast<char>(r.kind & 0xFF);
        s += static_cast<char>(r.kind >> 8);
        s += static_cast<char>(r.rotX & 0xFF);
        s += static_cast<char>((r.rotX >> 8) & 0xFF);
        s += static_cast<char>(r.yaw & 0xFF);
        s += static_cast<char>((r.yaw >> 8) & 0xFF);
        s += std::string(2, '\0'); // rotation z
        PutF32(s, r.x);
        PutF32(s, r.y);
        PutF32(s, r.z);
        PutF32(s, r.p1);
        PutF32(s, r.p2);
        PutF32(s, r.p3);
    }
    return s;
}

// The matrix stack every object test draws on; it outlives the tests.
inline Matrix TestMatrices[32];
inline void UseTestMatrices() {
    kvInitMatrixStack(TestMatrices, 32, 0);
    kvLoadIdentity(nullptr);
}

// A loaded texture list for draws that skip unloaded ones.
inline ManagedTexture TestTexture{};
inline TexListEntry TestTexEntry{"test", 0, &TestTexture};
inline TexList TestTexlist{&TestTexEntry, 1};

// Records each pass of each object it ran for.
inline std::vector<Task*> MainCalls;
inline void RecordingMain(Task* t) { MainCalls.push_back(t); }

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        // The sprite groups lived in the heap just rebuilt.
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
        UseTestMatrices();
        ClearPlayerSlotTables();
        CameraView = nullptr;
        MainCalls.clear();
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        CurrentLevel = 1;
        CurrentAct = 0;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        ResetObjectListTable(); // tests install lists of their own
        // A write past a game-heap block fails the test that made it.
        EXPECT_EQ(CheckGameHeap(), 0u);
        DrawTexlist = nullptr; // tests point it at lists of their own
    }

    // Player 0 as a bare task at the position.
    TaskWork* PlacePlayer0(float x, float y, float z) {
        player0 = CreateTask(kTaskWork, 1, NullFunction);
        player0->work->position = {x, y, z};
        PlayerTasks[0] = player0;
        PlayerTaskWorks[0] = player0->work;
        SetPlayerPosition(0, x, y, z); // and into its history, as a stage start does
        return player0->work;
    }

    void UseFile(int act, const std::vector<Placement>& records) {
        image[act] = SetImage(records);
        storage[act].resize(records.size());
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image[act].data()),
                                static_cast<uint32_t>(image[act].size()), &files[act], storage[act].data(),
                                static_cast<uint32_t>(storage[act].size())));
        ActSetFiles[act] = &files[act];
    }

    Task* player0 = nullptr;
    std::string image[kSetManagerActSlots];
    std::vector<SetFileEntry> storage[kSetManagerActSlots];
    SetFile files[kSetManagerActSlots];
};

} // namespace objtest
