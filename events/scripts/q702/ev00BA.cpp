// Ossra and the little ones of the past.
#include "events/scripts/q702/ev00BA.h"

#include <algorithm>

#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/past_person.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "events/scripts/event_ids.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays Ossra's meeting with Q-702: SetUp builds the cast, and the scene functions then run in a
// fixed order, going on from the places and poses left by the one before. The scene waits through
// its own Wait, which counts frames across calls and plays the next row of the hum table every 20
// of them, so the singing runs on over shot changes. Told, Show, Face and Gesture pair voices and
// text with Ossra's mouth and motions. CleanUp puts Q-702 at the end of its walk and frees the
// cast, whether the scene was played out or not.
Ev00BAWork Ev00BA;

constexpr EventMessageTable<10> Ev00BALines = EnglishInEverySlot<10>({
    "\x07" "Stop! Don't come any closer!",                    // 0 Ossra, voice 1213
    "\x07" "Oh... I'm sorry. You're not\none of them.",       // 1 Ossra, voice 1214
    "\x07" "Did you see the one who\nguards these little ones?", // 2 Ossra, voice 1215
    "\x07" "It is kind and gentle.",                          // 3 Ossra, voice 1216
    "\x07" "Without it, the little ones\nwould be helpless.",  // 4 Ossra, voice 1217
    "\x07" "Thanks to it, they can sing\nin peace.",           // 5 Ossra, voice 1218
    "\x07" "It startled even me at first.",                   // 6 Ossra, voice 1219
    "\x07" "My father means to seize\ntheir holy place.",      // 7 Ossra, voice 1220
    "\x07" "He won't listen to anyone now.",                  // 8 Ossra, voice 1221
    "\x07" "I hope one day we will all\nunderstand each other.", // 9 Ossra, voice 1222
});
static_assert(Ev00BALines.AllCentred());

namespace {

constexpr int16_t kSongA = 1336, kSongB = 1337;

constexpr std::array<Ev00BAHum, kEv00BAHums> Hums() {
    std::array<Ev00BAHum, kEv00BAHums> h{};
    h[0] = {kSongA, 0, 70};
    h[1] = {kSongB, 0, -20};
    h[2] = {kSongA, 10, 80};
    h[3] = {kSongA, 0, 60};
    // Between them 64 of the first song and 71 of the second, spread
    // evenly, their volumes and pans scattered over the songs' ranges.
    constexpr int kMiddle = kEv00BAHums - 5, kMiddleA = 64;
    for (int k = 4; k < kEv00BAHums - 1; ++k) {
        const int m = k - 4;
        // True when the running share of first songs goes up by one, which happens 64 times over
        // the 135 middle rows. For m = 0 and 1 the share stays 0, so rows 4 and 5 get the second
        // song; at m = 2 it goes from 0 to 192 / 135 = 1, so row 6 gets the first.
        const bool a = m * kMiddleA / kMiddle != (m + 1) * kMiddleA / kMiddle;
        // The remainders scatter values without a random source: volume falls in -60 to 80 and pan
        // in -110 to 120. For k = 4, 148 % 141 = 7 gives volume -53 and 212 % 231 = 212 gives pan
        // 102.
        h[static_cast<size_t>(k)] = {a ? kSongA : kSongB, static_cast<int16_t>(-60 + (k * 37) % 141),
                                     static_cast<int16_t>(-110 + (k * 53) % 231)};
    }
    h[kEv00BAHums - 1] = {kSongB, -30, -20};
    return h;
}

} // namespace

constexpr std::array<Ev00BAHum, kEv00BAHums> Ev00BAHumTable = Hums();

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 106, kSlots = 9, kMusic = 95, kFirstVoice = 1213, kChime = 760;
constexpr int32_t kStanding = 0; // ___Q702_ACTIONS entry
constexpr int32_t kHumEvery = 20;
constexpr auto Ease = EventCurve::Cosine;

