// The rescue report.
#include "events/scripts/q702/ev00C5.h"

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short report scene with one robot, or cleans up after it, by the mode given to
// Ev00C5Main. TheReport speaks two lines over cuts and glides, TheMemory flashes a picture, and
// TheConclusion speaks the last line and moves the robot to where CleanUp will also settle it. The
// picture sprite is the one task kept in the shared work, and BindEv00C5 supplies its texture
// list.
Ev00C5Work Ev00C5;

constexpr EventMessageTable<3> Ev00C5Lines = EnglishInEverySlot<3>({
    "\x07" "Q-703 and Q-704 rescued.\nRescue complete.",        // 0 Q-702, voice 1304
    "\x07" "Q-705 and Q-701:\nwhereabouts unknown.",            // 1 Q-702, voice 1305
    "\x07" "They may be aboard\nthe Skarnhold.",                // 2 Q-702, voice 1306
});
static_assert(Ev00C5Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kSlots = 1, kMusic = 91, kFirstVoice = 1304, kFlashSound = 1333;
constexpr int32_t kWaiting = 0, kNodding = 1, kAttentive = 2, kTurning = 4; // ___Q702_ACTIONS entries

TexList PictureList;
TexPackTableEntry Packs[2];

// Each line shows at once, its voice after the one before it.
void Say(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev00C5Lines.Line(static_cast<std::size_t>(line)));
}

void TheReport() {
    InitEventSoundSlots(kSlots);
    StartQ702Scene();
    SetMusic(kMusic);
    Place(Q702(), kEv00C5At, kEv00C5Heading);
    // The turn replaces whatever was playing. The waiting loop is queued behind it and blends in
    // over 8 once the turn has run.
    Q702Plays(Q702LibraryAction(kTurning), kOnce, 0, 1.0f, true);
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 8);
    Cut({-1865.67f, -296.15f, 1611.39f}, 0xEC16, 0x5E8C);
    Say(0);
    EV_Wait(50);
    Cut({-1905.32f, -337.4f, 1686.67f}, 0xFD16, 0x398C);
    // The glide is longer than its shot: 130 + 1 + 80 = 211 passes go by before the next cut, so
    // the camera is still moving when the view changes.
    GlideA(280, {-1898.54f, -337.4f, 1644.2f});
    EV_Wait(130);
    Q702Plays(Q702LibraryAction(kNodding), kOnce, 8);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kAttentive), kLoop, 8);
    EV_Wait(80);
    Say(1);
    Cut({-1923.25f, -334.98f, 1667.65f}, 0xFD16, 0x418C);
    GlideA(200, {-1923.66f, -334.98f, 1656.95f});
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 24);
    EV_Wait(100);
    Q702Plays(Record(Q702EventAction1), kOnce, 16);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 8);
    EV_Wait(120);
    // The message stays up until its voice has finished, however long the recording is.
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(20);
}

void TheMemory() {
    // Slot 0 is the single slot that TheReport set up. CleanUp frees it.
    StartEventSound(0, kFlashSound, 1800);
    Ev00C5.picture = EV_CreateScreenSprite(&PictureList, 0);
    EV_CreateScanlineFx(192, 0, 80, 85, 5);
    EV_FadeScreenSprite(Ev00C5.picture, 1.0f, 16);
    // The 46 passes include the 16 of the fade in, leaving 30 at full.
    EV_Wait(46);
    EV_FadeScreenSprite(Ev00C5.picture, 0.0f, 16);
    EV_FreeScanlineFx();
    // The first wait lets the fade out finish; the second holds the plain view.
    EV_Wait(16);
    EV_Wait(40);
}

void TheConclusion() {
    // Position and angle both move over 10 passes, so the camera arrives as one movement.
    GlideA(10, {-1910.84f, -353.59f, 1653.88f});
    EV_CameraMoveB(EventCurve::Linear, 10, 0x1216, 0x418C, 0);
    Q702Plays(Record(Q702EventAction2), kOnce, 8, 0.2f);
    Say(2);
    EV_Wait(50);
    Cut({-1950.78f, -335.74f, 1680.91f}, 0xFF4A, 0xE1D8);
    GlideA(100, {-1948.08f, -335.81f, 1677.95f});
    // Placed just after the cut, where the jump is not seen as movement. It is the spot CleanUp
    // uses, so a scene played to its end does not shift the robot again.
    Place(Q702(), kEv00C5LeftAt, kEv00C5LeftHeading);
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 16, 1.0f, true);
    EV_Wait(90);
    EV_MsgClose();
}

void CleanUp() {
    EV_StopPlayer(0);
    SettleQ702At(kEv00C5LeftAt, kEv00C5LeftHeading);
    EV_CameraOff();
    EV_EnableControl();
    // A skip during TheReport comes before the picture is made, so the reference may still be
    // empty here.
    FreeTaskRef(Ev00C5.picture);
    FreeEventSoundSlots();
}

} // namespace

void Ev00C5Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Emptied before the beats run, so CleanUp never meets a picture from an earlier run.
        ClearEventWork(Ev00C5);
        TheReport();
        TheMemory();
        TheConclusion();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00C5Header = {Ev00C5Main, Packs};

// Sprites and loader share PictureList by address, so it has to be static. The null entry closes
// the list.
void BindEv00C5() {
    Packs[0] = {"ICM00C5", &PictureList};
    Packs[1] = {nullptr, nullptr};
}
