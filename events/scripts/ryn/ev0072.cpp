// The birds set free and the end of Ryn's story.
#include "events/scripts/ryn/ev0072.h"

#include <array>
#include <string>

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/ryn/bird_family.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a fixed cutscene as a run of timed phases. Ev0072Main clears the shared work record and
// calls the phases in order; each starts motions, flights and camera moves that run on by
// themselves, then counts them out with EV_Wait. Later phases rely on where earlier ones left the
// actors, the camera and the motion queues, so neither the order nor a wait can change alone. The
// blue bird is two actors, one kept out of view while the other plays. The clean-up mode releases
// the actors, fade, sound slots and camera, and BindEv0072 supplies the textures that the queued
// motions use.
Ev0072Work Ev0072;

// The index of a line here is the number that Say and SayFor take, so reordering lines means
// changing those calls too. The leading code is a separate literal because a hex escape takes in
// every hex digit after it: joined to "Are", it would swallow the A.
constexpr EventMessageTable<9> Ev0072Lines = EnglishInEverySlot<9>({
    "\x07" "Little bird... please,\nwake up!",                 // 0 Ryn, voice 991
    "\x07" "Are you all right?\nCan you fly?",                 // 1 Ryn, voice 992
    "\x07" "Oh!",                                             // 2 Ryn, voice 993
    "\x07" "You did it! Now the three of you\ncan live in peace again!", // 3 Ryn, voice 994
    "\x07" "I'm so happy!",                                   // 4 Ryn, voice 995
    "\x07" "I'll do my best too!",                            // 5 Ryn, voice 996
    "\x07" "Just you watch!",                                 // 6 Ryn, voice 997
    "\x07" "I'll make Zibex\nlook up to me!",                 // 7 Ryn, voice 998
    "\x07" "And by then it'll be\ntoo late for him!",         // 8 Ryn, voice 999
});
static_assert(Ev0072Lines.AllCentred());

namespace {

// Fills only the position of a path point; the four fields before it stay zero for every point in
// the three tables below.
constexpr ActorPathPoint At(float x, float y, float z) { return {0, 0, 0, 0, x, y, z}; }

constexpr std::array kBirdWay = {
    At(-233.52f, 742.30f, -375.93f), At(-242.51f, 744.30f, -375.49f), At(-252.50f, 748.30f, -374.97f),
    At(-262.50f, 756.30f, -374.54f), At(-269.50f, 766.30f, -374.38f), At(-275.63f, 777.30f, -374.25f),
    At(-280.54f, 789.30f, -373.71f), At(-286.08f, 802.30f, -373.46f), At(-291.06f, 815.30f, -373.07f),
    At(-295.19f, 833.50f, -373.14f), At(-299.19f, 845.50f, -373.18f), At(-302.19f, 861.50f, -373.31f),
};
constexpr std::array kPinkWay = {
    At(-172.23f, 749.50f, -384.68f), At(-186.31f, 750.50f, -389.14f), At(-202.68f, 751.50f, -392.24f),
    At(-216.06f, 753.50f, -393.62f), At(-230.79f, 757.50f, -394.61f), At(-244.08f, 761.50f, -395.27f),
    At(-260.16f, 767.50f, -396.42f), At(-272.01f, 777.50f, -397.12f), At(-279.08f, 790.50f, -397.41f),
    At(-284.12f, 809.50f, -397.00f), At(-287.19f, 823.50f, -396.69f),
};
constexpr std::array kGreyWay = {
    At(-162.28f, 749.50f, -376.16f), At(-173.31f, 750.50f, -371.68f), At(-190.24f, 751.50f, -366.89f),
    At(-209.36f, 753.50f, -361.39f), At(-227.15f, 757.50f, -357.66f), At(-240.95f, 761.50f, -354.30f),
    At(-256.86f, 767.50f, -351.45f), At(-268.59f, 777.50f, -349.16f), At(-273.57f, 790.50f, -349.16f),
    At(-280.60f, 809.50f, -350.04f), At(-283.74f, 823.50f, -351.73f),
};
// Pins the table lengths, because the speeds and frame counts in the header were set against them.
// Adding or dropping a point changes how much of a way is left when the scene stops the birds.
static_assert(kBirdWay.size() == 12 && kPinkWay.size() == 11 && kGreyWay.size() == 11);

} // namespace

