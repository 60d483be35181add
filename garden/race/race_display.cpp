// What the race shows: the camera and its views, the player's view
// control, the cheering director, the clock, the ranking strip, the signs
// and the screen fade.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "garden/core/stages.h"
#include "garden/race/race.h"
#include "frontend/hud/hud.h"
#include "garden/ui/draw_2d.h"
#include "host/trace.h"
#include "objects/effects/effect_tasks.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/land/land_math.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"

namespace {

struct CameraStore {
    Vec3 position, target;
    int32_t angles[3];
};
CameraStore Store{};

void AL_CameraFromStoreTarget(CameraModeParams*) {
    CameraData.position = Store.position;
    CameraData.target = Store.target;
    CameraData.angleZ = 0;
}

constexpr Vec3 kSectionPoints[17] = {
    {38, 75, -37},     {-171, 68, -37},  {-284, 100, 8},     {-431, 83, 48},  {-571, 86, 132}, {-487, 73, 182},
    {-355, 48, 181},   {-303, 71, 86},   {-312, 128, 175},   {-62, 53, 170.5f}, {88, 109, 170.5f}, {189, 41, 111},
    {311, 90, 219},    {246, 99.5f, 386}, {145.5f, 46, 297.5f}, {61, 24.5f, 338}, {-54, 33, 388}};
// The start views: courses 0, 1, 4; 2; 3.
constexpr Vec3 kStartViews[3][2] = {{{120.0f, 90.0f, 20.0f}, {160.0f, 60.5f, -39.0f}},
                                    {{-300.0f, 110.0f, 170.0f}, {-343.0f, 87.7f, 138.0f}},
                                    {{250.0f, 40.0f, 280.0f}, {287.0f, 10.7f, 231.0f}}};
constexpr Vec3 kResultsView{-40.0f, 40.0f, 330.0f};

void Spring(Vec3& current, Vec3& velocity, const Vec3& goal) {
    float* c[3] = {&current.x, &current.y, &current.z};
    float* v[3] = {&velocity.x, &velocity.y, &velocity.z};
    const float g[3] = {goal.x, goal.y, goal.z};
    for (int i = 0; i < 3; ++i) {
        *v[i] = (*v[i] + (g[i] - *c[i]) * 0.01f) * 0.8f;
        *c[i] += *v[i];
    }
}

Vec3 ViewedPoint(const RaceRecord* race) {
    const int32_t lane = std::clamp<int32_t>(race->viewedLane, 0, kRaceLanes - 1);
    return AL_RaceParticipantPosition(&race->lanes[lane]);
}

// Player 0's buttons as the game reads them (keyboard and pad).
uint32_t Pressed() {
    const PadState* pad = GamePortPointers[0];
    return pad != nullptr ? pad->pressed : 0;
}

// ---- signs and fade ----

struct Sign {
    Task* task;
    int32_t sprite;
    int32_t mode;
    int32_t frames;
    float scaleX, alpha;
};
Sign Signs{};

void SignExec(Task* task) {
    if (Signs.task != task) return;
    ++Signs.frames;
    if (Signs.mode >= 9 && Signs.mode <= 11) {
        Signs.scaleX = std::min(Signs.scaleX + 0.1f, 1.0f);
        if (Signs.frames > 60) Signs.alpha -= 0.05f;
        if (Signs.alpha <= -1.0f) {
            FreeTask(task);
            return;
        }
    }
    if (Signs.mode == 7 || LogicPassesLeft != 0 || Signs.alpha <= 0.0f) return;
    const float half = 120.0f * Signs.scaleX;
    const GardenSpriteRect r{static_cast<int16_t>(320.0f * ScreenScaleX - half),
                             static_cast<int16_t>(320.0f * ScreenScaleX + half),
                             static_cast<int16_t>(240.0f * ScreenScaleY - 40.0f),
                             static_cast<int16_t>(240.0f * ScreenScaleY + 40.0f), 0, 4096, 0, 4096};
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    SelectTexture(static_cast<uint32_t>(Signs.sprite));
    AL_DrawSpriteRect(&r, 0xFFFFFF00u | static_cast<uint32_t>(std::min(Signs.alpha, 1.0f) * 255.0f));
}

void SignDestructor(Task* task) {
    if (Signs.task == task) Signs = Sign{};
}

struct Fade {
    Task* task;
    int32_t mode;  // 1 fading in, 2 fading out, 3 held
    float alpha, step;
};
Fade Overlay{};

void FadeExec(Task* task) {
    if (Overlay.task != task) return;
    if (Overlay.mode == 1) {
        Overlay.alpha = std::max(Overlay.alpha - Overlay.step, 0.0f);
        if (Overlay.alpha <= 0.0f) Overlay.mode = 0;
    } else if (Overlay.mode == 2) {
        Overlay.alpha = std::min(Overlay.alpha + Overlay.step, 1.0f);
        if (Overlay.alpha >= 1.0f) Overlay.mode = 3;
    }
    if (Overlay.mode == 0 || LogicPassesLeft != 0) return;
    AL_DrawFlatRect(0.0f, 640.0f * ScreenScaleX, 0.0f, 480.0f * ScreenScaleY, -1.0f,
                    0xC0C0C000u | static_cast<uint32_t>(Overlay.alpha * 255.0f));
}

void FadeDestructor(Task* task) {
    if (Overlay.task == task) Overlay = Fade{};
}

void EnsureFade() {
    if (Overlay.task != nullptr) return;
    Overlay = {CreateTask(0, 6, FadeExec), 0, 0.0f, 0.0f};
    if (Overlay.task != nullptr) Overlay.task->destructor = FadeDestructor;
}

// ---- drawing the clock and the strip ----

void DrawRaceSprite(int32_t sprite, float x, float y, float w, float h) {
    if (LogicPassesLeft != 0) return;
    const GardenSpriteRect r{static_cast<int16_t>(x - w / 2), static_cast<int16_t>(x + w / 2),
                             static_cast<int16_t>(y - h / 2), static_cast<int16_t>(y + h / 2), 0, 4096, 0, 4096};
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    SelectTexture(static_cast<uint32_t>(sprite));
    AL_DrawSpriteRect(&r, 0xFFFFFFFF);
}

// Minutes, seconds and hundredths as digit sprites 0-9 with separator 10.
void DrawTime(uint8_t minutes, uint8_t seconds, uint8_t frames, float x, float y, float digit, float separator,
              float size) {
    const int32_t hundredths = frames * 100 / 60;
    const int32_t parts[3] = {minutes, seconds, hundredths};
    for (int i = 0; i < 3; ++i) {
        DrawRaceSprite(parts[i] / 10 % 10, x, y, size, size);
        x += digit;
        DrawRaceSprite(parts[i] % 10, x, y, size, size);
        x += digit;
        if (i < 2) {
            DrawRaceSprite(10, x, y, size * 0.5f, size);
            x += separator;
        }
    }
}

// ---- the close-up ----

constexpr uint8_t kCamModeSet = 0x01, kCamMetGround = 0x02, kCamOverride = 0x04;
constexpr int32_t kCloseUpElevation = 5097, kOrbitStep = 182;
constexpr float kOrbitRadius = 20.0f;
const Vec3 kSubPathAView{-464.0f, 35.0f, 63.0f}, kSubPathBView{207.0f, 21.0f, 255.0f};

int32_t WantedOrbit(const RaceCamera& c, const RaceLane& lane) {
    if (c.flags & kCamOverride) return c.overrideAngle;
    if (c.flags & kCamMetGround) return 0x8000;
    switch (c.state) {
    case kRaceCamCloseUp:
        return lane.pathKind == kRacePathSubA ? 0x6000 : lane.pathKind == kRacePathSubB ? 0xA000 : 0x8000;
    case kRaceCamCloseUp8: return 0x8000;
    default: return 0;
    }
}

// The camera keeps out of the land: a floor close under it (or over it)
// lifts it to 10 above that floor; it then met the ground, and the next
// frame's orbit swings round behind the creature.
void KeepAboveGround(RaceCamera& c) {
    c.flags &= ~kCamMetGround;
    const float floor = GetGroundHeightAt(Store.position.x, Store.position.y + 30.0f, Store.position.z, nullptr);
    if (floor <= kNoFloorHeight || Store.position.y - floor >= 20.0f) return;
    if (Store.position.y < floor + 10.0f) {
        Store.position.y = floor + 10.0f;
        c.flags |= kCamMetGround;
    }
}

// Close-ups (states 5-8): an orbit of 20 at elevation 5097 around the
// viewed creature, its angle turning toward the state's own by 182 a
// frame. A new lane far away, or a new section, first takes the camera to
// the section's point.
void CloseUp(RaceCamera& c, RaceRecord* race, const Vec3& seen, const Vec3& look) {
    const int32_t laneNumber = std::clamp<int32_t>(race->viewedLane, 0, 7);
    const RaceLane& lane = race->lanes[laneNumber];
    const int32_t wanted = WantedOrbit(c, lane);
    const int32_t d = AngleDiff(c.orbitAngle, wanted);
    c.orbitAngle = std::abs(d) <= kOrbitStep ? wanted : (c.orbitAngle + (d > 0 ? kOrbitStep : -kOrbitStep)) & 0xFFFF;
    const Vec3 away = land::Sub(Store.position, seen);
    const bool newLane = c.laneSeen != laneNumber && land::Dot(away, away) > 80.0f * 80.0f;
    if (newLane || c.section != lane.section) {
        Store.position = lane.pathKind == kRacePathSubA   ? kSubPathAView
                         : lane.pathKind == kRacePathSubB ? kSubPathBView
                                                          : kSectionPoints[std::min<int32_t>(lane.section, 16)];
        c.positionVelocity = {};
    }
    c.laneSeen = static_cast<uint16_t>(laneNumber);
    c.section = lane.section;
    const int32_t yaw = (lane.taskWork != nullptr ? lane.taskWork->rotation.y + 16384 : 0) + c.orbitAngle;
    const float flat = kOrbitRadius * kvCos(kCloseUpElevation);
    const Vec3 goal{seen.x + kvSin(yaw) * flat, seen.y + kOrbitRadius * kvSin(kCloseUpElevation),
                    seen.z + kvCos(yaw) * flat};
    Spring(Store.position, c.positionVelocity, goal);
    Spring(Store.target, c.targetVelocity, look);
    KeepAboveGround(c);
}

// The viewed creature's name over the scene while its label shows (the
// program's own place: the top middle of the screen), in the name font of
// the garden's common pack; without that pack there is no label.
void DrawNameLabels(const RaceRecord* race) {
    if (LogicPassesLeft != 0 || IsTexlistNotLoaded(AL_GardenTexList("AL_TEX_COMMON"))) return;
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        if (!(race->lanes[i].flags & kLaneNameShown)) continue;
        AL_Begin2DSprites();
        AL_Draw2DSprite(reinterpret_cast<const char*>(race->entrantDescs[i].name), 320.0f, 80.0f, 16.0f, 16.0f, 0,
                        0, 0xFFFFFFFF, 0);
        AL_End2DSprites();
    }
}