struct Figure {
    Vec3 at;
    int32_t heading;
    // Playback speed of the looped action the figures share. The values run from 0.8 to 1.1, so
    // figures with different speeds drift out of step.
    float speed;
    uint32_t texture;
};
constexpr Figure kFigures[kEv00BAFigures] = {
    {{0.0f, 3.0f, 351.0f}, 0x0000, 0.85f, 8},   {{-14.0f, 1.5f, 360.0f}, 0xA500, 1.0f, 2},
    {{14.0f, 1.5f, 360.0f}, 0x6500, 0.87f, 10}, {{-5.0f, 1.5f, 370.0f}, 0x8300, 0.8f, 8},
    {{5.0f, 1.5f, 370.0f}, 0x7D00, 0.89f, 2},   {{-23.0f, 1.5f, 363.0f}, 0x8500, 0.87f, 10},
    {{-13.0f, 1.5f, 370.0f}, 0x8200, 1.1f, 2},  {{0.0f, 1.5f, 376.0f}, 0x8000, 1.05f, 7},
    {{14.0f, 1.5f, 370.0f}, 0x7E00, 0.89f, 2},  {{23.0f, 1.5f, 363.0f}, 0x7B00, 0.885f, 8},
    {{-18.0f, 1.5f, 347.0f}, 0xFC00, 1.03f, 8}, {{18.0f, 1.5f, 347.0f}, 0x0400, 1.05f, 2},
    {{-20.0f, 1.5f, 380.0f}, 0x7F00, 0.84f, 10}, {{-6.0f, 1.5f, 383.0f}, 0x8100, 0.8f, 8},
    {{20.0f, 1.5f, 380.0f}, 0x8000, 0.8f, 10},  {{6.0f, 1.5f, 383.0f}, 0x7F00, 1.1f, 2},
};
// Where the figures are made, far below the scene and 10 apart along x, before SetUp gives them
// their own places.
constexpr Vec3 kFar = {0.0f, -200.0f, 0.0f};

TexPackTableEntry Packs[4];
// Row of the next hum, and frames since the last timed one. They keep their values from one run of
// the scene to the next, so SetUp zeroes both.
int HumNext = 0, SinceHum = 0;

Task* Ossra() { return EV_GetPlayer(kEv00BAOssraSlot); }
void Hum() {
    // The scene's Wait calls add up to 2845 frames, which makes 142 timed hums, and TheLittleOnes
    // adds two direct ones. That is more than the 140 rows, so the last few calls end here in
    // silence.
    if (HumNext >= kEv00BAHums) return;
    const Ev00BAHum& h = Ev00BAHumTable[static_cast<size_t>(HumNext++)];
    PlayEventSoundOneShot(h.sound, h.volume, h.pan, 0);
}
// The scene's waits, the little ones humming every 20 frames through them.
void Wait(int32_t frames) {
    while (frames > 0) {
        // Waits up to whichever comes first, the end of the request or the next hum. With SinceHum
        // at 15, Wait(30) goes 5, hum, 20, hum, 5 and leaves SinceHum at 5. SinceHum is below 20
        // whenever this is reached, so the step is at least 1 and the loop ends; Wait(0) does
        // nothing.
        const int32_t step = std::min(frames, kHumEvery - SinceHum);
        EV_Wait(step);
        frames -= step;
        SinceHum += step;
        if (SinceHum >= kHumEvery) {
            SinceHum = 0;
            Hum();
        }
    }
}
void Show(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00BALines.Line(static_cast<std::size_t>(line)));
}
void Face(const char* letters) {
    // Clearing first drops a mouth animation still running; null letters do no more than that.
    EV_ClearFaceAnim(Ossra());
    if (letters) EV_SetFaceAnim(Ossra(), letters);
}
void OssraPlays(SceneAction a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ossra(), Record(a), OssraTexlist(), speed, mode, blend);
}
// A gesture, then her looping pose.
void Gesture(SceneAction a, float speed) {
    // The loop queued behind takes over when the single play ends, so callers need not wait for
    // the gesture.
    OssraPlays(a, speed, kOnce, 0);
    OssraPlays(OssraPastAction2, 1.2f, kLoop, 16);
}
void Ripples(Vec3 at, float speed, int32_t every, int32_t frames, int32_t slot) {
    EV_CreateWaveEmitter(at.x, at.y, at.z, speed, 1.0f, every, frames, slot);
}
void Sound(int32_t sound, int32_t volume, int32_t pan) { PlayEventSoundOneShot(sound, volume, pan, 0); }
void WaterShot() {
    Cut({-37.5f, 21.7f, 293.2f}, 0xF400, 0x0A00);
    GlideA(70, {-37.9f, 27.5f, 291.54f}, Ease);
}
void Move(int32_t frames, Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve = EventCurve::Linear) {
    GlideA(frames, a, curve);
    EV_CameraMoveB(curve, frames, bx, by, bz);
}
const char* Cs(int n) {
    static const char kMany[] = "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"; // 54
    // Points into the string's tail so that n letters and the terminator remain: with 54 letters
    // sizeof is 55, and Cs(11) starts at 43. n must stay between 0 and the string's length. The
    // string is static, so the pointer stays good after the return.
    return kMany + (sizeof(kMany) - 1 - static_cast<size_t>(n));
}

