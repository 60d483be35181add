// Brakklod sets the pieces at the shrine and sees Q-702 pass.
#include "events/scripts/brakklod/ev0091.h"


#include "characters/q702/q702.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a timed cutscene as nine steps called one after another, with waits inside the steps
// setting the pace of camera, motion, sound and text. The steps lean on what earlier ones left:
// the airship model, the hum in sound slot 1 and Q-702 are made in Opening and used much later,
// and the fade held in Ev0091 is steered by several steps. Small wrappers turn positions into the
// event calls and tie a face, a voice and a line together. The clean-up mode runs apart from the
// steps and takes down what they made, so anything new that a step creates needs its counterpart
// there.
Ev0091Work Ev0091;

// All Brakklod's; line 7 goes on in line 6's voice.
constexpr EventMessageTable<14> Ev0091Lines = EnglishInEverySlot<14>({
    "\x07" "I'm... back at the altar?",                   // 0 voice 1111
    "\x07" "What just happened to me?",                   // 1 voice 1112
    "\x07" "Wait... now I remember.",                     // 2 voice 1113
    "\x07" "The broken pieces of the\ngreat gem!",        // 3 voice 1114
    "\x07" "I must set them back\nwhere they belong.",    // 4 voice 1115
    "\x07" "It's still not whole...",                     // 5 voice 1116
    "\x07" "I have to find the rest\nof the pieces,",     // 6 voice 1117
    "\x07" "wherever they may be.",                       // 7 voice 1117 goes on
    "\x07" "That's Graxol's flying fortress!",            // 8 voice 1118
    "\x07" "The rest of the pieces\nmust be there.",      // 9 voice 1119
    "\x07" "But where is that ship now?",                 // 10 voice 1120
    "\x07" "That's one of Graxol's robots!",              // 11 voice 1121
    "\x07" "I'll follow it back to\nGraxol's base.",      // 12 voice 1122
    "\x07" "Graxol, I'm coming for you!",                 // 13 voice 1123
});
static_assert(Ev0091Lines.AllCentred());