// The viewed lane's name label, for the frames each view shows it.
void ShowNameLabel(RaceRecord* race) {
    for (RaceLane& lane : race->lanes) lane.flags &= ~kLaneNameShown;
    const uint16_t f = race->cameraFrames;
    bool shown;
    switch (race->camera.state) {
    case kRaceCamIntro:
    case kRaceCamCloseUp7:
    case kRaceCamCloseUp8: shown = f < 45; break;
    case kRaceCamCloseUp: shown = f >= 31 && f <= 107; break;
    case kRaceCamResults: shown = f < 180; break;
    default: shown = false; break;
    }
    if (shown) race->lanes[std::clamp<int32_t>(race->viewedLane, 0, 7)].flags |= kLaneNameShown;
}

// ---- the winner's trophy ----

struct Trophy {
    Task* task;
    int32_t course;
    int32_t turnY, turnZ;
    uint32_t frames;
};
Trophy WinnerTrophy{};

ObjectNode* TrophyModel(int32_t course) {
    // The program's own stand-ins: a cup of each course's colour.
    static constexpr uint32_t kColours[kRaceCourses] = {0xFFE0C040, 0xFFC0C0D0, 0xFFD08040, 0xFF60C0E0,
                                                        0xFFE060C0};
    static ObjectNode* nodes[kRaceCourses] = {};
    ObjectNode*& node = nodes[std::clamp(course, 0, kRaceCourses - 1)];
    if (node == nullptr) node = stand_in::BoxNode({{0.0f, 1.0f, 0.0f}, {0.8f, 1.0f, 0.8f}}, kColours[course % 5]);
    return node;
}

