// Zibex and Torvy on the beach after Tidemarl.
#include "events/scripts/zibex/ev0006.h"

#include <cmath>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/ids.h"
#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "core/flow/game_state.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a talk between two bodies on the beach as one straight run: Ev0006Main calls six acts in
// order, and they walk the pair, place the camera and show lines, with frame waits setting the
// pace. The acts build on each other, since shots and walks are worked out from where the bodies
// stand at that moment. The gem and the fade are kept in the shared Ev0006 record, so the clean-up
// call can free them and put Zibex on the fixed end pose even when the acts did not get that far.
// BindEv0006 has to fill the packs and actions before the scene plays.
Ev0006Work Ev0006;

// The acts pick lines by index, so moving one here changes what is said under which voice. The
// 0x07 stands in a literal of its own because a hex escape takes in any hex digits after it:
// joined to "Come" it would be read as the single character 0x7C followed by "ome".
constexpr EventMessageTable<18> Ev0006Lines = EnglishInEverySlot<18>({
    "\x07" "Zibex! Wait up, I made it!",                 // 0 Torvy
    "\x07" "Torvy? You flew here?",                      // 1 Zibex
    "\x07" "That crash on the beach",                     // 2 Zibex
    "\x07" "could have finished you.",                    // 3 Zibex
    "\x07" "The old engine gave out,",                    // 4 Torvy
    "\x07" "but I walked away fine.",                     // 5 Torvy
    "\x07" "So what brings you after me?",               // 6 Zibex
    "\x07" "I found something strange",                   // 7 Torvy
    "\x07" "while fixing the wreck.",                     // 8 Torvy
    "\x07" "Let's see it, then.",                         // 9 Zibex
    "\x07" "This gem hums with power.",                   // 10 Torvy
    "\x07" "My new engine runs on it!",                   // 11 Torvy
    "\x07" "With it I can fly again.",                    // 12 Torvy
    "\x07" "No fuel and no noise at all!",               // 13 Torvy
    "\x07" "Come to my workshop,",                        // 14 Torvy
    "\x07" "I'll show you the new plane.",                // 15 Torvy
    "\x07" "Don't lag behind, Zibex!",                    // 16 Torvy
    "\x07" "It's just past the station.",                 // 17 Torvy
});
static_assert(Ev0006Lines.AllCentred());

namespace {

// Where the two stand and walk: the beach's open sand of act 4.
constexpr Vec3 kStart = {-456.0f, 0.0f, 1963.0f};
// Added to kStart this makes Torvy at (-476, 0, 1973).
constexpr Vec3 kTorvyFromZibex = {-20.0f, 0.0f, 10.0f};
constexpr Vec3 kTorvyMeet = {-458.67f, 0.01f, 1909.05f};
// Added to the scene's end point this gives (-458.67, 0.01, 1909.05), exactly kTorvyMeet, so the
// second walk only corrects Torvy's place if both have already arrived.
constexpr Vec3 kTorvyCloser = {-8.0f, 0.0f, 8.0f}; // from where Zibex stands
constexpr Vec3 kTorvyOff = {-520.0f, 0.0f, 1930.0f};
constexpr Vec3 kTorvyFurther = {-600.0f, 0.0f, 1960.0f};
constexpr Vec3 kLookOffset = {0.0f, 6.0f, 0.0f};

constexpr int32_t kZibexStand = 3, kZibexTalk = 1, kTorvyStand = 80;
// The event records of the two bodies (the first of each).
constexpr int kZibexRecord = 1, kTorvyRecord = 1;
constexpr int32_t kGemSound = 743;
constexpr int32_t kMusic = 93;

// Two packs and the null pair that ends the list; another pack needs a larger array as well as a
// line in BindEv0006.
TexPackTableEntry Packs[3];
Action* ZibexStand = nullptr;
Action* ZibexTalk = nullptr;
Action* TorvyStand = nullptr;
TexList* TorvyTexlist = nullptr;
TexList* GemTexlist = nullptr;

// The bodies are looked up at each use instead of being kept, and the lookup can give null, which
// At, Opening and PutTheGemOnTorvy allow for.
Task* Zibex() { return EV_GetPlayer(0); }
// Zibex's own list, loaded with him.
TexList* ZibexTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
Task* Torvy() { return EV_GetPlayer(kEv0006TorvySlot); }
// A body that is missing or has no work counts as standing at kStart, so the camera sums still get
// a point on the beach.
Vec3 At(Task* t) { return t && t->work ? t->work->position : kStart; }

// The third argument is a point in the world and the fourth an offset from it, which is why the
// acts can pass small numbers there wherever the pair has walked to.
constexpr auto Shot = EventShotAt;
// The midpoint of the two, raised by 6. With the opening places (-456, 0, 1963) and (-476, 0,
// 1973) it is (-466, 6, 1968).
Vec3 Between() {
    const Vec3 a = At(Zibex()), b = At(Torvy());
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + 6.0f, (a.z + b.z) * 0.5f};
}