namespace {

// kSlots is how many event sound slots Opening sets up; the scene itself starts sounds in slot 1
// and stops slot 2, so the count must stay above those.
constexpr int32_t kSoundSet = 101, kSlots = 4, kFirstMusic = 67, kLaterMusic = 91;
constexpr int32_t kHum = 760, kChime = 1334, kBurst = 1335, kRobotSteps = 1336, kRobotCall = 1337, kRise = 1338;
constexpr int32_t kLongSound = 1800;
constexpr int32_t kClimbs = 56, kStands = 82, kWalks = 83; // his library's actions
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr uint32_t kGlowBright = 0xFF50DC50u, kGlowDim = 0x00325A32u;

// Two packs and an empty entry to close the list. Filled in by BindEv0091, so a further pack needs
// the size raised as well.
TexPackTableEntry Packs[3];

Task* Brakklod() { return BrakklodPlayer(); }
// Looks the slot up at every call instead of keeping a pointer, so it must not be used once the
// player has been removed from the slot.
Task* Q702() { return EV_GetPlayer(kEv0091Q702Slot); }

// A moves the camera's place and B its angles, each with its own curve and frame count, so the two
// can overlap or end at different times. CameraShot gives both at once.
void A(uint8_t curve, int32_t frames, Vec3 at) { EV_CameraMoveA(curve, frames, at.x, at.y, at.z); }
void B(uint8_t curve, int32_t frames, int32_t ax, int32_t ay, int32_t az = 0) {
    EV_CameraMoveB(curve, frames, ax, ay, az);
}
// Zero frames make it a jump; the moves that follow a Cut start from the place and angles given
// here.
void Cut(Vec3 at, int32_t ax, int32_t ay, int32_t az = 0) { CameraShot(Ease, 0, at, ax, ay, az); }
constexpr auto Plays = BrakklodPlaysMotion;
constexpr auto Does = BrakklodDoesAction;
constexpr auto Face = BrakklodNewFace;
void Walk(Vec3 to, float a, float b) { EV_MoveToPointEx(Brakklod(), to.x, to.y, to.z, a, b); }
int32_t VoiceOf(int32_t line) { return 1111 + line - (line >= 8 ? 1 : 0); }
// Face, voice and line; `wait` waits the voice out.
void Says(const char* face, int32_t line, bool wait = true) {
    Face(face);
    EV_PlayVoiceAfter(VoiceOf(line));
    EV_MsgShow(Ev0091Lines.Line(static_cast<std::size_t>(line)));
    if (wait) EV_WaitVoiceEnd();
}
void Glow(Vec3 at, int32_t perFrame, int32_t size, float speed, float spread) {
    EmitBits(at, perFrame, size, speed, spread, kGlowBright, kGlowDim);
}
// Does nothing while no fade is held, so the steps can call it without testing first.
void FadeStep(float step) {
    if (Ev0091.fade) EV_SetScreenFadeStep(Ev0091.fade, step);
}

// Steps 1 to 4: the frame, Q-702 out of sight, the small fortress, white.
void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    // The gem must be seen in pieces here, whatever the story flag held before; TheBurst moves it
    // on to kEv0091GemSet.
    SetEventFlagByte(kMasterGemStoryFlag, kEv0091GemInPieces);
    PlaceBrakklod({-3.40f, -247.00f, 2469.60f}, 0x8900);
    // Made this early but left far from the first shots; TheRobot places him where he is needed.
    EV_CreatePlayer(kEv0091Q702Slot, Q702Main, -37.30f, -238.00f, 1973.00f, 0, 0, 0);
    EV_Wait(1);
    const Vec3 at = kEv0091AirshipAt;
    constexpr float s = kEv0091AirshipScale;
    EV_CreateModelSlot(at.x, at.y, at.z, 0, 0xAD00, 0, s, s, s, FortressFromAfar(), FortressFromAfarTexlist(),
                       kEv0091AirshipSlot);
    EV_SetModelSlotParam(kEv0091AirshipSlot, FortressFromAfarMotion(), 0);
    EV_SetModelSlotMotion(kEv0091AirshipSlot, 0, 1.0f, -1);
    StartEventSound(1, kHum, 90);
    // The step is far too small to change 0.95, so the white holds through the wait of 30 until
    // FadeStep below gives it a real step down.
    Ev0091.fade = EV_CreateScreenFade(-1.0e-12f, 0.95f, 1.0f, 1.0f, 1.0f);
    EV_Wait(30);
    FadeStep(-0.018f);
    SetMusic(kFirstMusic);
    EV_Wait(1);
}

// Shots 1 to 5: before the altar, he remembers the pieces.
void HeRemembers() {
    Cut({-124.20f, -211.40f, 2455.60f}, 0xF800, 0xD615);
    CameraShot(Ease, 150, {-80.90f, -211.70f, 2527.60f}, 0xF700, 0xDA15, 0);
    // Two frames longer than the camera move, so the shot comes to rest before the cut.
    EV_Wait(152);
    Face("LKL");
    Cut({-9.40f, -244.50f, 2463.20f}, 0x0720, 0x9E15);
    A(Lin, 80, {-9.00f, -242.00f, 2462.80f});
    EV_Wait(100);
    Face(nullptr);
    EV_Wait(1);
    // The heading one turn above 0xFD70: the camera takes it as 0xFD70.
    Cut({-3.70f, -241.90f, 2480.00f}, 0xF150, 0x1FD70);
    A(Ease, 180, {-4.07f, -243.50f, 2499.90f});
    // Taken from 0xFD70, this turns the heading by just 0x100, about 1.4 degrees, in 140 frames,
    // while the place goes on moving for 180.
    B(Lin, 140, 0x0C50, 0xFE70);
    EV_Wait(60);
    Says("CCCECCC0", 0);
    EV_Wait(60);
    Face(nullptr);
    Cut({6.00f, -240.73f, 2455.80f}, 0x024F, 0x667A, 0xFF00);
    A(Ease, 140, {3.00f, -240.40f, 2460.10f});
    Says("CCCECCC0", 1);
    Face(nullptr);
    EV_Wait(50);
    Plays(10, 1.0f, kLoop, 16);
    Says("EECECC0", 2);
    Face(nullptr);
    EV_Wait(20);
    Cut({-28.45f, -244.00f, 2483.50f}, 0x084F, 0xD57A, 0xFF00);
    CameraShot(Ease, 150, {-23.70f, -244.10f, 2487.20f}, 0x094F, 0xEE7A, 0xFF00);
    Says("CCDCDDDCCECC0", 3);
    Says("CCDCDCCC0", 4);
    Face(nullptr);
    EV_MsgClose();
    EV_Wait(34);
}