void TrophyExec(Task* task) {
    if (WinnerTrophy.task != task) return;
    Trophy& t = WinnerTrophy;
    t.turnY = (t.turnY + 364) & 0xFFFF;
    t.turnZ = (t.turnZ + 546) & 0xFFFF;
    const Vec3& p = task->work->position;
    if (++t.frames % 5 == 0) {
        const Vec3 at{p.x + (Random01() * 2.0f - 1.0f) * 5.0f, p.y + (Random01() * 2.0f - 1.0f) * 5.0f,
                      p.z + (Random01() * 2.0f - 1.0f) * 5.0f};
        SpawnSparkle(&at, 0.35f, 0.5f);
    }
    if (LogicPassesLeft != 0 || HudHidden != 0) return;
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y + kvCos(t.turnZ), p.z);
    kvRotateY(nullptr, t.turnY);
    kvRotateZ(nullptr, t.turnZ);
    kvScale(nullptr, 2.7f, 2.7f, 2.7f);
    DrawObjectTree(TrophyModel(t.course));
    kvPopMatrix1();
}

void TrophyDestructor(Task* task) {
    if (WinnerTrophy.task == task) WinnerTrophy = Trophy{};
}

} // namespace

Vec3 AL_RaceCameraPosition() { return Store.position; }

