// Ossra pleads with her father, seen by Brakklod in the past.
#include "events/scripts/brakklod/ev0085.h"

#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

// Stages a talk between two other figures while Brakklod stands far off: Play creates Ossra in a
// player slot and her father as an actor, moves the camera between them line by line, then draws
// back and fades to white. Opening must come first, since HerFather places him from her position
// and binds her motions to her body. Packs and the father's motions are filled beforehand by
// BindEv0085. Ev0085 holds the father and the fade for CleanUp, which removes Ossra by her slot.
Ev0085Work Ev0085;

constexpr EventMessageTable<8> Ev0085Lines = EnglishInEverySlot<8>({
    "\x07" "Father, please, stop this!",                  // 0 Ossra, voice 1024
    "\x07" "Our people need the seven gems.",             // 1 her father, voice 1025
    "\x07" "What I do, I do for all of us.",              // 2 her father, voice 1026
    "\x07" "Why won't you listen to me?",                 // 3 Ossra, voice 1027
    "\x07" "You take land after land by force!",          // 4 Ossra, voice 1028
    "\x07" "Peace never comes from such violence.",       // 5 Ossra, voice 1029
    "\x07" "Others' sacred places are not ours to take!", // 6 Ossra, voice 1030
    "\x07" "Please, Father... I beg you.",                // 7 Ossra, voice 1031
});
static_assert(Ev0085Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 95, kHum = 760, kHumParameter = 88, kFirstVoice = 1024;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
constexpr int32_t kNormalLens = 0x31C7;

// The scene's packs: her father's list first, then Ossra's.
TexPackTableEntry Packs[3];
// Ossra's motions O6-O8 on her body once she is made; her father's F1, F2.
SceneMotionRecord OssraRecords[3];
SceneMotionRecord FatherRecords[2];

Task* Ossra() { return EV_GetPlayer(kEv0085OssraSlot); }
// Good only after BindEv0085 has copied the packs in this order; with no packs found, both lists
// are null.
TexList* FatherTexlist() { return Packs[0].list; }
TexList* OssraTexlist() { return Packs[1].list; }

// Takes the body from the first action in her slot's motion table, so it has to wait until Opening
// has created her. If a link in that chain is null, the records are bound to a null object. The
// frame counts are for O6, O7 and O8 in turn.
void BindOssraRecords() {
    const PlayerWork* pw = PlayerWorks[kEv0085OssraSlot];
    ObjectNode* body =
        pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
    constexpr uint32_t kFrames[3] = {30, 23, 16};
    for (int k = 0; k < 3; ++k) OssraRecords[k].Bind(body, kFrames[k]);
}
// Her motion O6, O7 or O8.
void OssraPlays(int32_t o, float speed, uint8_t mode, uint8_t blend) {
    // Takes 6 to 8, mapped to records 0 to 2.
    EV_QueueAction(Ossra(), OssraRecords[o - 6].get(), OssraTexlist(), speed, mode, blend);
}
// Takes 1 or 2. The motion is added to his queue, which lets HolyPlacesAreNotHis play F2 once and
// then go back to the F1 loop.
void FatherPlays(int32_t f, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ev0085.father, FatherRecords[f - 1].get(), FatherTexlist(), speed, mode, blend);
}
void OssraFace(const char* letters) {
    EV_ClearFaceAnim(Ossra());
    EV_SetFaceAnim(Ossra(), letters);
}
// With 0 frames the camera cuts. Some acts call it twice, first with 0 for the starting view and
// then with a length to glide on from there.
void Shot(uint8_t curve, int32_t frames, Vec3 at, int32_t ax, int32_t ay) {
    EV_CameraMoveA(curve, frames, at.x, at.y, at.z);
    EV_CameraMoveB(curve, frames, ax, ay, 0);
}
// A line with its voice; its end waited for after a frame.
void Says(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0085Lines.Line(static_cast<std::size_t>(line)));
}
void VoiceEnds() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

void Opening() {
    OpenSlotsFirst(1);
    SetMusic(kMusic);
    PlaceBrakklod({kEv0085BrakklodX, kEv0085BrakklodY, kEv0085BrakklodZ}, 0);
    EV_CreatePlayer(kEv0085OssraSlot, OssraMain, kEv0085OssraX, kEv0085OssraY, kEv0085OssraZ, 0,
                    kEv0085OssraHeading, 0);
    EV_Wait(1);
}

void HerFather() {
    const Task* ossra = Ossra();
    // Her real position is used when she has one, else the spot she was created at. From that spot
    // her father stands at x 5.14 - 10 = -4.86, y 7 and z 1222.25.
    const Vec3 at = ossra && ossra->work ? ossra->work->position : Vec3{kEv0085OssraX, kEv0085OssraY, kEv0085OssraZ};
    EV_CreateActor(Ev0085.father.Into(), at.x + kEv0085FatherDx, at.y + kEv0085FatherDy, at.z + kEv0085FatherDz, 0,
                   kEv0085FatherHeading, 0);
    FatherPlays(1, 1.0f, kLoop, 4);
    EV_SetGroundFlags(Ev0085.father, 0);
    EV_SetShadowScale(Ev0085.father, 1.0f);
    BindOssraRecords();
    OssraPlays(6, 1.0f, kLoop, 4);
    EV_Wait(1);
}