// Steps 10 to 13: up to the altar; the ring of pieces and the green glow.
void HeSetsThePieces() {
    constexpr Vec3 kAltarFoot = {-2.87f, -158.00f, 2201.90f};
    PlaceBrakklod({-4.40f, -157.00f, 2252.50f}, 0x8000);
    // Empties the queue of the looping motion from the last shot before the climb is put in.
    EV_ClearMotionQueue(Brakklod());
    Does(kClimbs, 1.0f, kLoop, 0);
    Walk(kAltarFoot, 0.4f, 0.07f);
    Cut({-8.79f, -141.10f, 2301.30f}, 0xF84F, 0xFC7A);
    A(Lin, 20, {-8.65f, -135.30f, 2301.30f});
    EV_Wait(20);
    // Same target as before, 20 frames on, with other move values: he keeps heading for the altar
    // foot but moves there differently.
    Walk(kAltarFoot, 0.5f, 1.0f);
    EV_Wait(20);
    Cut({23.94f, -158.00f, 2227.20f}, 0x074F, 0x187A, 0x0200);
    A(Lin, 60, {23.94f, -156.00f, 2227.20f});
    // Waits for the walk itself, not a count of frames, so he does not take up the standing action
    // before he has arrived.
    EV_WaitMoveEnd(Brakklod());
    Does(kStands, 0.9f, kLoop, 8);
    EV_Wait(20);

    Cut({-7.45f, -153.60f, 2195.70f}, 0xFA4F, 0x9B7A, 0xFF00);
    CameraShot(Lin, 90, {-5.57f, -150.67f, 2194.76f}, 0xFC4F, 0x8E7A, 0);
    Plays(1, 1.0f, kLoop, 16);
    EV_Wait(90);
    // Keeps the angles of the shot before and shifts the place alone. The waits of 20 and 60 below
    // come to 80 of these 100 frames before B begins to turn the view.
    CameraShot(Lin, 100, {-6.60f, -150.40f, 2192.00f}, 0xFC4F, 0x8E7A, 0);
    EV_Wait(20);
    SetsThePiecesAtTheAltar(kEv0091Pieces);
    EV_Wait(60);
    B(Lin, 40, 0x304F, 0xBB7A, 0x0E00);
    EV_Wait(40);
}

// Steps 14 to 15: the burst of light; the gem partly whole.
void TheBurst() {
    Cut({44.57f, -14.40f, 2195.70f}, 0xD54F, 0x1E7A);
    CameraShot(Ease, 120, {-17.45f, -150.90f, 2223.00f}, 0x044F, 0xF57A, 0);
    // Ends 20 frames before the camera move does, so the burst goes off while the view is still
    // closing in.
    EV_Wait(100);
    StopEventSound(2);
    PlayEventSoundOneShot(kBurst, 128, 0, 0);
    PlayEventSoundOneShot(kChime, 120, 0, 0);
    Glow({-3.52f, -136.00f, 2151.00f}, 2, 12, 2.0f, 5.0f);
    // Whitens the screen again with the fade made in Opening. Counted once a frame, 0.028 over the
    // 40 frames comes to 1.12, more than the full range, so the gem's look changes behind the
    // white. A smaller step or a shorter wait would let the change show.
    FadeStep(0.028f);
    EV_Wait(40);
    SetEventFlagByte(kMasterGemStoryFlag, kEv0091GemSet);
    EV_Wait(20);
    FadeStep(-0.022f);
    EV_Wait(20);

    Cut({1.76f, -153.80f, 2193.46f}, 0x084F, 0x697A);
    A(Lin, 80, {0.76f, -153.00f, 2195.13f});
    EV_Wait(80);
    // Ends the glow's bits once the close shot is over; CleanUp does the same for a scene skipped
    // before this.
    EV_FreeMurkoBitEmitter();
    Plays(10, 0.9f, kLoop, 8);
    CameraShot(Lin, 10, {-0.20f, -152.50f, 2196.66f}, 0x144F, 0x6A7A, 0);
    EV_Wait(45);
    Plays(3, 0.9f, kLoop, 4);
    EV_Wait(10);
}

