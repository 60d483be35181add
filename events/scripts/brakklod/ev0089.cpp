// Brakklod back in Orlumbra, wondering about Zibex.
#include "events/scripts/brakklod/ev0089.h"

#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

Ev0089Work Ev0089;

// Both Brakklod's, a voice each.
constexpr EventMessageTable<2> Ev0089Lines = EnglishInEverySlot<2>({
    "\x07" "Why would Zibex be after the great gem?", // 0 voice 1061
    "\x07" "I had better find out, and soon.",        // 1 voice 1062
});
static_assert(Ev0089Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 67, kFirstVoice = 1061;
constexpr int32_t kStands = 82; // his library's standing breath
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Cut = EventCurve::Linear;

Task* Brakklod() { return BrakklodPlayer(); }
void Shot(int32_t frames, Vec3 at, int32_t ax, int32_t ay) {
    EV_CameraMoveA(Cut, frames, at.x, at.y, at.z);
    EV_CameraMoveB(Cut, frames, ax, ay, 0);
}
void Says(int32_t line, const char* face) {
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), face);
    EV_PlayVoiceAfter(kFirstVoice + line);
    // The line shows and the scene goes straight on.
    EV_MsgShowTimed(0, Ev0089Lines.Line(static_cast<std::size_t>(line)));
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    PlaceBrakklod(kEv0089WalkFrom, kEv0089StartHeading);
    EV_MoveToPointEx(Brakklod(), kEv0089WalkTo.x, kEv0089WalkTo.y, kEv0089WalkTo.z, kEv0089WalkSpeed,
                     kEv0089WalkAcceleration);
    EV_Wait(1);
}

void HeWonders() {
    constexpr Vec3 kView = {134.03f, 1.97f, 709.38f};
    Shot(0, kView, 0x0C19, 0x5EC5);
    EV_Wait(10);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodEvMotion(3), BrakklodSceneTexlist(), 1.0f, kLoop, 0);
    Says(0, "CED");
    EV_Wait(50);
    Shot(50, kView, 0x0E19, 0x4CC5);
    EV_Wait(50);
}

void HeResolves() {
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 1.0f, kLoop, 16);
    EV_Wait(1);
    Shot(0, {114.03f, 3.63f, 701.07f}, 0x0B25, 0x84AC);
    EV_Wait(60);
    Says(1, "EBC");
    EV_Wait(70);
    EV_Wait(70);
    EV_MsgClose();
    EV_Wait(10);
}

// Played or skipped he stands at the end of his walk, turned along it
// (the walk's own end may not have come yet).
void CleanUp() {
    EV_StopPlayer(0);
    // A walk cut short by a skip would turn him on toward its point for
    // the frame waited: he is placed after it.
    EV_MoveOff(Brakklod());
    PlaceBrakklod(kEv0089WalkTo, kEv0089EndHeading);
    EV_Wait(1);
    PlaceBrakklod(kEv0089WalkTo, kEv0089EndHeading);
    HandBackControl();
}

// No packs of its own: Brakklod's are the player's.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0089Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0089);
        Opening();
        HeWonders();
        HeResolves();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0089Header = {Ev0089Main, Packs};

void BindEv0089() { BindBrakklodSceneKit(); }
