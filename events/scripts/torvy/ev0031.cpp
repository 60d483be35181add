// Zibex finds Torvy on the beach after Tidemarl.
#include "events/scripts/torvy/ev0031.h"

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/light_effects.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a wordless beach scene in four stages that Ev0031Main calls in turn, with waits inside
// them pacing the camera, motions and faces. Opening must come first, since the later stages pose
// the two players it sets up. The plane parts, the puffs and the fade hang in the Ev0031 work,
// while Zibex sits in his own player slot. CleanUp gives control back, removes Zibex and frees
// what the work still holds. BindEv0031 fills the pack table that the header hands out, so it has
// to run before the event does.
Ev0031Work Ev0031;

namespace {

constexpr float kTorvyX = 6888.95f, kTorvyY = 1.03f, kTorvyZ = -2203.15f;
constexpr int32_t kTorvyFacing = 0xC000;
constexpr float kScatterX = 6893.95f, kScatterY = 1.03f, kScatterZ = -2203.15f;
constexpr float kScatterScale = 1.5f;
constexpr int32_t kMusic = 94;
constexpr int32_t kLyingStill = 2, kGettingUp = 30, kUp = 31, kZibexKneels = 50, kZibexLooks = 51;
constexpr int32_t kPuffPeriod = 10;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;

TexPackTableEntry Packs[2];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0031ZibexSlot); }

void Opening() {
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_CreateObjectFunc(Ev0031.scatter.Into(), EV_CreateStageObjModel, kScatterX, kScatterY, kScatterZ, 0, 0xC000, 0);
    EV_SetTaskScale(Ev0031.scatter, kScatterScale);
    EV_CreatePlayer(kEv0031ZibexSlot, ZibexMain, 6420.0f, 1.33f, -2150.0f, 0, 0x4000, 0);
    EV_Wait(1);
    EV_SetPosition(Torvy(), kTorvyX, kTorvyY, kTorvyZ);
    EV_SetAngle(Torvy(), 0, kTorvyFacing, 0);
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyEvMotion(kLyingStill), TorvyTexlist(), 1.0f, kLoop, 0);
    EV_SetFaceAnim(Torvy(), "VVVVVVVVVVVVVVVVV");
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, -3.0f, 0.0f);
}

void UnderThePuffs() {
    EventShot(EventCurve::Cosine, 0, 6852.08f, 9.0f, -2203.84f, 0x1B1F, 0xBF3C, 0);
    EV_CameraMoveB(EventCurve::Linear, 160, 0xFD1F, 0xBF3C, 0);
    EV_CameraMoveA(EventCurve::Linear, 160, 6865.03f, 8.08f, -2203.59f);
    if (!Ev0031.puffs) Ev0031.puffs = EV_CreateSpinFxEmitter();
    SetSpinFxEmitterPeriod(Ev0031.puffs, kPuffPeriod);
    // The size and the dark grey go in only when the emitter hands out its parameters; on null the
    // puffs keep the look they were made with.
    if (SpriteFxParams* d = SpinFxEmitterDesc(Ev0031.puffs)) {
        d->size = 1.2f;
        d->a = 1.0f;
        d->r = d->g = d->b = 0.2f;
    }
    EV_Wait(1);
    EV_SetPosition(Ev0031.puffs, kTorvyX, kTorvyY, kTorvyZ);
    // The two camera glides are set for 160, but only 1 + 100 pass before the next stage cuts, so
    // the view is still moving at the cut.
    EV_Wait(100);
}

void TorvyStirs() {
    EventShot(EventCurve::Cosine, 0, 6882.19f, 5.55f, -2199.13f, 0xF71F, 0xE03C, 0);
    SetSpinFxEmitterPeriod(Ev0031.puffs, 0);
    EV_ClearFaceAnim(Torvy());
    EV_SetFaceAnim(Torvy(), "XB");
    EV_QueueAction(Torvy(), TorvyEvMotion(kGettingUp), TorvyTexlist(), 0.2f, kOnce, 8);
    EV_QueueAction(Torvy(), TorvyEvMotion(kUp), TorvyTexlist(), 1.0f, kLoop, 0);
    SetMusic(kMusic);
    EV_SetPosition(Zibex(), 6880.56f, 1.03f, -2203.39f);
    EV_SetAngle(Zibex(), 0, 0x4000, 0);
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexKneels), ZibexTexlist(), 0.5f, kOnce, 8);
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexLooks), ZibexTexlist(), 0.5f, kLoop, 8);
    EV_Wait(60);
    EventShot(EventCurve::Cosine, 0, 6886.74f, 3.11f, -2203.44f, 0xF21F, 0x423C, 0);
    EV_CameraMoveB(EventCurve::Linear, 60, 0x091F, 0x423C, 0);
    EV_Wait(52);
    EventShot(EventCurve::Cosine, 0, 6887.57f, 3.34f, -2197.30f, 0xFF1F, 0x033C, 0);
    EV_CameraMoveA(EventCurve::Cosine, 60, 6887.07f, 3.34f, -2197.0f);
    EV_Wait(40);
    // Picks up the earlier pan from the same spot: that one turned from 0xF21F to 0x091F, and this
    // one goes on from 0x091F to 0x1E1F.
    EventShot(EventCurve::Cosine, 0, 6886.74f, 3.11f, -2203.44f, 0x091F, 0x423C, 0);
    EV_CameraMoveB(EventCurve::Linear, 60, 0x1E1F, 0x423C, 0);
    EV_Wait(80);
    EV_SetFaceAnim(Zibex(), "P");
    EV_Wait(30);
}

void FarOff() {
    FreeTaskRef(Ev0031.puffs);
    EV_CameraMoveA(EventCurve::Cosine, 0, 6894.12f, 17.92f, -2065.67f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Torvy(), 0.0f, 3.0f, 0.0f, 0);
    // A step of 1/60 needs 60 steps to reach full, which fits in the 80 waited next. The fade
    // stays in its holder until CleanUp frees it.
    Ev0031.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(80);
    EV_CameraLookOff();
    EV_Wait(10);
}

// After a full play the puffs holder is already empty, freed in FarOff; it is freed again here for
// a scene that ends sooner.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0031ZibexSlot);
    FreeTaskRef(Ev0031.scatter);
    FreeTaskRef(Ev0031.puffs);
    FreeTaskRef(Ev0031.fade);
}

} // namespace

void Ev0031Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The fade's holder is cleared with the rest: one left from an
        // earlier play must not be taken for this play's fade.
        ClearEventWork(Ev0031);
        Opening();
        UnderThePuffs();
        TorvyStirs();
        FarOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0031Header = {Ev0031Main, Packs};

void BindEv0031() {
    Packs[0] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[1] = {nullptr, nullptr};
}
