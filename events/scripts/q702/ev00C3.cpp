// The damaged memory.
#include "events/scripts/q702/ev00C3.h"

#include "core/flow/sound_sets.h"
#include "core/thread.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a scripted robot scene or cleans up after it, as the mode given to Ev00C3Main says. Play
// runs four beats in order, HighUp, TheFlashes, TheWayDown and TheLanding, which pace themselves
// with waits and pass sprites and fades on through the shared Ev00C3 work. Tables built at compile
// time supply the recorded walk and the flight path. CleanUp may follow a skip partway through, so
// it releases whatever the beats may have made and settles the robot at a fixed place. BindEv00C3
// supplies the texture list the sprites draw from.
Ev00C3Work Ev00C3;

// The \x07 stands in a literal of its own because a hex escape swallows the hex digits after it:
// joined to "Dr." it would read as \x07D.
constexpr EventMessageTable<3> Ev00C3Lines = EnglishInEverySlot<3>({
    "\x07" "Dr. Graxol... now an enemy.\nMaster registration deleted.", // 0 Q-702, voice 1301
    "\x07" "The Q series robots...\nare my friends.",                     // 1 Q-702, voice 1302
    "\x07" "I must save them.",                                          // 2 Q-702, voice 1303
});
static_assert(Ev00C3Lines.AllCentred());

namespace {

// The walk wavers a little from pass to pass about a steady push.
constexpr std::array<PadInputRecord, kEv00C3WalkFrames> MakeWalk() {
    std::array<PadInputRecord, kEv00C3WalkFrames> out{};
    for (int k = 0; k < kEv00C3WalkFrames; ++k) {
        // Worked example: k = 20 gives 59 + (140 + 1) % 23 = 62 here and 228 + (220 + 2) % 25 =
        // 250 below. The strength passes 127, so it needs the unsigned byte.
        const int direction = 59 + (k * 7 + k / 13) % 23;  // 59-81
        const int strength = 228 + (k * 11 + k / 7) % 25;  // 228-252
        out[static_cast<std::size_t>(k)] = {0x04, static_cast<int8_t>(direction), static_cast<uint8_t>(strength)};
    }
    return out;
}

constexpr Vec3 kPathFrom = {425.03f, 667.0f, 506.1f}, kPathTo = {-106.73f, 76.0f, 906.38f};

// Evenly along a straight way down, each point turned (19, 27, 28).
constexpr std::array<ActorPathPoint, kEv00C3PathPoints> MakePath() {
    std::array<ActorPathPoint, kEv00C3PathPoints> out{};
    for (int k = 0; k < kEv00C3PathPoints; ++k) {
        // Dividing by the count less one puts the last point exactly on kPathTo. The middle one, k
        // = 97 of 194, gives t = 0.5 and a height of 371.5.
        const float t = static_cast<float>(k) / static_cast<float>(kEv00C3PathPoints - 1);
        out[static_cast<std::size_t>(k)] = {19, 27, 28, 0, kPathFrom.x + (kPathTo.x - kPathFrom.x) * t,
                                            kPathFrom.y + (kPathTo.y - kPathFrom.y) * t,
                                            kPathFrom.z + (kPathTo.z - kPathFrom.z) * t};
    }
    return out;
}

constexpr std::array<ActorPathPoint, kEv00C3PathPoints> kPathPoints = MakePath();

} // namespace

// The header's extern declaration gives this table external linkage, which a constexpr variable
// would otherwise lack.
constexpr std::array<PadInputRecord, kEv00C3WalkFrames> Ev00C3WalkRecords = MakeWalk();
const PadInputList Ev00C3Walk = {Ev00C3WalkRecords.data(), kEv00C3WalkFrames};
const ActorPath Ev00C3Path = {kEv00C3PathPoints, kPathPoints.data()};

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 104, kSlots = 5, kMusic = 91, kFirstVoice = 1301;
constexpr int32_t kFlashSound = 1334, kRedSound = 1335;
constexpr int32_t kFlying = 49; // ___Q702_ACTIONS entry
// The fifth sprite shows texture 1 again. It has its own slot, so TheWayDown can fade it apart
// from the second.
constexpr uint16_t kPictureTextures[kEv00C3Pictures] = {0, 1, 2, 3, 1};
constexpr auto Ease = EventCurve::Cosine;