// Steps 16 to 18: still incomplete; the small fortress rises.
void StillIncomplete() {
    Cut({24.60f, -125.70f, 2169.60f}, 0xDB4F, 0x447A);
    A(Lin, 80, {20.76f, -123.20f, 2163.00f});
    Walk({-2.48f, -157.00f, 2185.40f}, 0.4f, 0.1f);
    // Not waited for, so he speaks as he walks; the end of the walk sets the pace instead.
    Says("CCDCDCCC0", 5, false);
    Face(nullptr);
    EV_WaitMoveEnd(Brakklod());
    Does(kStands, 1.0f, kLoop, 8);
    EV_Wait(30);
    Cut({-7.30f, -149.30f, 2187.80f}, 0x0A4F, 0xFB7A);
    EV_Wait(80);

    Cut({23.00f, -150.98f, 2192.00f}, 0x024F, 0x277A);
    A(Ease, 120, {19.60f, -150.98f, 2197.00f});
    Says("CCDCDCCC0", 6, false);
    EV_Wait(40);
    // Only the text changes here: voice 1117 is still speaking, so Says would be wrong for this
    // line. The wait for the voice comes after it and covers both lines.
    EV_MsgShow(Ev0091Lines.Line(7));
    EV_WaitVoiceEnd();
    Face(nullptr);
    CameraShot(Ease, 30, {19.60f, -150.98f, 2197.00f}, 0x084F, 0x1F7A, 0);
    const Vec3 at = kEv0091AirshipAt;
    // Lifts the model straight up by 21, from y -160.6 to -139.6. The wait of 60 below matches
    // kEv0091AirshipRiseFrames by value, so change the two together.
    EV_SetMoveObj(EV_GetModelSlot(kEv0091AirshipSlot), at.x, at.y, at.z, at.x, at.y + kEv0091AirshipRise, at.z,
                  kEv0091AirshipRiseFrames);
    EV_Wait(60);
    PlayEventSoundOneShot(kRise, 128, 0, 0);
    EV_Wait(60);
}

// Steps 19 to 22: the fortress seen; the rest must be there.
void TheFortress() {
    Cut({-1.58f, -153.40f, 2180.70f}, 0x0E4F, 0x797A);
    B(Ease, 8, 0x184F, 0x777A);
    EV_Wait(30);
    PlaceBrakklod({6.30f, -152.60f, 2173.44f}, 0x8D78);
    Plays(13, 0.6f, kLoop, 8);
    Cut({0.40f, -149.50f, 2183.30f}, 0x0A4F, 0x037A);
    A(Lin, 50, {3.30f, -149.50f, 2183.00f});
    Says("CEEDCDCDCCC0", 8, false);
    EV_CameraPerspective(Lin, 70, 0x2AAB);
    EV_Wait(60);
    Face(nullptr);
    Cut({-1.23f, -145.86f, 2177.00f}, 0x0C4F, 0x027A);
    A(Lin, 80, {-1.469f, -144.60f, 2173.20f});
    EV_Wait(80);
    // One field holds both fades, so the white one is freed before the green one takes its place;
    // otherwise nothing would hold it any more and CleanUp could not reach it.
    FreeTaskRef(Ev0091.fade);
    Ev0091.fade = EV_CreateScreenFade(-0.002f, 0.4f, 0.0f, 0.8f, 0.0f);

    Cut({-14.20f, -137.12f, 2152.93f}, 0xEC4F, 0xC37A, 0x0200);
    EV_CameraPerspective(Ease, 1, 0x3111);
    EV_Wait(1);
    CameraShot(Lin, 160, {-6.783f, -135.87f, 2157.82f}, 0xE74F, 0xD77A, 0x0200);
    EV_Wait(15);
    // Says is not used because this line sets no face and does not wait for the voice: the text
    // stands for 105 frames and is then closed.
    EV_PlayVoiceAfter(VoiceOf(9));
    EV_MsgShow(Ev0091Lines.Line(9));
    EV_Wait(105);
    EV_MsgClose();
    // These calls go straight to the fade, without FadeStep's own test. Counted once a frame,
    // alpha climbs from 0.2 by 0.01 for 50 frames to 0.7, and the step of -0.02 after that needs
    // 35 frames to clear it, which runs on into the next step.
    if (Ev0091.fade) {
        EV_SetScreenFadeColor(Ev0091.fade, 0.0f, 0.05f, 0.0f);
        EV_SetScreenFadeAlpha(Ev0091.fade, 0.2f);
        EV_SetScreenFadeStep(Ev0091.fade, 0.01f);
    }
    EV_Wait(50);
    FadeStep(-0.02f);
}

