// Ossra and the people of the past.
#include "events/scripts/zibex/ev0022.h"

#include <array>
#include <cstdint>

#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/past_person.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

// Plays the scene of Ossra among ten people of the past, with Zibex looking on from a distance.
// BindEv0022 has to run first, as it fills the pack list and the people's actions the scene draws
// on. Ev0022Main then clears the shared work, sets up sound and camera and runs AmongThePeople,
// HerGrief and SheRunsOff in that order; the first of these makes the people and Ossra that the
// later ones rely on. Refs to the people and the white stay in Ev0022, where CleanUp finds them to
// free.
Ev0022Work Ev0022;

constexpr EventMessageTable<4> Ev0022Lines = EnglishInEverySlot<4>({
    "\x07" "Why...?",                                // 0 Ossra, voice 589
    "\x07" "Why did it have to\ncome to this?",      // 1 Ossra, voice 590
    "\x07" "This is terrible...",                    // 2 Ossra, voice 591
    "\x07" "I have to stop this. Now!",              // 3 Ossra, voice 592
});
static_assert(Ev0022Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 83, kSlots = 5, kMusic = 40, kSlotFrames = 1800, kFirstVoice = 589;
constexpr int32_t kWind = 1333, kMurmur = 1334, kThud = 1335, kHum = 760;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Zibex's event records of 16 frames (his look about on coming to in the
// past) and of 15 (the one he shares with his landing in the jungle).
constexpr int32_t kLooksAbout = 22, kWatches = 75;
constexpr int32_t kDegrees100 = 18204, kDegrees70 = 12743;
constexpr int32_t kRunAtMost = 300;

constexpr Vec3 kOssraAt = {kEv0022OssraX, kEv0022OssraY, kEv0022OssraZ};
constexpr Vec3 kGoal = {kEv0022GoalX, kEv0022GoalY, kEv0022GoalZ};
constexpr Vec3 kWatch = {kEv0022WatchX, kEv0022WatchY, kEv0022WatchZ};
constexpr Vec3 kBetween = {-5.26f, 7.5f, 253.037f};
// Where Ossra is set down for the last of her run: at her goal's height of 91 and some 43 short of
// it in z (89.983 against 46.73).
constexpr Vec3 kFarAlong = {1.85f, 91.0f, 89.983f};

// The ten, in three groups about Ossra's place: offsets from it, the tilt
// (x angle) of those struck over, a heading, and the past field's action
// each plays.
// The ground about her place lies some 4 above her point.
constexpr float kSettle = 4.2f;
// The action is an index into PeopleActions, so it has to stay within 0 to 2.
struct PersonPlace {
    Vec3 offset;
    int32_t tilt, heading, action;
};
// Offsets are added to Ossra's place: the first person stands at x -15.8 - 26 = -41.8, y -4.2 +
// 4.2 = 0, z 434.39 + 12 = 446.39. Raising kEv0022People without adding rows still compiles, and
// the extra people land on Ossra's own point.
constexpr std::array<PersonPlace, kEv0022People> kPeople = {{
    {{-26.0f, kSettle, 12.0f}, 0, 0x2000, 0},
    {{-32.0f, kSettle, -4.0f}, 0x2000, 0x5000, 1},
    {{-20.0f, kSettle, -16.0f}, 0, 0x7000, 2},
    {{24.0f, kSettle, 6.0f}, 0x3000, 0xC000, 1},
    {{30.0f, kSettle, -10.0f}, 0, 0xA000, 0},
    {{20.0f, kSettle, 20.0f}, 0xA000, 0xE000, 1},
    {{2.0f, kSettle, -30.0f}, 0, 0x0000, 0},
    {{-10.0f, kSettle, -38.0f}, 0x2000, 0x1000, 1},
    {{12.0f, kSettle, -42.0f}, 0, 0xF000, 0},
    {{6.0f, kSettle, -24.0f}, 0x3000, 0x8000, 0},
}};

// Two packs and a null end entry. Ossra's motion is queued with the first pack's list and the
// people's with the second's, so the order they are bound in matters.
TexPackTableEntry Packs[3];
// The past field's actions the people play, and Ossra's 36-frame motion on
// her body once she is made.
const Action* PeopleActions[3] = {};
SceneMotionRecord OssraMotion;

Task* Zibex() { return ZibexInScene(); }
Task* Ossra() { return EV_GetPlayer(kEv0022OssraSlot); }
void OssraPlays(float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ossra(), OssraMotion.get(), Packs[0].list, speed, mode, blend);
}
// Her body is reached through the first motion entry of her player work, with each pointer on the
// way tested; if one is missing, Bind gets a null body. She has to be made first, so the scene
// calls this a frame after EV_CreatePlayer.
void BindOssraMotion() {
    const PlayerWork* pw = PlayerWorks[kEv0022OssraSlot];
    ObjectNode* body =
        pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
    OssraMotion.Bind(body, 36);
}
void PlaceOssra(Vec3 at, int32_t heading) {
    EV_SetPosition(Ossra(), at.x, at.y, at.z);
    EV_SetAngle(Ossra(), 0, heading, 0);
}
void PlaceZibex(Vec3 at) {
    EV_SetPosition(Zibex(), at.x, at.y, at.z);
    EV_SetAngle(Zibex(), kEv0022WatchAngles[0], kEv0022WatchAngles[1], kEv0022WatchAngles[2]);
}
// Starts the voice and shows the line without waiting, so callers add their own wait and close the
// box. With a null face the mouth is left as it is.
void Say(int32_t line, const char* face) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    if (face) NewFace(Ossra(), face);
    EV_MsgShow(Ev0022Lines.Line(static_cast<std::size_t>(line)));
}