// The path keeps a bare pointer to its table, which works because the tables have static storage.
// The extern declaration in the header gives these const objects external linkage.
const ActorPath Ev0072BirdPath = {static_cast<int32_t>(kBirdWay.size()), kBirdWay.data()};
const ActorPath Ev0072PinkPath = {static_cast<int32_t>(kPinkWay.size()), kPinkWay.data()};
const ActorPath Ev0072GreyPath = {static_cast<int32_t>(kGreyWay.size()), kGreyWay.data()};

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 93, kSlots = 3;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// Her records R11 (30 frames, at the bird's side), R12 (30, watching it fly
// off), R13 (30, as the birds come back), R14 (80, as they circle her), R15
// (32, the pose after it), R16 (30, as they take off again), R17 (32, the
// pose after it), R18 (32, before her happy line) and R4 (30, after going
// after the bird and after the birds leave).
enum RynRecord : int32_t { kR11 = 74, kR12, kR13, kR14, kR15, kR16, kR17, kR18, kR4 };
// These are entries for RynLibraryAction, a different numbering from the records above, which go
// through RynEvMotion. Pass these to RynTable and the records to RynRec.
constexpr int32_t kRynRuns = 44, kRynWalks = 70, kRynCheers = 29;
constexpr int32_t kCloseLens = 0x1C72, kWideLens = 0x3111;

TexPackTableEntry Packs[5];
BirdFamilyLists Lists;
// Textures for the bird's second model alone, kept apart from Lists, which serves the first model
// and the family. BindEv0072 ties it to its pack.
TexList SecondList;

