// The robot factory.
#include "events/scripts/q702/ev00BD.h"

#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays Q-702's visit to the robot factory, a set created for the scene and freed after it. On
// play Ev00BDMain clears Ev00BD and runs WalksIn, LooksAround, TheSweep and BacksAway in that
// order, the last of them relying on the robot's place and motion as TheSweep left them. Ev00BD
// carries the fade and the floor from WalksIn to CleanUp, which frees them. BindEv00BD has to fill
// the pack list before the header's textures can be used.
Ev00BDWork Ev00BD;

constexpr EventMessageTable<1> Ev00BDLines = EnglishInEverySlot<1>({
    "\x07" "Q-701...?", // 0 Q-702, voice 1240
});
static_assert(Ev00BDLines.AllCentred());

// The heights of the backing steps: the robot bobs as it jerks back.
constexpr std::array<float, kEv00BDBackSteps> Ev00BDBackStepHeights = {
    501.0f, 501.0f, 501.0f, 501.0f, 501.0f, 500.5f, 500.5f, 500.0f, 500.5f, 500.5f, // 10
    501.0f, 501.0f, 501.0f, 501.0f, 501.0f, 500.5f, 500.5f, 500.0f,                 // 18
    501.0f, 501.0f, 500.5f, 500.5f, 500.0f, 501.0f, 501.0f, 500.5f, 500.5f, 500.0f, // 28
    501.0f, 501.0f, 500.5f, 500.5f, 500.0f, 501.0f, 501.0f, 500.5f, 500.5f, 500.0f, // 38
    501.0f, 501.0f, 500.5f, 500.5f, 500.0f, 501.0f, 501.0f, 500.5f, 500.5f,         // 47
};

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 107, kSlots = 2, kMusic = 40, kVoice = 1240, kStep = 1334;
constexpr int32_t kLooking = 0, kWalking = 3; // ___Q702_ACTIONS entries
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

// Turns the camera separately from GlideA's move of its position, so the two can differ in length
// and curve within one shot.
void Turn(int32_t frames, int32_t bx, int32_t by, int32_t bz, uint8_t curve) {
    EV_CameraMoveB(curve, frames, bx, by, bz);
}

void WalksIn() {
    StartQ702Scene();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    SetMusic(kMusic);
    Ev00BD.fade = EV_CreateScreenFade(-0.01f, 1.0f, 0.0f, 0.0f, 0.0f);
    EV_CreateRobotFactoryScene();
    Ev00BD.floor = EV_AttachDynamicCollision(Q702(), kEv00BDFloor);
    Place(Q702(), kEv00BDWalkFrom, kEv00BDHeading);
    const Vec3 eye = {-119.9f, 500.5f, 27.4f};
    GlideA(0, eye);
    Turn(0, 0x11C9, 0xE9D6, 0x0500, Lin);
    GlideA(110, eye, Ease);
    Turn(110, 0x10C9, 0xE5D6, 0x0500, Ease);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 0, 0.6f);
    PlayEventSoundOneShot(kStep, 128, 0, 0);
    EV_Wait(20);
    EV_MoveToPointEx(Q702(), -87.0f, 500.0f, 0.0f, 0.45f, 0.1f);
    EV_Wait(110);
    // The 130 frames waited already cover the 110-frame camera move; this also holds the next part
    // back until the robot's own move has ended.
    EV_WaitMoveEnd(Q702());
}

void LooksAround() {
    Q702Plays(Q702LibraryAction(kLooking), kLoop, 8, 0.6f);
    GlideA(0, {-93.1f, 502.19f, 46.57f});
    Turn(0, 0x03C9, 0xE7D6, 0x0500, Lin);
    GlideA(100, {-89.0f, 504.77f, 50.86f}, Ease);
    Turn(100, 0xFFC9, 0xF1D6, 0x0500, Ease);
    EV_Wait(50);
    Q702Plays(Record(Q702EventAction5), kOnce, 16, 0.4f);
    EV_Wait(50);
    GlideA(110, {-80.82f, 518.3f, 52.69f});
    Turn(110, 0xEF5E, 0x0143, 0x0500, Lin);
    // Waits out the motion queued to play once, so the robot is not turned for the next shot in
    // the middle of it.
    EV_WaitMotionQueueEmpty(Q702());
    EV_ClearMotionQueue(Q702());
    EV_SetAngle(Q702(), 0, 0xFED0, 0);
    Q702Plays(Q702LibraryAction(kLooking), kLoop, 0);
    EV_Wait(105);
    Q702Plays(Record(Q702EventAction2), kOnce, 0, 0.8f);
    GlideA(0, {-79.9f, 522.02f, 1.09f});
    Turn(0, 0xDFF8, 0x58D6, 0, Lin);
    GlideA(7, {-79.33f, 522.73f, -1.49f}, Ease);
    EV_Wait(40);
    EV_SetAngle(Q702(), 0, kEv00BDHeading, 0);
    EV_ClearMotionQueue(Q702());
    GlideA(0, {-96.18f, 501.39f, -11.9f});
    Turn(0, 0x17C9, 0xAAD6, 0x1100, Lin);
    GlideA(105, {-101.57f, 510.28f, -12.92f});
    Turn(105, 0x17C9, 0xB7D6, 0x1100, Lin);
    EV_Wait(105);
    GlideA(85, {-97.47f, 513.03f, -12.087f});
    EV_Wait(85);
}