Vec3 AL_RaceCameraTarget() { return Store.target; }

void AL_RaceShowTrophy(int32_t course, const Vec3& position) {
    AL_RaceTrophyFree();
    // It stays until the race frees it: the garden runs at act 0, where a
    // trophy that left at act 0 would go before it was ever seen.
    Task* task = CreateTask(kTaskWork, 4, TrophyExec);
    if (task == nullptr) return;
    task->destructor = TrophyDestructor;
    task->work->position = position;
    WinnerTrophy = {task, course, 0, 0, 0};
    host::trace::event("garden", "race trophy " + std::to_string(course));
}

void AL_RaceTrophyFree() {
    if (WinnerTrophy.task != nullptr && IsTaskLive(WinnerTrophy.task)) FreeTask(WinnerTrophy.task);
    WinnerTrophy = Trophy{};
}

Task* AL_RaceTrophyTask() { return WinnerTrophy.task; }

void AL_RaceDrawNameLabels(const RaceRecord* race) { DrawNameLabels(race); }

void AL_RaceSetCameraState(RaceRecord* race, uint8_t state) {
    RaceCamera& c = race->camera;
    if (c.flags & kCamModeSet) {
        RestoreCameraMode();
        c.flags &= ~kCamModeSet;
    }
    c.state = state;
    c.step = 0;
    race->cameraFrames = 0;
}

