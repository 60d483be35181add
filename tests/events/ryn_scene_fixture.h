#pragma once
// A scene of Ryn's played with her as player 0, her control block made and
// her player work the test's own: played to its end or skipped, with the
// live task count before it kept to compare with after.
#include <functional>

#include "event_fixture.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"

namespace evtest {

class RynSceneTest : public PlayerSceneTest {
protected:
    RynSceneTest(EventId event, const EventHeader* header, void (*bind)())
        : event_(event), header_(header), bind_(bind) {}
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        savedWork = PlayerWorks[0];
        PlayerWorks[0] = &ryn;
        bind_();
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        PlayerWorks[0] = savedWork;
        PlayerSceneTest::TearDown();
    }
    int Play(int skipAt, const std::function<void()>& watch = {}) {
        return PlaySkippingFrom(EventNumber(event_), header_, skipAt, watch);
    }
    int PlayWhen(const std::function<bool()>& skipWhen) {
        return PlaySkippingWhen(EventNumber(event_), header_, skipWhen);
    }

    PlayerWork ryn{};
    PlayerWork* savedWork = nullptr;
    int baseline = 0;

private:
    EventId event_;
    const EventHeader* header_;
    void (*bind_)();
};

} // namespace evtest