void SetUp() {
    HumNext = 0, SinceHum = 0;
    StartQ702Scene();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    for (int k = 0; k < kEv00BAFigures; ++k) MakePastFigure(Ev00BA.figures[k], {kFar.x + 10.0f * k, kFar.y, kFar.z});
    MakeOssra(kEv00BAOssraSlot, {0.0f, 0.0f, 511.5f}, 0x04F0, 0xB350);
    for (int k = 0; k < kEv00BAFigures; ++k) {
        Task* f = Ev00BA.figures[k];
        const Figure& d = kFigures[k];
        EV_SetGroundFlags(f, 0);
        Place(f, d.at, d.heading);
        EV_QueueAction(f, Record(PastPersonEventAction), PastFigureTexlist(), d.speed, kLoop, 0);
        EV_SetPastPersonTexture(f, d.texture);
        EV_SetShadowScale(f, 0.6f);
    }
    Place(Ossra(), {-80.0f, 0.0f, 369.5f}, 0xB200);
    EV_StopPlayer(0);
    Place(Q702(), {0.0f, -10.9f, 475.9f}, kEv00BAHeading);
    // Already counts toward the hums, so the first shot opens with SinceHum at 5.
    Wait(5);
    // Place was given just the heading; this sets the other two angles with it.
    EV_SetAngle(Q702(), 0x0500, kEv00BAHeading, 0x0045);
}

void TheLittleOnes() {
    Cut({-4.8f, -6.0f, 492.4f}, 0x0700, 0xF400);
    // Two rows at once, outside the count: SinceHum stays at 5, so the next hum follows 15 frames
    // into the Wait below.
    Hum();
    Hum();
    Move(140, {-11.8f, -5.26f, 491.55f}, 0x0700, 0xF800, 0, Ease);
    Wait(200);
    Cut({0.0f, 3.94f, 361.2f}, 0x0800, 0);
    GlideA(90, {0.0f, 3.5f, 363.2f}, Ease);
    Wait(100);
    WaterShot();
    Sound(1334, 128, -20);
    Ripples({-73.0f, -0.6f, 223.6f}, 0.25f, 6, 18, 1);
    Wait(55);
    Cut({-13.2f, 2.18f, 354.17f}, 0x0400, 0x7B21);
    Wait(40);
    Move(100, {-11.25f, 2.2f, 354.26f}, 0x0400, 0x7E21, 0, Ease);
    Wait(110);
    WaterShot();
    Sound(1334, 128, 40);
    Ripples({-66.0f, -2.3f, 234.6f}, 0.3f, 6, 19, 3);
    Wait(80);
    Cut({13.2f, 2.18f, 354.17f}, 0x0400, 0x8038);
    Wait(40);
    GlideA(100, {11.25f, 2.2f, 354.26f}, Ease);
    Wait(110);
}

void TheWater() {
    WaterShot();
    Sound(1335, 128, -100);
    Ripples({-73.0f, -0.6f, 223.6f}, 0.25f, 6, 18, 1);
    Wait(30);
    Sound(1334, 128, -100);
    Ripples({-73.0f, -0.6f, 223.6f}, 0.2f, 7, 22, 1);
    Sound(1333, 128, -100);
    Ripples({-66.0f, -2.3f, 234.6f}, 0.3f, 6, 19, 3);
    Wait(40);
    Cut({0.0f, 15.18f, 382.79f}, 0x0500, 0xFB21);
    // Cut is given no roll, so the same angles are set again with a roll of 0x0200, which the
    // 90-frame Move then levels out.
    EV_CameraMoveB(EventCurve::Linear, 0, 0x0500, 0xFB21, 0x0200);
    Move(90, {0.0f, 3.12f, 382.2f}, 0x0A00, 0, 0);
    Wait(110);
    GlideA(100, {0.0f, 0.9f, 390.94f});
    Wait(100);
    WaterShot();
    Sound(1333, 128, -100);
    Ripples({-75.0f, -0.6f, 220.6f}, 0.25f, 6, 18, 1);
    Wait(30);
    Sound(1334, 110, 60);
    Ripples({-75.0f, -0.6f, 220.6f}, 0.2f, 7, 22, 1);
    Sound(1335, 110, -70);
    Ripples({-61.0f, -2.3f, 234.6f}, 0.3f, 6, 19, 3);
    Wait(41);
}