void AL_RaceCameraExec(RaceCamera* camera, RaceRecord* race) {
    RaceCamera& c = *camera;
    if (c.step == 0) {
        SetCameraModeFunc(AL_CameraFromStoreTarget, 0, 2);
        c.flags |= kCamModeSet;
        c.step = 1;
    }
    const Vec3 seen = ViewedPoint(race);
    const Vec3 look{seen.x, seen.y + 3.0f, seen.z};
    Vec3 goal = Store.position;
    switch (c.state) {
    case kRaceCamIntro: {
        const TaskWork* tw = race->lanes[std::clamp<int32_t>(race->viewedLane, 0, 7)].taskWork;
        const int32_t yaw = tw != nullptr ? tw->rotation.y + 16384 : 0;
        const float flat = 20.0f * kvCos(3276);
        goal = {seen.x + kvSin(yaw) * flat, seen.y + 20.0f * kvSin(3276), seen.z + kvCos(yaw) * flat};
        break;
    }
    case kRaceCamStart: {
        const int32_t course = AL_GetRaceCourse();
        const int32_t row = course == 2 ? 1 : course == 3 ? 2 : 0;
        Store.position = kStartViews[row][0];
        Store.target = kStartViews[row][1];
        c.previousState = c.state;
        return;
    }
    case kRaceCamResults: goal = kResultsView; break;
    case kRaceCamSection: {
        const RaceLane& lane = race->lanes[std::clamp<int32_t>(race->viewedLane, 0, 7)];
        Store.position = kSectionPoints[std::min<int32_t>(lane.section, 16)];
        Spring(Store.target, c.targetVelocity, look);
        c.previousState = c.state;
        return;
    }
    default:
        CloseUp(c, race, seen, look);
        c.flags &= ~kCamOverride;
        c.previousState = c.state;
        return;
    }
    Spring(Store.position, c.positionVelocity, goal);
    Spring(Store.target, c.targetVelocity, look);
    c.flags &= ~kCamOverride;
    c.previousState = c.state;
}

void AL_RaceViewControl(RaceRecord* race) {
    if (race->stage == kRaceResultsStart && race->camera.state != kRaceCamResults)
        AL_RaceSetCameraState(race, kRaceCamResults);
    const uint32_t pressed = Pressed();
    const bool locked = (race->flags & kRaceSwitchLocked) != 0;
    auto next = [&](int32_t step) {
        race->viewedLane = static_cast<int8_t>((race->viewedLane + step + kRaceLanes) % kRaceLanes);
        race->cameraFrames = 0;
    };
    ShowNameLabel(race);
    switch (race->camera.state) {
    case kRaceCamStart:
        if (race->cameraFrames > 138) AL_RaceSetCameraState(race, kRaceCamSection);
        break;
    case kRaceCamCloseUp: {
        // A creature playing with a toy is watched from in front.
        const RaceLane& viewed = race->lanes[std::clamp<int32_t>(race->viewedLane, 0, 7)];
        if (viewed.requestMode == 5 && viewed.errandStep != 0) {
            race->camera.overrideAngle = 0;
            race->camera.flags |= kCamOverride;
        }
        if (locked) break;
        if (pressed & 0x80) next(1);
        else if (pressed & 0x40) next(-1);
        else if (pressed & 0x10) AL_RaceSetCameraState(race, kRaceCamSection);
        break;
    }
    case kRaceCamGoal:
        if (race->cameraFrames > 150) {
            race->viewedLane = race->previousViewedLane;
            AL_RaceSetCameraState(race, kRaceCamSection);
        }
        break;
    case kRaceCamSection:
        if (locked) break;
        if (pressed & 0x80) next(1);
        else if (pressed & 0x40) next(-1);
        else if (pressed & 0x20) AL_RaceSetCameraState(race, kRaceCamCloseUp);
        break;
    case kRaceCamResults: {
        const int32_t winner = AL_RaceRankingGet(&race->ranking, 0);
        if (winner >= 0) race->viewedLane = static_cast<int8_t>(winner);
        break;
    }
    default: break;
    }
    race->flags &= ~kRaceSwitchLocked;
    ++race->cameraFrames;
}

// ---- director ----

void AL_RaceDirectorInit(RaceDirector* director) {
    *director = RaceDirector{};
    director->timer = static_cast<uint16_t>(1200 + static_cast<int32_t>(Random01() * 600.0f));
}

bool AL_RaceDirectorBusy(const RaceDirector* director) { return director->state == 2; }