void TheSweep() {
    Place(Q702(), {kEv00BDBackFromX, 501.0f, 0.0f}, kEv00BDHeading);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 8, 0.6f);
    GlideA(0, {-30.7f, 564.8f, -6.5f});
    Turn(0, 0x03C9, 0xA0D6, 0, Lin);
    GlideA(90, {-23.05f, 559.15f, -22.5f});
    Turn(87, 0x07C9, 0xA5D6, 0, Lin);
    EV_Wait(86);
    // Starts at frame 86, four frames before the 90-frame glide ends, so the camera is already
    // swinging when its path changes.
    Turn(114, 0x12C9, 0xDBD6, 0x0400, Ease);
    EV_Wait(4);
    GlideA(130, {-74.2f, 514.2f, 40.34f});
    EV_Wait(130);
    // Only 70 of these 140 frames are waited for here; the rest run on under the first backing
    // steps.
    GlideA(140, {-103.95f, 500.2f, 23.16f});
    Turn(140, 0x11C9, 0xD0D6, 0x0400, Lin);
    EV_Wait(70);
}

void BacksAway() {
    EV_PlayVoiceAfter(kVoice);
    EV_MsgShow(Ev00BDLines.Line(0));
    // Each x is worked out from k, not from the last position, so step 0 is where TheSweep put the
    // robot, at height 501, and nothing jumps. With the table's 47 heights the steps take 46 * 2 +
    // 4 = 96 frames.
    for (int k = 0; k < kEv00BDBackSteps; ++k) {
        EV_SetPosition(Q702(), kEv00BDBackFromX - kEv00BDBackStep * static_cast<float>(k),
                       Ev00BDBackStepHeights[static_cast<std::size_t>(k)], 0.0f);
        // The walking loop begun in TheSweep plays until here, so the change to looking starts
        // while two steps are still to come.
        if (k == kEv00BDBackSteps - 3) Q702Plays(Q702LibraryAction(kLooking), kLoop, 12, 0.4f);
        EV_Wait(k == kEv00BDBackSteps - 1 ? 4 : 2);
    }
    GlideA(80, {-102.3f, 501.04f, 22.43f});
    Turn(80, 0x11C9, 0xD0D6, 0x0400, Lin);
    EV_Wait(90);
    Q702Plays(Record(Q702EventAction9), kLoop, 12, 1.1f);
    EV_Wait(1);
    GlideA(0, {-76.9f, 526.7f, 0.0f});
    Turn(0, 0xDEC9, 0x3FD6, 0, Lin);
    GlideA(140, {-80.38f, 523.1f, 0.0f});
    EV_Wait(95);
    EV_MsgClose();
    EV_Wait(100);
}

// Played or skipped, the factory goes and the robot is left in the ship's
// interior, near where its next scene starts.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_FreeRobotFactoryScene();
    FreeTaskRef(Ev00BD.fade);
    PlaceQ702ToStay(kEv00BDLeftAt, kEv00BDLeftHeading);
    // Set after the placing, which is given a heading only, to add the angle about x.
    EV_SetAngle(Q702(), kEv00BDLeftAngleX, kEv00BDLeftHeading, 0);
    FreeTaskRef(Ev00BD.floor);
    FreeEventSoundSlots();
    EV_Wait(1);
}

} // namespace

void Ev00BDMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the references first, so a skip before WalksIn has filled them leaves CleanUp
        // nothing stale to free.
        ClearEventWork(Ev00BD);
        WalksIn();
        LooksAround();
        TheSweep();
        BacksAway();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00BDHeader = {Ev00BDMain, Packs};

void BindEv00BD() {
    // The texture list is looked up by name when this runs, so the table cannot be constant; the
    // null pair after it ends the list.
    Packs[0] = {"PVMQ701FACTORY", ProgramTexlist("PVMQ701FACTORY")};
    Packs[1] = {nullptr, nullptr};
}
