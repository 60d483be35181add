// The kit's scene played through, and skipped at every frame it waits: after
// each skip the tasks, the heap, the textures, the flags, the camera and the
// player are as after the scene played to its end.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "support/kit_event.h"
#include "host/trace.h"
#include "support/test_temp_folder.h"

namespace {

using evtest::EventTest;

// What the end of a scene leaves behind.
struct EndState {
    int tasks;
    uint32_t largestFree;
    uint32_t rejectedFrees;
    int8_t seen;
    int32_t running, threadActive, controlEnabled, presentHold, endWord, lastEventNone;
    bool cameraOwned, releasePending, playerLive, actorKept, windowOpen;
    int32_t frameSkipMultiplier;

    bool operator==(const EndState&) const = default;
};

void PrintTo(const EndState& s, std::ostream* os) {
    *os << "tasks " << s.tasks << " free " << s.largestFree << " rejected " << s.rejectedFrees << " seen "
        << int(s.seen) << " running " << s.running << " thread " << s.threadActive << " control "
        << s.controlEnabled << " hold " << s.presentHold << " end " << s.endWord << " lastNone " << s.lastEventNone
        << " camera " << s.cameraOwned << " release " << s.releasePending << " player " << s.playerLive << " actor "
        << s.actorKept << " window " << s.windowOpen << " skip " << s.frameSkipMultiplier;
}

class KitEventTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        player = CreateTask(kTaskWork, 1, NullFunction);
        player->work->position = {10.0f, 0.0f, -5.0f};
        PlayerTasks[0] = player;
        PlayerTaskWorks[0] = player->work;
        CameraCtrl = {};
    }

    // Starts the kit's scene; with skipAt > 0 the skip button is pressed on
    // that waiting frame. Returns the waiting frames the scene went through.
    int Play(int skipAt) {
        EventTable[kKitEventNumber] = &KitEventHeader;
        EV_LoadEvent(kKitEventNumber);
        EV_StartEvent();
        int waited = 0;
        while (EV_IsThreadActive() && waited < 2000) {
            if (++waited == skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }

    EndState State() {
        return {LiveTaskCount(),
                LargestFreeBlock(),
                GameHeapRejectedFrees(),
                EventSeenFlags[kKitEventNumber],
                IsEventRunning(),
                EV_IsThreadActive(),
                IsControlEnabled(),
                PresentHold,
                EventEndWord,
                EV_LastEventIsNone(),
                EventCamera.owner != nullptr || CameraCtrl.modeFunc == EventCameraMode,
                EventRuntime.pendingRelease != nullptr,
                IsTaskLive(player) != 0,
                KitEvent.actor != nullptr,
                MessageBoxData.windowOpen != 0 || QueuedMessageWindowCount() != 0,
                FrameSkipMultiplier};
    }

    Task* player = nullptr;
};

TEST_F(KitEventTest, ThePathIsWalkedTheLineShownAndTheVoiceAsked) {
    TempFolder folder;
    const std::string trace = (folder.path() / "trace.txt").string();
    host::trace::setFileForTest(trace);
    EventTable[kKitEventNumber] = &KitEventHeader;
    EV_LoadEvent(kKitEventNumber);
    EV_StartEvent();
    bool actorMoved = false, voiced = false;
    for (int i = 0; i < 2000 && EV_IsThreadActive(); ++i) {
        Pass();
        if (KitEvent.actor && KitEvent.actor->work->position.x > 30.0f) actorMoved = true;
        if (RequestedVoice == kKitEventVoice) voiced = true;
    }
    host::trace::setFileForTest("");
    EXPECT_TRUE(actorMoved);
    EXPECT_TRUE(voiced);
    EXPECT_EQ(KitEvent.actor, nullptr);
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = text.find("event start " + std::to_string(kKitEventNumber));
    // The trace shows the layout code and the line break as spaces.
    std::string shown = "event message ";
    for (const char* p = KitEventText; *p; ++p) shown += static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
    const size_t message = text.find(shown);
    const size_t end = text.find("event end " + std::to_string(kKitEventNumber));
    ASSERT_NE(start, std::string::npos) << text;
    ASSERT_NE(message, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_LT(start, message);
    EXPECT_LT(message, end);
}

TEST_F(KitEventTest, SkippingAtAnyWaitingFrameEndsAsAFinishedScene) {
    const uint32_t heapBefore = LargestFreeBlock();
    const int frames = Play(0);
    const EndState finished = State();
    EXPECT_EQ(finished.seen, 1);
    EXPECT_FALSE(finished.actorKept);
    EXPECT_EQ(finished.largestFree, heapBefore); // nothing of the scene stays in the heap
    ASSERT_GT(frames, 100);
    int taken = 0;
    for (int k = 1; k < frames; ++k) {
        SCOPED_TRACE(k);
        EventSeenFlags[kKitEventNumber] = 0;
        const int waited = Play(k);
        const EndState skipped = State();
        ASSERT_EQ(skipped, finished);
        // Under the lock (the first 60 waiting frames) a press is ignored.
        if (k <= kSkipLockFrames) {
            ASSERT_EQ(waited, frames);
        }
        if (waited < frames) ++taken;
    }
    // Presses are looked at only while the scene waits in EV_Wait (not while
    // its message window animates); the walk leaves many such frames.
    EXPECT_GT(taken, 20);
}

} // namespace