// The gem where Torvy stands, turned as he is (an event actor keeps the
// rotation it is given); made the first time.
void PutTheGemOnTorvy() {
    // Nothing in this scene ties the gem to Torvy as he walks, so this is called again in
    // ShowTheGem to bring it to where he has stopped.
    Task* torvy = Torvy();
    if (!torvy) return;
    const TaskWork* t = torvy->work;
    if (Task* gem = Ev0006.gem) {
        EV_SetPosition(gem, t->position.x, t->position.y, t->position.z);
        gem->work->rotation.x = t->rotation.x;
        gem->work->rotation.y = t->rotation.y;
        gem->work->rotation.z = t->rotation.z;
        return;
    }
    // Into() lets the new task land in the shared record, so the next call takes the branch above
    // and moves this gem instead of making a second one.
    EV_CreateEffect(Ev0006.gem.Into(), t->position.x, t->position.y, t->position.z, t->rotation.x, t->rotation.y,
                    t->rotation.z);
}

// A voiced line: the face, the voice after the current one, the line; the
// voice runs out, then the face clears and the window closes.
void Say(Task* speaker, const char* face, int32_t voice, int32_t line, bool close = true) {
    // A null face leaves the current one alone, for callers that set one face over several lines
    // and clear it themselves. With close false the window stays up for the next line or for a
    // fade-out by the caller.
    if (face) EV_SetFaceAnim(speaker, face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0006Lines.Line(line));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(speaker);
    if (close) EV_MsgClose();
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    EV_SetPosition(Zibex(), kStart.x, kStart.y, kStart.z);
    EV_SetAngle(Zibex(), 0, kEv0006StartFacing, 0);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexStand, ZibexTexlist(), 1.0f, kControlMotionLoop, 0);
    // Torvy starts facing the way Zibex faces.
    const PlayerYaw zibexYaw =
        Zibex() ? PlayerYaw(Zibex()->work->rotation.y) : PlayerYaw::FromHeading(Heading(kEv0006StartFacing));
    // The work holds a player yaw while this call takes a heading, so the value is turned back.
    // The header's pair shows the relation: facing 0x9800 and rotation 0xA800 add up to 0x4000 in
    // 16 bits, so a yaw of 0xDBF5 gives the start facing 0x640B.
    EV_CreatePlayer(kEv0006TorvySlot, TorvyMain, kStart.x + kTorvyFromZibex.x, kStart.y + kTorvyFromZibex.y,
                    kStart.z + kTorvyFromZibex.z, 0, Heading::FromPlayerYaw(zibexYaw).Units(), 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyStand, TorvyTexlist, 1.0f, kControlMotionLoop, 0);
    // Torvy has to exist by now, or no gem is made and ShowTheGem would be the first to make it.
    PutTheGemOnTorvy();
    Shot(EventCurve::Cosine, 0, Between(), {0.0f, 120.0f, 60.0f});
    EV_Wait(1);
    SetMusic(kMusic);
    EV_LookAtTaskPoint(Zibex(), Torvy(), kLookOffset.x, kLookOffset.y, kLookOffset.z);
    EV_LookAtTaskPoint(Torvy(), Zibex(), kLookOffset.x, kLookOffset.y, kLookOffset.z);
    EV_Wait(1);
}

void WalkTogether() {
    // The two walks run side by side for 60 + 30 frames; the camera starts its 30-frame move for
    // the last part, and the motion queues are cleared before the first line.
    EV_MoveToPointEx(Zibex(), kEv0006EndX, kEv0006EndY, kEv0006EndZ, 0.58f, 0.06f);
    EV_MoveToPointEx(Torvy(), kTorvyMeet.x, kTorvyMeet.y, kTorvyMeet.z, 0.56f, 0.06f);
    EV_Wait(60);
    Shot(EventCurve::Linear, 30, {kEv0006EndX, 8.0f, kEv0006EndZ}, {-40.0f, 15.0f, 40.0f});
    EV_Wait(30);
    EV_ClearMotionQueue(Zibex());
    EV_ClearMotionQueue(Torvy());
    Say(Torvy(), "EDCEDG", 417, 0);
    Say(Zibex(), "EDCD", 418, 1, false);
    EV_MsgFadeOut();
    EV_Wait(30);
}