void SheBegsHim() {
    Shot(Ease, 0, {0.0f, 8.65f, 1237.93f}, 0, 0);
    EV_CameraPerspective(Ease, 1, 0x038E);
    EV_Wait(1);
    // The lens goes from 0x038E to normal over 120 frames, the same 120 waited before she speaks.
    EV_CameraPerspective(Lin, 120, kNormalLens);
    EV_Wait(120);
    OssraFace("FD");
    Says(0);
    VoiceEnds();
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
}

void HeWillNotListen() {
    Shot(Ease, 0, {7.33f, 4.30f, 1228.05f}, 0x0D00, 0x3C00);
    EV_CameraMoveB(Lin, 160, 0x0D00, 0x3000, 0);
    Says(1);
    VoiceEnds();
    EV_MsgClose();
    EV_Wait(30);
    Says(2);
    EV_Wait(5);
    Shot(Ease, 0, {0.27f, 6.90f, 1218.33f}, 0, 0xE500);
    VoiceEnds();
    EV_CameraMoveA(Lin, 8, 1.50f, 6.70f, 1216.76f);
    EV_PlayVoiceAfter(kFirstVoice + 3);
    OssraFace("DF");
    EV_MsgShow(Ev0085Lines.Line(3));
    VoiceEnds();
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
}

void SheCondemnsHisWar() {
    // Her looping O6 is dropped first; O7 then plays once and O8 takes over as the new loop.
    EV_ClearMotionQueue(Ossra());
    OssraPlays(7, 0.4f, kOnce, 0);
    OssraPlays(8, 1.0f, kLoop, 0);
    Shot(Ease, 0, {-4.04f, 4.34f, 1239.67f}, 0x0600, 0x0300);
    EV_SetAngle(Ossra(), 0, kEv0085OssraHeading, 0);
    Shot(Lin, 200, {-22.63f, 6.28f, 1210.23f}, 0x0400, 0xA700);
    EV_PlayVoiceAfter(kFirstVoice + 4);
    OssraFace("FEFDF");
    EV_MsgShow(Ev0085Lines.Line(4));
    VoiceEnds();
    EV_ClearFaceAnim(Ossra());
    EV_Wait(30);
    EV_PlayVoiceAfter(kFirstVoice + 5);
    EV_ClearFaceAnim(Ossra());
    // The first letters are for Japanese and the second for English, the order that FaceFor in
    // ev0087.cpp names.
    SetFaceFor(Ossra(), "FDF", "FD");
    EV_MsgShow(Ev0085Lines.Line(5));
    VoiceEnds();
    EV_MsgClose();
    EV_ClearFaceAnim(Ossra());
}

void HolyPlacesAreNotHis() {
    EV_CameraLookOff();
    Shot(Ease, 0, {-8.20f, 7.60f, 1233.90f}, 0x0091, 0xF970);
    Shot(Ease, 110, {-4.14f, 7.62f, 1232.95f}, 0x0091, 0xFD70);
    EV_PlayVoiceAfter(kFirstVoice + 6);
    OssraFace("FCFC");
    EV_MsgShow(Ev0085Lines.Line(6));
    EV_Wait(1);
    FatherPlays(2, 0.5f, kOnce, 4);
    FatherPlays(1, 1.0f, kLoop, 4);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ossra());
    EV_CameraMoveA(Lin, 0, 1.50f, 7.85f, 1216.76f);
    EV_CameraMoveB(Ease, 0, 0xF800, 0xE500, 0);
    OssraFace("FE");
    Says(7);
    VoiceEnds();
    EV_ClearFaceAnim(Ossra());
    EV_MsgClose();
}

// The camera pulls back to where Brakklod stands, and all goes white.
void BackToBrakklod() {
    Shot(Ease, 0, {0.30f, 2.09f, 1015.22f}, 0x0600, 0);
    EV_CameraPerspective(Ease, 1, 0x4E39);
    EV_Wait(1);
    // The camera ends at z 979.61, close to Brakklod's 973.08. The fade starts 30 frames into this
    // move of 100 and needs about 60, so the screen is white before the camera stops.
    EV_CameraMoveA(Lin, 100, 0.30f, 7.38f, 979.61f);
    EV_CameraPerspective(Lin, 100, kNormalLens);
    EV_Wait(30);
    StartEventSound(0, kHum, kHumParameter);
    Ev0085.fade = EV_CreateScreenFade(0.0167f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(90);
}

void CleanUp() {
    HandBackControl();
    FreeEventSoundSlots();
    FreeTaskRef(Ev0085.fade);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0085OssraSlot);
    FreeTaskRef(Ev0085.father);
}

} // namespace

void Ev0085Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0085);
        Opening();
        HerFather();
        SheBegsHim();
        HeWillNotListen();
        SheCondemnsHisWar();
        HolyPlacesAreNotHis();
        BackToBrakklod();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0085Header = {Ev0085Main, Packs};

void BindEv0085() {
    // Her father's list (the past's people's) and Ossra's, bound with the
    // libraries.
    int n = 0;
    // At most two entries are copied, so there is room in Packs for the empty one that ends the
    // list. If nothing is found, n stays 0 and the list is empty.
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(0x085)) {
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 2; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
    // Null while the data modules are not loaded, and the two records are then bound to null, so
    // this has to run after the libraries.
    ObjectNode* father =
        AreDataModulesLoaded() ? BoundExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", 1) : nullptr;
    constexpr uint32_t kFrames[2] = {32, 14};
    for (int k = 0; k < 2; ++k) FatherRecords[k].Bind(father, kFrames[k]);
}