void AL_RaceDirector(RaceDirector* director, RaceRecord* race) {
    RaceDirector& d = *director;
    const bool cheer = (Pressed() & 0x0606) != 0;
    if (d.state == 1 || d.state == 2) {
        // Sparkles over the creature the director shows.
        const Vec3 at = AL_RaceParticipantPosition(&race->lanes[d.targetLane & 7]);
        const Vec3 p{at.x + (Random01() * 2.0f - 1.0f) * 2.5f, at.y + 2.5f, at.z + (Random01() * 2.0f - 1.0f) * 2.5f};
        SpawnSparkle(&p, 0.25f, 0.5f);
    }
    switch (d.state) {
    case 0: {
        if (d.voiceCountdown > 0) --d.voiceCountdown;
        const int32_t last = AL_RaceRankingGet(&race->ranking, 7);
        const bool lastLane = race->laneKinds[d.targetLane].kind != 4 && AL_RaceIsFinished(&race->lanes[last]);
        if (race->stageFrames > d.timer) {
            const int32_t a = static_cast<int32_t>(Random01() * 8.0f), b = static_cast<int32_t>(Random01() * 8.0f);
            const int32_t place = lastLane ? 7 : std::max(a, b);
            const int32_t lane = AL_RaceRankingGet(&race->ranking, place);
            d.targetLane = static_cast<uint8_t>(lane);
            const bool skip = race->laneKinds[lane].kind == 4 && static_cast<int32_t>(Random01() * 2.0f) != 0;
            const RaceLane& l = race->lanes[lane];
            if (!skip && !AL_RaceIsFinished(&l) && l.state != kLanePastFinish && l.state != kLaneWaitingAhead &&
                !(l.flags & (kLaneClimbing | kLaneCheered))) {
                race->viewedLane = static_cast<int8_t>(lane);
                AL_RaceSetCameraState(race, kRaceCamCloseUp);
                PlaySound(605, nullptr, 0, 0);
                d.state = 1;
                d.pressCount = 0;
                return;
            }
            d.state = 3;
        } else if (d.voiceCountdown == 0 && cheer) {
            PlaySound(691 + std::clamp<int32_t>(race->viewedLane, 0, 7), nullptr, 0, 0);
            d.voiceCountdown = 4;
        }
        break;
    }
    case 1:
        if (race->viewedLane == d.targetLane && ++d.pressCount < 120) {
            if (cheer) {
                d.state = 2;
                d.pressCount = 0;
                d.cheerCount = 0;
                AL_RaceCheer(&race->lanes[d.targetLane]);
            }
        } else {
            d.state = 3;
        }
        break;
    case 2:
        race->lanes[d.targetLane].flags |= kLaneCheered;
        race->flags |= kRaceSwitchLocked;
        if (cheer && ++d.pressCount % 3 == 0) ++d.cheerCount;
        if (++d.voiceCountdown > 30 || d.cheerCount > 4) d.state = 3;
        break;
    default: {
        const int32_t last = AL_RaceRankingGet(&race->ranking, 7);
        const bool lastLane = race->laneKinds[d.targetLane].kind != 4 && AL_RaceIsFinished(&race->lanes[last]);
        d.timer = static_cast<uint16_t>(race->stageFrames + (lastLane ? 180 : 420 + static_cast<int32_t>(Random01() * 480.0f)));
        d.voiceCountdown = 0;
        d.state = 0;
        break;
    }
    }
}

// ---- clock and strip ----

void AL_RaceClockTick(RaceTimer* clock) {
    if (clock->minutes >= 100) return;
    if (++clock->frames < 60) return;
    clock->frames = 0;
    if (++clock->seconds < 60) return;
    clock->seconds = 0;
    ++clock->minutes;
}