void FaceEachOther() {
    EV_SetAngle(Torvy(), 0, 0x6800, 0);
    EV_SetAngle(Zibex(), 0, 0xE200, 0);
    EV_QueueAction(Zibex(), ZibexTalk, ZibexTexlist(), 1.0f, kControlMotionLoop, 8);
    EV_LookOff(Zibex());
    Shot(EventCurve::Linear, 0, Between(), {-30.0f, 10.0f, 30.0f});
    Shot(EventCurve::Linear, 60, Between(), {-35.0f, 12.0f, 20.0f});
    EV_Wait(40);
    EV_SetFaceAnim(Zibex(), "DCECEAADCDE");
    Say(nullptr, nullptr, 419, 2, false);
    Say(nullptr, nullptr, 420, 3, false);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(5);
    // Taken from where Zibex really stands, not from the end constant, so Torvy stops beside him
    // even if his walk fell short.
    const Vec3 z = At(Zibex());
    EV_MoveToPointEx(Torvy(), z.x + kTorvyCloser.x, z.y + kTorvyCloser.y, z.z + kTorvyCloser.z, 0.56f, 0.06f);
    Shot(EventCurve::Linear, 30, Between(), {-25.0f, 10.0f, 30.0f});
    EV_Wait(30);
    EV_SetFaceAnim(Torvy(), "EDCDAAECDED");
    EV_PlayVoiceAfter(421);
    // Voice 421 carries both lines, shown with times of 75 and 35; the face and the window wait
    // for the voice itself to end.
    EV_MsgShowTimed(75, Ev0006Lines.Line(4));
    EV_MsgShowTimed(35, Ev0006Lines.Line(5));
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    Say(Zibex(), "FDCCDFD", 422, 6);
}

void ShowTheGem() {
    Shot(EventCurve::Linear, 0, At(Torvy()), {-15.0f, 12.0f, 25.0f});
    // The gem is brought over before its action is queued below, so it appears at Torvy's present
    // place and rotation.
    PutTheGemOnTorvy();
    EV_SetFaceAnim(Torvy(), FaceFor("GCAAGDG", "GGDG"));
    Say(nullptr, nullptr, 423, 7, false);
    Say(nullptr, nullptr, 424, 8, false);
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    PlayEventSoundOneShot(kGemSound, 0, 0, 0);
    Shot(EventCurve::Linear, 0, At(Torvy()), {-10.0f, 10.0f, 18.0f});
    EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyRecord), TorvyTexlist, 1.0f, kControlMotionLoop, 0);
    EV_QueueAction(Ev0006.gem, EventActorModelSlots.purpleGem, GemTexlist, 1.0f, kControlMotionLoop, 0);
    EV_Wait(1);
    Shot(EventCurve::Linear, 30, At(Torvy()), {-8.0f, 14.0f, 14.0f});
    EV_Wait(90);
    EV_MsgClose();
    Shot(EventCurve::Linear, 0, At(Zibex()), {-20.0f, 10.0f, -20.0f});
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexRecord), ZibexTexlist(), 0.3f, kControlMotionLoop, 8);
    EV_SetFaceAnim(Zibex(), "IAADE");
    EV_PlayVoiceAfter(425);
    EV_MsgShow(Ev0006Lines.Line(9));
    EV_Wait(1);
    EV_Wait(45);
    EV_MsgClose();
    EV_QueueAction(Zibex(), ZibexTalk, ZibexTexlist(), 1.0f, kControlMotionLoop, 8);
    Shot(EventCurve::Linear, 0, Between(), {-40.0f, 20.0f, 40.0f});
    Shot(EventCurve::Linear, 240, Between(), {-60.0f, 25.0f, 10.0f});
    EV_Wait(1);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
}