// Steps 23 and 24: at the field's edge, he does not know where the ship is.
void AtTheFieldsEdge() {
    EV_ClearMotionQueue(Brakklod());
    Does(kWalks, 0.7f, kLoop, 16);
    PlaceBrakklod({-1475.30f, -408.10f, 2126.70f}, kEv0091LeftHeading);
    // The same place and heading that CleanUp uses, so a scene played through and one skipped
    // leave him at the same spot.
    Walk(kEv0091LeftAt, 1.0f, 0.1f);
    Cut({-1540.40f, -398.12f, 2117.60f}, 0x0043, 0xBF08);
    B(Ease, 70, 0x0043, 0xAF08);
    EV_WaitMoveEnd(Brakklod());
    CameraShot(Ease, 70, {-1538.40f, -398.12f, 2118.40f}, 0x0443, 0xAF08, 0);
    Plays(16, 0.6f, kLoop, 16);
    Says("CDCDCDCCC0", 10);
    Face(nullptr);
    EV_MsgClose();
    EV_Wait(40);
    EV_ClearMotionQueue(Brakklod());
    CameraShot(Lin, 0, {-1535.90f, -396.90f, 2125.40f}, 0x054F, 0xCE7A, 0);
    Plays(10, 1.0f, kLoop, 8);
    A(Lin, 4, {-1534.90f, -396.70f, 2125.20f});
    EV_Wait(25);
}

// Steps 25 and 26: the robot goes by; the ground shakes under its steps.
void TheRobot() {
    PlaceTask(Q702(), {-1657.00f, -320.11f, 2108.52f}, 0xFB00, 0xC47A, 0);
    CameraShot(Lin, 0, {-1516.10f, -402.20f, 2132.40f}, 0x0F4F, 0x357A, 0xFF00);
    A(Lin, 90, {-1516.10f, -402.20f, 2131.20f});
    EV_Wait(30);
    StopMusic();
    SetMusic(kLaterMusic);
    EV_Wait(10);
    PlayEventSoundOneShot(kRobotSteps, 60, 0, 0);
    // The x and z that the camera move above is heading for, so the jolts differ in height alone.
    // The waits of 30 and 10 leave that move 40 frames into its 90 when the first jolt takes over.
    constexpr float kX = -1516.10f, kZ = 2131.20f;
    constexpr struct {
        float y;
        int32_t frames;
    } kShake[] = {{-402.20f, 2}, {-403.00f, 2}, {-402.20f, 2}, {-404.00f, 3},
                  {-403.20f, 2}, {-402.20f, 2}, {-403.00f, 3}};
    bool first = true;
    // Waits out each jolt before giving the next, 16 frames in all, dipping at most 1.8 below the
    // resting height of -402.20. The rumble is started once, with the first jolt.
    for (const auto& s : kShake) {
        A(Lin, s.frames, {kX, s.y, kZ});
        if (first) StartRumbleTimed(0, 3);
        first = false;
        EV_Wait(s.frames);
    }
    A(Lin, 20, {kX, -398.20f, kZ});
    EV_CameraLookAtTask(Ease, 30, Q702(), 0.0f, 12.0f, 0.0f, 0);
    EV_LookAtTaskPoint(Brakklod(), Q702(), 0.0f, 0.0f, 0.0f);
    EV_Wait(30);
    EV_MoveToPointEx(Q702(), -1700.00f, -360.00f, 1700.00f, 1.5f, 0.05f);
    EV_Wait(70);
    // Moves only the camera's place: the look set on Q-702 above still aims it, so it needs no
    // angles.
    A(Lin, 0, {-1653.10f, -387.20f, 1850.20f});
    EV_Wait(85);
    // Must come before the next step, whose shots give angles of their own.
    EV_CameraLookOff();
}