void AL_RaceClockDraw(const RaceTimer* clock) {
    if (LogicPassesLeft != 0 || HudHidden != 0) return;
    DrawRaceSprite(7, 165.0f * ScreenScaleX, 430.0f * ScreenScaleY, 40.0f, 28.0f);
    DrawTime(clock->minutes, clock->seconds, clock->frames, 230.0f * ScreenScaleX, 430.0f * ScreenScaleY, 30.0f,
             20.0f, 28.0f);
    DrawRaceSprite(8, 507.0f * ScreenScaleX, 400.0f * ScreenScaleY, 40.0f, 20.0f);
    if (clock->best != nullptr) {
        DrawTime(clock->best[2], clock->best[1], clock->best[0], 465.0f * ScreenScaleX, 430.0f * ScreenScaleY, 15.0f,
                 10.0f, 14.0f);
    }
}

// A race picture turned about its middle: a screen sprite over the race
// pack's picture.
void DrawTurnedRaceSprite(int32_t sprite, float x, float y, float size, int32_t angle) {
    static const SpriteFrame* frames = stand_in::NumberedFrames(64, 26);
    const Sprite s = {{x, y, 0.0f}, size / 64.0f, size / 64.0f, angle, AL_GardenTexList("OBJ_AL_RACE"), frames};
    kvDrawScreenSprite(&s, sprite, -2.0f, kPrimFan);
}

void AL_RaceRankingDraw(const RaceRanking* ranking, const RaceLane* lanes, int32_t viewedLane) {
    if (LogicPassesLeft != 0 || HudHidden != 0) return;
    static constexpr float kRows[kRaceLanes] = {120, 160, 200, 240, 270, 300, 330, 360};
    for (int32_t place = 0; place < kRaceLanes; ++place) {
        const int32_t lane = ranking->order[place];
        const float size = 28.0f * ranking->iconScales[place];
        const float y = kRows[place] * ScreenScaleY;
        // The watched lane's icon spins while it races, one turn in each
        // round of the blink phase.
        const bool spins = lane == viewedLane && !AL_RaceIsFinished(&lanes[lane]) && ranking->blinkPhase < 65536;
        if (spins) DrawTurnedRaceSprite(lane, 70.0f * ScreenScaleX, y, size, ranking->blinkPhase);
        else DrawRaceSprite(lane, 70.0f * ScreenScaleX, y, size, size);
        if (AL_RaceIsFinished(&lanes[lane]) || AL_RaceIsOnPodium(&lanes[lane]))
            DrawRaceSprite(8, 114.0f * ScreenScaleX, y, 24.0f, 16.0f);
        if (lane == viewedLane)
            DrawTurnedRaceSprite(11 + (ranking->frameCounter / 32) % 2, 40.0f * ScreenScaleX, y, 20.0f, 0xC000);
    }
}

// ---- the marker over the viewed creature ----

void AL_RaceUpdateMarker(RaceRanking* ranking, int32_t lane, const Vec3& point) {
    const float goal = point.y + 8.0f;
    if (ranking->markerLane != lane + 1 || ranking->markerStarted == 0) {
        ranking->markerLane = static_cast<uint8_t>(lane + 1);
        ranking->markerStarted = 1;
        ranking->markerHeight = goal;
        ranking->markerSpeed = 0.0f;
    }
    float& speed = ranking->markerSpeed;
    float& height = ranking->markerHeight;
    if (std::fabs(speed) < 0.1f) speed += 0.05f * static_cast<float>(static_cast<int32_t>(Random01() * 3.0f) - 1);
    const float damping = std::fabs(goal - height) < 4.0f ? 0.02f : 0.06f;
    speed = std::clamp((speed + (goal - height) * 0.15f) * (1.0f - damping), -0.25f, 0.25f);
    height = std::clamp(height + speed, goal - 5.0f, goal + 5.0f);
}

void AL_RaceMarkerDraw(const RaceRanking* ranking, int32_t lanePlusOne, const Vec3& point) {
    if (LogicPassesLeft != 0 || HudHidden != 0 || ranking->markerLane != lanePlusOne) return;
    // The race pack's picture 13 (the program's own choice of its pictures).
    static const SpriteFrame* frames = stand_in::NumberedFrames(64, 26);
    const Sprite s = {{0.0f, 0.0f, 0.0f}, 0.1f, 0.1f, 0, AL_GardenTexList("OBJ_AL_RACE"), frames};
    const ColorF colour{0.8f, 1.0f, 1.0f, 0.6f};
    const ColorF before = kvMaterialColor;  // what the scene's other draws go on with
    kvSetMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, point.x, ranking->markerHeight, point.z);
    DrawWorldSprite(&s, SpriteInModel{}, 13, kPrimStrip);
    kvPopMatrix1();
    kvSetMaterialColor(&before);
}