Task* Ryn() { return EV_GetPlayer(0); }
// Adds to the end of her motion queue and does not replace what is playing. A play-once motion
// followed by a loop therefore runs as a pair, as with kR14 and kR15.
void RynRec(int32_t r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), speed, mode, blend);
}
void RynTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(entry), RynTexlist(), speed, mode, blend);
}
void BirdFlies(float speed, uint8_t blend) {
    EV_QueueAction(Ev0072.bird, RynSceneFigureSlots.familyDayBird[0], &Lists.bird, speed, kLoop, blend);
}
// The variant v picks the stage of waking: 0 loops while it lies there, 1 plays once as it comes
// to, 2 loops as it flies. Callers clear the queue before changing stage, since a running loop
// would otherwise play on first.
void Second(int v, float speed, uint8_t mode) {
    EV_QueueAction(Ev0072.second, RynSceneFigureSlots.wakingBird[v], &SecondList, speed, mode, 0);
}
void FamilyFlies(float speed) { ryn_scene::FamilyFlies(Lists, Ev0072.pink, Ev0072.grey, speed, 16); }
void Set(Task* t, Vec3 at, int32_t ax, int32_t heading, int32_t az) { SetTurned(t, at, ax, heading, az); }
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) { MoveBetween(t, from, to, frames); }
// A flight whose rotation stands as given from end to end.
void Fly(Task* t, Vec3 from, Vec3 to, int32_t rx, int32_t ry, int32_t rz, int32_t frames) {
    EV_SetMoveObjRot(t, from.x, from.y, from.z, to.x, to.y, to.z, rx, ry, rz, rx, ry, rz, frames);
}
// Sets the face, then the voice, then the caption, and gives the caption no time limit: it is left
// to a later message or EV_MsgClose. The line must be 0 to 8, and the voice number has to be
// matched to it by hand.
void Say(int line, int32_t voice, const char* face) {
    Face(Ryn(), face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0072Lines.Line(static_cast<std::size_t>(line)));
}
void SayFor(int32_t frames, int line, int32_t voice, const char* face) {
    Face(Ryn(), face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(frames, Ev0072Lines.Line(static_cast<std::size_t>(line)));
}
// Stores the task in its work field before tracing it, so the trace reads the same reference that
// CleanUp later frees.
void Made(EventTaskRef& ref, Task* t, const char* name) {
    ref = t;
    TraceSceneMade(ref, SceneMade::Named, nullptr, name);
}

void Opening() {
    OpenBirdFamilyScene(kSoundSet, kSlots);
    EV_Wait(1);
    EV_StopPlayer(0);
    // Black and see-through: it darkens only when given a step.
    Ev0072.fade = EV_CreateScreenFade(1.0e-32f, 0.0f, 0.0f, 0.0f, 0.0f);

    Set(Ryn(), {-78.70f, 752.30f, -361.30f}, 0x00F8, 0xADB1, 0x02FF);
    RynTable(kRynRuns, 0.8f, kLoop, 8);
    // Static, so the pointer handed to Face stays good after this function returns. The same holds
    // for kStill in the next phase.
    static const std::string kHush(85, 'N');
    Face(Ryn(), kHush.c_str());
    EV_LookAlong(Ryn(), -142.50f, 749.50f, -380.00f);

    Made(Ev0072.bird, EV_CreateJoinedActorA(), "bird");
    Set(Ev0072.bird, {-137.50f, 747.90f, -381.00f}, 0x00F8, 0xADB1, 0x02FF);
    Made(Ev0072.second, EV_CreateJoinedActorA(), "second");
    Made(Ev0072.pink, EV_CreateJoinedActorB(), "pink");
    Made(Ev0072.grey, EV_CreateJoinedActorC(), "grey");
    // Pink and grey share one spot for now. The next phase gives both, and the blue bird, their
    // real places after the single frame waited below.
    Set(Ev0072.pink, {-134.00f, 751.80f, -385.00f}, 0x00F8, 0xAC01, 0x02FF);
    Set(Ev0072.grey, {-134.00f, 751.80f, -385.00f}, 0x00F8, 0xAC01, 0x02FF);
    EV_Wait(1);
}

// The stunned bird on its side, its family fluttering by it, the second
// model out of sight below the deck.
void TheStunnedBird() {
    Set(Ev0072.bird, {-137.50f, 748.20f, -381.00f}, 0, 0xE000, 0x4000);
    EV_SetGroundFlags(Ev0072.bird, 0);
    EV_SetShadowScale(Ev0072.bird, 0.5f);
    // The flying loop at a fiftieth of its normal speed makes the bird look all but still. This
    // loop stays in the queue until TheBirdsClimb adds the full-speed one behind it.
    BirdFlies(0.02f, 16);
    Set(Ev0072.second, {-137.50f, 710.00f, -381.00f}, 0x40F8, 0x6DB1, 0x02FF);
    EV_SetShadowScale(Ev0072.second, 0.01f);
    EV_SetGroundFlags(Ev0072.second, 0);
    Second(0, 0.1f, kLoop);
    Set(Ev0072.pink, {-135.70f, 749.60f, -382.30f}, 0x00F8, 0xD000, 0x02FF);
    Set(Ev0072.grey, {-136.60f, 750.66f, -376.10f}, 0, 0x86B1, 0x05FF);
    for (Task* t : {Ev0072.pink.get(), Ev0072.grey.get()}) {
        EV_SetGroundFlags(t, 0);
        EV_SetShadowScale(t, 0.5f);
    }
    FamilyFlies(0.9f);
    EV_QueueAction(Ev0072.grey, RynSceneFigureSlots.greyBirdFlies, &Lists.grey, 0.9f, kLoop, 16);
    static const std::string kStill(65, 'a');
    EV_SetFaceAnim(Ryn(), kStill.c_str());

    SetMusic(36);
    // The move over 0 frames puts the camera at its start at once, so that the 90-frame move after
    // it has a known point to ease from.
    EV_CameraMoveA(Ease, 0, -140.90f, 748.00f, -382.00f);
    EV_CameraMoveA(Ease, 90, -141.00f, 748.00f, -381.00f);
    EV_CameraLookAtTask(Ease, 0, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    // Her arrival is not waited for. After 90 and 5 frames EV_MoveOff ends the walk wherever she
    // has got to, and the next phase places her exactly at the bird's side.
    EV_MoveToPointEx(Ryn(), -137.50f, 747.00f, -380.00f, 0.05f, 0.01f);
    EV_Wait(90);
    EV_CameraLookOff();
    EV_Wait(5);
    EV_MoveOff(Ryn());
}

// At its side she begs it to wake; it comes to and flies off, the family
// with it, and dives out of sight.
void SheBegsItToWake() {
    Set(Ryn(), {-133.30f, 747.30f, -379.85f}, 0, 0xD029, 0x0329);
    Set(Ev0072.pink, {-137.50f, 751.30f, -383.30f}, 0x01F8, 0x2200, 0x02FF);
    Set(Ev0072.grey, {-134.60f, 755.40f, -376.20f}, 0, 0x8A00, 0x02FF);
    RynRec(kR11, 0.9f, kLoop, 16);
    // The two models change places here: the first drops from 748.20 to 717.90, under the deck,
    // and the second comes up from 710.00 to 747.00. No wait may come between the two placements,
    // or a frame could show both birds or neither.
    Set(Ev0072.bird, {-137.50f, 717.90f, -381.00f}, 0, 0xD000, 0x02FF);
    Set(Ev0072.second, {-134.50f, 747.00f, -376.50f}, 0xC500, 0xEA00, 0);
    Cut({-150.00f, 761.10f, -384.50f}, 0x117A, 0xB429, 0, Ease);
    // The 150 frames match the two waits that follow, 90 with her line and 60 after her face is
    // cleared.
    Glide(150, {-147.70f, 750.60f, -383.80f}, 0x047A, 0xB429, 0, Ease);

    Say(0, 991, "ACCCCCA0");
    EV_Wait(90);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(60);
    // The slow zoom needs 130 frames, and the waits up to the lens reset come to 1 + 80 + 50 =
    // 131. Shortening one of them would snap the lens back before the zoom is done.
    EV_CameraPerspective(Ease, 130, kCloseLens);
    EV_Wait(1);

    Cut({-139.30f, 755.40f, -375.00f}, 0xE884, 0xE729, 0, Ease);
    Say(1, 992, "ACCC0");
    EV_Wait(80);
    EV_ClearFaceAnim(Ryn());
    // Drops the lying loop so that the waking motion can start without waiting for a cycle to end.
    EV_ClearMotionQueue(Ev0072.second);
    Second(1, 0.6f, kOnce);
    EV_Wait(50);
    EV_MsgClose();
    EV_CameraPerspective(Ease, 1, kWideLens);
    EV_Wait(1);
}

void ItFliesOff() {
    EV_ClearMotionQueue(Ev0072.second);
    Second(2, 0.9f, kLoop);
    EV_Wait(1);
    Set(Ev0072.second, {-135.40f, 752.30f, -380.10f}, 0, 0xCAB1, 0);
    // Starts exactly where the bird was just placed, so there is no jump. The flight takes 160
    // frames and the waits before its next leg add up to 30 + 60 + 80 = 170, so it has ended when
    // that leg takes over.
    Move(Ev0072.second, {-135.40f, 752.30f, -380.10f}, {-192.40f, 762.40f, -383.60f}, 160);
    EV_LookOff(Ryn());
    Cut({-143.00f, 752.30f, -385.90f}, 0x017A, 0xA529, 0, Ease);
    Glide(30, {-144.90f, 753.20f, -385.70f}, 0xFF7A, 0xA729, 0, Ease);
    EV_SetAngle(Ryn(), 0, 0xC429, 0x0329);
    Set(Ev0072.pink, {-133.20f, 752.70f, -384.60f}, 0x01F8, 0xC000, 0x02FF);
    EV_QueueAction(Ev0072.pink, RynSceneFigureSlots.pinkBirdFlies, &Lists.pink, 3.4f, kLoop, 16);
    Set(Ev0072.grey, {-134.60f, 755.40f, -376.20f}, 0, 0xC300, 0x02FF);
    EV_QueueAction(Ev0072.grey, RynSceneFigureSlots.greyBirdFlies, &Lists.grey, 3.4f, kLoop, 16);
    RynRec(kR12, 1.0f, kLoop, 8);
    EV_LookAtTaskPoint(Ryn(), Ev0072.second, 0.0f, 0.0f, 0.0f);
    EV_Wait(30);
    EV_CameraMoveA(Ease, 35, -159.50f, 747.50f, -395.70f);
    EV_CameraMoveB(Ease, 45, 0x0F7A, 0x9929, 0x0500);
    EV_Wait(60);

    Cut({-127.60f, 749.50f, -367.30f}, 0x067A, 0x1F29, 0, Ease);
    Glide(80, {-125.40f, 749.40f, -369.30f}, 0x067A, 0x2C29, 0, Ease);
    EV_Wait(80);

    Cut({-181.70f, 759.90f, -384.70f}, 0x067A, 0x4429, 0, Ease);
    EV_CameraFollowTask(Ev0072.second);
    // Picks up at the end point of the first leg and goes much faster, covering about 69 units in
    // 60 frames against 57 in 160.
    Move(Ev0072.second, {-192.40f, 762.40f, -383.60f}, {-261.20f, 774.76f, -382.96f}, 60);
    EV_Wait(75);
    // The camera has to let go before the dive, or it would follow the bird down.
    EV_CameraFollowOff();
    StopMusic();
    // The dive drops it from 774.76 to 745.00 while it pitches and rolls, and the wait below
    // matches its 65 frames.
    EV_SetMoveObjRot(Ev0072.second, -261.20f, 774.76f, -382.96f, -273.90f, 745.00f, -382.96f, 0, 0x8AB1, 0, 0x5000,
                     0x8FB1, 0x3000, 65);
    EV_Wait(65);
}

// She goes after it; the three climb into the sky along their ways.
void TheBirdsClimb() {
    Cut({-141.70f, 750.50f, -381.00f}, 0x0C7A, 0xB929, 0, Ease);
    EV_CameraMoveA(Ease, 10, -139.80f, 751.10f, -380.70f);
    Face(Ryn(), "DC0");
    EV_Wait(20);
    EV_ClearFaceAnim(Ryn());
    EV_LookOff(Ryn());
    EV_Wait(20);
    RynTable(kRynRuns, 1.0f, kLoop, 1);
    EV_Wait(10);
    EV_MoveToPointEx(Ryn(), -179.40f, 744.50f, -378.00f, 0.4f, 0.06f);
    EV_Wait(10);
    // Puts her on the very point she was running to, whether or not she had reached it. The camera
    // cut right after it hides the jump.
    Set(Ryn(), {-179.40f, 744.50f, -378.00f}, 0, 0xBF29, 0x0329);
    Cut({-191.90f, 755.00f, -380.00f}, 0xF4F8, 0xB08E, 0, Ease);
    EV_CameraLookAtTask(Ease, 20, Ryn(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraMoveA(Lin, 40, -172.50f, 750.50f, -382.40f);
    EV_Wait(40);
    SetMusic(39);
    // The look-at is released first because the Glide below turns the camera by angles of its own.
    EV_CameraLookOff();
    MoveEnds(Ryn);
    RynRec(kR4, 1.0f, kLoop, 8);
    Glide(70, {-166.30f, 744.93f, -382.00f}, 0x14F8, 0x498E, 0xFD00, Lin);

    // The second model has dived out of sight by now, so it can go. From here on the first model,
    // under the deck since she knelt by it, is the blue bird again.
    FreeTaskRef(Ev0072.second);
    EV_MoveAlongPath(Ev0072.bird, &Ev0072BirdPath, kEv0072BirdPathSpeed, 0);
    // Behind its slow loop, which plays its cycle out first.
    BirdFlies(1.0f, 16);
    // Gives the blue bird a head start of 135 - 95 = 40 frames, so that all three can be stopped
    // at the same moment.
    EV_Wait(kEv0072BirdPathFrames - kEv0072FamilyPathFrames);
    EV_CameraMoveA(Lin, 90, -160.80f, 746.50f, -378.50f);
    EV_CameraMoveB(Lin, 20, 0x10C2, 0x4110, 0);
    EV_MoveAlongPath(Ev0072.pink, &Ev0072PinkPath, kEv0072FamilyPathSpeed, 0);
    EV_MoveAlongPath(Ev0072.grey, &Ev0072GreyPath, kEv0072FamilyPathSpeed, 0);
    EV_Wait(kEv0072FamilyPathFrames);
    // Stops them short of the ends of their ways. The blue bird has gone 135 x 0.075 = 10.1 of its
    // 11 spans, and the family 95 x 0.09 = 8.6 of their 10.
    for (Task* t : {Ev0072.bird.get(), Ev0072.pink.get(), Ev0072.grey.get()}) EV_ClearPathQueue(t);
    EV_Wait(5);

    Cut({-182.76f, 752.70f, -379.50f}, 0xE8D8, 0xB25F, 0xFC80, Ease);
    Glide(100, {-182.65f, 753.50f, -378.30f}, 0xE1D0, 0xBA5F, 0xFC80, Lin);
    EV_Wait(100);
    EV_StopPlayer(0);
    Set(Ryn(), {-179.40f, 744.50f, -378.00f}, 0, 0xB000, 0x0329);
    EV_Wait(1);
}

// They come back and circle her.
void TheyComeBack() {
    Cut({-201.61f, 768.80f, -371.42f}, 0xE0E3, 0xD2EB, 0, Ease);
    Glide(60, {-184.61f, 762.70f, -370.60f}, 0xD991, 0xEAED, 0, Lin);
    RynRec(kR13, 1.3f, kLoop, 8);
    EV_Wait(40);
    EV_SetAngle(Ev0072.bird, 0xFE00, 0x8000, 0);
    // Each Move starts from its own first point, which brings the bird from the sky straight to
    // her side. The leg lasts 36 frames, and the waits before its next leg are 10 + 26 = 36.
    Move(Ev0072.bird, {-178.20f, 755.50f, -371.30f}, {-188.80f, 753.20f, -417.00f}, 36);
    BirdFlies(1.0f, 0);
    EV_Wait(10);
    EV_SetAngle(Ev0072.pink, 0, 0x8000, 0);
    Move(Ev0072.pink, {-182.20f, 754.50f, -371.00f}, {-185.80f, 750.20f, -417.00f}, 36);
    EV_SetAngle(Ev0072.grey, 0, 0x8600, 0);
    Move(Ev0072.grey, {-174.20f, 753.50f, -372.80f}, {-191.80f, 748.20f, -417.00f}, 36);
    Cut({-179.60f, 752.00f, -373.40f}, 0xEFF1, 0xF94B, 0, Lin);
    Glide(40, {-179.76f, 750.50f, -372.40f}, 0xFE91, 0xFA4B, 0, Lin);
    RynRec(kR14, 1.18f, kOnce, 4);
    RynRec(kR15, 1.18f, kLoop, 4);
    EV_Wait(26);
    // Each second leg begins where the first one ended. The family set off 10 frames after the
    // blue bird, so they also turn 10 frames later, when their own 36 frames are up.
    Move(Ev0072.bird, {-188.80f, 753.20f, -417.00f}, {-183.80f, 773.20f, -427.00f}, 33);
    EV_Wait(10);
    Move(Ev0072.pink, {-185.80f, 750.20f, -417.00f}, {-180.80f, 770.20f, -427.00f}, 34);
    Move(Ev0072.grey, {-191.80f, 748.20f, -417.00f}, {-186.80f, 778.20f, -427.00f}, 34);
    EV_Wait(50);

    Cut({-169.90f, 755.10f, -371.90f}, 0xFFF1, 0x354B, 0, Lin);
    Glide(60, {-169.90f, 749.10f, -371.90f}, 0xFFF1, 0x354B, 0, Lin);
    // These are the places from ItFliesOff raised by 100, such as 752.70 to 852.70. They hold the
    // birds high above her until each one's Move brings it down.
    Set(Ev0072.pink, {-133.20f, 852.70f, -384.60f}, 0x01F8, 0xC000, 0x02FF);
    Set(Ev0072.grey, {-134.60f, 855.40f, -376.20f}, 0, 0xC300, 0x02FF);
    Set(Ev0072.bird, {-135.40f, 852.30f, -380.10f}, 0xFE00, 0x8000, 0);
    Move(Ev0072.bird, {-178.20f, 759.50f, -371.30f}, {-177.80f, 750.20f, -371.00f}, 55);
    EV_ClearMotionQueue(Ev0072.bird);
    BirdFlies(1.0f, 1);
    Say(2, 993, "GCDC");
    EV_SetAngle(Ev0072.pink, 0, 0x7800, 0);
    Move(Ev0072.pink, {-182.20f, 759.50f, -371.00f}, {-180.80f, 749.30f, -374.00f}, 52);
    EV_SetAngle(Ev0072.grey, 0, 0x8600, 0);
    Move(Ev0072.grey, {-174.20f, 759.50f, -372.80f}, {-175.50f, 748.00f, -371.00f}, 52);
    EV_Wait(100);
    EV_ClearFaceAnim(Ryn());

    Glide(60, {-168.90f, 749.10f, -371.60f}, 0xFFF1, 0x372A, 0, Lin);
    Say(3, 994, "GCDCDCCCDCCD");
    EV_Wait(100);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
}

// They take off again, wheel in the sky and fly away.
void TheyLeave() {
    EV_CameraLookAtTask(Ease, 60, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    // The camera climbs to 800 over 160 frames while the look-at keeps her in view. The waits of
    // 20, 10 and 145 frames outlast both this climb and the birds' own flights.
    EV_CameraMoveA(Ease, 160, -176.40f, 800.00f, -361.70f);
    EV_Wait(20);
    RynRec(kR16, 1.3f, kOnce, 8);
    RynRec(kR17, 1.3f, kLoop, 8);
    EV_SetAngle(Ev0072.bird, -0x1000, 0x8000, 0);
    Move(Ev0072.bird, {-177.80f, 750.20f, -371.00f}, {-177.80f, 794.20f, -363.00f}, 145);
    BirdFlies(1.0f, 0);
    EV_Wait(10);
    EV_SetAngle(Ev0072.pink, 0, 0x8000, 0);
    Move(Ev0072.pink, {-180.80f, 748.30f, -372.60f}, {-185.00f, 788.00f, -367.00f}, 140);
    EV_SetAngle(Ev0072.grey, 0, 0x7B00, 0);
    Move(Ev0072.grey, {-175.50f, 748.00f, -371.00f}, {-169.00f, 788.00f, -365.00f}, 140);
    EV_Wait(145);

    EV_CameraLookOff();
    Cut({-177.50f, 782.20f, -371.80f}, 0x1A5F, 0x5A9B, 0x0BD0, Ease);
    Glide(90, {-174.80f, 789.40f, -368.88f}, 0x1A5F, 0x639B, 0x0DD0, Lin);
    EV_Wait(90);
    Glide(70, {-165.80f, 784.20f, -368.88f}, 0x195F, 0x4D9B, 0x0DD0, Lin);
    EV_Wait(70);
    Glide(50, {-164.20f, 783.00f, -369.40f}, 0x195F, 0x4D9B, 0x0DD0, Lin);
    EV_Wait(50);
    Cut({-173.80f, 798.20f, -364.60f}, 0xCA5F, 0x169B, 0x0200, Ease);
    Glide(40, {-175.00f, 799.80f, -363.40f}, 0xCC5F, 0x1C9B, 0x09D0, Ease);
    // Two frames less than the 40-frame glide, so the cut below comes while the camera is still
    // moving.
    EV_Wait(38);

    EV_StopPlayer(0);
    Set(Ryn(), {-179.40f, 744.50f, -378.00f}, 0, 0xC000, 0x0329);
    // All three flights last 280 frames, and the waits to the end of this phase come to 170 + 120
    // = 290, so the birds are still moving behind her for nearly all of it.
    Fly(Ev0072.bird, {-247.00f, 811.00f, -373.00f}, {-359.00f, 830.00f, -360.00f}, 0, 0x8000, 0x1000, 280);
    Fly(Ev0072.pink, {-247.00f, 800.00f, -366.00f}, {-353.00f, 820.00f, -350.00f}, 0, 0x8000, 0xF000, 280);
    Fly(Ev0072.grey, {-247.00f, 800.00f, -380.00f}, {-353.00f, 820.00f, -370.00f}, 0, 0x8000, 0xF000, 280);
    Cut({-170.28f, 746.20f, -371.00f}, 0x1107, 0x36F1, 0x0030, Ease);
    Glide(160, {-168.60f, 745.00f, -385.40f}, 0x1307, 0x4DF1, 0x0330, Ease);
    RynRec(kR4, 0.9f, kLoop, 4);
    EV_Wait(170);
    RynRec(kR18, 0.9f, kLoop, 4);
    EV_Wait(120);
}

// Her happy lines, then black and back.
void SheIsHappy() {
    Cut({-185.20f, 750.80f, -382.20f}, 0x0607, 0xA4F1, 0xFF30, Ease);
    EV_CameraMoveB(Ease, 130, 0x0107, 0xA4F1, 0xFF30);
    Say(4, 995, "ACCC");
    // The length of this beat depends on the voice and not on a frame count; only the 90 frames
    // after it are fixed.
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(90);

    EV_CameraMoveA(Ease, 90, -184.40f, 750.80f, -381.60f);
    SayFor(80, 5, 996, "ACGCDCGGDCC");
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(30);

    // A positive step darkens. At 0.02 a frame full black takes 50 frames, inside the 70 waited,
    // so clearing her motions is not seen.
    if (Ev0072.fade) EV_SetScreenFadeStep(Ev0072.fade, 0.02f);
    EV_Wait(70);
    EV_ClearMotionQueue(Ryn());
    EV_Wait(10);
    // Starts lifting the black, about 34 frames at 0.03. No EV_Wait comes between this and the
    // placements in HerVow, so she and the camera move while the picture is still dark; a wait
    // added here would show the old place.
    if (Ev0072.fade) EV_SetScreenFadeStep(Ev0072.fade, -0.03f);
    EV_LookOff(Ryn());
    SetMusic(89);
}

// Elsewhere on the fortress: her vow, and the closing fade.
void HerVow() {
    Set(Ryn(), {234.00f, 569.00f, -639.00f}, 0, 0x8000, 0);
    Cut({242.20f, 587.80f, -655.70f}, 0x1507, 0x6C21, 0xFF30, Ease);
    Glide(60, {238.20f, 571.40f, -647.20f}, 0x1507, 0x6D21, 0xFF30, Ease);
    EV_Wait(60);
    RynTable(kRynWalks, 0.8f, kLoop, 0);
    EV_Wait(2);
    EV_MoveToPointEx(Ryn(), 234.40f, 571.00f, -724.00f, 0.4f, 0.02f);
    EV_CameraMoveA(Ease, 40, 238.20f, 574.40f, -647.20f);
    EV_CameraLookAtTask(Ease, 20, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    Say(6, 997, "ACGCDCGGDDGCCC");
    EV_WaitVoiceEnd();
    EV_CameraLookOff();

    Cut({226.20f, 569.80f, -731.70f}, 0x1000, 0x7F21, 0xFF00, Ease);
    Glide(150, {244.50f, 572.80f, -731.70f}, 0x1000, 0x7221, 0xFF00, Ease);
    SayFor(120, 7, 998, "ACGCDCGGDDGCCC");
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    // Ends the walk before she is placed elsewhere, so that it cannot carry on towards its old
    // target from the new spot. Her walking loop is cleared for the same reason.
    EV_MoveOff(Ryn());
    EV_Wait(1);

    EV_ClearMotionQueue(Ryn());
    Set(Ryn(), {304.00f, 569.00f, -723.00f}, 0, 0x4000, 0);
    EV_Wait(1);
    EV_SetAngle(Ryn(), 0, 0x4000, 0);
    Cut({302.90f, 573.00f, -712.00f}, 0x0100, 0xF921, 0xFF00, Ease);
    Glide(30, {310.90f, 575.80f, -714.50f}, 0xF800, 0x1921, 0xFF00, Lin);
    Say(8, 999, "APPPPPPPPbbbDGCCC");
    EV_Wait(10);
    RynTable(kRynCheers, 0.6f, kOnce, 16);
    EV_Wait(20);
    Glide(15, {312.90f, 575.00f, -726.70f}, 0x0900, 0x5021, 0xFF00, Lin);
    EV_Wait(15);
    Glide(100, {315.70f, 572.50f, -727.70f}, 0x0A00, 0x5021, 0x0800, Lin);
    EV_Wait(15);
    EV_WaitVoiceEnd();
    EV_MsgClose();

    // The old fade is freed before its reference is reused; otherwise that task would be left with
    // nothing here to free it.
    if (Ev0072.fade) FreeTaskRef(Ev0072.fade);
    // From 0.4 to black in 36 frames; it stays until the clean-up.
    Ev0072.fade = EV_CreateScreenFade(0.0166667f, 0.4f, 0.0f, 0.0f, 0.0f);
    // The black is complete after 36 of these 90 frames and holds for the other 54.
    EV_Wait(90);
}

// Her story ends here: control stays off for whatever the game does next.
void CleanUp() {
    EV_CameraOff();
    EV_ClearMoveObjAll();
    EV_StopVoice();
    EV_ClearActorControl(Ryn());
    FreeEventSoundSlots();
    FreeTaskRef(Ev0072.bird);
    FreeTaskRef(Ev0072.second);
    FreeTaskRef(Ev0072.pink);
    FreeTaskRef(Ev0072.grey);
    FreeTaskRef(Ev0072.fade);
}

} // namespace

// Play runs the whole scene within this one call, as the phases do their own waiting. The work
// record is cleared first so that no reference from an earlier run is taken for a live one. Modes
// other than these two do nothing.
void Ev0072Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0072);
        Opening();
        TheStunnedBird();
        SheBegsItToWake();
        ItFliesOff();
        TheBirdsClimb();
        TheyComeBack();
        TheyLeave();
        SheIsHappy();
        HerVow();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0072Header = {Ev0072Main, Packs};

// Adds one pack to those the bird family scenes share, the second model's textures. Packs, Lists
// and SecondList must be filled before Play, because the motions are queued with pointers to these
// lists.
void BindEv0072() { BindBirdFamilyPacks(Packs, Lists, {{"VER4_WING", &SecondList}}); }
