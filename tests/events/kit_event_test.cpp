// The kit's scene played through, and skipped at every frame it waits: after
// each skip the tasks, the heap, the textures, the flags, the camera and the
// player are as after the scene played to its end.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "events/scripts/stand_in_scenes.h"
#include "core/flow/story/story.h"
#include "core/heap.h"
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

// The actors scene, started as a story step starts a scene: every kind it
// makes is live at some pass and later gone, the ones it moves move, the
// player looks at the pod's end point, and its start and end are traced.
TEST_F(KitEventTest, TheActorsSceneMakesMovesAndFreesEveryKind) {
    TempFolder folder;
    const std::string trace = (folder.path() / "trace.txt").string();
    host::trace::setFileForTest(trace);
    // A player's slot carries its control record, as the game's players do.
    AllocPlayerControlWork(player->work);
    const uint32_t heapBefore = LargestFreeBlock();
    InstallKitActorsEvent();
    StartStoryEvent(kKitActorsEventNumber);
    struct Kind {
        const char* name;
        Task* (*task)();
        bool moves;
        bool seen = false, moved = false;
        Vec3 first{};
    };
    Kind kinds[] = {
        {"hover pod", [] { return HoverPodTask; }, true},
        {"water form 0", [] { return Murko0Task; }, true},
        {"water form 1", [] { return Murko1Task; }, false},
        {"water form 2", [] { return Murko2Task; }, false},
        {"water form 4", [] { return Murko4Task; }, false},
        {"villain's pod", [] { return GraxolPodTask; }, true},
        {"landing pod", [] { return GraxolPodBTask; }, false},
        {"frog", [] { return ShapeFrogTask; }, false},
        {"Q-703", [] { return KitActorsEvent.robots[0]; }, true},
        {"Q-704", [] { return KitActorsEvent.robots[1]; }, true},
        {"Q-705", [] { return KitActorsEvent.robots[2]; }, true},
        {"Q-701", [] { return KitActorsEvent.robots[3]; }, true},
        {"pursuer", [] { return KitActorsEvent.pursuer; }, false},
        {"head actor", [] { return KitActorsEvent.head; }, false},
    };
    bool looked = false;
    int passes = 0;
    for (; passes < 1000 && (passes < 2 || EV_IsThreadActive()); ++passes) {
        Pass();
        for (Kind& k : kinds) {
            Task* t = k.task();
            if (t == nullptr || t->work == nullptr) continue;
            const Vec3 p = t->work->position;
            if (!k.seen) k.first = p;
            k.seen = true;
            k.moved = k.moved || p.x != k.first.x || p.y != k.first.y || p.z != k.first.z;
        }
        if (const PlayerControlWork* c = player->work->control) {
            const Vec3 at = KitActorsEvent.podAt;
            looked = looked || (c->lookMode == 2 && c->lookDirection.x == at.x && c->lookDirection.y == at.y &&
                                c->lookDirection.z == at.z);
        }
    }
    Passes(12);
    host::trace::setFileForTest("");
    EXPECT_GT(passes, 180) << "the scene waits 190 frames";
    EXPECT_LT(passes, 1000);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(k.seen);
        if (k.moves) EXPECT_TRUE(k.moved);
        EXPECT_EQ(k.task(), nullptr);
    }
    EXPECT_TRUE(looked);
    EXPECT_EQ(LargestFreeBlock(), heapBefore);
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = text.find("event start 510");
    const size_t end = text.find("event end 510");
    ASSERT_NE(start, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_LT(start, end);
    // The pod, the frog and the robots are named as they are made, within
    // the scene, and once each.
    for (const char* name : {"hoverpod", "frog", "q703", "q704", "q705", "q701", "pursuer", "head"}) {
        const std::string line = std::string("event made 510 ") + name + "\n";
        const size_t made = text.find(line);
        EXPECT_TRUE(made > start && made < end) << name << "\n" << text;
        EXPECT_EQ(text.find(line, made + 1), std::string::npos) << name;
    }
}

// A skip at any waited frame of the actors scene frees every kind it made
// and gives back its memory, as the scene's own end does.
TEST_F(KitEventTest, SkippingTheActorsSceneFreesEveryKind) {
    AllocPlayerControlWork(player->work);
    const uint32_t heapBefore = LargestFreeBlock();
    InstallKitActorsEvent();
    for (int skipAt = kSkipLockFrames + 1; skipAt < 190; skipAt += 16) {
        SCOPED_TRACE(skipAt);
        EventSeenFlags[kKitActorsEventNumber] = 0;
        StartStoryEvent(kKitActorsEventNumber);
        bool live = false;
        for (int i = 0; i < skipAt; ++i) {
            Pass();
            live = live || HoverPodTask != nullptr;
        }
        ASSERT_TRUE(live);
        Press(kSkipButton);
        // The scene waits 190 frames in all: only the skip ends it this soon.
        for (int i = 0; i < 60 && EV_IsThreadActive(); ++i) Pass();
        EXPECT_EQ(EV_IsThreadActive(), 0);
        Passes(12);
        for (Task* global : {HoverPodTask, Murko0Task, Murko1Task, Murko2Task, Murko4Task, GraxolPodTask,
                             GraxolPodBTask, GraxolJetTask, ShapeFrogTask, RynRobotTask, HeadActorTask,
                             KitActorsEvent.robots[0], KitActorsEvent.robots[3], KitActorsEvent.pursuer,
                             KitActorsEvent.head}) {
            EXPECT_EQ(global, nullptr);
        }
        EXPECT_EQ(LargestFreeBlock(), heapBefore);
    }
}

} // namespace

namespace {

// The kit's actors scene as the program's table holds it once the start-up
// has put it in.
class StandInSceneTest : public KitEventTest {
protected:
    void SetUp() override {
        KitEventTest::SetUp();
        InstallStandInScenes();
    }
};

TEST_F(StandInSceneTest, TheActorsSceneMakesTheEventActorsAndFreesThem) {
    // The actors scene makes the event actors about the player and frees
    // them again; its number holds the scene itself, not a number without one.
    EV_LoadEvent(EventNumber(EventId::KitActors));
    ASSERT_EQ(EventRuntime.header, &KitActorsEventHeader);
    EV_StartEvent();
    bool robotsMade = false;
    for (int i = 0; i < 2000 && EV_IsThreadActive(); ++i) {
        Pass();
        if (KitActorsEvent.robots[0] != nullptr) robotsMade = true;
    }
    EXPECT_TRUE(robotsMade);
    EXPECT_FALSE(EV_IsThreadActive());
    EXPECT_EQ(KitActorsEvent.robots[0], nullptr);
}

} // namespace
