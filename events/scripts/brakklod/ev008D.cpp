// The small light at the end of Vinecrypt.
#include "events/scripts/brakklod/ev008D.h"

#include <algorithm>
#include <cmath>
#include <array>

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/brakklod/ev0083.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

Ev008DWork Ev008D;

namespace {

// The light goes out about 100 from him and comes back, swinging about 20 to
// either side three times and sinking 8 on the way.
constexpr Vec3 kLast = {-9.48f, -7.91f, -3.46f};
constexpr float kOut = 98.0f, kSwing = 17.0f;
std::array<ActorPathPoint, kEv008DPathPoints> LightPoints;

} // namespace

const ActorPath Ev008DLightPath = {kEv008DPathPoints, LightPoints.data()};

namespace {

constexpr int32_t kMusic = 95, kHumSound = 760, kHumParameter = 88;
constexpr uint8_t kOffsetsFromStart = 2;
constexpr auto Ease = EventCurve::Cosine;

Task* Brakklod() { return BrakklodPlayer(); }
Vec3 Beside(Vec3 d) { return BesideBrakklod(d, kEv008DAt); }

void Opening() {
    OpenSlotsFirst(1);
    SetMusic(kMusic);
    PlaceBrakklod(kEv008DAt, kEv008DHeading);
    EV_Wait(1);
}

void TheLight() {
    const Vec3 start = Beside(kEv008DLightFrom);
    Ev008D.light = EV_CreatePointTask(start.x, start.y, start.z);
    EV_SetGroundFlags(Ev008D.light, 0);
    const Vec3 cut = Beside({22.46f, 11.40f, 0.71f});
    const Ev0083Angles b = Ev0083BesideAngles(Brakklod(), 0x3F00);
    EV_CameraMoveA(Ease, 0, cut.x, cut.y, cut.z);
    EV_CameraMoveB(Ease, 0, b.x, b.y, b.z);
    const Vec3 end = Beside({40.312f, 19.03f, 0.852f});
    EV_CameraMoveA(Ease, 400, end.x, end.y, end.z);
    EV_MoveAlongPath(Ev008D.light, &Ev008DLightPath, 3.0f, kOffsetsFromStart);
    EV_Wait(80);
    EV_LookAtTaskPoint(Brakklod(), Ev008D.light, 0.0f, 0.0f, 0.0f);
    EV_Wait(100);
    // White.
    StartEventSound(0, kHumSound, kHumParameter);
    Ev008D.fade = EV_CreateScreenFade(0.0167f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(90);
    EV_LookOff(Brakklod());
}

// The level change goes on after it: he is left where the scene put him.
void CleanUp() {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    FreeTaskRef(Ev008D.fade);
    EV_ClearPathQueue(Ev008D.light);
    FreeTaskRef(Ev008D.light);
    HandBackControl();
}

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev008DMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev008D);
        Opening();
        TheLight();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev008DHeader = {Ev008DMain, Packs};

void BindEv008D() {
    // The winding line sampled finely, then its points laid at equal steps
    // along it.
    constexpr int kFine = 4096;
    static std::array<Vec3, kFine + 1> fine;
    for (int k = 0; k <= kFine; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(kFine);
        // Half a turn out and back, three swings across it.
        const Angle outAndBack = static_cast<Angle>(static_cast<int32_t>(t * 32768.0f));
        const Angle swings = static_cast<Angle>(static_cast<int32_t>(t * 3.0f * 32768.0f));
        fine[static_cast<size_t>(k)] = {kSwing * kvSin(swings) + kLast.x * t, kLast.y * t,
                                        kOut * kvSin(outAndBack) + kLast.z * t};
    }
    LayPathEvenly(fine, LightPoints);
}