void TheApproach() {
    EV_StopPlayer(0);
    Place(Ossra(), {-27.0f, 0.0f, 417.5f}, 0x6300);
    Place(Q702(), {0.0f, -8.9f, 420.0f}, kEv00BAHeading, 0x0500);
    EV_SetAngle(Q702(), 0x0500, kEv00BAHeading, 0x0045);
    EV_MoveToPointEx(Q702(), kEv00BAWalkEnd.x, kEv00BAWalkEnd.y, kEv00BAWalkEnd.z, 0.4f, 0.06f);
    Move(0, {-8.18f, 20.1f, 400.65f}, 0xF000, 0xF521, 0x0300);
    Move(90, {-9.66f, 26.4f, 405.0f}, 0xEB00, 0xF521, 0x0300, Ease);
    Wait(85);
    Cut({-2.2f, 14.3f, 384.5f}, 0x0F00, 0x8B21);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 16, 0.4f);
    Wait(85);
    EV_PlayVoiceAfter(kFirstVoice);
    // A small jolt with her shout: three frames in, then three back to the position of the cut.
    // The text appears as the camera starts back.
    GlideA(3, {-1.94f, 14.7f, 385.4f});
    Wait(3);
    GlideA(3, {-2.2f, 14.3f, 384.5f});
    EV_MsgShow(Ev00BALines.Line(0));
    Wait(30);
    Cut({-19.8f, 2.6f, 427.88f}, 0x0700, 0xFA21);
    GlideA(110, {-23.8f, 2.6f, 427.3f}, Ease);
    Wait(40);
    // The music enters 40 frames into the 110-frame glide; the 70 waited after it make up the
    // rest.
    SetMusic(kMusic);
    Wait(70);
    EV_MsgClose();
}

// Her mouth by the voices' language: the Japanese voice's is shorter and
// stops before the voice ends, the English one's after it; any other
// language moves no mouth.
void TheApology() {
    Cut({-22.58f, 3.7f, 411.3f}, 0xE900, 0x6721);
    Move(120, {-21.73f, 6.3f, 410.4f}, 0xF700, 0x6721, 0);
    Wait(120);
    EV_ClearFaceAnim(Ossra());
    SetFaceFor(Ossra(), "CC", "CCCE");
    OssraPlays(OssraPastAction1, 1.0f, kOnce, 4);
    OssraPlays(OssraPastAction2, 1.2f, kLoop, 8);
    EV_PlayVoiceAfter(kFirstVoice + 1);
    Wait(30);
    EV_MsgShow(Ev00BALines.Line(1));
    Wait(70);
    // Language 0 stops the mouth 100 frames after the voice was asked for, 30 + 70; language 1
    // waits for the voice itself.
    if (SpeechLanguage == 0) Face(nullptr);
    EV_WaitVoiceEnd();
    if (SpeechLanguage == 1) Face(nullptr);
    Wait(50);
    EV_MsgClose();
    EV_ClearMotionQueue(Ossra());
    Place(Ossra(), {-15.2f, 0.0f, 397.9f}, 0x7600, 0x0500);
    EV_MoveToPointEx(Ossra(), -13.5f, 0.0f, 391.17f, 0.6f, 0.06f);
    Cut({-14.6f, 8.25f, 376.0f}, 0x0300, 0x9621);
    GlideA(100, {-17.16f, 8.33f, 377.5f}, Ease);
    // The limit of 300 keeps a walk that does not end from holding up the scene. No hums are
    // counted here or in EV_WaitVoiceEnd, since neither goes through Wait.
    WaitMoveEndWithin(Ossra(), 300);
    OssraPlays(OssraPastAction2, 1.0f, kLoop, 16);
    Wait(80);
}