TexList PictureList;
TexPackTableEntry Packs[2];

Task* Picture(int k) { return Ev00C3.pictures[k]; }
void ScanLines(uint8_t alpha) { EV_CreateScanlineFx(alpha, 0, 80, 85, 5); }
void Say(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00C3Lines.Line(static_cast<std::size_t>(line)));
}
// A picture up, held `hold` passes, and down.
void Flash(int k, int32_t fade, int32_t hold) {
    // `hold` counts from the start of the fade in: fade 15 with hold 22 leaves 7 passes at full.
    // There is no wait after the fade down, so the next picture rises while this one falls.
    PlayEventSoundOneShot(kFlashSound, 128, 0, 0);
    EV_FadeScreenSprite(Picture(k), 0.9f, fade);
    EV_Wait(hold);
    EV_FadeScreenSprite(Picture(k), 0.0f, fade);
}

void HighUp() {
    StartQ702Scene();
    EV_CreateScreenNoiseB();
    // A step of 1.0 makes the cover black at once, hiding the loading, placing and camera set-up
    // below.
    Ev00C3.blackCover = EV_CreateScreenFade(1.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    Place(Q702(), kEv00C3High, kEv00C3HighHeading);
    EV_CameraMoveA(Ease, 0, 253.94f, 1841.0f, -608.45f);
    EV_CameraMoveB(Ease, 0, 0x0800, 0x3597, 0x0700);
    for (int k = 0; k < kEv00C3Pictures; ++k) {
        Ev00C3.pictures[k] = EV_CreateScreenSprite(&PictureList, 1);
        EV_SetScreenSpriteParam(Picture(k), kPictureTextures[k]);
        // Depths run from -2.14 to -2.10, so no two pictures share one.
        EV_SetScreenSpriteDepth(Picture(k), -2.14f + 0.01f * static_cast<float>(k));
    }
    EV_ClearMotionQueue(Q702());
    // The recording plays on its own thread, so the robot keeps walking through the waits here and
    // on into TheFlashes.
    EV_StartThread(0, &Ev00C3Walk);
    EV_Wait(7);
    // Clearing takes 60 steps, so the view is still brightening when the camera starts to follow
    // 40 passes later.
    if (Ev00C3.blackCover.get()) EV_SetScreenFadeStep(Ev00C3.blackCover, -1.0f / 60.0f);
    EV_Wait(40);
    EV_CameraFollowTask(Q702());
    EV_Wait(90);
}

void TheFlashes() {
    for (int k = 0; k < 4; ++k) {
        PlayEventSoundOneShot(kFlashSound, 128, 0, 0);
        ScanLines(192);
        EV_FadeScreenSprite(Picture(k), 0.9f, 40);
        EV_Wait(70);
        EV_FadeScreenSprite(Picture(k), 0.0f, 30);
        EV_FreeScanlineFx();
        // The fade down takes 30 passes. After the first three pictures the next one starts 10
        // passes early; the fourth is given its full 30.
        EV_Wait(k == 3 ? 30 : 20);
    }
    ScanLines(192);
    struct Round {
        int32_t fade, hold;
    };
    // The holds add up to 50 a picture, so the six rounds over four pictures take 200 passes.
    for (const Round r : {Round{15, 22}, Round{1, 12}, Round{1, 7}, Round{1, 5}, Round{1, 2}, Round{1, 2}})
        for (int k = 0; k < 4; ++k) Flash(k, r.fade, r.hold);
    for (int k = 0; k < 3; ++k) Flash(k, 1, 2);
    PlayEventSoundOneShot(kFlashSound, 128, 0, 0);
    // Raised outside Flash, the fourth picture stays up until TheWayDown takes it down.
    EV_FadeScreenSprite(Picture(3), 0.9f, 1);
    // The red flash, held, and the static cut them off.
    Ev00C3.redFlash = EV_CreateScreenFade(1.0f / 12.0f, 0.1f, 1.0f, 0.0f, 0.0f);
    if (Ev00C3.redFlash.get()) EV_SetScreenFadeDepth(Ev00C3.redFlash, -1.3f);
    EV_Wait(3);
    PlayEventSoundOneShot(kRedSound, 60, 0, 0);
    // After 3 passes at a twelfth each, a zero step freezes the red at about a quarter strength.
    if (Ev00C3.redFlash.get()) EV_SetScreenFadeStep(Ev00C3.redFlash, 0.0f);
    EV_SetScreenNoise(56, 150);
    EV_Wait(57);
    EV_FreeScanlineFx();
}

void TheWayDown() {
    SetMusic(kMusic);
    EV_SetGroundFlags(Q702(), 0);
    EV_CameraFollowOff();
    EV_Wait(1);
    EV_MoveAlongPath(Q702(), &Ev00C3Path, 0.495f, 1);
    Q702Plays(Q702LibraryAction(kFlying), kLoop, 0);
    EV_CameraMoveA(Ease, 0, 414.56f, 671.025f, 523.9f);
    EV_CameraMoveB(Ease, 0, 0x1700, 0xF400, 0);
    GlideA(100, {287.85f, 520.338f, 647.14f});
    // The camera has already cut to the new view, so the red and the picture go together and
    // uncover it.
    if (Ev00C3.redFlash.get()) EV_SetScreenFadeStep(Ev00C3.redFlash, -1.0f);
    EV_FadeScreenSprite(Picture(3), 0.0f, 1);
    Say(0);
    EV_Wait(60);
    GlideA(42, {282.57f, 508.956f, 656.4f});
    EV_CameraMoveB(EventCurve::Linear, 30, 0xE100, 0x4800, 0xFF00);
    EV_Wait(30);
    GlideA(225, {-0.56f, 200.566f, 852.67f});
    EV_Wait(43);
    EV_MsgClose();
    // Its friends.
    Say(1);
    EV_Wait(33);
    PlayEventSoundOneShot(kFlashSound, 128, 0, 0);
    ScanLines(128);
    // The picture is at full when this beat ends, so the cut in TheLanding happens behind it and
    // the fade down reveals the new shot.
    EV_FadeScreenSprite(Picture(4), 1.0f, 40);
    EV_Wait(40);
    EV_FadeScreenSprite(Picture(4), 0.0f, 40);
    EV_FreeScanlineFx();
}

void TheLanding() {
    EV_CameraMoveA(EventCurve::Linear, 0, -148.4f, 70.0f, 894.5f);
    EV_CameraMoveB(EventCurve::Linear, 0, 0x0E00, 0x9A00, 0);
    GlideA(110, {-154.9f, 66.8f, 889.96f});
    // The path and the looping flight motion are dropped before the robot is placed, or they could
    // go on acting on it at the landing spot.
    EV_ClearPathQueue(Q702());
    EV_ClearMotionQueue(Q702());
    Place(Q702(), kEv00C3Landed, kEv00C3LeftHeading);
    EV_Wait(35);
    Say(2);
    EV_Wait(85);
    EV_MsgClose();
    // The voice may outlast its message, and CleanUp should not cut it off.
    EV_WaitVoiceEnd();
    EV_Wait(5);
}

// Skipped anywhere, the walk no longer fed, the robot is left where the
// played scene leaves it; whatever the pictures and flashes were doing goes.
void CleanUp() {
    // Skipped in the walk, the recording's thread would go on feeding pad 0
    // through the clean-up (a skip starts the scene's thread over, its
    // children kept) and turn the robot at its place: it ends here.
    KillChildThreads(CurrentThread);
    EV_CameraOff();
    EV_EnableControl();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    for (EventTaskRef& p : Ev00C3.pictures) FreeTaskRef(p);
    FreeTaskRef(Ev00C3.redFlash);
    FreeTaskRef(Ev00C3.blackCover);
    EV_FreeScanlineFx();
    EV_FreeScreenNoise();
    FreeEventSoundSlots();
    // This comes last, once the pad recording and the carries have been stopped, so they cannot
    // move the robot off its final place.
    SettleQ702At(kEv00C3LeftAt, kEv00C3LeftHeading);
}

} // namespace

void Ev00C3Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // References left from an earlier run are emptied first, since CleanUp frees whatever the
        // work holds.
        ClearEventWork(Ev00C3);
        HighUp();
        TheFlashes();
        TheWayDown();
        TheLanding();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00C3Header = {Ev00C3Main, Packs};

// Must run before the packs are loaded from the header. The entry with a null name ends the list.
void BindEv00C3() {
    Packs[0] = {"ICM00C3", &PictureList};
    Packs[1] = {nullptr, nullptr};
}