// ---- the lanes' splashes ----

// The blend factors of a picture drawn over the scene by its alpha.
constexpr BlendFactor kBlendSourceAlpha = BlendFactor::SrcAlpha, kBlendInverseSourceAlpha = BlendFactor::InvSrcAlpha;

void AL_RaceSplashDraw(const RaceSplash* splash) {
    if (LogicPassesLeft != 0 || HudHidden != 0) return;
    // The race pack's pictures from kRaceSplashPicture on, one for each of
    // the splash's animation frames.
    static const SpriteFrame* frames = stand_in::NumberedFrames(16, kRaceSplashPicture + 8);
    TexList* list = splash->texlist != nullptr ? splash->texlist : AL_GardenTexList("OBJ_AL_RACE");
    const Sprite s = {{0.0f, 0.0f, 0.0f}, splash->scale, splash->scale, 0, list,
                      splash->sprite != nullptr ? splash->sprite : frames};
    // The pictures as they are: white material, put back after. The
    // sprites draw at once, so they blend by their own alpha, whatever the
    // device was left with by the last draw (drawn by that, they came out
    // as black squares).
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    const ColorF before = kvMaterialColor;
    kvSetMaterialColor(&white);
    SetBlendMode(BlendSlot::Source, kBlendSourceAlpha);
    SetBlendMode(BlendSlot::Destination, kBlendInverseSourceAlpha);
    for (int32_t i = 0; i < splash->particleCount && i < 5; ++i) {
        const RaceSplashParticle& p = splash->particles[i];
        if (p.state != 1 && p.state != kSplashFlying) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        DrawWorldSprite(&s, SpriteInModel{}, kRaceSplashPicture + std::min<int32_t>(p.frame, 7), kPrimOnScreen | kPrimSpriteAlpha);
        kvPopMatrix1();
    }
    kvSetMaterialColor(&before);
}

// ---- signs ----

void AL_RaceSignsCreate() { Signs = Sign{}; }

void AL_RaceSignsFree() { AL_RaceSignsClear(); }

void AL_RaceSignsClear() {
    Task* t = Signs.task;
    Signs = Sign{};
    if (t != nullptr && IsTaskLive(t)) FreeTask(t);
}

int32_t AL_RaceSignSetMode(int32_t slot, int32_t mode) {
    if (slot != 0 || Signs.task == nullptr) return 0;
    Signs.mode = mode;
    if (mode >= 9 && mode <= 11) {
        Signs.scaleX = 0.0f;
        Signs.frames = 0;
    }
    return 1;
}

int32_t AL_RaceSignSprite() { return Signs.task != nullptr ? Signs.sprite : -1; }

void AL_RaceShowSign(int32_t sprite) {
    AL_RaceSignsClear();
    Task* t = CreateTask(0, 6, SignExec);
    if (t == nullptr) return;
    t->destructor = SignDestructor;
    Signs = {t, sprite, 0, 0, 1.0f, 1.0f};
}

// ---- fade ----

void AL_RaceFadeOut(int32_t frames) {
    EnsureFade();
    Overlay.mode = 2;
    Overlay.step = (1.0f - Overlay.alpha) / static_cast<float>(std::max(frames, 1));
}

void AL_RaceFadeIn(int32_t frames) {
    EnsureFade();
    Overlay.mode = 1;
    Overlay.step = Overlay.alpha / static_cast<float>(std::max(frames, 1));
}

void AL_RaceFadeForget() {
    Task* t = Overlay.task;
    Overlay = Fade{};
    if (t != nullptr && IsTaskLive(t)) FreeTask(t);
}