// A line with her mouth moving, the face stopped when the voice ends.
void Told(int32_t line, const char* face, int32_t before) {
    Face(face);
    Show(line);
    // A least time on the line, for the voice may already be over when it has passed. The window
    // is left open: the caller closes it or shows the next line in it.
    Wait(before);
    EV_WaitVoiceEnd();
    Face(nullptr);
}

void TheGuardian() {
    Told(2, Cs(11), 0);
    Wait(45);
    Gesture(OssraPastAction3, 1.2f);
    EV_PlayVoiceAfter(kFirstVoice + 3);
    EV_MsgShow(Ev00BALines.Line(3));
    Face("CCC");
    Wait(25);
    EV_WaitVoiceEnd();
    Face(nullptr);
    Wait(35);
    EV_MsgClose();
    Cut({-23.15f, 6.87f, 347.9f}, 0xFA00, 0x8C21);
    Move(300, {10.57f, 6.0f, 338.6f}, 0xFB00, 0x7321, 0, Ease);
    Told(4, Cs(54), 120);
    Wait(35);
    Told(5, Cs(54), 100);
    EV_MsgClose();
    Wait(35);
}

void HerFather() {
    Cut({7.3f, 13.3f, 371.25f}, 0xFDF9, 0x6F21);
    Move(140, {1.38f, 10.3f, 370.5f}, 0x0200, 0x7921, 0, Ease);
    Gesture(OssraPastAction4, 1.2f);
    Face(Cs(54));
    Show(6);
    Wait(80);
    Face(nullptr);
    EV_WaitVoiceEnd();
    Wait(45);
    // The same position and angles the last Move was heading for, so the next one starts from a
    // known place even if that one was still under way. Change the two together; the next Cut
    // repeats its Move's end in the same way.
    Cut({1.38f, 10.3f, 370.5f}, 0x0200, 0x7921);
    Move(230, {-27.13f, 9.0f, 376.18f}, 0, 0xA021, 0, Ease);
    OssraPlays(OssraPastAction5, 0.7f, kOnce, 0);
    OssraPlays(OssraPastAction2, 1.2f, kLoop, 16);
    Told(7, "CCC", 120);
    Wait(50);
    Cut({-27.13f, 9.0f, 376.18f}, 0, 0xA021);
    GlideA(120, {-27.2f, 7.1f, 376.28f}, Ease);
    Told(8, "CCCC", 0);
    Wait(60);
}

void TheHope() {
    Cut({0.0f, 7.0f, 434.56f}, 0x0500, 0xF221);
    GlideA(180, {-25.57f, 5.1f, 419.56f}, Ease);
    EV_PlayVoiceAfter(kFirstVoice + 9);
    EV_MsgShowTimed(120, Ev00BALines.Line(9));
    Wait(201);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Wait(30);
    Cut({-2.4f, 12.4f, 382.4f}, 0x0E00, 0x8821);
    GlideA(100, {-1.67f, 13.76f, 386.1f}, Ease);
    Wait(20);
    // At 0.016 a step the white is full after about 63 frames, inside the 90 waited.
    Ev00BA.fade = EV_CreateScreenFade(0.016f, 0.0f, 1.0f, 1.0f, 1.0f);
    StartEventSound(1, kChime, 90);
    Wait(90);
}

// Skipped or played, the robot ends where its walk up to them does.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    PlaceQ702ToStay(kEv00BAWalkEnd, kEv00BAHeading);
    // Ossra lives in a player slot and has no ref in Ev00BA, so she is removed by slot.
    EV_RemovePlayer(kEv00BAOssraSlot);
    FreeTaskRef(Ev00BA.fade);
    for (EventTaskRef& f : Ev00BA.figures) FreeTaskRef(f);
}

} // namespace

void Ev00BAMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00BA);
        SetUp();
        TheLittleOnes();
        TheWater();
        TheApproach();
        TheApology();
        TheGuardian();
        HerFather();
        TheHope();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00BAHeader = {Ev00BAMain, Packs};

void BindEv00BA() {
    int n = 0;
    // Without a bound table n stays 0 and the list is just its terminator.
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(EventNumber(EventId::OssraAndTheLittleOnes))) {
        // Copies at most three entries, which leaves the fourth place for the terminator. An entry
        // ends the list when both its name and its list are null; one with either of them set is
        // still copied.
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 3; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
}