void TheNewEngine() {
    EV_SetFaceAnim(Torvy(), FaceFor("GEDCDCGDE", "GEDE"));
    EV_PlayVoiceAfter(426);
    EV_MsgShowTimed(70, Ev0006Lines.Line(10));
    EV_MsgShowTimed(30, Ev0006Lines.Line(11));
    EV_WaitVoiceEnd();
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Torvy());
    EV_Wait(20);
    for (const auto& [voice, line] : {std::pair{427, 12}, std::pair{428, 13}}) {
        EV_PlayVoiceAfter(voice);
        EV_MsgShow(Ev0006Lines.Line(line));
        if (SpeechLanguage == 1) EV_SetFaceAnim(Torvy(), "GEDE");
        EV_WaitVoiceEnd();
        if (SpeechLanguage == 1 || line == 13) EV_ClearFaceAnim(Torvy());
    }
    EV_MsgFadeOut();
    EV_Wait(45);
    EV_SetFaceAnim(Torvy(), FaceFor("CG", "CGG"));
    EV_PlayVoiceAfter(429);
    EV_MsgShowTimed(60, Ev0006Lines.Line(14));
    EV_MsgShowTimed(60, Ev0006Lines.Line(15));
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
}

void TorvyWalksOff() {
    EV_LookAtTaskPoint(Zibex(), Torvy(), kLookOffset.x, kLookOffset.y, kLookOffset.z);
    // The look that has followed Zibex since the opening is dropped first; Torvy then looks at a
    // fixed point 6 above where Zibex stands now, while Zibex keeps following Torvy.
    EV_LookOff(Torvy());
    const Vec3 z = At(Zibex());
    EV_LookAtPos(Torvy(), z.x, z.y + kLookOffset.y, z.z);
    Shot(EventCurve::Linear, 0, At(Zibex()), {-25.0f, 14.0f, 35.0f});
    EV_ClearMotionQueue(Torvy());
    EV_ClearMotionQueue(Ev0006.gem);
    EV_MoveToPointEx(Torvy(), kTorvyOff.x, kTorvyOff.y, kTorvyOff.z, 0.46f, 0.05f);
    EV_Wait(10);
    // One facing a frame: 25 entries with no wait after the last make 24 frames. The last entry is
    // 0x9800, the same as kEv0006EndFacing, so CleanUp does not turn Zibex any further after a
    // full play.
    for (size_t i = 0; i < std::size(kEv0006Turn); ++i) {
        EV_SetAngle(Zibex(), 0, kEv0006Turn[i], 0);
        if (i + 1 < std::size(kEv0006Turn)) EV_Wait(1);
    }
    EV_SetFaceAnim(Torvy(), "GEGCG");
    EV_PlayVoiceAfter(430);
    EV_MsgShowTimed(70, Ev0006Lines.Line(16));
    EV_MsgShowTimed(40, Ev0006Lines.Line(17));
    // The second leg carries Torvy on from x -520 to x -600, so he is still walking while the fade
    // begins.
    EV_MoveToPointEx(Torvy(), kTorvyFurther.x, kTorvyFurther.y, kTorvyFurther.z, 0.46f, 0.05f);
    EV_Wait(120);
    EV_MsgClose();
    EV_ClearFaceAnim(Torvy());
    // At 1/60 a frame the fade needs 60 frames, and the 70 waited leave ten of full black before
    // the scene ends.
    Ev0006.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(70);
}

void CleanUp() {
    // The end pose is set outright, so a skipped scene leaves Zibex exactly where a played one
    // does.
    EV_SetPosition(Zibex(), kEv0006EndX, kEv0006EndY, kEv0006EndZ);
    EV_SetAngle(Zibex(), 0, kEv0006EndFacing, 0);
    // The gem, Torvy and the fade were made by the acts, so they are let go here and not at the
    // end of the last act, which a skip would miss.
    FreeTaskRef(Ev0006.gem);
    EV_RemovePlayer(kEv0006TorvySlot);
    EV_StopPlayer(0);
    FreeTaskRef(Ev0006.fade);
    FreeEventSoundSlots();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0006Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Clearing the record first makes PutTheGemOnTorvy create a gem for this run instead of
        // moving one from an earlier run.
        ClearEventWork(Ev0006);
        Opening();
        WalkTogether();
        FaceEachOther();
        ShowTheGem();
        TheNewEngine();
        TorvyWalksOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0006Header = {Ev0006Main, Packs};

void BindEv0006() {
    // The texture lists are looked up before the early return below, so the pack list is complete
    // even when the actions stay null.
    TorvyTexlist = ProgramTexlist("FENNO");
    GemTexlist = ProgramTexlist("GEM_PURPLE");
    Packs[0] = {"FENNO", TorvyTexlist};
    Packs[1] = {"GEM_PURPLE", GemTexlist};
    Packs[2] = {nullptr, nullptr};
    // Without the character library (a unit test) the two play no action.
    if (!AreDataModulesLoaded()) return;
    ZibexStand = BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", kZibexStand);
    ZibexTalk = BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", kZibexTalk);
    TorvyStand = BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", kTorvyStand);
}
