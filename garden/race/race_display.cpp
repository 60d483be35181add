// What the race shows: the camera and its views, the player's view
// control, the cheering director, the clock, the ranking strip, the signs
// and the screen fade.
#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "garden/core/stages.h"
#include "garden/race/race.h"
#include "garden/ui/draw_2d.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/math.h"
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

} // namespace

Vec3 AL_RaceCameraPosition() { return Store.position; }

void AL_RaceSetCameraState(RaceRecord* race, uint8_t state) {
    RaceCamera& c = race->camera;
    if (c.flags & 0x01) {
        RestoreCameraMode();
        c.flags &= ~0x01;
    }
    c.state = state;
    c.step = 0;
    race->cameraFrames = 0;
}

void AL_RaceCameraExec(RaceCamera* camera, RaceRecord* race) {
    RaceCamera& c = *camera;
    if (c.step == 0) {
        SetCameraModeFunc(AL_CameraFromStoreTarget, 0, 2);
        c.flags |= 0x01;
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
    default: {
        // Close-ups: an orbit of 20 at elevation 5097, behind the creature.
        const float flat = 20.0f * kvCos(5097);
        goal = {seen.x - flat, seen.y + 20.0f * kvSin(5097), seen.z};
        break;
    }
    }
    Spring(Store.position, c.positionVelocity, goal);
    Spring(Store.target, c.targetVelocity, look);
    c.flags &= ~0x04;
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
    switch (race->camera.state) {
    case kRaceCamStart:
        if (race->cameraFrames > 138) AL_RaceSetCameraState(race, kRaceCamSection);
        break;
    case kRaceCamCloseUp:
        if (locked) break;
        if (pressed & 0x80) next(1);
        else if (pressed & 0x40) next(-1);
        else if (pressed & 0x10) AL_RaceSetCameraState(race, kRaceCamSection);
        break;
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
    if (LogicPassesLeft != 0) return;
    DrawRaceSprite(7, 165.0f * ScreenScaleX, 430.0f * ScreenScaleY, 40.0f, 28.0f);
    DrawTime(clock->minutes, clock->seconds, clock->frames, 230.0f * ScreenScaleX, 430.0f * ScreenScaleY, 30.0f,
             20.0f, 28.0f);
    DrawRaceSprite(8, 507.0f * ScreenScaleX, 400.0f * ScreenScaleY, 40.0f, 20.0f);
    if (clock->best != nullptr) {
        DrawTime(clock->best[2], clock->best[1], clock->best[0], 465.0f * ScreenScaleX, 430.0f * ScreenScaleY, 15.0f,
                 10.0f, 14.0f);
    }
}

void AL_RaceRankingDraw(const RaceRanking* ranking, const RaceLane* lanes, int32_t viewedLane) {
    if (LogicPassesLeft != 0) return;
    static constexpr float kRows[kRaceLanes] = {120, 160, 200, 240, 270, 300, 330, 360};
    for (int32_t place = 0; place < kRaceLanes; ++place) {
        const int32_t lane = ranking->order[place];
        const float size = 28.0f * ranking->iconScales[place];
        const float y = kRows[place] * ScreenScaleY;
        DrawRaceSprite(lane, 70.0f * ScreenScaleX, y, size, size);
        if (AL_RaceIsFinished(&lanes[lane]) || AL_RaceIsOnPodium(&lanes[lane]))
            DrawRaceSprite(8, 114.0f * ScreenScaleX, y, 24.0f, 16.0f);
        if (lane == viewedLane) DrawRaceSprite(11 + (ranking->frameCounter / 32) % 2, 40.0f * ScreenScaleX, y, 20.0f, 20.0f);
    }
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