// Steps 27 to 30: he will follow it to Graxol's base.
void HeWillFollowIt() {
    EV_SetAngle(Brakklod(), 0x0250, 0xA97A, 0);
    Cut({-1533.50f, -398.40f, 2140.20f}, 0x09E3, 0x0618, 0x0A00);
    A(Ease, 40, {-1528.70f, -398.40f, 2139.80f});
    // Takes slot 1, which the hum was started in, so the two parameter calls below act on the
    // robot's call.
    StartEventSound(1, kRobotCall, kLongSound);
    SetEventSoundParamA(1, 80, 1);
    // Keeps the two settings a frame apart, so that 80 is in force before the change towards 0
    // begins.
    EV_Wait(1);
    SetEventSoundParamA(1, 0, 120);
    Says("GDCDCDCCC0", 11);
    Face(nullptr);
    EV_Wait(90);
    const bool english = SpeechLanguage == 1;
    CameraShot(Lin, 0, {-1536.20f, -396.00f, 2112.70f}, 0xFFE3, 0x9718, 0xFD00);
    A(Lin, 160, {-1532.00f, -395.90f, 2117.40f});
    Says(FaceFor("GBGCCGCGCGG0", "GBGCC0"), 12);
    if (english) Face(nullptr);
    EV_MsgClose();
    if (!english) Face(nullptr);
    EV_Wait(90);
    CameraShot(Lin, 25, {-1533.00f, -396.87f, 2119.50f}, 0x09E3, 0xA518, 0xFD00);
    Says(FaceFor("GCGBCGGCGGG", "G0"), 13);
    if (english) Face(nullptr);
    EV_Wait(20);
    if (!english) Face(nullptr);
    EV_Wait(80);
    EV_MoveOff(Q702());
    EV_LookOff(Brakklod());
    EV_ClearMoveObjAll();
}

// Played or skipped the gem's pieces are set, all the scene made is gone
// and he stands at the field's edge, where the story goes on.
void CleanUp() {
    HandBackControl();
    SetEventFlagByte(kMasterGemStoryFlag, kEv0091GemSet);
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    // Q702() looks up the slot, so this has to come before the player is removed from it.
    EV_MoveOff(Q702());
    EV_RemovePlayer(kEv0091Q702Slot);
    EV_LookOff(Brakklod());
    EV_StopVoice();
    FreeTaskRef(Ev0091.fade);
    EV_DeleteModelSlot(kEv0091AirshipSlot);
    EV_FreeMurkoBitEmitter();
    // Comes after the player has been stopped, so that a walk cut short by a skip does not carry
    // him on from this place.
    PlaceBrakklod(kEv0091LeftAt, kEv0091LeftHeading);
    EV_FreeStageObjTask();
}

} // namespace

// Clearing the work first keeps a fade reference from an earlier run from being taken for this
// one's. Modes other than play and clean-up do nothing.
void Ev0091Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0091);
        Opening();
        HeRemembers();
        HeSetsThePieces();
        TheBurst();
        StillIncomplete();
        TheFortress();
        AtTheFieldsEdge();
        TheRobot();
        HeWillFollowIt();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Refers to Packs rather than to its contents, so the table may be filled later, but BindEv0091
// must have run before the packs are used.
const EventHeader Ev0091Header = {Ev0091Main, Packs};

void BindEv0091() {
    BindBrakklodSceneKit();
    Packs[0] = {"SK_LIGHT", FortressFromAfarTexlist()};
    Packs[1] = {"Q702", ProgramTexlist("Q702")};
    Packs[2] = {nullptr, nullptr};
}