// Beats 1 to 7: the people and Ossra among them; the camera goes round.
void AmongThePeople() {
    for (int k = 0; k < kEv0022People; ++k) {
        const PersonPlace& p = kPeople[static_cast<std::size_t>(k)];
        EV_CreateObjectFunc(Ev0022.people[k].Into(), EV_CreatePastPerson, kOssraAt.x + p.offset.x,
                            kOssraAt.y + p.offset.y, kOssraAt.z + p.offset.z, p.tilt, p.heading, 0);
    }
    // The people get their first step before the second pass poses them; posed in the frame they
    // are made, they could still be shifted by it.
    EV_Wait(1);
    for (int k = 0; k < kEv0022People; ++k) {
        const PersonPlace& p = kPeople[static_cast<std::size_t>(k)];
        EV_QueueAction(Ev0022.people[k], PeopleActions[p.action], Packs[1].list, 0.01f, kLoop, 4);
        // They stand where they are put, on Ossra's ground: the struck stay
        // tilted, whatever their first step made of the ground under them.
        EV_SetGroundFlags(Ev0022.people[k], 0);
        EV_SetPosition(Ev0022.people[k], kOssraAt.x + p.offset.x, kOssraAt.y + p.offset.y, kOssraAt.z + p.offset.z);
        EV_SetAngle(Ev0022.people[k], p.tilt, p.heading, 0);
    }
    PlaceZibex(kWatch);
    EV_CreatePlayer(kEv0022OssraSlot, OssraMain, kOssraAt.x, kOssraAt.y, kOssraAt.z, 0, 0x8000, 0);
    EV_Wait(1);
    BindOssraMotion();
    PlaceOssra(kOssraAt, 0x8000);
    SetMusic(kMusic);
    StartEventSound(0, kWind, kSlotFrames);
    SetEventSoundParamA(0, -16, 0);
    StartEventSound(1, kMurmur, kSlotFrames);
    ZibexPlaysRecord(kLooksAbout, 1.0f, kLoop, 4);
    OssraPlays(1.0f, kLoop, 4);
    EventShotAt(EventCurve::Linear, 0, kOssraAt, {-60.0f, 45.0f, 70.0f});
    // The move is given 200 frames but the next cut comes after 160, so the camera is still
    // travelling when the view changes. The shots after it overrun their waits in the same way.
    EventShotAt(EventCurve::Cosine, 200, kOssraAt, {-45.0f, 40.0f, 80.0f});
    EV_Wait(160);
    EventShotAt(EventCurve::Linear, 0, kOssraAt, {60.0f, 20.0f, 30.0f});
    EventShotAt(EventCurve::Linear, 100, kOssraAt, {50.0f, 18.0f, 45.0f});
    EV_Wait(80);
    EventShotAt(EventCurve::Linear, 100, kOssraAt, {30.0f, 16.0f, 60.0f});
    EV_Wait(80);
    EventShotAt(EventCurve::Linear, 0, kOssraAt, {-20.0f, 4.0f, -50.0f});
    EventShotAt(EventCurve::Linear, 180, kOssraAt, {-10.0f, 5.0f, -40.0f});
    EV_Wait(160);
    EventShotAt(EventCurve::Linear, 160, {kOssraAt.x, kOssraAt.y + 8.0f, kOssraAt.z}, {0.0f, 2.0f, -16.0f});
    EV_Wait(60);
}

