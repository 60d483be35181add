#pragma once
// Objects placed as a stage places them: a set file read from its bytes,
// an object list of the given kinds for the current level and act, and the
// set manager task that spawns each placement near player 0. Create it
// after the player is in his slot; the next passes spawn the objects.
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/flow/game_state.h"
#include "core/load/set_file.h"
#include "core/task.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "../objects/object_fixture.h"

class PlacedObjects {
public:
    PlacedObjects(std::vector<ObjectListEntry> kinds, const std::vector<objtest::Placement>& records)
        : kinds_(std::move(kinds)), image_(objtest::SetImage(records)), storage_(records.size()) {
        list_ = {static_cast<uint32_t>(kinds_.size()), kinds_.data()};
        read_ = ReadSetFile(reinterpret_cast<const uint8_t*>(image_.data()), static_cast<uint32_t>(image_.size()),
                            &file_, storage_.data(), static_cast<uint32_t>(storage_.size()));
        ObjectListTable[CurrentLevel * kActCount + CurrentAct] = &list_;
        ActSetFiles[CurrentAct] = &file_;
        // The game runs it in the level-top list, before every other; the
        // character fixtures' passes run the ordinary lists, of which list
        // 0 runs first.
        manager_ = CreateTask(kTaskWork, 0, SetManagerTask);
    }
    ~PlacedObjects() {
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        ResetObjectListTable();
    }
    PlacedObjects(const PlacedObjects&) = delete;
    PlacedObjects& operator=(const PlacedObjects&) = delete;

    bool Read() const { return read_ && manager_ != nullptr; }
    // The task spawned for placement `i`, or null while it is not out.
    Task* Spawned(int i) const {
        for (int s = 0; s < SetStatusCount; ++s) {
            if (SetStatusTable[s].task && SetStatusTable[s].record == &storage_[static_cast<size_t>(i)])
                return SetStatusTable[s].task;
        }
        return nullptr;
    }
private:
    std::vector<ObjectListEntry> kinds_;
    std::string image_;
    std::vector<SetFileEntry> storage_;
    ObjectList list_{};
    SetFile file_{};
    Task* manager_ = nullptr;
    bool read_ = false;
};
