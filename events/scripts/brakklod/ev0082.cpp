// Brakklod resolves to find the great gem's pieces, in Vellgrove.
#include "events/scripts/brakklod/ev0082.h"

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// All Brakklod's. Lines 0-1 and 2-3 each share one voice.
constexpr EventMessageTable<5> Ev0082Lines = EnglishInEverySlot<5>({
    "\x07" "The gem's pieces are scattered...",       // 0 voice 1017
    "\x07" "I will gather every one of them back.",   // 1
    "\x07" "They could have fallen anywhere.",        // 2 voice 1018
    "\x07" "This won't be an easy hunt.",             // 3
    "\x07" "No time to waste. Let's go!",             // 4 voice 1019
});
static_assert(Ev0082Lines.AllCentred());

// Shared by the row and by the looks at its own height, so the two cannot drift apart.
constexpr float kRowY = 4.31f;
const Vec3 Ev0082SearchRow[kEv0082SearchPoints] = {
    {32.34f, kRowY, 1543.06f}, {44.92f, kRowY, 1549.01f}, {53.03f, kRowY, 1551.04f}, {64.34f, kRowY, 1551.86f},
    {75.20f, kRowY, 1550.50f}, {83.21f, kRowY, 1548.07f}, {93.16f, kRowY, 1543.06f},
};

// P3, P2, P1, P2, P3, P4, ... the row swept three times; looks 3 to 6 come
// down from above the row.
const Ev0082Look Ev0082Looks[kEv0082Looks] = {
    {2, kRowY, 1}, {1, kRowY, 2}, {0, 7.26f, 2}, {1, 6.52f, 1}, {2, 5.78f, 1}, {3, 5.04f, 2},
    {4, kRowY, 1}, {5, kRowY, 1}, {6, kRowY, 2}, {5, kRowY, 1}, {4, kRowY, 1}, {3, kRowY, 1},
    {2, kRowY, 1}, {1, kRowY, 2}, {0, kRowY, 2}, {1, kRowY, 1}, {2, kRowY, 1}, {3, kRowY, 1},
    {4, kRowY, 1}, {5, kRowY, 1}, {6, kRowY, 1}, {5, kRowY, 1}, {4, kRowY, 1}, {3, kRowY, 1},
    {2, kRowY, 1}, {1, kRowY, 2}, {0, kRowY, 2}, {1, kRowY, 1}, {2, kRowY, 1}, {3, kRowY, 1},
};

namespace {

constexpr int32_t kMusic = 76, kWaits = 82;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

TexList* BrakklodTexlist = nullptr;
// Null until bound, and without the libraries; Search then queues a null action and he keeps his
// pose.
const Action* BrakklodWaits = nullptr;

Task* Brakklod() { return EV_GetPlayer(0); }
// The offset is added on the world's axes and not turned with him, which suits the heading 0 that
// PlaceHim gives. Without a player or his work, the scene's fixed spot is used instead.
Vec3 Beside(Vec3 d) {
    const Task* b = Brakklod();
    const Vec3 at = b && b->work ? b->work->position : Vec3{kEv0082AtX, kEv0082AtY, kEv0082AtZ};
    return {at.x + d.x, at.y + d.y, at.z + d.z};
}
void Line(int32_t line) { EV_MsgShow(Ev0082Lines.Line(static_cast<std::size_t>(line))); }
// Clears first, so a long string still running does not carry on under the new voice.
void Face(const char* japanese, const char* english) {
    EV_ClearFaceAnim(Brakklod());
    SetFaceFor(Brakklod(), japanese, english);
}
// Used by both Arrival and CleanUp, so he ends where he began, played or skipped.
void PlaceHim() {
    EV_SetPosition(Brakklod(), kEv0082AtX, kEv0082AtY, kEv0082AtZ);
    EV_SetAngle(Brakklod(), 0, 0, 0);
}

void Arrival() {
    // Comes first: it stops him and takes the camera and controls before anything is placed. The 0
    // reserves no sound slots.
    OpenSlotsFirst(0);
    SetMusic(kMusic);
    PlaceHim();
    EV_CameraMoveB(EventCurve::Cosine, 0, 0x0900, 0x9300, 0);
    EV_CameraMoveA(EventCurve::Cosine, 0, 58.54f, 4.61f, 1488.20f);
    // Only 60 of these 100 frames are waited for; the cut in Resolve takes over from the moving
    // camera.
    EV_CameraMoveA(EventCurve::Linear, 100, 53.27f, 1.98f, 1477.80f);
    EV_Wait(60);
}

void Resolve() {
    const Vec3 near = Beside({10.00f, 8.00f, 23.00f});
    EV_CameraMoveA(EventCurve::Linear, 0, near.x, near.y, near.z);
    EV_CameraMoveB(EventCurve::Linear, 0, 0xFB00, 0x1100, 0);
    const Vec3 closer = Beside({5.46f, 6.60f, 12.80f});
    // No later step moves the camera, so this glide runs on behind Search and SetsOff.
    EV_CameraMoveA(EventCurve::Linear, 480, closer.x, closer.y, closer.z);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodEvMotion(15), BrakklodTexlist, 0.5f, kOnce, 8);
    EV_QueueAction(Brakklod(), BrakklodEvMotion(14), BrakklodTexlist, 1.0f, kLoop, 0);
    EV_Wait(60);
    Face("CEDECED", "CEDECED");
    EV_PlayVoiceAfter(1017);
    Line(0);
    EV_Wait(40);
    Line(1);
    EV_Wait(20);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Brakklod());
    EV_Wait(15);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
}

void Search() {
    EV_QueueAction(Brakklod(), BrakklodWaits, BrakklodTexlist, 1.0f, kLoop, 8);
    EV_Wait(10);
    EV_LookOff(Brakklod());
    EV_Wait(2);
    // The 30 looks take 38 frames in all.
    for (const Ev0082Look& look : Ev0082Looks) {
        const Vec3& p = Ev0082SearchRow[look.point];
        // The height comes from the look, not from the row. From look 3 it drops 0.74 at a time,
        // 7.26, 6.52, 5.78, 5.04, and then meets the row.
        EV_LookAlong(Brakklod(), p.x, look.y, p.z);
        EV_Wait(look.frames);
    }
}

void SetsOff() {
    Face("EAAAAADEDAAAAAACD", "EDED");
    EV_PlayVoiceAfter(1018);
    Line(2);
    EV_Wait(30);
    Line(3);
    EV_Wait(50);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(20);
    Face("ED", "EDDD");
    EV_PlayVoiceAfter(1019);
    EV_MsgShowTimed(60, Ev0082Lines.Line(4));
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(60);
}

// The scene makes no tasks of its own, so there is nothing to free. Control goes back last, once
// he stands in place.
void CleanUp() {
    PlaceHim();
    EV_StopPlayer(0);
    HandBackControl();
}

} // namespace

// Modes other than these two do nothing.
void Ev0082Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Arrival();
        Resolve();
        Search();
        SetsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

namespace {
// No packs of its own: Brakklod's are the player's.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
} // namespace

const EventHeader Ev0082Header = {Ev0082Main, Packs};

void BindEv0082() {
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    // Read once, here, so a bind made before the libraries are loaded leaves the action null until
    // the next bind.
    BrakklodWaits = AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kWaits) : nullptr;
}