// Beats 8 to 17: her grief, Zibex watching, her resolve.
void HerGrief() {
    Say(0, nullptr);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(60);
    OssraPlays(0.8f, kOnce, 4);
    EV_Wait(10);
    Say(1, "CAD");
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Ossra());
    SetEventSoundParamA(0, -100, 80);
    SetEventSoundParamA(1, -100, 80);
    EventShotAt(EventCurve::Linear, 0, {kWatch.x, kWatch.y + 8.0f, kWatch.z}, {-14.0f, 4.0f, 20.0f});
    EventShotAt(EventCurve::Cosine, 160, {kWatch.x, kWatch.y + 8.0f, kWatch.z}, {-9.0f, 3.0f, 13.0f});
    // While the view is on Zibex, Ossra's motion is dropped and she is turned half round to
    // heading 0. That faces her to the next shot, 14 from her toward rising z; the earlier close
    // shot stood 16 off toward falling z, with her at 0x8000.
    EV_ClearMotionQueue(Ossra());
    EV_SetAngle(Ossra(), 0, 0, 0);
    EV_Wait(100);
    EventShotAt(EventCurve::Linear, 0, {kOssraAt.x, kOssraAt.y + 8.0f, kOssraAt.z}, {4.0f, 1.0f, 14.0f});
    Say(2, "D");
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Ossra());
    PlayEventSoundOneShot(kThud, 0, 0, 0);
    EV_Wait(30);
    OssraPlays(0.6f, kOnce, 8);
    // The face is set ahead of the voice, so Say gets none and does not put another over it.
    NewFace(Ossra(), "FAD");
    Say(3, nullptr);
    EV_CameraMoveB(EventCurve::Linear, 30, 0x0600, 0x0800, 0);
    EV_Wait(16);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
    EV_ClearMotionQueue(Zibex());
    EV_Wait(1);
    ZibexPlaysRecord(kWatches, 0.5f, kLoop, 4);
    EV_ClearMotionQueue(Ossra());
    OssraPlays(0.8f, kOnce, 0);
    EV_Wait(20);
    EV_ClearMotionQueue(Ossra());
    EventShotAt(EventCurve::Linear, 0, {kOssraAt.x, kOssraAt.y + 8.0f, kOssraAt.z}, {-4.0f, 2.0f, -14.0f});
    EV_SetAngle(Ossra(), 0, 0x8000, 0);
    EV_Wait(30);
}

// Beats 18 to 24: she runs off up the way; he watches; the white.
void SheRunsOff() {
    // One move order serves the whole run: she sets off from her place, is put down at kFarAlong
    // 30 frames later and keeps the same goal.
    EV_MoveToPoint(Ossra(), kGoal.x, kGoal.y, kGoal.z);
    EV_Wait(20);
    EV_SetPosition(Zibex(), kBetween.x, kBetween.y, kBetween.z);
    EV_Wait(10);
    EventShot(EventCurve::Linear, 0, kFarAlong.x + 10.0f, kFarAlong.y + 120.0f, kFarAlong.z + 80.0f, 0xD000, 0x8000, 0);
    EV_CameraPerspective(EventCurve::Cosine, 100, kDegrees100);
    PlaceOssra(kFarAlong, 0x8000);
    EV_CameraFollowTask(Ossra());
    // Her run's end, but no longer than a run from there takes: kept from
    // her goal she would hold the scene for ever.
    WaitMoveEndWithin(Ossra(), kRunAtMost);
    EV_ClearMotionQueue(Ossra());
    EV_Wait(30);
    EV_CameraFollowOff();
    EV_Wait(30);
    PlaceZibex(kWatch);
    EventShotAt(EventCurve::Linear, 0, {kWatch.x, kWatch.y + 8.0f, kWatch.z}, {-20.0f, 6.0f, 30.0f});
    EventShotAt(EventCurve::Linear, 120, {kWatch.x, kWatch.y + 8.0f, kWatch.z}, {-8.0f, 2.0f, 12.0f});
    EV_CameraPerspective(EventCurve::Linear, 110, kDegrees70);
    EV_Wait(50);
    // The hum takes over slot 0, so the wind is stopped there first.
    StopEventSound(0);
    StopEventSound(1);
    StartEventSound(0, kHum, 88);
    // The white climbs from 0 by 1/60 a step and is full after 60 steps, so the 90 frames waited
    // below end on a white screen.
    Ev0022.white = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_RemovePlayer(kEv0022OssraSlot);
    EV_Wait(90);
}

// Asks for Ossra's removal even though SheRunsOff has done so in a full run, since a scene left
// earlier still has her. Zibex's place is left as the scene last set it.
void CleanUp() {
    StopAllSounds();
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    for (EventTaskRef& person : Ev0022.people) FreeTaskRef(person);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0022OssraSlot);
    FreeTaskRef(Ev0022.white);
}

} // namespace

void Ev0022Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0022);
        EV_StopPlayer(0);
        LoadSoundBank(kSoundSet);
        InitEventSoundSlots(kSlots);
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        AmongThePeople();
        HerGrief();
        SheRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0022Header = {Ev0022Main, Packs};

void BindEv0022() {
    int n = 0;
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(0x022)) {
        // At most two bound entries are copied, which keeps Packs[2] free for the null end entry.
        // With no table bound, n stays 0 and the list is empty.
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 2; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
    // Without the data modules the three actions are set to null and no lookup is made.
    const bool loaded = AreDataModulesLoaded();
    for (int k = 0; k < 3; ++k) {
        PeopleActions[k] = loaded ? BoundExport<Action>(DataModule::Div03, "___DIV03_ACTIONS", k) : nullptr;
    }
}
